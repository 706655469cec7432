/*
 * Loads stock documents and their positions into memory and runs the list window's commands on
 * them, with table names, SQL and member function pointers taken from the family descriptor. A
 * command checks rights, selection and state, asks where needed, acts through a dialog, the
 * document library or a transaction, then reloads the module so the window shows the stored
 * result. Closing and reopening also start recomputes and notifications once the stock change is
 * committed. The inventory functions at the end work in the caller's transaction and leave the
 * commit to it. Semen inventories under synchronisation also go through one process-wide server
 * pointer, which stays null until it is set.
 */
#include "desktop/registers/stocks/stock_document_module.h"

#include <algorithm>
#include <exception>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/stocks/stock_cards.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/widgets/date_text.h"

namespace bovaris {
namespace {

constexpr int kOptionSyncronize = 10200;
constexpr const char* kNoSelection = "Nu este selectata nici o inregistrare!";
constexpr const char* kClosed = "Acest document este inchis!";
constexpr const char* kNotClosed = "Acest document nu este inchis!";
constexpr const char* kNoItems = "Nu exista nici o inregistrare pe acest document!";
constexpr const char* kConfirmDelete = "Sunteti sigur ca doriti sa stergeti acesta inregistrare?";
constexpr const char* kConfirmClose =
    "Sunteti sigur ca doriti sa inchideti acest document si sa incarcati stocul cu cantitatile introduse?";
constexpr const char* kConfirmReopen =
    "Sunteti sigur ca doriti sa redeschideti acest document si sa modificati stocul?";
constexpr const char* kStockUpdated = "Stoc actualizat cu succes.";
// The three placeholders take, in this order, the kind's text, the number and the date;
// OpenDocumentRefusal appends the command's own advice after them.
constexpr const char* kOpenDocument =
    "In momentul de fata exista documentul de tip %S cu numarul %S din data %S in lucru!\r\n\r\n";
constexpr const char* kServerOpen =
    "In momentul de fata exista un inventar pe server deschis de utilizatorul %s %s!\r\n\r\nPentru a putea "
    "deschide "
    "un nou inventar este nevoie sa se finalizeze (sau sterge) inventarul de pe server!";

// Not owned: nothing here deletes it, so the object passed to SetSemenInventoryServer must outlive
// its use by the commands.
ISemenInventoryServer* gSemenServer = nullptr;

// Can be null, so callers test it: Warn and Info then show nothing, and Confirm answers no.
IMessageBoxes* Messages() { return ShellServices().messages; }
void Warn(const std::string& aText) {
  if (auto* m = Messages()) m->ShowWarningMessage(aText);
}
void Info(const std::string& aText) {
  if (auto* m = Messages()) m->ShowInfoMessage(aText);
}
// A server step that failed: its error is shown and the command stops.
void ServerFailed(const std::exception& aError) {
  if (auto* m = Messages()) {
    m->WriteErrorLogFile(aError.what());
    m->ShowErrorMessage(aError.what());
  }
}
// Without a message service the answer is no, so a command that needs consent stops instead of
// running unasked.
bool Confirm(const std::string& aText) {
  auto* m = Messages();
  return m && m->ShowConfirmMessage(aText) == kMessageResultYes;
}

bool SyncOn() { return CurrentOptions()->Bool(kOptionSyncronize); }

// A new object on each call, but over the main module's shared transactions: its work can land in
// the same update transaction that Close and Reopen commit.
TStockDocuments Documents() {
  return TStockDocuments(dmMain->ibtrRead(), dmMain->ibtrUpdate(), dmMain->ibtrDelete(), Messages(),
                         ShellServices().progress);
}

// Ends the running transaction before starting a new one, so a list reload doesn't go on reading
// in a transaction opened for an earlier load.
void Restart(TIB_Transaction& aTransaction) {
  if (aTransaction.InTransaction()) aTransaction.Commit();
  aTransaction.StartTransaction();
}

}  // namespace

ISemenInventoryServer* SemenInventoryServer() { return gSemenServer; }
void SetSemenInventoryServer(ISemenInventoryServer* aServer) { gSemenServer = aServer; }

// ---- Data module ---------------------------------------------------------------

TdmStockDocuments::TdmStockDocuments(const TStockFamilyDescriptor& aFamily, TIB_Connection& aConnection)
    : fFamily(aFamily), fRead(&aConnection) {}

TdmStockDocuments::~TdmStockDocuments() {
  // An exception leaving a destructor would end the program, so a failed commit of this read
  // transaction is swallowed.
  try {
    if (fRead.InTransaction()) fRead.Commit();
  } catch (const std::exception&) {
  }
}

void TdmStockDocuments::OpenRefresh(int aID, TDateTime aBegin, TDateTime aEnd) {
  // The range is kept first because Refresh repeats the load with these two values.
  fBegin = aBegin;
  fEnd = aEnd;
  const auto& f = fFamily;
  const bool receipt = f.shape == TStockDocumentShape::Receipt;
  // Every shape yields the same seven columns in the same order, with '' or 0 where it has no
  // value, so one loop can read them all and the sort can go by position. The number is cast to
  // text so that numeric and text number columns are read alike. Table and column names are joined
  // into the SQL because identifiers can't be bound as parameters.
  const std::string columns =
      "I.ID, I." + f.dateColumn + " AS DOCDATE, CAST(I." + f.numberColumn +
      " AS VARCHAR(30)) AS DOCNUMBER, I.DATAINCHIDERII, " +
      (receipt                                ? std::string("F.DENUMIRE AS SUPPLIER, '' AS OTHER_INFO")
       : f.shape == TStockDocumentShape::Exit ? std::string("'' AS SUPPLIER, I.OBSERVATII AS OTHER_INFO")
                                              : std::string("'' AS SUPPLIER, I.OTHER_INFO")) +
      (f.IsInventory() ? ", I.NRINVENTAR AS SORTNR" : ", 0 AS SORTNR");
  // The left join keeps a receipt in the list even when its supplier row is missing.
  const std::string from = " FROM " + f.headerTable + " I" +
                           (receipt ? " LEFT JOIN FURNIZORI F ON F.ID = I.IDFURNIZOR" : std::string());
  std::string sql =
      "SELECT " + columns + from + " WHERE I." + f.dateColumn + " BETWEEN :DATABEGIN AND :DATAEND";
  // Lists open documents whatever their date, so an old unfinished one stays reachable. The two
  // halves split on DATAINCHIDERII being null or not, so a document can't come from both.
  if (f.openAlwaysListed) {
    sql = "SELECT " + columns + from + " WHERE I.DATAINCHIDERII IS NOT NULL AND I." + f.dateColumn +
          " BETWEEN :DATABEGIN AND :DATAEND UNION SELECT " + columns + from +
          " WHERE I.DATAINCHIDERII IS NULL";
  }
  // Positions 2 and 7 are DOCDATE and SORTNR: newest date first, and within one date the highest
  // inventory number first. Adding or moving a column above changes what is sorted; positions work
  // for the plain select and the union alike.
  sql += " ORDER BY 2 DESC, 7 DESC";
  Restart(fRead);
  herdsql::TStatement q(fRead, sql);
  // For columns that carry a time, the end moves to the last second of its day: 45000.0 becomes
  // 45000 + 1 - 1/86400, which is 23:59:59 of day 45000. A bare midnight would drop everything
  // later on that day.
  const TDateTime end = f.endOfDay ? DateOf(aEnd) + 1.0 - 1.0 / 86400.0 : aEnd;
  q.DateTime("DATABEGIN", aBegin).DateTime("DATAEND", end);
  fRows.clear();
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TStockDocumentRow r;
    r.id = q.Field("ID").AsInteger();
    r.date = q.Field("DOCDATE").AsDateTime();
    r.number = q.Field("DOCNUMBER").AsString();
    // A null closing date becomes 0, the value IsOpen() takes as open.
    r.closedAt = q.Field("DATAINCHIDERII").IsNull() ? 0 : q.Field("DATAINCHIDERII").AsDateTime();
    r.supplier = q.Field("SUPPLIER").AsString();
    r.otherInfo = q.Field("OTHER_INFO").AsString();
    fRows.push_back(r);
  }
  q.Close();
  // A document that is no longer in the range leaves nothing selected; there is no fallback to the
  // first row, unlike for positions.
  fCurrent = -1;
  for (std::size_t i = 0; i < fRows.size(); ++i)
    if (fRows[i].id == aID) fCurrent = static_cast<int>(i);
  // Must come after fCurrent is set, since the positions are loaded for whatever GetID() returns.
  OpenRefreshItems(-1);
}

