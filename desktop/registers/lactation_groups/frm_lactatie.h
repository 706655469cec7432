// The lactation window: the current owner's cows with their active
// lactation, the selected cow's lactation with its controls and small chart,
// and its lactation history on demand. The lactation and control dialogs and
// the two control lists are opened by class name, so their commands stay
// disabled until those dialogs are registered.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "desktop/shell/framework/frm_master.h"

class QAbstractButton;
class QButtonGroup;
class QChartView;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;

namespace bovaris {

class TDBGrid;
class TDataSource;
class TdmLactatie;

inline constexpr const char* kEventLactatie = "TfrmEventLactatie";
inline constexpr const char* kEventLactatieModify = "TfrmEventLactatieModify";
inline constexpr const char* kControlLactatie = "TfrmControlLactatie";
inline constexpr const char* kControlLactatieSingle = "TfrmControlLactatieSingle";
inline constexpr int kRaportFisaAnimalLactatie = 60;
inline constexpr int kRaportLactatiiCurente = 15;

inline constexpr const char* kSelectatiUnAnimal = "Selectati un animal!";
inline constexpr const char* kLactatieInUrmarire =
    "Acest animal are in momentul de fata o lactatie in urmarire!\r\nPentru a introduce inca o lactatie este "
    "necesar a se inchide lactatia curenta.";
inline constexpr const char* kLactatieInvalida = "Acest animal nu are o lactatie valida!";
inline constexpr const char* kSelectatiAnimalCuLactatie = "Selectati un animal cu o lactatie valida!";
inline constexpr const char* kSelectatiControlValid = "Selectati un control valid!";

// The lactation method of the options: 0, 1 or 2 (single milking), as the
// database reads it (the numeric copy of the method kept under 10072); 1 when
// not set.
int GetMetodaCalculLactatie();

class TfrmLactatie : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmLactatie();
  ~TfrmLactatie() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  // The captions in the program language.
  void SetInterfaceByLanguage() override;
  void SetRecCount();
  bool IsShowEvents() const;
  TdmLactatie& Module() { return *dm; }

  // Reloads with the selection and order, on the current cow.
  void Reload(bool aLocate = true);
  void SetChartData();
  void ShowLactatie();
  void ShowEvents(bool aShow);

  void bbtnInsertClick();
  void bbtnEditClick();
  void bbtnDeleteClick();
  void bbtnListaControlClick();
  void btnCautareClick();
  void btnEvolutieClick();
  void btnFisaAnimalClick();
  void btnLactatiiCurenteClick();
  void btnAddControlClick();
  void btnEditControlClick();
  void btnDeleteControlClick();
  void btnEvolutieDetaliuClick();
  void btnModificaDetaliuClick();
  void btnStergeDetaliuClick();
  void MutaInSusClick();
  void MutaInJosClick();
  void RenumeroteazaClick();
  void RenumeroteazaDupaDataClick();

  std::unique_ptr<TdmLactatie> dm;
  TDataSource* dsMain = nullptr;
  TDataSource* dsDetails = nullptr;
  TDataSource* dsLactatii = nullptr;
  TDBGrid* gridMain = nullptr;
  TDBGrid* gridDetails = nullptr;
  TDBGrid* ibgEvents = nullptr;
  QGroupBox* rgTypeOfLactatie = nullptr;
  QButtonGroup* rgButtons = nullptr;
  QComboBox* cbOrderBy = nullptr;
  QLineEdit* edMatricol = nullptr;
  QPushButton* btnCautare = nullptr;
  QLabel* lRecCount = nullptr;
  QLabel* lProprietar = nullptr;
  QPushButton* bbtnInsert = nullptr;
  QPushButton* bbtnEdit = nullptr;
  QPushButton* bbtnDelete = nullptr;
  QPushButton* bbtnListaControl = nullptr;
  QPushButton* btnEvolutie = nullptr;
  QPushButton* btnFisaAnimal = nullptr;
  QPushButton* btnLactatiiCurente = nullptr;
  QToolButton* btnAddControl = nullptr;
  QToolButton* btnEditControl = nullptr;
  QToolButton* btnDeleteControl = nullptr;
  QPushButton* btnEvolutieDetaliu = nullptr;
  QPushButton* btnModificaDetaliu = nullptr;
  QPushButton* btnStergeDetaliu = nullptr;
  QToolButton* hgMain = nullptr;
  QFrame* pEvents = nullptr;
  // The history's selected lactation: totals and 305-day values.
  QLabel* lIstoricTotal = nullptr;
  QLabel* lIstoricStandard = nullptr;
  QMenu* pmMain = nullptr;
  QAction* actMutaInSus = nullptr;
  QAction* actMutaInJos = nullptr;
  QAction* actRenumeroteaza = nullptr;
  QAction* actRenumeroteazaDupaData = nullptr;
  QCheckBox* ckShowMiniEvolutie = nullptr;
  QComboBox* cbTypeOfRaport = nullptr;
  QChartView* chartMini = nullptr;
  QLineSeries* seriesMini = nullptr;
  // Values of the panels, by caption.
  std::map<QString, QLabel*> values;
  // Shown only under the single-milking method.
  std::vector<QWidget*> singleMilking;

 private:
  // A value row; aKey names it in `values` when its caption is not unique.
  QLabel* AddValue(QFormLayout* aForm, const QString& aCaption, const QString& aKey = {});
  void ShowControl();
  void ShowIstoric();
  int Selection() const;
  void RunOrderCommand(void (TdmLactatie::*aCommand)());
  bool OpenDialog(const char* aDialogClass, int aID, int aArgument, bool aEdit);
  void SaveSettings();
  bool fSingleMilking = false;
};

}  // namespace bovaris
