// Stock procedures of the farm database: semen and feed stock cards with their
// FIFO purchase layers, stock at a date, medicine exit batches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::FbRow;
using bovaris::testing::FbValue;
using bovaris::testing::Table;

namespace {

// Wraps text in single quotes for SQL without escaping, so the text itself must not contain a
// quote.
std::string Q(const std::string& s) { return "'" + s + "'"; }

// A bull (TAURI 1 on animal 1), a cow (animal 2) and helpers to record the
// semen documents that move the bull's stock.
class SemenCard : public FarmDbTest {
 protected:
  // Animal 1 is inserted before the bull because the TAURI row refers to it. The matings refer to
  // cow 2 and operator 1.
  SemenCard() {
    InsertOperator();
    Animal(1, "RO-TAUR");
    Animal(2, "RO-VACA");
    db.Execute("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (1, 1, 0, 't-1')");
  }

  // The code also serves as the name, so a document text that mentions the animal reads the same
  // whichever column it comes from.
  void Animal(int id, const std::string& cod) {
    db.Execute("INSERT INTO ANIMALE (ID, COD_ANIMAL, NUME, IDGLOBAL) VALUES (" + std::to_string(id) + ", " +
               Q(cod) + ", " + Q(cod) + ", " + Q("a-" + std::to_string(id)) + ")");
  }
  // A closed receipt with one line for bull 1.
  void Receipt(int id, const std::string& date, int straws, const std::string& price, bool closed = true) {
    // The receipt and its line share one id, so a layer's IDLINK can be compared with the number
    // given to this helper. An open receipt differs only in its NULL closing date.
    const std::string s = std::to_string(id);
    db.Execute("INSERT INTO INTRARI_MATERIALSEMINAL (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL) VALUES (" +
               s + ", 'F" + s + "', " + Q(date) + ", " + (closed ? Q(date + " 10:00") : "NULL") + ", 'ims-" + s +
               "')");
    db.Execute(
        "INSERT INTO INTRARIITEMS_MATERIALSEMINAL (ID, IDINTRARE, IDTAUR, CANTITATE, PRET_ACHIZITIE, IDGLOBAL) "
        "VALUES (" + s + ", " + s + ", 1, " + std::to_string(straws) + ", " + price + ", 'iims-" + s + "')");
  }
  // A mating of cow 2 with bull 1 that used `straws` (no exit line when 0).
  void Mating(int id, const std::string& date, int straws) {
    const std::string s = std::to_string(id);
    db.Execute("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, IDGLOBAL) VALUES (" + s +
               ", 2, 1, 1, " + Q(date) + ", 'm-" + s + "')");
    // With 0 straws the mating exists without an exit line, a case that must not produce a card
    // line.
    if (straws > 0)
      db.Execute("INSERT INTO IESIRIITEMS_MATERIALSEMINAL (ID, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) VALUES (" + s +
                 ", " + s + ", 1, " + std::to_string(straws) + ", 'ie-" + s + "')");
  }
  // A closed inventory of bull 1 with book and counted straws.
  void Inventory(int id, const std::string& closedOn, int scriptic, int faptic, const std::string& price) {
    // The movement is counted minus book straws: 0 and 4 add a layer of 4, while 7 and 5 take 2
    // out. The price matters for a surplus; a shortfall goes out at the prices of the layers it
    // consumes.
    const std::string s = std::to_string(id);
    db.Execute("INSERT INTO INVENTAR_MATERIALSEMINAL (ID, NRINVENTAR, DATABEGIN, DATAINCHIDERII, IDGLOBAL) VALUES (" +
               s + ", " + s + ", " + Q(closedOn) + ", " + Q(closedOn + " 12:00") + ", 'inv-" + s + "')");
    db.Execute(
        "INSERT INTO INVENTARITEMS_MATERIALSEMINAL (ID, IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC, PRET_ACHIZITIE, "
        "IDGLOBAL) VALUES (" + s + ", " + s + ", 1, " + std::to_string(scriptic) + ", " + std::to_string(faptic) +
        ", " + price + ", 'iinv-" + s + "')");
  }
  // With full = 1 the card is rebuilt even when it is clean. With 0 the procedure acts only on a
  // card marked dirty, so tests call MarkDirty first.
  void Recompute(int full) { db.Execute("EXECUTE PROCEDURE RECOMPUTE_FD_MS(1, " + std::to_string(full) + ")"); }
  void MarkDirty() { db.Execute("EXECUTE PROCEDURE SET_FD_MS_DIRTY(1)"); }