// With no current document the list ends up empty and no query runs. The family's itemsSQL must
// take :IDPARENT and return the aliases read below, whatever its real column names are.
void TdmStockDocuments::OpenRefreshItems(int aItemID) {
  fItems.clear();
  fCurrentItem = -1;
  const int parent = GetID();
  if (parent > 0) {
    // Continues a transaction that is already running and starts one only when there is none.
    if (!fRead.InTransaction()) fRead.StartTransaction();
    herdsql::TStatement q(fRead, fFamily.itemsSQL);
    q.Int("IDPARENT", parent);
    for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
      TStockItemRow r;
      r.id = q.Field("ID").AsInteger();
      r.articleId = q.Field("ARTICLEID").AsInteger();
      r.article = q.Field("ARTICLE").AsString();
      r.unit = q.Field("UNIT").AsString();
      r.quantity = q.Field("Q1").AsFloat();
      r.counted = q.Field("Q2").AsFloat();
      r.price = q.Field("PRICE").AsFloat();
      fItems.push_back(r);
    }
    q.Close();
  }
  for (std::size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].id == aItemID) fCurrentItem = static_cast<int>(i);
  // Falls back to the first position, so the index is -1 only when the document has no positions.
  if (fCurrentItem < 0 && !fItems.empty()) fCurrentItem = 0;
}

