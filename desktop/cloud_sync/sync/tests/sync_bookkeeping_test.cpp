// The synchronisation bookkeeping on both engines it serves.
#include <gtest/gtest.h>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"
#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/sync/sync_bookkeeping.h"

namespace bovaris {
namespace {

// Serves both engines: the SQLite tables are created from it, and the dirty marks are cleared
// through it on either one. A table that IsSomethingDirty reads but this list lacks would be
// absent on SQLite and could keep a mark on Firebird. TAURI_ASOCIATI is left out and created
// separately.
const char* const kProbed[] = {
    "RASE", "OPERATORI_AUTORIZATI", "OPERATORI_AUTORIZATI_OPTIONS", "JUDETE", "LOCALITATI", "UNITATIMASURA",
    "FURNIZORI", "CLASIFICARE", "PROPRIETARI", "ANIMALE", "TAURI", "LOTURI_HAREM", "MISCARI_HAREM", "CALDURI",
    "AVORTURI", "CANTARIRI", "MONTE", "FATARI", "INTARCARI", "INFOLIBERE", "INTRARI_MATERIALSEMINAL",
    "INVENTAR_MATERIALSEMINAL", "INTRARIITEMS_MATERIALSEMINAL", "IESIRIITEMS_MATERIALSEMINAL",
    "INVENTARITEMS_MATERIALSEMINAL", "CLASIFICAREAFECTIUNI", "CLASIFICAREMEDICAMENTE", "AFECTIUNI", "TRATAMENTE",
    "MEDICAMENTE", "ANIMALE_AFECTIUNI", "ANIMALE_AFECTIUNI_TMED", "INTRARI_MEDICAMENTE", "IESIRI_MEDICAMENTE",
    "INVENTAR_MEDICAMENTE", "INTRARIITEMS_MEDICAMENTE", "IESIRIITEMS_MEDICAMENTE", "INVENTARITEMS_MEDICAMENTE",
    "LACTATIE", "LACTATIEDETAILS", "DELETEDRECORDS"};

// One database per test, on the engine chosen by the flag. Members are destroyed in reverse order,
// so the directory, declared first, outlives the connection.
struct TEngineDb {
  testing::TempDir dir{"bovaris_book_"};
  TUniConnection conn;
  std::unique_ptr<TUniTransaction> read;
  bool firebird;
  explicit TEngineDb(bool aFirebird) : firebird(aFirebird) {
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    if (firebird) {
      SetupUniDacConnection(&conn, R"({"DB_TYPEOF":2,"DB_DATABASE":")" + testing::FreshFarmDatabase(dir.Path()) +
                                       R"(","DB_USER":"SYSDBA","DB_PASS":"masterkey"})");
    } else {
      SetupUniDacConnection(&conn, R"({"DB_TYPEOF":3,"DB_DATABASE":")" + dir.File("local.db") + R"("})");
    }
    conn.Connect();
    read = CreateUniTransaction(&conn);
    // The Firebird farm database brings its own schema, while the SQLite file starts empty and
    // needs the tables the bookkeeping uses.
    if (!firebird)
      Exec({"CREATE TABLE SYNCHRONIZE_LOG (ID INTEGER PRIMARY KEY, EVENTDATE TIMESTAMP, TYPEOF INTEGER, "
            "REC_VERSION INTEGER, ISREINITIALIZARE INTEGER)",
            "CREATE TABLE TABLES_INDEXES (ID INTEGER PRIMARY KEY, TYPEOF INTEGER NOT NULL, LAST_INDEX INTEGER NOT NULL)",
            "CREATE TABLE SYNCHRONIZE_LOGGING (ID INTEGER PRIMARY KEY, REC_VERSION INTEGER, TABLENAME VARCHAR(100), "
            "EVENTDATETIME TIMESTAMP, IDGLOBAL VARCHAR(128))",
            "CREATE TABLE OPTIONS (ID INTEGER PRIMARY KEY, OPTIONTAG INTEGER, VALUE_CONTROL VARCHAR(100), ISSYNC "
            "INTEGER, ISDIRTY INTEGER, REC_VERSION INTEGER)",
            "CREATE TABLE JUDETE (ID INTEGER PRIMARY KEY, IDGLOBAL VARCHAR(128), NUME VARCHAR(50), COD VARCHAR(10), "
            "ISDIRTY INTEGER, REC_VERSION INTEGER)",
            "CREATE TABLE TAURI_ASOCIATI (ID INTEGER PRIMARY KEY, IDGLOBAL VARCHAR(128), IDANIMAL INTEGER, ISDIRTY "
            "INTEGER, REC_VERSION INTEGER)"});
    if (!firebird) {
      // The other tables the dirty probe reads.
      std::vector<std::string> more;
      // JUDETE is skipped because it was created above with the extra columns NUME and COD;
      // creating it twice would raise an error.
      for (const char* table : kProbed)
        if (std::string(table) != "JUDETE")
          more.push_back(std::string("CREATE TABLE ") + table +
                         " (ID INTEGER PRIMARY KEY, IDGLOBAL VARCHAR(128), ISDIRTY INTEGER, REC_VERSION INTEGER)");
      Exec(more);
    }
    // Nothing dirty to start with.
    Exec({"DELETE FROM SYNCHRONIZE_LOG", "DELETE FROM TABLES_INDEXES", "UPDATE OPTIONS SET ISDIRTY = 0"});
    std::vector<std::string> clean;
    // OPTIONS is not in the list, so its marks were cleared by the statement above.
    for (const char* table : kProbed) clean.push_back(std::string("UPDATE ") + table + " SET ISDIRTY = 0");
    Exec(clean);
  }
  ~TEngineDb() {
    // The transaction works on the connection, so it is released before the disconnect.
    read.reset();
    conn.Disconnect();
  }
  // Runs the statements in a write transaction of their own and commits them together. If one
  // raises, the commit is not reached.
  void Exec(const std::vector<std::string>& aStatements) {
    auto tr = CreateUniTransactionLike(read.get());
    StartUniTransaction(tr.get(), true);
    for (const auto& s : aStatements) {
      TUniversalQuery q(tr.get());
      q.SQL().SetText(s);
      q.ExecSQL();
    }
    CommitUniTransaction(tr.get());
  }
  std::string Value(const std::string& aSQL) {
    // A transaction left open by an earlier call may still show an older state of the data. Ending
    // it lets the query start afresh and see what Exec or the tested function has committed.
    if (IsUniTransactionActive(read.get())) CommitUniTransaction(read.get());
    TUniversalQuery q(read.get());
    q.SQL().SetText(aSQL);
    q.Open();
    // An empty result is told apart from a row whose first column is empty.
    std::string v = q.IsEmpty() ? "<none>" : q.Fields()->Fields(0).AsString();
    q.Close();
    CommitUniTransaction(read.get());
    return v;
  }
};

