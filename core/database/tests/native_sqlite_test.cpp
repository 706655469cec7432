// The query layer over SQLite files: types, editing, the connection's one
// transaction and the universal layer on top.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/testing/native_test_support.h"
#include "core/testing/test_support.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_functions.h"
#include "core/database/universal_query.h"

namespace bovaris {
namespace {

using testing::MessageOf;

// Each test gets a temporary directory with a new database file, so nothing is shared between
// tests. SetUp connects, creates the read transaction and builds the two tables; the tests then
// write through queries on that connection and, where visibility matters, look at the file through
// a second one.
class SqliteLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    fDir = testing::MakeTempDir();
    fPath = fDir + "/local.db";
    Connect(fConn);
    fRead = CreateUniTransaction(&fConn);
    auto q = CreateUniQuery(fRead.get());
    // OWNERS comes first because ANIMALE refers to it.
    for (const char* s :
         {"CREATE TABLE OWNERS (ID INTEGER PRIMARY KEY, NUME VARCHAR(40))",
          "CREATE TABLE ANIMALE (ID INTEGER NOT NULL PRIMARY KEY, MATRICOL VARCHAR(30), GREUTATE NUMERIC(9,2), "
          "PRET REAL, DATAEVENT DATETIME, DATANASTERII DATE, OBS TEXT, POZA BLOB, ACTIV BOOLEAN, "
          "ISDIRTY INTEGER DEFAULT 1, IDOWNER INTEGER REFERENCES OWNERS(ID))"}) {
      q->SQL().SetText(s);
      q->ExecSQL();
    }
  }
  void TearDown() override {
    // The transaction goes before its connection, and the connection is closed before its file is
    // removed.
    fRead.reset();
    fConn.Disconnect();
    std::error_code ec;
    // The error_code form does not throw, so a failed clean-up does not fail the test.
    std::filesystem::remove_all(fDir, ec);
  }
  // Needs fPath to be set. It is separate from SetUp so that a test can open a second connection
  // to the same file.
  void Connect(TUniConnection& c) {
    SetupUniDacConnection(&c, R"({"DB_TYPEOF":3,"DB_DATABASE":")" + fPath + R"("})");
    c.Connect();
  }
  std::string fDir, fPath;
  TUniConnection fConn;
  std::unique_ptr<TUniTransaction> fRead;
};

TEST_F(SqliteLayer, ValuesRoundTripAndEditingWritesBack) {
  StartUniTransaction(fRead.get(), false);
  auto q = CreateUniQuery(fRead.get());
  q->SQL().SetText("SELECT * FROM ANIMALE");
  // An empty result still carries its fields, which is what lets Insert build the first row.
  q->Open();
  EXPECT_TRUE(q->IsEmpty());
  q->Insert();
  q->FieldByName("ID").SetAsInteger(1);
  q->FieldByName("MATRICOL").SetAsString("Vacă ș");
  // SQLite does not enforce the (9,2) of the declaration, so the rounding to 412.26 is the work of
  // the query layer.
  q->FieldByName("GREUTATE").SetAsFloat(412.257);
  q->FieldByName("PRET").SetAsFloat(0.5);
  q->FieldByName("DATAEVENT").SetAsDateTime(EncodeDateTime(2024, 5, 17, 8, 30, 15));
  q->FieldByName("DATANASTERII").SetAsDateTime(EncodeDate(2020, 1, 2));
  q->FieldByName("OBS").SetAsString("note");
  q->FieldByName("POZA").SetAsBytes(TBytes{1, 0, 2});
  q->FieldByName("ACTIV").SetAsBoolean(true);
  q->Post();
  EXPECT_EQ(q->FieldByName("ISDIRTY").AsInteger(), 1);  // the default, read back
  CommitUniTransaction(fRead.get());

  // Reopened so that the checks read the stored row and not the values just posted.
  q->Close();
  q->Open();
  struct Expect {
    const char* field;
    TFieldType type;
  };
  // SQLite has no date or boolean storage of its own; these types follow the declared column
  // types.
  for (const Expect& e : {Expect{"ID", ftInteger}, Expect{"MATRICOL", ftWideString}, Expect{"GREUTATE", ftBCD},
                          Expect{"PRET", ftFloat}, Expect{"DATAEVENT", ftDateTime}, Expect{"DATANASTERII", ftDate},
                          Expect{"OBS", ftWideMemo}, Expect{"POZA", ftBlob}, Expect{"ACTIV", ftBoolean}})
    EXPECT_EQ(q->FieldByName(e.field).DataType(), e.type) << e.field;
  EXPECT_EQ(q->FieldByName("MATRICOL").AsString(), "Vacă ș");
  EXPECT_EQ(q->FieldByName("GREUTATE").AsString(), "412.26");
  EXPECT_EQ(q->FieldByName("DATAEVENT").AsDateTime(), EncodeDateTime(2024, 5, 17, 8, 30, 15));
  EXPECT_EQ(q->FieldByName("DATANASTERII").AsDateTime(), EncodeDate(2020, 1, 2));
  EXPECT_EQ(q->FieldByName("POZA").AsBytes(), (TBytes{1, 0, 2}));
  EXPECT_TRUE(q->FieldByName("ACTIV").AsBoolean());

  q->Edit();
  q->FieldByName("MATRICOL").SetAsString("B");
  q->Post();
  q->Delete();
  EXPECT_TRUE(q->IsEmpty());
  q->Close();
  q->Open();
  EXPECT_TRUE(q->IsEmpty());  // outside a transaction each write commits by itself

  q->Close();
  // Expressions have no declared type, so the value decides: an integer becomes ftLargeint here,
  // where the INTEGER column above gave ftInteger.
  q->SQL().SetText("SELECT 1 + 1 AS N, 'x' AS T, 2.5 AS F, NULL AS Z");
  q->Open();
  EXPECT_EQ(q->FieldByName("N").DataType(), ftLargeint);
  EXPECT_EQ(q->FieldByName("T").DataType(), ftWideString);
  EXPECT_EQ(q->FieldByName("F").DataType(), ftFloat);
  EXPECT_TRUE(q->FieldByName("Z").IsNull());
}

