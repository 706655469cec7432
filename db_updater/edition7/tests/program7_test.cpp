// UpdateBovarisDatabase7 run as an outside updater runs it: one argument of
// six "***"-joined fields, and the exit code as the answer.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>

#include "db_updater/tests/updater_test_support.h"
#include "services/shell/tests/service_test_support.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// The first messages of the terminal log.
std::vector<std::string> TerminalLog(const std::string& aDataRoot) {
  // Stays empty when the log cannot be opened or queried, so the caller's count check fails
  // instead of the helper.
  std::vector<std::string> messages;
  // The path is built by plain joining, so aDataRoot must end with a slash.
  const std::string file = aDataRoot + "NorvaSoft/LogDatabase/syncroLOGGING.DB";
  sqlite3* db = nullptr;
  // Read-only mode does not create a missing file. SQLite usually hands back a handle even when
  // opening fails, so it is closed on this path too; closing a null handle does nothing.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return messages;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT FIRST_MESSAGE, PROGRAM_NAME FROM LOG_TERMINAL ORDER BY ID", -1, &st,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(st, 0);
      const auto* program = sqlite3_column_text(st, 1);
      // A NULL column comes back as a null pointer, from which a std::string must not be built.
      // The bytes are copied at once because the next step invalidates them.
      messages.push_back(std::string(text ? reinterpret_cast<const char*>(text) : "") + " | " +
                         (program ? reinterpret_cast<const char*>(program) : ""));
    }
  }
  // The statement goes before the connection, since sqlite3_close refuses while one is open. After
  // a failed prepare st is null, which finalize accepts.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return messages;
}

// Runs the real executable as a child process, so the tests see only what a caller sees: the exit
// code, the output, the log and the files left behind.
class Updater7Program : public ::testing::Test {
 protected:
  Updater7Program() : firebird({"FIREBIRD"}) { ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1); }

  // The third field is empty, hence the six asterisks in a row. The default password contains the
  // separator itself: a plain split would give seven parts, ending in "parola" and "secreta", so
  // the last field must take everything that remains.
  static std::string Argument(const std::string& aDatabase, const std::string& aPassword = "parola***secreta") {
    return "2***1******" + aDatabase + "***SYSDBA***" + aPassword;
  }
  // Standard input is empty unless a test supplies a file, so a run does not wait for typing.
  TChildResult Run(const std::string& aArgument, const std::string& aInput = "/dev/null") {
    return RunChild({BOVARIS_UPDATER7_EXE, aArgument}, env.Root(), aInput);
  }

  ScopedEnv firebird;
  TServiceTestEnv env;
  TempDir dir{"upd7_prog"};
};

TEST_F(Updater7Program, ADatabaseAt800EndsWith1AndTheTerminalLogTellsTheFileSteps) {
  const std::string db = Version800Database(dir.Folder());
  const TChildResult r = Run(Argument(db));
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("/* versiune 307 deja realizata ...*/"), std::string::npos) << r.out;
  // The password passed in the argument must not show up in what the program prints.
  EXPECT_EQ(r.out.find("parola"), std::string::npos);
  const auto log = TerminalLog(env.DataRoot());
  // TerminalLog joins message and program name with " | ", so one comparison checks both. Each
  // step must be logged exactly once.
  for (const char* line : {"-- inainte de rename --", "-- dupa copy --", "-- dupa DoDbBringOnline --"})
    EXPECT_EQ(CountOf(log, std::string(line) + " | Update Bovaris Database"), 1) << line;
  EXPECT_EQ(ShutdownModeOf(db), "0");
}

TEST_F(Updater7Program, AMarkedDatabaseEndsWith3OnlineAndUnmoved) {
  const std::string db = Version800Database(dir.Folder());
  {
    // The block closes this connection before the program starts on the same file.
    FbTestClient fb(db);
    fb.Execute("UPDATE HOME SET UPDATEPROGRESS = 1");
  }
  const TChildResult r = Run(Argument(db));
  EXPECT_EQ(r.exitCode, 3) << r.out;
  EXPECT_TRUE(fs::exists(db));
  // The refusal comes before the file work, so not even the working folder may exist.
  EXPECT_FALSE(fs::exists(dir.Folder() + "/UPGRADE"));
  EXPECT_EQ(ShutdownModeOf(db), "0");
}

TEST_F(Updater7Program, AnUnreachableDatabaseEndsWith9) {
  const TChildResult r = Run(Argument(dir.Folder() + "/NU_EXISTA.FDB"));
  EXPECT_EQ(r.exitCode, 9) << r.out;
  EXPECT_NE(r.out.find("Eroare globala:"), std::string::npos) << r.out;
}

TEST_F(Updater7Program, TheArgumentMayComeFromAnOwnerOnlyFileOrStandardInput) {
  const std::string db = Version800Database(dir.Folder());
  const std::string file = dir.Folder() + "/argument.txt";
  std::ofstream(file) << Argument(db) << "\n";
  ::chmod(file.c_str(), 0600);
  TChildResult r = Run("@" + file);
  EXPECT_EQ(r.exitCode, 1) << r.out;
  // The argument holds a password, so the program removes the file once it has read it.
  EXPECT_FALSE(fs::exists(file));

  // Written anew because the first run deleted it. This time the content arrives through standard
  // input, and the line break at the end must not count as part of the argument. The database is
  // already at 800, so a second run ends with 1 as well.
  std::ofstream(file) << Argument(db) << "\n";
  r = Run("-", file);
  EXPECT_EQ(r.exitCode, 1) << r.out;
}

}  // namespace
}  // namespace bovaris::testing
