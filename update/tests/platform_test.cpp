/*
 * Tests running programs, ending processes, finding the Firebird root and replacing installed
 * files, mostly with real processes and files. For the process tests the program starts copies of
 * itself: fakeDesktopEntry recognises the arguments before main runs and turns the copy into a
 * fake desktop program. The exit code of such a copy then tells how it was ended. The upgrade
 * tests write files that carry a version, and use an in-memory service manager in place of the
 * system's.
 */
#include "update/platform.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>
#include <fstream>

#include "core/database/firebird_env.h"
#include "core/text/core_functions.h"
#include "services/shell/tests/service_test_support.h"
#include "update/service_control.h"
#include "update/tests/update_test_support.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Started as "<copy of this program> --fake-desktop <socket> <mode>", the
// test program plays a desktop program: mode "listen" ends on the request
// "close" received on its local socket; mode "deaf" has no socket, ignores
// SIGTERM and then writes the file named in place of the socket.
[[noreturn]] void RunFakeDesktop(const std::string& socketPath, const std::string& mode) {
  if (mode == "deaf") {
    ::signal(SIGTERM, SIG_IGN);
    // Written after SIGTERM is ignored, so a test that waits for this file cannot send the signal
    // too early.
    std::ofstream(socketPath) << "ready";  // the path names a ready file here
    // pause returns after a handled signal, hence the loop; SIGKILL still ends the process.
    for (;;) ::pause();
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed above, so copying at most size - 1 bytes leaves a terminating zero.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 4);
  for (;;) {
    const int client = ::accept(fd, nullptr, nullptr);
    // A request has no length or end mark: it is complete when the peer stops writing and read
    // returns 0. One connection therefore carries one request.
    std::string request;
    char buffer[64];
    ssize_t n;
    while ((n = ::read(client, buffer, sizeof buffer)) > 0) request.append(buffer, static_cast<size_t>(n));
    ::close(client);
    // The socket file is removed first, then _exit leaves without running static destructors, as
    // this code runs while the globals are still being built.
    if (request == "close") {
      ::unlink(socketPath.c_str());
      ::_exit(0);
    }
  }
}

// The constructor of the global object runs before main, so a copy started with --fake-desktop
// never reaches the tests. In a normal run the arguments do not match and it simply returns.
struct TFakeDesktopEntry {
  TFakeDesktopEntry() {
    // A constructor gets no argv, so the arguments are read from /proc, where each one ends with a
    // zero byte.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    if (args.size() >= 4 && args[1] == "--fake-desktop") RunFakeDesktop(args[2], args[3]);
  }
} fakeDesktopEntry;

// ---- Running programs -----------------------------------------------------------

TEST(RunProgramTest, CapturesOutputErrorsAndTheExitCode) {
  int code = -1;
  std::string output;
  // The arguments are one string, in which the quoted part must reach the shell as a single
  // argument. Both output streams end up in the same text, in the order written.
  ASSERT_TRUE(
      RunProgramAndCaptureOutput("/bin/sh", R"(-c "echo out; echo err 1>&2; exit 3")", "", code, output));
  EXPECT_EQ(code, 3);
  EXPECT_EQ(output, "out\nerr\n");
}

TEST(RunProgramTest, WorkingFolderIsTheGivenOneOrTheProgramsOwn) {
  TempDir dir;
  int code = -1;
  std::string output;
  ASSERT_TRUE(RunProgramAndCaptureOutput("/bin/sh", R"(-c "pwd -P")", dir.path, code, output));
  // canonical is needed on both sides of the comparison: pwd -P prints the path without symbolic
  // links, and /bin itself is a link on many systems.
  EXPECT_EQ(output, fs::canonical(dir.path).string() + "\n");
  ASSERT_TRUE(RunProgramAndCaptureOutput("/bin/sh", R"(-c "pwd -P")", "", code, output));
  EXPECT_EQ(output, fs::canonical("/bin").string() + "\n");
}

TEST(RunProgramTest, AProgramThatCannotStartGivesFalse) {
  // Marker values, to show that a failed start changes neither result.
  int code = 77;
  std::string output = "unchanged";
  EXPECT_FALSE(RunProgramAndCaptureOutput("/no/such/program", "print_service_name", "", code, output));
  EXPECT_EQ(code, 77);
  EXPECT_EQ(output, "unchanged");
}

