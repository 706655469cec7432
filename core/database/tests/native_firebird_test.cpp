// The native dataset over the embedded Firebird engine: types, lazy fetch and
// navigation, editing with generated statements, transactions and errors.
#include <gtest/gtest.h>

#include <fstream>

#include "core/database/ib_obj_components.h"
#include "core/testing/native_test_support.h"

namespace bovaris {
namespace {

using testing::FirebirdFixture;

class NativeFirebird : public FirebirdFixture {
 protected:
  void SetUp() override {
    // The base class comes first because it provides the connection that Exec and the objects
    // below need.
    FirebirdFixture::SetUp();
    // One column for each type under test. The generator is created before the trigger that names
    // it, and the trigger acts only when ID is null, so explicit IDs don't advance the generator.
    // STAMP has a default, to show values that the server fills in.
    Exec({"CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), QTY NUMERIC(15,2), "
          "PRICE DOUBLE PRECISION, WHEN_AT TIMESTAMP, DAY_AT DATE, NOTE BLOB SUB_TYPE TEXT, "
          "DATA BLOB SUB_TYPE 0, BIG BIGINT, SMALL SMALLINT, FLAG BOOLEAN, CODE CHAR(5), "
          "STAMP VARCHAR(20) DEFAULT 'none')",
          "CREATE GENERATOR ITEMS_GEN",
          "CREATE TRIGGER ITEMS_BI FOR ITEMS BEFORE INSERT AS BEGIN "
          "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(ITEMS_GEN, 1); END"});
    fTr = std::make_unique<TUniTransaction>(fConn.get());
    fQ.SetConnection(fConn.get());
    fQ.SetTransaction(fTr.get());
  }
  // fQ is a plain member that outlives this method, so it is closed while its transaction and
  // connection still exist.
  void TearDown() override {
    fQ.Close();
    fTr.reset();
    FirebirdFixture::TearDown();
  }
  // Commits rows 1 to n with QTY 1.5 times the ID, so row 1 has 1.5 and row 2 has 3. It starts and
  // commits fTr itself, so fTr mustn't be active when it is called.
  void Fill(int n) {
    fTr->StartTransaction();
    fQ.SQL().SetText("INSERT INTO ITEMS (ID, NAME, QTY) VALUES (:ID, :NAME, :QTY)");
    // The text is set once and only the parameter values change between runs.
    for (int i = 1; i <= n; ++i) {
      fQ.ParamByName("ID").SetAsInteger(i);
      fQ.ParamByName("NAME").SetAsString("item " + std::to_string(i));
      fQ.ParamByName("QTY").SetAsFloat(i * 1.5);
      fQ.ExecSQL();
    }
    fTr->Commit();
  }
  std::unique_ptr<TUniTransaction> fTr;
  TUniQuery fQ;
};

TEST_F(NativeFirebird, ValuesOfEveryTypeRoundTripThroughParameters) {
  fTr->StartTransaction();
  fQ.SQL().SetText(
      "INSERT INTO ITEMS (ID, NAME, QTY, PRICE, WHEN_AT, DAY_AT, NOTE, DATA, BIG, SMALL, FLAG, CODE) "
      "VALUES (:ID, :NAME, :QTY, :PRICE, :WHEN_AT, :DAY_AT, :NOTE, :DATA, :BIG, :SMALL, :FLAG, :CODE)");
  fQ.ParamByName("ID").SetAsInteger(7);
  // Letters outside ASCII show that text survives the conversion in both directions.
  fQ.ParamByName("NAME").SetAsString("Vacă bălțată ő");
  fQ.ParamByName("QTY").SetAsString("12.345");  // rounded to the column's scale by the engine
  fQ.ParamByName("PRICE").SetAsFloat(0.1);
  fQ.ParamByName("WHEN_AT").SetAsDateTime(EncodeDateTime(2024, 5, 17, 8, 30, 15, 250));
  // The column holds only a date, so 23:00 has to be dropped without moving to the next day;
  // midnight of the same day is expected back.
  fQ.ParamByName("DAY_AT").SetAsDateTime(EncodeDateTime(2024, 5, 17, 23, 0, 0));
  // Longer than 65,535 bytes, the most one Firebird blob segment can hold, so the value has to be
  // written and read in several pieces.
  fQ.ParamByName("NOTE").SetAsString(std::string(70000, 'x'));
  // The zero byte and 255 would be damaged if the blob were handled as text ending at a null.
  fQ.ParamByName("DATA").SetAsBytes(TBytes{0, 1, 2, 255});
  // Too large for 32 bits, so a narrowing conversion anywhere on the way would show.
  fQ.ParamByName("BIG").SetAsLargeInt(9000000000123LL);
  fQ.ParamByName("SMALL").SetAsInteger(-3);
  fQ.ParamByName("FLAG").SetAsBoolean(true);
  fQ.ParamByName("CODE").SetAsString("AB");
  fQ.ExecSQL();
  EXPECT_EQ(fQ.RowsAffected(), 1);
  fTr->Commit();

  fQ.SQL().SetText("SELECT * FROM ITEMS WHERE ID = :ID");
  fQ.ParamByName("ID").SetAsInteger(7);
  fQ.Open();
  ASSERT_FALSE(fQ.IsEmpty());
  // Ties each column to its field type and to the class name reported for it, since callers may
  // test either.
  struct Expect {
    const char* field;
    TFieldType type;
    const char* cls;
  };
  for (const Expect& e : {Expect{"ID", ftInteger, "TIntegerField"}, Expect{"NAME", ftWideString, "TWideStringField"},
                          Expect{"QTY", ftBCD, "TBCDField"}, Expect{"PRICE", ftFloat, "TFloatField"},
                          Expect{"WHEN_AT", ftDateTime, "TDateTimeField"}, Expect{"DAY_AT", ftDate, "TDateField"},
                          Expect{"NOTE", ftMemo, "TMemoField"}, Expect{"DATA", ftBlob, "TBlobField"},
                          Expect{"BIG", ftLargeint, "TLargeintField"}, Expect{"SMALL", ftSmallint, "TSmallintField"},
                          Expect{"FLAG", ftBoolean, "TBooleanField"}, Expect{"CODE", ftWideString, "TWideStringField"}}) {
    SCOPED_TRACE(e.field);
    EXPECT_EQ(fQ.FieldByName(e.field).DataType(), e.type);
    EXPECT_EQ(fQ.FieldByName(e.field).ClassName(), e.cls);
  }
  EXPECT_EQ(fQ.FieldByName("NAME").AsString(), "Vacă bălțată ő");
  // The declared length in characters, whatever number of bytes the text takes.
  EXPECT_EQ(fQ.FieldByName("NAME").Size(), 40);
  EXPECT_EQ(fQ.FieldByName("QTY").AsString(), "12.35");
  EXPECT_DOUBLE_EQ(fQ.FieldByName("QTY").AsFloat(), 12.35);
  EXPECT_DOUBLE_EQ(fQ.FieldByName("PRICE").AsFloat(), 0.1);
  const TDateTimeParts w = DecodeDateTime(fQ.FieldByName("WHEN_AT").AsDateTime());
  // Packs the date into one number for a single comparison: 2024 * 10000 + 5 * 100 + 17 =
  // 20240517. The time below becomes 83015 in the same way.
  EXPECT_EQ(w.year * 10000 + w.month * 100 + w.day, 20240517);
  EXPECT_EQ(w.hour * 10000 + w.minute * 100 + w.second, 83015);
  EXPECT_EQ(w.msec, 250);
  EXPECT_EQ(fQ.FieldByName("DAY_AT").AsDateTime(), EncodeDate(2024, 5, 17));
  EXPECT_EQ(fQ.FieldByName("DAY_AT").AsString(), "17.05.2024");
  EXPECT_EQ(fQ.FieldByName("NOTE").AsString().size(), 70000u);
  EXPECT_EQ(fQ.FieldByName("DATA").AsBytes(), (TBytes{0, 1, 2, 255}));
  EXPECT_EQ(fQ.FieldByName("BIG").AsLargeInt(), 9000000000123LL);
  EXPECT_EQ(fQ.FieldByName("SMALL").AsInteger(), -3);
  EXPECT_TRUE(fQ.FieldByName("FLAG").AsBoolean());
  EXPECT_EQ(fQ.FieldByName("CODE").AsString(), "AB");  // CHAR padding trimmed
  // The insert didn't name this column, so the table's default was stored.
  EXPECT_EQ(fQ.FieldByName("STAMP").AsString(), "none");
  // Required follows NOT NULL in the table: ID has it and NAME doesn't.
  EXPECT_TRUE(fQ.FieldByName("ID").Required());
  EXPECT_FALSE(fQ.FieldByName("NAME").Required());
}

TEST_F(NativeFirebird, NullsReadAsEmptyValues) {
  // Only ID is given, so every other column without a default is null.
  Exec({"INSERT INTO ITEMS (ID) VALUES (1)"});
  fQ.SQL().SetText("SELECT * FROM ITEMS");
  fQ.Open();
  for (const char* f : {"NAME", "QTY", "WHEN_AT", "NOTE", "DATA", "FLAG"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(fQ.FieldByName(f).IsNull());
    EXPECT_EQ(fQ.FieldByName(f).AsString(), "");
    // The variant is empty rather than 0 or an empty string; together with IsNull it lets a caller
    // tell null from a real value, which the typed getters can't.
    EXPECT_EQ(fQ.FieldByName(f).AsVariant(), TVariant());
  }
  EXPECT_EQ(fQ.FieldByName("QTY").AsInteger(), 0);
  EXPECT_EQ(fQ.FieldByName("WHEN_AT").AsDateTime(), 0);
  EXPECT_TRUE(fQ.FieldByName("DATA").AsBytes().empty());
}

TEST_F(NativeFirebird, RowsAreFetchedLazilyAndNavigated) {
  Fill(250);
  fQ.SQL().SetText("SELECT ID, NAME FROM ITEMS ORDER BY ID");
  fQ.Open();
  EXPECT_TRUE(fQ.Bof());
  EXPECT_FALSE(fQ.Eof());
  EXPECT_EQ(fQ.RecNo(), 1);
  int n = 0;
  // Eof becomes true only when Next finds no further row, so the last row is still visited. The
  // position then stays on row 250.
  while (!fQ.Eof()) {
    ++n;
    EXPECT_EQ(fQ.FieldByName("ID").AsInteger(), n);
    fQ.Next();
  }
  EXPECT_EQ(n, 250);
  EXPECT_EQ(fQ.RecNo(), 250);
  fQ.First();
  EXPECT_EQ(fQ.FieldByName("ID").AsInteger(), 1);
  fQ.SetRecNo(100);
  EXPECT_EQ(fQ.FieldByName("NAME").AsString(), "item 100");
  fQ.Prior();
  EXPECT_EQ(fQ.RecNo(), 99);
  EXPECT_EQ(fQ.RecordCount(), 250);

  // Locate reads on from the cursor and leaves the position alone on a miss
  fQ.Close();
  // Reopening discards the rows already held, so Locate has to fetch until it finds a match.
  fQ.Open();
  EXPECT_TRUE(fQ.Locate("NAME", TVariant("ITEM 20"), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(fQ.FieldByName("ID").AsInteger(), 20);  // "item 20" comes before "item 200"
  // With several fields the array gives one value for each, in the order of the names.
  EXPECT_TRUE(fQ.Locate("ID;NAME", TVariant(TVariant::Array{240, "item 240"}), 0));
  EXPECT_EQ(fQ.RecNo(), 240);
  EXPECT_FALSE(fQ.Locate("NAME", TVariant("item 2x"), 0));
  EXPECT_EQ(fQ.RecNo(), 240);
  // A value that can't be converted to the field's type counts as a miss, not as an error.
  EXPECT_FALSE(fQ.Locate("ID", TVariant("not a number"), 0));
  fQ.Last();
  // Last raises Eof at once, while the current row is still the last one.
  EXPECT_TRUE(fQ.Eof());
  EXPECT_EQ(fQ.FieldByName("ID").AsInteger(), 250);
}

TEST_F(NativeFirebird, EmptyResultAndClosedDataset) {
  fQ.SQL().SetText("SELECT * FROM ITEMS");
  // A closed dataset reports Eof, so a loop that tests it first does nothing, whereas moving it
  // explicitly is an error.
  EXPECT_TRUE(fQ.Eof());
  EXPECT_THROW(fQ.Next(), EDatabaseError);
  fQ.Open();
  EXPECT_TRUE(fQ.IsEmpty());
  EXPECT_TRUE(fQ.Eof());
  EXPECT_EQ(fQ.RecNo(), 0);
  EXPECT_EQ(fQ.RecordCount(), 0);
  // The fields exist as soon as the dataset is open; with no row to read from they are null.
  EXPECT_TRUE(fQ.FieldByName("ID").IsNull());
  EXPECT_THROW(fQ.Delete(), EDatabaseError);
  EXPECT_THROW(fQ.FieldByName("MISSING"), EDatabaseError);
  fQ.Close();
  fQ.SQL().SetText("DELETE FROM ITEMS");
  // Open needs a statement that returns rows, so a DELETE is rejected.
  EXPECT_THROW(fQ.Open(), EDatabaseError);
}

TEST_F(NativeFirebird, InsertEditDeleteWriteThroughTheTable) {
  Fill(3);
  // Fill gives its own IDs and leaves the generator alone. Set to 100, the generator makes the
  // trigger's next value 101, clear of the existing rows.
  Exec({"SET GENERATOR ITEMS_GEN TO 100"});
  fTr->StartTransaction();
  // The table has an alias here, so the generated statements must still work out that the columns
  // belong to ITEMS.
  fQ.SQL().SetText("SELECT I.ID, I.NAME, I.QTY, I.STAMP, I.NOTE FROM ITEMS I ORDER BY I.ID");
  fQ.Open();
  // insert without ID: the trigger sets it and the row reads it back
  fQ.Insert();
  EXPECT_EQ(fQ.State(), dsInsert);
  fQ.FieldByName("NAME").SetAsString("new");
  fQ.FieldByName("NOTE").SetAsString("a memo");
  fQ.Post();
  EXPECT_EQ(fQ.State(), dsBrowse);
  EXPECT_EQ(fQ.FieldByName("ID").AsInteger(), 101);
  EXPECT_EQ(fQ.FieldByName("STAMP").AsString(), "none");
  EXPECT_EQ(fQ.FieldByName("NOTE").AsString(), "a memo");
  EXPECT_EQ(fQ.RecNo(), 1);  // inserted before the current row
  EXPECT_EQ(fQ.RecordCount(), 4);
  fTr->Rollback();

  // The rollback removed row 101 from the table, and reopening makes the dataset read the rows
  // afresh.
  fTr->StartTransaction();
  fQ.Close();
  fQ.Open();
  ASSERT_TRUE(fQ.Locate("ID", TVariant(2), 0));
  fQ.Edit();
  fQ.FieldByName("QTY").SetAsString("7.25");
  fQ.Post();
  EXPECT_EQ(fQ.FieldByName("QTY").AsString(), "7.25");
  ASSERT_TRUE(fQ.Locate("ID", TVariant(3), 0));
  fQ.Delete();
  EXPECT_EQ(fQ.RecordCount(), 2);
  // Append puts the row at the end, where Insert puts it before the current one. Two rows remain
  // after the delete, so the new row is number 3.
  fQ.Append();
  fQ.FieldByName("ID").SetAsInteger(10);
  fQ.FieldByName("NAME").SetAsString("ten");
  fQ.Post();
  EXPECT_EQ(fQ.RecNo(), 3);
  fTr->Commit();

  // This query isn't given fTr, so it sees only what was really committed.
  TUniQuery check;
  check.SetConnection(fConn.get());
  check.SQL().SetText("SELECT ID, QTY, NAME FROM ITEMS ORDER BY ID");
  check.Open();
  std::string seen;
  for (; !check.Eof(); check.Next())
    seen += check.FieldByName("ID").AsString() + "=" + check.FieldByName("QTY").AsString() + ";";
  // Row 3 was deleted, row 101 was rolled back, and row 10 has no quantity, so its null reads as
  // empty text.
  EXPECT_EQ(seen, "1=1.5;2=7.25;10=;");
}

TEST_F(NativeFirebird, CancelAndFailedPostKeepTheRow) {
  Fill(2);
  fTr->StartTransaction();
  fQ.SQL().SetText("SELECT * FROM ITEMS ORDER BY ID");
  fQ.Open();
  fQ.Edit();
  fQ.FieldByName("NAME").SetAsString("changed");
  fQ.Cancel();
  EXPECT_EQ(fQ.FieldByName("NAME").AsString(), "item 1");
  EXPECT_THROW(fQ.FieldByName("NAME").SetAsString("x"), EDatabaseError);  // not editing

  fQ.Insert();
  fQ.FieldByName("ID").SetAsInteger(2);  // duplicate key
  // Caught by hand because the message, the SQL code and the engine's error code are all checked
  // on the same exception.
  try {
    fQ.Post();
    FAIL() << "duplicate key posted";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("ITEMS"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("\"INTEG_"), std::string::npos);  // the constraint's name
    // Firebird's SQL code for a duplicate value in a unique index.
    EXPECT_EQ(e.SQLCode(), -803);
    EXPECT_NE(e.ErrorCode(), 0);
  }
  // A failed Post keeps the dataset in insert mode with the entered values, so the caller can
  // correct them and post again or cancel.
  EXPECT_EQ(fQ.State(), dsInsert);
  fQ.Cancel();
  // Cancelling drops the pending row, so the count is back to the two rows from Fill.
  EXPECT_EQ(fQ.RecordCount(), 2);
  fTr->Rollback();
}

TEST_F(NativeFirebird, ChangedOrVanishedRowIsReported) {
  Fill(1);
  fTr->StartTransaction();
  fQ.SQL().SetText("SELECT * FROM ITEMS");
  fQ.Open();
  {
    // Uses the same transaction, so the delete takes effect for fQ at once and can't end in a lock
    // conflict. fQ still holds the row it fetched earlier.
    TUniQuery other;
    other.SetConnection(fConn.get());
    other.SetTransaction(fTr.get());
    other.SQL().SetText("DELETE FROM ITEMS");
    other.ExecSQL();
  }
  fQ.Edit();
  fQ.FieldByName("NAME").SetAsString("gone");
  // The update matches no row. That has to be an error, or the user's change would be lost
  // unnoticed.
  EXPECT_THROW(fQ.Post(), EDatabaseError);
  // The failed Post left the row in edit mode, which has to end before Delete is tried on the same
  // vanished row.
  fQ.Cancel();
  EXPECT_THROW(fQ.Delete(), EDatabaseError);
  fTr->Rollback();
}

TEST_F(NativeFirebird, KeyFieldsAndTablesWithoutKey) {
  Exec({"CREATE TABLE NOKEY (A INTEGER, B VARCHAR(10))"});
  // A separate call, because Firebird can't insert into a new table until its creation is
  // committed.
  Exec({"INSERT INTO NOKEY VALUES (1, 'one')"});
  fTr->StartTransaction();
  fQ.SQL().SetText("SELECT A, B FROM NOKEY");
  fQ.Open();
  fQ.Edit();
  fQ.FieldByName("B").SetAsString("uno");
  EXPECT_THROW(fQ.Post(), EDatabaseError);  // no primary key, no key fields
  fQ.Cancel();
  // Names the column that identifies a row when the table has no primary key. It is set before the
  // reopening, and the same edit then succeeds.
  fQ.SetKeyFields("A");
  fQ.Close();
  fQ.Open();
  fQ.Edit();
  fQ.FieldByName("B").SetAsString("uno");
  fQ.Post();
  fTr->Commit();
  fQ.Open();
  EXPECT_EQ(fQ.FieldByName("B").AsString(), "uno");
}

TEST_F(NativeFirebird, TransactionsOnOneAttachmentAreIndependent) {
  Fill(1);
  // Two transactions on one connection, so ending or undoing one must not touch the other.
  TUniTransaction writer(fConn.get()), reader(fConn.get());
  writer.StartTransaction();
  TUniQuery w;
  w.SetConnection(fConn.get());
  w.SetTransaction(&writer);
  w.SQL().SetText("UPDATE ITEMS SET NAME = 'written' WHERE ID = 1");
  w.ExecSQL();

  TUniQuery r;
  r.SetConnection(fConn.get());
  r.SetTransaction(&reader);
  r.SQL().SetText("SELECT NAME FROM ITEMS WHERE ID = 1");
  r.Open();  // starts the reader by itself
  EXPECT_TRUE(reader.Active());
  EXPECT_EQ(r.FieldByName("NAME").AsString(), "item 1");  // not committed yet
  // Makes the change permanent but keeps the transaction active, so the writer can go on without
  // another StartTransaction.
  writer.CommitRetaining();
  EXPECT_TRUE(writer.Active());
  // The reader holds the row it fetched before; only a new run of the query sees the committed
  // name.
  r.Close();
  r.Open();
  EXPECT_EQ(r.FieldByName("NAME").AsString(), "written");  // read committed
  w.SQL().SetText("UPDATE ITEMS SET NAME = 'undone' WHERE ID = 1");
  w.ExecSQL();
  // Undoes the second update and leaves the transaction active; the plain Rollback after it is
  // what ends it.
  writer.RollbackRetaining();
  writer.Rollback();
  EXPECT_FALSE(writer.Active());
  // Nothing is active any more, so Commit has no transaction to end and raises.
  EXPECT_THROW(writer.Commit(), EDatabaseError);
  r.Close();
  r.Open();
  EXPECT_EQ(r.FieldByName("NAME").AsString(), "written");
}

TEST_F(NativeFirebird, RowsStayReadableAfterTheirTransactionEnds) {
  Fill(300);
  fTr->StartTransaction();
  fQ.SQL().SetText("SELECT ID FROM ITEMS ORDER BY ID");
  fQ.Open();
  fQ.Next();
  fTr->Commit();  // the rest of the rows are read before the commit
  // The cursor is on row 2 and n already counts it. Rows 3 to 300 add 298 more, which gives 299.
  int n = 1;
  while (!fQ.Eof()) {
    fQ.Next();
    if (!fQ.Eof()) ++n;
  }
  EXPECT_EQ(n, 299);
  EXPECT_EQ(fQ.RecordCount(), 300);
}

TEST_F(NativeFirebird, ClosingTheTransactionRollsBack) {
  {
    TUniTransaction t(fConn.get());
    t.StartTransaction();
    // Declared after the transaction and so destroyed before it. The transaction is then destroyed
    // while still active, and that has to discard the insert.
    TUniQuery q;
    q.SetConnection(fConn.get());
    q.SetTransaction(&t);
    q.SQL().SetText("INSERT INTO ITEMS (ID) VALUES (1)");
    q.ExecSQL();
  }
  fQ.SQL().SetText("SELECT COUNT(*) AS N FROM ITEMS");
  fQ.Open();
  EXPECT_EQ(fQ.FieldByName("N").AsInteger(), 0);
}

TEST_F(NativeFirebird, ParametersFollowTheText) {
  fQ.SQL().SetText("SELECT * FROM ITEMS WHERE ID = :ID OR (NAME = :NAME AND ID > :ID) -- :NOT_A_PARAM\n"
                   "AND NAME <> ':skip' AND \"NAME\" IS NOT NULL");
  // ID occurs twice but is one parameter. The names in the comment and inside the quoted string
  // are just text.
  ASSERT_EQ(fQ.Params().Count(), 2);
  EXPECT_EQ(fQ.Params()[0].Name(), "ID");
  // Parameter names are found without regard to case.
  fQ.ParamByName("id").SetAsInteger(5);
  EXPECT_THROW(fQ.ParamByName("NOT_A_PARAM"), EDatabaseError);
  // Changing the text builds the parameter list again, now with QTY added.
  fQ.SQL().Add("AND QTY > :QTY");
  ASSERT_EQ(fQ.Params().Count(), 3);
  EXPECT_EQ(fQ.ParamByName("ID").AsInteger(), 5);  // kept across the change
  fQ.ParamByName("NAME").SetAsString("x");
  fQ.ParamByName("QTY").SetAsInteger(0);
  // One value for ID must be supplied at both places where the text uses it.
  fQ.Open();
  EXPECT_TRUE(fQ.IsEmpty());
}

TEST_F(NativeFirebird, BlobFieldsLoadAndSaveFiles) {
  Fill(1);
  const std::string in = fDir + "/in.bin", out = fDir + "/out.bin";
  {
    std::ofstream f(in, std::ios::binary);
    // The length is passed because of the zero byte; without it the string would end after two
    // bytes.
    f << std::string("\x01\x02\x00\x03", 4);
  }
  fTr->StartTransaction();
  fQ.SQL().SetText("SELECT ID, DATA FROM ITEMS");
  fQ.Open();
  fQ.Edit();
  fQ.FieldByName("DATA").LoadFromFile(in);
  fQ.Post();
  fTr->Commit();
  fQ.Open();
  fQ.FieldByName("DATA").SaveToFile(out);
  std::ifstream f(out, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, std::string("\x01\x02\x00\x03", 4));
  EXPECT_THROW(fQ.FieldByName("DATA").LoadFromFile(fDir + "/missing"), ENorvaError);
}

TEST_F(NativeFirebird, CalculatedFieldsFollowTheRow) {
  Fill(2);
  fQ.SQL().SetText("SELECT ID, NAME FROM ITEMS ORDER BY ID");
  // Added before Open, so the field is there when the first row is calculated.
  fQ.AddCalculatedField("FULL", ftWideString, 60);
  fQ.OnCalcFields = [](TNativeDataSet& ds) {
    ds.FieldByName("FULL").SetAsString(ds.FieldByName("NAME").AsString() + " #" + ds.FieldByName("ID").AsString());
  };
  fQ.Open();
  EXPECT_EQ(fQ.FieldByName("FULL").AsString(), "item 1 #1");
  fQ.Next();
  // Moving to another row runs the handler again, so the value belongs to the current row and
  // isn't left from the previous one.
  EXPECT_EQ(fQ.FieldByName("FULL").AsString(), "item 2 #2");
  EXPECT_TRUE(fQ.FieldByName("FULL").Calculated());
}

TEST_F(NativeFirebird, IBObjectsQueryUsesGeneratorLinksAndOwnStatements) {
  TIB_Connection ib;
  ib.Path = fPath;
  ib.Username = "SYSDBA";
  ib.Password = "masterkey";
  TIB_Transaction tr(&ib);
  tr.StartTransaction();
  TIB_Query q;
  q.SetIB_Connection(&ib);
  q.SetIB_Transaction(&tr);
  q.SQL().SetText("SELECT * FROM ITEMS WHERE ID = :AID");
  // No row has this ID, so the query opens empty and serves only for inserting.
  q.ParamByName("AID").SetAsInteger(-1);
  // Each link is written as field=generator. Insert takes the value right away, so the ID is known
  // before Post and the trigger finds it filled in.
  q.GeneratorLinks().Add("ID=ITEMS_GEN");
  q.Open();
  EXPECT_EQ(q.State(), dssBrowse);
  q.Insert();
  EXPECT_EQ(q.State(), dssInsert);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);  // taken at insert time
  EXPECT_EQ(q.FieldByName("ID").ClassName(), "TIB_ColumnInteger");
  q.FieldByName("NAME").SetAsString("gen");
  q.Post();
  // This statement replaces the generated insert. The added prefix shows in the stored name that
  // it was really used, and its ID still comes from the generator.
  q.InsertSQL().SetText("INSERT INTO ITEMS (ID, NAME) VALUES (:ID, 'custom ' || :NAME)");
  q.Insert();
  q.FieldByName("NAME").SetAsString("row");
  q.Post();
  tr.Commit();
  EXPECT_FALSE(tr.InTransaction());

  TIB_Query r;
  r.SetIB_Connection(&ib);  // no transaction: the connection's own, committing by itself
  r.SQL().SetText("SELECT NAME FROM ITEMS ORDER BY ID");
  r.Open();
  EXPECT_EQ(r.FieldByName("NAME").AsString(), "gen");
  r.Next();
  EXPECT_EQ(r.FieldByName("NAME").AsString(), "custom row");
  // The partial, case-insensitive search matches "custom row", which is already the current row,
  // so the search must take that row into account.
  EXPECT_TRUE(r.Locate("NAME", TVariant("CUSTOM"), lopCaseInsensitive | lopPartialKey));
  // FindParam returns null for an unknown name, where ParamByName raises an error.
  EXPECT_EQ(r.FindParam("X"), nullptr);
}

}  // namespace
}  // namespace bovaris
