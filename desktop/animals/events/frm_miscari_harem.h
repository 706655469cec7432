// TfrmMiscariHaremModify: records or changes one stay of a female in a harem
// group: the entry day, the group and the exit day. Stays of one animal may
// not overlap.
#pragma once

#include "desktop/animals/events/frm_master_event_modify.h"

class QComboBox;
class QLabel;

namespace bovaris {

class TIB_norvaDateEdit;

class TfrmMiscariHaremModify : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmMiscariHaremModify(QWidget* aParent = nullptr);
  ~TfrmMiscariHaremModify() override;

  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;

  // Chooses the group (LOTURI_HAREM.ID); false when it is not listed.
  bool SelectLot(int aIDLot);
  int SelectedLotID() const;
  // True when the last look at the exit day found a mating of the group's
  // bull inside the stay.
  bool MontaFound() const { return fMontaFound; }

  TIB_norvaDateEdit* deDataInceput = nullptr;
  TIB_norvaDateEdit* deDataSfarsit = nullptr;
  QComboBox* iblcLotHarem = nullptr;
  QLabel* lIDMONTA = nullptr;
  TIB_Query qGetLoturiHarem;
  TIB_Query qGetMonte;

  // This save set or changed the exit day.
  bool isIntervalClosed = false;
  // The bull of the saved stay.
  int fIDTAUR_Selected = 0;

 private:
  void FillLotCombo();
  void ExitDayChanged();
  // True when another stay of the animal (not this one) matches aWhere.
  bool OtherStayMatches(const std::string& aWhere, const std::vector<std::pair<std::string, TDateTime>>& aDates);
  TDateTime oldDataInceput = 0;
  TDateTime oldDataSfarsit = 0;
  TDateTime oldChangeData = 0;
  bool fMontaFound = false;
};

}  // namespace bovaris
