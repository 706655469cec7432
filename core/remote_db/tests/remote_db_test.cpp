// The remote-database driver against the local test server: values read
// remotely equal those read through the embedded engine, pages, writes and
// batches, the universal query on a remote database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/database/firebird_db_conn.h"
#include "core/database/uni_dac_components.h"
#include "core/database/universal_query.h"
#include "core/remote_db/remote_db.h"
#include "core/remote_db/remote_http.h"
#include "core/remote_db/remote_wire.h"
#include "core/testing/remote_db_test_server.h"
#include "core/text/core_functions.h"
#include "db/fresh_farm_db.h"

namespace bovaris {
namespace {

constexpr const char* kToken = "farm-token-1";

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  // Returned instead of failing at once, so the comparison that follows fails and shows this text.
  return "(nothing raised)";
}

class RemoteDbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set ahead of the first connection, so that the embedded engine finds its files.
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    sDir = new testing::TempDir("bovaris_remote_db_");
    sDatabase = testing::FreshFarmDatabase(sDir->Path());
    TUniConnection c;
    Local(c);
    TUniQuery q;
    q.SetConnection(&c);
    // One column for each storage kind of the wire, shared by the tests of this suite.
    q.SQL().SetText(
        "CREATE TABLE WIRE_KINDS (ID INTEGER NOT NULL PRIMARY KEY, BIG BIGINT, AMOUNT NUMERIC(18,5), "
        "RATE DOUBLE PRECISION, NAME VARCHAR(60), NOTE BLOB SUB_TYPE TEXT, DATA BLOB, ADAY DATE, "
        "AHOUR TIME, STAMP TIMESTAMP, FLAG BOOLEAN, SMALLV SMALLINT)");
    q.ExecSQL();
    // The table is in place and this connection closed before a test starts its server on the same
    // database.
    c.Disconnect();
    // Needed once, before a TUniversalQuery is built on a remote database.
    RegisterRemoteDatabaseDrivers();
  }
  static void TearDownTestSuite() {
    delete sDir;
    sDir = nullptr;
  }
  // Opens the database through the embedded engine, past the server; the tests use it to prepare
  // rows and to check what the server really stored.
  static void Local(TUniConnection& c) {
    c.ProviderName = "InterBase";
    c.Database = sDatabase;
    c.Username = "SYSDBA";
    c.Password = GetDefaultDatabaseAdminPassword();
    c.Connect();
  }
  void SetUp() override {
    fServer = std::make_unique<testing::TRemoteDBTestServer>(sDatabase, kToken);
    fServer->Start();
    fDb.SetServerAddress(fServer->Address());
    fDb.SetToken(kToken);
    // The database outlives each test, so the rows of the test before are removed here.
    RunLocal("DELETE FROM WIRE_KINDS");
  }
  void TearDown() override {
    // The client lets go before its server is destroyed.
    fDb.Disconnect();
    fServer.reset();
  }
  void RunLocal(const std::string& sql) {
    TUniConnection c;
    Local(c);
    TUniQuery q;
    q.SetConnection(&c);
    q.SQL().SetText(sql);
    q.ExecSQL();
  }

  static testing::TempDir* sDir;
  static std::string sDatabase;
  std::unique_ptr<testing::TRemoteDBTestServer> fServer;
  TRemoteDBDatabase fDb;
};

testing::TempDir* RemoteDbTest::sDir = nullptr;
std::string RemoteDbTest::sDatabase;