TEST_F(SqliteLayer, TransactionsShareTheConnectionsOne) {
  // A second transaction object on the same connection; the two share one state, whichever of them
  // starts or ends it.
  auto other = CreateUniTransactionLike(fRead.get());
  StartUniTransaction(other.get(), false);
  EXPECT_TRUE(IsUniTransactionActive(fRead.get()));  // one transaction per connection
  auto q = CreateUniQuery(other.get());
  q->SQL().SetText("INSERT INTO OWNERS (ID, NUME) VALUES (:ID, :NUME)");
  q->ParamByName("ID").SetAsInteger(1);
  q->ParamByName("NUME").SetAsString("Ion");
  q->ExecSQL();
  // a second start ignores the rollback flag: the engine refuses a nested start
  EXPECT_THROW(StartUniTransaction(other.get(), true), EDatabaseError);
  TUniConnection second;
  Connect(second);
  auto sr = CreateUniTransaction(&second);
  auto count = [&] {
    // The query lives only for this call, so no open read keeps an old view of the file between
    // counts.
    auto c = CreateUniQuery(sr.get());
    c->SQL().SetText("SELECT COUNT(*) AS N FROM OWNERS");
    c->Open();
    return c->FieldByName("N").AsInteger();
  };
  // The connections use the WAL journal, so the reader is not blocked by the open write and sees
  // the last committed state.
  EXPECT_EQ(count(), 0);
  // Ends the transaction that was started through the other object.
  CommitUniTransaction(fRead.get());
  EXPECT_FALSE(IsUniTransactionActive(other.get()));
  EXPECT_EQ(count(), 1);
  RollbackUniTransaction(fRead.get());  // nothing in progress: nothing done
}

TEST_F(SqliteLayer, UniversalLayerOnSqlite) {
  TUniversalTransaction t(fRead.get());
  t.StartTransaction(false);
  TUniversalQuery q(&t);
  EXPECT_TRUE(q.isDriverSQLITE());
  EXPECT_FALSE(q.isDriverFirebird());
  q.SQL().Add("INSERT INTO OWNERS (ID, NUME) VALUES (:ID, :NUME)");
  // One query is run 120 times; only the parameter values change between runs.
  for (int i = 1; i <= 120; ++i) {
    q.ParamByName("ID")->SetAsInteger(i);
    q.ParamByName("NUME")->SetAsString("o" + std::to_string(i));
    q.ExecSQL();
  }
  q.SQL().Clear();
  q.SQL().Add("SELECT * FROM OWNERS ORDER BY ID");
  q.Open();
  // Only one step into the result, so rows may still be unread when the commit comes.
  q.Next();
  t.CommitTransaction();  // the rest of the rows are read first
  EXPECT_EQ(q.RecordCount(), 120);
  // The stored text is 'o77'; only the case-insensitive flag lets 'O77' find it.
  EXPECT_TRUE(q.Locate("NUME", TVariant("O77"), loCaseInsensitive));
  EXPECT_EQ(q.FieldByName("ID")->GetAsInteger(), 77);

  EXPECT_EQ(MessageOf([&] { t.GetGeneratorValue("OWNERS_GEN", 1); }),
            "GetGeneratorValue->generators need a Firebird database");
  // the engine's own text reaches the caller
  TUniversalTransaction w(fRead.get());
  // Possible only because t has committed: the connection holds one transaction at a time.
  w.StartTransaction(false);
  TUniversalQuery bad(&w);
  // No owner 999 exists. SQLite normally checks foreign keys only when a connection asks for it,
  // so this also shows that the layer turns the check on.
  bad.SQL().Add("INSERT INTO ANIMALE (ID, IDOWNER) VALUES (1, 999)");
  EXPECT_EQ(MessageOf([&] { bad.ExecSQL(); }), "FOREIGN KEY constraint failed");
  w.RollbackTransaction();
  DeleteFromTable(fRead.get(), "OWNERS", "WHERE ID > 100");
  // The delete removes IDs 101 to 120 from the file, but the open result keeps its rows until it
  // is reopened.
  EXPECT_EQ(q.RecordCount(), 120);
  q.Close();
  q.Open();
  EXPECT_EQ(q.RecordCount(), 100);
}

}  // namespace
}  // namespace bovaris
