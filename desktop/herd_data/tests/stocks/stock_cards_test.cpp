// Semen stock cards through the program path: documents closed with the
// stock document routines, cards recomputed by the database procedures.
#include <gtest/gtest.h>

#include "core/text/types.h"
#include "desktop/herd_data/stocks/stock_cards.h"
#include "desktop/herd_data/stocks/stock_documents.h"
#include "desktop/herd_data/tests/stock_cards_fixture.h"

namespace bovaris::testing {
namespace {

// Gives a test one owner, one bull and one cow, so that its receipts, matings and cards concern
// the same bull unless the test adds another. The helpers only write documents; a card changes
// when Recompute is called, and Card then reads it back.
class StockCards : public StockDbFixture {
 protected:
  void SetUp() override {
    StockDbFixture::SetUp();
    owner = Owner();
    // The counter rises here and the next line reuses its value, so bull and cow share a number:
    // the first test gets RO1001 and ROCOW1, the second RO1002 and ROCOW2.
    bull = Bull(owner, "RO" + std::to_string(1000 + ++sBulls));
    cow = Animal(owner, "ROCOW" + std::to_string(sBulls));
  }
  // An open receipt with one line; returns the receipt.
  int Receipt(const std::string& aDate, const std::string& aQty, double aPrice) {
    // The invoice number is F plus the date from its sixth character, so 2025-03-01 gives F03-01.
    // Tests search the card texts for it.
    const int id = Insert("INTRARI_MATERIALSEMINAL", "NRFACTURA, DATAFACTURA",
                          "'F" + aDate.substr(5) + "', '" + aDate + "'");
    // aQty goes into the SQL as bare text, which lets a test pass NULL or a negative number as
    // well as a plain quantity.
    Insert("INTRARIITEMS_MATERIALSEMINAL", "IDINTRARE, IDTAUR, CANTITATE, PRET_ACHIZITIE",
           std::to_string(id) + ", " + std::to_string(bull) + ", " + aQty + ", " + std::to_string(aPrice),
           "INTRARIITEMS_MATERIAL_GEN");
    return id;
  }
  // Closes through the same routine whose refusals are tested below, so it is only fit for
  // quantities that the routine accepts.
  int ClosedReceipt(const std::string& aDate, int aQty, double aPrice) {
    const int id = Receipt(aDate, std::to_string(aQty), aPrice);
    InWork([&](TIB_Transaction& t) { InchideIntrareMS(t, id); });
    return id;
  }
  // Writes the mating and its exit line. The line names no receipt: which layers the straws come
  // from, and at what price, is settled when the card is recomputed. The returned id is the
  // IDMONTA of the exit line.
  int Mating(const std::string& aDate, int aStraws) {
    const int id = Insert("MONTE", "IDANIMAL, IDTAUR, DATAMONTEI, IDOPERATOR",
                          std::to_string(cow) + ", " + std::to_string(bull) + ", '" + aDate + "', " +
                              std::to_string(Operator()));
    Insert("IESIRIITEMS_MATERIALSEMINAL", "IDMONTA, IDTAUR, CANTITATE",
           std::to_string(id) + ", " + std::to_string(bull) + ", " + std::to_string(aStraws),
           "IESIRIITEMS_MATERIAL_GEN");
    return id;
  }
  // With aFull false a card that is not marked dirty is left as it is; with true it is rebuilt
  // whatever its mark says.
  void Recompute(bool aFull) {
    InWork([&](TIB_Transaction& t) { RecomputeFD_MaterialSeminal(t, bull, aFull); });
  }
  struct TCard {
    std::vector<TFD_MaterialSeminalLine> lines;
    std::vector<TStackMaterialSeminal> layers;
    int stock = 0;
  };
  // Lines, layers and stock are read in one unit of work, after the recompute under test has
  // finished.
  TCard Card() {
    TCard c;
    InWork([&](TIB_Transaction& t) {
      c.lines = GetFD_MaterialSeminalLines(t, bull);
      c.layers = GetStackMaterialSeminal(t, bull);
      c.stock = GetStocTaur(t, bull);
    });
    return c;
  }
  // (qty, price, stock, value) of every line.
  static std::vector<std::tuple<int, double, int, double>> Shape(const TCard& c) {
    std::vector<std::tuple<int, double, int, double>> out;
    // The doubles are later compared exactly. That works because the prices and stock values in
    // these tests are whole numbers, which a double holds without rounding.
    for (const auto& l : c.lines) out.emplace_back(l.Qty, l.PretAchizitie, l.Stock, l.ValoareAchizitieStock);
    return out;
  }