TEST_F(RemoteDbTest, EveryColumnKindReadsAsTheEmbeddedDriverReadsIt) {
  // Values chosen to break a careless conversion: 9007199254740993 is 2^53 + 1, which a double
  // would turn into ...992; the name holds quotes, a backslash and non-ASCII letters, the note a
  // line break, the blob a zero byte, and the stamp is the last ten-thousandth of a leap day.
  RunLocal(
      "INSERT INTO WIRE_KINDS VALUES (1, 9007199254740993, -12.34567, 0.1, 'ăâîșț \"q\" \\', "
      "'line1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'line2', X'00FF10', '2024-02-29', '13:14:15.1234', "
      "'2024-02-29 23:59:59.9999', TRUE, -7)");
  // An empty string beside nulls: the two must stay distinct on the wire.
  RunLocal("INSERT INTO WIRE_KINDS (ID, NAME, NOTE) VALUES (2, '', NULL)");
  const std::string sql = "SELECT * FROM WIRE_KINDS ORDER BY ID";
  TUniConnection local;
  Local(local);
  TUniQuery lq;
  lq.SetConnection(&local);
  lq.SQL().SetText(sql);
  lq.Open();
  TXDataset rq(&fDb);
  rq.SQL().SetText(sql);
  rq.Open();
  ASSERT_EQ(rq.FieldCount(), lq.FieldCount());
  int rows = 0;
  // Both datasets advance together, so each remote field is compared with the embedded field of
  // the same row and position.
  while (!lq.Eof()) {
    ASSERT_FALSE(rq.Eof());
    for (int i = 0; i < lq.FieldCount(); ++i) {
      const TField& l = lq.Fields()[i];
      const TField& r = rq.Fields()[i];
      SCOPED_TRACE(l.FieldName());
      EXPECT_EQ(r.FieldName(), l.FieldName());
      EXPECT_EQ(r.DataType(), l.DataType());
      EXPECT_EQ(r.ClassName(), l.ClassName());
      EXPECT_EQ(r.IsNull(), l.IsNull());
      EXPECT_EQ(r.AsString(), l.AsString());
      if (!l.IsNull() && (l.DataType() == ftFloat || l.DataType() == ftFMTBcd || l.DataType() == ftBCD)) {
        // Compared as the JSON text the program would print, beside the AsString check above.
        EXPECT_EQ(FloatToJSONStr(r.AsFloat()), FloatToJSONStr(l.AsFloat()));
      }
      if (!l.IsNull() && (l.DataType() == ftDate || l.DataType() == ftTime || l.DataType() == ftTimeStamp ||
                          l.DataType() == ftDateTime)) {
        EXPECT_EQ(r.AsDateTime(), l.AsDateTime());
        EXPECT_EQ(DateTimeToJSONStr(r.AsDateTime()), DateTimeToJSONStr(l.AsDateTime()));
      }
    }
    lq.Next();
    rq.Next();
    ++rows;
  }
  // The remote side must end on the same row, without extra ones.
  EXPECT_TRUE(rq.Eof());
  EXPECT_EQ(rows, 2);
  // Back to row 1, to check the two exact numbers against constants and not only against the other
  // driver.
  rq.First();
  EXPECT_EQ(rq.FieldByName("BIG").AsLargeInt(), 9007199254740993LL);
  EXPECT_EQ(rq.FieldByName("AMOUNT").AsString(), "-12.34567");
}

TEST_F(RemoteDbTest, RowsArriveInPagesAsTheyAreRead) {
  std::string values;
  // IDs 1 to 25, of which the query below keeps 22 (4 to 25).
  for (int i = 1; i <= 25; ++i) RunLocal("INSERT INTO WIRE_KINDS (ID, NAME) VALUES (" + std::to_string(i) + ", 'r')");
  fDb.SetPageRows(10);
  TXDataset q(&fDb);
  q.SQL().SetText("SELECT ID FROM WIRE_KINDS WHERE ID > :FROM_ID ORDER BY ID");
  q.ParamByName("FROM_ID").SetAsInteger(3);
  q.Open();
  // The first answer brings 10 of the 22 rows, so the server still holds the cursor.
  EXPECT_EQ(fServer->Database().OpenCursors(), 1u);
  int expected = 4;
  for (; !q.Eof(); q.Next()) EXPECT_EQ(q.FieldByName("ID").AsInteger(), expected++);
  // 4 + 22 rows, which shows that none was lost or repeated at a page boundary.
  EXPECT_EQ(expected, 26);
  // Reading to the end must release the cursor on the server without a Close.
  EXPECT_EQ(fServer->Database().OpenCursors(), 0u);
  int fetches = 0;
  for (const auto& r : fServer->Requests()) fetches += r.target == "/RemoteDB/fetch";
  // 22 rows by 10: the query brings 10, the two fetches 10 and 2.
  EXPECT_EQ(fetches, 2);
}

