// TfrmEventMonte: records or changes one mating or insemination of a female:
// date, bull, number in the current series, gestation confirmation, remark
// and, with semen stocks kept, the straws used.
#pragma once

#include <string>

#include "desktop/animals/events/frm_master_event_modify.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace bovaris {

class TDBEdit;
class TIB_norvaDateEdit;

// The mating number for a mating on aDate: 1 after no mating since the last
// major event ("initializat") or after more than aResetDays since the last
// mating ("resetat"), else the highest number since that event plus 1
// ("incrementat"). aKind gets 0, 1, 2 for those three.
int ComputeNumarMonta(TIB_Transaction& aTransaction, int aIDAnimal, TDateTime aDate, int aResetDays, int& aKind);

class TfrmEventMonte : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventMonte(QWidget* aParent = nullptr);
  ~TfrmEventMonte() override;

  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool Cancel() override;
  void ClearData() override;

  // Chooses the bull of the list (TAURI.ID); false when it is not listed.
  bool SelectTaur(int aIDTaur);
  int SelectedTaurID() const;
  // The bull chosen on insert instead of the first associated one.
  void SetPreselectedTaur(int aIDTaur) { fPreselectedTaur = aIDTaur; }

  TIB_norvaDateEdit* deDataMontei = nullptr;
  QComboBox* iblcTaur = nullptr;
  QLabel* lStocCaption = nullptr;
  QLabel* lStoc = nullptr;
  QLabel* lInfoTaur1 = nullptr;
  TDBEdit* edNumarMonta = nullptr;
  QLabel* lInfoMonta = nullptr;
  QComboBox* cbConfirmare = nullptr;
  QCheckBox* chkReconfirmare = nullptr;
  TDBEdit* edObs = nullptr;
  QGroupBox* rgPaieta = nullptr;
  QRadioButton* rbSimpla = nullptr;
  QRadioButton* rbDubla = nullptr;
  TIB_Query qTaur;

  std::string oldCF;
  bool canChange = false;

 protected:
  void FillOwnDefaults() override;
  void RestoreUnboundControls() override;

 private:
  void FillTaurCombo();
  void UpdateInfoTaur();
  void DateChanged();
  void ShowConfirmare();
  bool UseStoc() const;
  TDateTime fOldDate = 0;
  int fPreselectedTaur = 0;
};

}  // namespace bovaris