// An index outside the list means no selection, and the reload then empties the positions too, so
// they can't belong to another document than the current one.
void TdmStockDocuments::SetCurrent(int aIndex) {
  fCurrent = (aIndex >= 0 && aIndex < static_cast<int>(fRows.size())) ? aIndex : -1;
  OpenRefreshItems(-1);
}

void TdmStockDocuments::SetCurrentItem(int aIndex) {
  fCurrentItem = (aIndex >= 0 && aIndex < static_cast<int>(fItems.size())) ? aIndex : -1;
}

// Points into fRows, so it is valid only until the next OpenRefresh, which rebuilds the list.
const TStockDocumentRow* TdmStockDocuments::Current() const {
  return fCurrent >= 0 ? &fRows[static_cast<std::size_t>(fCurrent)] : nullptr;
}

// The commands test this for 0 or below to detect a missing selection.
int TdmStockDocuments::GetID() const { return Current() ? Current()->id : -1; }

int TdmStockDocuments::GetIDItem() const {
  return fCurrentItem >= 0 ? fItems[static_cast<std::size_t>(fCurrentItem)].id : -1;
}

// Also false when nothing is selected, so a caller that wants to tell "closed" from "no selection"
// has to check GetID() first.
bool TdmStockDocuments::IsOpen() const { return Current() && Current()->IsOpen(); }

// Adds the plain numbers of the loaded positions whatever their units, and gives 0 for none.
double TdmStockDocuments::GetCantitateItems() const {
  double sum = 0;
  for (const auto& i : fItems) sum += i.quantity;
  return sum;
}

double TdmStockDocuments::GetCantitateFapticaItems() const {
  double sum = 0;
  for (const auto& i : fItems) sum += i.counted;
  return sum;
}

// ---- Rights ----------------------------------------------------------------------