  // Date, kind, quantity, price, stock, value of every card line.
  std::vector<FbRow> Lines() {
    // Ordering by ID shows the lines in the order the procedure wrote them, which is part of what
    // the tests check when several lines share a date.
    return db.Rows(
        "SELECT CAST(EVENT_DATE AS VARCHAR(10)), TYPEOF, QTY, PRET_ACHIZITIE, STOCK, VALOARE_ACHIZITIE_STOCK "
        "FROM FD_MATERIALSEMINAL_ITEMS WHERE IDTAUR = 1 ORDER BY ID");
  }
  // TYPEOF is 1 for a receipt layer and 3 for an inventory surplus, and IDLINK is the source
  // document's number. QTY keeps the original size while REMAIN falls as exits consume the layer.
  std::vector<FbRow> Layers() {
    return db.Rows("SELECT TYPEOF, IDLINK, QTY, REMAIN FROM STACK_MATERIAL_SEMINAL WHERE IDTAUR = 1 ORDER BY ID");
  }
  // Read from the separate stock table, so a test also proves that a recompute carries the card's
  // last stock over to it.
  FbValue Stock() { return db.Scalar("SELECT STOC FROM STOCURI_TAUR WHERE IDTAUR = 1"); }
};

TEST_F(SemenCard, ExitTakesTheOldestLayersFirstAtTheirPrices) {
  Receipt(1, "2024-03-01", 10, "5.00");
  Receipt(2, "2024-03-02", 10, "7.00");
  Mating(1, "2024-03-03", 15);
  Recompute(1);

  // The exit of 15 is split by layer: 10 at 5.00 bring the value from 120 to 70, then 5 at 7.00
  // bring it to 35. Each part is a card line with its own running stock.
  EXPECT_EQ(Lines(), Table({{"2024-03-01", "1", "10", "5.00", "10", "50.00"},
                            {"2024-03-02", "1", "10", "7.00", "20", "120.00"},
                            {"2024-03-03", "2", "-10", "5.00", "10", "70.00"},
                            {"2024-03-03", "2", "-5", "7.00", "5", "35.00"}}));
  // The 5 straws left in the second layer at 7.00 make the 35.00 on the last card line.
  EXPECT_EQ(Layers(), Table({{"1", "1", "10", "0"}, {"1", "2", "10", "5"}}));
  EXPECT_EQ(Stock(), "5");
  // A recompute clears the dirty mark and moves LASTDATA_OK to the date of the last movement.
  EXPECT_EQ(db.Rows("SELECT ISDIRTY, CAST(LASTDATA_OK AS VARCHAR(10)) FROM FD_MATERIALSEMINAL WHERE IDTAUR = 1"),
            Table({{"0", "2024-03-03"}}));
  // Row 3 is the first part of the split exit. It names both the mating that used the straws and
  // the receipt they were bought on.
  EXPECT_EQ(db.Rows("SELECT DETALII_DOCUMENT, DETALII_ACHIZITIE FROM FD_MATERIALSEMINAL_ITEMS "
                    "WHERE IDTAUR = 1 ORDER BY ID ROWS 3 TO 3"),
            Table({{"Iesire monta la animalul RO-VACA din data 2024-03-03",
                    "Intrare cu factura nr F1 din data 2024-03-01"}}));
  // The document text of a receipt has no "nr" before the invoice number, unlike the purchase text
  // of an exit, so the two formats are checked separately.
  EXPECT_EQ(db.Scalar("SELECT DETALII_DOCUMENT FROM FD_MATERIALSEMINAL_ITEMS WHERE IDTAUR = 1 ORDER BY ID ROWS 1"),
            "Intrare cu factura F1 din data 2024-03-01");
}

TEST_F(SemenCard, ReceiptAndInventorySurplusOfOneDayMakeTwoLayersReceiptFirst) {
  // The inventory is recorded first and has the lower id, so the receipt-first result cannot come
  // from insertion order or document number.
  Inventory(5, "2024-03-01", 0, 4, "6.00");
  Receipt(9, "2024-03-01", 3, "5.00");
  Inventory(6, "2024-03-10", 7, 5, "0");  // shortfall of 2 takes the receipt's straws
  Recompute(1);

  EXPECT_EQ(Layers(), Table({{"1", "9", "3", "1"}, {"3", "5", "4", "4"}}));
  // The value runs 3 x 5 = 15, then + 4 x 6 = 39, then - 2 x 5 = 29. The shortfall carries the
  // receipt layer's price, not the 0 given on the inventory.
  EXPECT_EQ(Lines(), Table({{"2024-03-01", "1", "3", "5.00", "3", "15.00"},
                            {"2024-03-01", "3", "4", "6.00", "7", "39.00"},
                            {"2024-03-10", "3", "-2", "5.00", "5", "29.00"}}));
  // Both inventories have kind 3 on the card; the direction shows in the sign of the quantity and
  // in the text, "Intrare" for a surplus and "Iesire" for a shortfall.
  EXPECT_EQ(db.Rows("SELECT DETALII_DOCUMENT FROM FD_MATERIALSEMINAL_ITEMS WHERE IDTAUR = 1 AND TYPEOF = 3 "
                    "ORDER BY ID"),
            Table({{"Intrare prin inventar 5 din data 2024-03-01"}, {"Iesire prin inventar 6 din data 2024-03-10"}}));
}

// An exit larger than the stock spreads over every layer, however many, and
// records the straws no layer covers at price 0 as "Lipsa Stoc".
TEST_F(SemenCard, ExitOverManyLayersKeepsEveryStraw) {
  // Twelve layers of one straw each; the day is padded to two digits to form a valid ISO date.
  for (int i = 1; i <= 12; ++i) Receipt(i, "2024-01-" + std::string(i < 10 ? "0" : "") + std::to_string(i), 1, "2.00");
  Mating(1, "2024-02-01", 14);
  Mating(2, "2024-02-02", 0);  // no exit line: no card line
  Recompute(1);

  auto exits = db.Rows(
      "SELECT COUNT(*), SUM(QTY), MIN(STOCK) FROM FD_MATERIALSEMINAL_ITEMS WHERE IDTAUR = 1 AND TYPEOF = 2");
  // Twelve lines of one straw plus one line for the 2 uncovered straws make 13 lines. They sum to
  // -14, and the lowest stock is 12 - 14 = -2.
  EXPECT_EQ(exits, Table({{"13", "-14", "-2"}}));
  EXPECT_EQ(db.Rows("SELECT QTY, PRET_ACHIZITIE, STOCK, VALOARE_ACHIZITIE_STOCK, DETALII_ACHIZITIE "
                    "FROM FD_MATERIALSEMINAL_ITEMS WHERE IDTAUR = 1 ORDER BY ID DESC ROWS 1"),
            Table({{"-2", "0.00", "-2", "0.00", "Lipsa Stoc"}}));
  EXPECT_EQ(Stock(), "-2");
  // Layers stop at 0 and never carry the shortage; the negative amount exists only on the card and
  // in the stock row.
  EXPECT_EQ(db.Scalar("SELECT SUM(REMAIN) FROM STACK_MATERIAL_SEMINAL WHERE IDTAUR = 1"), "0");
  // The second mating adds no card line, yet its date still becomes LASTDATA_OK.
  EXPECT_EQ(db.Scalar("SELECT CAST(LASTDATA_OK AS VARCHAR(10)) FROM FD_MATERIALSEMINAL WHERE IDTAUR = 1"),
            "2024-02-02");
}

// An incremental recompute gives the card and layers a full one would give:
// the exits it replays do not take their straws a second time, and a mating
// recorded late (dated before the card's last recompute) is not lost.
TEST_F(SemenCard, IncrementalRecomputeMatchesAFullOne) {
  Receipt(1, "2024-03-01", 10, "5.00");
  Receipt(2, "2024-03-05", 10, "7.00");
  Mating(1, "2024-03-06", 4);
  Recompute(1);

  // Dated after the first recompute's last movement, this is the plain case of appending to a
  // card.
  Mating(2, "2024-03-08", 3);
  MarkDirty();
  Recompute(0);
  // The first layer holds 10 - 4 - 3 = 3. Taking the earlier exit of 4 again during the replay
  // would leave less.
  EXPECT_EQ(Layers(), Table({{"1", "1", "10", "3"}, {"1", "2", "10", "10"}}));
  EXPECT_EQ(Stock(), "13");

  // The previous recompute moved LASTDATA_OK past this date, so a replay that began strictly at
  // LASTDATA_OK would miss the mating.
  Mating(3, "2024-03-02", 2);  // before LASTDATA_OK
  MarkDirty();
  Recompute(0);
  EXPECT_EQ(Stock(), "11");
  // Both results are copied now because the full recompute below rewrites the same tables.
  const auto lateIncremental = Lines();
  const auto lateLayers = Layers();
  Recompute(1);
  EXPECT_EQ(lateIncremental, Lines());
  EXPECT_EQ(lateLayers, Layers());
  // The late exit appears in date order and the later lines are recalculated: 50 - 10 = 40, + 70 =
  // 110, - 20 = 90, - 15 = 75. That equals 1 straw at 5.00 plus 10 at 7.00.
  EXPECT_EQ(Lines(), Table({{"2024-03-01", "1", "10", "5.00", "10", "50.00"},
                            {"2024-03-02", "2", "-2", "5.00", "8", "40.00"},
                            {"2024-03-05", "1", "10", "7.00", "18", "110.00"},
                            {"2024-03-06", "2", "-4", "5.00", "14", "90.00"},
                            {"2024-03-08", "2", "-3", "5.00", "11", "75.00"}}));
}

TEST_F(SemenCard, CleanCardIsLeftAloneUnlessForced) {
  Receipt(1, "2024-03-01", 10, "5.00");
  Recompute(1);
  Mating(1, "2024-03-02", 4);
  // Clearing the mark by hand leaves a card that is out of date but claims to be clean, which
  // shows that the incremental recompute relies on the mark alone.
  db.Execute("UPDATE FD_MATERIALSEMINAL SET ISDIRTY = 0 WHERE IDTAUR = 1");  // as if nothing had marked it
  Recompute(0);
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Stock(), "10");
  // The forced recompute ignores the mark and picks up the mating: 10 - 4 = 6.
  Recompute(1);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Stock(), "6");
}

