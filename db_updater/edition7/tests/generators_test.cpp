// The statements the steps build for a named table: the bookkeeping
// triggers with what they do to rows, failures that are logged while the
// step goes on, the back-fills and the synchronisation helpers.
#include <gtest/gtest.h>

#include "db/fresh_farm_db.h"
#include "db_updater/edition7/tests/updater7_test_support.h"

namespace bovaris::testing {
namespace {

// Each test works on its own temporary folder and version-800 database, so tables, triggers and
// version numbers changed by one test never reach another. The helpers open a client of their own
// for a single statement, while the generators run in the transaction of a TGeneratorsOnFile. That
// is why the tests call Commit before they read the catalogue or change rows through Rows and
// Exec.
class Generators : public ::testing::Test {
 protected:
  // The database is created inside the folder, so dir has to be constructed first. Members are
  // initialised in the order they are declared, whatever order this list has.
  Generators() : dir("upd7_gen"), db(Version800Database(dir.Path())) {}

  std::vector<FbRow> Rows(const std::string& aSql) {
    FbTestClient fb(db);
    return fb.Rows(aSql);
  }
  void Exec(const std::string& aSql) {
    FbTestClient fb(db);
    fb.Execute(aSql);
  }

  // Must stay declared above db, whose initialiser calls dir.Path(). Destruction runs the other
  // way round, so the folder object goes last.
  TempDir dir;
  std::string db;
};

TEST_F(Generators, TheDeleteTriggerRecordsSentRowsByIdentityUnidentifiedRowsByIdAndNothingElse) {
  Exec("CREATE TABLE SYNC_T (ID INTEGER NOT NULL, IDGLOBAL VARCHAR(128), REC_VERSION INTEGER)");
  {
    // The inner block ends the generator's session before the rows are touched. The trigger is
    // committed by then, and the other connection used by Exec fires it.
    TGeneratorsOnFile g(db);
    g.update->CreateTriggerBeforeDelete_V1("SYNC_T");
    g.Commit();
    EXPECT_EQ(g.u.log.Count("CREATE TRIGGER BD INTO TABLE SYNC_T OK..."), 1) << g.u.log.Joined();
  }
  // One row to insert and delete, with what the trigger should leave behind. The texts are pasted
  // into the SQL, so recVersion may be a number or the word NULL, while idglobal is quoted unless
  // it is a null pointer.
  struct Case {
    int id;
    const char* idglobal;  // nullptr: NULL
    const char* recVersion;
    const char* recorded;  // the IDGLOBAL of the DELETEDRECORDS row, nullptr: none
  };
  // With an identity, the version decides: 5 is recorded as G-SENT, while 0 and NULL leave no
  // trace. Without an identity the version plays no part: rows 4 and 5 are recorded under their ID
  // as text, "4" with a NULL version and "5" with version 7.
  const Case cases[] = {
      {1, "G-SENT", "5", "G-SENT"},  {2, "G-NEW", "0", nullptr}, {3, "G-NULLV", "NULL", nullptr},
      {4, nullptr, "NULL", "4"},     {5, nullptr, "7", "5"},
  };
  // The check below reads DELETEDRECORDS without a filter, so a row present beforehand would spoil
  // the first case.
  Exec("DELETE FROM DELETEDRECORDS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Exec("INSERT INTO SYNC_T VALUES (" + std::to_string(c.id) + ", " +
         (c.idglobal ? "'" + std::string(c.idglobal) + "'" : "NULL") + ", " + c.recVersion + ")");
    Exec("DELETE FROM SYNC_T WHERE ID = " + std::to_string(c.id));
    const auto rows = Rows("SELECT TABLENAME, IDGLOBAL FROM DELETEDRECORDS");
    if (c.recorded) {
      // A fatal check, because the next lines index rows[0]; with an empty result they would read
      // past the end.
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(*rows[0][0], "SYNC_T");
      EXPECT_EQ(*rows[0][1], c.recorded);
    } else {
      EXPECT_TRUE(rows.empty());
    }
    // Empties the record again so that the next case counts only its own deletion.
    Exec("DELETE FROM DELETEDRECORDS");
  }
}

TEST_F(Generators, TheDirtyTriggerMarksCleanRowsAndLeavesADirtyRowAsTheUpdateWritesIt) {
  Exec("CREATE TABLE DIRTY_T (ID INTEGER NOT NULL, ISDIRTY INTEGER, NOTE VARCHAR(10))");
  {
    TGeneratorsOnFile g(db);
    g.update->CreateTriggerBeforeUpdateIsDirty_V1("DIRTY_T");
    g.Commit();
    EXPECT_EQ(g.u.log.Count("CREATE TRIGGER BI_DIRTY INTO TABLE DIRTY_T OK..."), 1) << g.u.log.Joined();
  }
  // The flag before the update, the SET clause and the flag expected afterwards. before is pasted
  // unquoted, so "NULL" inserts a real NULL.
  struct Case {
    const char* before;
    const char* update;
    const char* after;
  };
  // The flag the row had before the update decides. From 0 or NULL the result is 1, even when the
  // statement itself writes 0; from 1 the written value stands, so "ISDIRTY = 0" gives 0 and an
  // update of NOTE alone leaves 1. Clearing the flag twice in a row would therefore make the row
  // dirty again.
  const Case cases[] = {
      {"0", "NOTE = 'x'", "1"},
      {"NULL", "NOTE = 'x'", "1"},
      {"0", "ISDIRTY = 0", "1"},  // a clean row becomes dirty whatever the update writes
      {"1", "ISDIRTY = 0", "0"},  // how the synchronisation clears the flag
      {"1", "NOTE = 'y'", "1"},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " / " + c.update);
    // A fresh row for each case, so no case starts from the flag its predecessor left.
    ++id;
    // The insert must store the flag exactly as given, since the case depends on the starting
    // value; the trigger under test acts on updates only.
    Exec("INSERT INTO DIRTY_T (ID, ISDIRTY) VALUES (" + std::to_string(id) + ", " + c.before + ")");
    Exec(std::string("UPDATE DIRTY_T SET ") + c.update + " WHERE ID = " + std::to_string(id));
    EXPECT_EQ(*Rows("SELECT ISDIRTY FROM DIRTY_T WHERE ID = " + std::to_string(id))[0][0], c.after);
  }
}

TEST_F(Generators, TimestampTriggersFillTheirColumnsAndAreNamedAfterTheCutName) {
  Exec("CREATE TABLE TS_T (ID INTEGER NOT NULL)");
  {
    // The columns are added and committed in a transaction of their own, because the triggers
    // built in the next one refer to INSERT_TIMESTAMP and UPDATE_TIMESTAMP.
    TGeneratorsOnFile g(db);
    g.update->CreateColumn_INSERT_TIMESTAMP_ByTable("TS_T");
    g.update->CreateColumn_UPDATE_TIMESTAMP_ByTable("TS_T");
    g.Commit();
  }
  {
    TGeneratorsOnFile g(db);
    g.update->CreateTriggerBeforeInsertTimestamp_V1("TS_T");
    g.update->CreateTriggerBeforeUpdateTimestamp_V1("TS_T");
    g.Commit();
  }
  Exec("INSERT INTO TS_T (ID) VALUES (1)");
  // The moments differ from run to run, so IIF reduces each to 0 for NULL and 1 for filled. After
  // an insert only the first column has a value, which shows that the update trigger stays out of
  // inserts.
  EXPECT_EQ(Rows("SELECT IIF(INSERT_TIMESTAMP IS NULL, 0, 1), IIF(UPDATE_TIMESTAMP IS NULL, 0, 1) FROM TS_T"),
            (std::vector<FbRow>{{"1", "0"}}));
  Exec("UPDATE TS_T SET ID = 2");
  EXPECT_EQ(Rows("SELECT IIF(UPDATE_TIMESTAMP IS NULL, 0, 1) FROM TS_T"), (std::vector<FbRow>{{"1"}}));
  // RDB$TRIGGER_SEQUENCE is the position in the firing order. A count of 2 proves at once that
  // both triggers exist under these names and that both stand at position 5.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN ('TS_T_IT', 'TS_T_UT') "
                 "AND RDB$TRIGGER_SEQUENCE = 5")[0][0],
            "2");

  struct Name {
    const char* table;
    const char* it;
    const char* dirty;
  };
  // The long name has 32 characters. The timestamp trigger keeps 27 of them and adds "_IT", 30 in
  // all; the dirty trigger keeps 25 and adds "_DIRTY", 31 in all, which is the longest identifier
  // Firebird 3 accepts. The short name is used whole.
  for (const Name& n : {Name{"ABCDEFGHIJKLMNOPQRSTUVWXYZ_12345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ__IT",
                             "ABCDEFGHIJKLMNOPQRSTUVWXY_DIRTY"},
                        Name{"SHORT", "SHORT_IT", "SHORT_DIRTY"}}) {
    EXPECT_EQ(TimestampTriggerName(n.table, true), n.it);
    EXPECT_EQ(IsDirtyTriggerName(n.table), n.dirty);
  }
}

