/*
 * Tests TSyncronizeLogSQLITE on real database files below a temporary data root. The fixture gives
 * each test its own log folder and a configured log, and the test then calls Setup, writes entries
 * and reads them back through a separate connection. Much of it concerns failures: writing must
 * not throw, and an entry that can't be inserted goes to a fallback text file, unless the database
 * can't be opened at all. The rest covers purging by age, the JSON read by interval, and the idle
 * close that runs on a timer beside the writing threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/logging/log_sqlite.h"
#include "core/logging/log_text.h"
#include "core/logging/syncronize_log.h"
#include "core/testing/test_support.h"

namespace bovaris::testing {
namespace {

// One data root for the whole program, in a temporary folder.
void LogTestRoot() {
  // Both statics are initialised once, on the first call, and the folder lives until the program
  // ends, so all tests share it. The environment variable has to be set before a log is asked for
  // its path.
  static TempDir root("synclog_env");
  static const bool ready = [] {
    ::setenv("BOVARIS_DATA_ROOT", (root.path + "data").c_str(), 1);
    return true;
  }();
  (void)ready;
}

class SyncronizeLog : public ::testing::Test {
 protected:
  void SetUp() override {
    LogTestRoot();
    // The counter gives every test a folder of its own, which keeps rows and fallback files of one
    // test out of the next.
    log.LogFolder = "NorvaSoftTest" + std::to_string(++sCounter);
    log.LogDatabaseName = "syncroLOGGING.DB";
    log.SetLogTypeOf(logGeneral);
    // The name is set after the kind because a change of kind can itself rename the table, as
    // PathAndTableName shows. It is stored in upper case, which is the spelling the SQL in these
    // tests uses.
    log.SetLogTableName("internal_operations");
    log.IDINSTANCE = 3;
    log.ProgramName = "Bovaris 8";
    log.ProgramVersion = "8.0.0.1";
    // From here on the folder for the database exists, so a test may open the file itself before
    // calling Setup.
    path = log.GetSQLITE_DatabaseFullPath();
  }
  void TearDown() override {
    // The path ends in log folder, LogDatabase, file name; two steps up is the log folder of this
    // test. The log member is still alive at this point.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path().parent_path());
  }

  // The three numbers come first here, while ISDELETED is the last column of the query, so Rows()
  // fills the third member from column 7.
  struct Row {
    int idInstance, typeOf, isDeleted;
    std::string dataEvent, first, second, programName, programVersion;
  };
  // Reads through its own connection and throws if the table doesn't exist, so a result also
  // proves that the table is there.
  std::vector<Row> Rows() {
    logdb::Connection db;
    db.Open(path);
    logdb::Statement q(db,
                       "SELECT IDINSTANCE, TYPEOF, DATA_EVENT, FIRST_MESSAGE, SECOND_MESSAGE, PROGRAM_NAME, "
                       "PROGRAM_VERSION, ISDELETED FROM INTERNAL_OPERATIONS ORDER BY ID");
    std::vector<Row> rows;
    while (q.Step())
      rows.push_back({static_cast<int>(q.ColumnInt64(0)), static_cast<int>(q.ColumnInt64(1)),
                      static_cast<int>(q.ColumnInt64(7)), q.ColumnText(2), q.ColumnText(3), q.ColumnText(4),
                      q.ColumnText(5), q.ColumnText(6)});
    return rows;
  }

  static inline int sCounter = 0;
  TSyncronizeLogSQLITE log;
  std::string path;
};

TEST_F(SyncronizeLog, PathAndTableName) {
  EXPECT_EQ(log.LogTableName(), "INTERNAL_OPERATIONS");
  EXPECT_EQ(path,
            std::string(getenv("BOVARIS_DATA_ROOT")) + "/" + log.LogFolder + "/LogDatabase/syncroLOGGING.DB");
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path()));

  TSyncronizeLogSQLITE perClient;
  // No kind was set, so this also shows that a new object starts as a per-client log.
  perClient.SetIDCLIENT(17);
  EXPECT_EQ(perClient.LogTableName(), "CLIENT_17");

  // The per-client kind names the table after the client, whichever is set first.
  TSyncronizeLogSQLITE general;
  general.SetLogTypeOf(logGeneral);
  general.SetIDCLIENT(7);
  // For the general kind the client number has no effect on the table name, but it is remembered
  // and used once the kind changes.
  EXPECT_EQ(general.LogTableName(), "OPERATIONS_LOG");
  general.SetLogTypeOf(logClientInfo);
  EXPECT_EQ(general.LogTableName(), "CLIENT_7");
}

TEST_F(SyncronizeLog, WritesEntriesWithTheirKinds) {
  log.Setup();
  log.WriteLog(4, "Succes! animal 12", "detalii");
  log.WriteLog(1, "Eroare! animal 13");
  // Type 5 is written only while IsLogDebug is on, and it is then stored as type 2. Of the four
  // calls three rows remain.
  log.WriteLog(5, "debug off: not written");
  log.IsLogDebug = true;
  log.WriteLog(5, "debug on");

  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].idInstance, 3);
  EXPECT_EQ(rows[0].typeOf, 4);
  EXPECT_EQ(rows[0].first, "Succes! animal 12");
  EXPECT_EQ(rows[0].second, "detalii");
  EXPECT_EQ(rows[0].programName, "Bovaris 8");
  EXPECT_EQ(rows[0].programVersion, "8.0.0.1");
  EXPECT_EQ(rows[0].isDeleted, 0);
  // Ten characters for the date, one blank and twelve for the time with milliseconds make 23.
  EXPECT_EQ(rows[0].dataEvent.size(), 23u);  // YYYY-MM-DD HH:MM:SS.zzz
  EXPECT_EQ(rows[1].typeOf, 1);
  // A second message that isn't given reads back as empty text.
  EXPECT_EQ(rows[1].second, "");
  EXPECT_EQ(rows[2].typeOf, 2);
  EXPECT_EQ(rows[2].first, "debug on");
  EXPECT_FALSE(std::filesystem::exists(log.FallbackFileName()));
}

TEST_F(SyncronizeLog, SetupDeletesEntriesOlderThanTheKeptDays) {
  // The first Setup creates the table so that rows can be planted; the second one, further down,
  // does the purge.
  log.Setup();
  {
    logdb::Connection db;
    db.Open(path);
    // The years lie so far from today that the result doesn't depend on the day the test runs.
    db.Execute(
        "INSERT INTO INTERNAL_OPERATIONS (IDINSTANCE, TYPEOF, DATA_EVENT, FIRST_MESSAGE) VALUES "
        "(1, 2, '2001-01-01 10:00:00.000', 'vechi'), (1, 2, '2999-01-01 10:00:00.000', 'nou')");
  }
  log.LogKeepDays = 150;
  log.Setup();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, "nou");
}

TEST_F(SyncronizeLog, AMissingTableIsRecreatedAndTheEntryGoesToTheTextFile) {
  log.Setup();
  {
    logdb::Connection db;
    db.Open(path);
    // The table disappears through another connection after Setup, so the log learns of it only
    // when the insert fails.
    db.Execute("DROP TABLE INTERNAL_OPERATIONS");
  }
  // The failed entry is saved as text with its fields and the error, and the table is created
  // again. The entry isn't inserted a second time, which is why the table is empty below.
  log.WriteLog(1, "Eroare! pierduta", "al doilea");

  std::ifstream in(log.FallbackFileName());
  ASSERT_TRUE(in.good()) << log.FallbackFileName();
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("IDINSTANCE=3"), std::string::npos);
  EXPECT_NE(text.str().find("First Message=Eroare! pierduta"), std::string::npos);
  EXPECT_NE(text.str().find("Second Message=al doilea"), std::string::npos);
  EXPECT_NE(text.str().find("Exception Message="), std::string::npos);

  // The table exists again; the failed entry is not in it.
  EXPECT_TRUE(Rows().empty());
  log.WriteLog(4, "dupa reparare");
  ASSERT_EQ(Rows().size(), 1u);
}

TEST_F(SyncronizeLog, AnUnusableTableNameNeverRaises) {
  // The blanks and the semicolon make this unusable as a plain SQL identifier. Both calls have to
  // swallow the error and leave a trace in the fallback file.
  log.SetLogTableName("BAD NAME; DROP");
  EXPECT_NO_THROW(log.Setup());
  EXPECT_NO_THROW(log.WriteLog(2, "text"));
  EXPECT_TRUE(std::filesystem::exists(log.FallbackFileName()));
}

TEST_F(SyncronizeLog, EntriesOfExactlyTheKeptDaysAtMidnightArePurged) {
  log.Setup();
  const auto stored = [](TDateTime t) { return logtext::DataEventText(t); };
  // Midnight 150 days ago, matching the LogKeepDays set further down. The limit itself is purged:
  // one second before and the exact moment go, one second after stays.
  const TDateTime limit = Today() - 150;
  {
    logdb::Connection db;
    db.Open(path);
    logdb::Statement ins(db,
                         "INSERT INTO INTERNAL_OPERATIONS (IDINSTANCE, TYPEOF, DATA_EVENT, FIRST_MESSAGE) "
                         "VALUES (1, 2, ?, ?)");
    for (const auto& [when, text] : std::vector<std::pair<TDateTime, std::string>>{
             {limit - 1.0 / 86400, "inainte de miezul noptii"},
             {limit, "exact la miezul noptii"},
             {limit + 1.0 / 86400, "o secunda dupa"},
             {Now(), "azi"}}) {
      ins.BindText(1, stored(when));
      ins.BindText(2, text);
      ins.Step();
      // A statement that has run must be reset before it can take new values and run again.
      ins.Reset();
    }
  }
  log.LogKeepDays = 150;
  log.Setup();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, "o secunda dupa");
  EXPECT_EQ(rows[1].first, "azi");
}

TEST_F(SyncronizeLog, ATableOfAnOlderBuildIsRecreated) {
  {
    logdb::Connection db;
    db.Open(path);
    // The table lacks only ISDELETED, which the insert names, so the first write fails.
    db.Execute(
        "CREATE TABLE INTERNAL_OPERATIONS (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IDINSTANCE INTEGER "
        "NOT NULL, TYPEOF INTEGER NOT NULL, DATA_EVENT DATETIME NOT NULL, FIRST_MESSAGE VARCHAR (200), "
        "SECOND_MESSAGE VARCHAR (1000), PROGRAM_NAME VARCHAR (50), PROGRAM_VERSION VARCHAR (20))");
  }
  log.Setup();  // the table exists: left as it is
  // This write pays for the repair: its entry ends up in the text file and the old table is
  // replaced. The next one goes into the new table.
  log.WriteLog(4, "prima dupa actualizare");
  log.WriteLog(4, "a doua dupa actualizare");

  std::ifstream in(log.FallbackFileName());
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("First Message=prima dupa actualizare"), std::string::npos);
  EXPECT_NE(text.str().find("no column named ISDELETED"), std::string::npos);
  // The second entry must not show up here, or the repair would have come too late.
  EXPECT_EQ(text.str().find("a doua"), std::string::npos);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, "a doua dupa actualizare");
}

TEST_F(SyncronizeLog, AnErrorThatOnlyMentionsNotFoundKeepsTheTable) {
  log.Setup();
  log.WriteLog(2, "pastrata");
  {
    logdb::Connection db;
    db.Open(path);
    db.Execute(
        "CREATE TRIGGER REFUSE BEFORE INSERT ON INTERNAL_OPERATIONS WHEN NEW.FIRST_MESSAGE = 'refuzata' "
        "BEGIN SELECT RAISE(ABORT, 'record not found'); END");
  }
  // The trigger's error text contains "not found" although the table is intact. The entry goes to
  // the text file, and the row written before must survive.
  log.WriteLog(1, "refuzata");
  log.WriteLog(2, "urmatoarea");

  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, "pastrata");
  EXPECT_EQ(rows[1].first, "urmatoarea");
  std::ifstream in(log.FallbackFileName());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Exception Message=record not found"), std::string::npos);
}

TEST_F(SyncronizeLog, AnUnopenableDatabaseWritesNothingAnywhere) {
  // A folder in place of the database file.
  std::filesystem::create_directories(path);
  EXPECT_NO_THROW(log.Setup());
  EXPECT_NO_THROW(log.WriteLog(1, "nicaieri"));
  EXPECT_FALSE(log.IsConnected());
  // Unlike a failed insert, a failed connection leaves no fallback file, so this entry is lost
  // without a trace.
  EXPECT_FALSE(std::filesystem::exists(log.FallbackFileName()));
  int last = -1;
  try {
    log.GetSQLITE_LOG_BYINTERVAL(0, Now() + 1, 0, last);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    // Reading does report the failure by throwing. Only the start of the message is compared; what
    // follows isn't checked.
    EXPECT_EQ(std::string(e.what()).rfind("S-au produs erori in preluarea log-ului din baza de date SQLITE!\r\n", 0),
              0u)
        << e.what();
  }
}

TEST_F(SyncronizeLog, TheIntervalReadGivesTheEntriesAsJSON) {
  log.Setup();
  {
    logdb::Connection db;
    db.Open(path);
    // Row 1 lies before the interval and row 4 after it. Row 3 sits exactly on the upper bound, is
    // marked as deleted and has a NULL second message, and is still expected in the result.
    db.Execute(
        "INSERT INTO INTERNAL_OPERATIONS (ID, IDINSTANCE, TYPEOF, DATA_EVENT, FIRST_MESSAGE, SECOND_MESSAGE, "
        "PROGRAM_NAME, PROGRAM_VERSION, ISDELETED) VALUES "
        "(1, 3, 4, '2026-03-01 08:00:00.000', 'inainte', '', 'Bovaris 8', '8.0', 0),"
        "(2, 3, 4, '2026-03-02 09:05:07.250', 'Vaca ştearsă', 'al doilea \"text\"', 'Bovaris 8', '8.0', 0),"
        "(3, 3, 1, '2026-03-03 23:59:59.000', 'eroare', NULL, 'Bovaris 8', '8.0', 1),"
        "(4, 3, 2, '2026-03-04 00:00:01.000', 'dupa', '', 'Bovaris 8', '8.0', 0)");
  }
  int last = -1;
  // The third argument is the lowest ID wanted, itself included; the last one receives the highest
  // ID returned.
  const std::string text = log.GetSQLITE_LOG_BYINTERVAL(EncodeDateTime(2026, 3, 2, 0, 0, 0),
                                                        EncodeDateTime(2026, 3, 3, 23, 59, 59), 2, last);
  const auto json = nlohmann::json::parse(text);
  ASSERT_EQ(json["ITEMS"].size(), 2u) << text;
  const auto& first = json["ITEMS"][0];
  EXPECT_EQ(first["ID"], 2);
  EXPECT_EQ(first["IDINSTANCE"], 3);
  EXPECT_EQ(first["TYPEOF"], 4);
  // The stored '2026-03-02 09:05:07.250' comes out with dots in the date and without milliseconds.
  EXPECT_EQ(first["DATA_EVENT"], "2026.03.02 09:05:07");
  EXPECT_EQ(first["FIRST_MESSAGE"], "Vaca ştearsă");
  EXPECT_EQ(first["SECOND_MESSAGE"], "al doilea \"text\"");
  EXPECT_EQ(first["PROGRAM_NAME"], "Bovaris 8");
  EXPECT_EQ(first["PROGRAM_VERSION"], "8.0");
  // A NULL column is given as an empty string, not as a JSON null.
  EXPECT_EQ(json["ITEMS"][1]["SECOND_MESSAGE"], "");
  EXPECT_EQ(last, 3);

  // From a later first ID: nothing, and the last ID stays as it was.
  last = 77;
  // IDs 2 and 3 are inside the interval but below the first ID of 4, and row 4 is one second past
  // midnight, so too late.
  EXPECT_EQ(log.GetSQLITE_LOG_BYINTERVAL(EncodeDateTime(2026, 3, 2, 0, 0, 0),
                                         EncodeDateTime(2026, 3, 3, 23, 59, 59), 4, last),
            "{\"ITEMS\":[]}");
  EXPECT_EQ(last, 77);
}

TEST_F(SyncronizeLog, TheConnectionClosesAfterTheIdleInterval) {
  log.ShutDownInterval = 3600;
  log.Setup();
  EXPECT_TRUE(log.IsConnected());
  // Calls the timer's work by hand: with an hour as the interval it has to leave the connection
  // open.
  log.InternalTimerConnection();
  EXPECT_TRUE(log.IsConnected());  // not yet due

  log.ShutDownInterval = 0;
  log.WriteLog(2, "ultima");
  log.SetTimerInterval(5);
  // Polls for up to 400 times 5 ms, about two seconds, and stops as soon as the timer has closed
  // the connection.
  for (int i = 0; i < 400 && log.IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(log.IsConnected());
  // Writing after the close has to reconnect by itself, which gives the second row.
  log.WriteLog(2, "dupa inchidere");
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(SyncronizeLog, TwoThreadsWritingWhileTheIdleCloseFiresLoseNothing) {
  // An interval of 0 makes the connection due for closing at every tick, so closes keep falling
  // between the writes of both threads.
  log.ShutDownInterval = 0;
  log.Setup();
  log.SetTimerInterval(1);
  constexpr int kEach = 400;
  auto writer = [this](int aThread) {
    for (int i = 0; i < kEach; ++i) log.WriteLog(2, "fir " + std::to_string(aThread) + " intrarea " + std::to_string(i));
  };
  std::thread a(writer, 1), b(writer, 2);
  // Both threads must have ended before the rows are counted; they use the fixture through the
  // captured this.
  a.join();
  b.join();
  // Two threads with 400 entries each make 800 rows. An insert that failed because of a close
  // would be missing here and would also leave the fallback file checked next.
  EXPECT_EQ(Rows().size(), 2u * kEach);
  EXPECT_FALSE(std::filesystem::exists(log.FallbackFileName()));
}

}  // namespace
}  // namespace bovaris::testing
