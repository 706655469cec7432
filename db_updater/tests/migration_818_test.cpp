// Step 818 on a database with management documents: the computed data is
// emptied, every exit without a source gets the receipt its lines match
// (nearest date, lower id, unused first; services only in the third pass),
// unsourced service lines are listed and deleted, and every closed document
// is queued for the recomputation.
#include <gtest/gtest.h>

#include "db/fresh_farm_db.h"
#include "db_updater/tests/updater_test_support.h"
#include "db_updater/upgrade_steps.h"

namespace bovaris::testing {
namespace {

class Migration818 : public ::testing::Test {
 protected:
  Migration818() : dir("upd_818"), database(Version800Database(dir.Path())) {
    TUpdaterUnderTest first(database);
    first.dm.steps = UpgradeSteps();
    first.dm.steps.pop_back();  // up to 817
    first.dm.UpdateStructure();
    EXPECT_EQ(DBVersionOf(database), 817) << first.Joined();
    db = std::make_unique<FbTestClient>(database);
    db->Execute("UPDATE HOME SET UPDATEPROGRESS = 0");
    for (const auto& [id, name] : {std::pair{1001, "Transport"}, {1002, "Consultanta"}, {1003, "Reparatie"}})
      db->Execute(
          "INSERT INTO PRODUCTS (ID, NAME, PRODUCT_TYPEOF, IDUM, IDVAT, VAT_PERCENT, VAT_LETTER, "
          "PRICE_TYPEOF, "
          "PRICE_WITH_VAT, PRICE_NO_VAT, DISCOUNT_TYPEOF, PRICE_DISCOUNTED_WITH_VAT, "
          "PRICE_DISCOUNTED_NO_VAT, "
          "IDUSER_CREATED) VALUES (" +
          std::to_string(id) + ", '" + name +
          "', 2, 1, 1, 21, 'A', 1, 1, 0.82645, "
          "0, 1, 0.82645, 1)");
  }

  void Receipt(int aId, const char* aExtDate, std::initializer_list<std::pair<int, const char*>> aLines,
               bool aClosed = true) {
    db->Execute(
        std::string(
            "INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, EXT_DOC_TYPEOF, EXT_DOC_DATE, "
            "EXT_DOC_NUMBER, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED, EVENT_CLOSED) VALUES (") +
        std::to_string(aId) + ", 1, 1, 1, '" + aExtDate + "', 'F" + std::to_string(aId) + "', '" + aExtDate +
        "', 'R" + std::to_string(aId) + "', 1, " + (aClosed ? "CURRENT_TIMESTAMP" : "NULL") + ")");
    for (const auto& [product, qty] : aLines)
      db->Execute(
          "INSERT INTO MANAGEMENT_INTRARI_ITEMS (IDINTRARE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, "
          "SALE_IDVAT, "
          "SALE_VAT_PERCENT, SALE_VAT_LETTER, ACQ_IDVAT, ACQ_VAT_PERCENT, ACQ_VAT_LETTER, QTY_SCRIPTIC, "
          "QTY_FAPTIC, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT, ACQ_PRICE_NO_VAT, "
          "IDUSER_CREATED) SELECT " +
          std::to_string(aId) +
          ", P.ID, P.NAME, P.PRODUCT_TYPEOF, 1, 1, 21, 'A', "
          "1, 21, 'A', " +
          qty + ", " + qty +
          ", 1, 2, 1.65289, 1.5, 1 FROM PRODUCTS P WHERE P.ID = " + std::to_string(product));
  }

  void Exit(int aId, const char* aDate, std::initializer_list<std::pair<int, const char*>> aLines,
            const char* aClosed = "CURRENT_TIMESTAMP", const char* aDeleted = "NULL") {
    db->Execute(
        std::string(
            "INSERT INTO MANAGEMENT_IESIRI (ID, TYPEOF, IDDOCUMENT_TYPEOF, INT_DOC_DATE, INT_DOC_NUMBER, "
            "IDUSER_CREATED, EVENT_CLOSED, EVENT_DELETED) VALUES (") +
        std::to_string(aId) + ", 32, 8, '" + aDate + "', 'C" + std::to_string(aId) + "', 1, " + aClosed +
        ", " + aDeleted + ")");
    for (const auto& [product, qty] : aLines)
      db->Execute(
          "INSERT INTO MANAGEMENT_IESIRI_ITEMS (IDIESIRE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, SALE_IDVAT, "
          "SALE_VAT_PERCENT, SALE_VAT_LETTER, QTY, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, "
          "SALE_PRICE_NO_VAT, "
          "IDUSER_CREATED) SELECT " +
          std::to_string(aId) + ", P.ID, P.NAME, P.PRODUCT_TYPEOF, 1, 1, 21, 'A', " + qty +
          ", 1, 2, 1.65289, 1 FROM PRODUCTS P WHERE P.ID = " + std::to_string(product));
  }

