/*
 * Tests the guardian at two levels. GuardianTest builds the object in process and moves a fake
 * clock, so schedules of many seconds are checked by counting log lines without real waiting.
 * GuardianProgramTest starts the real executable in a temporary environment and judges it by exit
 * code, output and log files. The in-process tests call Setup before they start the server, since
 * the interval comes from the INI.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "core/text/ini_file.h"
#include "services/guardian/core_manager_guardian.h"
#include "services/shell/tests/fake_clock.h"
#include "services/shell/tests/log_capture.h"
#include "services/shell/tests/service_test_support.h"

namespace bovaris {
namespace {

using namespace testing;

const std::string kExe = BOVARIS_GUARDIAN_EXE;

class GuardianTest : public ::testing::Test {
 protected:
  // The log capture comes first so that it also sees what the guardian writes while it is built.
  // The wait for a sleeper has to succeed before a test moves the clock.
  void SetUp() override {
    log = std::make_unique<TLogCapture>();
    clock = std::make_shared<TFakeSchedulerClock>(LocalTime(10, 0, 0));
    guardian = std::make_unique<TCoreManagerGuardian>(clock);
    ASSERT_TRUE(clock->WaitForSleeper());
  }
  // Can be called again within a test: the file is overwritten and the settings are loaded anew.
  void Setup(const std::string& iniText) {
    std::ofstream(dir / "BovarisCoreManagerGuardian.ini") << iniText;
    guardian->Setup(dir / "BovarisCoreManagerGuardian.ini");
  }
  int Steps() {
    return log->Count("CoreManager Guardian - InternalDoWork placeholder. Actual implementation pending.");
  }
  // The n is the running total of steps, not those added by this move. The log is drained before
  // counting so that pending lines are included.
  void ExpectStepsAfter(int seconds, int n) {
    ASSERT_TRUE(clock->AdvanceSeconds(seconds));
    log->Drain();
    EXPECT_EQ(Steps(), n) << "after " << seconds << " s";
  }

  TempDir dir{"bovaris_guardian_"};
  std::unique_ptr<TLogCapture> log;
  std::shared_ptr<TFakeSchedulerClock> clock;
  std::unique_ptr<TCoreManagerGuardian> guardian;
};

// Steps fall at 20, 50 and 80 s after the start. The checks at 19 and 49 s show that none comes
// early.
TEST_F(GuardianTest, WithTheDefaultsTheStepRunsTwentySecondsAfterStartThenEveryThirty) {
  Setup("");
  EXPECT_EQ(guardian->INTERVAL_CHECK(), 30);
  EXPECT_EQ(guardian->MANAGED_SERVICE_NAME(), "");
  EXPECT_TRUE(log->WaitFor("INTERVAL_CHECK=30"));
  EXPECT_TRUE(log->WaitFor("MANAGED_SERVICE_NAME="));
  guardian->StartServer();
  EXPECT_TRUE(log->WaitFor("CoreManagerGuardian started..."));
  ExpectStepsAfter(19, 0);
  ExpectStepsAfter(1, 1);
  ExpectStepsAfter(29, 1);
  ExpectStepsAfter(1, 2);
  ExpectStepsAfter(30, 3);
}

TEST_F(GuardianTest, SettingsComeFromItsOwnSection) {
  Setup("[CORE_MANAGER_GUARDIAN]\nMANAGED_SERVICE_NAME=BovarisCoreManager_1\nINTERVAL_CHECK_GUARDIAN=45\n");
  EXPECT_EQ(guardian->MANAGED_SERVICE_NAME(), "BovarisCoreManager_1");
  EXPECT_EQ(guardian->INTERVAL_CHECK(), 45);
  guardian->Validate();
  guardian->UpdatePropertyValue("x", "1");  // not one of its settings: nothing changes
  // Read back from disk under the INI key names, with defaults that differ from the expected
  // values, so a key that was not written fails the test.
  ASSERT_TRUE(guardian->SaveSettings());
  const TIniFile ini(dir / "BovarisCoreManagerGuardian.ini");
  EXPECT_EQ(ini.ReadString("CORE_MANAGER_GUARDIAN", "MANAGED_SERVICE_NAME", ""), "BovarisCoreManager_1");
  EXPECT_EQ(ini.ReadInteger("CORE_MANAGER_GUARDIAN", "INTERVAL_CHECK_GUARDIAN", 0), 45);
}

TEST_F(GuardianTest, ValidationNamesTheMissingServiceName) {
  Setup("");
  EXPECT_NE(ErrorOf([&] { guardian->Validate(); }).find("MANAGED_SERVICE_NAME"), std::string::npos);
  // The start does not validate: an empty name is accepted.
  guardian->StartServer();
  EXPECT_TRUE(guardian->ACTIVE());
}

// The refused start with -1 must leave the server inactive, hence the error from StopServer. The
// second Setup writes an empty file, which brings the interval back to 30 and lets the next start
// succeed.
TEST_F(GuardianTest, StartAndStopTwiceAreRefused) {
  Setup("[CORE_MANAGER_GUARDIAN]\nINTERVAL_CHECK_GUARDIAN=-1\n");
  EXPECT_EQ(ErrorOf([&] { guardian->StartServer(); }), "Invalid event interval");
  EXPECT_EQ(ErrorOf([&] { guardian->StopServer(); }), "CoreManagerGuardian not active!");
  Setup("");
  guardian->StartServer();
  EXPECT_EQ(ErrorOf([&] { guardian->StartServer(); }), "CoreManagerGuardian already active!");
  guardian->StopServer();
  EXPECT_TRUE(log->WaitFor("CoreManagerGuardian stopped..."));
}

// Every run in one test shares the same environment, so INI files and logs carry over from one run
// to the next.
class GuardianProgramTest : public ::testing::Test {
 protected:
  // The executable's path goes in front, so a test lists only the arguments that follow it.
  TChildResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), kExe);
    return RunChild(args, env.Root());
  }
  TServiceTestEnv env;
};

// INSTANCE=5 in Bovaris8.ini is a decoy: the answer has to end in 4, from the guardian's own file.
// Before either file is written here, the instance is 1.
TEST_F(GuardianProgramTest, PrintServiceNameReadsTheGuardiansOwnIni) {
  EXPECT_EQ(Run({"print_service_name"}).out, "BovarisCoreManagerGuardian_1\n");
  env.WriteConfig("Bovaris8.ini", "[OPTIONS]\nINSTANCE=5\n");
  env.WriteConfig("BovarisCoreManagerGuardian.ini", "[OPTIONS]\nINSTANCE=4\n");
  const TChildResult r = Run({"print_service_name"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "BovarisCoreManagerGuardian_4\n");
  EXPECT_EQ(Run({"print_ini"}).out, env.Config("BovarisCoreManagerGuardian.ini") + "\n");
  // Three runs came before this, two of print_service_name and one of print_ini, and each logs the
  // line once.
  EXPECT_EQ(CountOf(ReadLogMessages(env.DataRoot(), "NORVA_GUARDIAN"),
                    "S-a executat o linie de comanda -> serviciul nu va porni."),
            3);
}

TEST_F(GuardianProgramTest, HelpOffersOnlyWhatTheCommandLineTakes) {
  const TChildResult r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("CORE_MANAGER_GUARDIAN\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("setari care se modifica doar in fisierul INI " +
                       env.Config("BovarisCoreManagerGuardian.ini") +
                       ", sectiunea [CORE_MANAGER_GUARDIAN]:\n  MANAGED_SERVICE_NAME = numele serviciului "
                       "Windows monitorizat (ex: BovarisCoreManager)\n  INTERVAL_CHECK_GUARDIAN = "
                       "intervalul de verificare a starii serviciului [secunde] (implicit 30)\n"),
            std::string::npos)
      << r.out;
  // Goes beyond the text: the commands named in the help are tried through Run, so help and
  // command line cannot drift apart.
  ExpectEveryHelpCommandIsTaken(r.out, env.Root() + "config/",
                                [&](std::vector<std::string> args) { return Run(args); });
}

TEST_F(GuardianProgramTest, PasswordsOnTheCommandLineNeverReachItsFiles) {
  // The lines split, join or quote the password differently: over two arguments, after an equals
  // sign, inside broken-up JSON, after a space or colon, or with the whole command as one
  // argument. Each must be refused with a nonzero exit code.
  const std::vector<std::string> lines[] = {
      {"set_setting", "db_pass", "Wv3first", "Wv3second"},
      {"set_setting", "db_pass=", "Yq8Eq"},
      {"set_by_json", R"({"api_pass_remote_server":)", R"("Zq9 Remote"})"},
      {"set_setting", "db_pass Xq7Space"},
      {"set_setting", "db_pass:Xq7Colon"},
      {"set_setting db_pass Xq7Whole"},
  };
  for (const auto& args : lines) {
    const TChildResult r = Run(args);
    EXPECT_NE(r.exitCode, 0) << args[0];
    // Short fragments are searched so that a partial leak is caught too; "Xq7" alone covers the
    // last three lines.
    for (const char* secret : {"Wv3first", "Wv3second", "Yq8Eq", "Zq9", "Xq7"}) {
      EXPECT_EQ(FilesContaining(env.Root(), secret), std::vector<std::string>{}) << secret;
      EXPECT_EQ(r.out.find(secret), std::string::npos) << r.out;
      EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
    }
  }
  // Only the first three lines have a third argument, so the masked entry appears three times.
  EXPECT_EQ(CountOf(ReadLogMessages(env.DataRoot(), "NORVA_GUARDIAN"), "ParamStr(3)=***"), 3);
}

TEST_F(GuardianProgramTest, RunsUntilSigtermAndRefusesASecondStart) {
  const pid_t pid = StartChild({kExe}, env.Path("run.out"), env.Path("run.err"));
  const auto log = [&] { return ReadLogMessages(env.DataRoot(), "NORVA_GUARDIAN"); };
  // The second process may start only after this line is logged; otherwise it could become the
  // running one itself.
  ASSERT_TRUE(WaitUntil([&] { return CountOf(log(), "CoreManagerGuardian started...") == 1; }));
  const TChildResult second = Run({});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.err.find("CoreManagerGuardian already active!"), std::string::npos);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  // The log is read after the child has ended, so its closing lines are already written. One
  // "stopped" line also shows that the refused second process did not log a stop.
  EXPECT_EQ(WaitChild(pid), 0);
  EXPECT_EQ(CountOf(log(), "CoreManagerGuardian stopped..."), 1);
  EXPECT_EQ(CountOf(log(), "Exit Service Stop..."), 1);
}

}  // namespace
}  // namespace bovaris