// The parameter is true for Firebird and false for SQLite.
class Bookkeeping : public ::testing::TestWithParam<bool> {};

TEST_P(Bookkeeping, VersionsWatermarksAndMarks) {
  TEngineDb db(GetParam());
  TUniTransaction* t = db.read.get();
  EXPECT_EQ(GetLocalSyncVersion(t), 0);
  AddSynchronizeLog(t, 7, 1);
  // The versions go in as 7, 12, 9, so the expected 12 shows that the highest one counts, not the
  // latest added.
  AddSynchronizeLog(t, 12, 1);
  AddSynchronizeLog(t, 9, 1);
  EXPECT_EQ(GetLocalSyncVersion(t), 12);
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM SYNCHRONIZE_LOG WHERE TYPEOF = 1 AND ISREINITIALIZARE = 0"), "3");

  // A table without a stored index reads as 0. Setting code 13 twice must replace 5 by 9 rather
  // than add a row, which leaves two rows in the end: one for 13 and one for 80.
  EXPECT_EQ(GetTableLastIndex(t, 13), 0);
  SetTableLastIndex(t, 13, 5);
  SetTableLastIndex(t, 13, 9);
  SetTableLastIndex(t, 80, 2);
  EXPECT_EQ(GetTableLastIndex(t, 13), 9);
  EXPECT_EQ(GetTableLastIndex(t, 80), 2);
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM TABLES_INDEXES"), "2");

  EXPECT_FALSE(IsSomethingDirty(t));
  if (!db.firebird) {
    db.Exec({"INSERT INTO TAURI_ASOCIATI (ID, IDGLOBAL, ISDIRTY, REC_VERSION) VALUES (901, 'TA-1', 1, 0)"});
    EXPECT_FALSE(IsSomethingDirty(t));  // not probed
  }
  db.Exec({"INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD, ISDIRTY, REC_VERSION) VALUES (900, 'J-9', 'Cluj', 'CJ', 1, 0)"});
  EXPECT_TRUE(IsTableDirty(t, "JUDETE"));
  EXPECT_TRUE(IsSomethingDirty(t));
  // The table name is accepted in lower case on both engines. An unknown key gives -1, and an
  // unknown ID gives an empty key.
  EXPECT_EQ(GetLocalIDByIDGLOBAL(t, "judete", "J-9"), 900);
  EXPECT_EQ(GetLocalIDByIDGLOBAL(t, "JUDETE", "J-none"), -1);
  EXPECT_EQ(GetIDGLOBALByID(t, "JUDETE", 900), "J-9");
  EXPECT_EQ(GetIDGLOBALByID(t, "JUDETE", 9999), "");

  // Code 13 is JUDETE. Marking clears ISDIRTY and stores the version in one call, hence 0/14 for
  // row 900.
  MarkRecordSent(t, 13, 900, 14);
  EXPECT_EQ(db.Value("SELECT ISDIRTY || '/' || REC_VERSION FROM JUDETE WHERE ID = 900"), "0/14");
  EXPECT_FALSE(IsTableDirty(t, "JUDETE"));
  // The error is caught by hand because its text is compared too, including the table name and the
  // ID.
  try {
    MarkRecordSent(t, 13, 9999, 14);
    ADD_FAILURE() << "a missing row is marked";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Inregistrarea din tabela JUDETE cu ID=9999 nu a putut fi localizata.");
  }
}