TEST_F(Generators, TablesSharingTheCutNameShareTheTriggerNameAndTheSecondIsLoggedNotMoved) {
  // 28 characters in common: both cut to the same 27 (and 25).
  const std::string a = "PREFIX_COMUN_DE_27_CARACTE_A", b = "PREFIX_COMUN_DE_27_CARACTE_B";
  Exec("CREATE TABLE " + a + " (ID INTEGER, ISDIRTY INTEGER, INSERT_TIMESTAMP TIMESTAMP)");
  Exec("CREATE TABLE " + b + " (ID INTEGER, ISDIRTY INTEGER, INSERT_TIMESTAMP TIMESTAMP)");
  // Guards the premise: the two names differ only in their last, 28th character, which the cut
  // removes. If the cutting rule changed, the checks below would no longer test a collision.
  ASSERT_EQ(TimestampTriggerName(a, true), TimestampTriggerName(b, true));
  TGeneratorsOnFile g(db);
  // Both tables are handled in one transaction. The second call of each pair finds its trigger
  // name taken, and the failure must be logged without stopping the calls after it or the commit.
  g.update->CreateTriggerBeforeInsertTimestamp_V1(a);
  g.update->CreateTriggerBeforeInsertTimestamp_V1(b);
  g.update->CreateTriggerBeforeUpdateIsDirty_V1(a);
  g.update->CreateTriggerBeforeUpdateIsDirty_V1(b);
  g.Commit();
  EXPECT_EQ(g.u.log.Count("CREATE TRIGGER BI_IT INTO TABLE " + a + " OK..."), 1) << g.u.log.Joined();
  EXPECT_EQ(g.u.log.Count("CREATE TRIGGER BI_IT INTO TABLE " + b + " OK..."), 0) << g.u.log.Joined();
  // The failed attempt leaves an entry naming the table it was meant for, so the log tells which
  // table has no trigger.
  EXPECT_TRUE(g.u.log.Contains("Table:" + b + "\r\n")) << g.u.log.Joined();
  // The trigger stays the first table's.
  EXPECT_EQ(*Rows("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '" +
                  TimestampTriggerName(a, true) + "'")[0][0],
            a);
  // The dirty trigger obeys the same rule. TRIM is needed because catalogue names are padded CHAR
  // columns.
  EXPECT_EQ(*Rows("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '" +
                  IsDirtyTriggerName(a) + "'")[0][0],
            a);
}

