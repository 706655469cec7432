// "Operatii multiple": one operation on every animal of the operations list,
// a thin window over TMultipleOperationsRun.
#pragma once

#include <QDialog>

#include "desktop/animals/bulk/multiple_operations.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace bovaris {

class TfrmMultipleOperations : public QDialog {
  Q_OBJECT
 public:
  // The constructor has to initialise fRun, which has no default constructor and keeps references:
  // the connection and both operation objects it is given must outlive this window.
  explicit TfrmMultipleOperations(QWidget* aParent = nullptr);

  void cbOperatieTypeOfCloseUp();
  void sbtnSaveClick();
  // Collects the controls into the one structure that both ValidateOperation and the run take; an
  // empty date edit has to arrive there as 0.
  TOperationInputs Inputs() const;

  // ValidateOperation names the control to focus by these member names as plain text, for instance
  // "cxCantitate", so renaming a control means changing that text too.
  QComboBox* cbOperatieTypeOf = nullptr;
  QWidget *pDataEvent = nullptr, *pSelectieTaur = nullptr, *pInactivare = nullptr, *pAfectiuni = nullptr,
          *pMedicamente = nullptr, *pLot = nullptr, *pConfirmareGestatie = nullptr;
  QLabel* lDataEvent = nullptr;
  QDateEdit* deDataEvent = nullptr;
  QComboBox *iblcTaur = nullptr, *cbTaurPosition = nullptr, *cbTypeOfIesire = nullptr, *iblcAfectiuni = nullptr,
            *iblcMedicamente = nullptr, *cbAdaugareMedicamentTypeOf = nullptr, *cbModAdministrare = nullptr,
            *cbConfirmareGestatie = nullptr;
  QLabel* lPozitie = nullptr;
  QLineEdit *edDocumentIesire = nullptr, *edMotivInactivare = nullptr, *edFiltrare = nullptr,
            *edFiltrareMedicament = nullptr, *edLot = nullptr;
  QRadioButton *rbTratamente = nullptr, *rbMedicamente = nullptr;
  QDoubleSpinBox *cxProcentSolutie = nullptr, *cxCantitate = nullptr;
  QWidget* pMedicamenteDetail = nullptr;
  QCheckBox* ckIsExcludeMoreThan = nullptr;
  // The number counts only while excludeMoreThan is set in the inputs; otherwise the run passes 0
  // days.
  QSpinBox* edMonteDays = nullptr;
  QPlainTextEdit* mInfo = nullptr;
  QProgressBar* gpMain = nullptr;
  QPushButton *sbtnSave = nullptr, *sbtnCancel = nullptr;

 private:
  void FillTauri();
  void FillAfectiuni();
  void FillMedicamente();
  TMultipleOperationsRun fRun;
};

}  // namespace bovaris