TEST_F(SemenCard, OpenDocumentsDoNotMoveTheStock) {
  Receipt(1, "2024-03-01", 10, "5.00", /*closed=*/false);
  Recompute(1);
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Layers().empty());
  EXPECT_EQ(Stock(), "0");
  // A recompute that finds no movements still cleans the card; LASTDATA_OK stays NULL because
  // there is no date to take.
  EXPECT_EQ(db.Rows("SELECT ISDIRTY, LASTDATA_OK FROM FD_MATERIALSEMINAL WHERE IDTAUR = 1"), Table({{"0", nullptr}}));
}

TEST_F(SemenCard, DirtyMarkCreatesAMissingCardAndIgnoresUnknownBulls) {
  // With the card gone, the first mark has to create it. NULL and the unknown bull 999 must
  // neither fail nor add rows.
  db.Execute("DELETE FROM FD_MATERIALSEMINAL");
  MarkDirty();
  db.Execute("EXECUTE PROCEDURE SET_FD_MS_DIRTY(NULL)");
  db.Execute("EXECUTE PROCEDURE SET_FD_MS_DIRTY(999)");
  EXPECT_EQ(db.Rows("SELECT IDTAUR, ISDIRTY FROM FD_MATERIALSEMINAL"), Table({{"1", "1"}}));
  // Marking an existing card sets only ISDIRTY and keeps LASTDATA_OK.
  db.Execute("UPDATE FD_MATERIALSEMINAL SET ISDIRTY = 0, LASTDATA_OK = '2024-01-01'");
  MarkDirty();
  EXPECT_EQ(db.Rows("SELECT ISDIRTY, CAST(LASTDATA_OK AS VARCHAR(10)) FROM FD_MATERIALSEMINAL"),
            Table({{"1", "2024-01-01"}}));
}