TEST_F(Generators, ADeleteTriggerNameTooLongIsLoggedAndTheTransactionGoesOn) {
  // The delete trigger is named after the whole table name plus "_3", with no cut. A table of 30
  // characters gives 32 and one of 31 gives 33, both over the limit of 31, so neither table can
  // have this trigger.
  for (const std::string table : {"TABELA_CU_NUME_DE_30_CARACTERE", "TABELA_CU_NUME_DE_31_CARACTERE_"}) {
    SCOPED_TRACE(table);
    // Pins the lengths the case depends on: with 29 characters the name would just fit and nothing
    // would fail.
    ASSERT_GE(table.size(), 30u);
    Exec("CREATE TABLE " + table + " (ID INTEGER, IDGLOBAL VARCHAR(128), REC_VERSION INTEGER)");
    // A new generator object for each table, so its log holds the messages of that table alone.
    TGeneratorsOnFile g(db);
    g.update->CreateTriggerBeforeDelete_V1(table);
    // The step's work goes on in the same transaction and commits.
    g.update->Execute("CREATE GENERATOR DUPA_" + std::to_string(table.size()));
    g.Commit();
    EXPECT_TRUE(g.u.log.Contains("Table:" + table + "\r\n")) << g.u.log.Joined();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = '" + table + "'")[0][0], "0");
    // The generator was created after the failed trigger, so finding it here proves that the
    // failure neither rolled back nor blocked the transaction.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'DUPA_" +
                   std::to_string(table.size()) + "'")[0][0],
              "1");
  }
}