TStockRights StockRightsForSession() {
  const TSessionValues s = Session().Values();
  TStockRights r;
  if (s.isVendor) {
    r.add = r.edit = r.remove = r.reopen = r.close = r.items = true;
    return r;
  }
  // Lower role numbers allow more. Role 2 gets everything, role 3 everything except remove and
  // reopen, role 4 nothing. Without the test for at least 1, a role of 0 would pass both
  // comparisons and get full rights.
  const bool known = s.idRole >= 1;
  r.add = r.edit = r.close = r.items = known && s.idRole < 4;
  r.remove = r.reopen = known && s.idRole < 3;
  return r;
}

// ---- Commands ----------------------------------------------------------------------

TStockDocumentCommands::TStockDocumentCommands(TdmStockDocuments& aModule, IStockDocumentDialogs& aDialogs)
    : fModule(aModule), fDialogs(aDialogs) {}

// Returns true when the command must stop. The family's openCheck is a pointer to a
// TStockDocuments member, hence the docs.* call; it fills in the number, date and kind of the open
// document it found.
bool TStockDocumentCommands::OpenDocumentRefusal(const std::string& aTail) {
  std::string number;
  TDateTime date = 0;
  int kind = 0;
  TStockDocuments docs = Documents();
  if (!(docs.*(fModule.Family().openCheck))(number, date, kind)) return false;
  Warn(FormatMsg(std::string(kOpenDocument) + aTail,
                 {GetTipDocumentStocText(kind), number, DisplayDateText(date)}));
  return true;
}

// Looks up the option and the server pointer on each call, so the answer follows a change of
// either. New() asks again itself and doesn't rely on the window having disabled its button.
std::string TStockDocumentCommands::NewBlockedReason() const {
  if (fModule.Family().family == TStockFamily::Semen && fModule.Family().IsInventory() && SyncOn() &&
      !SemenInventoryServer())
    return kSemenInventoryNeedsServer;
  return {};
}

bool TStockDocumentCommands::New() {
  // Missing rights end the command without a message, here and in the other commands.
  if (!StockRightsForSession().add) return false;
  const std::string blocked = NewBlockedReason();
  if (!blocked.empty()) {
    Warn(blocked);
    return false;
  }
  // The local check for an open document runs before the server is asked, so a local refusal costs
  // no server call.
  const bool inventory = fModule.Family().IsInventory();
  if (OpenDocumentRefusal(
          inventory ? "Pentru a putea deschide un nou inventar este nevoie ori sa il inchideti, ori sa il "
                      "stergeti."
                    : "Pentru a putea deschide o noua intrare este nevoie ori sa il inchideti, ori sa il "
                      "stergeti."))
    return false;
  // The server pointer can be used without a test here: under these same conditions
  // NewBlockedReason() has already stopped the command if it was null.
  if (fModule.Family().family == TStockFamily::Semen && inventory && SyncOn()) {
    std::string nume, prenume;
    bool open = false;
    // If the server can't answer, no inventory is opened, since one might already be open there.
    try {
      open = SemenInventoryServer()->FindOpenInventory(nume, prenume);
    } catch (const std::exception& e) {
      ServerFailed(e);
      return false;
    }
    if (open) {
      Warn(FormatMsg(kServerOpen, {nume, prenume}));
      return false;
    }
  }
  // The dialog does the saving and returns the new ID; 0 or below means nothing was saved and the
  // list stays as it is.
  const int id = fDialogs.EditHeader(true, -1);
  if (id <= 0) return false;
  // Selects the new document if the list's range includes it; otherwise nothing is current
  // afterwards.
  fModule.Refresh(id);
  return true;
}

bool TStockDocumentCommands::EditHeader() {
  if (!StockRightsForSession().edit) return false;
  const int id = fModule.GetID();
  // The comma operator shows the warning first and then makes false the returned value.
  if (id <= 0) return Warn(kNoSelection), false;
  if (!fModule.IsOpen()) return Warn(kClosed), false;
  const int saved = fDialogs.EditHeader(false, id);
  if (saved <= 0) return false;
  fModule.Refresh(saved);
  return true;
}

