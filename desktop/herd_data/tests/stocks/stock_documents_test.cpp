// Close, reopen and delete of medicine and feed documents with the stock
// before and after, the open checks, and refused quantities.
#include <gtest/gtest.h>

#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/herd_data/stocks/stock_documents.h"
#include "desktop/herd_data/tests/stock_cards_fixture.h"

namespace bovaris::testing {
namespace {

// Gives a test its own medicine and feed product, with helpers that write open documents for them.
// Stock is read from the stock tables, so a test sees what the close and reopen routines did and
// not what the documents say.
class StockDocuments : public StockDbFixture {
 protected:
  void SetUp() override {
    StockDbFixture::SetUp();
    // The counter rises twice per test, here and for the product, so the first test has Med 1 and
    // Furaj 2 and the next Med 3 and Furaj 4.
    const std::string n = std::to_string(++sSerial);
    medicine = Insert("MEDICAMENTE", "DENUMIRE, COD", "'Med " + n + "', 'M" + n + "'");
    product = Insert("PRODUSE", "DENUMIRE", "'Furaj " + std::to_string(++sSerial) + "'");
  }
  double MedStock() {
    // The 0 is the value for a medicine that has no stock row yet, as before its first closed
    // document.
    return Num("SELECT STOC FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(medicine), 0);
  }
  double FeedStock() {
    return Num("SELECT STOC FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(product), 0);
  }
  // Leaves the receipt open. The quantity is bare SQL text, so NULL and negative values can be
  // written too.
  int MedReceipt(const std::string& aQty) {
    const int id = Insert("INTRARI_MEDICAMENTE", "NRFACTURA, DATAFACTURA", "'MR', '2025-05-01'");
    Insert("INTRARIITEMS_MEDICAMENTE", "IDINTRARE, IDMEDICAMENT, CANTITATE",
           std::to_string(id) + ", " + std::to_string(medicine) + ", " + aQty);
    return id;
  }
  // The close moves the stock by aFaptic - aScriptic and does not set it to aFaptic: 8 against 10
  // takes 2 off, whatever the stock was. Mind the argument order, which is the reverse of the
  // column order in some other inserts here.
  int MedInventory(double aFaptic, double aScriptic) {
    const int id = Insert("INVENTAR_MEDICAMENTE", "NRINVENTAR, DATABEGIN", "7, '2025-05-02'");
    Insert("INVENTARITEMS_MEDICAMENTE", "IDINVENTAR, IDMEDICAMENT, FAPTIC, SCRIPTIC",
           std::to_string(id) + ", " + std::to_string(medicine) + ", " + std::to_string(aFaptic) + ", " +
               std::to_string(aScriptic));
    return id;
  }
  int FeedReceipt(const std::string& aQty) {
    const int id = Insert("INTRARI_PRODUSE", "NRFACTURA, DATAFACTURA", "'FR', '2025-05-01'");
    Insert("INTRARIITEMS_PRODUSE", "IDINTRARE, IDPRODUS, CANTITATE, PRET_ACHIZITIE",
           std::to_string(id) + ", " + std::to_string(product) + ", " + aQty + ", 2");
    return id;
  }
  // Follows the same rule as the medicine inventory: the difference aFaptic - aScriptic is what
  // moves the stock.
  int FeedInventory(double aFaptic, double aScriptic) {
    const int id = Insert("INVENTAR_PRODUSE", "NRINVENTAR, DATABEGIN", "3, '2025-05-03'");
    Insert("INVENTARITEMS_PRODUSE", "IDINVENTAR, IDPRODUS, FAPTIC, SCRIPTIC",
           std::to_string(id) + ", " + std::to_string(product) + ", " + std::to_string(aFaptic) + ", " +
               std::to_string(aScriptic));
    return id;
  }
  // The full variant, so the card is computed whether or not it is marked dirty.
  void Recompute() {
    InWork([&](TIB_Transaction& t) { RecomputeFD_Produse(t, product, true); });
  }
  // Runs a close that should be refused and returns the text of the refusal, or an empty string if
  // the close went through, in which case the caller's search for a word fails. The rollback comes
  // in both cases, so an accepted close leaves nothing behind either. Only business exceptions are
  // caught; another kind goes on to the test.
  std::string Refusal(const std::function<void(TIB_Transaction&)>& aClose) {
    std::string text;
    tr->StartTransaction();
    try {
      aClose(*tr);
    } catch (const eNorvaBusinessException& e) {
      text = e.what();
    }
    tr->Rollback();
    return text;
  }
  static inline int sSerial = 0;
  int medicine = 0, product = 0;
};

// Each document kind: (close, reopen, stock effect of the close).
TEST_F(StockDocuments, MedicineCloseAndReopenMoveTheStock) {
  // The medicine stock goes 0, 10, 8, 10, 0. The close and reopen routines move it themselves,
  // with no recompute step between them.
  const int receipt = MedReceipt("10");
  InWork([&](TIB_Transaction& t) { InchideIntrareMedicamente(t, receipt); });
  EXPECT_DOUBLE_EQ(MedStock(), 10);
  const int inventory = MedInventory(8, 10);
  InWork([&](TIB_Transaction& t) { InchideInventarMedicamente(t, inventory); });
  EXPECT_DOUBLE_EQ(MedStock(), 8);
  // Reopening applies the difference with the opposite sign: 8 - (8 - 10) = 10.
  InWork([&](TIB_Transaction& t) { ReopenInventarMedicament(t, inventory); });
  EXPECT_DOUBLE_EQ(MedStock(), 10);
  InWork([&](TIB_Transaction& t) { ReopenIntrareMedicament(t, receipt); });
  EXPECT_DOUBLE_EQ(MedStock(), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM INTRARI_MEDICAMENTE WHERE DATAINCHIDERII IS NULL AND ID = " +
                std::to_string(receipt)),
            1);
}

TEST_F(StockDocuments, FeedCloseAndReopenRecomputeTheCard) {
  const int receipt = FeedReceipt("50");
  // The receipt is still open, so this card holds no movement from it; the stock of 50 below has
  // to come from the close.
  Recompute();
  InWork([&](TIB_Transaction& t) { InchideIntrareProdus(t, receipt); });
  EXPECT_DOUBLE_EQ(FeedStock(), 50);
  const int inventory = FeedInventory(45, 50);
  // The close recomputes the card on its own: 50 + (45 - 50) = 45, with no call to Recompute.
  InWork([&](TIB_Transaction& t) { InchideInventarProdus(t, inventory); });
  EXPECT_DOUBLE_EQ(FeedStock(), 45);
  InWork([&](TIB_Transaction& t) { ReopenInventarProdus(t, inventory); });
  EXPECT_DOUBLE_EQ(FeedStock(), 50);
  InWork([&](TIB_Transaction& t) { ReopenIntrareProdus(t, receipt); });
  EXPECT_DOUBLE_EQ(FeedStock(), 0);
  // The closing moment is the server's clock.
  InWork([&](TIB_Transaction& t) { InchideIntrareProdus(t, receipt); });
  // Allows a minute between closing and reading. ABS accepts a difference of either sign.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM INTRARI_PRODUSE WHERE ID = " + std::to_string(receipt) +
                " AND ABS(DATEDIFF(SECOND FROM DATAINCHIDERII TO CURRENT_TIMESTAMP)) < 60"),
            1);
}

// A feed exit document is not a movement of the product's card: closing and
// reopening it recompute the card, which keeps the stock of the receipts.
// A line of -20 is refused as on a receipt.
TEST_F(StockDocuments, AFeedExitClosesAndReopensWithoutMovingTheCard) {
  const int receipt = FeedReceipt("50");
  InWork([&](TIB_Transaction& t) { InchideIntrareProdus(t, receipt); });
  const int exit = Insert("IESIRI_PRODUSE", "DATAIESIRE", "'2025-05-04'");
  Insert("IESIRIITEMS_PRODUSE", "IDIESIRE, IDPRODUS, CANTITATE",
         std::to_string(exit) + ", " + std::to_string(product) + ", 20");
  // Both queries are kept as text because they run twice, after the close and after the reopen.
  const std::string card = "SELECT ISDIRTY FROM FD_PRODUSE WHERE IDPRODUS = " + std::to_string(product);
  const std::string closed =
      "SELECT COUNT(*) FROM IESIRI_PRODUSE WHERE DATAINCHIDERII IS NOT NULL AND ID = " + std::to_string(exit);
  // Marks the card by hand, so that a 0 after the close can only come from a recompute and not
  // from a card that was clean all along.
  Exec("UPDATE FD_PRODUSE SET ISDIRTY = 1 WHERE IDPRODUS = " + std::to_string(product));
  InWork([&](TIB_Transaction& t) { InchideIesireProdus(t, exit); });
  EXPECT_EQ(Int(closed), 1);
  EXPECT_EQ(Int(card), 0);
  // Still 50 and not 30, and the card has a single line, the one of the receipt.
  EXPECT_DOUBLE_EQ(FeedStock(), 50);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM FD_PRODUSE_ITEMS WHERE IDPRODUS = " + std::to_string(product)), 1);
  // The mark is set again because the close has just cleared it; the reopen has to show its own
  // recompute.
  Exec("UPDATE FD_PRODUSE SET ISDIRTY = 1 WHERE IDPRODUS = " + std::to_string(product));
  InWork([&](TIB_Transaction& t) { ReopenIesireProdus(t, exit); });
  EXPECT_EQ(Int(closed), 0);
  EXPECT_EQ(Int(card), 0);
  EXPECT_DOUBLE_EQ(FeedStock(), 50);

  const int negative = Insert("IESIRI_PRODUSE", "DATAIESIRE", "'2025-05-05'");
  Insert("IESIRIITEMS_PRODUSE", "IDIESIRE, IDPRODUS, CANTITATE",
         std::to_string(negative) + ", " + std::to_string(product) + ", -20");
  // The search finds the word only if the close was refused, since Refusal returns an empty text
  // otherwise.
  EXPECT_NE(Refusal([&](TIB_Transaction& t) { InchideIesireProdus(t, negative); }).find("negativa"),
            std::string::npos);
}

TEST_F(StockDocuments, FeedDocumentWithoutHeader) {
  // Close and reopen routines share one signature, so a table of function pointers covers them.
  // Each text names its kind of document and repeats the id that was asked for, 987654, which
  // stands for a document that does not exist.
  const std::vector<std::pair<void (*)(TIB_Transaction&, int), std::string>> cases{
      {InchideIntrareProdus, "Nu s-a putut localiza intrarea cu ID=987654"},
      {InchideInventarProdus, "Nu s-a putut localiza inventarul cu ID=987654"},
      {InchideIesireProdus, "Nu s-a putut localiza iesirea cu ID=987654"},
      {ReopenIesireProdus, "Nu s-a putut localiza iesirea cu ID=987654"}};
  for (const auto& [op, text] : cases) {
    tr->StartTransaction();
    try {
      op(*tr, 987654);
      // Does not leave the test, so the rollback is reached and the remaining cases still run.
      ADD_FAILURE() << text;
    } catch (const ENorvaError& e) {
      EXPECT_EQ(e.what(), text);
    }
    tr->Rollback();
  }
}

// A medicine receipt line of -3 would lower the stock when it should raise
// it: the close is refused, names the line, and writes nothing.
TEST_F(StockDocuments, NegativeOrMissingQuantitiesAreRefused) {
  // NULL is tried beside -3 because a missing quantity is refused with the same wording as a
  // negative one.
  for (const std::string qty : {"-3", "NULL"}) {
    SCOPED_TRACE(qty);
    const int med = MedReceipt(qty);
    EXPECT_NE(Refusal([&](TIB_Transaction& t) { InchideIntrareMedicamente(t, med); }).find("negativa"),
              std::string::npos);
    const int feed = FeedReceipt(qty);
    EXPECT_NE(Refusal([&](TIB_Transaction& t) { InchideIntrareProdus(t, feed); }).find("negativa"),
              std::string::npos);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM INTRARI_MEDICAMENTE WHERE DATAINCHIDERII IS NOT NULL AND ID = " +
                  std::to_string(med)),
              0);
  }
  // Neither refused receipt has moved the stock of the medicine.
  EXPECT_DOUBLE_EQ(MedStock(), 0);
  // An inventory difference stays signed.
  const int inventory = MedInventory(2, 5);
  // Inventory lines are exempt from the sign rule: 2 - 5 = -3 is a legitimate correction, and it
  // may take the stock below zero.
  InWork([&](TIB_Transaction& t) { InchideInventarMedicamente(t, inventory); });
  EXPECT_DOUBLE_EQ(MedStock(), -3);
}

