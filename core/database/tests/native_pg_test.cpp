// The query layer over a real PostgreSQL server started for the tests.
// Without the server programs these tests fail: they are required.
#include <gtest/gtest.h>

#include <memory>

#include "core/testing/pg_test_server.h"
#include "core/testing/test_support.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"

namespace bovaris {
namespace {

using testing::MessageOf;

// The server is started once and shared by the suite, while each test gets its own connection and
// a newly created animale table, so rows never pass from one test to the next. Setup statements
// run through fRead and Exec; the tests then work through UniDAC-style queries or the universal
// layer on the same connection.
class Postgres : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      // A start failure is kept as text instead of thrown, so that SetUp can report the reason in
      // every test.
      sServer = std::make_unique<testing::TPgTestServer>();
    } catch (const std::exception& e) {
      sStartError = e.what();
    }
  }
  static void TearDownTestSuite() { sServer.reset(); }

  void SetUp() override {
    // A failed ASSERT leaves SetUp before sServer is dereferenced. GoogleTest then skips the test
    // body but still runs TearDown, which therefore has to cope with a null fRead and a connection
    // that was never opened.
    ASSERT_TRUE(sServer) << sStartError;
    SetupUniDacConnection(&fConn, sServer->ConnectionJSON());
    fConn.Connect();
    fRead = CreateUniTransaction(&fConn);
    // The database outlives a single test, so the table of the previous one may still be there.
    Exec("DROP TABLE IF EXISTS animale");
    Exec("CREATE TABLE animale (id integer PRIMARY KEY, matricol varchar(30) NOT NULL, greutate numeric(9,2), "
         "pret double precision, dataevent timestamp, datanasterii date, obs text, poza bytea, activ boolean, "
         "big bigint, isdirty smallint DEFAULT 1)");
  }
  void TearDown() override {
    // fRead works on fConn, so it goes before the connection is closed.
    fRead.reset();
    fConn.Disconnect();
  }
  // Nothing is started or committed here: each statement stands alone and leaves no transaction
  // open, otherwise the StartTransaction calls that follow in the tests would throw.
  void Exec(const std::string& sql) {
    auto q = CreateUniQuery(fRead.get());
    q->SQL().SetText(sql);
    q->ExecSQL();
  }
  static std::unique_ptr<testing::TPgTestServer> sServer;
  static std::string sStartError;
  TUniConnection fConn;
  std::unique_ptr<TUniTransaction> fRead;
};

std::unique_ptr<testing::TPgTestServer> Postgres::sServer;
std::string Postgres::sStartError;

TEST_F(Postgres, ValuesRoundTripAndEditingWritesBack) {
  StartUniTransaction(fRead.get(), false);
  auto q = CreateUniQuery(fRead.get());
  q->SQL().SetText("INSERT INTO animale (id, matricol, greutate, pret, dataevent, datanasterii, obs, poza, activ, big) "
                   "VALUES (:ID, :M, :G, :P, :D, :N, :O, :Z, :A, :B)");
  q->ParamByName("ID").SetAsInteger(1);
  q->ParamByName("M").SetAsString("Vacă ő");
  // numeric(9,2) makes this 412.26, while PRET is a double and keeps 0.1 as it is.
  q->ParamByName("G").SetAsFloat(412.257);
  q->ParamByName("P").SetAsFloat(0.1);
  q->ParamByName("D").SetAsDateTime(EncodeDateTime(2024, 5, 17, 8, 30, 15, 120));
  q->ParamByName("N").SetAsDate(EncodeDate(2020, 1, 2));
  q->ParamByName("O").SetAsString(std::string(5000, 'n'));
  // The zero byte in front would cut the value short if it were handled as C text.
  q->ParamByName("Z").SetAsBytes(TBytes{0, 255, 7});
  q->ParamByName("A").SetAsBoolean(true);
  // Too large for 32 bits, so a narrowed bigint would show.
  q->ParamByName("B").SetAsLargeInt(9000000000123LL);
  q->ExecSQL();
  EXPECT_EQ(q->RowsAffected(), 1);
  CommitUniTransaction(fRead.get());

  q->SQL().SetText("SELECT * FROM animale WHERE id = :ID");
  q->ParamByName("ID").SetAsInteger(1);
  q->Open();
  struct Expect {
    const char* field;
    TFieldType type;
  };
  // Similar columns must stay apart: varchar is ftWideString but text is ftWideMemo, and numeric
  // is ftBCD but double precision is ftFloat.
  for (const Expect& e : {Expect{"ID", ftInteger}, Expect{"MATRICOL", ftWideString}, Expect{"GREUTATE", ftBCD},
                          Expect{"PRET", ftFloat}, Expect{"DATAEVENT", ftDateTime}, Expect{"DATANASTERII", ftDate},
                          Expect{"OBS", ftWideMemo}, Expect{"POZA", ftBlob}, Expect{"ACTIV", ftBoolean},
                          Expect{"BIG", ftLargeint}, Expect{"ISDIRTY", ftSmallint}})
    EXPECT_EQ(q->FieldByName(e.field).DataType(), e.type) << e.field;
  // PostgreSQL folds the unquoted column names to lower case; fields are found in either case.
  EXPECT_EQ(q->FieldByName("matricol").AsString(), "Vacă ő");
  EXPECT_EQ(q->FieldByName("MATRICOL").Size(), 30);
  EXPECT_TRUE(q->FieldByName("MATRICOL").Required());
  EXPECT_EQ(q->FieldByName("GREUTATE").AsString(), "412.26");
  EXPECT_DOUBLE_EQ(q->FieldByName("PRET").AsFloat(), 0.1);
  EXPECT_EQ(FormatIsoDateTime(q->FieldByName("DATAEVENT").AsDateTime()), "2024-05-17 08:30:15.120");
  EXPECT_EQ(q->FieldByName("DATANASTERII").AsDateTime(), EncodeDate(2020, 1, 2));
  EXPECT_EQ(q->FieldByName("OBS").AsString().size(), 5000u);
  EXPECT_EQ(q->FieldByName("POZA").AsBytes(), (TBytes{0, 255, 7}));
  EXPECT_TRUE(q->FieldByName("ACTIV").AsBoolean());
  EXPECT_EQ(q->FieldByName("BIG").AsLargeInt(), 9000000000123LL);

  // The edits below run in a transaction of their own so that the rollback can undo them all.
  StartUniTransaction(fRead.get(), false);
  q->Edit();
  q->FieldByName("GREUTATE").SetAsString("10.5");
  q->Post();
  q->Insert();
  q->FieldByName("ID").SetAsInteger(2);
  q->FieldByName("MATRICOL").SetAsString("B");
  q->Post();
  EXPECT_EQ(q->FieldByName("ISDIRTY").AsInteger(), 1);  // the default, read back
  q->Insert();
  q->FieldByName("ID").SetAsInteger(2);
  q->FieldByName("MATRICOL").SetAsString("dup");
  // ID 2 was posted just above, so the primary key refuses it. PostgreSQL names such a key after
  // its table, hence animale_pkey.
  const std::string err = MessageOf([&] { q->Post(); });
  EXPECT_NE(err.find("animale_pkey"), std::string::npos) << err;  // the constraint is named
  q->Cancel();
  RollbackUniTransaction(fRead.get());
  // Reopening runs the SELECT again with ID still 1, so the value comes from the server: 412.26,
  // not the rolled back 10.5.
  q->Close();
  q->Open();
  EXPECT_EQ(q->FieldByName("GREUTATE").AsString(), "412.26");
}

