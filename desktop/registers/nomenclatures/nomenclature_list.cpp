/*
 * Turns a nomenclature's definition and filter into a query, runs it, and carries out the add,
 * edit, delete and reactivate commands on its current row. The list and the tab query share one
 * read transaction, which stays open between reloads. A command takes the row's id from GetID,
 * asks or opens the dialog, lets the change be written, then ends in AfterChange. That rebuilds
 * the tabs before reopening the list, because rebuilding them can change the filter the list is
 * built from.
 */
#include "desktop/registers/nomenclatures/nomenclature_list.h"
#include "core/database/name_matching.h"

#include <algorithm>

#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

namespace {

// An empty tab counts as "Toate", so a filter that names no tab leaves the list unrestricted.
bool IsToate(const std::string& aTab) { return aTab.empty() || aTab == "Toate"; }

// The text starts with AND, so it can only follow an existing WHERE; a value other than 1 or 2
// adds no condition.
std::string ActiveLine(int aIsActiv, const std::string& aColumn) {
  if (aIsActiv == 1) return "AND " + aColumn + " IS NULL";
  if (aIsActiv == 2) return "AND " + aColumn + " IS NOT NULL";
  return {};
}

}  // namespace

// Read committed lets a reopened list see what other transactions have committed meanwhile,
// although fRead itself stays open.
TdmNomenclature::TdmNomenclature(TNomenclatureDef aDef) : fDef(std::move(aDef)), fRead(&dmMain->dbSource()) {
  fRead.SetIsolation(tiCommitted);
  fMain.SetIB_Connection(&dmMain->dbSource());
  fMain.SetIB_Transaction(&fRead);
}

// The query is closed before its transaction ends. A failing commit is swallowed because an
// exception leaving a destructor would end the program.
TdmNomenclature::~TdmNomenclature() {
  fMain.Close();
  if (fRead.InTransaction()) {
    try {
      fRead.Commit();
    } catch (const std::exception&) {
    }
  }
}

std::string TdmNomenclature::ListSQL() const {
  std::string sql = fDef.selectSQL;
  if (fDef.pattern == TDeletePattern::Soft) {
    // The select list ends before " FROM "; the state column joins it.
    const auto from = sql.find(" FROM ");
    // "SELECT M.ID FROM T M" becomes "SELECT M.ID, CASE ... AS TYPEVAL FROM T M". The first " FROM
    // " is taken, so selectSQL must have it in capitals with both spaces and no subselect before
    // it; without a match insert throws.
    sql.insert(from, ", CASE WHEN M.DATASTERGERE IS NULL THEN 101 ELSE 102 END AS TYPEVAL");
    // Holds for every row with an ID; it is there so that the optional conditions below can each
    // begin with AND.
    sql += " WHERE M.ID IS NOT NULL";
    const std::string active = ActiveLine(fFilter.isActiv, "M.DATASTERGERE");
    if (!active.empty()) sql += " " + active;
    // The tab's caption is matched as a folded prefix and bound as a parameter, so quotes in a
    // caption cannot break the statement.
    if (!fDef.tabTable.empty() && !IsToate(fFilter.clasificare))
      sql += " AND M." + fDef.tabColumn + " IN (SELECT C.ID FROM " + fDef.tabTable + " C WHERE " +
             SqlFoldedUpper("C.DENUMIRE") + " STARTING WITH " + SqlFoldedUpperParam("TABTEXT") + ")";
  } else if (!fDef.masterColumn.empty()) {
    sql += " WHERE M." + fDef.masterColumn + " = :IDMASTER";
  }
  // The column name is pasted into the SQL, so only names listed in the definition are accepted;
  // others fall back to the definition's own order.
  const bool sortable = std::find(fDef.sortableColumns.begin(), fDef.sortableColumns.end(),
                                  fFilter.sortColumn) != fDef.sortableColumns.end();
  if (sortable)
    sql += " ORDER BY M." + fFilter.sortColumn + (fFilter.sortDescending ? " DESC" : " ASC");
  else if (!fDef.orderBy.empty())
    sql += " ORDER BY " + fDef.orderBy;
  return sql;
}

void TdmNomenclature::OpenRefresh(int aLocateID) {
  fMain.Close();
  fMain.SQL().SetText(ListSQL());
  // Each parameter exists only if ListSQL added its clause, hence the null checks.
  if (auto* tab = fMain.FindParam("TABTEXT")) tab->SetAsString(fFilter.clasificare);
  if (auto* master = fMain.FindParam("IDMASTER")) master->SetAsInteger(fFilter.idMaster);
  if (!fRead.InTransaction()) fRead.StartTransaction();
  fMain.Open();
  if (aLocateID > 0) fMain.Locate("ID", TVariant(aLocateID), 0);
  // Called last, so the listener reads the row the list was positioned on.
  if (OnReloaded) OnReloaded();
}

