// UpdateBovarisDatabase run as the update engine runs it: one argument, the
// connection, and the exit code as the answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/database/database_connection.h"
#include "db_updater/tests/updater_test_support.h"
#include "services/shell/tests/service_test_support.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// Each test starts the real updater executable as a child process and judges it from outside, by
// its exit code, its output and the log messages read back from the data root of env. Tests that
// need a prepared database change it in this process first and let that updater or client go out
// of scope before the child starts.
class UpdaterProgram : public ::testing::Test {
 protected:
  // Members are initialised before the body runs, so firebird is given the two variable names
  // before setenv changes them. The offscreen platform lets Qt open windows without a display,
  // which the wizard test needs.
  UpdaterProgram() : firebird({"FIREBIRD", "QT_QPA_PLATFORM"}) {
    ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  // The argument of a connection to aDatabase on the embedded engine.
  static std::string Encoded(const std::string& aDatabase, const std::string& aPassword = "parola-secreta") {
    // The result is the same encoded text the engine passes on the command line. The default
    // password is a distinctive word, so that tests can search the log for it.
    TDatabaseConnection c;
    c.SetDB_TYPEOF(dbFIREBIRD);
    c.SetDB_DATABASE(aDatabase);
    c.SetDB_USER("SYSDBA");
    c.SetDB_PASS(aPassword);
    return c.ENCODED_JSON_INFO();
  }

  // With the default input, a child that reads standard input meets end of file at once instead of
  // waiting on the terminal of the test run.
  TChildResult Run(const std::string& aArgument, const std::string& aInput = "/dev/null") {
    return RunChild({BOVARIS_UPDATER_EXE, aArgument}, env.Root(), aInput);
  }
  std::vector<std::string> Log() const { return ReadLogMessages(env.DataRoot(), "GENERAL"); }
  std::string LogText() const {
    std::string all;
    for (const std::string& m : Log()) all += m + "\n";
    return all;
  }

  ScopedEnv firebird;
  TServiceTestEnv env;
  TempDir dir{"upd_prog"};
};

TEST_F(UpdaterProgram, ADatabaseAt818EndsWith1AndEveryStepAlreadyDone) {
  const std::string db = Version800Database(dir.Folder());
  {
    // This first upgrade runs in the test process and brings the file to 818, so the child has
    // nothing left to do. The inner scope destroys the updater before the child opens the same
    // file.
    TUpdaterUnderTest u(db);
    u.dm.UpdateStructure();
    ASSERT_EQ(u.dm.errorCode, kResultSuccess) << u.Joined();
  }
  const std::string argument = Encoded(db);
  const TChildResult r = Run(argument);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err << LogText();
  const auto log = Log();
  for (int v = 801; v <= 818; ++v)
    EXPECT_EQ(CountOf(log, "/* versiune " + std::to_string(v) + " deja realizata ...*/"), 1) << v;
  EXPECT_EQ(CountOf(log, "Parametrul JSON primit"), 1);
  EXPECT_EQ(CountOf(log, "Enter - DoUpgradeUnderMaster..."), 1);
  EXPECT_EQ(CountOf(log, "Exit - DoUpgradeUnderMaster..."), 1);
  EXPECT_EQ(CountOf(log, "ExitCode=1"), 1);
  // The connection is logged without its password; the argument not at all.
  const std::string text = LogText();
  // Finding the database path first proves that the connection was logged, so the absence checks
  // below cannot pass on an empty log.
  EXPECT_NE(text.find("\"DB_DATABASE\":\"" + db + "\""), std::string::npos) << text;
  EXPECT_EQ(text.find("DB_PASS"), std::string::npos);
  EXPECT_EQ(text.find("parola-secreta"), std::string::npos);
  EXPECT_EQ(text.find(argument), std::string::npos);
  EXPECT_EQ(r.out.find("Eroare globala:"), std::string::npos) << r.out;
}

TEST_F(UpdaterProgram, ADatabaseBelow800EndsWith12AndStaysWhereItWas) {
  const std::string db = Version800Database(dir.Folder());
  {
    FbTestClient fb(db);
    // Only the stored number changes, not the structure: 799 is the highest value that is still
    // below the minimum of 800.
    fb.Execute("UPDATE HOME SET DBVERSION = 799");
  }
  const TChildResult r = Run(Encoded(db));
  EXPECT_EQ(r.exitCode, 12) << r.out << LogText();
  EXPECT_TRUE(fs::exists(db));
  // Neither working folder exists, so the version was refused before the first file operation.
  EXPECT_FALSE(fs::exists(dir.Folder() + "/UPGRADE"));
  EXPECT_FALSE(fs::exists(dir.Folder() + "/BKP"));
  EXPECT_EQ(DBVersionOf(db), 799);
}

TEST_F(UpdaterProgram, AnUnreachableDatabaseEndsWith9) {
  const TChildResult r = Run(Encoded(dir.Folder() + "/NO_SUCH.FDB"));
  EXPECT_EQ(r.exitCode, 9) << r.out;
  EXPECT_NE(r.out.find("Error on connect to original database."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Eroare globala:"), std::string::npos) << r.out;
}

TEST_F(UpdaterProgram, AnArgumentThatIsNotAConnectionEndsWith0AndAGlobalError) {
  // The first argument holds characters outside the Base64 alphabet. The second decodes to valid
  // JSON that has none of the connection fields, so the two fail at different stages.
  for (const std::string argument : {"nu-este-base64!", "eyJhIjoxfQ=="}) {  // the second: {"a":1}
    const TChildResult r = Run(argument);
    // Exit code 0 does not mean success here: a finished upgrade ends with 1, so a caller has to
    // tell the two apart.
    EXPECT_EQ(r.exitCode, 0) << argument << r.out;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // error text is the very first output.
    EXPECT_EQ(r.out.rfind("Eroare globala:", 0), 0u) << r.out;
    EXPECT_EQ(LogText().find(argument), std::string::npos);
  }
}

TEST_F(UpdaterProgram, TheConnectionComesFromAnOwnerOnlyFileWhichIsRemovedOrFromStandardInput) {
  const std::string db = Version800Database(dir.Folder());
  {
    TUpdaterUnderTest u(db);
    u.dm.UpdateStructure();
  }
  const std::string file = dir.Folder() + "/conexiune.txt";
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before its mode is set and the child reads it.
  std::ofstream(file) << Encoded(db) << "\n";
  ::chmod(file.c_str(), 0600);
  // The "@" makes the rest of the argument a file path. Mode 0600 leaves the file to its owner,
  // and the trailing newline after the encoded text must not disturb the decoding.
  TChildResult r = Run("@" + file);
  EXPECT_EQ(r.exitCode, 1) << r.out << LogText();
  // The file is gone after a successful run too, which is why each following case writes it again.
  EXPECT_FALSE(fs::exists(file));

  // Others may read it: refused, and the file is removed.
  std::ofstream(file) << Encoded(db) << "\n";
  ::chmod(file.c_str(), 0644);
  r = Run("@" + file);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("Eroare globala:"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(file));

  std::ofstream(file) << Encoded(db) << "\n";
  // Here the file is only the child's standard input, chosen by the argument "-", and its path is
  // not passed as an argument.
  r = Run("-", file);
  EXPECT_EQ(r.exitCode, 1) << r.out << LogText();
  EXPECT_EQ(LogText().find("parola-secreta"), std::string::npos);
}

TEST_F(UpdaterProgram, ABlankArgumentOpensTheWizardAndStartsNothing) {
  // StartChild is used instead of Run because an open wizard does not end by itself and waiting
  // for it would block the test.
  const pid_t pid = StartChild({BOVARIS_UPDATER_EXE, "   "}, env.Path("w.out"), env.Path("w.err"));
  // The wizard waits for the user; an unattended run would have ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  // With WNOHANG, waitpid returns 0 while the child is still running; a child that had already
  // ended would give its pid instead.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << ReadFile(env.Path("w.err"));
  ::kill(pid, SIGTERM);
  // The terminated child is collected before the log is read, so it can add no more lines to it.
  WaitChild(pid, 5000);
  EXPECT_EQ(CountOf(Log(), "Parametrul JSON primit"), 0);
  EXPECT_EQ(CountOf(Log(), "Enter - DoUpgradeUnderMaster..."), 0);
}

}  // namespace
}  // namespace bovaris::testing