TEST(RunProgramTest, TheChildDoesNotInheritBlockedStopSignals) {
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  // A blocked signal stays blocked through fork and exec. If the child kept this mask, its own
  // SIGTERM would stay pending and the shell would exit with 0.
  pthread_sigmask(SIG_BLOCK, &set, &old);
  int code = -1;
  std::string output;
  const bool started =
      RunProgramAndCaptureOutput("/bin/sh", R"(-c "kill -TERM $$; exit 0")", "", code, output);
  // Restored before the ASSERT, which leaves the test on failure and would keep SIGTERM blocked
  // for the tests that follow.
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(started);
  // A child ended by a signal is reported the way a shell does it: 128 + 15 = 143.
  EXPECT_EQ(code, 128 + SIGTERM);
}

// ---- Ending processes -----------------------------------------------------------

class KillProcessTest : public ::testing::Test {
 protected:
  // A copy of this program under a name no other process has.
  void SetUp() override {
    // The pid in the name keeps searches by name from finding other programs or a parallel test
    // run.
    name = "bvfake" + std::to_string(::getpid());
    exe = dir / name;
    fs::copy_file("/proc/self/exe", exe);
    fs::permissions(exe, fs::perms::owner_all);
  }
  pid_t Start(const std::string& mode, const std::string& socket) {
    const pid_t pid =
        StartChild({exe, "--fake-desktop", socket, mode}, dir / (mode + ".out"), dir / (mode + ".err"));
    // The file appears once the copy has got through its setup: the socket in mode "listen", the
    // ready file in mode "deaf". EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(socket); }));
    return pid;
  }
  // Waits for the child and reaps it, giving its exit code or 128 + the signal, so 137 for
  // SIGKILL. Call it once for each child: a second waitpid fails and the initial 0 would read as a
  // clean exit.
  static int ExitOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  TempDir dir{"bovaris_kill_"};
  std::string name;
  std::string exe;
  TProcessEndTimeouts quick{3000, 500, 3000};
};

TEST_F(KillProcessTest, TheCloseRequestEndsAProgramListeningOnItsSocket) {
  const pid_t a = Start("listen", dir / "a.sock");
  const pid_t b = Start("listen", dir / "b.sock");
  EXPECT_EQ(ListeningLocalSockets(a), std::vector<std::string>{dir / "a.sock"});
  EXPECT_EQ(FindProcessesByFileName(name).size(), 2u);
  EXPECT_TRUE(KillProcessByFileName(name, true, quick));
  // Both ended by themselves on the request, one after the other.
  EXPECT_EQ(ExitOf(a), 0);
  EXPECT_EQ(ExitOf(b), 0);
  EXPECT_TRUE(FindProcessesByFileName(name).empty());
}

TEST_F(KillProcessTest, AProgramThatIgnoresTheRequestsIsKilled) {
  const pid_t deaf = Start("deaf", dir / "deaf.ready");
  EXPECT_TRUE(ListeningLocalSockets(deaf).empty());
  // The ended child stays a zombie until ExitOf reaps it, so the search for running processes must
  // not wait for its pid to vanish.
  EXPECT_TRUE(KillProcessByFileName(fs::path(exe).filename().string(), false, quick));
  EXPECT_EQ(ExitOf(deaf), 128 + SIGKILL);
}

TEST_F(KillProcessTest, KillFirstOnlyLeavesTheOthers) {
  const pid_t a = Start("listen", dir / "a.sock");
  const pid_t b = Start("listen", dir / "b.sock");
  EXPECT_TRUE(KillProcessByFileName(name, false, quick));
  // The lowest pid is ended first. min is used and not a, because pids can wrap around and b may
  // get the smaller one.
  EXPECT_EQ(ExitOf(std::min(a, b)), 0);
  EXPECT_EQ(FindProcessesByFileName(name), std::vector<pid_t>{std::max(a, b)});
  EXPECT_TRUE(KillProcessByFileName(name, true, quick));
  EXPECT_EQ(ExitOf(std::max(a, b)), 0);
}