TEST_P(Bookkeeping, ColumnsAndReinitialisation) {
  TEngineDb db(GetParam());
  TUniTransaction* t = db.read.get();
  EXPECT_TRUE(IsColumnExists(t, "JUDETE", "REC_VERSION"));
  EXPECT_FALSE(IsColumnExists(t, "JUDETE", "NO_SUCH"));
  // SQLite is exact about the name's case; Firebird compares upper case.
  EXPECT_EQ(IsColumnExists(t, "JUDETE", "rec_version"), GetParam());

  // Leaves the rows at version 5 and not dirty, the opposite of what reinitialisation must
  // produce, so a row it missed would be counted below.
  db.Exec({"INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD, ISDIRTY, REC_VERSION) VALUES (900, 'J-9', 'Cluj', 'CJ', 1, 0)",
           "UPDATE JUDETE SET REC_VERSION = 5", "UPDATE JUDETE SET ISDIRTY = 0"});
  AddSynchronizeLog(t, 5, 1);
  SetTableLastIndex(t, 13, 5);
  auto tr = CreateUniTransactionLike(t);
  // The reinitialisation runs in a write transaction owned by the caller, whose commit has to come
  // before the checks made through the read transaction.
  StartUniTransaction(tr.get(), true);
  MarkDatabaseForReinitialization(tr.get());
  CommitUniTransaction(tr.get());
  EXPECT_EQ(GetLocalSyncVersion(t), 0);
  EXPECT_EQ(GetTableLastIndex(t, 13), 0);
  // Counts the rows that are not back at version 0 or not marked for sending; a single one fails
  // the test.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM JUDETE WHERE REC_VERSION <> 0 OR ISDIRTY <> 1"), "0");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM SYNCHRONIZE_LOGGING"), "0");
}

// The lambda turns the flag into a readable suffix for the test names.
INSTANTIATE_TEST_SUITE_P(Engines, Bookkeeping, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Firebird" : "SQLite"; });

}  // namespace
}  // namespace bovaris