// A receipt closed before the refusal existed may hold a line of -3, which
// the stock leaves out: reopening takes back only the lines that counted.
TEST_F(StockDocuments, ReopeningAReceiptLeavesOutANegativeLine) {
  const int receipt = MedReceipt("10");
  Insert("INTRARIITEMS_MEDICAMENTE", "IDINTRARE, IDMEDICAMENT, CANTITATE",
         std::to_string(receipt) + ", " + std::to_string(medicine) + ", -3");
  Insert("INTRARIITEMS_MEDICAMENTE", "IDINTRARE, IDMEDICAMENT, CANTITATE",
         std::to_string(receipt) + ", " + std::to_string(medicine) + ", NULL");
  // Stamps the closing date directly, since the close routine would refuse the -3 and the NULL.
  Exec("UPDATE INTRARI_MEDICAMENTE SET DATAINCHIDERII = CURRENT_TIMESTAMP WHERE ID = " +
       std::to_string(receipt));
  // The direct stamp moved no stock, so the stock is written by hand as 10, the only line that
  // counts.
  Exec("UPDATE OR INSERT INTO STOCURI_MEDICAMENTE (IDMEDICAMENT, STOC) VALUES (" + std::to_string(medicine) +
       ", 10) MATCHING (IDMEDICAMENT)");
  // Takes back 10 and ends at 0. Summing the -3 as well would take back 7 and leave 3.
  InWork([&](TIB_Transaction& t) { ReopenIntrareMedicament(t, receipt); });
  EXPECT_DOUBLE_EQ(MedStock(), 0);
}