TEST_F(KillProcessTest, APathEndsOnlyTheProgramOfThatFolder) {
  // The same program name started from another installation's folder.
  fs::create_directories(dir / "other");
  const std::string otherExe = dir / ("other/" + name);
  fs::copy_file(exe, otherExe);
  fs::permissions(otherExe, fs::perms::owner_all);
  const pid_t mine = Start("listen", dir / "a.sock");
  // Started directly, as Start runs the copy in exe. Its output files have their own names, since
  // Start already uses listen.out and listen.err for the first program.
  const pid_t other = StartChild({otherExe, "--fake-desktop", dir / "b.sock", "listen"}, dir / "b.out", dir / "b.err");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "b.sock"); }));
  EXPECT_EQ(FindProcessesByFileName(exe), std::vector<pid_t>{mine});
  EXPECT_TRUE(KillProcessByFileName(exe, true, quick));
  EXPECT_EQ(ExitOf(mine), 0);
  // A bare name matches the program in whatever folder it lies, while the full path above matched
  // one folder's copy.
  EXPECT_EQ(FindProcessesByFileName(name), std::vector<pid_t>{other});
  EXPECT_TRUE(KillProcessByFileName(name, true, quick));
  EXPECT_EQ(ExitOf(other), 0);
}

TEST_F(KillProcessTest, NoProcessOrNoName) {
  // With no such process there is nothing to end, which counts as success; an empty name is an
  // error.
  EXPECT_TRUE(KillProcessByFileName(name, true, quick));
  EXPECT_EQ(ErrorOf([&] { KillProcessByFileName("", true, quick); }),
            "Invalid filename in KillProcessByFileName!");
}

// ---- Firebird root --------------------------------------------------------------

TEST(FirebirdRootTest, FromTheEnvironmentOrTheProjectsDefault) {
  ScopedEnv env({"FIREBIRD", "BOVARIS_DATA_ROOT"});
  ::setenv("FIREBIRD", "/opt/fb3", 1);
  EXPECT_EQ(GetFirebirdRootFolder(), "/opt/fb3/");
  ::setenv("FIREBIRD", "/opt/fb3/", 1);
  // Both spellings give the same root with exactly one slash at the end, so callers can append
  // names directly.
  EXPECT_EQ(GetFirebirdRootFolder(), "/opt/fb3/");
  TempDir root;
  ::unsetenv("FIREBIRD");
  ::setenv("BOVARIS_DATA_ROOT", root.path.c_str(), 1);
  EXPECT_EQ(GetFirebirdRootFolder(), DefaultFirebirdRoot() + "/");
}

// ---- Replacing files ------------------------------------------------------------

class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override { log = std::make_unique<TLogCapture>(); }
  // Drops the in-memory manager a test may have set, so the next test does not work on its
  // services.
  void TearDown() override { SetServiceManager(nullptr); }

  TempDir dir{"bovaris_upgrade_"};
  std::unique_ptr<TLogCapture> log;
};

TEST_F(UpgradeTest, ANewerFileReplacesTheInstalledOneWhichIsKeptAside) {
  WriteVersionedFile(dir / "Bovaris", "8.0.1.15", "old");
  WriteVersionedFile(dir / "new", "8.0.1.16", "new");
  std::ofstream(dir / "Bovaris.upgrade_old") << "older still";
  UpgradeApplication(dir / "Bovaris", dir / "new", TApplicationTYPEOF::appApplication);
  EXPECT_EQ(GetAppVersion(dir / "Bovaris"), "8.0.1.16");
  EXPECT_EQ(GetAppVersion(dir / "Bovaris.upgrade_old"), "8.0.1.15");
  EXPECT_TRUE(log->WaitFor("Updated Bovaris to version 8.0.1.16"));
}

TEST_F(UpgradeTest, EqualOrOlderFilesAreNotCopied) {
  struct Case {
    const char* installed;
    const char* available;
    std::string line;
  };
  const Case cases[] = {
      {"8.0.1.15", "8.0.1.15", "Bovaris already at highest version 8.0.1.15"},
      {"8.0.1.17", "8.0.1.16", "Bovaris version 8.0.1.17 is greater than available 8.0.1.16"},
  };
  // Both cases write over the same two files, which works because a refused upgrade leaves nothing
  // else behind.
  for (const Case& c : cases) {
    WriteVersionedFile(dir / "Bovaris", c.installed, "installed");
    WriteVersionedFile(dir / "new", c.available, "new");
    UpgradeApplication(dir / "Bovaris", dir / "new", TApplicationTYPEOF::appApplication);
    EXPECT_EQ(GetAppVersion(dir / "Bovaris"), c.installed);
    // No file was set aside, so the versions are compared before the installed file is touched.
    EXPECT_FALSE(fs::exists(dir / "Bovaris.upgrade_old"));
    EXPECT_TRUE(log->WaitFor(c.line)) << c.line;
  }
}

