/*
 * Closes and reopens stock documents, finds open ones, deletes them and recomputes feed cards in a
 * batch. A document counts as closed while its header's DATAINCHIDERII is set, so closing stamps
 * that column and reopening clears it. What follows differs by stock: semen lines mark cards
 * dirty, medicine lines add signed amounts to a running stock, and feed lines mark a card dirty
 * from a date and recompute it at once. The free functions work in the caller's transaction, while
 * TStockDocuments also holds separate transactions for reading, batch updates and deletes,
 * starting them when needed.
 */
#include "desktop/herd_data/stocks/stock_documents.h"

#include <exception>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

using herdsql::TStatement;

namespace {

// Put in front of the server's text when a delete on the module's own transaction fails.
const char* const kOperatieImposibila = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";

// Refuses a document whose lines move stock with a missing or negative
// quantity: such a line would move the stock the wrong way.
void CheckQuantities(TIB_Transaction& aTransaction, const std::string& aItems, const std::string& aKey,
                     int aID) {
  // The lowest offending line ID is the one reported, so the message stays the same until that
  // line is corrected. A quantity of 0 passes, as it moves nothing. Table and key names are joined
  // into the text because SQL cannot bind identifiers; they must come from constants, while the ID
  // is bound.
  TStatement q(aTransaction, "SELECT FIRST 1 ID FROM " + aItems + " WHERE " + aKey +
                                 " = :ID AND (CANTITATE IS NULL OR CANTITATE < 0) ORDER BY ID");
  q.Int("ID", aID);
  if (q.Open())
    throw eNorvaBusinessException(
        "Documentul nu poate fi inchis: linia cu ID=" + std::to_string(q.Field(0).AsInteger()) +
        " are cantitatea necompletata sau negativa.");
}

// Reads the whole column into memory, so the query is finished before the caller starts writing
// with the same transaction. There is one entry for each line: an item that stands on two lines
// comes back twice.
std::vector<int> ItemColumnInts(TIB_Transaction& aTransaction, const std::string& aSQL, int aID,
                                const char* aColumn) {
  std::vector<int> out;
  TStatement q(aTransaction, aSQL);
  q.Int("ID", aID);
  for (q.Open(); !q.Eof(); q.Next()) out.push_back(q.Field(aColumn).AsInteger());
  return out;
}

// Semen: mark each bull's card, then set or clear the closing moment.
void CloseReopenMS(TIB_Transaction& aTransaction, int aID, const char* aItems, const char* aItemKey,
                   const char* aHeader, bool aClose, bool aReceipt) {
  if (aID <= 0) return;
  // Runs before the first write, so a refused receipt leaves the cards and the header untouched.
  // Inventories and reopens are not checked.
  if (aClose && aReceipt) CheckQuantities(aTransaction, aItems, aItemKey, aID);
  for (int idTaur :
       ItemColumnInts(aTransaction, std::string("SELECT * FROM ") + aItems + " WHERE " + aItemKey + " = :ID",
                      aID, "IDTAUR"))
    SetFD_MaterialSeminalDirty(aTransaction, idTaur);
  // The temporary statement lives until the end of the full expression, which is long enough for
  // the chained binding and Exec. The closing moment is the server's clock, not the workstation's.
  TStatement(aTransaction, std::string("UPDATE ") + aHeader + " SET DATAINCHIDERII = " +
                               (aClose ? "CURRENT_TIMESTAMP" : "NULL") + " WHERE ID = :ID")
      .Int("ID", aID)
      .Exec();
}

// Passes a change, not a new total: the receipt code sends a positive amount to add and a negative
// one to take back. Each call counts again, so closes and reopens of one document must alternate.
void AddStocMedicament(TIB_Transaction& aTransaction, int aIDMedicament, double aQty) {
  TStatement(aTransaction, "EXECUTE PROCEDURE INSERTUPDATE_STOCURI_MEDICAMENT(:AIDMEDICAMENT, :ACANTITATE)")
      .Int("AIDMEDICAMENT", aIDMedicament)
      .Float("ACANTITATE", aQty)
      .Exec();
}

// Called after the lines or the header have changed, so that the procedure works on the new state
// in the same transaction.
void RecomputeMedicamenteIesiri(TIB_Transaction& aTransaction, int aIDMedicament) {
  TStatement(aTransaction, "EXECUTE PROCEDURE RECOMPUTE_MEDICAMENTE_IESIRI(:AIDMEDICAMENT)")
      .Int("AIDMEDICAMENT", aIDMedicament)
      .Exec();
}

// One line of a medicine receipt or inventory. A receipt fills Cantitate and leaves the other two
// at 0; an inventory fills Faptic and Scriptic and leaves Cantitate at 0.
struct TMedItem {
  int IDMedicament;
  double Cantitate, Faptic, Scriptic;
};

std::vector<TMedItem> MedItems(TIB_Transaction& aTransaction, const std::string& aSQL, int aID,
                               bool aInventory) {
  std::vector<TMedItem> out;
  TStatement q(aTransaction, aSQL);
  q.Int("ID", aID);
  for (q.Open(); !q.Eof(); q.Next()) {
    // The flag must match the table in aSQL, because each branch reads columns by name that the
    // other kind of document is not asked for.
    if (aInventory)
      out.push_back({q.Field("IDMEDICAMENT").AsInteger(), 0, q.Field("FAPTIC").AsFloat(),
                     q.Field("SCRIPTIC").AsFloat()});
    else
      out.push_back({q.Field("IDMEDICAMENT").AsInteger(), q.Field("CANTITATE").AsFloat(), 0, 0});
  }
  return out;
}

// Stamps or clears the header first, then moves the stock line by line, so the recompute procedure
// runs with the header already in its new state. An error halfway passes to the caller, who must
// roll back, since earlier lines have already been applied.
void CloseReopenIntrareMedicament(TIB_Transaction& aTransaction, int aID, bool aClose) {
  if (aID <= 0) return;
  if (aClose) CheckQuantities(aTransaction, "INTRARIITEMS_MEDICAMENTE", "IDINTRARE", aID);
  TStatement(aTransaction, std::string("UPDATE INTRARI_MEDICAMENTE SET DATAINCHIDERII = ") +
                               (aClose ? "CURRENT_TIMESTAMP" : "NULL") + " WHERE ID = :ID")
      .Int("ID", aID)
      .Exec();
  // A line with a missing or negative quantity never counted in the stock
  // (a close refuses it; one closed before stays out): it is left out here too.
  for (const TMedItem& it :
       MedItems(aTransaction, "SELECT * FROM INTRARIITEMS_MEDICAMENTE WHERE IDINTRARE = :ID", aID, false)) {
    // A line of 12 adds 12 on close and -12 on reopen, which leaves the stock where it began. A
    // line of 0 moves nothing but still has its medicine recomputed.
    if (it.Cantitate > 0)
      AddStocMedicament(aTransaction, it.IDMedicament, aClose ? it.Cantitate : -it.Cantitate);
    RecomputeMedicamenteIesiri(aTransaction, it.IDMedicament);
  }
}

// Applies the difference between the two quantities, not the counted quantity itself. With Faptic
// 8 and Scriptic 10, a close adds -2 and a reopen adds 2. Negative differences are normal here, so
// CheckQuantities is not called.
void CloseReopenInventarMedicament(TIB_Transaction& aTransaction, int aID, bool aClose) {
  if (aID <= 0) return;
  for (const TMedItem& it :
       MedItems(aTransaction, "SELECT * FROM INVENTARITEMS_MEDICAMENTE WHERE IDINVENTAR = :ID", aID, true))
    AddStocMedicament(aTransaction, it.IDMedicament,
                      aClose ? it.Faptic - it.Scriptic : it.Scriptic - it.Faptic);
  TStatement(aTransaction, std::string("UPDATE INVENTAR_MEDICAMENTE SET DATAINCHIDERII = ") +
                               (aClose ? "CURRENT_TIMESTAMP" : "NULL") + " WHERE ID = :ID")
      .Int("ID", aID)
      .Exec();
}

// Feed: the header must exist; the closing moment is the server's clock.
struct TFeedDoc {
  // Table and column names are joined into the SQL text as they stand, so they must be fixed
  // identifiers and never user input.
  const char* header;
  const char* items;
  const char* itemKey;
  const char* dateColumn;  // the dirty-from date of a close; null: the closing moment
  // Start of the error text for a missing header; the document ID is appended to it.
  const char* missing;
  bool signedLines;  // inventory differences keep their sign
};

// A close makes the cards dirty from the invoice date, which may lie well before the closing
// moment.
const TFeedDoc kIntrareProdus{"INTRARI_PRODUSE",
                              "INTRARIITEMS_PRODUSE",
                              "IDINTRARE",
                              "DATAFACTURA",
                              "Nu s-a putut localiza intrarea cu ID=",
                              false};
// Without a date column the close counts from its own closing moment, and the signed lines skip
// the quantity check.
const TFeedDoc kInventarProdus{"INVENTAR_PRODUSE",
                               "INVENTARITEMS_PRODUSE",
                               "IDINVENTAR",
                               nullptr,
                               "Nu s-a putut localiza inventarul cu ID=",
                               true};
// An exit is checked like a receipt: its lines hold plain quantities and a negative one is
// refused.
const TFeedDoc kIesireProdus{"IESIRI_PRODUSE",
                             "IESIRIITEMS_PRODUSE",
                             "IDIESIRE",
                             "DATAIESIRE",
                             "Nu s-a putut localiza iesirea cu ID=",
                             false};

// Finds the header, checks the lines, switches the closing moment, then marks and recomputes the
// card of each line's product. The order matters because fromDate is taken from the header before
// the update on a reopen, but after it on a close.
void CloseReopenProdus(TIB_Transaction& aTransaction, int aID, const TFeedDoc& aDoc, bool aClose) {
  TDateTime fromDate = 0;
  {
    TStatement h(aTransaction, std::string("SELECT * FROM ") + aDoc.header + " WHERE ID = :ID");
    h.Int("ID", aID);
    // Raised before anything is written. There is no separate test of aID, so an ID of 0 or below
    // also ends here when no header has it.
    if (!h.Open()) throw ENorvaError(aDoc.missing + std::to_string(aID));
    // Must be read now, as the update below sets the column to NULL and the moment would be lost.
    if (!aClose) fromDate = h.Field("DATAINCHIDERII").AsDateTime();
  }
  if (aClose && !aDoc.signedLines) CheckQuantities(aTransaction, aDoc.items, aDoc.itemKey, aID);
  TStatement(aTransaction, std::string("UPDATE ") + aDoc.header + " SET DATAINCHIDERII = " +
                               (aClose ? "CURRENT_TIMESTAMP" : "NULL") + " WHERE ID = :ID")
      .Int("ID", aID)
      .Exec();
  if (aClose) {
    // Read again after the update because the closing moment is set by the server and is not known
    // here until then.
    TStatement h(aTransaction, std::string("SELECT * FROM ") + aDoc.header + " WHERE ID = :ID");
    h.Int("ID", aID);
    h.Open();
    fromDate = h.Field(aDoc.dateColumn ? aDoc.dateColumn : "DATAINCHIDERII").AsDateTime();
  }
  // A product on several lines is marked and recomputed once for each of them.
  for (int idProdus : ItemColumnInts(
           aTransaction, std::string("SELECT * FROM ") + aDoc.items + " WHERE " + aDoc.itemKey + " = :ID",
           aID, "IDPRODUS")) {
    // The mark comes first because it carries the date from which the card is out of date, and the
    // recompute takes no date of its own. The batch passes true as the last argument of the
    // recompute, this path false.
    SetFD_ProduseDirty(aTransaction, idProdus, fromDate);
    RecomputeFD_Produse(aTransaction, idProdus, false);
  }
}

// Called from catch blocks, where an error thrown by the rollback would hide the one being
// reported or stop the batch. It is therefore swallowed. A transaction that is not active is left
// alone.
void RollbackRetainingQuietly(TIB_Transaction& aTransaction) {
  try {
    if (aTransaction.InTransaction()) aTransaction.RollbackRetaining();
  } catch (...) {
  }
}

}  // namespace