// Drops of seven kinds of missing object share one transaction. Each must leave its message in the
// log and return normally, so that the later work can still be committed.
TEST_F(Generators, DropsOfMissingObjectsAreLoggedAndSwallowed) {
  TGeneratorsOnFile g(db);
  g.update->DropTrigger("NU_EXISTA_TRIGGER");
  g.update->DropGenerator("NU_EXISTA_GEN");
  g.update->DropIndex("NU_EXISTA_IDX");
  g.update->DropColumnByTable("ANIMALE", "NU_EXISTA_COL");
  g.update->DropForeignKey("ANIMALE", "NU_EXISTA_FK");
  g.update->DropProcedure("NU_EXISTA_PROC");
  g.update->DropTable("NU_EXISTA_TABELA");
  // Real work after the failed drops; the version read at the end shows that it was committed.
  g.update->UpdateVersion(801);
  g.Commit();
  const auto messages = g.u.log.Messages();
  // A missing trigger gives its line alone; the others add the server's message.
  auto next = [&](const std::string& aLine) {
    for (std::size_t i = 0; i < messages.size(); ++i)
      if (messages[i] == aLine) return i + 1 < messages.size() ? messages[i + 1] : std::string("<end>");
    return std::string("<missing>");
  };
  // The generator's line comes directly after the trigger's, so no server message stands between
  // them.
  EXPECT_EQ(next("Nu s-a putut sterge TRIGGER-ul NU_EXISTA_TRIGGER."), "Nu s-a putut sterge GENERATOR-ul NU_EXISTA_GEN.");
  for (const std::string line :
       {"Nu s-a putut sterge GENERATOR-ul NU_EXISTA_GEN.", "Nu s-a putut sterge Index-ul NU_EXISTA_IDX.",
        "Nu s-a putut sterge Coloana NU_EXISTA_COL din tabela ANIMALE.",
        "Nu s-a putut sterge FK NU_EXISTA_FK din tabela ANIMALE.", "Nu s-a putut sterge PROCEDURE NU_EXISTA_PROC.",
        "Nu s-a putut sterge TABLE-ul NU_EXISTA_TABELA."}) {
    const std::string after = next(line);
    EXPECT_NE(after, "<missing>") << line;
    // rfind with position 0 matches only at the start of the text, so this is a prefix test. The
    // message that follows must not be another "Nu s-a putut" line, which would mean that the
    // server's text is absent.
    EXPECT_EQ(after.rfind("Nu s-a putut", 0), std::string::npos) << line << " -> " << after;
  }
  EXPECT_EQ(DBVersionOf(db), 801);
}

