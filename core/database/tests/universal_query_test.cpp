// The universal query and transaction over the UniDAC-style and IB
// Objects-style drivers on embedded Firebird: driver choice, private
// transactions, generators, typed field and parameter access.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "core/database/ib_obj_functions.h"
#include "core/testing/native_test_support.h"
#include "core/testing/test_support.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_field_param.h"
#include "core/database/universal_functions.h"
#include "core/database/universal_query.h"
#include "core/database/universal_query_drivers.h"

namespace bovaris {
namespace {

using testing::FirebirdFixture;
using testing::MessageOf;

// The tests below run the same universal calls over both drivers, first on refusals that need no
// database, then on Firebird through the Universal fixture. A universal object picks its driver
// from the class of the transaction it is given. This subclass behaves like its parent and differs
// only in its class name, which is enough to show where an exact class is demanded and where a
// derived one will do.
class DerivedUniTransaction : public TUniTransaction {
 public:
  using TUniTransaction::TUniTransaction;
  std::string ClassName() const override { return "TDerivedUniTransaction"; }
};

// Adds the ANIMALE table, its generator and a read transaction to the base fixture, whose
// connection, path and Exec the tests use directly.
class Universal : public FirebirdFixture {
 protected:
  void SetUp() override {
    // Runs first because Exec and fConn depend on it.
    FirebirdFixture::SetUp();
    // TEXTDATA and OBS are text columns that hold dates in one test, to check how text is read as
    // a date.
    Exec({"CREATE TABLE ANIMALE (ID INTEGER NOT NULL PRIMARY KEY, MATRICOL VARCHAR(30), "
          "DATANASTERII DATE, DATAEVENT TIMESTAMP, GREUTATE NUMERIC(9,2), POZA BLOB SUB_TYPE 0, "
          "TEXTDATA VARCHAR(30), OBS BLOB SUB_TYPE TEXT)",
          "CREATE GENERATOR ANIMALE_GEN"});
    fRead = CreateUniTransaction(fConn.get());
  }
  void TearDown() override {
    // fRead uses the base fixture's connection, so it must go before that is torn down.
    fRead.reset();
    FirebirdFixture::TearDown();
  }
  // Takes the common base class, so UniDAC, IB Objects and universal transactions all fit. The
  // count is what that transaction sees, its own uncommitted rows included.
  int Count(TNorvaBaseClass* transaction) {
    TUniversalQuery q(transaction);
    q.SQL().Add("SELECT COUNT(*) AS N FROM ANIMALE");
    q.Open();
    return q.FieldByName("N")->GetAsInteger();
  }
  std::unique_ptr<TUniTransaction> fRead;
};

// The constructors without a transaction can be called but always raise, with a text that points
// to the right one.
TEST(UniversalGuards, ConstructorsWithoutTransactionRefuse) {
  const std::string guard = "Invalid constructor!\r\nTrebuie apelat constructorul care paseaza ca parametru tranzactia!";
  EXPECT_EQ(MessageOf([] { TUniversalQuery q; }), guard);
  EXPECT_EQ(MessageOf([] { TUniversalTransaction t; }), guard);
  EXPECT_EQ(MessageOf([] { TUniversalQuery q(nullptr); }), "TUniversalQuery->Invalid transactionObject on Create!");
  EXPECT_EQ(MessageOf([] { TUniversalTransaction t(nullptr); }), "TUniversalTransaction.Create->transactionObject is nil");
  // The empty overrides only make Row complete enough to construct, so that the base constructor
  // can raise.
  struct Row : TUniversalObject {
    void LoadFromQuery(TUniversalQuery&) override {}
    void LoadFromDatabase(int, bool) override {}
  };
  EXPECT_EQ(MessageOf([] { Row r; }), "Invalid Constructor! <you need to use Create(readTransaction)>");
}

TEST(UniversalGuards, DriversRefuseOtherTransactionObjects) {
  TUniConnection c;
  TIB_Connection ib;
  TIB_Transaction ibt(&ib);
  // Each driver checks that it was handed its own library's transaction and names the class it
  // expects.
  EXPECT_EQ(MessageOf([&] { TUniQueryDriver d(&ibt); }),
            "TUniQueryDriver.Create->transactionObject is not TUniTransaction!");
  EXPECT_EQ(MessageOf([&] { TIB_Obj_QueryDriver d(c.DefaultTransaction()); }),
            "TIB_Obj_QueryDriver.Create->transactionObject is not TIB_Transaction!");
  // exact classes only: a derived transaction falls through
  DerivedUniTransaction derived(&c);
  EXPECT_EQ(MessageOf([&] { TUniversalQuery q(&derived); }), "TUniversalQuery->Invalid transactionObject on Create!");
  EXPECT_EQ(MessageOf([&] { TUniversalTransaction t(&derived); }),
            "TUniversalTransaction.Create->Invalid transaction class type TDerivedUniTransaction");
  // A connection shares the base class, so this compiles and has to be refused at run time.
  EXPECT_EQ(MessageOf([&] { TUniversalQuery q(&c); }), "TUniversalQuery->Invalid transactionObject on Create!");
  // the UniDAC driver itself takes a derived transaction
  TUniQueryDriver d(&derived);
  EXPECT_EQ(d.GetNativeObject()->ClassName(), "TUniQuery");
}

TEST(UniversalGuards, DriverKindsFollowTheProviderName) {
  struct Case {
    const char* provider;
    bool firebird, mssql, sqlite;
  };
  // InterBase matches in any case, but Sqlite and MSSQL only in the exact spelling that
  // SetupUniDacConnection writes. A provider set by hand as "SQLite" is not recognised as SQLite.
  for (const Case& c : {Case{"InterBase", true, false, false}, Case{"interbase", true, false, false},
                        Case{"Sqlite", false, false, true}, Case{"SQLite", false, false, false},
                        Case{"MSSQL", false, true, false}, Case{"mssql", false, false, false},
                        Case{"PostgreSQL", false, false, false}}) {
    SCOPED_TRACE(c.provider);
    // The connection is never opened; the provider name alone is enough to answer these questions.
    TUniConnection conn;
    conn.ProviderName = c.provider;
    auto t = CreateUniTransaction(&conn);
    TUniversalQuery q(t.get());
    EXPECT_EQ(q.isDriverFirebird(), c.firebird);
    EXPECT_EQ(q.isDriverMSSQL(), c.mssql);
    EXPECT_EQ(q.isDriverSQLITE(), c.sqlite);
    EXPECT_EQ(q.Transaction(), t.get());
    // Separate insert and update texts belong to the IB Objects driver, so here there is no list
    // to return.
    EXPECT_EQ(q.INSERT_SQL(), nullptr);
    EXPECT_FALSE(q.HasSQL_STRINGS());
  }
}

TEST_F(Universal, DriverChoiceAndPrivateTransactions) {
  TUniversalQuery direct(fRead.get());
  EXPECT_EQ(direct.Driver().ClassName(), "TUniQueryDriver");

  // A universal transaction does not use the one it is given: it makes a private one of the same
  // kind, so starting or ending it leaves fRead alone.
  TUniversalTransaction write(fRead.get());
  EXPECT_EQ(write.InternalClassType(), "TUniTransaction");
  EXPECT_NE(write.GetInternalTransaction(), fRead.get());
  // Built on another universal transaction, it again gets its own, so the two are independent and
  // not nested in the database sense.
  TUniversalTransaction nested(&write);
  EXPECT_NE(nested.GetInternalTransaction(), write.GetInternalTransaction());

  write.StartTransaction(false);
  TUniversalQuery q(&write);
  // A query over a universal transaction runs inside the private one, which is why it sees the
  // uncommitted insert.
  EXPECT_EQ(q.Transaction(), write.GetInternalTransaction());
  q.SQL().Add("INSERT INTO ANIMALE (ID, MATRICOL) VALUES (:ID, :MATRICOL)");
  q.ParamByName("ID")->SetAsInteger(1);
  q.ParamByName("MATRICOL")->SetAsString("RO123");
  q.ExecSQL();
  EXPECT_EQ(Count(&write), 1);
  EXPECT_EQ(Count(fRead.get()), 0);  // not committed
  nested.StartTransaction(false);
  // The insert of write is still uncommitted, so this separate transaction counts nothing.
  EXPECT_EQ(Count(&nested), 0);  // a transaction of its own
  nested.RollbackTransaction();
  write.CommitTransaction();
  fRead->Rollback();  // a fresh look
  EXPECT_EQ(Count(fRead.get()), 1);
}

TEST_F(Universal, WritesRollBackOnError) {
  TUniversalTransaction t(fRead.get());
  t.StartTransaction(false);
  TUniversalQuery q(&t);
  q.SQL().Add("INSERT INTO ANIMALE (ID) VALUES (:ID)");
  q.ParamByName("ID")->SetAsInteger(1);
  q.ExecSQL();
  // Parameter values stay set after a run, so the second call inserts ID 1 again and breaks the
  // primary key.
  EXPECT_THROW(q.ExecSQL(), EDatabaseError);  // duplicate key
  t.RollbackTransaction();
  EXPECT_EQ(Count(&t), 0);
  // a second start with the rollback flag drops work in progress
  t.StartTransaction(false);
  q.ParamByName("ID")->SetAsInteger(2);
  q.ExecSQL();
  // The flag rolls back the insert of ID 2 and then starts anew, so the commit below still has a
  // transaction to end.
  t.StartTransaction(true);
  EXPECT_EQ(Count(&t), 0);
  t.CommitTransaction();
}

TEST_F(Universal, GeneratorsAdvanceOutsideTransactions) {
  TUniversalTransaction t(fRead.get());
  // A step of 0 reads the generator without moving it.
  EXPECT_EQ(t.GetGeneratorValue("ANIMALE_GEN", 0), 0);
  t.StartTransaction(false);
  // The rollback below does not give the number back, so the next call returns 2 and not 1.
  EXPECT_EQ(t.GetGeneratorValue("ANIMALE_GEN", 1), 1);
  t.RollbackTransaction();
  EXPECT_EQ(GetObjectGeneratorValue(fRead.get(), "ANIMALE_GEN", 1), 2);
  EXPECT_EQ(GetUniGeneratorValue(fRead.get(), "ANIMALE_GEN", 0), 2);
  // The name has to be a plain identifier; anything more raises before a value is drawn.
  EXPECT_THROW(t.GetGeneratorValue("ANIMALE_GEN; DROP TABLE ANIMALE", 1), ENorvaError);
}

TEST_F(Universal, FieldWrappersGiveTypedAccess) {
  // The same moment is stored as a date, a timestamp, dashed text and a text blob, to compare how
  // each is read back.
  Exec({"INSERT INTO ANIMALE (ID, MATRICOL, DATANASTERII, DATAEVENT, GREUTATE, TEXTDATA, OBS) VALUES "
        "(1, 'A1', '2024-05-17', '2024-05-17 08:30:15', 412.5, '2024-05-17-08-30-15', '2024-05-17')"});
  TUniversalTransaction t(fRead.get());
  t.StartTransaction(false);
  TUniversalQuery q(&t);
  q.SQL().Add("SELECT * FROM ANIMALE WHERE ID = :ID");
  q.ParamByName("ID")->SetAsInteger(1);
  q.Open();
  EXPECT_EQ(q.FieldByName("MATRICOL")->GetAsString(), "A1");
  EXPECT_EQ(q.FieldByName("DATANASTERII")->GetAsDateTime(), EncodeDate(2024, 5, 17));
  EXPECT_EQ(q.FieldByName("DATAEVENT")->GetAsDateTime(), EncodeDateTime(2024, 5, 17, 8, 30, 15));
  // Text fields are parsed as year to second divided by dashes; a date alone, as in OBS, gives
  // midnight.
  EXPECT_EQ(q.FieldByName("TEXTDATA")->GetAsDateTime(), EncodeDateTime(2024, 5, 17, 8, 30, 15));
  EXPECT_EQ(q.FieldByName("OBS")->GetAsDateTime(), EncodeDate(2024, 5, 17));
  EXPECT_EQ(q.FieldByName("MATRICOL")->GetAsDateTime(), 0);  // not a dash date
  // Numbers are refused and not read as day counts, although a TDateTime is itself a number.
  EXPECT_EQ(MessageOf([&] { q.FieldByName("GREUTATE")->GetAsDateTime(); }),
            "TUniversalField->Invalid Field class type TBCDField");
  EXPECT_EQ(MessageOf([&] { q.FieldByName("MATRICOL")->GetAsBytes(); }),
            "TUniversalField->Invalid Field class type TWideStringField");
  EXPECT_DOUBLE_EQ(q.FieldByName("GREUTATE")->GetAsFloat(), 412.5);
  EXPECT_EQ(q.FieldByName("GREUTATE")->GetDataType(), ftBCD);
  EXPECT_TRUE(q.FieldByName("ID")->GetRequired());
  // Required starts from the NOT NULL of the column, but it can be changed on the field.
  q.FieldByName("ID")->SetRequired(false);
  EXPECT_FALSE(q.FieldByName("ID")->GetRequired());
  EXPECT_TRUE(q.FieldByName("POZA")->GetAsBytes().empty());  // null blob
  EXPECT_THROW(q.FieldByName("NOSUCH"), EDatabaseError);

  q.Edit();
  q.FieldByName("POZA")->SetAsBytes(TBytes{9, 8});
  q.Post();
  // Read from the posted row without reopening the query.
  EXPECT_EQ(q.FieldByName("POZA")->GetAsBytes(), (TBytes{9, 8}));
  std::stringstream s;
  q.FieldByName("POZA")->SaveToStream(s);
  // The stream receives just the two bytes, with no length or header.
  EXPECT_EQ(s.str(), "\x09\x08");
  q.Edit();
  // Empty bytes are stored as null, just as an empty variant is.
  q.FieldByName("POZA")->SetAsBytes({});
  q.FieldByName("MATRICOL")->SetAsVariant(TVariant());
  q.Post();
  EXPECT_TRUE(q.FieldByName("POZA")->GetIsNull());
  EXPECT_TRUE(q.FieldByName("MATRICOL")->GetIsNull());
  // Streams work on blob fields only; a text field raises.
  EXPECT_EQ(MessageOf([&] { q.FieldByName("MATRICOL")->LoadFromStream(s); }),
            "TUniversalField.LoadFromStream->Invalid Field class type TWideStringField");
  t.CommitTransaction();

  // parameters: bytes, required and files are not theirs
  auto p = q.ParamByName("ID");
  EXPECT_EQ(MessageOf([&] { p->GetAsBytes(); }), "Invalid Parameter class type TParam");
  EXPECT_EQ(MessageOf([&] { p->SetRequired(true); }), "Invalid Parameter class type TParam");
  EXPECT_EQ(MessageOf([&] { p->SaveToFile("x"); }), "TUniversalParam.SaveToFile->Not supported on parameters");
  EXPECT_EQ(MessageOf([&] { p->LoadFromStream(s); }), "TUniversalParam.LoadFromStream->Not supported on parameters");
  p->Clear();
  // A cleared parameter reads as date 0 and does not raise, so GetIsNull is the way to tell null
  // from day zero.
  EXPECT_EQ(p->GetAsDateTime(), 0);
  EXPECT_TRUE(p->GetIsNull());
  // Setting a value also sets the type: the parameter held an integer before and is now
  // ftDateTime, even though the time is midnight.
  p->SetAsDateTime(EncodeDate(2020, 1, 2));
  EXPECT_EQ(p->GetDataType(), ftDateTime);
}

TEST_F(Universal, WrappersOfOtherObjectsRaiseWithTheirClassName) {
  TUniConnection other;
  // Wrapping accepts any object; the class is checked only when a method is used. The message text
  // differs between methods, so each is compared in full.
  auto f = TUniversalField::AsIQueryFieldParam(&other);
  EXPECT_EQ(MessageOf([&] { f->GetDataType(); }), "Invalid field class type TUniConnection");
  EXPECT_EQ(MessageOf([&] { f->GetAsString(); }), "TUniversalField->Invalid Field class type TUniConnection");
  EXPECT_EQ(MessageOf([&] { f->GetIsNull(); }), "TUniversalField.GetIsNull->Invalid Field class type TUniConnection");
  EXPECT_EQ(MessageOf([&] { f->SetRequired(true); }),
            "TUniversalField.SetRequired->Invalid Field class type TUniConnection");
  EXPECT_EQ(MessageOf([&] { f->Clear(); }), "Invalid Field class type TUniConnection");
  auto p = TUniversalParam::AsIQueryFieldParam(&other);
  EXPECT_EQ(MessageOf([&] { p->GetAsInteger(); }), "Invalid Parameter class type TUniConnection");
}

TEST_F(Universal, IBObjectsDriverDiffersWhereItsLibraryDoes) {
  Exec({"INSERT INTO ANIMALE (ID, MATRICOL, DATAEVENT, GREUTATE) VALUES (1, 'A1', '2024-01-01', 3)"});
  TIB_Connection ib;
  // A second connection, through the other library, to the database file the fixture created. It
  // can see the row above because Exec has committed it.
  ib.Path = fPath;
  ib.Username = "SYSDBA";
  TIB_Transaction ibRead(&ib);
  TUniversalQuery q(&ibRead);
  EXPECT_EQ(q.Driver().ClassName(), "TIB_Obj_QueryDriver");
  EXPECT_TRUE(q.isDriverFirebird());
  EXPECT_TRUE(q.HasSQL_STRINGS());
  // An ASSERT, because the list is dereferenced just below.
  ASSERT_NE(q.INSERT_SQL(), nullptr);
  q.SetINSERT_SQL(TTextLines{"INSERT INTO ANIMALE (ID) VALUES (:ID)"});
  EXPECT_EQ(q.INSERT_SQL()->Count(), 1);
  // Of these three, the driver offers only INSERT_SQL; callers must expect null from the others.
  EXPECT_EQ(q.UPDATE_SQL(), nullptr);
  EXPECT_EQ(q.Params(), nullptr);
  EXPECT_EQ(MessageOf([&] { q.Fields(); }),
            "TIB_Obj_QueryDriver.GetFields: TIB_Query uses TIB_Columns, not TFields — not supported");
  q.SQL().Add("SELECT * FROM ANIMALE");
  EXPECT_EQ(q.State(), dsInactive);
  q.Open();
  EXPECT_EQ(q.State(), dsBrowse);
  // Types are coarser than with UniDAC: text is ftString, NUMERIC is ftFloat and not ftBCD, and a
  // blob is ftUnknown.
  EXPECT_EQ(q.FieldByName("MATRICOL")->GetDataType(), ftString);
  EXPECT_EQ(q.FieldByName("DATAEVENT")->GetDataType(), ftDateTime);
  EXPECT_EQ(q.FieldByName("GREUTATE")->GetDataType(), ftFloat);
  EXPECT_EQ(q.FieldByName("ID")->GetDataType(), ftInteger);
  EXPECT_EQ(q.FieldByName("POZA")->GetDataType(), ftUnknown);
  EXPECT_EQ(MessageOf([&] { q.FieldByName("ID")->GetRequired(); }),
            "TUniversalField->Invalid Field class type TIB_ColumnInteger");
  EXPECT_EQ(MessageOf([&] { q.FieldByName("POZA")->SaveToStream(std::cout); }), "Functie neimplementata!");
  // "a" finds "A1" only with both flags: one ignores the case, the other accepts the start of a
  // value.
  EXPECT_TRUE(q.Locate("MATRICOL", TVariant("a"), loCaseInsensitive | loPartialKey));

  // a universal transaction over IB Objects writes in its own transaction
  TUniversalTransaction w(&ibRead);
  EXPECT_EQ(w.InternalClassType(), "TIB_Transaction");
  // The helper functions also take a universal transaction and pass the call on to its private
  // one.
  StartObjectTransaction(&w, false);
  TUniversalQuery wq(&w);
  wq.SQL().Add("UPDATE ANIMALE SET MATRICOL = 'B1'");
  wq.ExecSQL();
  CommitObjectTransaction(&w);
}

TEST_F(Universal, CrossDriverHelpers) {
  Exec({"INSERT INTO ANIMALE (ID) VALUES (1)", "INSERT INTO ANIMALE (ID) VALUES (2)",
        "INSERT INTO ANIMALE (ID) VALUES (3)"});
  TIB_Connection ib;
  ib.Path = fPath;
  ib.Username = "SYSDBA";
  TIB_Transaction ibt(&ib);
  // These functions look at the class of the object they get, so the same calls serve both
  // libraries. The IB Objects part comes first, then the same steps over UniDAC.
  StartObjectTransaction(&ibt, false);
  DeleteFromTable(&ibt, "ANIMALE", "WHERE ID = 1");
  StartObjectTransaction(&ibt, true);  // rolls the delete back first
  // The delete of ID 1 is undone, so all three rows are back.
  EXPECT_EQ(Count(&ibt), 3);
  DeleteFromTable(&ibt, "ANIMALE", "WHERE ID = 2");
  CommitObjectTransaction(&ibt);
  // IB Objects raises when there is nothing to end, whereas a UniDAC rollback, further down, does
  // nothing.
  EXPECT_THROW(CommitObjectTransaction(&ibt), EDatabaseError);  // nothing in progress
  EXPECT_THROW(RollbackObjectTransaction(&ibt), EDatabaseError);

  StartObjectTransaction(fRead.get(), false);
  // An empty condition deletes every row; the rollback below restores IDs 1 and 3 for the last
  // checks.
  DeleteFromTable(fRead.get(), "ANIMALE", "");
  EXPECT_EQ(Count(fRead.get()), 0);
  RollbackObjectTransaction(fRead.get());
  RollbackObjectTransaction(fRead.get());  // nothing in progress: nothing done
  // The table name must be a plain identifier, so a condition cannot be slipped in with it.
  EXPECT_THROW(DeleteFromTable(fRead.get(), "ANIMALE WHERE 1=1 --", ""), ENorvaError);

  TUniConnection other;
  EXPECT_EQ(MessageOf([&] { StartObjectTransaction(&other, false); }),
            "StartObjectTransaction->Invalid transactionObject TUniConnection");
  // A null object is reported as "nil" in place of a class name.
  EXPECT_EQ(MessageOf([&] { CommitObjectTransaction(nullptr); }), "CommitObjectTransaction->Invalid transactionObject nil");
  EXPECT_EQ(MessageOf([&] { RollbackObjectTransaction(&other); }),
            "RollbackObjectTransaction->Invalid transactionObject TUniConnection");

  auto q = CreateUniQuery(fRead.get());
  q->SQL().SetText("SELECT *\nFROM ANIMALE");
  // Line numbers start at 0, so 1 is the second line.
  EXPECT_EQ(GetSQL_Line(q.get(), 1), "FROM ANIMALE");
  // Replaces the whole line before the query is opened; ID 3 is still there, so one row is found.
  SetSQL_Line(q.get(), 1, "FROM ANIMALE WHERE ID = 3");
  q->Open();
  EXPECT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(MessageOf([&] { GetSQL_Line(&other, 0); }), "GetSQL_Line->Invalid dataset class type TUniConnection");
  EXPECT_EQ(MessageOf([&] { SetSQL_Line(&other, 0, ""); }), "SetSQL_Line->Invalid dataset class type TUniConnection");
}

TEST_F(Universal, ObjectsLoadThemselvesThroughAQuery) {
  Exec({"INSERT INTO ANIMALE (ID, MATRICOL) VALUES (5, 'RO5')"});
  // A model of how a stored object is written: LoadFromDatabase finds the row and hands it to
  // LoadFromQuery, which copies the fields. A caller that already has an open query can use
  // LoadFromQuery alone.
  struct Animal : TUniversalObject {
    using TUniversalObject::TUniversalObject;
    std::string matricol;
    void LoadFromQuery(TUniversalQuery& q) override {
      // fID is the only base-class state that a load sets. IsEmpty depends on it, and so does
      // Reload, which takes no ID of its own.
      fID = q.FieldByName("ID")->GetAsInteger();
      matricol = q.FieldByName("MATRICOL")->GetAsString();
    }
    void LoadFromDatabase(int aID, bool aRaiseExceptionIfEmpty) override {
      TUniversalQuery q(InternalTransaction());
      q.SQL().Add("SELECT * FROM ANIMALE WHERE ID = :ID");
      q.ParamByName("ID")->SetAsInteger(aID);
      q.Open();
      if (q.IsEmpty() && aRaiseExceptionIfEmpty) RaiseError("not found");
      LoadFromQuery(q);
    }
  };
  Animal a(fRead.get());
  EXPECT_TRUE(a.IsEmpty());
  a.LoadFromDatabase(5, true);
  EXPECT_EQ(a.matricol, "RO5");
  EXPECT_FALSE(a.IsEmpty());
  // The row changes behind the object's back. The rollback of fRead ends any earlier read, so that
  // Reload sees the new value.
  Exec({"UPDATE ANIMALE SET MATRICOL = 'RO6'"});
  fRead->Rollback();
  a.Reload();
  EXPECT_EQ(a.matricol, "RO6");
  EXPECT_NE(a.GetObjectAsJSON().find("\"ID\""), std::string::npos);
}

// Four threads share one connection, but each builds its own universal transaction and query, so
// no transaction or query object is used by two threads.
TEST_F(Universal, ThreadsWriteThroughOneConnection) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each writes only its own element and no lock is needed.
  std::vector<std::string> errors(4);
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      // An exception that left the thread function would end the whole program, so its text is
      // kept and checked after the join.
      try {
        TUniversalTransaction t(fRead.get());
        t.StartTransaction(false);
        TUniversalQuery q(&t);
        q.SQL().Add("INSERT INTO ANIMALE (ID, MATRICOL) VALUES (:ID, :M)");
        for (int i = 0; i < 100; ++i) {
          // The ranges cannot meet: thread 0 uses 0 to 99, thread 1 uses 1000 to 1099, and so on.
          q.ParamByName("ID")->SetAsInteger(k * 1000 + i);
          q.ParamByName("M")->SetAsString("t" + std::to_string(k));
          q.ExecSQL();
        }
        t.CommitTransaction();
      } catch (const std::exception& e) {
        errors[static_cast<std::size_t>(k)] = e.what();
      }
    });
  // Both the errors and the total of 4 x 100 rows are final only after every thread has been
  // joined.
  for (auto& t : threads) t.join();
  for (const auto& e : errors) EXPECT_EQ(e, "");
  EXPECT_EQ(Count(fRead.get()), 400);
}