// A delete works in the transaction it is given, or in the del transaction of the object when it
// gets a null pointer. A failed delete returns false and sends its text to the message recorder
// instead of throwing.
TEST_F(StockDocuments, DeletesWithAndWithoutTransaction) {
  TMessageRecorder messages;
  TIB_Transaction read(db.get()), update(db.get()), del(db.get());
  TStockDocuments docs(read, update, del, &messages, nullptr);
  const int receipt = MedReceipt("4");
  InWork([&](TIB_Transaction& t) { EXPECT_TRUE(docs.DeleteIntrareMedicament(&t, receipt)); });
  EXPECT_EQ(Int("SELECT COUNT(*) FROM INTRARIITEMS_MEDICAMENTE WHERE IDINTRARE = " + std::to_string(receipt)),
            0);
  const int feed = FeedInventory(1, 1);
  EXPECT_TRUE(docs.DeleteInventarProdus(nullptr, feed));
  // The delete may leave its own transaction open; committing it makes the result visible to the
  // count below.
  if (del.InTransaction()) del.Commit();
  EXPECT_EQ(Int("SELECT COUNT(*) FROM INVENTAR_PRODUSE WHERE ID = " + std::to_string(feed)), 0);
  EXPECT_TRUE(messages.errors.empty());
  // A delete the database refuses: a row of the document is held by another transaction.
  const int held = FeedReceipt("1");
  // The uncommitted update keeps the receipt's header row locked until the rollback, which is why
  // the delete of that row must fail.
  TIB_Transaction other(db.get());
  other.StartTransaction();
  herdsql::TStatement(other, "UPDATE INTRARI_PRODUSE SET NRFACTURA = 'X' WHERE ID = " + std::to_string(held))
      .Exec();
  EXPECT_FALSE(docs.DeleteIntrareProdus(nullptr, held));
  other.Rollback();
  ASSERT_EQ(messages.errors.size(), 1u);
  // A find from the end limited to position 0 tests for a prefix. What follows is the server's own
  // text and is not compared.
  EXPECT_EQ(messages.errors[0].rfind("Operatie imposibila!\r\nOriginal message from server :\r\n\r\n", 0),
            0u);
  if (del.InTransaction()) del.Commit();
  // The line is still there, so the refused delete did not take the lines and leave the header.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM INTRARIITEMS_PRODUSE WHERE IDINTRARE = " + std::to_string(held)), 1);
}

