// The dialogs of an animal's health record: an affliction or a dated entry
// under one (TfrmAnimalAfectiuniModify), a treatment or medicine given under
// an entry with its planned boosters (TfrmAnimalAfectiuniTM_Modify) and one
// planned booster (TfrmAATODO_Modify). They show no animal header and no
// clear button.
#pragma once

#include "desktop/animals/events/frm_master_event_modify.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace bovaris {

class TDataSource;
class TDBEdit;
class TDBMemo;
class TIB_NorvaLookupCombo;
class TIB_norvaDateEdit;

// The afflictions list of the dialogs ("(COD) DENUMIRE" in FULLNAME), and
// its filter on the name, a bound parameter compared without regard to case.
void OpenAfectiuniList(TIB_Query& aList, const std::string& aFilter);

class TfrmAnimalAfectiuniModify : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmAnimalAfectiuniModify(QWidget* aParent = nullptr);
  ~TfrmAnimalAfectiuniModify() override;

  void SetTYPEOF(int aTypeOf) { fTYPEOF = aTypeOf; }
  int TYPEOF() const { return fTYPEOF; }
  // A parent entry above 0 shows its text instead of the affliction choice.
  void SetIDPARENT(int aIDParent);
  int IDPARENT() const { return fIDPARENT; }

  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void SetInterfaceByLanguage() override;
  void FiltrareClick();
  // The chosen affliction's ID, 0 when none.
  int SelectedAfectiune();

  QWidget* pAfectiune = nullptr;
  QWidget* pAfectiuneParent = nullptr;
  QLineEdit* edFiltrare = nullptr;
  QPushButton* btnFiltrare = nullptr;
  TIB_NorvaLookupCombo* iblcAfectiune = nullptr;
  QLabel* lSimbol = nullptr;
  QLabel* lParent = nullptr;
  TIB_norvaDateEdit* deDataEvent = nullptr;
  TDBMemo* mObservatii = nullptr;
  TIB_Query qGetAfectiuni, qAfectiune;
  TDataSource* dsAfectiuni = nullptr;

 protected:
  void FillOwnDefaults() override;

 private:
  void SetCaptionByKind();
  int fIDPARENT = 0;
  int fTYPEOF = 0;
  int fIDAA = 0;
  TDateTime fDataEventMaster = 0;
};

// What the treatment and booster dialogs share: the list of treatments or
// medicines, the quantity, administration mode and solution percent.
class TfrmAfectiuniTratamentBase : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmAfectiuniTratamentBase(QWidget* aParent = nullptr);
  ~TfrmAfectiuniTratamentBase() override;

  // 0 treatments, 1 medicines.
  int TypeOfSearch() const;
  void SetTypeOfSearch(int aTypeOf);
  void FiltrareClick();
  // The chosen list row's ID, 0 when none.
  int SelectedTratament();
  // The administration modes, in order.
  static const QStringList& ModuriAdministrare();

  QButtonGroup* rgCautare = nullptr;
  QRadioButton* rbTratamente = nullptr;
  QRadioButton* rbMedicamente = nullptr;
  QLineEdit* edFiltrareTratament = nullptr;
  QPushButton* btnFiltrareTratament = nullptr;
  TIB_NorvaLookupCombo* iblcTratament = nullptr;
  QLabel* lSimbolTratament = nullptr;
  QLabel* lUMCaption = nullptr;
  QLabel* lUM = nullptr;
  QLabel* lCantitate = nullptr;
  TDBEdit* edCantitate = nullptr;
  QLabel* lModAdministrare = nullptr;
  QComboBox* cbModAdministrare = nullptr;
  QLabel* lProcentSolutie = nullptr;
  TDBEdit* edProcentSolutie = nullptr;
  QLabel* lProcent = nullptr;
  TIB_Query qGetTratamente;
  TDataSource* dsTratamente = nullptr;

  // Stores the placement when the dialog closes.
  void done(int aResult) override;

 protected:
  // The section of the stored placement; restored here.
  void RestorePlacement(const std::string& aSection);
  // Positions the list on the row's treatment or medicine (the filter is
  // cleared when the row is not in the filtered list).
  void PositionOnRow();
  // The chosen item into IDTRATAMENT / IDMEDICAMENT (and the mode).
  void WriteChosenItem();
  void UpdateVisibleControls();
  void UpdateSolutie();
  // The list moved to another row.
  virtual void TratamentScrolled() { UpdateSolutie(); }
  void BuildItemControls();
  // The item of the row being edited (medicine 1 or treatment 0): listed even
  // when it was deleted from its nomenclature, so the row saves unchanged.
  int fOwnItemID = 0;
  int fOwnItemKind = -1;
  bool fFilling = false;
  std::string fPlacementSection;
};

class TfrmAnimalAfectiuniTM_Modify : public TfrmAfectiuniTratamentBase {
  Q_OBJECT
 public:
  explicit TfrmAnimalAfectiuniTM_Modify(QWidget* aParent = nullptr);
  ~TfrmAnimalAfectiuniTM_Modify() override;

  void SetIDAA(int aIDAA) { fIDAA = aIDAA; }
  int IDAA() const { return fIDAA; }

  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;

  QCheckBox* ckAdaugaRapel = nullptr;
  QSpinBox* seRepetari = nullptr;
  QSpinBox* seInterval = nullptr;
  TIB_Query qRapel, qGetInfo;

 protected:
  void FillOwnDefaults() override;
  void TratamentScrolled() override;

 private:
  void SaveRapeluri();
  int fIDAA = 0;
};

class TfrmAATODO_Modify : public TfrmAfectiuniTratamentBase {
  Q_OBJECT
 public:
  explicit TfrmAATODO_Modify(QWidget* aParent = nullptr);
  ~TfrmAATODO_Modify() override;

  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  int SelectedAfectiune();

  QLineEdit* edFiltrareAfectiune = nullptr;
  QPushButton* btnFiltrareAfectiune = nullptr;
  TIB_NorvaLookupCombo* iblcAfectiune = nullptr;
  TIB_norvaDateEdit* deDataEvent = nullptr;
  TIB_Query qGetAfectiuni;
  TDataSource* dsAfectiuni = nullptr;

 protected:
  void FillOwnDefaults() override;
};

}  // namespace bovaris