// The last two arguments are aClose and aReceipt. Both must be true for the quantities to be
// checked, so of the four semen wrappers only this one can refuse a document.
void InchideIntrareMS(TIB_Transaction& t, int id) {
  CloseReopenMS(t, id, "INTRARIITEMS_MATERIALSEMINAL", "IDINTRARE", "INTRARI_MATERIALSEMINAL", true, true);
}
void InchideInventarMS(TIB_Transaction& t, int id) {
  CloseReopenMS(t, id, "INVENTARITEMS_MATERIALSEMINAL", "IDINVENTAR", "INVENTAR_MATERIALSEMINAL", true,
                false);
}
void ReopenIntrareMS(TIB_Transaction& t, int id) {
  CloseReopenMS(t, id, "INTRARIITEMS_MATERIALSEMINAL", "IDINTRARE", "INTRARI_MATERIALSEMINAL", false, true);
}
void ReopenInventarMS(TIB_Transaction& t, int id) {
  CloseReopenMS(t, id, "INVENTARITEMS_MATERIALSEMINAL", "IDINVENTAR", "INVENTAR_MATERIALSEMINAL", false,
                false);
}
void InchideIntrareMedicamente(TIB_Transaction& t, int id) { CloseReopenIntrareMedicament(t, id, true); }
void InchideInventarMedicamente(TIB_Transaction& t, int id) { CloseReopenInventarMedicament(t, id, true); }
void ReopenIntrareMedicament(TIB_Transaction& t, int id) { CloseReopenIntrareMedicament(t, id, false); }
void ReopenInventarMedicament(TIB_Transaction& t, int id) { CloseReopenInventarMedicament(t, id, false); }
// The feed wrappers differ only in the description they pass, so a new kind of feed document needs
// its own TFeedDoc and a pair like these.
void InchideIntrareProdus(TIB_Transaction& t, int id) { CloseReopenProdus(t, id, kIntrareProdus, true); }
void InchideInventarProdus(TIB_Transaction& t, int id) { CloseReopenProdus(t, id, kInventarProdus, true); }
void InchideIesireProdus(TIB_Transaction& t, int id) { CloseReopenProdus(t, id, kIesireProdus, true); }
void ReopenIntrareProdus(TIB_Transaction& t, int id) { CloseReopenProdus(t, id, kIntrareProdus, false); }
void ReopenInventarProdus(TIB_Transaction& t, int id) { CloseReopenProdus(t, id, kInventarProdus, false); }
void ReopenIesireProdus(TIB_Transaction& t, int id) { CloseReopenProdus(t, id, kIesireProdus, false); }

