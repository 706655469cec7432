// The core manager program run as a child process.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "services/shell/tests/service_test_support.h"

namespace bovaris {
namespace {

using namespace testing;

// The path of the built program, supplied by the build as a macro.
const std::string kExe = BOVARIS_CORE_MANAGER_EXE;
constexpr const char* kLogTable = "CORE_MANAGER";

// Each test runs the real program in its own environment and judges it by exit code, output and
// log. The log keeps growing over the runs of one test, so the expected counts cover all runs so
// far.
class CoreManagerProgramTest : public ::testing::Test {
 protected:
  TChildResult Run(std::vector<std::string> args) {
    // The program path goes in front because the child's argument list begins with the program
    // itself.
    args.insert(args.begin(), kExe);
    return RunChild(args, env.Root());
  }
  std::vector<std::string> Log() { return ReadLogMessages(env.DataRoot(), kLogTable); }

  TServiceTestEnv env;
};

TEST_F(CoreManagerProgramTest, PrintServiceNamePrintsOnlyTheNameOfTheInstance) {
  struct Case {
    const char* ini;
    const char* expected;
  };
  for (const Case& c :
       {Case{"", "BovarisCoreManager_1\n"}, Case{"[OPTIONS]\nINSTANCE=3\n", "BovarisCoreManager_3\n"}}) {
    env.WriteConfig("Bovaris8.ini", c.ini);
    const TChildResult r = Run({"print_service_name"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
  // One line for each of the two runs above.
  EXPECT_EQ(CountOf(Log(), "S-a executat o linie de comanda -> serviciul nu va porni."), 2);
  EXPECT_EQ(CountOf(Log(), "serviciul poate porni..."), 0);
}

TEST_F(CoreManagerProgramTest, TheInstanceSetOnTheCommandLineNamesTheService) {
  const TChildResult set = Run({"set_setting", "idinstance", "3"});
  EXPECT_EQ(set.exitCode, 0);
  EXPECT_NE(set.out.find("Operatie realizata cu succes."), std::string::npos) << set.out;
  // This is a second process, so the instance can only have come from what the first one stored.
  EXPECT_EQ(Run({"print_service_name"}).out, "BovarisCoreManager_3\n");
}

TEST_F(CoreManagerProgramTest, InstanceZeroIsRefused) {
  env.WriteConfig("Bovaris8.ini", "[OPTIONS]\nINSTANCE=0\n");
  for (const char* arg : {"print_service_name", ""}) {
    // The empty entry stands for a start with no arguments at all, not for one empty argument.
    const TChildResult r = arg[0] ? Run({arg}) : Run({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Invalid IDINSTANCE!"), std::string::npos) << r.err;
  }
  // The instance is checked before the service begins to start, so not even the first start line
  // is logged.
  EXPECT_EQ(CountOf(Log(), "Enter Service Start..."), 0);
}

TEST_F(CoreManagerProgramTest, HelpOffersOnlyWhatTheCommandLineTakesAndDoesNotStart) {
  const TChildResult r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("CORE_MANAGER\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("command create_ini = forteaza salvarea setarilor curente"), std::string::npos);
  // The interval has no command-line name: the help says where it is set.
  EXPECT_NE(r.out.find("setari care se modifica doar in fisierul INI " + env.Config("Bovaris8.ini") +
                       ", sectiunea [CORE_MANAGER]:\n  INTERVAL_CHECK_UPDATE = actualizeaza intervalul de "
                       "verificare a actualizarilor [secunde] (implicit 3600 = o data pe ora)\n"),
            std::string::npos)
      << r.out;
  // Counted before the commands from the help are run below, because those runs write to the same
  // log.
  EXPECT_EQ(CountOf(Log(), "S-a executat o linie de comanda -> serviciul nu va porni."), 1);
  // Feeds the commands found in the help text back to the program, so the help cannot offer one
  // that the program refuses.
  ExpectEveryHelpCommandIsTaken(r.out, env.Root() + "config/",
                                [&](std::vector<std::string> args) { return Run(args); });
}

TEST_F(CoreManagerProgramTest, RunsUntilSigtermAndRefusesASecondStart) {
  const pid_t pid = StartChild({kExe}, env.Path("run.out"), env.Path("run.err"));
  // The second start must not be tried before the first has finished, or either of the two could
  // be the one refused.
  ASSERT_TRUE(WaitUntil([&] { return CountOf(Log(), "Exit Service Start...") == 1; }))
      << ReadFile(env.Path("run.err"));
  EXPECT_EQ(CountOf(Log(), "CoreManager started..."), 1);

  const TChildResult second = Run({});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.err.find("CoreManager already active!"), std::string::npos) << second.err;
  // Still 1: the second process was turned away before it entered the start sequence.
  EXPECT_EQ(CountOf(Log(), "Enter Service Start..."), 1);

  // SIGTERM is the normal way to stop the service, so it must lead through the stop sequence and
  // end with exit code 0.
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitChild(pid), 0) << ReadFile(env.Path("run.err"));
  const auto log = Log();
  EXPECT_EQ(CountOf(log, "Enter Service Stop..."), 1);
  EXPECT_EQ(CountOf(log, "CoreManager stopped..."), 1);
  EXPECT_EQ(CountOf(log, "Exit Service Stop..."), 1);
  int nextEvent = 0;
  for (const auto& line : log)
    nextEvent +=
        line.starts_with("Urmatorul eveniment pentru prelucrare CoreManager Check Update va fi dupa ");
  EXPECT_EQ(nextEvent, 1);

  // The lock is free again: the instance starts once more.
  const pid_t again = StartChild({kExe}, env.Path("run2.out"), env.Path("run2.err"));
  // The log still holds the first run, so the second completed start brings the count to 2.
  ASSERT_TRUE(WaitUntil([&] { return CountOf(Log(), "Exit Service Start...") == 2; }));
  ASSERT_EQ(::kill(again, SIGTERM), 0);
  EXPECT_EQ(WaitChild(again), 0);
}

TEST_F(CoreManagerProgramTest, AStartThatFailsEndsTheProgramWithItsReason) {
  // An interval of 0 loads without complaint and is refused only when the schedule starts. The log
  // therefore shows the start being entered but not left.
  env.WriteConfig("Bovaris8.ini", "[CORE_MANAGER]\nINTERVAL_CHECK_UPDATE=0\n");
  const TChildResult r = Run({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Invalid event interval"), std::string::npos) << r.err;
  const auto log = Log();
  EXPECT_EQ(CountOf(log, "Enter Service Start..."), 1);
  EXPECT_EQ(CountOf(log, "Invalid event interval"), 1);
  EXPECT_EQ(CountOf(log, "Exit Service Start..."), 0);
}

TEST_F(CoreManagerProgramTest, AnUnknownCommandDoesNotStartTheService) {
  const TChildResult r = Run({"no_such_command"});
  // An unknown command ends with 2, apart from the 1 used for a refused or failed start.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("ERROR:comanda neimplementata!"), std::string::npos) << r.out;
  EXPECT_EQ(CountOf(Log(), "Enter Service Start..."), 0);
}

TEST_F(CoreManagerProgramTest, InstallWritesAUnitThatSystemdAcceptsAndUninstallRemovesIt) {
  env.WriteConfig("Bovaris8.ini", "[OPTIONS]\nINSTANCE=2\n");
  // The instance number is part of the unit's name, so several instances can be installed side by
  // side.
  const std::string unit = env.Units() + "BovarisCoreManager_2.service";
  const TChildResult installed = Run({"/install"});
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  ASSERT_TRUE(std::filesystem::exists(unit));
  const std::string text = ReadFile(unit);
  EXPECT_NE(text.find("Description=BovarisCoreManager\n"), std::string::npos) << text;
  // The path is quoted in the unit, so one with spaces stays a single argument to systemd.
  EXPECT_NE(text.find("ExecStart=\"" + kExe + "\"\n"), std::string::npos) << text;
  // The unit carries the configuration folder, so the service reads the same INI as the program
  // that installed it.
  EXPECT_NE(text.find("Environment=\"BOVARIS_CONFIG_DIR=" + env.Path("config") + "\""), std::string::npos);
  // Installing runs nothing of the service.
  EXPECT_EQ(CountOf(Log(), "Enter Service Start..."), 0);

  // Where this tool is absent, only the text checks above apply.
  if (std::filesystem::exists("/usr/bin/systemd-analyze")) {
    const TChildResult verify = RunChild({"/usr/bin/systemd-analyze", "verify", unit}, env.Path("units"));
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  }

  EXPECT_EQ(Run({"/uninstall"}).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(unit));
  // Removing a unit that is no longer there is an error, and the message names the unit concerned.
  const TChildResult again = Run({"/uninstall"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("BovarisCoreManager_2"), std::string::npos);
}

TEST_F(CoreManagerProgramTest, PasswordsOnTheCommandLineNeverReachTheLog) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> secrets;
    bool taken;  // the password is stored
  };
  // Covers the ways a password can reach the arguments: as a separate value, inside JSON, joined
  // by a sign, or within one long argument. The masking has to work for refused forms as well,
  // since arguments are logged either way.
  const Case cases[] = {
      {{"set_setting", "db_pass", "Zq9SecretDb"}, {"Zq9SecretDb"}, true},
      {{"set_by_json", R"({"db_pass":"Zq9JsonDb","db_user":"SYSDBA"})"}, {"Zq9JsonDb"}, true},
      {{"set_by_json", R"({"api_admin_pass":"Zq9Admin","api_pass_remote_server":"Zq9Remote"})"},
       {"Zq9Admin", "Zq9Remote"},
       false},
      // A value in several words is refused whole; none of its words is logged.
      {{"set_setting", "db_pass", "Wv3first", "Wv3second"}, {"Wv3first", "Wv3second"}, false},
      {{"set_setting", "db_pass=", "Yq8Eq"}, {"Yq8Eq"}, false},
      {{"set_setting", "db_pass=Yq8Inline"}, {"Yq8Inline"}, false},
      // The name and its value in one argument, or the whole command in one.
      {{"set_setting", "db_pass Xq7Space"}, {"Xq7Space"}, false},
      {{"set_setting", "db_pass:Xq7Colon"}, {"Xq7Colon"}, false},
      {{"set_setting db_pass Xq7Whole"}, {"Xq7Whole"}, false},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    const std::string iniBefore = ReadFile(env.Config("Bovaris8.ini"));
    const TChildResult r = Run(c.args);
    // An exit code of -1 means the child had to be ended, for instance because it went on to run
    // as a service.
    EXPECT_NE(r.exitCode, -1) << "the program did not end by itself";
    const bool succeeded = r.out.find("Operatie realizata cu succes.") != std::string::npos;
    if (c.taken) {
      EXPECT_EQ(r.exitCode, 0) << label << r.out;
      EXPECT_TRUE(succeeded) << label << r.out;
      // A change in the INI shows that the password was really stored, not merely reported as
      // stored.
      EXPECT_NE(ReadFile(env.Config("Bovaris8.ini")), iniBefore) << label;
    } else if (c.args[0].starts_with("set_setting")) {
      EXPECT_NE(r.exitCode, 0) << label << r.out;
      EXPECT_FALSE(succeeded) << label << r.out;
      EXPECT_EQ(ReadFile(env.Config("Bovaris8.ini")), iniBefore) << label;
    }
    for (const auto& secret : c.secrets) {
      EXPECT_EQ(r.out.find(secret), std::string::npos) << r.out;
      EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
      // Searches the whole test folder, INI and log included, so a password that was accepted must
      // not lie there in the clear either.
      EXPECT_EQ(FilesContaining(env.Root(), secret), std::vector<std::string>{}) << secret;
    }
  }
  const auto log = Log();
  // Three cases have a third argument to mask: the plain set_setting, the value in two words, and
  // the one after "db_pass=". The two-word value also gives the single ParamStr(4).
  EXPECT_EQ(CountOf(log, "ParamStr(3)=***"), 3);
  EXPECT_EQ(CountOf(log, "ParamStr(4)=***"), 1);
  // Two cases begin the second argument this way: "db_pass=" with its value following separately,
  // and the form with the value attached.
  EXPECT_EQ(CountOf(log, "ParamStr(2)=db_pass=***"), 2);
  EXPECT_EQ(CountOf(log, "ParamStr(2)=db_pass ***"), 1);
  EXPECT_EQ(CountOf(log, "ParamStr(2)=db_pass:***"), 1);
  EXPECT_EQ(CountOf(log, "ParamStr(1)=set_setting db_pass ***"), 1);
  // The password was taken: it is stored protected, not in the clear.
  EXPECT_NE(ReadFile(env.Config("Bovaris8.ini")).find("DB_PASS="), std::string::npos);
}

}  // namespace
}  // namespace bovaris
