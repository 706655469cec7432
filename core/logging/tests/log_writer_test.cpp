/*
 * Exercises TLOG_COMPONENT from its settings to the rows and text files it leaves on disk. A test
 * builds a settings JSON, calls Setup, writes entries, and then reads the table through a
 * connection of its own, so the result doesn't depend on the writer's state. Entries that can't be
 * stored are looked for in the dated error file beside the database. Other tests cover the purge
 * of old rows, the rebuilding of an outdated table, listeners, setting checks and the closing of
 * idle connections.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/logging/log_json.h"
#include "core/logging/log_sqlite.h"
#include "core/logging/log_text.h"
#include "core/logging/log_writer.h"
#include "core/testing/test_support.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// The defaults match DbPath() and ReadRows(), so a test that passes only the root can use both
// without further arguments. PROGRAM_VERSION is deliberately not the last key: SettingsAreChecked
// cuts it out together with the comma behind it.
std::string SetupInfo(const std::string& root, const std::string& table = "TESTLOG",
                      const std::string& database = "DBLOG_TESTLOG.s3db") {
  using namespace logjson;
  std::string info;
  info = SetStringByKey(info, kROOT_FOLDER, root);
  info = SetStringByKey(info, kLOG_FOLDER, "NorvaSoft/Logging");
  info = SetStringByKey(info, kDB_DATABASE, database);
  info = SetStringByKey(info, kTABLE_NAME, table);
  info = SetString(info, "PROGRAM_NAME", "Tester");
  info = SetString(info, "PROGRAM_VERSION", "8.0.0.1");
  info = SetInteger(info, "PROGRAM_IDINSTANCE", 3);
  return info;
}

struct Row {
  std::int64_t id, idGroup, op, info;
  std::string message, dataEvent, name, version;
  std::int64_t instance;
};

// Opens a second connection, so only rows that are really committed are seen. The table name is
// joined into the text because SQL can't bind an identifier. Ordering by ID gives the order of
// insertion.
std::vector<Row> ReadRows(const std::string& dbPath, const std::string& table = "TESTLOG") {
  logdb::Connection c;
  c.Open(dbPath);
  logdb::Statement st(
      c,
      "SELECT ID, IDGROUP, OPERATION_TYPEOF, INFO_TYPEOF, INFO_MESSAGE, DATA_EVENT, PROGRAM_NAME,"
      " PROGRAM_VERSION, PROGRAM_IDINSTANCE FROM " +
          table + " ORDER BY ID");
  std::vector<Row> rows;
  // The column numbers follow the SELECT list and the braces follow the member order of Row; a new
  // column has to be added in all three places.
  while (st.Step())
    rows.push_back({st.ColumnInt64(0), st.ColumnInt64(1), st.ColumnInt64(2), st.ColumnInt64(3),
                    st.ColumnText(4), st.ColumnText(5), st.ColumnText(6), st.ColumnText(7),
                    st.ColumnInt64(8)});
  return rows;
}

// The path helpers only build strings. The folder itself appears through Setup, or through a test
// that creates it beforehand.
class LogWriterTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string Folder() const { return dir.path + "NorvaSoft/Logging/"; }
  std::string DbPath() const { return Folder() + "DBLOG_TESTLOG.s3db"; }
  // The date stamp is taken anew on each call, so the name follows the current day.
  std::string ErrorFile() const { return Folder() + "error_log_" + logtext::DateStamp(Now()) + ".txt"; }
};

TEST_F(LogWriterTest, NewFolderGetsDatabaseTableAndFirstRow) {
  TLOG_COMPONENT writer;
  writer.Setup(SetupInfo(dir.path));
  EXPECT_TRUE(writer.IsInitialized());
  EXPECT_EQ(writer.FULL_FOLDER(), Folder());
  // An ASSERT, because the steps below open this file and would say nothing useful without it.
  ASSERT_TRUE(fs::exists(DbPath()));

  logdb::Connection c;
  c.Open(DbPath());
  EXPECT_EQ(c.TableColumns("TESTLOG"),
            (std::vector<std::string>{"ID", "IDGROUP", "OPERATION_TYPEOF", "INFO_TYPEOF", "INFO_MESSAGE",
                                      "DATA_EVENT", "PROGRAM_NAME", "PROGRAM_VERSION", "PROGRAM_IDINSTANCE",
                                      "ISDELETED"}));
  c.Close();

  // Line breaks and letters outside ASCII have to come back byte for byte.
  const std::string message = "linia 1\r\nŞtefan ţară ő";
  writer.WriteLog(7, TLOG_TYPEOF::eWarning, 5, message);
  const auto rows = ReadRows(DbPath());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[0].idGroup, 5);
  EXPECT_EQ(rows[0].op, 7);
  // Kinds are stored as numbers; eWarning is 3.
  EXPECT_EQ(rows[0].info, 3);
  EXPECT_EQ(rows[0].message, message);
  EXPECT_EQ(rows[0].name, "Tester");
  EXPECT_EQ(rows[0].version, "8.0.0.1");
  EXPECT_EQ(rows[0].instance, 3);
  // Only the first ten characters, the date, are compared, since the time moves on between the
  // write and this check.
  EXPECT_EQ(rows[0].dataEvent.substr(0, 10), logtext::DataEventText(Now()).substr(0, 10));
  // A write that succeeds must not leave an error file behind.
  EXPECT_FALSE(fs::exists(ErrorFile()));
}

TEST_F(LogWriterTest, NextGroupNumber) {
  TLOG_COMPONENT writer;
  writer.Setup(SetupInfo(dir.path));
  EXPECT_EQ(writer.GetNextIDGROUP(), 1);
  writer.WriteLog(1, TLOG_TYPEOF::eInformation, 4, "a");
  writer.WriteLog(1, TLOG_TYPEOF::eInformation, 7, "b");
  writer.WriteLog(1, TLOG_TYPEOF::eInformation, 0, "c");
  // The next number is the highest group plus one, 7 + 1 = 8. The last row has group 0, so
  // counting on from the latest entry would give 1. An empty table also gives 1, as checked above.
  EXPECT_EQ(writer.GetNextIDGROUP(), 8);
}

TEST_F(LogWriterTest, SetupDeletesRowsOlderThanKeepDays) {
  {
    // This first writer is here only to create the table; it goes out of scope before the rows are
    // planted.
    TLOG_COMPONENT writer;
    writer.Setup(SetupInfo(dir.path));
  }
  // No keep period is set anywhere in this test, so the 10 has to agree with the writer's default.
  // Today() is midnight, which makes the limit a whole day.
  const TDateTime limit = Today() - 10;
  {
    logdb::Connection c;
    c.Open(DbPath());
    // A TDateTime counts days, so 1.0 / 86400 is one second. A row exactly at the limit is purged,
    // and one a second later stays.
    const std::pair<TDateTime, const char*> rows[] = {
        {limit - 3, "old"}, {limit, "at limit"}, {limit + 1.0 / 86400, "just after"}, {Now(), "today"}};
    for (const auto& [when, text] : rows)
      c.Execute(
          "INSERT INTO TESTLOG (IDGROUP, OPERATION_TYPEOF, INFO_TYPEOF, INFO_MESSAGE, DATA_EVENT) VALUES (0, "
          "1,"
          " 2, '" +
          std::string(text) + "', '" + logtext::DataEventText(when) + "')");
  }
  TLOG_COMPONENT writer;
  // The purge is part of Setup, so setting up again is enough to trigger it.
  writer.Setup(SetupInfo(dir.path));
  std::vector<std::string> left;
  for (const auto& r : ReadRows(DbPath())) left.push_back(r.message);
  EXPECT_EQ(left, (std::vector<std::string>{"just after", "today"}));
}

TEST_F(LogWriterTest, TableMissingAColumnIsRecreated) {
  // SQLite creates a missing file but not missing folders, so the folder has to come first.
  fs::create_directories(Folder());
  {
    logdb::Connection c;
    c.Open(DbPath());
    // This table has every expected column except PROGRAM_IDINSTANCE. Setup accepts it, and the
    // gap shows up only at the first insert.
    c.Execute(
        "CREATE TABLE TESTLOG (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IDGROUP INTEGER,"
        " OPERATION_TYPEOF INTEGER NOT NULL, INFO_TYPEOF INTEGER NOT NULL, INFO_MESSAGE VARCHAR (1000),"
        " DATA_EVENT DATETIME NOT NULL, PROGRAM_NAME VARCHAR (50), PROGRAM_VERSION VARCHAR (20),"
        " ISDELETED INTEGER)");
    c.Execute(
        "INSERT INTO TESTLOG (OPERATION_TYPEOF, INFO_TYPEOF, INFO_MESSAGE, DATA_EVENT)"
        " VALUES (1, 2, 'earlier', '" +
        logtext::DataEventText(Now()) + "')");
  }
  TLOG_COMPONENT writer;
  writer.Setup(SetupInfo(dir.path));
  // The first write fails, goes to the error file and causes the table to be rebuilt. It isn't
  // repeated, so only the second write reaches the new table.
  writer.WriteLog(1, TLOG_TYPEOF::eError, "first");
  writer.WriteLog(1, TLOG_TYPEOF::eError, "second");

  const auto rows = ReadRows(DbPath());
  // One row is left: "earlier" went with the old table and "first" exists only as text.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message, "second");
  const std::string errors = ReadFile(ErrorFile());
  EXPECT_NE(errors.find(
                "WriteLog->----------------------\nOPERATION_TYPEOF=1\nINFO_TYPEOF=1\nINFO_MESSAGE=first\n"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("PROGRAM_NAME=Tester\nPROGRAM_VERSION=8.0.0.1\nEXCEPTION="), std::string::npos);
  EXPECT_NE(errors.find("PROGRAM_IDINSTANCE"), std::string::npos);  // the cause, in the exception text
}

TEST_F(LogWriterTest, OtherWriteErrorsKeepTheTable) {
  TLOG_COMPONENT writer;
  writer.Setup(SetupInfo(dir.path));
  writer.WriteLog(1, TLOG_TYPEOF::eInformation, "kept");
  {
    logdb::Connection c;
    c.Open(DbPath());
    // A failure whose text merely says "not found" is no reason to drop the rows.
    c.Execute(
        "CREATE TRIGGER REFUSE BEFORE INSERT ON TESTLOG WHEN NEW.INFO_MESSAGE = 'boom'"
        " BEGIN SELECT RAISE(ABORT, 'record not found'); END");
  }
  // The trigger refuses only this message. That "kept" is still there afterwards proves that the
  // table wasn't rebuilt, and "after" proves that writing goes on.
  writer.WriteLog(1, TLOG_TYPEOF::eInformation, "boom");
  writer.WriteLog(1, TLOG_TYPEOF::eInformation, "after");
  std::vector<std::string> left;
  for (const auto& r : ReadRows(DbPath())) left.push_back(r.message);
  EXPECT_EQ(left, (std::vector<std::string>{"kept", "after"}));
  const std::string errors = ReadFile(ErrorFile());
  EXPECT_NE(errors.find("INFO_MESSAGE=boom"), std::string::npos);
  EXPECT_NE(errors.find("EXCEPTION=record not found"), std::string::npos);
}

TEST_F(LogWriterTest, UnopenableDatabaseFallsBackToTextFileAndListeners) {
  fs::create_directories(Folder() + "DBLOG_TESTLOG.s3db");  // a folder where the file should be
  TLOG_COMPONENT writer;
  std::vector<std::string> heard;
  writer.SetOnLogMessage([&](TOPERATION_TYPEOF, TLOG_TYPEOF, const std::string& m, const std::string&,
                             const std::string&, int, int) { heard.push_back("main:" + m); });
  writer.Setup(SetupInfo(dir.path));
  // With no database the entry goes to the error file, and the listener still hears it. Neither
  // Setup nor WriteLog may throw here.
  writer.WriteLog(2, TLOG_TYPEOF::eSucces, "lost entry");
  EXPECT_EQ(heard, (std::vector<std::string>{"main:lost entry"}));
  const std::string errors = ReadFile(ErrorFile());
  EXPECT_NE(errors.find("SetConectionActive->"), std::string::npos);
  EXPECT_NE(errors.find("INFO_MESSAGE=lost entry"), std::string::npos);
  // 0 signals the failure; a readable but empty table would give 1.
  EXPECT_EQ(writer.GetNextIDGROUP(), 0);
}

TEST_F(LogWriterTest, ListenersInOrderAndRemovable) {
  TLOG_COMPONENT writer;
  writer.Setup(SetupInfo(dir.path));
  std::vector<std::string> heard;
  auto listener = [&](const std::string& tag) {
    // The list is captured by reference, but the tag by value: it is a reference to a temporary
    // string that is gone by the time the listener runs.
    return [&heard, tag](TOPERATION_TYPEOF op, TLOG_TYPEOF kind, const std::string& m,
                         const std::string& name, const std::string& version, int instance, int group) {
      heard.push_back(tag + ":" + std::to_string(op) + "/" + std::to_string(static_cast<int>(kind)) + "/" +
                      m + "/" + name + "/" + version + "/" + std::to_string(instance) + "/" +
                      std::to_string(group));
    };
  };
  writer.SetOnLogMessage(listener("main"));
  // The returned number is the only handle for removing this subscriber later.
  const int a = writer.AddOnLogMessageSubscriber(listener("a"));
  writer.AddOnLogMessageSubscriber(listener("b"));
  writer.WriteLog(4, TLOG_TYPEOF::eImportant, 9, "x");
  writer.RemoveOnLogMessageSubscriber(a);
  // The overload without a group reports group 0, and "a" is no longer called.
  writer.WriteLog(1, TLOG_TYPEOF::eError, "y");
  EXPECT_EQ(heard, (std::vector<std::string>{"main:4/6/x/Tester/8.0.0.1/3/9", "a:4/6/x/Tester/8.0.0.1/3/9",
                                             "b:4/6/x/Tester/8.0.0.1/3/9", "main:1/1/y/Tester/8.0.0.1/3/0",
                                             "b:1/1/y/Tester/8.0.0.1/3/0"}));
}

TEST_F(LogWriterTest, SettingsAreChecked) {
  TLOG_COMPONENT writer;
  EXPECT_THROW(
      {
        try {
          writer.SetROOT_FOLDER("");
        } catch (const ENorvaError& e) {
          EXPECT_STREQ(e.what(), "Invalid value ROOT_FOLDER!");
          throw;
        }
      },
      ENorvaError);
  EXPECT_THROW(writer.SetDB_DATABASE(""), ENorvaError);
  // A name without an extension gets .DB, while one that has an extension keeps it.
  writer.SetDB_DATABASE("DBLOG_X");
  EXPECT_EQ(writer.DB_DATABASE(), "DBLOG_X.DB");
  writer.SetDB_DATABASE("DBLOG_X.s3db");
  EXPECT_EQ(writer.DB_DATABASE(), "DBLOG_X.s3db");
  writer.SetTABLE_NAME("mixed_Case");
  EXPECT_EQ(writer.TABLE_NAME(), "MIXED_CASE");

  // Each case leaves one setting blank and names the message Setup must give for it.
  struct Case {
    std::string root, database, table, message;
  } cases[] = {{"", "a.db", "T", "Empty ROOT_FOLDER!"},
               {dir.path, "", "T", "Empty DB_DATABASE!"},
               {dir.path, "a.db", "", "Empty TABLE_NAME!"}};
  for (const auto& c : cases) {
    TLOG_COMPONENT w;
    // Blank values are skipped, not passed on, because setters reject them; the setting then
    // simply stays unset until Setup looks at it.
    if (!c.root.empty()) w.SetROOT_FOLDER(c.root);
    if (!c.database.empty()) w.SetDB_DATABASE(c.database);
    if (!c.table.empty()) w.SetTABLE_NAME(c.table);
    try {
      w.Setup();
      ADD_FAILURE() << c.message;
    } catch (const ENorvaError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }

  std::string info = SetupInfo(dir.path);
  // Cuts out the key, its value and the comma after it, so the rest is still valid JSON. This
  // relies on the text having no blanks between its parts.
  info.erase(info.find("\"PROGRAM_VERSION\""), std::string("\"PROGRAM_VERSION\":\"8.0.0.1\",").size());
  try {
    writer.Setup(info);
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Invalid Segment PROGRAM_VERSION!");
  }
}

TEST_F(LogWriterTest, IdleConnectionClosesAndReopens) {
  TLOG_COMPONENT writer;
  // With an interval of 0 any idle time is enough, so CheckIdle closes at once and the test needs
  // no waiting.
  writer.SetShutDownInterval(0);
  writer.Setup(SetupInfo(dir.path));
  EXPECT_TRUE(writer.IsConnectionOpen());
  writer.CheckIdle();
  EXPECT_FALSE(writer.IsConnectionOpen());
  // The write has to reopen the connection by itself.
  writer.WriteLog(1, TLOG_TYPEOF::eInformation, "after idle");
  EXPECT_EQ(ReadRows(DbPath()).size(), 1u);

  TLOG_COMPONENT busy;
  busy.Setup(SetupInfo(dir.path, "OTHER", "DBLOG_OTHER.s3db"));
  busy.CheckIdle();
  EXPECT_TRUE(busy.IsConnectionOpen());  // 30 s have not passed
}

TEST_F(LogWriterTest, TextErrorFileKeepsItsEncoding) {
  TLOG_COMPONENT writer;
  writer.Setup(SetupInfo(dir.path));
  writer.WriteTextError("ă1");
  // A new error file is plain UTF-8 without a byte order mark, and each text ends in CR LF.
  EXPECT_EQ(ReadFile(ErrorFile()), "ă1\r\n");

  fs::remove(ErrorFile());
  {
    std::ofstream out(ErrorFile(), std::ios::binary);
    // These two bytes are the UTF-16 little-endian byte order mark, so the next text has to be
    // appended in that encoding.
    out << "\xFF\xFE";
  }
  writer.WriteTextError("ă");
  // The letter is U+0103, stored as 03 01, followed by CR and LF with a zero byte each: 2 + 2 + 2
  // + 2 = 8 bytes. The length is passed because the string would otherwise end at the first zero
  // byte.
  EXPECT_EQ(ReadFile(ErrorFile()), std::string("\xFF\xFE\x03\x01\r\0\n\0", 8));
}

}  // namespace
}  // namespace bovaris