TEST_F(Generators, NotNullFlagsAreSetOnlyWhenNoNullIsLeft) {
  Exec("CREATE TABLE NN_T (ID INTEGER NOT NULL, IDGLOBAL VARCHAR(128), IDOPERATOR INTEGER, NOTE VARCHAR(5))");
  // Row 1 has a NULL identity, row 2 an empty one and row 3 a real one. NULL and '' are different
  // values in Firebird, so both kinds of lacking identity need a row.
  Exec("INSERT INTO NN_T VALUES (1, NULL, NULL, NULL)");
  Exec("INSERT INTO NN_T VALUES (2, '', NULL, NULL)");
  Exec("INSERT INTO NN_T VALUES (3, 'G3', 4, NULL)");
  {
    TGeneratorsOnFile g(db);
    // Rows lacking an identity get their ID as text before the column is made NOT NULL: row 1
    // becomes "1" and row 2, with its empty string, "2", while "G3" stays.
    g.update->ChangeIDGLOBAL_AS_NOT_NULL_ON_TABLE("NN_T");
    // The second argument fills the gaps: rows 1 and 2 get operator 9 and row 3 keeps its 4. With
    // no NULL left, the column can be made NOT NULL.
    EXPECT_TRUE(g.update->ChangeIDOPERATOR_ON_TABLE("NN_T", 9));
    // NOTE still holds NULLs: refused by the engine, logged, the step goes on.
    g.update->ChangeFieldTypeNotNull("NN_T", "NOTE", true);
    g.Commit();
    EXPECT_EQ(g.u.log.Count("Modificare tip not null coloana IDGLOBAL din table NN_T OK..."), 1) << g.u.log.Joined();
    EXPECT_EQ(g.u.log.Count("Nu s-a putut modifica tipul not null a coloanei NOTE din tabela NN_T."), 1)
        << g.u.log.Joined();
  }
  EXPECT_EQ(Rows("SELECT ID, IDGLOBAL, IDOPERATOR FROM NN_T ORDER BY ID"),
            (std::vector<FbRow>{{"1", "1", "9"}, {"2", "2", "9"}, {"3", "G3", "4"}}));
  // The catalogue may hold NULL instead of 0 for a nullable column, hence the COALESCE. Ordering
  // by name puts IDGLOBAL at index 1, which the last check relies on.
  const std::string flags =
      "SELECT TRIM(RDB$FIELD_NAME), COALESCE(RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS "
      "WHERE RDB$RELATION_NAME = 'NN_T' ORDER BY RDB$FIELD_NAME";
  EXPECT_EQ(Rows(flags), (std::vector<FbRow>{{"ID", "1"}, {"IDGLOBAL", "1"}, {"IDOPERATOR", "1"}, {"NOTE", "0"}}));
  // The flag is enforced as well as stored: an insert that leaves out IDGLOBAL has to fail.
  // ErrorOf gives an empty text when the statement succeeds.
  EXPECT_NE(FbTestClient(db).ErrorOf("INSERT INTO NN_T (ID) VALUES (4)"), "");
  {
    TGeneratorsOnFile g(db);
    g.update->ChangeIDGLOBAL_AS_NULL_ON_TABLE("NN_T");
    g.Commit();
  }
  // Taking the flag off again needs no change to the rows.
  EXPECT_EQ(Rows(flags)[1], (FbRow{"IDGLOBAL", "0"}));
}

// Unlike the NOT NULL change, this back-fill looks for NULL only and leaves an empty string as it
// is. It writes a progress line after every full hundred rows it fills.
TEST_F(Generators, TheIdentityBackFillSkipsEmptyIdentitiesAndReportsEveryHundredRows) {
  struct Case {
    int rows;
    int lines;
  };
  // The counts lie around the reporting limit: 99 rows give no line, 100 give one, and 250 give
  // two because the last 50 do not fill a hundred.
  for (const Case c : {Case{99, 0}, Case{100, 1}, Case{250, 2}}) {
    SCOPED_TRACE(c.rows);
    Exec("RECREATE TABLE FILL_T (ID INTEGER NOT NULL, IDGLOBAL VARCHAR(128))");
    // Besides the rows to fill, two more are added that must not change. They must not be counted
    // either: with 99 NULLs the table holds 101 rows, and still no progress line may appear.
    Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(c.rows) +
         ") DO BEGIN INSERT INTO FILL_T VALUES (:I, NULL); I = I + 1; END "
         "INSERT INTO FILL_T VALUES (100000, ''); INSERT INTO FILL_T VALUES (100001, 'PASTRAT'); END");
    TGeneratorsOnFile g(db);
    g.update->FillIDGlobalWithValueBovaris("FILL_T");
    g.Commit();
    EXPECT_EQ(g.u.log.Count("S-au procesat inca 100 linii [IDGLOBAL] din tabela FILL_T."), c.lines);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FILL_T WHERE IDGLOBAL IS NULL")[0][0], "0");
    // The filled rows and the empty one with ID 100000 must all differ, so 250 rows give 251. A
    // repeated or empty generated identity would lower the count.
    EXPECT_EQ(Rows("SELECT COUNT(DISTINCT IDGLOBAL) FROM FILL_T WHERE ID <= 100000")[0][0],
              std::to_string(c.rows + 1));
    EXPECT_EQ(Rows("SELECT IDGLOBAL FROM FILL_T WHERE ID >= 100000 ORDER BY ID"),
              (std::vector<FbRow>{{""}, {"PASTRAT"}}));
  }
}