TEST_F(Postgres, TransactionsAndTheUniversalLayer) {
  // All rows start as 'm'. The update below changes IDs 1 to 10, which gives the count of 10 and
  // leaves ID 12 as 'm'.
  for (int i = 1; i <= 30; ++i) Exec("INSERT INTO animale (id, matricol) VALUES (" + std::to_string(i) + ", 'm')");
  TUniversalTransaction t(fRead.get());
  t.StartTransaction(false);
  TUniversalQuery q(&t);
  EXPECT_FALSE(q.isDriverFirebird());
  q.SQL().Add("UPDATE animale SET matricol = :M WHERE id <= :ID");
  q.ParamByName("M")->SetAsString("x");
  q.ParamByName("ID")->SetAsInteger(10);
  q.ExecSQL();

  // A second session sees only what the first has committed. It is never connected by hand:
  // opening the first query does that.
  TUniConnection other;
  SetupUniDacConnection(&other, R"({"DB_TYPEOF":4,"DB_SERVER":"127.0.0.1","DB_DATABASE":"postgres",)"
                                R"("DB_USER":"bovaris","DB_PASS":"bovaris-test","DB_PORT":)" +
                                    std::to_string(fConn.Port) + "}");
  auto ot = CreateUniTransaction(&other);
  auto count = [&] {
    auto c = CreateUniQuery(ot.get());
    c->SQL().SetText("SELECT count(*) AS n FROM animale WHERE matricol = 'x'");
    c->Open();
    return c->FieldByName("N").AsInteger();
  };
  // The update has run but is not committed, so the other session still finds no 'x'.
  EXPECT_EQ(count(), 0);
  EXPECT_THROW(t.StartTransaction(false), EDatabaseError);  // one transaction per connection
  t.CommitTransaction();
  EXPECT_EQ(count(), 10);

  TUniversalQuery r(fRead.get());
  r.SQL().Add("SELECT id, matricol FROM animale ORDER BY id");
  r.Open();
  EXPECT_EQ(r.RecordCount(), 30);
  EXPECT_TRUE(r.Locate("ID", TVariant(12), 0));
  EXPECT_EQ(r.FieldByName("MATRICOL")->GetAsString(), "m");
  EXPECT_EQ(MessageOf([&] { t.GetGeneratorValue("ANIMALE_GEN", 1); }),
            "GetGeneratorValue->generators need a Firebird database");

  // Set-up accepts the wrong password, as it only fills in the connection; the server's refusal
  // comes from Connect.
  TUniConnection bad;
  SetupUniDacConnection(&bad, R"({"DB_TYPEOF":4,"DB_SERVER":"127.0.0.1","DB_DATABASE":"postgres",)"
                              R"("DB_USER":"bovaris","DB_PASS":"wrong","DB_PORT":)" +
                                  std::to_string(fConn.Port) + "}");
  EXPECT_NE(MessageOf([&] { bad.Connect(); }).find("password authentication failed"), std::string::npos);
}

}  // namespace
}  // namespace bovaris