bool TStockDocumentCommands::Delete() {
  if (!StockRightsForSession().remove) return false;
  const int id = fModule.GetID();
  if (id <= 0) return Warn(kNoSelection), false;
  if (!fModule.IsOpen()) return Warn(kClosed), false;
  if (!Confirm(kConfirmDelete)) return false;
  const auto& f = fModule.Family();
  if (f.family == TStockFamily::Semen && f.IsInventory() && SyncOn()) {
    // A never-synchronised inventory (REC_VERSION 0) has its copy on the server only.
    TIB_Transaction tr(&dmMain->dbSource());
    tr.StartTransaction();
    herdsql::TStatement q(
        tr, "SELECT IDGLOBAL, COALESCE(REC_VERSION, 0) FROM INVENTAR_MATERIALSEMINAL WHERE ID = :ID");
    q.Int("ID", id);
    std::string idGlobal;
    // Starts at 1 so that a row that isn't found skips the server step; a null REC_VERSION, on the
    // other hand, is read as 0 and takes it.
    int recVersion = 1;
    if (q.Open() && !q.Eof()) {
      idGlobal = q.Field(0).AsString();
      recVersion = q.Field(1).AsInteger();
    }
    q.Close();
    tr.Commit();
    if (recVersion == 0) {
      if (!SemenInventoryServer()) return Warn(kSemenInventoryNeedsServer), false;
      // The server copy goes first. If that fails, the command stops with the local row untouched,
      // and the user can try the deletion again.
      try {
        if (!idGlobal.empty()) SemenInventoryServer()->DeleteInventory(idGlobal);
      } catch (const std::exception& e) {
        ServerFailed(e);
        return false;
      }
    }
  }
  TStockDocuments docs = Documents();
  const bool deleted = (docs.*(f.remove))(nullptr, id);
  // Runs whether or not the deletion succeeded, so the list shows the real state; -1 leaves no
  // document selected.
  fModule.Refresh(-1);
  return deleted;
}

// Called after Close or Reopen has committed, so the recompute in its own new transactions can see
// the changed stock. The InTransaction tests allow for the recompute having ended them itself.
void TStockDocumentCommands::AfterStockChange() {
  const auto& f = fModule.Family();
  if (f.recomputeSemen) {
    TIB_Transaction read(&dmMain->dbSource()), update(&dmMain->dbSource());
    RecomputeStocTauri(read, update, false, ShellServices().progress);
    if (update.InTransaction()) update.Commit();
    if (read.InTransaction()) read.Commit();
  }
  // Comes after the recompute is committed, so windows that reload on this notice can read the new
  // figures.
  for (const auto& w : f.notify) WindowRegistry().NotifyChanged(w);
  if (f.feedDirty) {
    SetProduseFurajeDirty();
    SetControlPanelFurajareDirty();
  }
}

bool TStockDocumentCommands::Close() {
  if (!StockRightsForSession().close) return false;
  const int id = fModule.GetID();
  if (id <= 0) return Warn(kNoSelection), false;
  if (!fModule.IsOpen()) return Warn(kClosed), false;
  // A document without positions has nothing to bring into stock, so it can't be closed.
  if (fModule.Items().empty()) return Warn(kNoItems), false;
  if (!Confirm(kConfirmClose)) return false;
  TIB_Transaction& tr = dmMain->ibtrUpdate();
  try {
    // This is the shared update transaction, used as it stands when already running. The commit or
    // rollback below therefore covers everything pending in it, and the retaining forms leave it
    // active for its other users.
    if (!tr.InTransaction()) tr.StartTransaction();
    fModule.Family().close(tr, id);
    tr.CommitRetaining();
  } catch (const std::exception& e) {
    // A rollback that fails too must not replace the first error, which is the one shown to the
    // user.
    try {
      tr.RollbackRetaining();
    } catch (const std::exception&) {
    }
    Warn(e.what());
    return false;
  }
  fModule.Refresh(id);
  Info(kStockUpdated);
  AfterStockChange();
  return true;
}