TEST_F(Generators, FlagFillsTouchOnlyRowsWithoutAValue) {
  Exec("CREATE TABLE FLAG_T (ID INTEGER NOT NULL, ISDIRTY INTEGER, REC_VERSION INTEGER)");
  // Row 1 lacks both values, row 2 is clean and already has version 3, and row 3 is clean with
  // version 0. The last two separate the two fills.
  Exec("INSERT INTO FLAG_T VALUES (1, NULL, NULL)");
  Exec("INSERT INTO FLAG_T VALUES (2, 0, 3)");
  Exec("INSERT INTO FLAG_T VALUES (3, 0, 0)");
  {
    TGeneratorsOnFile g(db);
    g.update->FillIsDirtyAndRecVersion("FLAG_T");
    g.Commit();
  }
  // Only row 1 changes: the missing flag becomes 1 and the missing version 0. The zeros already in
  // rows 2 and 3 count as values and stay.
  EXPECT_EQ(Rows("SELECT ISDIRTY, REC_VERSION FROM FLAG_T ORDER BY ID"),
            (std::vector<FbRow>{{"1", "0"}, {"0", "3"}, {"0", "0"}}));
  {
    TGeneratorsOnFile g(db);
    g.update->SetForcedIsDirty("FLAG_T");
    g.Commit();
  }
  // The forced fill goes by the version: row 3, with version 0, turns dirty, while row 2, with
  // version 3, stays clean. Row 1 was dirty already.
  EXPECT_EQ(Rows("SELECT ISDIRTY FROM FLAG_T ORDER BY ID"), (std::vector<FbRow>{{"1"}, {"0"}, {"1"}}));
}

TEST_F(Generators, SynchronisationVersionAndLastIndexes) {
  // The helpers run on the updater's own connection, while Exec and Rows use another one. What
  // SetLastIndexByTypeOf writes is therefore visible to the checks only once it is committed.
  TUpdater7UnderTest u(db);
  u.dm.base.ConnectToDatabaseOriginal();
  auto transaction = CreateUniTransaction(&u.dm.base.dbSource());
  Exec("DELETE FROM SYNCHRONIZE_LOG");
  Exec("DELETE FROM TABLES_INDEXES");
  // An empty log gives 0 rather than an error.
  EXPECT_EQ(GetCurrentVersion(transaction.get()), 0);
  Exec("INSERT INTO SYNCHRONIZE_LOG (ID, REC_VERSION) VALUES (1, 7)");
  Exec("INSERT INTO SYNCHRONIZE_LOG (ID, REC_VERSION) VALUES (2, 12)");
  // The index comes first and the type second, both plain integers, so swapped arguments would
  // still compile. The second call for type 3 replaces 40 by 41 instead of adding a row.
  SetLastIndexByTypeOf(transaction.get(), 40, 3);
  SetLastIndexByTypeOf(transaction.get(), 41, 3);
  SetLastIndexByTypeOf(transaction.get(), 5, 4);
  EXPECT_EQ(Rows("SELECT TYPEOF, LAST_INDEX FROM TABLES_INDEXES ORDER BY TYPEOF"),
            (std::vector<FbRow>{{"3", "41"}, {"4", "5"}}));
  // An active transaction is refused in silence.
  StartUniTransaction(transaction.get(), true);
  SetLastIndexByTypeOf(transaction.get(), 99, 3);
  // Reading the version still works inside the transaction that is already active, unlike setting
  // an index.
  EXPECT_EQ(GetCurrentVersion(transaction.get()), 12);
  // The transaction was made on this connection and is still active, so it is released before the
  // connection is closed.
  transaction.reset();
  u.dm.base.dbSource().Disconnect();
  // Still 41: the call with 99 changed nothing.
  EXPECT_EQ(Rows("SELECT LAST_INDEX FROM TABLES_INDEXES WHERE TYPEOF = 3")[0][0], "41");
}