TStockDocuments::TStockDocuments(TIB_Transaction& aRead, TIB_Transaction& aUpdate, TIB_Transaction& aDelete,
                                 IMessageBoxes* aMessages, IProgressWindow* aProgress)
    : fRead(aRead), fUpdate(aUpdate), fDelete(aDelete), fMessages(aMessages), fProgress(aProgress) {}

// The query must return the ID, the date and the number in that order, as they are read by
// position. When no document is open it returns false and leaves the output arguments as they
// were. The read transaction is started if needed and stays active afterwards.
bool TStockDocuments::FirstOpen(const char* aSQL, int aKind, std::string& aNumber, TDateTime& aDate,
                                int& aOutKind) {
  if (!fRead.InTransaction()) fRead.StartTransaction();
  TStatement q(fRead, aSQL);
  if (!q.Open()) return false;
  aDate = q.Field(1).AsDateTime();
  aNumber = q.Field(2).AsString();
  aOutKind = aKind;
  return true;
}

// The inventory is asked first, and || stops at the first hit: with an inventory and a receipt
// both open, the inventory is the one reported.
bool TStockDocuments::IsDocumentMSDeschis(std::string& n, TDateTime& d, int& k) {
  return FirstOpen(
             "SELECT ID, DATABEGIN, NRINVENTAR FROM INVENTAR_MATERIALSEMINAL WHERE DATAINCHIDERII IS NULL",
             sdkInventarMS, n, d, k) ||
         FirstOpen(
             "SELECT ID, DATAFACTURA, NRFACTURA FROM INTRARI_MATERIALSEMINAL WHERE DATAINCHIDERII IS NULL",
             sdkIntrareMS, n, d, k);
}