bool TStockDocumentCommands::Reopen() {
  if (!StockRightsForSession().reopen) return false;
  // This comes before the selection check, so an open document is reported even when nothing is
  // selected. Reopening adds an open document, so it meets the same openCheck as New().
  if (OpenDocumentRefusal(
          fModule.Family().IsInventory()
              ? "Pentru a putea redeschide acest inventar este nevoie ori sa il inchideti, ori sa il "
                "stergeti."
              : "Pentru a putea redeschide aceasta intrare este nevoie ori sa il inchideti, ori sa il "
                "stergeti."))
    return false;
  const int id = fModule.GetID();
  if (id <= 0) return Warn(kNoSelection), false;
  if (fModule.IsOpen()) return Warn(kNotClosed), false;
  if (!Confirm(kConfirmReopen)) return false;
  TIB_Transaction& tr = dmMain->ibtrUpdate();
  try {
    if (!tr.InTransaction()) tr.StartTransaction();
    fModule.Family().reopen(tr, id);
    tr.CommitRetaining();
  } catch (const std::exception& e) {
    try {
      tr.RollbackRetaining();
    } catch (const std::exception&) {
    }
    Warn(e.what());
    return false;
  }
  fModule.Refresh(id);
  AfterStockChange();
  Info(kStockUpdated);
  return true;
}

bool TStockDocumentCommands::ItemAdd() {
  // Inventories get and lose positions through their article selection, so adding or deleting a
  // single one is refused here without a message.
  if (!StockRightsForSession().items || fModule.Family().IsInventory()) return false;
  const int id = fModule.GetID();
  // The flag decides which message appears when nothing is selected. With it the user sees
  // kNoSelection; without it IsOpen() is false for a missing document, so kClosed comes first.
  if (fModule.Family().itemAddChecksSelectionFirst && id <= 0) return Warn(kNoSelection), false;
  if (!fModule.IsOpen()) return Warn(kClosed), false;
  if (id <= 0) return Warn(kNoSelection), false;
  const int saved = fDialogs.EditItem(true, -1, id);
  if (saved <= 0) return false;
  // Only the positions are reloaded, with the saved one selected; the document list and its
  // selection stay.
  fModule.OpenRefreshItems(saved);
  return true;
}

bool TStockDocumentCommands::ItemEdit() {
  if (!StockRightsForSession().items) return false;
  // Whether a closed document's positions are held back here depends on the family; without the
  // flag the dialog opens for them too.
  if (fModule.Family().itemChangeChecksClosed && !fModule.IsOpen()) return Warn(kClosed), false;
  const int item = fModule.GetIDItem();
  if (item <= 0) return Warn(kNoSelection), false;
  const int saved = fDialogs.EditItem(false, item, fModule.GetID());
  if (saved <= 0) return false;
  fModule.OpenRefreshItems(saved);
  return true;
}

bool TStockDocumentCommands::ItemDelete() {
  if (!StockRightsForSession().items || fModule.Family().IsInventory()) return false;
  if (fModule.Family().itemChangeChecksClosed && !fModule.IsOpen()) return Warn(kClosed), false;
  const int item = fModule.GetIDItem();
  if (item < 1) return Warn(kNoSelection), false;
  if (!Confirm(kConfirmDelete)) return false;
  dmMain->Deletes().DeleteRecord(fModule.Family().itemTable, item);
  // No position has the ID -1, so the first remaining one becomes current.
  fModule.OpenRefreshItems(-1);
  return true;
}

// ---- Inventory selection --------------------------------------------------------------

std::vector<TInventoryCandidate> LoadInventoryCandidates(TIB_Transaction& aTransaction,
                                                         const TStockFamilyDescriptor& aFamily,
                                                         int aInventoryID) {
  std::vector<TInventoryCandidate> out;
  herdsql::TStatement q(aTransaction, aFamily.candidatesSQL);
  q.Int("IDINVENTAR", aInventoryID);
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TInventoryCandidate c;
    c.id = q.Field("ID").AsInteger();
    c.text = q.Field("ARTICLE").AsString();
    c.stock = q.Field("STOC").AsFloat();
    // A non-null SCRIPTIC is the sign that the article already has a position, so candidatesSQL
    // must return null for the others. An ID of 0 or below means a new inventory, where no article
    // counts as present.
    c.onInventory = aInventoryID > 0 && !q.Field("SCRIPTIC").IsNull();
    out.push_back(c);
  }
  q.Close();
  // Compares bytes, not by language rules: capitals come before small letters, and accented
  // letters follow their encoding.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.text < b.text; });
  return out;
}

