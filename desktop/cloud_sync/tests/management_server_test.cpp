// The farm server's management side against the management calls of the
// program: documents closed, reopened and deleted by the database's
// procedures, generated documents, product links, scan lists and files, and
// a worked month drained by the server's worker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/text/core_functions.h"
#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/client/management_calls.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"
#include "desktop/cloud_sync/test_server/server_transaction.h"

namespace bovaris {
namespace {

using testing::TServerRow;
using testing::TServerTransaction;

// Only errors derived from std::exception are turned into text; anything else thrown passes
// through and fails the test. The text for the quiet case makes a missing error show up as a
// readable mismatch in EXPECT_EQ.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// A farm on a fresh database for each test; the calls carry its token.
class ManagementServer : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so ids such as 1 or 11 can be used again
  // without clashing. The environment variables are set before the first database is created, and
  // their last argument 1 replaces a value that is already there.
  ManagementServer() {
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    setenv("BOVARIS_DATA_ROOT", dir.File("data").c_str(), 1);
    std::filesystem::create_directories(dir.File("farm"));
    farm = &cloud.AddFarm("RO5", "op", "pw", testing::FreshFarmDatabase(dir.File("farm")));
    calls.Setup(farm->Address() + "/xDATA", cloud.IssueToken("RO5"));
    // Supplier 900 and product 901 are the fixed ids that Receipt() and Exit() write into their
    // rows, so both must be there before either helper runs. The product's prices fit its 21 %
    // rate: 2 x 1.21 = 2.42.
    Sql("INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (900, 'Agro SRL', 1)");
    Sql("INSERT INTO PRODUCTS (ID, NAME, PRODUCT_TYPEOF, IDUM, UNITATE_MASURA, IDVAT, VAT_PERCENT, "
        "VAT_LETTER,"
        " PRICE_TYPEOF, PRICE_WITH_VAT, PRICE_NO_VAT, DISCOUNT_TYPEOF, PRICE_DISCOUNTED_WITH_VAT,"
        " PRICE_DISCOUNTED_NO_VAT, IDUSER_CREATED) VALUES (901, 'Furaj', 1, 6, 'Kg', 1, 21, 'A', 2, 2.42, 2, "
        "0,"
        " 2.42, 2, 1)");
  }

