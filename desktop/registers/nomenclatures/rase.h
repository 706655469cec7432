// Breeds: the activity flag (one or many rows at a time), six orders, the
// importance moved up or down and renumbered by the number of animals that
// use each breed, and the dialog of a breed's group and importance.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/registers/nomenclatures/nomenclature_dialog.h"
#include "desktop/registers/nomenclatures/nomenclature_list.h"
#include "desktop/shell/framework/frm_master.h"
#include "desktop/widgets/db_grid.h"

class QLabel;
class QRadioButton;

namespace bovaris {

class TdmRase {
 public:
  TdmRase();
  ~TdmRase();
  TdmRase(const TdmRase&) = delete;
  TdmRase& operator=(const TdmRase&) = delete;

  TIB_Query& qMain() { return fMain; }
  // 0 "DENUMIRE ASC", 1 "DENUMIRE DESC", 2 "ORDERINDEX ASC", 3 "ORDERINDEX
  // DESC", 4 "GRUP_RASA ASC", 5 "GRUP_RASA DESC", another index "".
  static std::string GetOrderByClause(int aIndex);
  // aActive: 0 all, 1 active, 2 inactive.
  void OpenRefresh(int aActive, int aOrderByIndex, int aLocateID);
  int GetID();
  // ISACTIV of the current row, -1 when the list is empty.
  int IsActiv();
  // Exchanges the importance of the current row with the next (previous)
  // row's in the list as ordered; nothing at the end (start) of the list.
  void MoveRecordDown();
  void MoveRecordUp();
  // Importance := the number of animals that use each breed.
  void RenumeroteazaDupaNumarAnimale();
  // Inactivates or reactivates the rows (after one question); with one row
  // or none, the current row.
  bool SetActiv(const std::vector<int>& aSelectedIDs, bool aActiv);

  int fActive = 1;
  int fOrderBy = 0;

 private:
  void Move(bool aDown);
  TIB_Transaction fRead;
  TIB_Transaction tbReordonare;
  TIB_Query fMain;
};

class TfrmRase : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmRase();
  ~TfrmRase() override;
  void Setup() override;
  void HideNoRightPages() override;
  TdmRase& Module() { return *fModule; }
  // The IDs of the selected rows.
  std::vector<int> SelectedIDs() const;
  void SetRecCount();
  void Reload(int aLocateID);

  std::vector<QRadioButton*> rgActive;
  QComboBox* cbOrderBy = nullptr;
  TDBGrid* ibgMain = nullptr;
  QPushButton* bbtnEdit = nullptr;
  QPushButton* bbtnInactivare = nullptr;
  QPushButton* bbtnReactivare = nullptr;
  QToolButton* sbMoveUp = nullptr;
  QToolButton* sbMoveDown = nullptr;
  QToolButton* sbReorderByNrAnimale = nullptr;
  QLabel* lRecCount = nullptr;
  std::vector<std::pair<std::string, QLabel*>> fDetailValues;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  int Selection() const;
  std::unique_ptr<TdmRase> fModule;
  TDataSource* fSource = nullptr;
};

TDialogDef RaseModifyDef();

class TfrmRaseModify : public TfrmNomenclatureModify {
  Q_OBJECT
 public:
  explicit TfrmRaseModify(QWidget* aParent = nullptr);
};

}  // namespace bovaris