TEST_F(Universal, FetchThroughWrappersKeepsValuesPerRow) {
  TUniversalTransaction t(fRead.get());
  t.StartTransaction(false);
  TUniversalQuery ins(&t);
  ins.SQL().Add("INSERT INTO ANIMALE (ID, MATRICOL) VALUES (:ID, :M)");
  for (int i = 1; i <= 50; ++i) {
    ins.ParamByName("ID")->SetAsInteger(i);
    ins.ParamByName("M")->SetAsString("M" + std::to_string(i));
    ins.ExecSQL();
  }
  t.CommitTransaction();
  TUniversalQuery q(fRead.get());
  q.SQL().Add("SELECT ID, MATRICOL FROM ANIMALE ORDER BY ID");
  q.Open();
  // Taken once before the loop: the wrapper follows the current row, so it gives a new value after
  // each Next. MATRICOL is looked up again per row to check the other way of use.
  auto id = q.FieldByName("ID");
  int n = 0;
  for (; !q.Eof(); q.Next()) {
    ++n;
    EXPECT_EQ(id->GetAsInteger(), n);
    EXPECT_EQ(q.FieldByName("MATRICOL")->GetAsString(), "M" + std::to_string(n));
  }
  EXPECT_EQ(n, 50);
  // Running past the end leaves the query on its last row, so RecNo is 50 and not 51.
  EXPECT_EQ(q.RecNo(), 50);
  // Locate searches the whole result and not just forward: from row 50 it goes back to row 7.
  EXPECT_TRUE(q.Locate("ID", TVariant(7), 0));
  EXPECT_EQ(q.FieldByName("MATRICOL")->GetAsString(), "M7");
}

}  // namespace
}  // namespace bovaris