  // Runs step 818 on the documents entered.
  void Upgrade() {
    db.reset();
    u = std::make_unique<TUpdaterUnderTest>(database);
    u->dm.UpdateStructure();
    ASSERT_EQ(u->dm.errorCode, kResultSuccess) << u->Joined();
    db = std::make_unique<FbTestClient>(database);
  }

  FbValue SourceOf(int aExit) {
    return db->Scalar("SELECT ID_DOCUMENT_SOURCE FROM MANAGEMENT_IESIRI WHERE ID = " + std::to_string(aExit));
  }
  // The receipt line of each line of the exit, in line order ("-" for none).
  std::string LineSourcesOf(int aExit) {
    std::string out;
    for (const FbRow& r :
         db->Rows("SELECT EI.IDPRODUCT, RI.IDINTRARE, RI.IDPRODUCT FROM MANAGEMENT_IESIRI_ITEMS EI "
                  "LEFT JOIN MANAGEMENT_INTRARI_ITEMS RI ON RI.ID = EI.ID_ITEM_SOURCE WHERE EI.IDIESIRE = " +
                  std::to_string(aExit) + " ORDER BY EI.ID"))
      out += (out.empty() ? "" : " ") + *r[0] + ":" + (r[1] ? *r[1] + "/" + *r[2] : std::string("-"));
    return out;
  }