TEST_F(RemoteDbTest, PostAndDeleteGoToTheServerByKeyOneRequestEach) {
  RunLocal("INSERT INTO WIRE_KINDS (ID, NAME) VALUES (1, 'old')");
  auto q = CreateXDatasetAutoApply(&fDb);
  q->SQL().SetText("SELECT ID, NAME, AMOUNT FROM WIRE_KINDS ORDER BY ID");
  q->Open();
  // Forgets the requests made by opening, so only those of the posts are counted.
  fServer->ClearRequests();
  q->Edit();
  q->FieldByName("NAME").SetAsString("nou ș");
  q->FieldByName("AMOUNT").SetAsString("1.5");
  q->Post();
  q->Append();
  q->FieldByName("ID").SetAsInteger(2);
  q->FieldByName("NAME").SetAsString("doi");
  q->Post();
  int execs = 0;
  for (const auto& r : fServer->Requests()) execs += r.target == "/RemoteDB/exec";
  // One for the edited row and one for the appended row.
  EXPECT_EQ(execs, 2);
  // A rollback of the universal transaction leaves the posts in place.
  TUniversalTransaction t(&fDb);
  t.StartTransaction(true);
  t.RollbackTransaction();
  TUniConnection local;
  // A second connection, straight to the database: it sees the posts only if the server has
  // committed them.
  Local(local);
  TUniQuery lq;
  lq.SetConnection(&local);
  lq.SQL().SetText("SELECT NAME, AMOUNT FROM WIRE_KINDS WHERE ID = 1");
  lq.Open();
  EXPECT_EQ(lq.FieldByName("NAME").AsString(), "nou ș");
  EXPECT_EQ(lq.FieldByName("AMOUNT").AsString(), "1.5");
  // The rows are ordered by ID, so this deletes row 1 and leaves the appended row 2.
  q->First();
  q->Delete();
  lq.Close();
  lq.SQL().SetText("SELECT COUNT(*) AS N FROM WIRE_KINDS");
  lq.Open();
  EXPECT_EQ(lq.FieldByName("N").AsInteger(), 1);
}

TEST_F(RemoteDbTest, AFailingStatementUndoesItsWholeBatch) {
  // Both statements insert ID 1. The first is valid alone, the second violates the primary key, so
  // a count of 0 rather than 1 proves that the first was undone too.
  TJSONValue batch = TJSONValue::array();
  batch.push_back({{"sql", "INSERT INTO WIRE_KINDS (ID, NAME) VALUES (:A, 'x')"},
                   {"params", {{"A", {{"type", "integer"}, {"value", 1}}}}}});
  batch.push_back({{"sql", "INSERT INTO WIRE_KINDS (ID, NAME) VALUES (:A, 'y')"},
                   {"params", {{"A", {{"type", "integer"}, {"value", 1}}}}}});
  EXPECT_THROW(fDb.Request("exec", TJSONValue{{"statements", batch}}), ERemoteDBRequestError);
  TXDataset q(&fDb);
  q.SQL().SetText("SELECT COUNT(*) AS N FROM WIRE_KINDS");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
}

TEST_F(RemoteDbTest, UniversalQueryRunsOnTheRemoteDatabase) {
  RunLocal("INSERT INTO WIRE_KINDS (ID, NAME) VALUES (7, 'șapte')");
  TUniversalQuery q(&fDb);
  // The driver is picked from the class of the database object, through the registration made in
  // SetUpTestSuite.
  EXPECT_EQ(q.Driver().ClassName(), "TX_QueryDriver");
  q.SQL().SetText("SELECT NAME FROM WIRE_KINDS WHERE NAME = :N");
  q.ParamByName("N")->SetAsString("șapte");
  q.Open();
  EXPECT_EQ(q.FieldByName("NAME")->GetAsString(), "șapte");
  q.Close();
  q.SQL().SetText("UPDATE WIRE_KINDS SET NAME = :N WHERE ID = 7");
  q.ParamByName("N")->SetAsString("7");
  q.ExecSQL();
  auto d = CreateXDataset(&fDb);
  d->SQL().SetText("SELECT ID FROM WIRE_KINDS WHERE NAME = '7'");
  d->Open();
  // The three outcomes of the helper follow in turn: a value (7), no row (-1) and a row holding
  // null (0).
  EXPECT_EQ(GetXDatasetInteger(*d, "ID"), 7);
  d->Close();
  d->SQL().SetText("SELECT ID FROM WIRE_KINDS WHERE ID = -1");
  d->Open();
  EXPECT_EQ(GetXDatasetInteger(*d, "ID"), -1);
  d->Close();
  // RDB$DATABASE has exactly one row, which makes it a handy source for a single null.
  d->SQL().SetText("SELECT CAST(NULL AS INTEGER) AS ID FROM RDB$DATABASE");
  d->Open();
  EXPECT_EQ(GetXDatasetInteger(*d, "ID"), 0);
  // The generator's current value is not known here, so only the step between two calls is
  // checked.
  const int g1 = GetRemoteGeneratorValue(&fDb, "LACTATIEDETAILS_GEN", 1);
  EXPECT_EQ(GetRemoteGeneratorValue(&fDb, "LACTATIEDETAILS_GEN", 1), g1 + 1);
}

