/*
 * Checks the helpers that give each test its own folder and database copy, and then the state of
 * the starter database itself. The tests work on copies made by FreshFarmDatabase inside a
 * TempDir, so the starter is only read and the copies vanish with the folder. Contents are checked
 * through FbTestClient, while record versions and validity are checked by running Firebird's
 * command line tools and reading their output.
 */
#include "db/fresh_farm_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/tests/fb_test_client.h"

namespace fs = std::filesystem;
using bovaris::testing::FbTestClient;
using bovaris::testing::FreshFarmDatabase;
using bovaris::testing::StarterDatabasePath;
using bovaris::testing::TempDir;

TEST(TempDir, CreatesAFolderAndRemovesItWithItsContent) {
  std::string path;
  {
    TempDir dir;
    path = dir.Path();
    ASSERT_TRUE(fs::is_directory(path));
    EXPECT_EQ(path.rfind("/tmp/bovaris_", 0), 0u);
    fs::create_directories(dir.File("a/b"));
    std::ofstream(dir.File("a/b/c.txt")) << "x";
    TempDir moved = std::move(dir);
    EXPECT_EQ(moved.Path(), path);
    // The moved-from object must give up its path, so that only moved removes the folder at the
    // end of the block.
    EXPECT_TRUE(dir.Path().empty());
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(FreshFarmDatabase, CopiesTheStarterUnderANewNameEachTime) {
  ASSERT_TRUE(fs::is_regular_file(StarterDatabasePath())) << StarterDatabasePath();
  TempDir dir;
  const std::string first = FreshFarmDatabase(dir.Path());
  const std::string second = FreshFarmDatabase(dir.Path());
  EXPECT_EQ(first, dir.File("BovarisNE.FDB"));
  EXPECT_EQ(second, dir.File("BovarisNE_1.FDB"));
  // Sizes are compared before any client attaches, because writing to a copy can make its file
  // grow.
  EXPECT_EQ(fs::file_size(first), fs::file_size(StarterDatabasePath()));

  // The copies are independent of each other and of the starter.
  {
    FbTestClient a(first);
    // Execute commits on its own and the block then detaches, so the 817 read back below comes
    // from the file.
    a.Execute("UPDATE HOME SET DBVERSION = 817");
  }
  FbTestClient b(second);
  EXPECT_EQ(b.Scalar("SELECT DBVERSION FROM HOME"), "818");
  FbTestClient a(first);
  EXPECT_EQ(a.Scalar("SELECT DBVERSION FROM HOME"), "817");
}

TEST(FreshFarmDatabase, MissingFolderIsAnError) {
  EXPECT_THROW(FreshFarmDatabase("/tmp/bovaris_no_such_folder_for_tests/x"), std::runtime_error);
}

TEST(StarterDatabase, HomeRowCarriesStructureVersion818) {
  TempDir dir;
  FbTestClient db(FreshFarmDatabase(dir.Path()));
  auto rows = db.Rows("SELECT DBVERSION, UPDATEPROGRESS FROM HOME");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "818");
  EXPECT_EQ(rows[0][1], "0");
  EXPECT_EQ(db.Scalar("SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "3");
  EXPECT_EQ(db.Scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "UTF8");
}

namespace {

// Runs a command line and returns what it printed (both streams) and its exit code.
std::pair<std::string, int> RunTool(const std::string& aCommand) {
  std::string out;
  FILE* pipe = popen((aCommand + " 2>&1").c_str(), "r");
  if (!pipe) return {"cannot run " + aCommand, -1};
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = pclose(pipe);
  // A tool ended by a signal has no exit code and yields -1, which the callers' comparison with 0
  // also rejects.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

// The starter is written clean: no table, the system ones included, keeps old
// record versions that a later reader would have to collect, and the full
// validation finds nothing to report.
TEST(StarterDatabase, HoldsNoOldRecordVersionsAndValidatesWithoutWarnings) {
  TempDir dir;
  const std::string copy = FreshFarmDatabase(dir.Path());
  // The tools run as child processes and inherit this variable; this test creates no FbTestClient
  // that would set it.
  setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
  const auto [stats, statsCode] = RunTool("fbstat -r -s -user SYSDBA '" + copy + "'");
  ASSERT_EQ(statsCode, 0) << stats;
  std::istringstream lines(stats);
  std::string line, table, withVersions;
  int tables = 0;
  while (std::getline(lines, line)) {
    // A table heading starts in the first column, as in "ANIMALE (128)", which gives ANIMALE; the
    // indented lines below it belong to that table.
    if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line.find(" (") != std::string::npos)
      table = line.substr(0, line.find(" ("));
    const std::size_t at = line.find("total versions: ");
    if (at == std::string::npos) continue;
    ++tables;
    // 16 is the length of "total versions: ", and stol stops at the first non-digit, so "total
    // versions: 3, max" gives 3.
    if (std::stol(line.substr(at + 16)) != 0) withVersions += table + ": " + line + "\n";
  }
  // Guards against an empty result: if no line matched the expected wording, withVersions would be
  // empty too and the next check would pass.
  EXPECT_GT(tables, 100);
  EXPECT_EQ(withVersions, "");
  const auto [validation, validationCode] = RunTool("gfix -v -full -user SYSDBA '" + copy + "'");
  EXPECT_EQ(validationCode, 0) << validation;
  EXPECT_EQ(validation, "");
}