  TempDir dir;
  std::string database;
  std::unique_ptr<FbTestClient> db;
  std::unique_ptr<TUpdaterUnderTest> u;
};

TEST_F(Migration818, ExitsTakeTheReceiptTheirLinesMatchByThePassesAndTheirOrder) {
  Receipt(1, "2024-03-01", {{2, "10"}});
  Receipt(2, "2024-03-08", {{2, "10"}});
  Receipt(3, "2024-05-01", {{3, "5"}, {1001, "1"}});
  Receipt(4, "2024-05-01", {{3, "5"}, {1001, "1"}});
  Receipt(5, "2024-06-01", {{1002, "2"}});
  Receipt(6, "2024-08-10", {{2, "4"}});
  // Nearest of two unused receipts (2 days against 9).
  Exit(11, "2024-03-10", {{2, "10"}});
  // The nearer receipt is taken by exit 11: the farther unused one.
  Exit(12, "2024-03-10", {{2, "10"}});
  // Two receipts at the same distance: the lower id.
  Exit(13, "2024-05-01", {{3, "5"}, {1001, "1"}});
  // Goods only, no receipt with a matching line: no source.
  Exit(14, "2024-07-01", {{3, "7"}});
  // A service and a goods line: pass 3 matches the service alone.
  Exit(15, "2024-06-05", {{1002, "2"}, {2, "3"}});
  // Only a receipt after the exit matches: pass 2.
  Exit(16, "2024-08-01", {{2, "4"}});
  // Deleted exits and exits without lines are left alone.
  Exit(17, "2024-03-10", {{2, "10"}}, "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP");
  Exit(18, "2024-03-10", {});
  Upgrade();

  EXPECT_EQ(SourceOf(11), "2");
  EXPECT_EQ(SourceOf(12), "1");
  EXPECT_EQ(SourceOf(13), "3");
  EXPECT_EQ(SourceOf(14), std::nullopt);
  EXPECT_EQ(SourceOf(15), "5");
  EXPECT_EQ(SourceOf(16), "6");
  EXPECT_EQ(SourceOf(17), std::nullopt);
  EXPECT_EQ(SourceOf(18), std::nullopt);
  EXPECT_EQ(LineSourcesOf(11), "2:2/2");
  EXPECT_EQ(LineSourcesOf(12), "2:1/2");
  EXPECT_EQ(LineSourcesOf(13), "3:3/3 1001:3/1001");
  EXPECT_EQ(LineSourcesOf(14), "3:-");
  EXPECT_EQ(LineSourcesOf(15), "1002:5/1002 2:-");
  EXPECT_EQ(LineSourcesOf(17), "2:-");
  EXPECT_EQ(u->Count("Nu exista servicii fara document sursa."), 1) << u->Joined();
}

TEST_F(Migration818, UnsourcedServiceLinesAreListedAndDeletedWithTheExitsTheyLeaveEmpty) {
  Receipt(1, "2024-03-01", {{2, "10"}});
  Exit(21, "2024-07-01", {{1003, "1"}});
  Exit(22, "2024-07-02", {{1003, "2.5"}, {2, "10"}});
  Upgrade();
  EXPECT_EQ(db->Rows("SELECT ID FROM MANAGEMENT_IESIRI ORDER BY ID"), (std::vector<FbRow>{{"22"}}));
  // Its goods line matches no receipt line on its own: no source.
  EXPECT_EQ(LineSourcesOf(22), "2:-");
  EXPECT_EQ(u->Count("Consum nr. C21 din 2024-07-01: Reparatie x 1 - sters (serviciu fara document sursa)"),
            1)
      << u->Joined();
  EXPECT_EQ(u->Count("Consum nr. C22 din 2024-07-02: Reparatie x 2.5 - sters (serviciu fara document sursa)"),
            1)
      << u->Joined();
  EXPECT_EQ(u->Count("Nu exista servicii fara document sursa."), 0);
}

TEST_F(Migration818, TheComputedDataIsEmptiedAndEveryClosedDocumentQueued) {
  Receipt(1, "2024-03-01", {{2, "10"}});
  Receipt(2, "2024-03-05", {{3, "4"}}, false);
  Exit(31, "2024-03-10", {{2, "6"}});
  Exit(32, "2024-03-11", {{2, "1"}}, "NULL");
  Exit(33, "2024-03-12", {{2, "1"}}, "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP");
  db->Execute("INSERT INTO STOCK_PRODUCTS (ID, IDPRODUCT, STOCK, ISREINITIALIZARE) VALUES (1, 2, 4, 1)");
  db->Execute(
      "INSERT INTO STOCK_PRODUCTS_ITEMS (IDSTOCK_PRODUCT, IDPRODUCT, IDLINK, TYPEOF_LINK, QTY) "
      "VALUES (1, 2, 1, 1, 10)");
  db->Execute("INSERT INTO PRODUCTS_ACQ_FD_ES_DIRTY (IDPRODUCT, EVENT_DATE) VALUES (3, '2020-01-01')");
  Upgrade();

  for (const char* table :
       {"MANAGEMENT_IESIRI_ITEMS_ACQ", "STACK_PRODUCTS", "FISA_DEPOZIT_ITEMS", "EVOLUTIE_STOC_ITEMS",
        "STOCK_PRODUCTS_ITEMS", "MANAGEMENT_RAPORT_GESTIUNE", "PRODUCTION_COST_SUMMARY"})
    EXPECT_EQ(db->Scalar(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  EXPECT_EQ(db->Rows("SELECT STOCK, ISREINITIALIZARE FROM STOCK_PRODUCTS"),
            (std::vector<FbRow>{{"0.000", "0"}}));
  // Receipts first, then exits, each in id order: the closed ones only,
  // the soft-deleted closed exit included.
  EXPECT_EQ(db->Rows("SELECT IDLINK, TYPEOF_LINK FROM STOCK_DIRTY_DOCUMENTS ORDER BY ID"),
            (std::vector<FbRow>{{"1", "1"}, {"31", "32"}, {"33", "32"}}));
  EXPECT_EQ(db->Rows("SELECT IDPRODUCT, EVENT_DATE FROM PRODUCTS_ACQ_FD_ES_DIRTY ORDER BY ID"),
            (std::vector<FbRow>{{"2", "2024-03-01"}, {"2", "2024-03-10"}, {"2", "2024-03-12"}}));
}

}  // namespace
}  // namespace bovaris::testing