TEST_F(RemoteDbTest, ConnectingAsksTheServer) {
  fDb.SetToken("another-farm");
  // The token is tested by Connect itself, not by the first query. The same object must then
  // connect once the token is right.
  EXPECT_THROW(fDb.Connect(), ERemoteDBRequestError);
  fDb.SetToken(kToken);
  fDb.Connect();
  EXPECT_TRUE(fDb.Connected());
  fDb.Disconnect();
  // Copied first, because the server object is gone when the address is used.
  const std::string address = fServer->Address();
  fServer.reset();
  TRemoteDBDatabase stopped;
  stopped.SetServerAddress(address);
  stopped.SetToken(kToken);
  const std::string text = MessageOf([&] { stopped.Connect(); });
  // Nothing listens on that port any more; a refused connection falls in the default case of
  // NoAnswerErrorCode.
  EXPECT_NE(text.find("Error Code: 12029"), std::string::npos) << text;
  fServer = std::make_unique<testing::TRemoteDBTestServer>(sDatabase, kToken);
}

// An answer that stops after its status line is a transfer failure with its
// connection code, never a status of the server: a page cut off (12029), an
// answer slower than the call's limit (12002).
TEST_F(RemoteDbTest, AnswersCutOffOrLateAreTransferFailures) {
  RunLocal("INSERT INTO WIRE_KINDS (ID) VALUES (1)");
  RunLocal("INSERT INTO WIRE_KINDS (ID) VALUES (2)");
  RunLocal("INSERT INTO WIRE_KINDS (ID) VALUES (3)");
  // One second for a whole call, short enough for the slow answer below to exceed it.
  fDb.SetLimits(TRemoteRequestLimits{10, 1, ""});
  fDb.SetPageRows(2);
  const auto readAll = [&] {
    TXDataset q(&fDb);
    q.SQL().SetText("SELECT ID FROM WIRE_KINDS ORDER BY ID");
    q.Open();
    int rows = 0;
    for (; !q.Eof(); q.Next()) ++rows;
    return rows;
  };
  // Control run: with these limits and no script, 3 rows in pages of 2 arrive through one query
  // and one fetch.
  ASSERT_EQ(readAll(), 3);
  using testing::TScriptedAnswer;
  // The second page cut off halfway.
  fServer->Script("/RemoteDB/fetch",
                  {TScriptedAnswer::Truncated, 200, R"({"rows":[[3]],"cursor":null})" + std::string(2000, ' ')});
  std::string text = MessageOf([&] { readAll(); });
  // rfind from position 0 compared with 0 is a "starts with" test; what follows is curl's own
  // reason, which is not fixed here.
  EXPECT_EQ(text.rfind("XData server request error.\r\nUri: " + fDb.DatabaseUrl() + "/fetch\r\nStatus code: 200\r\n"
                       "Error Code: 12029\r\n",
                       0),
            0u)
      << text;
  fServer->ClearScripts();
  // A whole, valid answer that arrives after the call's limit.
  const std::string answer =
      fServer->Database().Query(TJSONValue{{"sql", "SELECT ID FROM WIRE_KINDS ORDER BY ID"}, {"maxRows", 500}});
  // The answer is one the client would accept if it came in time, so the failure can only come
  // from the limit. The status line arrives before it, hence status 200 beside 12002.
  fServer->Script("/RemoteDB/query", {TScriptedAnswer::Slow, 200, answer + std::string(2000, ' '), "application/json", 2500});
  text = MessageOf([&] { readAll(); });
  EXPECT_NE(text.find("Status code: 200\r\nError Code: 12002\r\n"), std::string::npos) << text;
  fServer->ClearScripts();
}

struct RefusedCase {
  const char* route;
  const char* sql;
};

