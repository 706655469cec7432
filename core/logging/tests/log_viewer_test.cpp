/*
 * Checks the log viewer helper against real SQLite files that a TLOG_COMPONENT fills in a
 * temporary folder. The fixture derives one settings JSON per table name, and writer and viewer
 * are both set up from it, which is how they meet in the same database file. Three tests write
 * rows, point a helper at the table, then load or delete and compare messages. The last one
 * provokes failures and expects them as ENorvaError instead of empty results.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/logging/log_json.h"
#include "core/logging/log_sqlite.h"
#include "core/logging/log_types.h"
#include "core/logging/log_viewer_helper.h"
#include "core/logging/log_writer.h"
#include "core/testing/test_support.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class LogViewerTest : public ::testing::Test {
 protected:
  TempDir dir;

  std::string ViewerInfo(const std::string& table) {
    using namespace logjson;
    std::string info;
    info = SetStringByKey(info, kROOT_FOLDER, dir.path);
    info = SetStringByKey(info, kLOG_FOLDER, "NorvaSoft/Logging");
    // Each table gets its own database file, for example DBLOG_CORE_MANAGER.s3db, so two logs in
    // one test share only the folder.
    info = SetStringByKey(info, kDB_DATABASE, "DBLOG_" + table + ".s3db");
    info = SetStringByKey(info, kTABLE_NAME, table);
    return info;
  }

  // Writes (group, kind, message) rows into the log of that table.
  void Write(const std::string& table, const std::vector<std::tuple<int, TLOG_TYPEOF, std::string>>& rows) {
    TLOG_COMPONENT writer;
    std::string info = ViewerInfo(table);
    // The program keys are added for the writer alone; the viewer is set up without them.
    info = logjson::SetString(info, "PROGRAM_NAME", "t");
    info = logjson::SetString(info, "PROGRAM_VERSION", "1");
    info = logjson::SetInteger(info, "PROGRAM_IDINSTANCE", 1);
    writer.Setup(info);
    // The tuple holds the group first, while WriteLog takes operation, kind, group, message. The
    // operation is fixed at 1.
    for (const auto& [group, kind, message] : rows) writer.WriteLog(1, kind, group, message);
  }

  static std::vector<std::string> Messages(const TLogRowSet& rows) {
    std::vector<std::string> out;
    for (int i = 0; i < rows.RecordCount(); ++i) out.push_back(rows.Value(i, "INFO_MESSAGE").AsString());
    return out;
  }
};

TEST_F(LogViewerTest, PagingThroughGroups) {
  Write("SYNCRO_USER_INFO_LOG", {{1, TLOG_TYPEOF::eInformation, "run 1 start"},
                                 {1, TLOG_TYPEOF::eSucces, "run 1 end"},
                                 {2, TLOG_TYPEOF::eInformation, "run 2 start"}});
  TLOG_VIEWER_HELPER helper;
  helper.Setup(ViewerInfo("SYNCRO_USER_INFO_LOG"));
  EXPECT_EQ(helper.GetLAST_IDGROUP(), 2);
  EXPECT_EQ(helper.GetPREV_IDGROUP(2), 1);
  // Zero means that no such neighbour exists: with groups 1 and 2 stored, nothing follows 2 and
  // nothing precedes 1.
  EXPECT_EQ(helper.GetNEXT_IDGROUP(2), 0);
  EXPECT_EQ(helper.GetNEXT_IDGROUP(1), 2);
  EXPECT_EQ(helper.GetPREV_IDGROUP(1), 0);
  EXPECT_FALSE(helper.IsConnectionOpen());

  // The stale entry shows that FillLog replaces the list instead of appending to it.
  std::vector<std::string> lines = {"stale"};
  helper.FillLog(lines, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"run 1 start", "run 1 end"}));
  EXPECT_FALSE(helper.IsConnectionOpen());
  // Group 9 has no rows, so the lines of group 1 must be gone afterwards.
  helper.FillLog(lines, 9);
  EXPECT_TRUE(lines.empty());
}

TEST_F(LogViewerTest, KindsAndLiteralWordFilter) {
  // The messages come in near pairs that differ where SQL LIKE has special characters. If % were a
  // wildcard, the filter "disk 100%" would also find "disk 1000 full", and "a_b" would find "axb".
  Write("BOVARIS_DESKTOP", {{0, TLOG_TYPEOF::eError, "disk 100% full"},
                            {0, TLOG_TYPEOF::eError, "disk 1000 full"},
                            {0, TLOG_TYPEOF::eWarning, "100% cpu"},
                            {0, TLOG_TYPEOF::eInformation, "disk 100% info"},
                            {0, TLOG_TYPEOF::eWarning, "file a_b.txt"},
                            {0, TLOG_TYPEOF::eWarning, "file axb.txt"},
                            {0, TLOG_TYPEOF::eWarning, "path c:\\x"}});
  TLOG_VIEWER_HELPER helper;
  helper.Setup(ViewerInfo("BOVARIS_DESKTOP"));

  helper.OPEN_REFRESH_LOG("1, 2, 3", "");
  EXPECT_EQ(helper.DATASET().RecordCount(), 7);
  // The readable kind name is expected as the last column, after the stored ones.
  EXPECT_EQ(helper.DATASET().Fields().back(), "INFO_TYPEOF_STRING");
  EXPECT_EQ(helper.DATASET().Value(0, "INFO_TYPEOF_STRING").AsString(), "Error");
  EXPECT_EQ(helper.DATASET().Value(2, "INFO_TYPEOF_STRING").AsString(), "Warning");

  // The kinds are a comma list, with or without blanks, and surplus blanks in the filter don't
  // count. For "1,3" with "100%", the information row drops out by kind and "disk 1000 full" by
  // text, which leaves two messages. An empty kind list selects nothing, not everything.
  struct Case {
    const char* kinds;
    const char* filter;
    std::vector<std::string> expected;
  } cases[] = {
      {"1, 2, 3", "  disk   100%  ", {"disk 100% full", "disk 100% info"}},
      {"1", "disk 100%", {"disk 100% full"}},
      {"1,3", "100%", {"disk 100% full", "100% cpu"}},
      {"3", "a_b", {"file a_b.txt"}},
      {"3", "c:\\x", {"path c:\\x"}},
      {"", "", {}},
      {"4, 5, 6", "", {}},
  };
  for (const auto& c : cases) {
    helper.OPEN_REFRESH_LOG(c.kinds, c.filter);
    EXPECT_EQ(Messages(helper.DATASET()), c.expected) << c.kinds << " | " << c.filter;
  }
  // This text would close a bracketed SQL list early and match every row, so it must raise an
  // error instead.
  EXPECT_THROW(helper.OPEN_REFRESH_LOG("1) OR (1=1", ""), ENorvaError);
}

TEST_F(LogViewerTest, DeleteEmptiesOnlyTheChosenLog) {
  Write("BOVARIS_DESKTOP", {{0, TLOG_TYPEOF::eError, "desktop"}});
  Write("CORE_MANAGER", {{0, TLOG_TYPEOF::eError, "manager"}});
  TLOG_VIEWER_HELPER helper;
  helper.Setup(ViewerInfo("BOVARIS_DESKTOP"));
  helper.OPEN_REFRESH_LOG("1", "");
  helper.Setup(ViewerInfo("CORE_MANAGER"));  // log changed, no reload
  // The data set was loaded from the desktop log, but the settings now name the manager log. The
  // delete has to follow the settings.
  EXPECT_TRUE(helper.DELETE_LOG());
  helper.OPEN_REFRESH_LOG("1", "");
  EXPECT_TRUE(helper.DATASET().IsEmpty());
  helper.Setup(ViewerInfo("BOVARIS_DESKTOP"));
  helper.OPEN_REFRESH_LOG("1", "");
  EXPECT_EQ(Messages(helper.DATASET()), (std::vector<std::string>{"desktop"}));
}

TEST_F(LogViewerTest, FailuresReachTheCaller) {
  TLOG_VIEWER_HELPER helper;
  // The inner catch checks the text and rethrows, so that EXPECT_THROW can still check the type.
  EXPECT_THROW(
      {
        try {
          helper.FULL_FOLDER();
        } catch (const ENorvaError& e) {
          EXPECT_STREQ(e.what(), "Invalid root folder in class TLOG_VIEWER_HELPER!");
          throw;
        }
      },
      ENorvaError);
  std::string info = ViewerInfo("GENERAL");
  try {
    // Only the root folder is given, so LOG_FOLDER is the segment reported.
    helper.Setup(logjson::SetString("{}", "ROOT_FOLDER", dir.path));
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Invalid Segment LOG_FOLDER!");
  }

  fs::create_directories(dir.path + "NorvaSoft/Logging/DBLOG_GENERAL.s3db");  // cannot be opened as a file
  helper.Setup(info);
  EXPECT_THROW(helper.OPEN_REFRESH_LOG("1", ""), ENorvaError);
  // With start position 0, rfind can match only at the very beginning, which makes this a prefix
  // test.
  EXPECT_EQ(helper.LAST_ERROR().rfind("SetConectionActive->", 0), 0u) << helper.LAST_ERROR();
  // A lookup on a database that can't be opened throws; a 0 would read as "no group".
  EXPECT_THROW(helper.GetLAST_IDGROUP(), ENorvaError);
}

}  // namespace
}  // namespace bovaris