  // Static because gtest builds a new fixture object for each test; a plain member would start at
  // 0 again and repeat the registration numbers.
  static inline int sBulls = 0;
  int owner = 0, bull = 0, cow = 0;
};

using TShape = std::vector<std::tuple<int, double, int, double>>;
// Receipts of 10 at 5.00 and 10 at 7.00 bring the value to 50 and then 120. The exit of 15 is
// split by layer: 10 at 5.00 leave 120 - 50 = 70, and 5 at 7.00 leave 70 - 35 = 35 for the last 5
// straws.
const TShape kFifoExample{
    {10, 5.0, 10, 50.0}, {10, 7.0, 20, 120.0}, {-10, 5.0, 10, 70.0}, {-5, 7.0, 5, 35.0}};

TEST_F(StockCards, FifoExampleFullRecompute) {
  ClosedReceipt("2025-03-01", 10, 5.0);
  ClosedReceipt("2025-03-02", 10, 7.0);
  Mating("2025-03-03", 15);
  Recompute(true);
  const TCard c = Card();
  EXPECT_EQ(Shape(c), kFifoExample);
  EXPECT_EQ(c.stock, 5);
  // A used-up layer stays in the list with nothing remaining, so two layers are expected. The
  // assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(c.layers.size(), 2u);
  EXPECT_EQ(c.layers[0].Remain, 0);
  EXPECT_EQ(c.layers[1].Remain, 5);
  // The database words the texts itself; they name the invoice of the line
  // and, on an exit, the invoice of the layer it took straws from.
  EXPECT_NE(c.lines[0].DetaliiDocument.find("F03-01"), std::string::npos) << c.lines[0].DetaliiDocument;
  EXPECT_NE(c.lines[3].DetaliiAchizitie.find("F03-02"), std::string::npos) << c.lines[3].DetaliiAchizitie;
  // A finished recompute takes the dirty mark off the card.
  EXPECT_EQ(GetFD_MaterialSeminalDirty(*tr, bull), 0);
}

// Recomputing after each document must end in the same card as one full recompute at the end. Each
// step also relies on the close having marked the card dirty, since an incremental recompute would
// otherwise skip it.
TEST_F(StockCards, FifoExampleIncrementalAfterEachDocument) {
  ClosedReceipt("2025-03-01", 10, 5.0);
  Recompute(false);
  EXPECT_EQ(Card().stock, 10);
  ClosedReceipt("2025-03-02", 10, 7.0);
  Recompute(false);
  EXPECT_EQ(Card().stock, 20);
  Mating("2025-03-03", 15);  // the mating's trigger marks the card dirty
  Recompute(false);
  const TCard c = Card();
  EXPECT_EQ(Shape(c), kFifoExample);
  EXPECT_EQ(c.layers[1].Remain, 5);
}

// Layers are consumed by document date, not by order of entry, so a late receipt with an early
// date changes the cost of exits that were already computed.
TEST_F(StockCards, BackDatedReceiptIsConsumedFirst) {
  ClosedReceipt("2025-03-01", 10, 5.0);
  ClosedReceipt("2025-03-02", 10, 7.0);
  Mating("2025-03-03", 15);
  Recompute(false);
  // Dated before the other receipts, so the 15 straws now come from 10 at 4.00 and 5 at 5.00. The
  // receipts are worth 40 + 50 + 70 = 160; the exits leave 120 and then 95.
  ClosedReceipt("2025-02-28", 10, 4.0);
  Recompute(false);
  const TCard c = Card();
  EXPECT_EQ(c.stock, 15);
  ASSERT_FALSE(c.lines.empty());
  EXPECT_DOUBLE_EQ(c.lines.back().ValoareAchizitieStock, 95.0);  // 5 x 5.00 + 10 x 7.00
  const TShape exits{{-10, 4.0, 20, 120.0}, {-5, 5.0, 15, 95.0}};
  const TShape all = Shape(c);
  // Guards the iterator arithmetic below, which needs at least two lines.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(TShape(all.end() - 2, all.end()), exits);
}

// An exit with no stock behind it still gets a card line, worded as missing stock, and takes the
// stock below zero. A mating that has no exit line adds nothing to the card.
TEST_F(StockCards, MissingStockAndMatingWithoutExitLine) {
  Mating("2025-04-01", 3);
  // Inserted directly because the Mating helper would also write an exit line.
  Insert("MONTE", "IDANIMAL, IDTAUR, DATAMONTEI, IDOPERATOR",
         std::to_string(cow) + ", " + std::to_string(bull) + ", '2025-04-02', " + std::to_string(Operator()));
  Recompute(true);
  const TCard c = Card();
  ASSERT_EQ(c.lines.size(), 1u);
  EXPECT_EQ(c.lines[0].DetaliiAchizitie, "Lipsa Stoc");
  EXPECT_EQ(c.lines[0].Qty, -3);
  EXPECT_EQ(c.stock, -3);
}

TEST_F(StockCards, CleanCardIsLeftAloneByIncrementalRecompute) {
  ClosedReceipt("2025-03-01", 10, 5.0);
  Recompute(false);
  // A change the triggers do not see: only a full recompute picks it up.
  Exec("UPDATE INTRARIITEMS_MATERIALSEMINAL SET CANTITATE = 12 WHERE IDTAUR = " + std::to_string(bull));
  // Clears the mark by hand, so the card counts as clean whatever the update above did to it.
  Exec("UPDATE FD_MATERIALSEMINAL SET ISDIRTY = 0 WHERE IDTAUR = " + std::to_string(bull));
  Recompute(false);
  EXPECT_EQ(Card().stock, 10);
  // The full recompute ignores the mark and reads the changed line, so the stock goes from 10 to
  // 12.
  Recompute(true);
  EXPECT_EQ(Card().stock, 12);
}

// Lines with a negative or missing quantity: the close is refused and writes
// nothing; a line that reached a closed document some other way is left out
// of the stock instead of moving it the wrong way.
TEST_F(StockCards, NegativeOrMissingReceiptQuantity) {
  ClosedReceipt("2025-03-01", 10, 5.0);
  for (const std::string qty : {"-4", "NULL"}) {
    SCOPED_TRACE(qty);
    const int bad = Receipt("2025-03-05", qty, 6.0);
    // The transaction is handled by hand because the close is expected to throw and must then be
    // rolled back.
    tr->StartTransaction();
    try {
      InchideIntrareMS(*tr, bad);
      // Records the failure without leaving the test, so the rollback below still runs; FAIL would
      // return with the transaction open.
      ADD_FAILURE() << "close accepted";
    } catch (const eNorvaBusinessException& e) {
      EXPECT_NE(std::string(e.what()).find("cantitatea necompletata sau negativa"), std::string::npos)
          << e.what();
    }
    tr->Rollback();
    EXPECT_EQ(Int("SELECT COUNT(*) FROM INTRARI_MATERIALSEMINAL WHERE DATAINCHIDERII IS NOT NULL AND ID = " +
                  std::to_string(bad)),
              0);
    // Stamps the closing date directly, past the refusal, so that the recompute meets a closed
    // receipt with a bad line.
    Exec("UPDATE INTRARI_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP WHERE ID = " +
         std::to_string(bad));
  }
  Mating("2025-03-06", 2);
  // The inner Mating call runs first and brings its own exit of 1 straw; the -3 line is then a
  // second exit line on that mating.
  Insert("IESIRIITEMS_MATERIALSEMINAL", "IDMONTA, IDTAUR, CANTITATE",
         std::to_string(Mating("2025-03-07", 1)) + ", " + std::to_string(bull) + ", -3",
         "IESIRIITEMS_MATERIAL_GEN");
  Recompute(true);
  const TCard c = Card();
  EXPECT_EQ(c.stock, 7);  // 10 in, 2 and 1 out; the -4, the empty line and the -3 exit move nothing
  // Only the receipt of 10 forms a layer; neither the bad receipt lines nor the negative exit adds
  // one.
  EXPECT_EQ(c.layers.size(), 1u);
}

TEST_F(StockCards, DeleteMontaUnlinksAndMarksDirty) {
  ClosedReceipt("2025-03-01", 10, 5.0);
  const int mating = Mating("2025-03-03", 4);
  Recompute(false);
  EXPECT_EQ(Card().stock, 6);
  InWork([&](TIB_Transaction& t) { EXPECT_TRUE(DeleteMontaByID(t, mating)); });
  EXPECT_EQ(Int("SELECT COUNT(*) FROM MONTE WHERE ID = " + std::to_string(mating)), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = " + std::to_string(mating)),
            0);
  // Checked before the next recompute, which would clear the mark. The mark is what lets the
  // incremental run give the 4 straws back, from 6 to 10.
  EXPECT_EQ(GetFD_MaterialSeminalDirty(*tr, bull), 1);
  tr->Commit();
  Recompute(false);
  EXPECT_EQ(Card().stock, 10);
}

// Reopening a receipt, and closing and reopening an inventory, mark the
// bull's card, and the next recompute follows the closed documents only.
TEST_F(StockCards, SemenReceiptReopenAndInventoryCloseReopen) {
  const int receipt = ClosedReceipt("2025-03-01", 10, 5.0);
  const int inventory = Insert("INVENTAR_MATERIALSEMINAL", "NRINVENTAR, DATABEGIN", "1, '2025-03-05'");
  Insert("INVENTARITEMS_MATERIALSEMINAL", "IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC",
         std::to_string(inventory) + ", " + std::to_string(bull) + ", 10, 8", "INVENTARITEMS_MS_GEN");
  // The inventory is still open here, so even a full recompute leaves its difference out and the
  // stock is 10.
  Recompute(true);
  EXPECT_EQ(Card().stock, 10);
  // The order of the steps matters, as each starts from the stock the one before it left: 10 + (8
  // - 10) = 8, back to 10 when the inventory is reopened, and 0 once the receipt no longer counts.
  const struct {
    const char* step;
    void (*run)(TIB_Transaction&, int);
    int document;
    int stock;
  } steps[] = {{"inventory closed", InchideInventarMS, inventory, 8},
               {"inventory reopened", ReopenInventarMS, inventory, 10},
               {"receipt reopened", ReopenIntrareMS, receipt, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    InWork([&](TIB_Transaction& t) { s.run(t, s.document); });
    // Without the mark the incremental recompute below would skip the card and the old stock would
    // remain.
    EXPECT_EQ(GetFD_MaterialSeminalDirty(*tr, bull), 1);
    Recompute(false);
    EXPECT_EQ(Card().stock, s.stock);
  }
  EXPECT_EQ(Int("SELECT COUNT(*) FROM INTRARI_MATERIALSEMINAL WHERE DATAINCHIDERII IS NULL AND ID = " +
                std::to_string(receipt)),
            1);
}

TEST_F(StockCards, BatchRecomputesDirtyBullsOnly) {
  ClosedReceipt("2025-03-01", 10, 5.0);
  TIB_Transaction read(db.get()), update(db.get());
  const TRecomputeBatchResult r = RecomputeStocTauri(read, update, false, nullptr);
  // Lower bounds only, because the database may hold other bulls than the one of this test.
  EXPECT_GE(r.Bulls, 1);
  EXPECT_GE(r.Recomputed, 1);
  EXPECT_TRUE(r.Errors.empty());
  // The batch may leave its transactions open. The update is committed before the card is read, so
  // that the new card is visible.
  if (update.InTransaction()) update.Commit();
  if (read.InTransaction()) read.Commit();
  EXPECT_EQ(Card().stock, 10);
  TIB_Transaction read2(db.get()), update2(db.get());
  // The first run left no dirty card behind, so an incremental run has nothing to do, while a full
  // run takes as many bulls as the first run counted.
  EXPECT_EQ(RecomputeStocTauri(read2, update2, false, nullptr).Recomputed, 0);
  EXPECT_EQ(RecomputeStocTauri(read2, update2, true, nullptr).Recomputed, r.Bulls);
  if (update2.InTransaction()) update2.Commit();
  if (read2.InTransaction()) read2.Commit();
}

// A bull whose card cannot be computed (its stock overflows the card's
// integer) is rolled back and reported; the batch goes on with the others.
TEST_F(StockCards, BatchSkipsAFailingBullAndRecomputesTheRest) {
  const int failing = Bull(owner, "RO" + std::to_string(1000 + ++sBulls));
  // Each quantity fits a 32-bit integer on its own, but the two add up to 4000000000, above the
  // limit of 2147483647, so the failure comes in the middle of the card.
  for (int i = 0; i < 2; ++i) {
    const int id = Insert("INTRARI_MATERIALSEMINAL", "NRFACTURA, DATAFACTURA", "'FX', '2025-02-01'");
    Insert("INTRARIITEMS_MATERIALSEMINAL", "IDINTRARE, IDTAUR, CANTITATE, PRET_ACHIZITIE",
           std::to_string(id) + ", " + std::to_string(failing) + ", 2000000000, 1",
           "INTRARIITEMS_MATERIAL_GEN");
    InWork([&](TIB_Transaction& t) { InchideIntrareMS(t, id); });
  }
  ClosedReceipt("2025-03-01", 10, 5.0);
  // A bull read after the failing one.
  const int later = Bull(owner, "RO" + std::to_string(1000 + ++sBulls));
  const int laterReceipt = Insert("INTRARI_MATERIALSEMINAL", "NRFACTURA, DATAFACTURA", "'FL', '2025-02-02'");
  Insert("INTRARIITEMS_MATERIALSEMINAL", "IDINTRARE, IDTAUR, CANTITATE, PRET_ACHIZITIE",
         std::to_string(laterReceipt) + ", " + std::to_string(later) + ", 4, 1", "INTRARIITEMS_MATERIAL_GEN");
  InWork([&](TIB_Transaction& t) { InchideIntrareMS(t, laterReceipt); });
  TIB_Transaction read(db.get()), update(db.get());
  const TRecomputeBatchResult r = RecomputeStocTauri(read, update, false, nullptr);
  if (update.InTransaction()) update.Commit();
  if (read.InTransaction()) read.Commit();
  ASSERT_EQ(r.Errors.size(), 1u);
  // At least the bull of the fixture and the later one; other dirty bulls in the database may add
  // to the count.
  EXPECT_GE(r.Recomputed, 2);
  EXPECT_EQ(Card().stock, 10);
  EXPECT_EQ(GetStocTaur(*tr, later), 4);
  // The failed card stays marked, so a later run tries it again, and none of its partly written
  // lines remain.
  EXPECT_EQ(GetFD_MaterialSeminalDirty(*tr, failing), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM FD_MATERIALSEMINAL_ITEMS WHERE IDTAUR = " + std::to_string(failing)),
            0);
}

// Kept statements follow their transaction: a freed transaction's statement
// is not handed out for the next one, even at the same address.
using StatementCache = StockDbFixture;

TEST_F(StatementCache, ReusedOnlyOnTheirOwnTransaction) {
  // Declared outside the loop so that it outlives the transactions, which is the situation under
  // test.
  herdsql::TStatementCache cache;
  // RDB$DATABASE holds exactly one row in Firebird, so the count is 1 when the parameter is 1 and
  // 0 for another value.
  const std::string sql = "SELECT COUNT(*) FROM RDB$DATABASE WHERE 1 = :ONE";
  for (int round = 0; round < 3; ++round) {
    // Freed at the end of the round, so the next allocation may land on the same address while the
    // cache still exists.
    auto t = std::make_unique<TIB_Transaction>(db.get());
    t->StartTransaction();
    herdsql::TStatement& q = cache.Get(*t, sql);
    EXPECT_TRUE(q.Int("ONE", 1).Open());
    EXPECT_EQ(q.Field(0).AsInteger(), 1);
    herdsql::TStatement& again = cache.Get(*t, sql);
    EXPECT_EQ(&again, &q);  // same transaction: the same prepared statement
    // Binding 2 and opening again must run the query anew; a result kept from the first opening
    // would still read 1.
    ASSERT_TRUE(again.Int("ONE", 2).Open());
    EXPECT_EQ(again.Field(0).AsInteger(), 0);
    t->Commit();
  }
}

}  // namespace
}  // namespace bovaris::testing