int NextInventoryNumber(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& aFamily) {
  // NULLS LAST keeps rows without a number from hiding the highest one. A highest number of 41
  // gives 42, and an empty table gives 0 + 1 = 1.
  herdsql::TStatement q(aTransaction, "SELECT FIRST 1 NRINVENTAR FROM " + aFamily.headerTable +
                                          " ORDER BY NRINVENTAR DESC NULLS LAST");
  const int highest = (q.Open() && !q.Eof()) ? q.Field(0).AsInteger() : 0;
  q.Close();
  return highest + 1;
}

namespace {

// Positions for the selected articles that have none, at their current
// stock with its decimals.
void InsertMissingPositions(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& f, int aInventoryID,
                            const std::vector<int>& aSelected, const std::function<void()>& aStep) {
  // Read once in the caller's transaction, so it sees the header and deletions made there just
  // before. It isn't updated by the inserts below, so aSelected must name each article only once.
  const auto candidates = LoadInventoryCandidates(aTransaction, f, aInventoryID);
  for (int article : aSelected) {
    auto it =
        std::find_if(candidates.begin(), candidates.end(), [&](const auto& c) { return c.id == article; });
    // An article missing from the candidates is passed over, and one already on the inventory
    // keeps its quantities.
    if (it != candidates.end() && !it->onInventory) {
      herdsql::TStatement ins(aTransaction, "INSERT INTO " + f.itemTable + " (ID, IDGLOBAL, IDINVENTAR, " +
                                                f.articleKey +
                                                ", SCRIPTIC, FAPTIC) VALUES (:ID, :IDGLOBAL, :IDINVENTAR, "
                                                ":ARTICLE, :STOC, :STOC)");
      // STOC is bound to both SCRIPTIC and FAPTIC: a stock of 12.5 is written as 12.5 booked and
      // 12.5 counted, so the difference is zero until someone enters a count.
      ins.Int("ID", herdsql::NextId(aTransaction, f.itemGenerator))
          .Str("IDGLOBAL", GetNewIDGLOBAL())
          .Int("IDINVENTAR", aInventoryID)
          .Int("ARTICLE", article)
          .Float("STOC", it->stock)
          .Exec();
    }
    // Called for passed-over articles too, so the number of steps equals the size of the
    // selection.
    if (aStep) aStep();
  }
}

}  // namespace

int CreateInventory(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& aFamily, int aIDOperator,
                    TDateTime aDate, const std::string& aOtherInfo, const std::vector<int>& aSelected,
                    const std::function<void()>& aStep) {
  // The ID is drawn before the insert because the positions need it as their IDINVENTAR.
  const int id = herdsql::NextId(aTransaction, aFamily.headerGenerator);
  // DATAINCHIDERII is left out, as a null there marks the inventory as open. REC_VERSION 0 is the
  // value Delete() takes to mean never synchronised.
  herdsql::TStatement ins(aTransaction,
                          "INSERT INTO " + aFamily.headerTable +
                              " (ID, IDGLOBAL, NRINVENTAR, DATABEGIN, IDOPERATOR, OTHER_INFO, ISDIRTY, "
                              "REC_VERSION) VALUES (:ID, :IDGLOBAL, :NR, :DATABEGIN, :IDOPERATOR, "
                              ":OTHER_INFO, 1, 0)");
  ins.Int("ID", id)
      .Str("IDGLOBAL", GetNewIDGLOBAL())
      .Int("NR", NextInventoryNumber(aTransaction, aFamily))
      .DateTime("DATABEGIN", DateOf(aDate))
      .Int("IDOPERATOR", aIDOperator)
      .Str("OTHER_INFO", aOtherInfo)
      .Exec();
  InsertMissingPositions(aTransaction, aFamily, id, aSelected, aStep);
  return id;
}

