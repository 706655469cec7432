// TfrmEventFatare: records or changes one calving of a female: date, ease,
// remark, father and up to two calves.
#pragma once

#include <string>

#include "desktop/animals/events/frm_master_event_modify.h"
#include "desktop/herd_data/lookups/herd_records.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace bovaris {

class TDBEdit;
class TIB_norvaDateEdit;

class TfrmEventFatare : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventFatare(QWidget* aParent = nullptr);
  ~TfrmEventFatare() override;

  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;

  // Chooses the father: the stored one (edit) or the bull of the mating
  // that precedes the date (insert), locked; otherwise the user chooses.
  void SelectareTaur();
  void EnableDisableProdus2(bool aValue);
  int SelectedTaurID() const;
  bool SelectTaur(int aIDTaur);
  int IDTATA() const { return fIDTATA; }
  int IDMONTA() const { return fIDMONTA; }

  TIB_norvaDateEdit* deDataFatarii = nullptr;
  TDBEdit* edModFatare = nullptr;
  QButtonGroup* rgGradFatare = nullptr;
  QComboBox* iblcTaur = nullptr;
  QLabel* lInfoTaur = nullptr;
  struct TProdus {
    QGroupBox* box = nullptr;
    TDBEdit* edMatricol = nullptr;
    TDBEdit* edCod = nullptr;
    TDBEdit* edGreutate = nullptr;
    QGroupBox* gbSex = nullptr;
    QRadioButton* rbF = nullptr;
    QRadioButton* rbM = nullptr;
    QPushButton* btnClearSex = nullptr;
    QAction* actSetNull = nullptr;  // "Set Null" of the sex group's popup
    QCheckBox* chkMort = nullptr;
    QCheckBox* chkNeviabil = nullptr;
  };
  TProdus produs[2];
  QPushButton* btnAdaugaProdus2 = nullptr;
  TIB_Query qTaur;

 protected:
  void FillOwnDefaults() override;
  void RestoreUnboundControls() override;

 private:
  void OpenTaur(int aStatus);
  void ApplyMort(int aIndex);
  std::string Sex(int aIndex) const;
  void ShowSex(int aIndex, const std::string& aSex);
  void WriteControlsToRow();
  TFatareRecord BuildRecord();
  int fIDTATA = 0;
  int fIDMONTA = 0;
};

}  // namespace bovaris