TEST_F(SemenCard, ConsumingMoreThanALayerHoldsFails) {
  Receipt(1, "2024-03-01", 3, "5.00");
  // Builds the layers without the card, so CONSUME_STACK_MS can be called directly on one of them.
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_STACK_MS(1)");
  // The layer's id is assigned by the database, so it is read back. The dereference needs the
  // layer to exist, which the closed receipt provides.
  const std::string id = *db.Scalar("SELECT ID FROM STACK_MATERIAL_SEMINAL WHERE IDTAUR = 1");
  // Taking 4 from a layer of 3 must raise the error rather than leave REMAIN at -1.
  EXPECT_NE(db.ErrorOf("EXECUTE PROCEDURE CONSUME_STACK_MS(" + id + ", 4)")
                .find("Eroare Tehnica! Stocul ramas pentru taurul selectat nu poate fi negativ."),
            std::string::npos);
  EXPECT_NE(db.ErrorOf("EXECUTE PROCEDURE CONSUME_STACK_MS(-5, 1)")
                .find("Nu s-a regasit inregistrarea din stiva de material seminal cu ID-ul -5."),
            std::string::npos);
  // Taking exactly what is left is allowed. It succeeds only if the refused call above consumed
  // nothing.
  db.Execute("EXECUTE PROCEDURE CONSUME_STACK_MS(" + id + ", 3)");
  EXPECT_EQ(Layers(), Table({{"1", "1", "3", "0"}}));
}

TEST_F(SemenCard, StockAtADateSignsEachMovement) {
  Receipt(1, "2024-03-01", 10, "5.00");
  // An open receipt of 50 that must not show up in any of the sums below.
  Receipt(2, "2024-03-01", 50, "5.00", /*closed=*/false);
  Inventory(3, "2024-03-03", 10, 12, "5.00");
  Mating(1, "2024-03-04", 2);
  Inventory(4, "2024-03-05", 10, 9, "0");
  const std::string sql =
      "SELECT TYPEOF, SUM(CANTITATESIGN) FROM GETSTOC_MS_BYIDTAURBYDATE(1, '%D') GROUP BY TYPEOF ORDER BY TYPEOF";
  // Each call fills the date into a fresh copy of the query, so the %D placeholder remains for the
  // next one.
  auto at = [&](const std::string& d) { return db.Rows(std::string(sql).replace(sql.find("%D"), 2, d)); };
  EXPECT_EQ(at("2024-02-28"), Table({}));
  // The given day counts in full: the inventory closed at 12:00 on 3 March is already included.
  EXPECT_EQ(at("2024-03-03"), Table({{"1", "10"}, {"2", "2"}}));
  // The kinds differ from the card's: 1 is a receipt, 2 an inventory surplus, 3 a shortfall and 4
  // a mating. The signed sum is 10 + 2 - 1 - 2 = 9.
  EXPECT_EQ(at("2024-03-05"), Table({{"1", "10"}, {"2", "2"}, {"3", "-1"}, {"4", "-2"}}));
  EXPECT_EQ(db.Scalar("SELECT SUM(CANTITATESIGN) FROM GETSTOC_MS_BYIDTAURBYDATE(1, '2024-03-05')"), "9");
}