int CreateInventoryThroughServer(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& aFamily,
                                 ISemenInventoryServer& aServer, int aIDOperator,
                                 const std::string& aOtherInfo, const std::vector<int>& aSelected,
                                 const std::function<void()>& aStep) {
  int number = 0;
  TDateTime date = 0;
  std::string idGlobal;
  // The server is asked before any local write, so a refusal or a server error leaves the caller's
  // transaction as it was.
  if (!aServer.CreateInventory(aIDOperator, number, date, idGlobal))
    throw eNorvaBusinessException("Operatia nu a reusit!");
  const int id = Documents().CreateInventarMS(aTransaction, aIDOperator, idGlobal, aOtherInfo, date, number);
  InsertMissingPositions(aTransaction, aFamily, id, aSelected, aStep);
  return id;
}

bool UsesSemenInventoryServer(const TStockFamilyDescriptor& aFamily) {
  // The pointer is tested last and counts as true when set, so a true answer also means
  // SemenInventoryServer() can be used.
  return aFamily.family == TStockFamily::Semen && aFamily.IsInventory() && SyncOn() && SemenInventoryServer();
}

void SaveInventorySelection(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& f, int aIDOperator,
                            int aInventoryID, const std::string& aOtherInfo,
                            const std::vector<int>& aSelected, const std::function<void()>& aStep) {
  // The unbraced if covers the whole chained statement down to Exec(); families without remarks
  // skip the header update, including its ISDIRTY mark.
  if (f.inventoryRemarks)
    herdsql::TStatement(
        aTransaction, "UPDATE " + f.headerTable + " SET OTHER_INFO = :OTHER_INFO, ISDIRTY = 1 WHERE ID = :ID")
        .Str("OTHER_INFO", aOtherInfo)
        .Int("ID", aInventoryID)
        .Exec();
  // Clears what this operator's last save left for the same purpose. Those rows stay after a save,
  // and old articles among them would protect positions that are no longer selected.
  herdsql::TStatement(aTransaction,
                      "DELETE FROM TEMP_TABLE WHERE IDOPERATOR = :IDOPERATOR AND TYPEOF = :TYPEOF")
      .Int("IDOPERATOR", aIDOperator)
      .Int("TYPEOF", f.tempPurpose)
      .Exec();
  for (int article : aSelected) {
    herdsql::TStatement(aTransaction,
                        "INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF, INTEGER1) VALUES (:ID, :IDOPERATOR, "
                        ":TYPEOF, :ARTICLE)")
        .Int("ID", herdsql::NextId(aTransaction, "TEMP_TABLE_GEN"))
        .Int("IDOPERATOR", aIDOperator)
        .Int("TYPEOF", f.tempPurpose)
        .Int("ARTICLE", article)
        .Exec();
    // InsertMissingPositions steps through the selection again, so 10 articles give 20 steps here,
    // against 10 when an inventory is created.
    if (aStep) aStep();
  }
  // With articles 1, 2, 3 on the inventory and 2, 3, 4 selected, this removes 1, leaves 2 and 3
  // alone, and the call below adds 4. The IS NOT NULL test matters because NOT IN is never true
  // against a list containing a null, so nothing would be deleted. An empty selection removes
  // every position.
  herdsql::TStatement(aTransaction,
                      "DELETE FROM " + f.itemTable + " WHERE IDINVENTAR = :IDINVENTAR AND " + f.articleKey +
                          " NOT IN (SELECT INTEGER1 FROM TEMP_TABLE WHERE IDOPERATOR = :IDOPERATOR "
                          "AND TYPEOF = :TYPEOF AND INTEGER1 IS NOT NULL)")
      .Int("IDINVENTAR", aInventoryID)
      .Int("IDOPERATOR", aIDOperator)
      .Int("TYPEOF", f.tempPurpose)
      .Exec();
  InsertMissingPositions(aTransaction, f, aInventoryID, aSelected, aStep);
}

}  // namespace bovaris
