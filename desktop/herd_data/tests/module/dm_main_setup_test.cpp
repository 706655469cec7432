/*
 * Runs the data module's start-up and its small service methods against real Firebird databases,
 * with the options, message boxes, options window and application replaced by the doubles in
 * shell. Most tests use the module the fixture has already connected; those about failing
 * start-ups change shell->options first and then set up a second module of their own. Results are
 * read from three places: the module's connections, the messages recorded by kind, and the rows
 * left in the database. Tests that alter the HOME row or its columns put them back at their end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/database/firebird_db_conn.h"
#include "core/database/uni_dac_components.h"
#include "desktop/herd_data/module/herd_term_options.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "core/logging/syncronize_log.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

// Adds to the shared fixture a way to run the term row step by itself, outside a full Setup.
class DmMainSetup : public HerdDataFixture {
 protected:
  // Runs the step in a transaction of its own and returns how many changes it reports; 0 means the
  // rows were already complete.
  int EnsureHerdTermOptionsCount() {
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    const int changed = EnsureHerdTermOptions(t);
    t.Commit();
    return changed;
  }
};

TEST_F(DmMainSetup, SetupOpensBothConnectionsAndPublishesTheReadTransaction) {
  EXPECT_TRUE(module->dbSource().Connected());
  EXPECT_TRUE(module->dbSource_UNI().Connected());
  // The global pointer has to refer to this module's own read transaction, not merely to some open
  // one.
  EXPECT_EQ(UniReadTransaction, &module->trRead());
  EXPECT_TRUE(shell->messages.Boxes().empty());
  // The connection takes the administrator password setting, not the typed one.
  EXPECT_EQ(module->dbSource().Username, "SYSDBA");
  EXPECT_EQ(module->dbSource().Password, GetDefaultDatabaseAdminPassword());
  // The state colours of the options replace the defaults after connecting.
  EXPECT_EQ(module->ibspMain().inserting, shell->options.stateColours[TStateShape::shInsert]);
  EXPECT_EQ(module->ibspMain().editing, shell->options.stateColours[TStateShape::shEdit]);
  EXPECT_EQ(module->ibspMain().browsing, shell->options.stateColours[TStateShape::shBrowse]);
  EXPECT_EQ(module->ibspMain().deleting, shell->options.stateColours[TStateShape::shDelete]);
  // The Firebird settings follow the live connection.
  EXPECT_EQ(TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION().DB_DATABASE(), sDatabase);

  // Both connections work on the same database.
  TUniQuery q;
  // Reads through the second connection, so the version found shows that it reaches the same HOME
  // row.
  q.SetConnection(&module->dbSource_UNI());
  q.SetTransaction(&module->trRead());
  q.SQL().SetText("SELECT DBVERSION FROM HOME");
  q.Open();
  EXPECT_EQ(q.FieldByName("DBVERSION").AsInteger(), 818);
}

TEST_F(DmMainSetup, TheTwoLogsAreSetUpInTheSharedLogFile) {
  TSyncronizeLogSQLITE& internal = module->logInternalOperations();
  EXPECT_EQ(internal.LogTableName(), "INTERNAL_OPERATIONS");
  EXPECT_EQ(module->logTerminalID().LogTableName(), "LOG_TERMINAL");
  EXPECT_EQ(internal.LogKeepDays, 150);
  EXPECT_EQ(internal.ProgramName, "Bovaris 8");
  EXPECT_EQ(internal.IDINSTANCE, shell->options.idInstance);
  // Both logs share one file and are told apart by their table names alone.
  EXPECT_EQ(internal.GetSQLITE_DatabaseFullPath(), module->logTerminalID().GetSQLITE_DatabaseFullPath());
  EXPECT_NE(internal.GetSQLITE_DatabaseFullPath().find("/NorvaSoft/LogDatabase/syncroLOGGING.DB"),
            std::string::npos);
}

TEST_F(DmMainSetup, VerifyDBVersionByHomeRow) {
  struct Case {
    const char* name;
    const char* update;  // applied to the HOME row (nullptr: the row is deleted)
    std::vector<std::string> warnings;
    bool terminates;
    int dbVersion;  // -1: not set
  };
  // The upgrade check and the version check are independent: the last case fails both and expects
  // both warnings in that order. Only a running upgrade asks the program to terminate; a wrong
  // version or a missing row just warns. The version found is stored in the session even when it
  // is wrong.
  const std::vector<Case> cases = {
      {"no row",
       nullptr,
       {"Tabela Home este goala!\r\nVa rugam contactati personalul autorizat."},
       false,
       -1},
      {"upgrade in progress",
       "UPDATE HOME SET UPDATEPROGRESS = 1",
       {"In acest moment exista un update al bazei de date in progress!\r\n"
        "Nici un utilizator nu se poate conecta la baza de date!\r\n"
        "Va rugam sa asteptati si intrebati un administrator cand s-a terminat update-ul si incercati din "
        "nou..."},
       true,
       818},
      {"version 817",
       "UPDATE HOME SET DBVERSION = 817",
       {"Versiunea bazei de date NU este corecta!\r\nVersiune DB = 817\r\nProgramul necesita versiunea = "
        "818\r\n\r\n"
        "Va rugam contactati personalul autorizat."},
       false,
       817},
      {"version 818", "UPDATE HOME SET DBVERSION = 818", {}, false, 818},
      // A newer structure than the program's is not right either.
      {"version 819",
       "UPDATE HOME SET DBVERSION = 819",
       {"Versiunea bazei de date NU este corecta!\r\nVersiune DB = 819\r\nProgramul necesita versiunea = "
        "818\r\n\r\nVa rugam contactati personalul autorizat."},
       false,
       819},
      {"upgrade in progress from 817",
       "UPDATE HOME SET UPDATEPROGRESS = 1, DBVERSION = 817",
       {"In acest moment exista un update al bazei de date in progress!\r\n"
        "Nici un utilizator nu se poate conecta la baza de date!\r\n"
        "Va rugam sa asteptati si intrebati un administrator cand s-a terminat update-ul si incercati din "
        "nou...",
        "Versiunea bazei de date NU este corecta!\r\nVersiune DB = 817\r\nProgramul necesita versiunea = "
        "818\r\n\r\n"
        "Va rugam contactati personalul autorizat."},
       true,
       817},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from exactly one row at version 818 with no upgrade running, whatever the
    // case before it left.
    Exec("DELETE FROM HOME");
    Exec("INSERT INTO HOME (ID, DBVERSION, UPDATEPROGRESS, NEEDREINITIALIZARE) VALUES (1, 818, 0, 0)");
    if (c.update)
      Exec(c.update);
    else
      Exec("DELETE FROM HOME");
    shell->messages.Clear();
    shell->application.terminateCount = 0;
    // No case stores -1, so finding it afterwards means that the check never set the version.
    Session().Update([](TSessionValues& v) { v.dbVersion = -1; });

    module->VerifyDBVersion();

    // Compares the whole list, so a missing, additional or reordered warning fails the case.
    EXPECT_EQ(shell->messages.Of(TMessageKind::Warning), c.warnings);
    EXPECT_EQ(shell->messages.Of(TMessageKind::DebugLog), c.warnings);  // warnings also go to DebugLog.txt
    EXPECT_EQ(shell->application.IsTerminateRequested(), c.terminates);
    EXPECT_EQ(Session().DBVersion(), c.dbVersion);
  }
  // The last case leaves version 817 with the upgrade flag set, so the normal row is put back.
  Exec("DELETE FROM HOME");
  Exec("INSERT INTO HOME (ID, DBVERSION, UPDATEPROGRESS, NEEDREINITIALIZARE) VALUES (1, 818, 0, 0)");
}

TEST_F(DmMainSetup, EmptyPathShowsThePathMessageTheOptionsTwiceAndTerminates) {
  // A path of blanks counts as not filled in.
  shell->options.databasePath = "   ";
  // A separate module, so the fixture's connected one is left as it is.
  TdmMain other;
  other.Setup();

  EXPECT_FALSE(other.IsConnectedOk);
  const auto errors = shell->messages.Of(TMessageKind::Error);
  // The first error is about the path itself. The second has no fixed wording here and only has to
  // carry some text.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0],
            "Calea catre baza de date este necompletata!\r\nVa rugam sa completati calea si sa verificati "
            "conexiunea.");
  EXPECT_FALSE(errors[1].empty());
  EXPECT_EQ(shell->optionsWindow.showModalCount, 2);
  EXPECT_TRUE(shell->application.IsTerminateRequested());
  EXPECT_FALSE(other.dbSource().Connected());
}

TEST_F(DmMainSetup, FailedConnectionShowsTheErrorAndTheOptions) {
  // The folder is the test's own but the file is never created, so the path is filled in and
  // connecting still fails.
  shell->options.databasePath = sDir->File("missing.fdb");
  TdmMain other;
  other.Setup();

  EXPECT_FALSE(other.IsConnectedOk);
  const auto errors = shell->messages.Of(TMessageKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("missing.fdb"), std::string::npos) << errors[0];
  // The error shown to the user also goes to the error log with the same text.
  EXPECT_EQ(shell->messages.Of(TMessageKind::ErrorLog), errors);
  EXPECT_EQ(shell->optionsWindow.showModalCount, 1);
  // A failed connection offers the options once and lets the program run on, whereas an empty path
  // offers them twice and ends it.
  EXPECT_FALSE(shell->application.IsTerminateRequested());
}

TEST_F(DmMainSetup, SecondConnectionFailureShowsThePlainMessageAndStartUpGoesOn) {
  // A database that accepts one attachment only: the farm connection opens,
  // the second connection to the same database is refused.
  const std::string path = NewDatabase();
  {
    TDatabaseConnectionInfo info;
    info.mDatabasePath = path;
    info.mFirebirdUser = "SYSDBA";
    auto db = CreateIBDatabase(info);
    db->Connect();
    TIB_Transaction tr(db.get());
    TIB_Query q;
    q.SetIB_Connection(db.get());
    q.SetIB_Transaction(&tr);
    tr.StartTransaction();
    // Each statement is committed before the next, so the exception exists when the trigger that
    // raises it is created. CommitRetaining keeps the transaction open for the following
    // statement. The trigger leaves out the engine's own attachments and the one just connecting.
    for (const char* ddl :
         {"CREATE EXCEPTION E_ONE_ATTACHMENT 'o singura conexiune'",
          "CREATE TRIGGER ONE_ATTACHMENT ON CONNECT AS BEGIN IF (EXISTS(SELECT 1 FROM MON$ATTACHMENTS A "
          "WHERE A.MON$SYSTEM_FLAG = 0 AND A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION)) THEN EXCEPTION "
          "E_ONE_ATTACHMENT; END"}) {
      q.SQL().SetText(ddl);
      q.ExecSQL();
      tr.CommitRetaining();
    }
    tr.Commit();
    // This connection has to be gone before Setup, otherwise the trigger would count it and refuse
    // the farm connection as well.
    db->Disconnect();
  }
  shell->options.databasePath = path;
  TdmMain other;
  other.Setup();

  // The first connection alone decides this flag, so it stays true although the second one was
  // refused.
  EXPECT_TRUE(other.IsConnectedOk);
  EXPECT_TRUE(other.dbSource().Connected());
  EXPECT_FALSE(other.dbSource_UNI().Connected());
  const auto plain = shell->messages.Of(TMessageKind::Plain);
  ASSERT_EQ(plain.size(), 1u);
  // rfind with position 0 looks at the start of the text only, so the result 0 means that the
  // message begins with this line. The text of the database exception has to follow it.
  EXPECT_EQ(plain[0].rfind("Conexiune imposibila la baza de date!\r\n", 0), 0u) << plain[0];
  EXPECT_NE(plain[0].find("o singura conexiune"), std::string::npos) << plain[0];
  EXPECT_TRUE(shell->messages.Of(TMessageKind::Error).empty());
  EXPECT_EQ(shell->optionsWindow.showModalCount, 0);
  EXPECT_FALSE(shell->application.IsTerminateRequested());
}

TEST_F(DmMainSetup, SecondSetupReconnects) {
  const std::string second = NewDatabase();
  shell->options.databasePath = second;
  // Called on a module that is already connected: both connections have to leave the old database
  // and open the new one.
  module->Setup();
  EXPECT_TRUE(module->IsConnectedOk);
  EXPECT_EQ(module->dbSource().ConnectString(), second);
  EXPECT_EQ(module->dbSource_UNI().Database, second);
  EXPECT_TRUE(module->dbSource_UNI().Connected());
}

// A database without the term rows gets them at set-up, keyed both ways: a
// row the options window wrote under its own ID moves to the term's ID with
// its value, a term row without a tag takes the tag and the window's value,
// the others come with their defaults.
TEST_F(DmMainSetup, SetupGivesTheTermRowsToADatabaseLackingThem) {
  const std::string second = NewDatabase();
  shell->options.databasePath = second;
  // Connects to the new database first, so that the statements below work on it and not on the
  // fixture's.
  module->Setup();
  // Clears the eight term IDs, -3 down to -10, which leaves this database without any term row.
  Exec("DELETE FROM OPTIONS WHERE ID BETWEEN -10 AND -3");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (901, 10010, '25')");
  // The row for tag 10011 exists twice: here under its proper ID with no tag and the value 3, and
  // below as 902 with the value 4. After Setup one row is left, -6 with tag 10011 and the value 4.
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (-6, NULL, '3')");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (902, 10011, '4')");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (903, 10016, '290')");
  // The rows are completed during Setup, so the prepared database has to be connected once more.
  module->Setup();
  ASSERT_TRUE(module->IsConnectedOk);
  auto rows = Open("SELECT ID, OPTIONTAG, VALUE_CONTROL FROM OPTIONS WHERE ID < 0 ORDER BY ID DESC");
  std::vector<std::string> got;
  // Writes each row as ID:tag=value, so one list comparison covers all three columns.
  for (; !rows->q.Eof(); rows->q.Next())
    got.push_back(rows->q.Fields()[0].AsString() + ":" + rows->q.Fields()[1].AsString() + "=" +
                  rows->q.Fields()[2].AsString());
  rows->q.Close();
  rows->tr.Commit();
  // Rows -5, -6 and -9 carry the values 25, 4 and 290 inserted above; the other five hold their
  // defaults. Descending order puts -3 first.
  EXPECT_EQ(got, (std::vector<std::string>{"-3:10012=45", "-4:10013=35", "-5:10010=25", "-6:10011=4",
                                           "-7:10014=60", "-8:10015=270", "-9:10016=290", "-10:10017=224"}));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM OPTIONS WHERE ID IN (901, 902, 903)"), 0);
  EXPECT_EQ(QueryInt("SELECT TERMENCALDURI FROM GET_TERMEN"), 25);
  // Agrees with the two values taken over above, 25 + 4 = 29.
  EXPECT_EQ(QueryInt("SELECT MAXINTERVAL FROM GET_TERMEN"), 29);
  EXPECT_EQ(QueryInt("SELECT TERMEN_NASTERE FROM GET_TERMEN"), 290);
  // Once in place nothing changes at the next set-up.
  EXPECT_EQ(EnsureHerdTermOptionsCount(), 0);
}

TEST_F(DmMainSetup, HomeReadsAndTheServerClock) {
  EXPECT_EQ(module->GetDbVersion(), 818);
  // TDateTime counts in days, so one minute is 1/1440. The tolerance covers the time that passes
  // between the two clock reads.
  const TDateTime oneMinute = 1.0 / 1440.0;
  EXPECT_LT(std::fabs(module->GetServerDate() - Now()), oneMinute);
  // Embedded engine on this computer: the server clock is the local one.
  EXPECT_LT(std::fabs(module->GetForceServerDate() - Now()), oneMinute);
  EXPECT_LT(std::fabs(module->GetForceServerDate() - Now()), oneMinute);  // refreshed when open
  // GetForceServerDate falls back to a local time when its read fails and logs that, so a matching
  // time proves little by itself. The empty log shows that the server was really asked.
  EXPECT_TRUE(shell->messages.Of(TMessageKind::DebugLog).empty());
}

TEST_F(DmMainSetup, ReadFailuresGiveTheFallbacks) {
  // With no row in HOME both reads come back empty, and each method has its own way out: version
  // 0, or the local time.
  Exec("DELETE FROM HOME");
  EXPECT_EQ(module->GetDbVersion(), 0);
  EXPECT_LT(std::fabs(module->GetForceServerDate() - Now()), 1.0 / 1440.0);
  const auto debug = shell->messages.Of(TMessageKind::DebugLog);
  // The single entry comes from the clock method; GetDbVersion returns its 0 without logging.
  ASSERT_EQ(debug.size(), 1u);
  EXPECT_EQ(debug[0].rfind("eroare la functia GetForceServerDate\r\n", 0), 0u);
  Exec("INSERT INTO HOME (ID, DBVERSION, UPDATEPROGRESS, NEEDREINITIALIZARE) VALUES (1, 818, 0, 0)");
}

TEST_F(DmMainSetup, NeedReinitializareIsReadAndReset) {
  EXPECT_FALSE(module->IsNeedReinitializare());
  Exec("UPDATE HOME SET NEEDREINITIALIZARE = 1");
  EXPECT_TRUE(module->IsNeedReinitializare());

  auto tr = CreateTransaction(module->dbSource());
  tr->StartTransaction();
  // Works in the caller's transaction and leaves the commit to the caller, so the reset can be
  // undone together with the rest of that work.
  module->ResetNeedReinitializare(*tr);
  EXPECT_TRUE(module->IsNeedReinitializare());  // not committed by the method
  tr->Commit();
  EXPECT_FALSE(module->IsNeedReinitializare());

  // A read that fails raises with the function's own prefix.
  Exec("ALTER TABLE HOME ALTER COLUMN NEEDREINITIALIZARE TO NEEDREINIT_TEST");
  try {
    module->IsNeedReinitializare();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    const std::string text = e.what();
    const std::string prefix = "Eroare interna a functiei IsNeedReinitializare!\r\n";
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    // Searching from the end of the prefix makes sure that the cause reported by the database
    // follows it and names the column.
    EXPECT_NE(text.find("NEEDREINITIALIZARE", prefix.size()), std::string::npos) << text;
  }
  // The column gets its name back, as the other HOME reads and inserts depend on it.
  Exec("ALTER TABLE HOME ALTER COLUMN NEEDREINIT_TEST TO NEEDREINITIALIZARE");
}

TEST_F(DmMainSetup, EmptyTempTableDeletesOnlyTheOperatorsRowsOfThatKind) {
  Exec("DELETE FROM TEMP_TABLE");
  // The values are ID, operator and kind. For operator 7 and kind 3, rows 1 and 4 match both and
  // go; row 2 differs in kind and row 3 in operator, so these two stay.
  for (const char* row : {"(1, 7, 3)", "(2, 7, 4)", "(3, 8, 3)", "(4, 7, 3)"})
    Exec(std::string("INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF) VALUES ") + row);
  // The operator is not a parameter: the method takes it from the session, so it has to be set
  // before the call.
  Session().Update([](TSessionValues& v) { v.idOperatorAuth = 7; });

  module->EmptyTempTable(3);

  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE IDOPERATOR = 7 AND TYPEOF = 3"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE"), 2);
  EXPECT_EQ(QueryInt("SELECT ID FROM TEMP_TABLE WHERE IDOPERATOR = 8"), 3);
  EXPECT_EQ(QueryInt("SELECT ID FROM TEMP_TABLE WHERE TYPEOF = 4"), 2);
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

TEST_F(DmMainSetup, EmptyTempTableFailureIsLoggedNotShown) {
  Exec("DELETE FROM TEMP_TABLE");
  Exec("INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF) VALUES (1, 1, 3)");
  // Operator 0 makes the method fail before it deletes anything. The failure does not reach the
  // caller; it is seen only in the debug log, under the method's name.
  Session().Update([](TSessionValues& v) { v.idOperatorAuth = 0; });  // no logged-in operator to delete for

  module->EmptyTempTable(3);

  EXPECT_TRUE(shell->messages.Boxes().empty());
  const auto debug = shell->messages.Of(TMessageKind::DebugLog);
  ASSERT_EQ(debug.size(), 1u);
  EXPECT_EQ(debug[0].rfind("EmptyTempTable\r\n", 0), 0u);
  // The row belongs to operator 1 and has the requested kind, so it would be gone if the operator
  // had been ignored.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE"), 1);
}

TEST_F(DmMainSetup, CloseAndConnectionRecord) {
  // A server name of blanks is trimmed to an empty one.
  shell->options.server = "  ";
  shell->options.userName = "SYSDBA";
  shell->options.serverPass = "secret";
  const TDatabaseConnectionInfo info = module->GetDatabaseConnection();
  EXPECT_EQ(info.mServerName, "");  // the embedded engine
  EXPECT_EQ(info.mDatabasePath, sDatabase);
  EXPECT_EQ(info.mFirebirdUser, "SYSDBA");
  EXPECT_EQ(info.mFirebirdPass, "secret");
  EXPECT_EQ(info.mTypeOfDatabase, dbFIREBIRD);

  shell->options.server = "db.farm.local";
  // The record is built from the options at each call, so the new server name appears without
  // another Setup and while the old connection is still open.
  EXPECT_EQ(module->GetDatabaseConnection().mServerName, "db.farm.local");

  module->CloseDatabaseBovaris();
  EXPECT_FALSE(module->dbSource().Connected());
  module->CloseDatabaseBovaris();  // closing a closed connection does nothing
  EXPECT_FALSE(module->dbSource().Connected());
}

}  // namespace
}  // namespace bovaris::testing