  // Each statement is committed in a transaction of its own, because the server's procedures and
  // the worker work in other transactions and would not see uncommitted rows. When Exec throws,
  // the commit is never reached.
  void Sql(const std::string& sql, const std::vector<TVariant>& params = {}) {
    TServerTransaction t(farm->Database());
    t.Exec(sql, params);
    t.Commit();
  }
  // A new transaction for each read makes the query see what the server and the worker have
  // committed since the previous one.
  std::vector<TServerRow> Rows(const std::string& sql) {
    TServerTransaction t(farm->Database());
    return t.Rows(sql);
  }
  // Gives the first column of the first row. No row and a NULL value both come back as "(null)",
  // so a test that must tell them apart needs a second check.
  std::string Text(const std::string& sql) {
    const auto rows = Rows(sql);
    return rows.empty() || !rows[0][0] ? "(null)" : *rows[0][0];
  }
  // An open receipt with one Furaj line (sale price 2 without VAT).
  void Receipt(int id, const std::string& date, const std::string& qty, const std::string& price) {
    // The document numbers are built from the id: receipt 1 gets F1 and R1. The helper leaves the
    // receipt open; it has to be closed through the calls before the worker counts it.
    Sql("INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, IDSUPPLIER, EXT_DOC_TYPEOF, "
        "EXT_DOC_DATE,"
        " EXT_DOC_NUMBER, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED) VALUES (?, 1, 1, 900, 1, CAST(? AS "
        "DATE),"
        " ?, CAST(? AS DATE), ?, 1)",
        {id, date, "F" + std::to_string(id), date, "R" + std::to_string(id)});
    Sql("INSERT INTO MANAGEMENT_INTRARI_ITEMS (ID, IDINTRARE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, "
        "SALE_IDVAT,"
        " SALE_VAT_PERCENT, SALE_VAT_LETTER, ACQ_IDVAT, ACQ_VAT_PERCENT, ACQ_VAT_LETTER, QTY_SCRIPTIC, "
        "QTY_FAPTIC,"
        " SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT, ACQ_PRICE_NO_VAT, "
        "SALE_TOTAL_VALUE_NO_VAT,"
        " SALE_TOTAL_VALUE_WITH_VAT, ACQ_TOTAL_VALUE_NO_VAT, ACQ_TOTAL_VALUE_WITH_VAT, IDUSER_CREATED)"
        " VALUES (?, ?, 901, 'Furaj', 1, 6, 1, 21, 'A', 1, 21, 'A', CAST(? AS NUMERIC(15,3)),"
        " CAST(? AS NUMERIC(15,3)), 2, 2.42, 2, CAST(? AS NUMERIC(15,5)), CAST(? AS NUMERIC(15,3)) * 2,"
        " CAST(? AS NUMERIC(15,3)) * 2.42, CAST(? AS NUMERIC(15,3)) * CAST(? AS NUMERIC(15,5)),"
        " CAST(? AS NUMERIC(15,3)) * CAST(? AS NUMERIC(15,5)) * 1.21, 1)",
        {id * 10, id, qty, qty, price, qty, qty, qty, price, qty, price});
  }
  // An open consumption with one Furaj line (sale 2 without VAT, 2.42 with).
  void Exit(int id, const std::string& date, const std::string& qty, int source = 0, int sourceItem = 0) {
    // A source of 0 is written as NULL, which means a consumption that names no receipt; with a
    // source the server checks the quantity against that document when closing.
    Sql("INSERT INTO MANAGEMENT_IESIRI (ID, TYPEOF, IDDOCUMENT_TYPEOF, ID_DOCUMENT_SOURCE, INT_DOC_DATE,"
        " INT_DOC_NUMBER, IDUSER_CREATED) VALUES (?, 32, 8, ?, CAST(? AS DATE), ?, 1)",
        {id, source ? TVariant(source) : TVariant(), date, "C" + std::to_string(id)});
    Sql("INSERT INTO MANAGEMENT_IESIRI_ITEMS (ID, IDIESIRE, IDPRODUCT, ID_ITEM_SOURCE, NAME, PRODUCT_TYPEOF, "
        "IDUM,"
        " SALE_IDVAT, SALE_VAT_PERCENT, SALE_VAT_LETTER, QTY, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT,"
        " SALE_PRICE_NO_VAT, SALE_TOTAL_VALUE_NO_VAT, SALE_TOTAL_VALUE_WITH_VAT, IDUSER_CREATED)"
        " VALUES (?, ?, 901, ?, 'Furaj', 1, 6, 1, 21, 'A', CAST(? AS NUMERIC(15,3)), 2, 2.42, 2,"
        " CAST(? AS NUMERIC(15,3)) * 2, CAST(? AS NUMERIC(15,3)) * 2.42, 1)",
        {id * 10, id, sourceItem ? TVariant(sourceItem) : TVariant(), qty, qty, qty});
  }