TEST_F(UpgradeTest, AMissingTargetTakesAnyVersionedFileButNotAnUnversionedOne) {
  std::ofstream(dir / "plain") << "no version";
  UpgradeApplication(dir / "Target", dir / "plain", TApplicationTYPEOF::appApplication);
  // A source without a version is skipped without an error, even though there is no target to
  // compare it with.
  EXPECT_FALSE(fs::exists(dir / "Target"));
  WriteVersionedFile(dir / "new", "1.0.818.4");
  UpgradeApplication(dir / "Target", dir / "new", TApplicationTYPEOF::appUpdateDatabase);
  EXPECT_EQ(GetAppVersion(dir / "Target"), "1.0.818.4");
  // Nothing was installed before, so there is nothing to keep aside.
  EXPECT_FALSE(fs::exists(dir / "Target.upgrade_old"));
}

TEST_F(UpgradeTest, BadArgumentsAreLoggedAndRaised) {
  WriteVersionedFile(dir / "new", "8.0.1.16");
  EXPECT_EQ(ErrorOf([&] { UpgradeApplication("", dir / "new", TApplicationTYPEOF::appApplication); }),
            "Invalid target name!");
  EXPECT_EQ(ErrorOf([&] { UpgradeApplication(dir / "t", "", TApplicationTYPEOF::appApplication); }),
            "Invalid source file name!");
  EXPECT_EQ(ErrorOf([&] { UpgradeApplication(dir / "t", dir / "none", TApplicationTYPEOF::appApplication); }),
            "Source file " + (dir / "none") + " does not exist on disk!");
  // One line for each of the three calls above. The two ReplaceTargetFile calls come after this
  // count and have error texts of their own.
  EXPECT_TRUE(log->WaitFor("Error in UpgradeApplication", 3));
  EXPECT_EQ(ErrorOf([&] { ReplaceTargetFile(dir / "t", "", TApplicationTYPEOF::appApplication); }),
            "Invalid source file!");
  EXPECT_EQ(ErrorOf([&] { ReplaceTargetFile(dir / "t", dir / "none", TApplicationTYPEOF::appApplication); }),
            "Source file " + (dir / "none") + " not found!");
}

TEST_F(UpgradeTest, AFailedCopyPutsTheInstalledFileBack) {
  WriteVersionedFile(dir / "Bovaris", "8.0.1.15", "installed");
  fs::create_directories(dir / "folder");  // a source that cannot be copied as a file
  const std::string error = ErrorOf(
      [&] { ReplaceTargetFile(dir / "Bovaris", dir / "folder", TApplicationTYPEOF::appApplication); });
  EXPECT_TRUE(error.starts_with("Copy failed for Bovaris: ")) << error;
  EXPECT_EQ(GetAppVersion(dir / "Bovaris"), "8.0.1.15");
  // The installed file was moved back to its place and not copied, so the name it was kept under
  // is free again.
  EXPECT_FALSE(fs::exists(dir / "Bovaris.upgrade_old"));
  EXPECT_TRUE(log->WaitFor(error));
}

TEST_F(UpgradeTest, AServiceIsReplacedThroughItsConfigurationAndRestarted) {
  auto manager = std::make_shared<TMemoryServiceManager>();
  SetServiceManager(manager);
  const std::string exe = dir / "BovarisCoreManagerService";
  WriteVersionedFile(exe, "8.0.1.15");
  WriteVersionedFile(dir / "new", "8.0.1.16");
  // The target is given by its service name, so the file to replace has to come from this command
  // line, without the quotes and the arguments after it.
  manager->Add("BovarisCoreManager_1", "\"" + exe + "\" --instance 1", SERVICE_RUNNING);
  UpgradeApplication("BovarisCoreManager_1", dir / "new", TApplicationTYPEOF::appService);
  EXPECT_EQ(GetAppVersion(exe), "8.0.1.16");
  EXPECT_EQ(GetAppVersion(exe + ".upgrade_old"), "8.0.1.15");
  const auto service = manager->Get("BovarisCoreManager_1");
  // One stop and one start around the replacement, and the service runs again, as it did before.
  // The log lines below name the program file, not the registered BovarisCoreManager_1.
  EXPECT_EQ(service.stopRequests, 1);
  EXPECT_EQ(service.startRequests, 1);
  EXPECT_EQ(service.state, SERVICE_RUNNING);
  EXPECT_TRUE(log->WaitFor("Service BovarisCoreManagerService stopped for restarting (after the upgrade)."));
  EXPECT_TRUE(log->WaitFor("Service BovarisCoreManagerService started (after the upgrade)."));
}

}  // namespace
}  // namespace bovaris