std::vector<std::string> TdmNomenclature::FillHeader() {
  fTabs.clear();
  if (fDef.tabTable.empty()) return fTabs;
  try {
    TIB_Query header;
    header.SetIB_Connection(&dmMain->dbSource());
    header.SetIB_Transaction(&fRead);
    std::string where;
    // The tabs follow the same active or inactive choice as the list, so a classification used
    // only by inactive rows has no tab while active rows are shown.
    if (fFilter.isActiv == 1) where = " WHERE A.DATASTERGERE IS NULL";
    if (fFilter.isActiv == 2) where = " WHERE A.DATASTERGERE IS NOT NULL";
    header.SQL().SetText("SELECT DISTINCT C.DENUMIRE AS TABVALUE FROM " + fDef.tabTable +
                         " C WHERE C.ID IN (SELECT A." + fDef.tabColumn + " FROM " + fDef.table + " A" +
                         where + ") ORDER BY 1");
    if (!fRead.InTransaction()) fRead.StartTransaction();
    header.Open();
    for (; !header.Eof(); header.Next()) fTabs.push_back(header.FieldByName("TABVALUE").AsString());
    header.Close();
  } catch (const std::exception& e) {
    if (IMessageBoxes* messages = ShellServices().messages) messages->ShowPlainMessage(e.what());
  }
  // Added even after a failed query, so front() below has an element to return. With tabs "A",
  // "B", "Toate" and a filter on a vanished "C", the filter moves to "A".
  fTabs.push_back("Toate");
  if (std::find(fTabs.begin(), fTabs.end(), fFilter.clasificare) == fTabs.end())
    fFilter.clasificare = fTabs.front();
  return fTabs;
}

// Gives -1 when the list is closed or empty; the commands treat an id below 1 as no row.
int TdmNomenclature::GetID() {
  if (!fMain.Active() || fMain.IsEmpty()) return -1;
  return fMain.FieldByName("ID").AsInteger();
}

bool TdmNomenclature::IsActiv() {
  if (!fMain.Active() || fMain.IsEmpty()) return false;
  // Hard-pattern rows have no inactive state, and their query need not select DATASTERGERE.
  if (fDef.pattern != TDeletePattern::Soft) return true;
  return fMain.FieldByName("DATASTERGERE").IsNull();
}

std::string TdmNomenclature::GetStergereCaption() {
  if (!fMain.Active()) return {};
  if (fDef.pattern == TDeletePattern::Hard) return "Sterge";
  // Tested before IsActiv, which answers false on an empty list and would give "Stergere".
  if (fMain.IsEmpty()) return "Inactivare";
  return IsActiv() ? "Inactivare" : "Stergere";
}

int TdmNomenclature::RecordCount() { return fMain.Active() ? fMain.RecordCount() : 0; }

std::string TdmNomenclature::Counter() {
  const int count = RecordCount();
  return FormatProgress(count == 0 ? 0 : fMain.RecNo(), count);
}

bool TdmNomenclature::OpenDialog(bool aEdit, int& aID) {
  TModalOpenArgs args;
  args.id = aEdit ? aID : -1;
  args.edit = aEdit;
  args.argument = fFilter.idMaster;
  const auto result = ModalOpeners().Open(fDef.dialogClass, args);
  if (!result || *result != 1) return false;
  // aID is written only on OK; after a cancel the caller's value is untouched.
  aID = args.id;
  return true;
}

void TdmNomenclature::AfterChange(int aLocateID, bool aTabs) {
  if (aTabs && !fDef.tabTable.empty()) FillHeader();
  OpenRefresh(aLocateID);
}

bool TdmNomenclature::Insert() {
  int id = -1;
  if (!OpenDialog(false, id)) return false;
  AfterChange(id, true);
  return true;
}

bool TdmNomenclature::Edit() {
  int id = GetID();
  if (id < 1) {
    ShowWarningMessage(fDef.noRowWarning);
    return false;
  }
  if (!OpenDialog(true, id)) return false;
  AfterChange(id, true);
  return true;
}

bool TdmNomenclature::Delete() {
  const int id = GetID();
  if (fDef.pattern == TDeletePattern::Hard) {
    // With deleteNeedsRow false the question is asked even without a row; nothing is then deleted,
    // but the list is still reloaded.
    if (id < 1 && fDef.deleteNeedsRow) {
      ShowWarningMessage(fDef.noRowWarning);
      return false;
    }
    if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return false;
    if (id > 0) DmDeletes().DeleteRecord(fDef.table, id);
    AfterChange(-1, false);
    return true;
  }
  if (id < 1) {
    ShowWarningMessage(fDef.noRowWarning);
    return false;
  }
  // Removal takes two steps: the first call on an active row only dates it, and a second call, on
  // the now inactive row, deletes it.
  if (IsActiv()) {
    if (ShowConfirmMessage(fDef.inactivateQuestion) != kMessageResultYes) return false;
    DmDeletes().InactiveRecordByDate(id, fDef.table, "DATASTERGERE");
    // Under the "active" filter the row has just left the list, so locating it then finds nothing.
    AfterChange(id, true);
  } else {
    if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return false;
    DmDeletes().DeleteRecord(fDef.table, id);
    AfterChange(-1, true);
  }
  return true;
}

bool TdmNomenclature::Reactivate() {
  const int id = GetID();
  if (id < 1) {
    ShowWarningMessage(fDef.noRowWarning);
    return false;
  }
  if (ShowConfirmMessage(kIntrebareReactivare) != kMessageResultYes) return false;
  DmDeletes().ActivareRecordByDate(id, fDef.table, "DATASTERGERE");
  AfterChange(id, fDef.tabsAfterReactivation);
  return true;
}

}  // namespace bovaris