// Checked in the order inventory, receipt, exit; later queries run only when the earlier ones
// found nothing.
bool TStockDocuments::IsDocumentMedicamentDeschis(std::string& n, TDateTime& d, int& k) {
  return FirstOpen("SELECT ID, DATABEGIN, NRINVENTAR FROM INVENTAR_MEDICAMENTE WHERE DATAINCHIDERII IS NULL",
                   sdkInventarMedicament, n, d, k) ||
         FirstOpen("SELECT ID, DATAFACTURA, NRFACTURA FROM INTRARI_MEDICAMENTE WHERE DATAINCHIDERII IS NULL",
                   sdkIntrareMedicament, n, d, k) ||
         FirstOpen("SELECT ID, DATAIESIRE, NRDOCUMENT FROM IESIRI_MEDICAMENTE WHERE DATAINCHIDERII IS NULL",
                   sdkIesireMedicament, n, d, k);
}

bool TStockDocuments::IsDocumentProdusDeschis(std::string& n, TDateTime& d, int& k) {
  return FirstOpen("SELECT ID, DATABEGIN, NRINVENTAR FROM INVENTAR_PRODUSE WHERE DATAINCHIDERII IS NULL",
                   sdkInventarProdus, n, d, k) ||
         FirstOpen("SELECT ID, DATAFACTURA, NRFACTURA FROM INTRARI_PRODUSE WHERE DATAINCHIDERII IS NULL",
                   sdkIntrareProdus, n, d, k) ||
         FirstOpen("SELECT ID, DATAIESIRE, NRDOCUMENT FROM IESIRI_PRODUSE WHERE DATAINCHIDERII IS NULL",
                   sdkIesireProdus, n, d, k);
}