TEST_F(Generators, TheTriggerTextsAreThoseTheStructureScriptsGenerate) {
  // The direct build generates the same bookkeeping triggers for its tables.
  FbTestClient fb(db);
  struct Probe {
    std::string trigger, text;
  };
  // Trigger type 5 is BEFORE DELETE. The suffix "_3" and the type pick the bookkeeping triggers,
  // and the ordering makes FIRST 1 choose the same table on each run.
  const auto deleteTrigger = fb.Rows(
      "SELECT FIRST 1 TRIM(T.RDB$RELATION_NAME), CAST(T.RDB$TRIGGER_SOURCE AS VARCHAR(4000)) FROM RDB$TRIGGERS T "
      "WHERE T.RDB$TRIGGER_NAME = TRIM(T.RDB$RELATION_NAME) || '_3' AND T.RDB$TRIGGER_TYPE = 5 "
      "ORDER BY T.RDB$TRIGGER_NAME");
  ASSERT_EQ(deleteTrigger.size(), 1u);
  // RDB$TRIGGER_SOURCE starts at AS, while the generated statement begins with the CREATE header.
  // Searching for "\nAS\n" and adding 1 skips the header and the line break, so both texts start
  // at the same word.
  auto body = [](const std::string& aText) { return aText.substr(aText.find("\nAS\n") + 1); };
  EXPECT_EQ(*deleteTrigger[0][1], body(TriggerBeforeDeleteText(*deleteTrigger[0][0])));
  // The name is rebuilt with the same 27-character cut the generator applies, so tables with long
  // names match too.
  const auto it = fb.Rows(
      "SELECT FIRST 1 TRIM(T.RDB$RELATION_NAME), CAST(T.RDB$TRIGGER_SOURCE AS VARCHAR(4000)) FROM RDB$TRIGGERS T "
      "WHERE T.RDB$TRIGGER_NAME = LEFT(TRIM(T.RDB$RELATION_NAME), 27) || '_IT' ORDER BY T.RDB$TRIGGER_NAME");
  ASSERT_EQ(it.size(), 1u);
  EXPECT_EQ(*it[0][1], body(TriggerBeforeInsertTimestampText(*it[0][0])));
  // Type 3 is BEFORE UPDATE. The suffix "_2" does not identify the dirty trigger by itself, so the
  // source must also contain the start of its body. The structure scripts name it differently from
  // IsDirtyTriggerName; only the text from AS on has to agree.
  const auto dirty = fb.Rows(
      "SELECT FIRST 1 TRIM(T.RDB$RELATION_NAME), CAST(T.RDB$TRIGGER_SOURCE AS VARCHAR(4000)) FROM RDB$TRIGGERS T "
      "WHERE T.RDB$TRIGGER_NAME = TRIM(T.RDB$RELATION_NAME) || '_2' AND T.RDB$TRIGGER_TYPE = 3 "
      "AND T.RDB$TRIGGER_SOURCE CONTAINING 'BEGIN' || ASCII_CHAR(10) || '    NEW.ISDIRTY = 1;' "
      "ORDER BY T.RDB$TRIGGER_NAME");
  ASSERT_EQ(dirty.size(), 1u);
  EXPECT_EQ(*dirty[0][1], body(TriggerBeforeUpdateIsDirtyText(*dirty[0][0])));
}

}  // namespace
}  // namespace bovaris::testing
