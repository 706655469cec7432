#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/logging/log_sqlite.h"
#include "core/logging/syncronize_log.h"
#include "core/testing/test_support.h"

namespace bovaris::testing {
namespace {

// One data root for the whole program, in a temporary folder.
void LogTestRoot() {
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
    log.LogFolder = "NorvaSoftTest" + std::to_string(++sCounter);
    log.LogDatabaseName = "syncroLOGGING.DB";
    log.SetLogTypeOf(logGeneral);
    log.SetLogTableName("internal_operations");
    log.IDINSTANCE = 3;
    log.ProgramName = "Bovaris 8";
    log.ProgramVersion = "8.0.0.1";
    path = log.GetSQLITE_DatabaseFullPath();
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::path(path).parent_path().parent_path());
  }

  struct Row {
    int idInstance, typeOf, isDeleted;
    std::string dataEvent, first, second, programName, programVersion;
  };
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
  perClient.SetIDCLIENT(17);
  EXPECT_EQ(perClient.LogTableName(), "CLIENT_17");
}

TEST_F(SyncronizeLog, WritesEntriesWithTheirKinds) {
  log.Setup();
  log.WriteLog(4, "Succes! animal 12", "detalii");
  log.WriteLog(1, "Eroare! animal 13");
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
  EXPECT_EQ(rows[0].dataEvent.size(), 23u);  // YYYY-MM-DD HH:MM:SS.zzz
  EXPECT_EQ(rows[1].typeOf, 1);
  EXPECT_EQ(rows[1].second, "");
  EXPECT_EQ(rows[2].typeOf, 2);
  EXPECT_EQ(rows[2].first, "debug on");
  EXPECT_FALSE(std::filesystem::exists(log.FallbackFileName()));
}

TEST_F(SyncronizeLog, SetupDeletesEntriesOlderThanTheKeptDays) {
  log.Setup();
  {
    logdb::Connection db;
    db.Open(path);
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
    db.Execute("DROP TABLE INTERNAL_OPERATIONS");
  }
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
  log.SetLogTableName("BAD NAME; DROP");
  EXPECT_NO_THROW(log.Setup());
  EXPECT_NO_THROW(log.WriteLog(2, "text"));
  EXPECT_TRUE(std::filesystem::exists(log.FallbackFileName()));
}

}  // namespace
}  // namespace bovaris::testing