// Deletes the lines before the header, so that no line is left pointing at a removed document. It
// calls no stock or card routine itself. An ID without rows deletes nothing and still returns
// true.
bool TStockDocuments::DeleteDocument(TIB_Transaction* aTransaction, int aID, const char* aItems,
                                     const char* aItemKey, const char* aHeader) {
  auto run = [&](TIB_Transaction& t) {
    TStatement(t, std::string("DELETE FROM ") + aItems + " WHERE " + aItemKey + " = :ID")
        .Int("ID", aID)
        .Exec();
    TStatement(t, std::string("DELETE FROM ") + aHeader + " WHERE ID = :ID").Int("ID", aID).Exec();
  };
  // The caller owns this transaction: it is neither committed nor rolled back here, and an error
  // leaves the function as an exception.
  if (aTransaction) {
    run(*aTransaction);
    return true;
  }
  try {
    if (!fDelete.InTransaction()) fDelete.StartTransaction();
    run(fDelete);
    // Makes the delete permanent but keeps the transaction usable for the next call.
    fDelete.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    // Rolled back before the message is shown, so a half-done delete is not pending while the user
    // reads it.
    RollbackRetainingQuietly(fDelete);
    if (fMessages) fMessages->ShowErrorMessage(std::string(kOperatieImposibila) + e.what());
    return false;
  }
}