// Each document delete takes its header and its own lines, in the caller's
// transaction or its own, and leaves a second document of its kind alone.
TEST_F(StockDocuments, EachDocumentDeleteTakesItsHeaderAndLinesOnly) {
  TMessageRecorder messages;
  TIB_Transaction read(db.get()), update(db.get()), del(db.get());
  TStockDocuments docs(read, update, del, &messages, nullptr);
  const int bull = Bull(Owner(), "RODOC" + std::to_string(++sSerial));
  const std::string b = std::to_string(bull), m = std::to_string(medicine), p = std::to_string(product);
  // Describes one kind of document: the delete to call, and the tables and columns needed to
  // create a header with one line. The key is the column that ties a line to its header, and
  // itemColumns and itemValues are appended after it, so their order must agree.
  struct TKind {
    const char* name;
    bool (TStockDocuments::*remove)(TIB_Transaction*, int);
    std::string header, headerColumns, headerValues, items, key, itemColumns, itemValues, itemGenerator;
  };
  const std::vector<TKind> kinds{
      {"semen receipt", &TStockDocuments::DeleteIntrareMS, "INTRARI_MATERIALSEMINAL", "NRFACTURA", "'S1'",
       "INTRARIITEMS_MATERIALSEMINAL", "IDINTRARE", "IDTAUR, CANTITATE", b + ", 2",
       "INTRARIITEMS_MATERIAL_GEN"},
      {"semen inventory", &TStockDocuments::DeleteInventarMS, "INVENTAR_MATERIALSEMINAL", "NRINVENTAR", "1",
       "INVENTARITEMS_MATERIALSEMINAL", "IDINVENTAR", "IDTAUR, SCRIPTIC, FAPTIC", b + ", 1, 1",
       "INVENTARITEMS_MS_GEN"},
      {"medicine inventory", &TStockDocuments::DeleteInventarMedicament, "INVENTAR_MEDICAMENTE", "NRINVENTAR",
       "2", "INVENTARITEMS_MEDICAMENTE", "IDINVENTAR", "IDMEDICAMENT, SCRIPTIC, FAPTIC", m + ", 1, 1", ""},
      {"feed receipt", &TStockDocuments::DeleteIntrareProdus, "INTRARI_PRODUSE", "NRFACTURA", "'P1'",
       "INTRARIITEMS_PRODUSE", "IDINTRARE", "IDPRODUS, CANTITATE, PRET_ACHIZITIE", p + ", 3, 1", ""},
      {"feed exit", &TStockDocuments::DeleteIesireProdus, "IESIRI_PRODUSE", "DATAIESIRE", "'2025-05-04'",
       "IESIRIITEMS_PRODUSE", "IDIESIRE", "IDPRODUS, CANTITATE", p + ", 1", ""},
  };
  for (const TKind& k : kinds) {
    SCOPED_TRACE(k.name);
    // Three documents per kind: the first is deleted in the caller's transaction, the second in
    // the object's own, and the third must survive both.
    int ids[3] = {};
    for (int& id : ids) {
      id = Insert(k.header, k.headerColumns, k.headerValues);
      Insert(k.items, k.key + ", " + k.itemColumns, std::to_string(id) + ", " + k.itemValues,
             k.itemGenerator);
    }
    InWork([&](TIB_Transaction& t) { EXPECT_TRUE((docs.*k.remove)(&t, ids[0])); });
    // The parentheses around the member pointer are required, because a call binds more tightly
    // than the .* operator.
    EXPECT_TRUE((docs.*k.remove)(nullptr, ids[1]));
    if (del.InTransaction()) del.Commit();
    for (int i = 0; i < 3; ++i) {
      const std::string id = std::to_string(ids[i]);
      // Only the third document, index 2, keeps its header and its line.
      const int left = i == 2 ? 1 : 0;
      EXPECT_EQ(Int("SELECT COUNT(*) FROM " + k.header + " WHERE ID = " + id), left) << i;
      EXPECT_EQ(Int("SELECT COUNT(*) FROM " + k.items + " WHERE " + k.key + " = " + id), left) << i;
    }
  }
  // The streamed text is evaluated only when the check fails, so front is not called on an empty
  // list.
  EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

TEST_F(StockDocuments, OpenChecksReportInventoryFirst) {
  TIB_Transaction read(db.get()), update(db.get()), del(db.get());
  TStockDocuments docs(read, update, del, nullptr, nullptr);
  // Closes whatever open semen documents the database already holds, inventories and receipts
  // alike; otherwise the first check could find one of them.
  Exec("UPDATE INVENTAR_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP WHERE DATAINCHIDERII IS NULL");
  Exec("UPDATE INTRARI_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP WHERE DATAINCHIDERII IS NULL");
  std::string number;
  TDateTime date = 0;
  int kind = 0;
  EXPECT_FALSE(docs.IsDocumentMSDeschis(number, date, kind));
  // Ends the read transaction, so that the next check starts a new one after the insert and can
  // see it.
  read.Commit();
  Insert("INTRARI_MATERIALSEMINAL", "NRFACTURA, DATAFACTURA", "'R1', '2025-01-01'");
  EXPECT_TRUE(docs.IsDocumentMSDeschis(number, date, kind));
  EXPECT_EQ(kind, sdkIntrareMS);
  read.Commit();
  // The receipt is still open when the inventory is created, so the next check has two candidates
  // and must name the inventory.
  InWork([&](TIB_Transaction& t) { docs.CreateInventarMS(t, Operator(), GetNewIDGLOBAL(), "", 46000, 12); });
  EXPECT_TRUE(docs.IsDocumentMSDeschis(number, date, kind));
  EXPECT_EQ(kind, sdkInventarMS);
  // The number is handed back as text, 12 here, whichever kind of document is found.
  EXPECT_EQ(number, "12");
  read.Commit();
  // The next number is the highest one plus 1, and COALESCE makes that 1 for an empty table.
  EXPECT_EQ(docs.GetNextNumarDocumentTransformareProdus(),
            Int("SELECT COALESCE(MAX(NRDOCUMENT), 0) FROM TRANSFORMARI_PRODUSE") + 1);
  read.Commit();
}

TEST_F(StockDocuments, FeedBatchSelectsByTheCardsDirtyFlag) {
  TIB_Transaction read(db.get()), update(db.get()), del(db.get());
  TStockDocuments docs(read, update, del, nullptr, nullptr);
  FeedReceipt("5");
  // A full run first, so that no card is dirty and the counts below start from zero.
  docs.RecomputeStocProduse(true);
  if (read.InTransaction()) read.Commit();
  // The product's synchronisation flag says nothing about its card.
  Exec("UPDATE PRODUSE SET ISDIRTY = 1");
  // Marking the rows of PRODUSE selects nothing; the batch goes by the mark in FD_PRODUSE.
  EXPECT_EQ(docs.RecomputeStocProduse(false).Recomputed, 0);
  if (read.InTransaction()) read.Commit();
  Exec("UPDATE FD_PRODUSE SET ISDIRTY = 1 WHERE IDPRODUS = " + std::to_string(product));
  // Exactly one card was marked, so exactly one is recomputed.
  EXPECT_EQ(docs.RecomputeStocProduse(false).Recomputed, 1);
  if (read.InTransaction()) read.Commit();
  TProdusRecord r;
  InWork([&](TIB_Transaction& t) { r = docs.GetProdusByID(t, product); });
  EXPECT_EQ(r.ID, product);
  // The record still holds the product found before, so an ID of 0 shows that an unknown id yields
  // an empty record and not the old one.
  InWork([&](TIB_Transaction& t) { r = docs.GetProdusByID(t, -5); });
  EXPECT_EQ(r.ID, 0);
}

// The lists the stock and milk windows read from the database.
TEST_F(StockDocuments, BullMedicineAndCowLists) {
  const int owner = Owner();
  const int bull = Bull(owner, "GT" + std::to_string(product));
  // This bull only gets a deletion date; its row stays in the table, so a list has to filter it
  // out.
  const int gone = Bull(owner, "GX" + std::to_string(product));
  Exec("UPDATE TAURI SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = " + std::to_string(gone));
  Exec("EXECUTE PROCEDURE INSERTUPDATE_STOCURI_TAUR(" + std::to_string(bull) + ", 7)");
  // The list opens with a made-up entry for all bulls, with ID -1, ahead of the real ones.
  EXPECT_EQ(Text("SELECT FIRST 1 NUME FROM GETTAURI(0)"), "<TOTI TAURII>");
  EXPECT_EQ(Int("SELECT FIRST 1 ID FROM GETTAURI(0)"), -1);
  EXPECT_EQ(Int("SELECT STOC FROM GETTAURI(0) WHERE ID = " + std::to_string(bull)), 7);
  // The argument decides about deleted rows: 0 leaves them out and 1 includes them. The medicine
  // list below follows the same rule.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM GETTAURI(0) WHERE ID = " + std::to_string(gone)), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM GETTAURI(1) WHERE ID = " + std::to_string(gone)), 1);

  const int receipt = MedReceipt("6");
  InWork([&](TIB_Transaction& t) { InchideIntrareMedicamente(t, receipt); });
  EXPECT_DOUBLE_EQ(Num("SELECT STOC FROM GETMEDICAMENTE(0) WHERE ID = " + std::to_string(medicine)), 6);
  Exec("UPDATE MEDICAMENTE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = " + std::to_string(medicine));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM GETMEDICAMENTE(0) WHERE ID = " + std::to_string(medicine)), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM GETMEDICAMENTE(1) WHERE ID = " + std::to_string(medicine)), 1);

  const int cow = Animal(owner, "LC" + std::to_string(product), 1);
  // A second animal of the same owner that has no lactation; the single row expected below means
  // it is not listed.
  Animal(owner, "LH" + std::to_string(product), 2);
  Insert("LACTATIE", "IDANIMAL, NRLACTATIE, DATALACTATIE, DATASFARSIT",
         std::to_string(cow) + ", 1, '2023-01-01', '2023-11-01'");
  // Has no end date, unlike the first lactation, which makes it the active one as well as the
  // last.
  const int open =
      Insert("LACTATIE", "IDANIMAL, NRLACTATIE, DATALACTATIE", std::to_string(cow) + ", 2, '2024-02-01'");
  // One mating falls in the first lactation and two in the second, so the query has to pick the
  // latest of them.
  for (const char* date : {"2023-05-01", "2024-04-01", "2024-05-10"})
    Insert("MONTE", "IDANIMAL, DATAMONTEI, IDOPERATOR, CONFIRMARE_GESTATIE",
           std::to_string(cow) + ", '" + date + "', " + std::to_string(Operator()) + ", 'G'");
  const std::string rows = "FROM GETANIMALELACTATIEBYPROPRIETAR(" + std::to_string(owner) + ")";
  // One row for the cow, although she has two lactations and three matings; a plain join would
  // repeat her.
  EXPECT_EQ(Int("SELECT COUNT(*) " + rows), 1);
  EXPECT_EQ(Int("SELECT IDLACTATIEACTIVA " + rows), open);
  EXPECT_EQ(Int("SELECT LASTIDLACTATIE " + rows), open);
  EXPECT_EQ(Text("SELECT CAST(DATAMONTEI AS VARCHAR(10)) " + rows), "2024-05-10");
}

}  // namespace
}  // namespace bovaris::testing
