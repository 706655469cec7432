// Fixture of the stock-document tests: the shell fixture (fresh farm
// database per suite, TdmMain, recording message boxes) with no document of
// any family left over from the previous test, and small row builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/registers/stocks/stock_document_module.h"
#include "desktop/shell/tests/framework_test_support.h"

namespace bovaris::testing {

// Insert and Num each run in a transaction of their own and commit it before they return, so the
// modules and windows under test see every row built here. SetUp clears the documents and
// TEMP_TABLE but not the articles, owners or stock rows, so a test whose checks depend on which
// articles are listed must first put aside those of earlier tests.
class StockFixture : public ShellDatabaseFixture {
 protected:
  void SetUp() override {
    ShellDatabaseFixture::SetUp();
    // Each item table stands before its header table, so the positions go before the documents
    // they point to.
    for (const char* t :
         {"INTRARIITEMS_MATERIALSEMINAL", "INTRARI_MATERIALSEMINAL", "INVENTARITEMS_MATERIALSEMINAL",
          "INVENTAR_MATERIALSEMINAL", "INTRARIITEMS_MEDICAMENTE", "INTRARI_MEDICAMENTE",
          "INVENTARITEMS_MEDICAMENTE", "INVENTAR_MEDICAMENTE", "IESIRIITEMS_MEDICAMENTE",
          "IESIRI_MEDICAMENTE", "INTRARIITEMS_PRODUSE", "INTRARI_PRODUSE", "INVENTARITEMS_PRODUSE",
          "INVENTAR_PRODUSE", "IESIRIITEMS_PRODUSE", "IESIRI_PRODUSE", "TEMP_TABLE"})
      Exec(std::string("DELETE FROM ") + t);
  }

  // Inserts a row with ID from the generator (aTable_GEN unless given) and,
  // when aGlobal, a fresh IDGLOBAL; answers the ID.
  int Insert(const std::string& aTable, const std::string& aColumns, const std::string& aValues,
             const std::string& aGenerator = "", bool aGlobal = true) {
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    // Without aGenerator the name is derived from the table: TAURI takes its ID from TAURI_GEN.
    const int id = herdsql::NextId(t, aGenerator.empty() ? aTable + "_GEN" : aGenerator);
    // Only ID and IDGLOBAL are bound. aColumns and aValues go into the statement as they stand, so
    // text values must bring their own quotes.
    herdsql::TStatement q(t, "INSERT INTO " + aTable + " (ID" + (aGlobal ? ", IDGLOBAL" : "") + ", " +
                                 aColumns + ") VALUES (:ID" + (aGlobal ? ", :IDGLOBAL" : "") + ", " +
                                 aValues + ")");
    q.Int("ID", id);
    // Bound only when its placeholder was written above; SetStock inserts without it.
    if (aGlobal) q.Str("IDGLOBAL", GetNewIDGLOBAL());
    q.Exec();
    t.Commit();
    return id;
  }
  // Reads the first column of the first row. No row and NULL both give aDefault, so MAX over an
  // empty set answers -1 and cannot be taken for a real ID.
  double Num(const std::string& aSQL, double aDefault = -1) {
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    herdsql::TStatement q(t, aSQL);
    const double v = (q.Open() && !q.Eof() && !q.Field(0).IsNull()) ? q.Field(0).AsFloat() : aDefault;
    q.Close();
    t.Commit();
    return v;
  }

  // Doubles each quote for use inside an SQL literal: D'Artagnan becomes D''Artagnan.
  static std::string Quoted(const std::string& aText) {
    std::string out;
    for (char ch : aText) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out;
  }
  int Owner() { return Insert("PROPRIETARI", "DENUMIRE", "'Ferma " + std::to_string(++sSerial) + "'"); }
  // A bull with its animal; aStock straws on its card when above 0.
  int Bull(const std::string& aCod, const std::string& aNume, int aStock = 0) {
    // The owner is made with the first bull and shared by the later ones of the same test.
    if (fOwner == 0) fOwner = Owner();
    const int animal = Insert("ANIMALE", "IDPROPRIETAR, COD_ANIMAL, MATRICOL, TYPEOF, DATANASTERII, NUME",
                              std::to_string(fOwner) + ", '" + aCod + "', '" + aCod +
                                  "', 4, '2018-01-01', '" + Quoted(aNume) + "'");
    const int bull = Insert("TAURI", "IDANIMAL, TYPEOF", std::to_string(animal) + ", 1");
    // The stock hangs on the TAURI row's ID, which is also the ID returned, not on the animal's.
    if (aStock > 0) SetStock("STOCURI_TAUR", "IDTAUR", bull, std::to_string(aStock));
    return bull;
  }
  // The code is the name behind a C and the symbol is S, so Beta reads "Beta (CBeta), (S)" in the
  // inventory position dialog.
  int Medicine(const std::string& aName, double aStock = 0) {
    const int id = Insert("MEDICAMENTE", "DENUMIRE, COD, SIMBOL", "'" + aName + "', 'C" + aName + "', 'S'");
    if (aStock > 0) SetStock("STOCURI_MEDICAMENTE", "IDMEDICAMENT", id, FloatToStrDot(aStock));
    return id;
  }
  // The stock row of an article (the database may have made it already).
  void SetStock(const std::string& aTable, const std::string& aKey, int aID, const std::string& aStock) {
    const std::string where = " WHERE " + aKey + " = " + std::to_string(aID);
    // Updates when a row exists, so an article never gets a second stock row from here.
    if (Num("SELECT COUNT(*) FROM " + aTable + where) > 0)
      Exec("UPDATE " + aTable + " SET STOC = " + aStock + where);
    else
      Insert(aTable, aKey + ", STOC", std::to_string(aID) + ", " + aStock, "", false);
  }
  int Product(const std::string& aName) {
    return Insert("PRODUSE", "DENUMIRE, COD", "'" + Quoted(aName) + "', 'P" + Quoted(aName) + "'");
  }
  int Supplier(const std::string& aName) { return Insert("FURNIZORI", "DENUMIRE", "'" + aName + "'"); }