bool TStockDocuments::DeleteIntrareMS(TIB_Transaction* t, int id) {
  return DeleteDocument(t, id, "INTRARIITEMS_MATERIALSEMINAL", "IDINTRARE", "INTRARI_MATERIALSEMINAL");
}
bool TStockDocuments::DeleteInventarMS(TIB_Transaction* t, int id) {
  return DeleteDocument(t, id, "INVENTARITEMS_MATERIALSEMINAL", "IDINVENTAR", "INVENTAR_MATERIALSEMINAL");
}
bool TStockDocuments::DeleteIntrareMedicament(TIB_Transaction* t, int id) {
  return DeleteDocument(t, id, "INTRARIITEMS_MEDICAMENTE", "IDINTRARE", "INTRARI_MEDICAMENTE");
}
bool TStockDocuments::DeleteInventarMedicament(TIB_Transaction* t, int id) {
  return DeleteDocument(t, id, "INVENTARITEMS_MEDICAMENTE", "IDINVENTAR", "INVENTAR_MEDICAMENTE");
}
bool TStockDocuments::DeleteIntrareProdus(TIB_Transaction* t, int id) {
  return DeleteDocument(t, id, "INTRARIITEMS_PRODUSE", "IDINTRARE", "INTRARI_PRODUSE");
}
bool TStockDocuments::DeleteInventarProdus(TIB_Transaction* t, int id) {
  return DeleteDocument(t, id, "INVENTARITEMS_PRODUSE", "IDINVENTAR", "INVENTAR_PRODUSE");
}
bool TStockDocuments::DeleteIesireProdus(TIB_Transaction* t, int id) {
  return DeleteDocument(t, id, "IESIRIITEMS_PRODUSE", "IDIESIRE", "IESIRI_PRODUSE");
}
bool TStockDocuments::DeleteIesireMedicament(TIB_Transaction*, int) { return false; }

int TStockDocuments::CreateInventarMS(TIB_Transaction& aTransaction, int aIDOperator,
                                      const std::string& aIDGlobal, const std::string& aOtherInfo,
                                      TDateTime aDataBegin, int aNrInventar) {
  // The ID is drawn before the insert so that it can be returned without reading the row back.
  // DATAINCHIDERII is not among the inserted columns, and the open check looks for it being null.
  const int id = herdsql::NextId(aTransaction, "INVENTAR_MATERIALSEMINAL_GEN");
  TStatement(
      aTransaction,
      "INSERT INTO INVENTAR_MATERIALSEMINAL (ID, IDOPERATOR, NRINVENTAR, DATABEGIN, IDGLOBAL, OTHER_INFO) "
      "VALUES (:ID, :IDOPERATOR, :NRINVENTAR, :DATABEGIN, :IDGLOBAL, :OTHER_INFO)")
      .Int("ID", id)
      .Int("IDOPERATOR", aIDOperator)
      .Int("NRINVENTAR", aNrInventar)
      .DateTime("DATABEGIN", aDataBegin)
      .Str("IDGLOBAL", aIDGlobal)
      .Str("OTHER_INFO", aOtherInfo)
      .Exec();
  return id;
}

int TStockDocuments::GetNextNumarDocumentTransformareProdus() {
  try {
    if (!fRead.InTransaction()) fRead.StartTransaction();
    // MAX over an empty table gives null, which becomes 0, so the first number is 1; after 41
    // comes 42. The number is only read, not reserved.
    return herdsql::SelectInt(fRead, "SELECT MAX(NRDOCUMENT) AS NRREC FROM TRANSFORMARI_PRODUSE", 0) + 1;
  } catch (const std::exception& e) {
    throw ENorvaError(std::string("Eroare interna a functiei GetNextNumarDocumentTransformareProdus!\r\n") +
                      e.what());
  }
}

