// Management stock and cost procedures: helpers, document totals, stock
// movements, FIFO values, warehouse card, stock evolution, queues and source
// checks. Expected figures are worked out by hand in the comments.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "db/tests/farm_db_fixture.h"
#include "db/tests/management_fixture.h"

using bovaris::testing::ExitDoc;
using bovaris::testing::ExitLine;
using bovaris::testing::FarmDbTest;
using bovaris::testing::FbRow;
using bovaris::testing::InsertExit;
using bovaris::testing::InsertExitLine;
using bovaris::testing::InsertManagementBaseRows;
using bovaris::testing::InsertReceipt;
using bovaris::testing::InsertReceiptLine;
using bovaris::testing::ReceiptDoc;
using bovaris::testing::ReceiptLine;
using bovaris::testing::Row;
using bovaris::testing::Table;

namespace {

// Shared base of the tests below. The supplier and products go in from the constructor, after
// FarmDbTest has set up db and before a derived fixture adds its own documents. Tests reuse ids
// such as 10 and 20 and expect generated ids to start at 1, so each one needs a database without
// rows from another.
class ManagementProcedures : public FarmDbTest {
 protected:
  ManagementProcedures() { InsertManagementBaseRows(db); }

  void Receipt(ReceiptDoc r) { InsertReceipt(db, r); }
  void RLine(ReceiptLine l) { InsertReceiptLine(db, l); }
  void Exit(ExitDoc e) { InsertExit(db, e); }
  void ELine(ExitLine l) { InsertExitLine(db, l); }
  // The arguments are part of the text. Results are dropped, so procedures whose rows matter are
  // read with a SELECT instead.
  void Call(const std::string& proc) { db.Execute("EXECUTE PROCEDURE " + proc); }
};

// ---------------------------------------------------------------------------
// Helpers

TEST_F(ManagementProcedures, SmallHelpersAnswerOneRow) {
  // Expected values are text, so the number of decimals is checked too: 5 for ACQ and SNV, 3 for
  // QTY, 2 for SWV, where 2.345 rounds up to 2.35. The date helpers ignore a null when the other
  // date is given. The VAT helper returns the trimmed upper-case text and its digits; null input
  // gives null text but empty digits.
  const std::vector<std::pair<std::string, FbRow>> cases = {
      {"GET_ZERO_OVER_NULL_DOMAIN_ACQ(NULL)", Row({"0.00000"})},
      {"GET_ZERO_OVER_NULL_DOMAIN_ACQ(1.5)", Row({"1.50000"})},
      {"GET_ZERO_OVER_NULL_DOMAIN_QTY(NULL)", Row({"0.000"})},
      {"GET_ZERO_OVER_NULL_DOMAIN_SNV(NULL)", Row({"0.00000"})},
      {"GET_ZERO_OVER_NULL_DOMAIN_SWV(2.345)", Row({"2.35"})},
      {"GET_LOWER_DATE('2024-03-05', '2024-03-01')", Row({"2024-03-01"})},
      {"GET_LOWER_DATE(NULL, '2024-03-01')", Row({"2024-03-01"})},
      {"GET_LOWER_DATE('2024-03-05', NULL)", Row({"2024-03-05"})},
      {"GET_LOWER_DATE(NULL, NULL)", Row({nullptr})},
      {"GET_BIGGER_DATE('2024-03-05', '2024-03-01')", Row({"2024-03-05"})},
      {"GET_BIGGER_DATE(NULL, '2024-03-01')", Row({"2024-03-01"})},
      {"GET_VAT_NUMBER_BASE('ro12a3')", Row({"RO12A3", "123"})},
      {"GET_VAT_NUMBER_BASE('  ro 45-6 ')", Row({"RO 45-6", "456"})},
      {"GET_VAT_NUMBER_BASE('RO')", Row({"RO", ""})},
      {"GET_VAT_NUMBER_BASE(NULL)", Row({nullptr, ""})},
  };
  // SELECT * also checks the number of columns, and comparing with a one-row vector fails on zero
  // rows or on several.
  for (const auto& [call, expected] : cases)
    EXPECT_EQ(db.Rows("SELECT * FROM " + call), std::vector<FbRow>{expected}) << call;
}

TEST_F(ManagementProcedures, LastDaysEndWithTheDate) {
  // The given date counts as one of the days, so 3 days ending on the 10th start on the 8th. The
  // rows come in ascending order.
  EXPECT_EQ(db.Rows("SELECT DAY_DATE FROM GET_LAST_DAYS('2024-03-10', 3)"),
            Table({{"2024-03-08"}, {"2024-03-09"}, {"2024-03-10"}}));
  // Across a month end of a leap year.
  EXPECT_EQ(db.Rows("SELECT DAY_DATE FROM GET_LAST_DAYS('2024-03-01', 2)"),
            Table({{"2024-02-29"}, {"2024-03-01"}}));
  EXPECT_EQ(db.Rows("SELECT DAY_DATE FROM GET_LAST_DAYS('2024-03-10', 1)"), Table({{"2024-03-10"}}));
  // A count of zero or less gives an empty result, not an error.
  for (const char* days : {"0", "-2"})
    EXPECT_EQ(db.Rows(std::string("SELECT DAY_DATE FROM GET_LAST_DAYS('2024-03-10', ") + days + ")"),
              Table({}))
        << days;
}

// Acquisition values of a quantity: totals, the VAT letter's columns, the
// other letters 0; rounding only where the domain (5 decimals) cuts.
TEST_F(ManagementProcedures, AcquisitionValuesByQuantity) {
  // The letter field says which columns to read, which need not be the letter in args: the case
  // with X reads the E columns to see them stay 0.
  struct Case {
    std::string args, letter;
    FbRow expected;  // total without, total with, letter with, letter without, letter VAT, sum of all letters
  };
  const std::vector<Case> cases = {
      // 3 x 2.5 = 7.5; VAT 7.5 x 21 / 100 = 1.575; with 9.075; letters sum 9.075 + 7.5 + 1.575 = 18.15
      {"3, 21, 'A', 2.5", "A", Row({"7.50000", "9.07500", "9.07500", "7.50000", "1.57500", "18.15000"})},
      // 0.333 x 1.23457 = 0.41111181 -> 0.41111; VAT 0.41111 x 9 / 100 = 0.0369999 -> 0.03700; with 0.44811
      {"0.333, 9, 'C', 1.23457", "C",
       Row({"0.41111", "0.44811", "0.44811", "0.41111", "0.03700", "0.89622"})},
      // A letter outside A to E: totals only.
      {"2, 21, 'X', 1", "E", Row({"2.00000", "2.42000", "0.00000", "0.00000", "0.00000", "0.00000"})},
      {"0, 21, 'B', 5", "B", Row({"0.00000", "0.00000", "0.00000", "0.00000", "0.00000", "0.00000"})},
  };
  // Sums 5 letters x 3 columns = 15 terms, beginning with 0 so that each term can start with a
  // plus sign. A value put under a wrong letter as well would raise the sum above the expected
  // 18.15 of the first case.
  std::string all = "0";
  for (const char l : std::string("ABCDE"))
    for (const char* t : {"WITH_VAT", "NO_VAT", "VAT"}) all += std::string(" + OUT_ACQ_") + l + "_VALUE_" + t;
  for (const auto& c : cases) {
    // OUT_ACQ_TOTAL_VALUE_VAT carries the total with VAT, not the VAT alone: 7.5 + 1.575 = 9.075.
    // The VAT alone is read from the letter's VAT column.
    const std::string sql = "SELECT OUT_ACQ_TOTAL_VALUE_NO_VAT, OUT_ACQ_TOTAL_VALUE_VAT, OUT_ACQ_" +
                            c.letter + "_VALUE_WITH_VAT, OUT_ACQ_" + c.letter + "_VALUE_NO_VAT, OUT_ACQ_" +
                            c.letter + "_VALUE_VAT, " + all + " FROM GET_VALORI_ACQ_BY_QTY(" + c.args + ")";
    EXPECT_EQ(db.Rows(sql), std::vector<FbRow>{c.expected}) << c.args;
  }
}

TEST_F(ManagementProcedures, FirstEventDateOfAProduct) {
  // Furaj: an open receipt on 5 March, a closed exit on 2 March, a receipt tomorrow.
  Receipt({.id = 10, .date = "'2024-03-05'", .closed = false});
  RLine({.id = 101, .receipt = 10});
  Exit({.id = 20, .date = "'2024-03-02'"});
  ELine({.id = 201, .exit = 20});
  // Written relative to the current date so that the receipt stays in the future whenever the test
  // runs.
  Receipt({.id = 11, .date = "CURRENT_DATE + 1"});
  RLine({.id = 111, .receipt = 11, .product = 903});
  // The earliest date over receipts and exits together: the exit of 2 March comes before the
  // receipt of 5 March.
  EXPECT_EQ(db.Rows("SELECT * FROM GET_FIRST_EVENT_DATE_BY_PRODUCT(901)"), Table({{"901", "2024-03-02"}}));
  // Porumb moves only in the future; Transport never.
  EXPECT_EQ(db.Rows("SELECT * FROM GET_FIRST_EVENT_DATE_BY_PRODUCT(903)"), Table({{"903", nullptr}}));
  // A product without a past event still gets its row, with a null date, so a caller must be ready
  // for null and not for an empty result.
  EXPECT_EQ(db.Rows("SELECT * FROM GET_FIRST_EVENT_DATE_BY_PRODUCT(902)"), Table({{"902", nullptr}}));
}

TEST_F(ManagementProcedures, StockRowMadeOnce) {
  // The first call creates the row and the second must find it again. A second insert would show
  // as a different id here or as an extra row in the table.
  const auto first = db.Rows("SELECT ID, IDPRODUCT FROM GET_OR_INSERT_STOCK_PRODUCTS(901)");
  // Must stop the test on failure, because the id in first[0][0] is used below.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(db.Rows("SELECT ID, IDPRODUCT FROM GET_OR_INSERT_STOCK_PRODUCTS(901)"), first);
  // The id is taken from the first call, as it is not fixed by the test. A new stock row starts at
  // 0.000.
  EXPECT_EQ(db.Rows("SELECT ID, IDPRODUCT, STOCK FROM STOCK_PRODUCTS"),
            Table({{first[0][0]->c_str(), "901", "0.000"}}));
}

TEST_F(ManagementProcedures, InsertersDrawIdsFromTheirGenerators) {
  // Each of the three tables expects id 1 from its first insert, so this relies on generators that
  // have not been used yet.
  Call("ADD_PRODUCTS_AFE_DIRTY_QUEUE(901, '2024-03-01')");
  Call("ADD_STOCK_DIRTY_DOCUMENT(10, 1)");
  // Arguments are product, date, receipt, receipt line, quantity and what remains of it; the
  // remainder is given separately, here 3 of 4.
  Call("INSERT_STACK_PRODUCTS(901, '2024-03-01', 10, 101, 4, 3)");
  EXPECT_EQ(db.Rows("SELECT ID, IDPRODUCT, EVENT_DATE FROM PRODUCTS_ACQ_FD_ES_DIRTY"),
            Table({{"1", "901", "2024-03-01"}}));
  EXPECT_EQ(db.Rows("SELECT ID, IDLINK, TYPEOF_LINK FROM STOCK_DIRTY_DOCUMENTS"), Table({{"1", "10", "1"}}));
  EXPECT_EQ(
      db.Rows("SELECT ID, IDPRODUCT, EVENT_DATE, IDINTRARE, IDINTRARE_ITEM, QTY, REMAIN FROM STACK_PRODUCTS"),
      Table({{"1", "901", "2024-03-01", "10", "101", "4.000", "3.000"}}));
  // A step of 0 reads the generator without advancing it. The value 1 shows that the id was really
  // drawn from it.
  EXPECT_EQ(db.Scalar("SELECT GEN_ID(STACK_PRODUCTS_GEN, 0) FROM RDB$DATABASE"), "1");
}

// ---------------------------------------------------------------------------
// Document totals

TEST_F(ManagementProcedures, ReceiptTotalsFollowItsLines) {
  // No procedure is called in this test. The header's totals have to follow inserts, updates and
  // deletes of its lines by themselves.
  Receipt({.id = 10, .date = "'2024-03-01'", .closed = false});
  // Line 101: 10 x 1 = 10 without VAT, 12.1 with; sale 10 x 2 = 20, 24.2 with.
  // Line 102: 5 x 2 = 10, 12.1 with; sale 5 x 3 = 15, 18.15 with.
  RLine({.id = 101, .receipt = 10});
  RLine({.id = 102, .receipt = 10, .product = 903, .qty = "5", .price = "2", .sale = "3"});
  // SALE_TOTAL_VALUE_WITH_VAT is the one column here with 2 decimals; the others have 5.
  const char* totals =
      "SELECT ACQ_TOTAL_VALUE_NO_VAT, ACQ_TOTAL_VALUE_WITH_VAT, ACQ_A_VALUE_VAT, ACQ_B_VALUE_NO_VAT,"
      " SALE_TOTAL_VALUE_WITH_VAT, SALE_TOTAL_VALUE_NO_VAT, SALE_A_VALUE_NO_VAT FROM MANAGEMENT_INTRARI "
      "WHERE ID = 10";
  // Acquisition 10 + 10 = 20 and 12.1 + 12.1 = 24.2, so VAT under A is 4.2. Sale 20 + 15 = 35 and
  // 24.2 + 18.15 = 42.35. While there are lines, an unused letter such as B is 0 and not null.
  EXPECT_EQ(db.Rows(totals),
            Table({{"20.00000", "24.20000", "4.20000", "0.00000", "42.35", "35.00000", "35.00000"}}));

  // An edited line: 101 becomes 4 x 1 = 4 (4.84 with VAT).
  db.Execute(
      "UPDATE MANAGEMENT_INTRARI_ITEMS SET ACQ_TOTAL_VALUE_NO_VAT = 4, ACQ_TOTAL_VALUE_WITH_VAT = 4.84"
      " WHERE ID = 101");
  EXPECT_EQ(
      db.Scalar("SELECT ACQ_TOTAL_VALUE_NO_VAT || ' ' || ACQ_TOTAL_VALUE_WITH_VAT FROM MANAGEMENT_INTRARI"
                " WHERE ID = 10"),
      "14.00000 16.94000");

  // Without lines the totals are null.
  db.Execute("DELETE FROM MANAGEMENT_INTRARI_ITEMS");
  EXPECT_EQ(db.Rows(totals), Table({{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}));
}

TEST_F(ManagementProcedures, ExitCountsAsComputedWhenEveryLineIsValued) {
  Exit({.id = 20, .date = "'2024-03-10'"});
  // Asks only whether the timestamp is set, since its value differs from run to run.
  const char* state =
      "SELECT EVENT_COMPUTED IS NOT NULL, SALE_TOTAL_VALUE_NO_VAT FROM MANAGEMENT_IESIRI WHERE ID = 20";
  // A lineless exit counts as computed, with null totals.
  Call("UPDATE_M_IESIRE_VALUES(20)");
  // The explicit call was needed because an exit without lines has had no line change to trigger
  // the totals.
  EXPECT_EQ(db.Rows(state), Table({{"TRUE", nullptr}}));
  // A line without acquisition value: not computed. Sale 3 x 2 = 6.
  ELine({.id = 201, .exit = 20, .qty = "3"});
  // From here on no call is made: inserting, stamping and deleting the line each update the
  // header.
  EXPECT_EQ(db.Rows(state), Table({{"FALSE", "6.00000"}}));
  // Stamps the line by hand in place of a FIFO run, which isolates the rule that the header is
  // computed once its lines are.
  db.Execute("UPDATE MANAGEMENT_IESIRI_ITEMS SET ACQ_EVENT_COMPUTED = CURRENT_TIMESTAMP WHERE ID = 201");
  EXPECT_EQ(db.Rows(state), Table({{"TRUE", "6.00000"}}));
  db.Execute("DELETE FROM MANAGEMENT_IESIRI_ITEMS WHERE ID = 201");
  // Back to the lineless state: the sale total returns to null, not to 0, and the exit counts as
  // computed again.
  EXPECT_EQ(db.Rows(state), Table({{"TRUE", nullptr}}));
}

TEST_F(ManagementProcedures, GeneralCostTotalFollowsItsItems) {
  db.Execute(
      "INSERT INTO MANAGEMENT_GENERAL_COSTS (ID, TYPEOF, IDDOCUMENT_TYPEOF, INT_DOC_DATE, INT_DOC_NUMBER,"
      " IDUSER_CREATED) VALUES (30, 80, 23, '2024-03-31', 'G1', 1)");
  db.Execute(
      "INSERT INTO MGC_ITEMS (ID, IDMGC, NAME, COST_VALUE, IDUSER_CREATED) VALUES (1, 30, 'Energie', 150, "
      "1)");
  db.Execute(
      "INSERT INTO MGC_ITEMS (ID, IDMGC, NAME, COST_VALUE, IDUSER_CREATED) VALUES (2, 30, 'Apa', 49.99, 1)");
  // The total follows the items without a call: 150 + 49.99 = 199.99, then 150 + 50 = 200.00. With
  // no items left it is null, which Scalar returns as nullopt.
  const char* total = "SELECT COST_TOTAL_VALUE FROM MANAGEMENT_GENERAL_COSTS WHERE ID = 30";
  EXPECT_EQ(db.Scalar(total), "199.99");
  db.Execute("UPDATE MGC_ITEMS SET COST_VALUE = 50 WHERE ID = 2");
  EXPECT_EQ(db.Scalar(total), "200.00");
  db.Execute("DELETE FROM MGC_ITEMS");
  EXPECT_EQ(db.Scalar(total), std::nullopt);
}

// ---------------------------------------------------------------------------
// Stock movements

TEST_F(ManagementProcedures, StockMovementsOfClosedDocuments) {
  // Closed receipt 10: Furaj 10 and a service; open receipt 11: Porumb 7; closed exit 20: Furaj 4.
  Receipt({.id = 10, .date = "'2024-03-01'"});
  RLine({.id = 101, .receipt = 10});
  // The service sits on a closed receipt, so its absence from the movements below comes from its
  // product type and not from the document's state.
  RLine({.id = 102, .receipt = 10, .product = 902, .qty = "1", .price = "50", .productType = 2});
  Receipt({.id = 11, .date = "'2024-03-02'", .closed = false});
  RLine({.id = 111, .receipt = 11, .product = 903, .qty = "7"});
  Exit({.id = 20, .date = "'2024-03-03'"});
  ELine({.id = 201, .exit = 20, .qty = "4"});

  // Ordering by id lists the movements as they were written, so the receipt's row stays ahead of
  // the exit's.
  const char* moves =
      "SELECT IDPRODUCT, IDLINK, TYPEOF_LINK, IDLINK_ITEM, QTY FROM STOCK_PRODUCTS_ITEMS ORDER BY ID";
  const char* stock = "SELECT IDPRODUCT, STOCK FROM STOCK_PRODUCTS ORDER BY IDPRODUCT";
  // The second argument is the document's TYPEOF, 1 for these receipts and 32 for the exit. It
  // also ends up in TYPEOF_LINK, so that a movement points to its document by id and type
  // together.
  Call("INSERT_UPDATE_M_INTRARE_STOCK(10, 1)");
  Call("INSERT_UPDATE_M_INTRARE_STOCK(11, 1)");
  Call("INSERT_UPDATE_M_INTRARE_STOCK(10, 2)");  // not its kind: nothing
  // One movement remains from three calls: Furaj from receipt 10. The open receipt 11 gives none,
  // and Porumb does not even get a stock row.
  EXPECT_EQ(db.Rows(moves), Table({{"901", "10", "1", "101", "10.000"}}));
  EXPECT_EQ(db.Rows(stock), Table({{"901", "10.000"}}));

  // The exit takes 4: 10 - 4 = 6; rebuilding twice keeps one movement per line.
  Call("INSERT_UPDATE_M_IESIRE_STOCK(20, 32)");
  // The second run has to replace the first run's movement. Adding another would take the stock to
  // 10 - 4 - 4 = 2 instead of 6.
  Call("INSERT_UPDATE_M_IESIRE_STOCK(20, 32)");
  EXPECT_EQ(db.Rows(moves),
            Table({{"901", "10", "1", "101", "10.000"}, {"901", "20", "32", "201", "-4.000"}}));
  // Exits are stored with a negative quantity, so the stock is the plain sum of the movements: 10
  // + (-4) = 6.
  EXPECT_EQ(db.Rows(stock), Table({{"901", "6.000"}}));

  // The receipt reopened: its movement goes, the stock falls to -4.
  db.Execute("UPDATE MANAGEMENT_INTRARI SET EVENT_CLOSED = NULL WHERE ID = 10");
  // Running the same procedure on a receipt that is no longer closed removes its movement and adds
  // none, so the procedure serves both closing and reopening.
  Call("INSERT_UPDATE_M_INTRARE_STOCK(10, 1)");
  // Only the exit's -4 is left. This stock may go below zero, unlike the remainder of a FIFO
  // stack.
  EXPECT_EQ(db.Rows(stock), Table({{"901", "-4.000"}}));
  // A movement is never updated.
  EXPECT_NE(db.ErrorOf("UPDATE STOCK_PRODUCTS_ITEMS SET QTY = 5").find("CANNOT_MODIFY"), std::string::npos);
  // The refused update must leave the stock as it was.
  EXPECT_EQ(db.Rows(stock), Table({{"901", "-4.000"}}));
}

// ---------------------------------------------------------------------------
// FIFO stacks and acquisition values

class Fifo : public ManagementProcedures {
 protected:
  // Furaj: receipt 10 on 1 March, 4 at 2.00; receipt 11 on 5 March, 8 at 3.00.
  void TwoStacks() {
    // Only documents are written here. The stacks appear when a test runs one of the recompute
    // procedures.
    Receipt({.id = 10, .date = "'2024-03-01'"});
    RLine({.id = 101, .receipt = 10, .qty = "4", .price = "2"});
    Receipt({.id = 11, .date = "'2024-03-05'"});
    RLine({.id = 111, .receipt = 11, .qty = "8", .price = "3"});
  }
  std::vector<FbRow> Stacks() {
    // Id order is the order of creation, which the tests expect to be oldest receipt first.
    return db.Rows("SELECT IDINTRARE_ITEM, QTY, REMAIN FROM STACK_PRODUCTS ORDER BY ID");
  }
  std::vector<FbRow> Allocations() {
    // Joins back to the stack to show the receipt line instead of the stack's id, because stack
    // ids change when stacks are rebuilt. ACQ_TOTAL_VALUE_VAT holds the total with VAT: 8 is
    // stored with 9.68.
    return db.Rows(
        "SELECT S.IDINTRARE_ITEM, A.IDITEM, A.QTY_ITEM, A.ACQ_PRICE_NO_VAT, A.ACQ_TOTAL_VALUE_NO_VAT,"
        " A.ACQ_TOTAL_VALUE_VAT FROM MANAGEMENT_IESIRI_ITEMS_ACQ A"
        " JOIN STACK_PRODUCTS S ON S.ID = A.IDSTACK_PRODUCT ORDER BY A.ID");
  }
  std::vector<FbRow> Line(int id) {
    // QTY_FILLED is the part of the line's quantity that has found a cost. ACQ_TOTAL_VALUE_VAT and
    // ACQ_TOTAL_VALUE_WITH_VAT both hold the value with VAT, so the VAT itself is read from the A
    // column. The last column tells whether the line counts as computed.
    return db.Rows(
        "SELECT QTY_FILLED, ACQ_TOTAL_VALUE_NO_VAT, ACQ_TOTAL_VALUE_VAT, ACQ_TOTAL_VALUE_WITH_VAT,"
        " ACQ_A_VALUE_VAT, ACQ_EVENT_COMPUTED IS NOT NULL FROM MANAGEMENT_IESIRI_ITEMS WHERE ID = " +
        std::to_string(id));
  }
};

TEST_F(Fifo, AnExitTakesFromTheOldestStacksFirst) {
  TwoStacks();
  Exit({.id = 20, .date = "'2024-03-10'"});
  ELine({.id = 201, .exit = 20, .qty = "10"});
  // The start date lies before both receipts, so every stack is built from nothing.
  Call("RECOMPUTE_PRODUCT_ACQ(901, '2024-01-01')");

  // 10 = 4 from the first stack + 6 from the second, which keeps 2.
  EXPECT_EQ(Stacks(), Table({{"101", "4.000", "0.000"}, {"111", "8.000", "2.000"}}));
  // 4 x 2 = 8, with VAT 9.68; 6 x 3 = 18, with VAT 21.78.
  EXPECT_EQ(Allocations(), Table({{"101", "201", "4.000", "2.00000", "8.00000", "9.68000"},
                                  {"111", "201", "6.000", "3.00000", "18.00000", "21.78000"}}));
  // The line: 26 without VAT, 31.46 with (both total-with-VAT columns), VAT 5.46; computed.
  EXPECT_EQ(Line(201), Table({{"10.000", "26.00000", "31.46000", "31.46000", "5.46000", "TRUE"}}));
  // The exit's header takes its values and computed mark from the line, with no separate call.
  EXPECT_EQ(db.Rows("SELECT ACQ_TOTAL_VALUE_NO_VAT, ACQ_TOTAL_VALUE_WITH_VAT, EVENT_COMPUTED IS NOT NULL"
                    " FROM MANAGEMENT_IESIRI WHERE ID = 20"),
            Table({{"26.00000", "31.46000", "TRUE"}}));

  // Recomputing from the second receipt's day keeps the first stack and its
  // allocation, rebuilds the second: the same figures.
  const auto firstStackId = db.Scalar("SELECT MIN(ID) FROM STACK_PRODUCTS");
  Call("RECOMPUTE_PRODUCT_ACQ(901, '2024-03-05')");
  // An unchanged lowest id shows that the first stack was kept. A rebuilt one would have drawn a
  // new, higher id from the generator.
  EXPECT_EQ(db.Scalar("SELECT MIN(ID) FROM STACK_PRODUCTS"), firstStackId);
  EXPECT_EQ(Stacks(), Table({{"101", "4.000", "0.000"}, {"111", "8.000", "2.000"}}));
  EXPECT_EQ(Line(201), Table({{"10.000", "26.00000", "31.46000", "31.46000", "5.46000", "TRUE"}}));
  // From the first day on: everything again, the same figures.
  Call("RECOMPUTE_PRODUCT_ACQ(901, '2024-03-01')");
  // Still two: allocations from the earlier runs have to be removed before new ones are written,
  // or the line would be valued more than once.
  EXPECT_EQ(Allocations().size(), 2u);
  // The totals must also start again from zero on a full rebuild; adding to the old ones would
  // give 52 instead of 26.
  EXPECT_EQ(Line(201), Table({{"10.000", "26.00000", "31.46000", "31.46000", "5.46000", "TRUE"}}));
}

TEST_F(Fifo, AShortStackLeavesTheRestUnvalued) {
  Receipt({.id = 10, .date = "'2024-03-01'"});
  RLine({.id = 101, .receipt = 10, .qty = "4", .price = "2"});
  Exit({.id = 20, .date = "'2024-03-10'"});
  ELine({.id = 201, .exit = 20, .qty = "10"});
  // An open exit and a closed exit of another product are left alone.
  Exit({.id = 21, .date = "'2024-03-02'", .closed = false});
  ELine({.id = 211, .exit = 21, .qty = "1"});
  Call("RECOMPUTE_PRODUCT_ACQ(901, '2024-03-01')");

  EXPECT_EQ(Allocations(), Table({{"101", "201", "4.000", "2.00000", "8.00000", "9.68000"}}));
  // Only 4 of 10 are filled. The value covers that part alone: 4 x 2 = 8, VAT 1.68, with VAT 9.68.
  // The line keeps these partial figures but does not count as computed.
  EXPECT_EQ(Line(201), Table({{"4.000", "8.00000", "9.68000", "9.68000", "1.68000", "FALSE"}}));
  // One line that is not fully valued keeps the whole exit from counting as computed.
  EXPECT_EQ(db.Scalar("SELECT EVENT_COMPUTED IS NULL FROM MANAGEMENT_IESIRI WHERE ID = 20"), "TRUE");
  // COALESCE makes a line that was never touched and one reset to zero read the same.
  EXPECT_EQ(db.Scalar("SELECT COALESCE(QTY_FILLED, 0) FROM MANAGEMENT_IESIRI_ITEMS WHERE ID = 211"), "0.000");

  // A later receipt of 6 fills the rest of the line when recomputed from its day.
  Receipt({.id = 11, .date = "'2024-03-12'"});
  RLine({.id = 111, .receipt = 11, .qty = "6", .price = "3"});
  // The receipt is dated two days after the exit and still fills it. So a later receipt can
  // complete an earlier shortage, and the recompute must look at unfilled lines dated before its
  // start date.
  Call("RECOMPUTE_PRODUCT_ACQ(901, '2024-03-12')");
  // 8 + 6 x 3 = 26.
  EXPECT_EQ(Line(201), Table({{"10.000", "26.00000", "31.46000", "31.46000", "5.46000", "TRUE"}}));
}

TEST_F(Fifo, ServicesAreValuedFromTheirSourceLine) {
  // Receipt 10: 2 transports at 50 each, 21 %.
  Receipt({.id = 10, .date = "'2024-03-01'"});
  // The price of 50 on this line is the cost its consumers take over directly.
  RLine({.id = 102, .receipt = 10, .product = 902, .qty = "2", .price = "50", .productType = 2});
  // Exit 20 closed with the source line; 21 closed without; 22 open with it.
  Exit({.id = 20, .date = "'2024-03-05'", .source = 10});
  // The link is set twice: source on the document names the receipt, sourceItem on the line names
  // the exact line within it.
  ELine({.id = 201, .exit = 20, .product = 902, .qty = "2", .sourceItem = 102, .productType = 2});
  Exit({.id = 21, .date = "'2024-03-05'"});
  ELine({.id = 211, .exit = 21, .product = 902, .qty = "1", .productType = 2});
  Exit({.id = 22, .date = "'2024-03-05'", .closed = false, .source = 10});
  ELine({.id = 221, .exit = 22, .product = 902, .qty = "1", .sourceItem = 102, .productType = 2});
  // The same entry point as for goods, but a service takes the path through its source line and
  // ignores stacks.
  Call("RECOMPUTE_PRODUCT_ACQ(902, '2024-03-01')");

  // 2 x 50 = 100; with VAT 121.
  EXPECT_EQ(Line(201), Table({{"2.000", "100.00000", "121.00000", "121.00000", "21.00000", "TRUE"}}));
  // Without a source line there is no price to take, so a service stays unvalued even though
  // receipt 10 holds enough of it. It is not matched by product.
  EXPECT_EQ(Line(211), Table({{"0.000", "0.00000", "0.00000", "0.00000", "0.00000", "FALSE"}}));
  // The source line is there but the exit is open, so it is not valued yet.
  EXPECT_EQ(Line(221), Table({{"0.000", "0.00000", "0.00000", "0.00000", "0.00000", "FALSE"}}));
  // Services have no stacks and no allocations.
  EXPECT_EQ(Count("STACK_PRODUCTS"), "0");
  EXPECT_EQ(Count("MANAGEMENT_IESIRI_ITEMS_ACQ"), "0");
}

TEST_F(Fifo, AStackIsNeverConsumedBelowZero) {
  TwoStacks();
  // Builds the stacks alone, with nothing taken from them, so that the consuming step can be
  // tested by hand.
  Call("RECOMPUTE_STACK_PRODUCTS(901, '2024-01-01')");
  // The highest id is the newer stack, the one holding 8.
  const std::string stack = *db.Scalar("SELECT MAX(ID) FROM STACK_PRODUCTS");
  // Leaves 8 - 6 = 2 in the stack, so the next request for 3 is one too many.
  Call("CONSUME_STACK_PRODUCTS(" + stack + ", 6)");
  EXPECT_NE(db.ErrorOf("EXECUTE PROCEDURE CONSUME_STACK_PRODUCTS(" + stack + ", 3)")
                .find("Stocul ramas pentru produsul selectat nu poate fi negativ"),
            std::string::npos);
  // The refused request changed nothing: 2 remain, not -1, and nothing was taken from the other
  // stack to make up the difference.
  EXPECT_EQ(Stacks(), Table({{"101", "4.000", "4.000"}, {"111", "8.000", "2.000"}}));
  // An allocation is never updated.
  Exit({.id = 20, .date = "'2024-03-10'"});
  ELine({.id = 201, .exit = 20, .qty = "1"});
  // Creates an allocation first, because an update that matches no row would raise no error and
  // the check would prove nothing. Starting on 10 March leaves both stacks in place.
  Call("RECOMPUTE_PRODUCT_ACQ(901, '2024-03-10')");
  EXPECT_NE(db.ErrorOf("UPDATE MANAGEMENT_IESIRI_ITEMS_ACQ SET QTY_ITEM = 2").find("CANNOT_MODIFY"),
            std::string::npos);
}

// One exit line takes at most 1000 allocations; the rest stays unvalued.
TEST_F(Fifo, OneLineTakesAtMostAThousandAllocations) {
  // 1001 stacks of 1 at 1.00 from February, before the day recomputed from.
  Receipt({.id = 10, .date = "'2024-02-01'"});
  // One receipt line serves as the origin of all the stacks below. They are inserted directly,
  // since a line would otherwise give a single stack.
  RLine({.id = 101, .receipt = 10, .qty = "1", .price = "1"});
  // The loop runs inside the database, which makes one statement out of 1001 inserts.
  db.Execute(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1001) DO BEGIN"
      " EXECUTE PROCEDURE INSERT_STACK_PRODUCTS(901, '2024-02-01', 10, 101, 1, 1); I = I + 1; END END");
  Exit({.id = 20, .date = "'2024-03-10'"});
  ELine({.id = 201, .exit = 20, .qty = "1001.5"});
  // Starting in March matters: a start at or before 1 February would rebuild the stacks from the
  // receipt line and put a single stack in place of the 1001.
  Call("RECOMPUTE_PRODUCT_ACQ(901, '2024-03-01')");
  // 1000 allocations of 1: 1000 without VAT, 1210 with; one stack and 1.5 left over.
  EXPECT_EQ(Count("MANAGEMENT_IESIRI_ITEMS_ACQ"), "1000");
  // The limit stops the line at 1000 of 1001.5. VAT is 1210 - 1000 = 210, and the line does not
  // count as computed.
  EXPECT_EQ(Line(201), Table({{"1000.000", "1000.00000", "1210.00000", "1210.00000", "210.00000", "FALSE"}}));
  // 1001 stacks less 1000 used up leaves one, so the stop comes from the limit and not from a lack
  // of stock.
  EXPECT_EQ(Count("STACK_PRODUCTS", "REMAIN > 0"), "1");
}

// ---------------------------------------------------------------------------
// Warehouse card

TEST_F(ManagementProcedures, DocumentDetailsOnTheCard) {
  // The documents each vary one part of the text: supplier present or not, invoice or delivery
  // note, production, and an exit with or without a series.
  Receipt({.id = 10, .date = "'2024-03-01'", .extSerie = "FV", .extNumber = "123"});
  Receipt({.id = 11, .date = "'2024-03-02'", .supplier = 0, .extNumber = "77"});
  Receipt({.id = 12, .date = "'2024-03-03'", .extSerie = "AV", .extNumber = "9", .extKind = 2});
  // A production entry has no supplier, and its text uses the internal number R13 where the
  // receipts above show the external one.
  Receipt({.id = 13, .date = "'2024-03-04'", .typeOf = 4, .docKind = 4, .supplier = 0});
  Exit({.id = 20, .date = "'2024-03-05'", .serie = "CS"});
  Exit({.id = 21, .date = "'2024-03-06'"});
  Exit({.id = 22, .date = "'2024-03-07'", .typeOf = 31, .docKind = 7});
  // Supplier 901 does not clash with product 901, as they are in different tables. The long name
  // is there only to overflow the card's text.
  db.Execute("INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (901, '" + std::string(250, 'N') +
             "', 1)");
  Receipt({.id = 14, .date = "'2024-03-08'", .supplier = 901, .extSerie = "FV", .extNumber = "5"});

  // The arguments are document id and type, and the type alone picks the wording: exit 22 is
  // stored as type 31 but is also asked for as 30, 2 and 99. In the last case the fixed start has
  // 23 characters, so 232 of the 250 letters fit into 255, and the number and date are lost.
  const std::vector<std::tuple<std::string, std::string>> cases = {
      {"10, 1", "Intrare Receptie de la Agro SRL cu factura FV 123 din data 2024-03-01"},
      {"11, 1", "Intrare Receptie de la <fara furnizor> 77 din data 2024-03-02"},
      {"12, 1", "Intrare Receptie de la Agro SRL cu aviz AV 9 din data 2024-03-03"},
      {"13, 4", "Intrare Productie R13 din data 2024-03-04"},
      {"20, 32", "Iesire Consum CS C20 din data 2024-03-05"},
      {"21, 32", "Iesire Consum C21 din data 2024-03-06"},
      // The other kinds are named by their kind.
      {"22, 31", "Iesire vanzare"},
      {"22, 30", "Iesire retur furnizor"},
      {"22, 2", "Intrare din alta gestiune"},
      {"22, 99", "None"},
      // A name that makes the text longer than the card's column is cut.
      {"14, 1", "Intrare Receptie de la " + std::string(232, 'N')},
  };
  // Args is printed on failure to show which case went wrong.
  for (const auto& [args, text] : cases)
    EXPECT_EQ(db.Scalar("SELECT OUT_DETALII_DOCUMENT FROM GET_DETALII_DOC_FD_PRODUCTS(" + args + ")"), text)
        << args;
}

TEST_F(Fifo, WarehouseCardWithRunningSums) {
  // Receipt 10 (supplier, FV 123) 4 at 2, sale 2; production entry 11: 8 at 3, sale 2;
  // consumption 20: 10; sale 21 (kind 31): 1.
  Receipt({.id = 10, .date = "'2024-03-01'", .extSerie = "FV", .extNumber = "123"});
  RLine({.id = 101, .receipt = 10, .qty = "4", .price = "2"});
  Receipt({.id = 11, .date = "'2024-03-05'", .typeOf = 4, .docKind = 4, .supplier = 0});
  RLine({.id = 111, .receipt = 11, .qty = "8", .price = "3"});
  Exit({.id = 20, .date = "'2024-03-10'", .serie = "CS"});
  // 10 takes all 4 of the first receipt and 6 of the second, leaving 2 at price 3 for the sale
  // that follows.
  ELine({.id = 201, .exit = 20, .qty = "10"});
  Exit({.id = 21, .date = "'2024-03-12'", .typeOf = 31, .docKind = 7});
  ELine({.id = 211, .exit = 21, .qty = "1"});
  // An open receipt counts for nothing.
  Receipt({.id = 12, .date = "'2024-03-11'", .closed = false});
  RLine({.id = 121, .receipt = 12, .qty = "100"});
  // Runs before the card so that the FIFO costs of the exits, 26 and 3, are in place when the
  // card's OUT columns are filled.
  Call("RECOMPUTE_PRODUCT_ACQ(901, '2024-03-01')");
  Call("RECOMPUTE_FISA_DEPOZIT(901, '2024-01-01')");

  // IN: 4 -> sale 8 (9.68 with VAT), acquisition 8 (9.68); 8 -> sale 16 (19.36), acquisition 24 (29.04).
  // OUT: 10 -> sale 20 (24.20), acquisition FIFO 26 (31.46); 1 -> sale 2 (2.42), acquisition 1 x 3 = 3
  // (3.63). Running sums: 4 | 12 | 2 | 1 and the values likewise.
  const char* card =
      "SELECT IDLINK, TYPEOF_LINK, IDLINK_ITEM, DETALII_DOCUMENT, EVENT_DATE,"
      " IN_QTY, IN_SALE_VALUE_WITH_VAT, IN_SALE_VALUE_NO_VAT, IN_ACQ_VALUE_WITH_VAT, IN_ACQ_VALUE_NO_VAT,"
      " OUT_QTY, OUT_SALE_VALUE_WITH_VAT, OUT_SALE_VALUE_NO_VAT, OUT_ACQ_VALUE_WITH_VAT, "
      "OUT_ACQ_VALUE_NO_VAT,"
      " SUM_QTY, SUM_SALE_VALUE_WITH_VAT, SUM_SALE_VALUE_NO_VAT, SUM_ACQ_VALUE_WITH_VAT, SUM_ACQ_VALUE_NO_VAT"
      " FROM FISA_DEPOZIT_ITEMS WHERE IDPRODUCT = 901 ORDER BY ID";
  // Each row's sums are the previous sums plus IN minus OUT. Acquisition without VAT runs 8, 8 +
  // 24 = 32, 32 - 26 = 6, 6 - 3 = 3. Sale without VAT runs 8, 24, 4, 2. The last row fits the
  // stacks: 1 unit left at cost 3.
  const auto expected = Table({
      {"10",         "1",
       "101",        "Intrare Receptie de la Agro SRL cu factura FV 123 din data 2024-03-01",
       "2024-03-01", "4.000",
       "9.68",       "8.00000",
       "9.68000",    "8.00000",
       "0.000",      "0.00",
       "0.00000",    "0.00000",
       "0.00000",    "4.000",
       "9.68",       "8.00000",
       "9.68000",    "8.00000"},
      {"11",         "4",        "111",      "Intrare Productie R11 din data 2024-03-05",
       "2024-03-05", "8.000",    "19.36",    "16.00000",
       "29.04000",   "24.00000", "0.000",    "0.00",
       "0.00000",    "0.00000",  "0.00000",  "12.000",
       "29.04",      "24.00000", "38.72000", "32.00000"},
      {"20",         "32",       "201",      "Iesire Consum CS C20 din data 2024-03-10",
       "2024-03-10", "0.000",    "0.00",     "0.00000",
       "0.00000",    "0.00000",  "10.000",   "24.20",
       "20.00000",   "31.46000", "26.00000", "2.000",
       "4.84",       "4.00000",  "7.26000",  "6.00000"},
      {"21",      "31",      "211",     "Iesire vanzare", "2024-03-12", "0.000",   "0.00",
       "0.00000", "0.00000", "0.00000", "1.000",          "2.42",       "2.00000", "3.63000",
       "3.00000", "1.000",   "2.42",    "2.00000",        "3.63000",    "3.00000"},
  });
  EXPECT_EQ(db.Rows(card), expected);

  // From 10 March on: the first two rows stay as they are, the sums go on from them.
  const auto ids = db.Rows("SELECT ID FROM FISA_DEPOZIT_ITEMS ORDER BY ID");
  // The start date is the exit's own day, so that day is rebuilt and the rows before it are not.
  // The sums must pick up from the last kept row, 12 units, not from 0.
  Call("RECOMPUTE_FISA_DEPOZIT(901, '2024-03-10')");
  EXPECT_EQ(db.Rows(card), expected);
  const auto after = db.Rows("SELECT ID FROM FISA_DEPOZIT_ITEMS ORDER BY ID");
  // Comparing ids tells kept rows from rebuilt ones, which the equal figures alone cannot show.
  EXPECT_EQ(after[0], ids[0]);
  EXPECT_EQ(after[1], ids[1]);
  // The row of 10 March was deleted and written again, so it has a new id.
  EXPECT_NE(after[2], ids[2]);
  // A service has no card.
  Call("RECOMPUTE_FISA_DEPOZIT(902, '2024-01-01')");
  // A service gets no rows at all, not rows of zeros.
  EXPECT_EQ(Count("FISA_DEPOZIT_ITEMS", "IDPRODUCT = 902"), "0");
}

// ---------------------------------------------------------------------------
// Stock evolution (dates relative to today: the evolution runs up to today)

TEST_F(Fifo, DailyStockEvolutionUpToToday) {
  // 4 days ago a receipt of 4 at 2 (sale 2); 2 days ago an exit of 3; a receipt tomorrow.
  Receipt({.id = 10, .date = "CURRENT_DATE - 4"});
  // Four days back leaves room for a quiet day before the exit and another after it.
  RLine({.id = 101, .receipt = 10, .qty = "4", .price = "2"});
  Exit({.id = 20, .date = "CURRENT_DATE - 2"});
  ELine({.id = 201, .exit = 20, .qty = "3"});
  Receipt({.id = 11, .date = "CURRENT_DATE + 1"});
  // A large quantity on a future date: if tomorrow were counted, the figures would be visibly
  // wrong.
  RLine({.id = 111, .receipt = 11, .qty = "50"});
  // Runs first so that the exit's cost of 3 x 2 = 6 is known before the daily values are added up.
  Call("RECOMPUTE_PRODUCT_ACQ(901, CURRENT_DATE - 10)");
  // Starts 10 days back, yet the first expected row is 4 days back: days before the first movement
  // get no row.
  Call("RECOMPUTE_EVOLUTIE_STOC(901, CURRENT_DATE - 10)");

  // Dates are read as a distance from today, which keeps the expected rows the same on whatever
  // day the test runs.
  const char* evolution =
      "SELECT CAST(EVENT_DATE - CURRENT_DATE AS INTEGER),"
      " BEGIN_QTY, BEGIN_SALE_VALUE_WITH_VAT, BEGIN_ACQ_VALUE_NO_VAT,"
      " IN_QTY, IN_SALE_VALUE_WITH_VAT, IN_SALE_VALUE_NO_VAT, IN_ACQ_VALUE_WITH_VAT, IN_ACQ_VALUE_NO_VAT,"
      " OUT_QTY, OUT_SALE_VALUE_WITH_VAT, OUT_ACQ_VALUE_WITH_VAT, OUT_ACQ_VALUE_NO_VAT,"
      " END_QTY, END_SALE_VALUE_WITH_VAT, END_SALE_VALUE_NO_VAT, END_ACQ_VALUE_WITH_VAT, END_ACQ_VALUE_NO_VAT"
      " FROM EVOLUTIE_STOC_ITEMS WHERE IDPRODUCT = 901 ORDER BY ID";
  // In: 4, sale 8 (9.68), acquisition 8 (9.68). Out: 3, sale 6 (7.26), acquisition 3 x 2 = 6 (7.26).
  // End after the exit: 1, sale 2 (2.42), acquisition 2 (2.42). Every day up to today has a row.
  const auto expected = Table({
      {"-4", "0.000", "0.00", "0.00000", "4.000", "9.68", "8.00000", "9.68000", "8.00000", "0.000", "0.00",
       "0.00000", "0.00000", "4.000", "9.68", "8.00000", "9.68000", "8.00000"},
      {"-3", "4.000", "9.68", "8.00000", "0.000", "0.00", "0.00000", "0.00000", "0.00000", "0.000", "0.00",
       "0.00000", "0.00000", "4.000", "9.68", "8.00000", "9.68000", "8.00000"},
      {"-2", "4.000", "9.68", "8.00000", "0.000", "0.00", "0.00000", "0.00000", "0.00000", "3.000", "7.26",
       "7.26000", "6.00000", "1.000", "2.42", "2.00000", "2.42000", "2.00000"},
      {"-1", "1.000", "2.42", "2.00000", "0.000", "0.00", "0.00000", "0.00000", "0.00000", "0.000", "0.00",
       "0.00000", "0.00000", "1.000", "2.42", "2.00000", "2.42000", "2.00000"},
      {"0", "1.000", "2.42", "2.00000", "0.000", "0.00", "0.00000", "0.00000", "0.00000", "0.000", "0.00",
       "0.00000", "0.00000", "1.000", "2.42", "2.00000", "2.42000", "2.00000"},
  });
  EXPECT_EQ(db.Rows(evolution), expected);

  // From 2 days ago: the rows before stay, the rest continue from them.
  Call("RECOMPUTE_EVOLUTIE_STOC(901, CURRENT_DATE - 2)");
  // The start falls on the exit's day, so its opening stock of 4 has to come from the kept row of
  // the day before.
  EXPECT_EQ(db.Rows(evolution), expected);
  // A product that never moved has no evolution.
  Call("RECOMPUTE_EVOLUTIE_STOC(903, CURRENT_DATE - 10)");
  // Checks the product's rows by count, as there is no first movement to start a series from.
  EXPECT_EQ(Count("EVOLUTIE_STOC_ITEMS", "IDPRODUCT = 903"), "0");
}

// ---------------------------------------------------------------------------
// Queues of pending work

class Queues : public ManagementProcedures {
 protected:
  Queues() {
    // Three daily reports around 5 March give the tests one day before the change and one after
    // it. Their figures are all 0, since only the dirty mark matters here.
    for (const char* day : {"2024-03-04", "2024-03-05", "2024-03-06"})
      db.Execute(std::string("INSERT INTO MANAGEMENT_RAPORT_GESTIUNE (EVENT_DATE,"
                             " BEGIN_SALE_VALUE_WITH_VAT, BEGIN_SALE_VALUE_NO_VAT, BEGIN_ACQ_VALUE_WITH_VAT,"
                             " BEGIN_ACQ_VALUE_NO_VAT, IN_SALE_VALUE_WITH_VAT, IN_SALE_VALUE_NO_VAT,"
                             " IN_ACQ_VALUE_WITH_VAT, IN_ACQ_VALUE_NO_VAT, OUT_SALE_VALUE_WITH_VAT,"
                             " OUT_SALE_VALUE_NO_VAT, OUT_ACQ_VALUE_WITH_VAT, OUT_ACQ_VALUE_NO_VAT,"
                             " END_SALE_VALUE_WITH_VAT, END_SALE_VALUE_NO_VAT, END_ACQ_VALUE_WITH_VAT,"
                             " END_ACQ_VALUE_NO_VAT) VALUES ('") +
                 day + "', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    // Report 1 costs Furaj (901) and counts consumptions (kind 8); report 2 costs milk (2)
    // and counts general costs (kind 23).
    db.Execute(
        "INSERT INTO PRODUCTION_COST_REPORT (ID, NAME, IDPRODUCT, IDUSER_CREATED) VALUES (1, 'R1', 901, 1)");
    db.Execute(
        "INSERT INTO PRODUCTION_COST_REPORT (ID, NAME, IDPRODUCT, IDUSER_CREATED) VALUES (2, 'R2', 2, 1)");
    // This row ties report 1 to documents of kind 8. An exit finds the reports it affects through
    // such rows.
    db.Execute(
        "INSERT INTO PRODUCTION_COST_REPORT_ITEMS (IDREPORT, IDPRODUCT, IDDOCUMENT_TYPEOF, IDUSER_CREATED)"
        " VALUES (1, 901, 8, 1)");
    db.Execute(
        "INSERT INTO PRODUCTION_COST_REPORT_ITEMS (IDREPORT, IDPRODUCT, IDDOCUMENT_TYPEOF, IDUSER_CREATED)"
        " VALUES (2, 2, 23, 1)");
    // Ids follow the list order. Report 1 has summaries 1 to 3, for February 2024, March 2024 and
    // January 2025; report 2 has 4 and 5, for February and April 2024. The tests name the
    // summaries by these ids.
    int id = 1;
    for (const char* s :
         {"1, 901, 2024, 2", "1, 901, 2024, 3", "1, 901, 2025, 1", "2, 2, 2024, 2", "2, 2, 2024, 4"})
      db.Execute(
          "INSERT INTO PRODUCTION_COST_SUMMARY (ID, IDREPORT, IDPRODUCT, SUMMARY_YEAR, SUMMARY_MONTH,"
          " ISDIRTY, QTY_PRODUCED, TOTAL_COST_NO_VAT, UNIT_COST_NO_VAT, EVENT_COMPUTED) VALUES (" +
          std::to_string(id++) + ", " + s + ", 0, 1, 1, 1, CURRENT_TIMESTAMP)");
    // Clears whatever the inserts above may have marked, so that a test begins with no marks.
    Clean();
  }
  // Resets the two dirty flags and empties both queues, which are the four places that Marks
  // reads. A place left out here would carry marks into the next check of the same test.
  void Clean() {
    db.Execute("UPDATE PRODUCTION_COST_SUMMARY SET ISDIRTY = 0");
    db.Execute("UPDATE MANAGEMENT_RAPORT_GESTIUNE SET ISDIRTY = 0");
    db.Execute("DELETE FROM PRODUCTS_ACQ_FD_ES_DIRTY");
    db.Execute("DELETE FROM STOCK_DIRTY_DOCUMENTS");
  }
  std::vector<FbRow> Marks() {
    // Puts four tables into one list of texts, each with its own prefix, so a single comparison
    // also catches marks that were not expected. Sorting is by text: day, document, product,
    // summary.
    return db.Rows(
        "SELECT 'day ' || EVENT_DATE FROM MANAGEMENT_RAPORT_GESTIUNE WHERE ISDIRTY = 1"
        " UNION ALL SELECT 'summary ' || ID FROM PRODUCTION_COST_SUMMARY WHERE ISDIRTY = 1"
        " UNION ALL SELECT 'product ' || IDPRODUCT || ' ' || EVENT_DATE FROM PRODUCTS_ACQ_FD_ES_DIRTY"
        " UNION ALL SELECT 'document ' || IDLINK || ' ' || TYPEOF_LINK FROM STOCK_DIRTY_DOCUMENTS ORDER BY "
        "1");
  }
};

TEST_F(Queues, AChangedReceiptMarksItsProductsDaysAndMonths) {
  Receipt({.id = 10, .date = "'2024-03-05'"});
  RLine({.id = 101, .receipt = 10});
  RLine({.id = 102, .receipt = 10});
  RLine({.id = 103, .receipt = 10, .product = 903});
  Call("ADD_DIRTY_QUEUE_M_INTRARE(10)");
  // Products 901 and 903 once each; days from 5 March; Furaj's cost months from March 2024.
  EXPECT_EQ(Marks(), Table({{"day 2024-03-05"},
                            {"day 2024-03-06"},
                            {"document 10 1"},
                            {"product 901 2024-03-05"},
                            {"product 903 2024-03-05"},
                            {"summary 2"},
                            {"summary 3"}}));
  Clean();
  // An id with no receipt leaves no marks at all, not even a document entry.
  Call("ADD_DIRTY_QUEUE_M_INTRARE(99)");
  EXPECT_EQ(Marks(), Table({}));
}

TEST_F(Queues, AChangedExitMarksTheMonthsOfReportsCountingItsKind) {
  Exit({.id = 20, .date = "'2024-03-05'"});
  // Uses Porumb, which is not the product of any report, so the summaries can be reached only
  // through the exit's kind.
  ELine({.id = 201, .exit = 20, .product = 903});
  Call("ADD_DIRTY_QUEUE_M_IESIRE(20)");
  // Summaries 2 and 3 belong to report 1, which counts kind 8, the default kind of ExitDoc.
  // Summaries of report 2 stay unmarked, as it counts kind 23.
  EXPECT_EQ(Marks(), Table({{"day 2024-03-05"},
                            {"day 2024-03-06"},
                            {"document 20 32"},
                            {"product 903 2024-03-05"},
                            {"summary 2"},
                            {"summary 3"}}));
  Clean();
  // A sale (kind 7) is counted by no report.
  Exit({.id = 21, .date = "'2024-03-06'", .typeOf = 31, .docKind = 7});
  // The exit has no lines, so no product is queued. Its day and the document itself are still
  // marked.
  Call("ADD_DIRTY_QUEUE_M_IESIRE(21)");
  EXPECT_EQ(Marks(), Table({{"day 2024-03-06"}, {"document 21 31"}}));
  Clean();
  Call("ADD_DIRTY_QUEUE_M_IESIRE(99)");
  EXPECT_EQ(Marks(), Table({}));
}

TEST_F(Queues, AChangedGeneralCostMarksOnlyCostMonths) {
  db.Execute(
      "INSERT INTO MANAGEMENT_GENERAL_COSTS (ID, TYPEOF, IDDOCUMENT_TYPEOF, INT_DOC_DATE, INT_DOC_NUMBER,"
      " IDUSER_CREATED) VALUES (30, 80, 23, '2024-03-31', 'G1', 1)");
  Call("ADD_DIRTY_QUEUE_M_GENERAL_COST(30)");
  // Only report 2 counts kind 23. Its February summary lies before the cost's month of March,
  // which leaves April, summary 5. A general cost moves no stock, so no day, product or document
  // is marked.
  EXPECT_EQ(Marks(), Table({{"summary 5"}}));
  Clean();
  Call("ADD_DIRTY_QUEUE_M_GENERAL_COST(99)");
  EXPECT_EQ(Marks(), Table({}));
}

// ---------------------------------------------------------------------------
// Source allocation

class Sources : public ManagementProcedures {
 protected:
  Sources() {
    // Receipt 10 (closed): Furaj 10 (line 101), Transport 2 (line 102).
    Receipt({.id = 10, .date = "'2024-03-01'"});
    // Has the default quantity of 10, which the two exits below exceed together: 6 + 5 = 11.
    RLine({.id = 101, .receipt = 10});
    RLine({.id = 102, .receipt = 10, .product = 902, .qty = "2", .price = "50", .productType = 2});
    // Receipt 11 (closed): Furaj 5 (line 111). Receipt 12 open.
    Receipt({.id = 11, .date = "'2024-03-02'"});
    RLine({.id = 111, .receipt = 11, .qty = "5"});
    // Stays open so that a test can try it as a source that may not be used yet.
    Receipt({.id = 12, .date = "'2024-03-03'", .closed = false});
    // Closed consumptions 20 (6 of line 101) and 21 (5 of line 101): line 101 is over-consumed by 1.
    Exit({.id = 20, .date = "'2024-03-06'", .source = 10});
    ELine({.id = 201, .exit = 20, .qty = "6", .sourceItem = 101});
    Exit({.id = 21, .date = "'2024-03-04'", .source = 10});
    ELine({.id = 211, .exit = 21, .qty = "5", .sourceItem = 101});
  }
};

TEST_F(Sources, RemainingQuantityOfEachSourceLine) {
  // Columns are source line, product, product type, name, quantity, used and remaining. A null
  // second argument leaves no exit out. The remainder is not held at zero: 10 - 11 = -1 makes the
  // excess visible. A line that nothing uses is listed with 0.000.
  EXPECT_EQ(db.Rows("SELECT * FROM GET_M_INTRARE_REMAINING(10, NULL)"),
            Table({{"101", "901", "1", "Furaj", "10.000", "11.000", "-1.000"},
                   {"102", "902", "2", "Transport", "2.000", "0.000", "2.000"}}));
  // Leaving exit 21 out: 6 used, 4 left.
  EXPECT_EQ(db.Rows("SELECT IDITEM_SOURCE, QTY_USED, QTY_REMAINING FROM GET_M_INTRARE_REMAINING(10, 21)"),
            Table({{"101", "6.000", "4.000"}, {"102", "0.000", "2.000"}}));
  // Open and soft-deleted exits do not count.
  Exit({.id = 22, .date = "'2024-03-07'", .closed = false, .source = 10});
  ELine({.id = 221, .exit = 22, .qty = "1", .sourceItem = 101});
  // The row stays in the table with only the deletion marked, so the procedure itself has to leave
  // it out.
  db.Execute(
      "UPDATE MANAGEMENT_IESIRI SET EVENT_DELETED = CURRENT_TIMESTAMP, IDUSER_DELETED = 1 WHERE ID = 21");
  // Of three exits only 20 counts now, 10 - 6 = 4. Counting the open exit 22 as well would give 3.
  EXPECT_EQ(db.Rows("SELECT IDITEM_SOURCE, QTY_USED, QTY_REMAINING FROM GET_M_INTRARE_REMAINING(10, NULL)"),
            Table({{"101", "6.000", "4.000"}, {"102", "0.000", "2.000"}}));
  // Gives the same remainders as the procedure above when no exit is left out.
  EXPECT_EQ(db.Rows("SELECT ID, QTY_REMAINING FROM GET_M_IITEMS_WITH_REMAINING(10)"),
            Table({{"101", "4.000"}, {"102", "2.000"}}));
}

TEST_F(Sources, WrongLinesOfAnExitWithTheirCodes) {
  // Exit 22 (open) from receipt 10: a service without source line, a line whose source
  // belongs to receipt 11, and 3 transports where 2 are left.
  Exit({.id = 22, .date = "'2024-03-07'", .closed = false, .source = 10});
  // With no sourceItem the link is NULL. This matters for a service, whose cost can come only from
  // a source line.
  ELine({.id = 221, .exit = 22, .product = 902, .qty = "1", .productType = 2});
  ELine({.id = 222, .exit = 22, .qty = "1", .sourceItem = 111});
  ELine({.id = 223, .exit = 22, .product = 902, .qty = "3", .sourceItem = 102, .productType = 2});
  // Columns are line, name, code, message, allocated, source quantity and remaining. Codes 2 and 4
  // concern a single line and leave the last two null. Code 5 compares the amount taken with what
  // is left of a source line, so it can have a null line id. Exit 22 is itself left out of the
  // remainder.
  EXPECT_EQ(
      db.Rows("SELECT * FROM GET_WRONG_LINES_M_IESIRE_SOURCE(22)"),
      Table({{"221", "Transport", "2",
              "Serviciul \"Transport\" nu provine dintr-o receptie. Serviciile se consuma doar din "
              "documentul sursa.",
              "1.000", nullptr, nullptr},
             {"222", "Furaj", "4", "Linia sursa a produsului \"Furaj\" nu apartine documentului sursa.",
              "1.000", nullptr, nullptr},
             // Line 101 is over-consumed by the other exits: reported though this exit takes nothing.
             {nullptr, "Furaj", "5",
              "Produsul \"Furaj\": se aloca 0.000, a mai ramas -1.000 din 10.000 in documentul sursa.",
              "0.000", "10.000", "-1.000"},
             {"223", "Transport", "5",
              "Produsul \"Transport\": se aloca 3.000, a mai ramas 2.000 din 2.000 in documentul sursa.",
              "3.000", "2.000", "2.000"}}));
  // The validating procedure turns the wrong lines into an error; here the text is that of the
  // first row above.
  EXPECT_NE(db.ErrorOf("EXECUTE PROCEDURE VALIDATE_M_IESIRE_SOURCE(22)")
                .find("Serviciul \"Transport\" nu provine dintr-o receptie."),
            std::string::npos);

  // A source receipt that is not closed: code 1 alone.
  Exit({.id = 23, .date = "'2024-03-07'", .closed = false, .source = 12});
  // This line alone would be reported with code 2, as in exit 22. It is not, because an unusable
  // source ends the check before the lines are looked at.
  ELine({.id = 231, .exit = 23, .product = 902, .qty = "1", .productType = 2});
  EXPECT_EQ(db.Rows("SELECT IDITEM, ERROR_CODE, ERROR_MESSAGE FROM GET_WRONG_LINES_M_IESIRE_SOURCE(23)"),
            Table({{nullptr, "1", "Documentul sursa (receptia) nu este inchis."}}));

  // Within what is left: no row, no error.
  Exit({.id = 24, .date = "'2024-03-07'", .closed = false, .source = 11});
  // Takes exactly what is left, 5 of 5, to show that using up the source is allowed.
  ELine({.id = 241, .exit = 24, .qty = "5", .sourceItem = 111});
  EXPECT_EQ(db.Rows("SELECT * FROM GET_WRONG_LINES_M_IESIRE_SOURCE(24)"), Table({}));
  // ErrorOf returns an empty string when the statement succeeds.
  EXPECT_EQ(db.ErrorOf("EXECUTE PROCEDURE VALIDATE_M_IESIRE_SOURCE(24)"), "");
}

TEST_F(Sources, AReceiptTakenFromCannotBeReopened) {
  // One row for each closed exit that takes from the receipt, ordered by document date: C21 of 4
  // March comes before C20 of 6 March.
  EXPECT_EQ(
      db.Rows("SELECT IDIESIRE, INT_DOC_NUMBER, ERROR_MESSAGE FROM GET_M_INTRARE_ALLOCATIONS(10)"),
      Table({{"21", "C21",
              "Consumul nr. C21 din data 2024-03-04 este inchis si consuma din acest document. Redeschideti "
              "mai intai consumul."},
             {"20", "C20",
              "Consumul nr. C20 din data 2024-03-06 este inchis si consuma din acest document. Redeschideti "
              "mai intai consumul."}}));
  const std::string error = db.ErrorOf("EXECUTE PROCEDURE VALIDATE_M_INTRARE_ALLOCATIONS(10)");
  // The error must carry both the exception's name, by which a caller can recognise it, and the
  // message naming the exit to reopen first.
  EXPECT_NE(error.find("INVALID_SOURCE_ALLOCATION"), std::string::npos) << error;
  EXPECT_NE(error.find("Consumul nr. C21 din data 2024-03-04"), std::string::npos) << error;
  // No exit takes from receipt 11, so it may be reopened at once.
  EXPECT_EQ(db.ErrorOf("EXECUTE PROCEDURE VALIDATE_M_INTRARE_ALLOCATIONS(11)"), "");
  // Once the exits are reopened the receipt is free.
  db.Execute("UPDATE MANAGEMENT_IESIRI SET EVENT_CLOSED = NULL");
  // Only closed exits hold a receipt. The links to receipt 10 are still there, and being open is
  // enough to release it.
  EXPECT_EQ(db.ErrorOf("EXECUTE PROCEDURE VALIDATE_M_INTRARE_ALLOCATIONS(10)"), "");
}

// A receipt is listed while one of its services still has something left. Receipt 10 has 2
// transports unused. Receipt 11 has no service, 12 is open and has no lines, 13 is used up and 14
// is deleted, so one row is expected.
TEST_F(Sources, ReceiptsWithServicesNotConsumed) {
  // Receipt 13: a service of 1 wholly consumed by closed exit 25; receipt 14 deleted.
  Receipt({.id = 13, .date = "'2024-03-01'"});
  RLine({.id = 131, .receipt = 13, .product = 902, .qty = "1", .price = "50", .productType = 2});
  Exit({.id = 25, .date = "'2024-03-08'", .source = 13});
  // Uses 1 of 1, so the remainder is exactly 0 and the receipt drops out of the list.
  ELine({.id = 251, .exit = 25, .product = 902, .qty = "1", .sourceItem = 131, .productType = 2});
  Receipt({.id = 14, .date = "'2024-03-01'"});
  RLine({.id = 141, .receipt = 14, .product = 902, .qty = "1", .price = "50", .productType = 2});
  // Its service is unused, so without the deletion mark receipt 14 would be listed.
  db.Execute("UPDATE MANAGEMENT_INTRARI SET EVENT_DELETED = CURRENT_TIMESTAMP WHERE ID = 14");
  // Receipt 10's transport: 2 x 50 = 100, with its Furaj 10 x 1: acquisition 110 (133.1 with VAT);
  // sale 10 x 2 + 2 x 2 = 24 without VAT, 29.04 with.
  EXPECT_EQ(
      db.Rows("SELECT ID, TYPEOF, IDDOCUMENT_TYPEOF, DOC_TYPEOF, IDSUPPLIER, SUPPLIER, EXT_DOC_NUMBER,"
              " INT_DOC_NUMBER, ACQ_TOTAL_VALUE_NO_VAT, ACQ_TOTAL_VALUE_WITH_VAT, SALE_TOTAL_VALUE_WITH_VAT"
              " FROM GET_M_INTRARI_NOT_CONSUMED"),
      Table({{"10", "1", "1", "Intrare de la Furnizor", "900", "Agro SRL", "F1", "R10", "110.00000",
              "133.10000", "29.04"}}));
}

// ---------------------------------------------------------------------------
// Suppliers

TEST_F(ManagementProcedures, SupplierKeepsTheDigitsOfItsVatNumber) {
  db.Execute("INSERT INTO SUPPLIERS (NAME, VAT_NUMBER, IDUSER_CREATED) VALUES ('Alfa', ' ro12a3 ', 1)");
  const char* base = "SELECT VAT_NUMBER_BASE FROM SUPPLIERS WHERE NAME = 'Alfa'";
  // Filled on insert without a call: spaces and letters go, and the digits 1, 2 and 3 remain in
  // order.
  EXPECT_EQ(db.Scalar(base), "123");
  // The INSERT gives no id, so the database has to supply one.
  EXPECT_GT(std::stoi(*db.Scalar("SELECT ID FROM SUPPLIERS WHERE NAME = 'Alfa'")), 0);
  db.Execute("UPDATE SUPPLIERS SET VAT_NUMBER = 'RO 45-6' WHERE NAME = 'Alfa'");
  // The digits must follow a later change too, and not only the first insert.
  EXPECT_EQ(db.Scalar(base), "456");
  db.Execute("UPDATE SUPPLIERS SET VAT_NUMBER = NULL WHERE NAME = 'Alfa'");
  // Clearing the number leaves an empty text and not null, the same result as
  // GET_VAT_NUMBER_BASE(NULL) gives for its digits.
  EXPECT_EQ(db.Scalar(base), "");
}

}  // namespace