  // An open (or, with aClosedAt, closed) document of the family's header table.
  int Document(const TStockFamilyDescriptor& f, const std::string& aNumber, const std::string& aDate,
               const std::string& aClosedAt = "") {
    // A document is open while DATAINCHIDERII is NULL, hence the bare word instead of a quoted
    // time.
    const std::string closed = aClosedAt.empty() ? "NULL" : "'" + aClosedAt + "'";
    // NRINVENTAR is written without quotes, so aNumber must be numeric here; receipts and exits
    // quote theirs and take "FV-12".
    if (f.IsInventory())
      return Insert(f.headerTable, "NRINVENTAR, DATABEGIN, DATAINCHIDERII, REC_VERSION",
                    aNumber + ", '" + aDate + "', " + closed + ", 0");
    if (f.shape == TStockDocumentShape::Exit)
      return Insert(f.headerTable, "NRDOCUMENT, DATAIESIRE, DATAINCHIDERII",
                    "'" + aNumber + "', '" + aDate + "', " + closed);
    return Insert(f.headerTable, "NRFACTURA, DATAFACTURA, DATAINCHIDERII",
                  "'" + aNumber + "', '" + aDate + "', " + closed);
  }
  // A position: receipts aQty; inventories book aQty and counted aCounted.
  int Position(const TStockFamilyDescriptor& f, int aDocument, int aArticle, const std::string& aQty,
               const std::string& aCounted = "") {
    // Without aCounted, FAPTIC equals SCRIPTIC, an inventory position with no difference.
    if (f.IsInventory())
      return Insert(f.itemTable, f.parentKey + ", " + f.articleKey + ", SCRIPTIC, FAPTIC",
                    std::to_string(aDocument) + ", " + std::to_string(aArticle) + ", " + aQty + ", " +
                        (aCounted.empty() ? aQty : aCounted),
                    f.itemGenerator);
    return Insert(f.itemTable, f.parentKey + ", " + f.articleKey + ", CANTITATE",
                  std::to_string(aDocument) + ", " + std::to_string(aArticle) + ", " + aQty, f.itemGenerator);
  }
  // An article of the family.
  int Article(const TStockFamilyDescriptor& f, const std::string& aName) {
    if (f.family == TStockFamily::Feed) return Product(aName);
    return f.family == TStockFamily::Semen ? Bull("RO" + aName, aName) : Medicine(aName);
  }

  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const auto& m : shell->messages.Boxes())
      if (m.kind == TMessageKind::Warning) out.push_back(m.text);
    return out;
  }
  // Earlier warnings are not cleared, so a check after a second refusal proves something only if
  // it expects a different text.
  std::string LastWarning() const {
    const auto w = Warnings();
    return w.empty() ? std::string() : w.back();
  }

  // Changes these two session values and leaves the others, such as the operator, as they were.
  void SetRole(int aRole, bool aVendor = false) {
    Session().Update([&](TSessionValues& v) {
      v.idRole = aRole;
      v.isVendor = aVendor;
    });
  }

  // Shared by all tests and never reset, so names built from it do not repeat within a run.
  static inline int sSerial = 0;
  // 0 until Bull needs an owner.
  int fOwner = 0;
};

// Dialogs that write what a user would have typed.
class TFakeStockDialogs : public IStockDocumentDialogs {
 public:
  // Both answer -1 until a test puts in its own function, which can write rows and return an ID.
  std::function<int(bool, int)> header = [](bool, int) { return -1; };
  std::function<int(bool, int, int)> item = [](bool, int, int) { return -1; };
  // Raised before the function runs, so a dialog that answers -1 is counted too.
  int headerCalls = 0, itemCalls = 0;
  int EditHeader(bool aInsert, int aID) override {
    ++headerCalls;
    return header(aInsert, aID);
  }
  int EditItem(bool aInsert, int aID, int aParentID) override {
    ++itemCalls;
    return item(aInsert, aID, aParentID);
  }
};

}  // namespace bovaris::testing