// Feed: product 1 is bought; product 2 is made by a transformation from
// product 1 and fed through its recipe (unit weight 1.25 per animal).
class FeedCard : public FarmDbTest {
 protected:
  // The rows follow their references: products, then the recipe for product 2, its history
  // version, and the feeding setup that uses it. Feeding lines later point to all three with id 1.
  FeedCard() {
    InsertOperator();
    db.Execute("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (1, 'Porumb', 'p-1')");
    db.Execute("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (2, 'Amestec', 'p-2')");
    db.Execute(
        "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, UNIT_WEIGHT, ISPUBLISHED, IDGLOBAL, IDOPERATOR_INSERT, "
        "IDOPERATOR_UPDATE) VALUES (1, 2, 1.25, 1, 'rp-1', 1, 1)");
    db.Execute(
        "INSERT INTO RETETE_PRODUSE_HISTORY (ID, IDRETETA, IDPRODUS, UNIT_WEIGHT, RETETA_VERSION, IDGLOBAL, "
        "IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (1, 1, 2, 1.25, 1, 'rph-1', 1, 1)");
    db.Execute("INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDGLOBAL) VALUES (1, 1, 0, 'af-1')");
  }

  // The line is always for product 1. Quantity and price are passed as text so that the decimals
  // reach the SQL exactly as the test wrote them.
  void Receipt(int id, const std::string& date, const std::string& qty, const std::string& price) {
    const std::string s = std::to_string(id);
    db.Execute("INSERT INTO INTRARI_PRODUSE (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL) VALUES (" + s +
               ", 'FP" + s + "', " + Q(date) + ", " + Q(date) + ", 'ip-" + s + "')");
    db.Execute("INSERT INTO INTRARIITEMS_PRODUSE (ID, IDINTRARE, IDPRODUS, CANTITATE, PRET_ACHIZITIE, IDGLOBAL) "
               "VALUES (" + s + ", " + s + ", 1, " + qty + ", " + price + ", 'iip-" + s + "')");
  }
  // Transformation: `used` of product 1 into `made` of product 2.
  void Transformation(int id, const std::string& date, const std::string& used, const std::string& made) {
    // Both items hang on one transformation: TYPEOF 2 is the product used and TYPEOF 1 the product
    // made. Their ids are id * 10 + 1 and + 2, so transformation 1 gets 11 and 12, and
    // transformation 2 gets 21 and 22 without a clash.
    const std::string s = std::to_string(id);
    db.Execute("INSERT INTO RETETE_TRANSFORMARI (ID, NAME, QTY_RATII, EVENT_DATE, IDGLOBAL, IDOPERATOR_INSERT, "
               "IDOPERATOR_UPDATE) VALUES (" + s + ", 'T" + s + "', 1, " + Q(date) + ", 'rt-" + s + "', 1, 1)");
    const char* item =
        "INSERT INTO RETETE_TRANSFORMARI_ITEMS (ID, IDTRANSFORMARE, TYPEOF, IDPRODUS, QTY, IDGLOBAL, "
        "IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (";
    db.Execute(item + std::to_string(id * 10 + 1) + ", " + s + ", 2, 1, " + used + ", 'rti-" + s + "-2', 1, 1)");
    db.Execute(item + std::to_string(id * 10 + 2) + ", " + s + ", 1, 2, " + made + ", 'rti-" + s + "-1', 1, 1)");
  }
  void Feeding(int id, const std::string& date, int animals) {
    // Only the number of animals is stored; the quantity fed comes from the recipe's unit weight,
    // so 3 animals take 3 x 1.25 = 3.750.
    const std::string s = std::to_string(id);
    db.Execute("INSERT INTO FURAJARE_EFECTIVA (ID, EVENT_DATE, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) "
               "VALUES (" + s + ", " + Q(date) + ", 'fe-" + s + "', 1, 1)");
    db.Execute(
        "INSERT INTO FURAJARE_EFECTIVA_ITEMS (ID, IDFURAJARE, IDADMINISTRARE, IDRETETA, IDRETETA_HISTORY, "
        "COUNT_ANIMALE, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (" + s + ", " + s + ", 1, 1, 1, " +
        std::to_string(animals) + ", 'fei-" + s + "', 1, 1)");
  }
  // Kinds on the feed card are 1 for a receipt, 2 for a transformation's output, 10 for feeding
  // and 11 for what a transformation used.
  std::vector<FbRow> Lines(int product) {
    return db.Rows(
        "SELECT CAST(EVENT_DATE AS VARCHAR(10)), TYPEOF, QTY, PRET_ACHIZITIE, STOCK, VALOARE_ACHIZITIE_STOCK, "
        "DETALII_ACHIZITIE FROM FD_PRODUSE_ITEMS WHERE IDPRODUS = " + std::to_string(product) + " ORDER BY ID");
  }
  FbValue Stock(int product) {
    return db.Scalar("SELECT STOC FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(product));
  }
};

TEST_F(FeedCard, MovementsKeepTheirDecimals) {
  Receipt(1, "2024-03-01", "10.5", "2.00");
  Transformation(1, "2024-03-02", "2.25", "4");
  Feeding(1, "2024-03-03", 3);
  // Each call rebuilds the card of one product, so the transformation, which touches both, needs
  // two calls.
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_FD_PRODUSE(1, 1)");
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_FD_PRODUSE(2, 1)");

  // Product 1 keeps 10.5 - 2.25 = 8.25, worth 16.50 at 2.00. The exit line names the receipt its
  // layer came from.
  EXPECT_EQ(Lines(1), Table({{"2024-03-01", "1", "10.500", "2.00", "10.500", "21.00", nullptr},
                             {"2024-03-02", "11", "-2.250", "2.00", "8.250", "16.50",
                              "Intrare cu factura nr FP1 din data 2024-03-01"}}));
  // A product made by transformation has no purchase price, so its price is NULL and its stock
  // value 0.00. The stock is 4 - 3 x 1.25 = 0.25.
  EXPECT_EQ(Lines(2), Table({{"2024-03-02", "2", "4.000", nullptr, "4.000", "0.00", nullptr},
                             {"2024-03-03", "10", "-3.750", nullptr, "0.250", "0.00", nullptr}}));
  EXPECT_EQ(db.Rows("SELECT IDPRODUS, TYPEOF, QTY, REMAIN FROM STACK_PRODUSE ORDER BY IDPRODUS, ID"),
            Table({{"1", "1", "10.500", "8.250"}, {"2", "2", "4.000", "0.250"}}));
  EXPECT_EQ(Stock(1), "8.250");
  EXPECT_EQ(Stock(2), "0.250");
  EXPECT_EQ(db.Rows("SELECT DETALII_DOCUMENT FROM FD_PRODUSE_ITEMS ORDER BY IDPRODUS, ID"),
            Table({{"Intrare cu factura FP1 din data 2024-03-01"},
                   {"Iesire transformare din data 2024-03-02"},
                   {"Intrare transformare din data 2024-03-02"},
                   {"Iesire furajare din data 2024-03-03"}}));
  EXPECT_EQ(db.Rows("SELECT IDPRODUS, ISDIRTY, CAST(LASTDATA_OK AS VARCHAR(10)) FROM FD_PRODUSE ORDER BY IDPRODUS"),
            Table({{"1", "0", "2024-03-02"}, {"2", "0", "2024-03-03"}}));
}

TEST_F(FeedCard, ShortageIsRecordedAsLipsaStoc) {
  // Nothing is taken from product 1, so no receipt is needed and the test concerns product 2
  // alone.
  Transformation(1, "2024-03-02", "0", "4");
  Feeding(1, "2024-03-03", 4);  // 5.000 wanted, 4.000 in stock
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_FD_PRODUSE(2, 1)");
  // The exit splits into the 4 the layer covers and a missing 1. The covered part has the layer's
  // NULL price, while the shortage has price 0.00 and the text "LIPSA STOC", in capitals unlike on
  // the semen card.
  EXPECT_EQ(Lines(2), Table({{"2024-03-02", "2", "4.000", nullptr, "4.000", "0.00", nullptr},
                             {"2024-03-03", "10", "-4.000", nullptr, "0.000", "0.00", nullptr},
                             {"2024-03-03", "10", "-1.000", "0.00", "-1.000", "0.00", "LIPSA STOC"}}));
  EXPECT_EQ(Stock(2), "-1.000");
}

// The program marks a card dirty from the date of the document it touched;
// the layers are consumed once, and a change before that date is not lost.
TEST_F(FeedCard, IncrementalRecomputeFromTheMarkedDate) {
  Receipt(1, "2024-03-01", "10", "2.00");
  Transformation(1, "2024-03-05", "3", "1");
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_FD_PRODUSE(1, 1)");
  Transformation(2, "2024-03-06", "1.5", "1");
  // The mark is set by hand, with LASTDATA_OK at the date of the new transformation.
  db.Execute("UPDATE FD_PRODUSE SET ISDIRTY = 1, LASTDATA_OK = '2024-03-06' WHERE IDPRODUS = 1");
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_FD_PRODUSE(1, 0)");
  // The stock is 10 - 3 - 1.5 = 5.5. Consuming the first transformation again would leave the
  // layer checked below at 2.5.
  EXPECT_EQ(Stock(1), "5.500");
  EXPECT_EQ(db.Scalar("SELECT REMAIN FROM STACK_PRODUSE WHERE IDPRODUS = 1"), "5.500");

  Receipt(2, "2024-03-02", "1", "4.00");  // dated before the mark
  db.Execute("UPDATE FD_PRODUSE SET ISDIRTY = 1, LASTDATA_OK = '2024-03-06' WHERE IDPRODUS = 1");
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_FD_PRODUSE(1, 0)");
  // Copied before the full recompute replaces the lines it is compared with.
  const auto incremental = Lines(1);
  EXPECT_EQ(Stock(1), "6.500");
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_FD_PRODUSE(1, 1)");
  EXPECT_EQ(incremental, Lines(1));
  // The late receipt adds a second layer that stays whole, because the older layer still covers
  // both transformations.
  EXPECT_EQ(db.Rows("SELECT QTY, REMAIN FROM STACK_PRODUSE WHERE IDPRODUS = 1 ORDER BY ID"),
            Table({{"10.000", "5.500"}, {"1.000", "1.000"}}));
}

TEST_F(FeedCard, StockAtADate) {
  Receipt(1, "2024-03-01", "10.5", "2.00");
  Transformation(1, "2024-03-02", "2.25", "4");
  Feeding(1, "2024-03-03", 3);
  // Sums the signed movements up to a date. No card is recomputed in this test, so the figures do
  // not depend on a prior RECOMPUTE_FD_PRODUSE call.
  const auto sum = [&](int product, const std::string& date) {
    return db.Scalar("SELECT SUM(CANTITATESIGN) FROM GETSTOC_PRODUS_BYIDPRODUSBYDATE(" + std::to_string(product) +
                     ", '" + date + "')");
  };
  // SUM over no rows is NULL, not 0, so a date before the first movement gives an empty value.
  EXPECT_EQ(sum(1, "2024-02-29"), std::nullopt);
  EXPECT_EQ(sum(1, "2024-03-01"), "10.500");
  EXPECT_EQ(sum(1, "2024-03-02"), "8.250");
  EXPECT_EQ(sum(2, "2024-03-02"), "4.000");
  EXPECT_EQ(sum(2, "2024-03-03"), "0.250");
}

// Medicines: receipts of 6 (batch A) and 8 (batch B), an exit of 10, then an
// inventory that finds 3 missing.
class MedicineBatches : public FarmDbTest {
 protected:
  // The book quantity 4 of the inventory is 6 + 8 - 10, and the count of 1 leaves 3 to write off.
  // Medicine 2 has its own receipt and a line on the same exit, to show whether a recompute of
  // medicine 1 stays within it.
  MedicineBatches() {
    db.Execute("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (1, 'Penicilina', 'med-1')");
    db.Execute("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (2, 'Oxitetraciclina', 'med-2')");
    Receipt(1, 1, "2024-03-01", "6", "A");
    Receipt(2, 1, "2024-03-02", "8", "B");
    Receipt(3, 2, "2024-03-02", "5", "C");
    db.Execute("INSERT INTO IESIRI_MEDICAMENTE (ID, DATAIESIRE, DATAINCHIDERII, IDGLOBAL) "
               "VALUES (1, '2024-03-05', '2024-03-05', 'ie-1')");
    db.Execute("INSERT INTO IESIRIITEMS_MEDICAMENTE (ID, IDIESIRE, IDMEDICAMENT, CANTITATE, IDGLOBAL) "
               "VALUES (1, 1, 1, 10, 'iie-1')");
    db.Execute("INSERT INTO IESIRIITEMS_MEDICAMENTE (ID, IDIESIRE, IDMEDICAMENT, CANTITATE, IDGLOBAL) "
               "VALUES (2, 1, 2, 1, 'iie-2')");
    db.Execute("INSERT INTO INVENTAR_MEDICAMENTE (ID, NRINVENTAR, DATAINCHIDERII, IDGLOBAL) "
               "VALUES (1, 1, '2024-03-06', 'inv-1')");
    db.Execute("INSERT INTO INVENTARITEMS_MEDICAMENTE (ID, IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC, IDGLOBAL) "
               "VALUES (1, 1, 1, 4, 1, 'iinv-1')");
  }
  // Receipt and line share the id, so IDINTRARE_ITEM in the batch rows equals the number given
  // here.
  void Receipt(int id, int medicine, const std::string& date, const std::string& qty, const std::string& lot) {
    const std::string s = std::to_string(id);
    db.Execute("INSERT INTO INTRARI_MEDICAMENTE (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL) VALUES (" +
               s + ", 'FM" + s + "', " + Q(date) + ", " + Q(date) + ", 'im-" + s + "')");
    db.Execute(
        "INSERT INTO INTRARIITEMS_MEDICAMENTE (ID, IDINTRARE, IDMEDICAMENT, CANTITATE, LOT, DATAEXPIRARE, IDGLOBAL) "
        "VALUES (" + s + ", " + s + ", " + std::to_string(medicine) + ", " + qty + ", " + Q(lot) +
        ", '2026-01-01', 'iim-" + s + "')");
  }
  // Each row is the part of an exit line taken from one batch, so an exit over two batches gives
  // two rows with the same IDIESIRE_ITEM.
  std::vector<FbRow> ExitBatches() {
    return db.Rows("SELECT IDMEDICAMENT, IDIESIRE_ITEM, CANTITATE, IDINTRARE_ITEM, IDINVENTAR_ITEM, LOT "
                   "FROM IESIRIITEMS_MEDICAMENTE_LOT ORDER BY IDMEDICAMENT, ID");
  }
  std::vector<FbRow> InventoryBatches() {
    return db.Rows("SELECT IDMEDICAMENT, IDINV_ITEM, CANTITATE, IDINTRARE_ITEM, LOT "
                   "FROM INVENTARITEMS_MEDICAMENTE_LOT ORDER BY ID");
  }
};

TEST_F(MedicineBatches, BatchesGoFirstInFirstOut) {
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_MEDICAMENTE_IESIRI(1)");
  // The exit of 10 empties batch A and takes 4 of B's 8. Medicine 2 has no rows yet because only
  // medicine 1 was recomputed.
  EXPECT_EQ(ExitBatches(), Table({{"1", "1", "6.000", "1", nullptr, "A"}, {"1", "1", "4.000", "2", nullptr, "B"}}));
  // The inventory comes after the exit, so its 3 missing units come out of the 4 left in batch B.
  EXPECT_EQ(InventoryBatches(), Table({{"1", "1", "3.000", "2", "B"}}));

  // Recomputing starts over; -1 covers every medicine.
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_MEDICAMENTE_IESIRI(-1)");
  // Medicine 1 still has two rows after the second run, so the earlier batch rows were replaced
  // and not added to.
  EXPECT_EQ(ExitBatches(), Table({{"1", "1", "6.000", "1", nullptr, "A"},
                                  {"1", "1", "4.000", "2", nullptr, "B"},
                                  {"2", "2", "1.000", "3", nullptr, "C"}}));
  EXPECT_EQ(InventoryBatches().size(), 1u);
}

TEST_F(MedicineBatches, OpenDocumentsAreLeftOut) {
  db.Execute("UPDATE INTRARI_MEDICAMENTE SET DATAINCHIDERII = NULL WHERE ID = 1");
  // Opening the exit removes its lines for both medicines, and with receipt 1 open, batch B is the
  // only source left for medicine 1.
  db.Execute("UPDATE IESIRI_MEDICAMENTE SET DATAINCHIDERII = NULL WHERE ID = 1");
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_MEDICAMENTE_IESIRI(1)");
  EXPECT_TRUE(ExitBatches().empty());
  EXPECT_EQ(InventoryBatches(), Table({{"1", "1", "3.000", "2", "B"}}));
  // Incoming lines are listed with their full received quantity, 8.000, even though the inventory
  // has taken 3 of them.
  EXPECT_EQ(db.Rows("SELECT TYPEOF, IDITEM, CANTITATE FROM GETINTRARIITEMS_BYMEDICAMENT(1)"),
            Table({{"1", "2", "8.000"}}));
}

TEST_F(MedicineBatches, StockRowAddsSignedQuantities) {
  // With the table empty, the first call has to insert the row and the second to update it: 10.5 -
  // 2.25 = 8.25.
  db.Execute("DELETE FROM STOCURI_MEDICAMENTE");
  db.Execute("EXECUTE PROCEDURE INSERTUPDATE_STOCURI_MEDICAMENT(1, 10.5)");
  db.Execute("EXECUTE PROCEDURE INSERTUPDATE_STOCURI_MEDICAMENT(1, -2.25)");
  EXPECT_EQ(db.Rows("SELECT IDMEDICAMENT, STOC FROM STOCURI_MEDICAMENTE"), Table({{"1", "8.250"}}));
  // The stock at a date does not follow the stock row, which says 8.250 here: it is 14 - 10 = 4
  // after the exit and 1 once the inventory of 6 March counts.
  EXPECT_EQ(db.Scalar("SELECT SUM(CANTITATESIGN) FROM GETSTOC_MED_BYIDMED_BYDATE(1, '2024-03-05')"), "4.000");
  EXPECT_EQ(db.Scalar("SELECT SUM(CANTITATESIGN) FROM GETSTOC_MED_BYIDMED_BYDATE(1, '2024-03-06')"), "1.000");
}

}  // namespace