  // Members are destroyed in reverse order, so the directory goes last, after the calls and the
  // server that use the files in it. The farm pointer owns nothing; the farm belongs to the cloud
  // server.
  testing::TempDir dir{"bovaris_mgserver_"};
  testing::TCloudTestServer cloud;
  testing::TFarmTestServer* farm = nullptr;
  TManagementServerCalls calls;
};

// Two receipts at different prices, three consumptions, a consumption
// reopened, changed and closed again; the worker drains after each step.
TEST_F(ManagementServer, AWorkedMonthDrainedByTheWorker) {
  Receipt(1, "2024-03-01", "100", "1");   // stack 1: 100 at 1.00
  Receipt(2, "2024-03-10", "50", "1.3");  // stack 2: 50 at 1.30
  Exit(11, "2024-03-05", "60");
  Exit(12, "2024-03-12", "70");
  Exit(13, "2024-03-20", "15");
  // The first argument picks the kind of document, 1 for receipts and 32 for consumptions, and the
  // last is the user who closes. Each call returns true only when it changed the state of the
  // document.
  for (int id : {1, 2}) EXPECT_TRUE(calls.CloseDocumentOnServer(1, id, 1));
  for (int id : {11, 12, 13}) EXPECT_TRUE(calls.CloseDocumentOnServer(32, id, 1));
  EXPECT_FALSE(calls.CloseDocumentOnServer(32, 13, 1));  // already closed
  auto& worker = farm->Management().Worker();
  // Five documents were closed, two receipts and three consumptions, but all their lines hold
  // product 901, so one product is recomputed.
  const auto first = worker.Drain();
  EXPECT_EQ(first.documents, 5);
  EXPECT_EQ(first.products, 1);

  // Both queries are kept as text and run again after each drain, so the same columns are compared
  // at every stage of the month.
  const char* stacks = "SELECT IDINTRARE, QTY, REMAIN FROM STACK_PRODUCTS ORDER BY ID";
  const char* exits =
      "SELECT ID, ACQ_TOTAL_VALUE_NO_VAT, ACQ_TOTAL_VALUE_WITH_VAT, EVENT_COMPUTED IS NOT NULL FROM "
      "MANAGEMENT_IESIRI"
      " ORDER BY ID";
  // 60 from stack 1 (60 / 72.60); 70 = 40 x 1 + 30 x 1.3 = 79 (48.40 + 47.19 = 95.59);
  // 15 x 1.3 = 19.5 (23.595). Stack 1 empty, stack 2 keeps 5.
  EXPECT_EQ(Rows(stacks), (std::vector<TServerRow>{{"1", "100", "0"}, {"2", "50", "5"}}));
  EXPECT_EQ(Rows(exits), (std::vector<TServerRow>{{"11", "60", "72.6", "true"},
                                                  {"12", "79", "95.59", "true"},
                                                  {"13", "19.5", "23.595", "true"}}));
  // 150 in, 145 out.
  EXPECT_EQ(Text("SELECT STOCK FROM STOCK_PRODUCTS WHERE IDPRODUCT = 901"), "5");

  // Consumption 12 reopened: its values go, consumption 13 takes from stack 1 (15 x 1 = 15).
  EXPECT_TRUE(calls.ReopenDocumentOnServer(32, 12, 1));
  // Only consumption 12 was reopened, yet 13 changes too: the drain values the later documents of
  // the product again, since the stacks they take from have moved.
  worker.Drain();
  EXPECT_EQ(Rows(exits),
            (std::vector<TServerRow>{
                {"11", "60", "72.6", "true"}, {"12", "0", "0", "false"}, {"13", "15", "18.15", "true"}}));
  // 150 received less 60 and 15 leaves 75; the 70 of the reopened consumption no longer count as
  // taken.
  EXPECT_EQ(Text("SELECT STOCK FROM STOCK_PRODUCTS WHERE IDPRODUCT = 901"), "75");

  // Changed to 50 and closed again: 40 x 1 + 10 x 1.3 = 53 (48.40 + 15.73 = 64.13);
  // consumption 13 takes 15 x 1.3 = 19.5 again.
  Sql("UPDATE MANAGEMENT_IESIRI_ITEMS SET QTY = 50, SALE_TOTAL_VALUE_NO_VAT = 100, SALE_TOTAL_VALUE_WITH_VAT "
      "= 121"
      " WHERE ID = 120");
  // The line was changed directly in the table, so its sale totals had to be set by hand as well:
  // 50 x 2 = 100 and 50 x 2.42 = 121. Closing the document again is what brings it back into the
  // worker's calculation.
  EXPECT_TRUE(calls.CloseDocumentOnServer(32, 12, 1));
  worker.Drain();
  // Stack 1 gives 60 and 40 and is empty. Stack 2 gives 10 to consumption 12 and 15 to consumption
  // 13, so 25 of its 50 remain.
  EXPECT_EQ(Rows(stacks), (std::vector<TServerRow>{{"1", "100", "0"}, {"2", "50", "25"}}));
  EXPECT_EQ(Rows(exits), (std::vector<TServerRow>{{"11", "60", "72.6", "true"},
                                                  {"12", "53", "64.13", "true"},
                                                  {"13", "19.5", "23.595", "true"}}));
  // 150 received less 60, 50 and 15 taken leaves 25, the same 25 that remain in stack 2.
  EXPECT_EQ(Text("SELECT STOCK FROM STOCK_PRODUCTS WHERE IDPRODUCT = 901"), "25");

  // The card: IN 100 (sale 200 / 242, acquisition 100 / 121); OUT 60 (120 / 145.2, 60 / 72.6);
  // IN 50 (100 / 121, 65 / 78.65); OUT 50 (100 / 121, 53 / 64.13); OUT 15 (30 / 36.3, 19.5 / 23.595).
  EXPECT_EQ(
      Rows("SELECT IDLINK, IN_QTY, OUT_QTY, OUT_ACQ_VALUE_NO_VAT, SUM_QTY, SUM_SALE_VALUE_WITH_VAT,"
           " SUM_SALE_VALUE_NO_VAT, SUM_ACQ_VALUE_WITH_VAT, SUM_ACQ_VALUE_NO_VAT FROM FISA_DEPOZIT_ITEMS"
           " ORDER BY ID"),
      (std::vector<TServerRow>{{"1", "100", "0", "0", "100", "242", "200", "121", "100"},
                               {"11", "0", "60", "60", "40", "96.8", "80", "48.4", "40"},
                               {"2", "50", "0", "0", "90", "217.8", "180", "127.05", "105"},
                               {"12", "0", "50", "53", "40", "96.8", "80", "62.92", "52"},
                               {"13", "0", "15", "19.5", "25", "60.5", "50", "39.325", "32.5"}}));
  // The evolution: one row a day from 1 March 2024 to today; the day of each document and the last.
  EXPECT_EQ(Text("SELECT COUNT(*) - (CURRENT_DATE - DATE '2024-03-01' + 1) FROM EVOLUTIE_STOC_ITEMS"), "0");
  // Each day begins with the quantity the day before ended with: 10 March starts at 40, takes in
  // 50 and ends at 90, worth 40 + 65 = 105. The 21st has no document and shows that the balance is
  // carried on unchanged.
  EXPECT_EQ(
      Rows("SELECT EVENT_DATE, BEGIN_QTY, IN_QTY, OUT_QTY, OUT_ACQ_VALUE_WITH_VAT, END_QTY,"
           " END_ACQ_VALUE_NO_VAT FROM EVOLUTIE_STOC_ITEMS WHERE EVENT_DATE IN ('2024-03-01', '2024-03-05',"
           " '2024-03-10', '2024-03-12', '2024-03-20', '2024-03-21') ORDER BY EVENT_DATE"),
      (std::vector<TServerRow>{{"2024-03-01", "0", "100", "0", "0", "100", "100"},
                               {"2024-03-05", "100", "0", "60", "72.6", "40", "40"},
                               {"2024-03-10", "40", "50", "0", "0", "90", "105"},
                               {"2024-03-12", "90", "0", "50", "64.13", "40", "52"},
                               {"2024-03-20", "40", "0", "15", "23.595", "25", "32.5"},
                               {"2024-03-21", "25", "0", "0", "0", "25", "32.5"}}));
  // With no movement after 20 March 2024, today's row still holds that day's balance: 25 at 1.3 is
  // 32.5, and with 21 % VAT 39.325.
  EXPECT_EQ(
      Rows("SELECT END_QTY, END_ACQ_VALUE_WITH_VAT FROM EVOLUTIE_STOC_ITEMS WHERE EVENT_DATE = CURRENT_DATE"),
      (std::vector<TServerRow>{{"25", "39.325"}}));
  // The queues are empty; the receipts count as computed.
  EXPECT_EQ(Text("SELECT (SELECT COUNT(*) FROM STOCK_DIRTY_DOCUMENTS) + (SELECT COUNT(*) FROM"
                 " PRODUCTS_ACQ_FD_ES_DIRTY) FROM RDB$DATABASE"),
            "0");
  // Receipts have no cost to be worked out from the stacks, but the drain has to mark them as
  // computed as well.
  EXPECT_EQ(Text("SELECT COUNT(*) FROM MANAGEMENT_INTRARI WHERE EVENT_COMPUTED IS NOT NULL"), "2");
}

TEST_F(ManagementServer, DocumentRulesOfTheServer) {
  Receipt(1, "2024-03-01", "10", "1");
  Exit(21, "2024-03-06", "4", 1, 10);
  // A consumption from a receipt that is not closed.
  EXPECT_EQ(MessageOf([&] { calls.CloseDocumentOnServer(32, 21, 1); }),
            "Documentul sursa (receptia) nu este inchis.");
  // The order matters: the receipt must be closed before the consumption that draws on it, as the
  // refusal just above shows.
  EXPECT_TRUE(calls.CloseDocumentOnServer(1, 1, 1));
  EXPECT_TRUE(calls.CloseDocumentOnServer(32, 21, 1));
  // A receipt that a closed consumption takes from cannot be reopened or deleted.
  const std::string blocked =
      "Consumul nr. C21 din data 2024-03-06 este inchis si consuma din acest document. Redeschideti mai "
      "intai "
      "consumul.";
  EXPECT_EQ(MessageOf([&] { calls.ReopenDocumentOnServer(1, 1, 1); }), blocked);
  EXPECT_EQ(MessageOf([&] { calls.DeleteDocumentOnServer(32, 21, 1); }),
            "Documentul este inchis si nu poate fi sters!");
  // An unknown id raises an error, while a document already in the wanted state only gives false;
  // callers must handle the two differently.
  EXPECT_EQ(MessageOf([&] { calls.CloseDocumentOnServer(1, 99, 1); }), "Documentul nu a fost gasit!");
  // Reopened, the consumption frees the receipt; deleting the receipt takes the open consumption with it.
  EXPECT_TRUE(calls.ReopenDocumentOnServer(32, 21, 1));
  // The second reopening finds the document open already and reports that nothing changed.
  EXPECT_FALSE(calls.ReopenDocumentOnServer(32, 21, 1));
  // The way back runs in the opposite order to closing: the consumption is open by now, so the
  // receipt can be reopened, and only an open receipt can be deleted.
  EXPECT_TRUE(calls.ReopenDocumentOnServer(1, 1, 1));
  EXPECT_TRUE(calls.DeleteDocumentOnServer(1, 1, 1));
  // Both counts are added into one number, so 0 proves that the consumption went too, although no
  // call named it.
  EXPECT_EQ(Text("SELECT (SELECT COUNT(*) FROM MANAGEMENT_INTRARI) + (SELECT COUNT(*) FROM MANAGEMENT_IESIRI)"
                 " FROM RDB$DATABASE"),
            "0");
  // The drain runs after the documents are gone, so it must cope with changes to rows that no
  // longer exist and leave no stock movements of theirs behind.
  farm->Management().Worker().Drain();
  EXPECT_EQ(Text("SELECT COUNT(*) FROM STOCK_PRODUCTS_ITEMS"), "0");

  // A general cost: closed counts as computed, reopened not.
  Sql("INSERT INTO MANAGEMENT_GENERAL_COSTS (ID, TYPEOF, IDDOCUMENT_TYPEOF, INT_DOC_DATE, INT_DOC_NUMBER,"
      " IDUSER_CREATED) VALUES (30, 80, 23, '2024-03-31', 'G1', 1)");
  // User 4 differs from user 1 who created the row, so the next query shows that the closing user
  // is the one recorded.
  EXPECT_TRUE(calls.CloseDocumentOnServer(80, 30, 4));
  // No drain stands between the close and this read, so the computed mark comes from the close
  // itself. Were the closing user missing, the joined text would be NULL and the check would fail.
  EXPECT_EQ(Text("SELECT IDUSER_CLOSED || IIF(EVENT_COMPUTED IS NULL, ' open', ' computed') FROM "
                 "MANAGEMENT_GENERAL_COSTS"),
            "4 computed");
  EXPECT_TRUE(calls.ReopenDocumentOnServer(80, 30, 4));
  // COALESCE gives NULL only when both marks are empty. A missing row would read the same, but the
  // delete below returns true only if the document is still there.
  EXPECT_EQ(Text("SELECT COALESCE(EVENT_CLOSED, EVENT_COMPUTED) FROM MANAGEMENT_GENERAL_COSTS"), "(null)");
  EXPECT_TRUE(calls.DeleteDocumentOnServer(80, 30, 4));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM MANAGEMENT_GENERAL_COSTS"), "0");
}

TEST_F(ManagementServer, GeneratedDocumentsWithTheirLines) {
  Receipt(501, "2024-03-01", "10", "1");
  EXPECT_TRUE(calls.CloseDocumentOnServer(1, 501, 1));
  const TDateTime day = EncodeDate(2024, 3, 8);
  // A consumption of 6 from the receipt's line, closed at once (kind 18 "Consum Furaje - Lapte").
  const int exitId = calls.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(
      18, day, "", "din receptie", 1, R"([{"IDPRODUCT":901,"QTY":"6","ID_ITEM_SOURCE":5010}])", 501, true);
  // The arguments are read back from the row: kind 18, source 501, the day and the note. The final
  // true of the call has closed the document without a separate CloseDocumentOnServer, and its
  // type is 32 like that of the consumptions above.
  EXPECT_EQ(Rows("SELECT TYPEOF, IDDOCUMENT_TYPEOF, ID_DOCUMENT_SOURCE, INT_DOC_DATE, OTHER_INFO,"
                 " EVENT_CLOSED IS NOT NULL FROM MANAGEMENT_IESIRI WHERE ID = " +
                 std::to_string(exitId)),
            (std::vector<TServerRow>{{"32", "18", "501", "2024-03-08", "din receptie", "true"}}));
  // The line copies the product: 6 x 2 = 12 without VAT, 6 x 2.42 = 14.52 with.
  EXPECT_EQ(
      Rows("SELECT IDPRODUCT, ID_ITEM_SOURCE, NAME, QTY, SALE_TOTAL_VALUE_NO_VAT, SALE_TOTAL_VALUE_WITH_VAT"
           " FROM MANAGEMENT_IESIRI_ITEMS"),
      (std::vector<TServerRow>{{"901", "5010", "Furaj", "6", "12", "14.52"}}));
  // A second one asking for 5 more than is left is refused by the source check: nothing stays.
  EXPECT_EQ(MessageOf([&] {
              // Of the 10 received, 6 are already taken, so 4 are left and a request for 5 is one
              // too many. The quantity is sent as text inside the JSON.
              calls.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(
                  18, day, "", "", 1, R"([{"IDPRODUCT":901,"QTY":"5","ID_ITEM_SOURCE":5010}])", 501, true);
            }),
            "Produsul \"Furaj\": se aloca 5.000, a mai ramas 4.000 din 10.000 in documentul sursa.");
  // Only the first consumption is counted: the refused call has left no document header without
  // lines.
  EXPECT_EQ(Text("SELECT COUNT(*) FROM MANAGEMENT_IESIRI"), "1");
  // Kind 1 is the one Receipt() gives to receipts, so it is refused for a consumption.
  EXPECT_EQ(MessageOf([&] {
              calls.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(1, day, "", "", 1, "[]", 0, false);
            }),
            "Tipul de document nu este valid!");

  // Milk: 100 produced at 1.5, 30 given to the calves (kind 17).
  const int produced = calls.AddDocumentProductieLapte_OnServer(day, 2, 100, 1.5, 1);
  // The milk document is closed by the call that makes it, and its value is 100 x 1.5 = 150.
  EXPECT_EQ(Rows("SELECT TYPEOF, IDDOCUMENT_TYPEOF, EVENT_CLOSED IS NOT NULL, ACQ_TOTAL_VALUE_NO_VAT"
                 " FROM MANAGEMENT_INTRARI WHERE ID = " +
                 std::to_string(produced)),
            (std::vector<TServerRow>{{"4", "4", "true", "150"}}));
  const int given = calls.AddDocumentConsumLapte_OnServer(17, 2, 1, 30, day);
  EXPECT_EQ(Rows("SELECT TYPEOF, EVENT_CLOSED IS NOT NULL FROM MANAGEMENT_IESIRI WHERE ID = " +
                 std::to_string(given)),
            (std::vector<TServerRow>{{"32", "true"}}));
  // One drain works out both products. Before it the milk given to the calves has no cost, since
  // that depends on the stack made by the production.
  farm->Management().Worker().Drain();
  // Furaj 10 - 6; milk 100 - 30 valued at 1.5: 45.
  EXPECT_EQ(Rows("SELECT IDPRODUCT, STOCK FROM STOCK_PRODUCTS ORDER BY IDPRODUCT"),
            (std::vector<TServerRow>{{"2", "70"}, {"901", "4"}}));
  // The 30 given are valued at the production price: 30 x 1.5 = 45.
  EXPECT_EQ(Text("SELECT ACQ_TOTAL_VALUE_NO_VAT FROM MANAGEMENT_IESIRI WHERE ID = " + std::to_string(given)),
            "45");
}

TEST_F(ManagementServer, ProductsFromInboundInvoiceLines) {
  Sql("INSERT INTO ANAF_DOCUMENTS_INBOUND (ID, DATAEVENT_INBOUND, IDSUPPLIER) VALUES (1, '2024-03-01 "
      "10:00:00', 900)");
  // The first line carries a unit and a VAT rate, which the new product takes over. The second has
  // neither, as it is only linked to the existing product 901.
  Sql("INSERT INTO ANAF_DOCUMENTS_INBOUND_ITEMS (ID, IDDOCUMENT, IDSUPPLIER, ITEM_NAME, QTY, ANAF_UM,"
      " ACQ_PRICE_NO_VAT, VAT_PERCENT) VALUES (1, 1, 900, 'PORUMB BOABE', 10, 'KGM', 0.9, 11)");
  Sql("INSERT INTO ANAF_DOCUMENTS_INBOUND_ITEMS (ID, IDDOCUMENT, IDSUPPLIER, ITEM_NAME, QTY, "
      "ACQ_PRICE_NO_VAT)"
      " VALUES (2, 1, 900, 'FURAJ VACI', 5, 2)");
  const int id = calls.InsertProductAndProductSupplier_OnServer(1, 1, 1);
  EXPECT_GT(id, 1000);
  // Unit KGM (105), rate 11 % (2, "B"); 0.9 with VAT: 0.999 -> 1.00.
  EXPECT_EQ(Rows("SELECT NAME, PRODUCT_TYPEOF, IDUM, IDVAT, VAT_LETTER, PRICE_NO_VAT, PRICE_WITH_VAT, "
                 "IDSUPPLIER_DEFAULT"
                 " FROM PRODUCTS WHERE ID = " +
                 std::to_string(id)),
            (std::vector<TServerRow>{{"PORUMB BOABE", "1", "105", "2", "B", "0.9", "1", "900"}}));
  // The same link is asked for twice on purpose: the list below still holds one row for 901, so
  // repeating the call adds no duplicate.
  calls.AssociateProductWithProductSupplier_OnServer(2, 901, 1);
  calls.AssociateProductWithProductSupplier_OnServer(2, 901, 1);
  EXPECT_EQ(
      Rows("SELECT IDPRODUCT, IDSUPPLIER, NAME FROM PRODUCTS_SUPPLIERS ORDER BY ID"),
      (std::vector<TServerRow>{{std::to_string(id), "900", "PORUMB BOABE"}, {"901", "900", "FURAJ VACI"}}));
  // Both ways of linking also write the product onto the invoice line itself, not only into the
  // supplier's list.
  EXPECT_EQ(Rows("SELECT IDPRODUCT FROM ANAF_DOCUMENTS_INBOUND_ITEMS ORDER BY ID"),
            (std::vector<TServerRow>{{std::to_string(id)}, {"901"}}));
  EXPECT_EQ(MessageOf([&] { calls.InsertProductAndProductSupplier_OnServer(99, 1, 1); }),
            "Documentul nu este valid!");
}

TEST_F(ManagementServer, ScanListsAndServerFiles) {
  const int list = calls.AddScanCodeList_OnServer("Lot 1");
  // Starting from true proves that the call itself writes false for a new code.
  bool already = true;
  const int item = calls.AddScanCodeListItem_OnServer(list, "RO594000", already);
  EXPECT_FALSE(already);
  // A code already on the list gives back the id of the existing item and sets the flag, instead
  // of adding a second item.
  EXPECT_EQ(calls.AddScanCodeListItem_OnServer(list, "RO594000", already), item);
  EXPECT_TRUE(already);
  EXPECT_TRUE(calls.DeleteScanCodeListItem_OnServer(item));
  // Deleting an item that is gone is no error; it returns false.
  EXPECT_FALSE(calls.DeleteScanCodeListItem_OnServer(item));
  EXPECT_TRUE(calls.DeleteScanCodeList_OnServer(list));

  std::filesystem::create_directories(dir.File("files/facturi"));
  std::ofstream(dir.File("files/facturi/f1.pdf"), std::ios::binary) << "%PDF-1";
  // This file really exists, one level above the folder served, so the refusal below comes from
  // the path and not from a missing file.
  std::ofstream(dir.File("secret.txt")) << "x";
  farm->Management().SetFilesFolder(dir.File("files"));
  // The call returns the path of a local copy, which is read in binary mode so that the bytes can
  // be compared unchanged.
  const std::string local = calls.GetFileFromDiskFromServer("facturi/f1.pdf", true);
  std::ifstream in(local, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "%PDF-1");
  // A name that leaves the folder is not served.
  EXPECT_EQ(MessageOf([&] { calls.GetFileFromDiskFromServer("../secret.txt", true); }),
            "Fisierul nu a fost gasit!");
}

TEST_F(ManagementServer, CallsWithoutAValidTokenAreRefused) {
  // The receipt is written straight into the database and needs no token, so the only thing that
  // can stop the close is the expired one.
  Receipt(1, "2024-03-01", "10", "1");
  cloud.ExpireTokens();
  const std::string refused = MessageOf([&] { calls.CloseDocumentOnServer(1, 1, 1); });
  EXPECT_EQ(refused, "Invalid token");
  // Reading the table shows that the refusal came before the document was touched, not merely that
  // an error was reported.
  EXPECT_EQ(Text("SELECT COUNT(*) FROM MANAGEMENT_INTRARI WHERE EVENT_CLOSED IS NOT NULL"), "0");
}

}  // namespace
}  // namespace bovaris