TEST_F(RemoteDbTest, StatementsTheWireDoesNotAllowAreRefused) {
  // "query" takes a single SELECT that names no system table, "exec" only writes to ordinary
  // tables. The quoted "RDB$TRIGGERS" checks that quoting does not get round this.
  const RefusedCase cases[] = {
      {"query", "DELETE FROM WIRE_KINDS"},
      {"query", "SELECT * FROM WIRE_KINDS; DELETE FROM WIRE_KINDS"},
      {"query", "SELECT * FROM MON$ATTACHMENTS"},
      {"query", "SELECT * FROM RDB$RELATIONS"},
      {"exec", "DROP TABLE WIRE_KINDS"},
      {"exec", "CREATE TABLE X (A INTEGER)"},
      {"exec", "DELETE FROM WIRE_KINDS; DELETE FROM JUDET"},
      {"exec", "UPDATE RDB$DATABASE SET RDB$DESCRIPTION = 'x'"},
      {"exec", "DELETE FROM \"RDB$TRIGGERS\""},
      {"exec", "SELECT * FROM WIRE_KINDS"},
      {"exec", "EXECUTE BLOCK AS BEGIN END"},
  };
  RunLocal("INSERT INTO WIRE_KINDS (ID, NAME) VALUES (1, 'kept')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // The two routes expect different bodies. array() spells out the list, as the JSON library may
    // read nested braces as an object.
    const TJSONValue body = std::string(c.route) == "query"
                                ? TJSONValue{{"sql", c.sql}, {"params", TJSONValue::object()}}
                                : TJSONValue{{"statements", TJSONValue::array({TJSONValue{{"sql", c.sql}}})}};
    const std::string text = MessageOf([&] { fDb.Request(c.route, body); });
    // Status 400 right after the address shows that the server refused the statement, not that the
    // transfer failed.
    EXPECT_NE(text.find("RemoteDB request error: " + fDb.DatabaseUrl() + "\r\n400 "), std::string::npos) << text;
  }
  TXDataset q(&fDb);
  q.SQL().SetText("SELECT COUNT(*) AS N FROM WIRE_KINDS");
  q.Open();
  // The row inserted before the loop is still there, so none of the refused deletes ran, not even
  // as the second half of a pair.
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
}

TEST(RemoteWire, TransfersWithoutAnAnswerGetTheirConnectionCode) {
  struct Case {
    int curl;
    int code;
  };
  // Curl's numbers: 6 unknown host, 28 time-out, 7 no connection, 56 failure while receiving.
  for (const Case c : {Case{6, 12007}, Case{28, 12002}, Case{7, 12029}, Case{56, 12029}}) {
    net::TTransferResult r;
    r.curlCode = c.curl;
    r.error = "reason";
    EXPECT_EQ(NoAnswerErrorCode(r), c.code);
    // No status arrived, so the text has no "Status code:" line.
    EXPECT_EQ(XDataFailureText("http://h/x", r),
              "XData server request error.\r\nUri: http://h/x\r\nError Code: " + std::to_string(c.code) + "\r\nreason");
  }
  // A completed transfer with an error status: code and message now come from the body.
  net::TTransferResult answered;
  answered.responseCode = 400;
  answered.body = R"({"error":{"code":"Exception","message":"Nu!"}})";
  EXPECT_EQ(XDataFailureText("u", answered),
            "XData server request error.\r\nUri: u\r\nStatus code: 400\r\nError Code: Exception\r\nNu!");
}

TEST(RemoteWire, PlaceholdersOutsideLiteralsAreNamed) {
  std::size_t n = 0;
  // The marks in the literal, the quoted name and the comment stay and use up no number, so the
  // last one is :P2.
  EXPECT_EQ(remote_db::NamePlaceholders("SELECT '?' , \"a?\" FROM T WHERE A = ? /* ? */ AND B = ?", n),
            "SELECT '?' , \"a?\" FROM T WHERE A = :P1 /* ? */ AND B = :P2");
  EXPECT_EQ(n, 2u);
}

TEST(RemoteWire, DateTimesKeepTenThousandths) {
  // The last tick of a day, day 0 itself, and a date before it, where the day count is negative
  // and the time is subtracted.
  for (const char* text : {"2024-02-29T23:59:59.9999", "1899-12-30T00:00:00.0000", "1850-06-01T12:00:00.5000"}) {
    const double d = remote_db::ParseWireDateTime(text);
    EXPECT_EQ(remote_db::FormatWireDateTime(d, ftTimeStamp), text);
  }
  EXPECT_EQ(remote_db::FormatWireDateTime(remote_db::ParseWireDateTime("2024-01-02"), ftDate), "2024-01-02");
  // Too short for a date, so it is read as a time and fails at the third character, where ":" is
  // expected.
  EXPECT_THROW(remote_db::ParseWireDateTime("2024-13"), EDatabaseError);
}

}  // namespace
}  // namespace bovaris
