// The data module of a nomenclature list window, written once for every
// nomenclature: what differs between them is the TNomenclatureDef. Two
// delete patterns: soft (an active row is inactivated by DATASTERGERE, an
// inactive one deleted, "Reactivare" clears the date; a selection of all,
// active or inactive rows and, optionally, classification tabs) and hard
// ("Sterge" deletes the row; a row other rows name is refused). The commands
// ask and warn through the program's message boxes and open the edit dialog
// through the modal-opener registry, so the module needs no window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/exchange/xml_exports.h"

namespace bovaris {

enum class TDeletePattern { Soft, Hard };

struct TGridColumnDef {
  TGridColumnDef(std::string aField, std::string aCaption, int aWidth = 0)
      : field(std::move(aField)), caption(std::move(aCaption)), width(aWidth) {}
  std::string field;
  std::string caption;
  int width = 0;  // 0: stretched
};

struct TNomenclatureDef {
  std::string windowType;  // "TfrmMedicamente"
  std::string caption;     // "Medicamente"
  std::string table;       // "MEDICAMENTE"
  TDeletePattern pattern = TDeletePattern::Hard;
  std::string dialogClass;  // the edit dialog, opened through ModalOpeners()
  // "SELECT ... FROM TABLE M ..." (alias M); TYPEVAL is added for the soft
  // pattern.
  std::string selectSQL;
  std::string orderBy;  // "M.DENUMIRE"
  std::string noRowWarning = "Nu este selectata nici o inregistrare!";
  std::string inactivateQuestion = "Sunteti sigur ca doriti sa inactivati acest record?";
  // Hard pattern: whether "Sterge" first requires a current row (otherwise
  // it asks and deletes nothing).
  bool deleteNeedsRow = true;
  // Classification tabs (soft pattern): the classification table and the
  // column of the row that names it ("CLASIFICAREMEDICAMENTE",
  // "IDCLASIFICARE"); empty for none.
  std::string tabTable;
  std::string tabColumn;
  bool tabsAfterReactivation = true;
  // Columns the grid sorts by when their title is clicked (soft pattern).
  std::vector<std::string> sortableColumns;
  // Grouping column bound to the grouping's id (owner classifications).
  std::string masterColumn;
  std::vector<TGridColumnDef> columns;
  std::vector<TGridColumnDef> details;  // the detail panel: caption and field
  // The XML export of the whole table for sending (medicines, afflictions,
  // treatments); none for the others.
  bool (TXmlExports::*xmlExport)() = nullptr;
};

struct TNomenclatureFilter {
  int isActiv = 1;          // 0 all, 1 active, 2 inactive
  std::string clasificare;  // the tab's caption; empty: the first tab
  int idMaster = -1;
  // The column the user sorted by (a column of M), empty for the list's own
  // order; descending after a second click.
  std::string sortColumn;
  bool sortDescending = false;
};

class TdmNomenclature {
 public:
  explicit TdmNomenclature(TNomenclatureDef aDef);
  virtual ~TdmNomenclature();
  TdmNomenclature(const TdmNomenclature&) = delete;
  TdmNomenclature& operator=(const TdmNomenclature&) = delete;

  const TNomenclatureDef& Def() const { return fDef; }
  TIB_Query& qMain() { return fMain; }
  TNomenclatureFilter& Filter() { return fFilter; }

  // The list for the filter, positioned on aLocateID (no move when absent).
  void OpenRefresh(int aLocateID);
  // The SELECT of the list for the filter (its bound parameters are set by
  // OpenRefresh).
  std::string ListSQL() const;
  // The classification tabs of the selection, then "Toate"; keeps the
  // filter's tab when it is still there, else the first one.
  std::vector<std::string> FillHeader();
  const std::vector<std::string>& Tabs() const { return fTabs; }

  int GetID();
  bool IsActiv();
  // "Inactivare" / "Stergere" (soft), "Sterge" (hard); empty when closed.
  std::string GetStergereCaption();
  int RecordCount();
  // "[ n / m ]".
  std::string Counter();

  // The commands of the window's buttons; each answers whether the list
  // was reloaded. Rights are checked by the caller (the buttons).
  virtual bool Insert();
  virtual bool Edit();
  virtual bool Delete();
  virtual bool Reactivate();
  // Runs after every reload (the window refreshes its captions).
  std::function<void()> OnReloaded;

 protected:
  // Opens the edit dialog; true on OK with the saved row's id in aID.
  virtual bool OpenDialog(bool aEdit, int& aID);
  void AfterChange(int aLocateID, bool aTabs);

 private:
  TNomenclatureDef fDef;
  TNomenclatureFilter fFilter;
  TIB_Transaction fRead;
  TIB_Query fMain;
  std::vector<std::string> fTabs;
};

}  // namespace bovaris