// An unknown ID gives a record with ID 0 instead of an error, so callers should test ID. Products
// with DATASTERGERE set are returned too, and the left join keeps a product whose unit is missing.
TProdusRecord TStockDocuments::GetProdusByID(TIB_Transaction& aTransaction, int aID) {
  TProdusRecord r;
  TStatement q(aTransaction,
               "SELECT P.ID, P.DENUMIRE, P.COD, P.OTHERINFO, P.IDUM, UM.UNITATE, P.DATASTERGERE\r\n"
               "FROM PRODUSE P\r\nLEFT JOIN UNITATIMASURA UM ON UM.ID = P.IDUM\r\nWHERE P.ID = :ID");
  q.Int("ID", aID);
  if (q.Open()) {
    r.ID = q.Field("ID").AsInteger();
    r.Denumire = q.Field("DENUMIRE").AsString();
    r.Cod = q.Field("COD").AsString();
    r.OtherInfo = q.Field("OTHERINFO").AsString();
    r.IDUm = q.Field("IDUM").IsNull() ? 0 : q.Field("IDUM").AsInteger();
    r.Unitate = q.Field("UNITATE").AsString();
    r.DataStergere = q.Field("DATASTERGERE").IsNull() ? 0 : q.Field("DATASTERGERE").AsDateTime();
  }
  return r;
}

// Each product is recomputed and committed on its own, so one failure is noted in Errors and the
// products already done stay saved.
TRecomputeBatchResult TStockDocuments::RecomputeStocProduse(bool aForceAll) {
  TRecomputeBatchResult result;
  // Closes the progress window on every way out, including an exception from reading the product
  // list.
  struct TCloser {
    IProgressWindow* p;
    ~TCloser() {
      if (p) p->CloseProgress();
    }
  } closer{fProgress};
  if (fProgress) {
    fProgress->ShowProgress();
    fProgress->SetOperation("Recalculare Stoc Produse Furaje...");
  }
  struct TRow {
    int id;
    std::string denumire;
    int dirty;
  };
  // The list is loaded in full before the first recompute, so no read query stays open across the
  // commits that follow.
  std::vector<TRow> rows;
  {
    if (!fRead.InTransaction()) fRead.StartTransaction();
    // The card's dirty flag decides, not the product's synchronisation flag;
    // a product without a card has never been computed.
    TStatement q(fRead,
                 "SELECT P.ID, P.DENUMIRE, COALESCE(FD.ISDIRTY, 1) AS CARD_DIRTY\r\n"
                 "FROM PRODUSE P\r\nLEFT JOIN FD_PRODUSE FD ON FD.IDPRODUS = P.ID\r\nORDER BY P.ID");
    for (q.Open(); !q.Eof(); q.Next())
      rows.push_back({q.Field(0).AsInteger(), q.Field(1).AsString(), q.Field(2).AsInteger()});
  }
  // Bulls holds the number of products here, clean ones included. With 5 products of which 2 are
  // dirty, it is 5 and Recomputed is at most 2.
  result.Bulls = static_cast<int>(rows.size());
  if (fProgress) fProgress->SetGauge(0, result.Bulls);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (fProgress)
      fProgress->SetOperation("Procesare inregistrare " + std::to_string(i + 1) + " din " +
                              std::to_string(rows.size()) + ", produs " + rows[i].denumire);
    if (aForceAll || rows[i].dirty == 1) {
      try {
        // A retaining commit can leave the transaction active for the next product, so it is
        // started only when it is not.
        if (!fUpdate.InTransaction()) fUpdate.StartTransaction();
        RecomputeFD_Produse(fUpdate, rows[i].id, true);
        fUpdate.CommitRetaining();
        ++result.Recomputed;
      } catch (const std::exception& e) {
        RollbackRetainingQuietly(fUpdate);
        result.Errors.push_back(e.what());
      }
    }
    // Skipped and failed products also take a step, which lets the gauge reach the full count.
    if (fProgress) fProgress->StepIt();
  }
  return result;
}

}  // namespace bovaris
