// Helpers of the services' tests: service programs run as child processes in
// a temporary environment, their output, and the rows of their SQLite log.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/test_support.h"

extern char** environ;

namespace bovaris::testing {

// A temporary data root, configuration, lock and unit folder, set in the
// environment for the test and the programs it starts.
class TServiceTestEnv {
 public:
  TServiceTestEnv()
      : fEnv({"BOVARIS_DATA_ROOT", "BOVARIS_CONFIG_DIR", "BOVARIS_LOCK_DIR", "BOVARIS_SYSTEMD_UNIT_DIR"}) {
    for (const char* sub : {"data", "config", "lock", "units"})
      std::filesystem::create_directories(fDir / sub);
    ::setenv("BOVARIS_DATA_ROOT", (fDir / "data").c_str(), 1);
    ::setenv("BOVARIS_CONFIG_DIR", (fDir / "config").c_str(), 1);
    ::setenv("BOVARIS_LOCK_DIR", (fDir / "lock").c_str(), 1);
    ::setenv("BOVARIS_SYSTEMD_UNIT_DIR", (fDir / "units").c_str(), 1);
  }
  // The folder itself, ending with "/".
  const std::string& Root() const { return fDir.path; }
  std::string Path(const std::string& name) const { return fDir.path + name; }
  std::string DataRoot() const { return fDir.path + "data/"; }
  std::string Config(const std::string& file) const { return fDir.path + "config/" + file; }
  std::string Units() const { return fDir.path + "units/"; }
  void WriteConfig(const std::string& file, const std::string& text) const {
    std::ofstream(Config(file)) << text;
  }

 private:
  ScopedEnv fEnv;
  TempDir fDir{"bovaris_services_"};
};

struct TChildResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Starts the program with its standard output and error in files (and its
// standard input from a file); returns the pid.
inline pid_t StartChild(const std::vector<std::string>& args, const std::string& outFile,
                        const std::string& errFile, const std::string& inFile = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

// Waits at most timeoutMs for the child; -1 when it did not end (it is then killed).
inline int WaitChild(pid_t pid, int timeoutMs = 30000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

inline TChildResult RunChild(const std::vector<std::string>& args, const std::string& folder,
                             const std::string& inFile = "/dev/null") {
  const std::string out = folder + "/child.out", err = folder + "/child.err";
  TChildResult r;
  r.exitCode = WaitChild(StartChild(args, out, err, inFile));
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

// The messages of a log table in order ("" when the log does not exist yet).
inline std::vector<std::string> ReadLogMessages(const std::string& dataRoot, const std::string& table) {
  std::vector<std::string> messages;
  const std::string file = dataRoot + "NorvaSoft/Logging/DBLOG_" + table + ".s3db";
  if (!std::filesystem::exists(file)) return messages;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return messages;
  }
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* st = nullptr;
  const std::string sql = "SELECT INFO_MESSAGE FROM " + table + " ORDER BY ID";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(st, 0);
      messages.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return messages;
}

inline int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const auto& l : lines) n += l == line;
  return n;
}

// Polls until the predicate holds (true) or the time is up (false).
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Every file under the folder whose bytes hold the text.
inline std::vector<std::string> FilesContaining(const std::string& folder, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.is_regular_file() && ReadFile(e.path().string()).find(text) != std::string::npos)
      found.push_back(e.path().string());
  }
  return found;
}

// The names the help offers as commands ("command NAME = ..." lines), without
// "?" and "set_setting".
inline std::vector<std::string> HelpCommandNames(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream in(help);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("command ")) continue;
    const std::string name = line.substr(8, line.find(" = ") - 8);
    if (name != "?" && name != "set_setting") names.push_back(name);
  }
  return names;
}

// The text of every file under the folder, by path ("" when it is missing).
inline std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  if (!std::filesystem::exists(folder)) return contents;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) contents[e.path().string()] = ReadFile(e.path().string());
  return contents;
}

// Every name the help offers as a command is taken by the program and does
// what it says: run as a command of its own it ends with 0 and prints its
// answer or writes the settings; given to set_setting it reports the success
// and the settings file changes. Exiting with 0 and doing nothing is not taken.
template <typename TRun>
void ExpectEveryHelpCommandIsTaken(const std::string& help, const std::string& configFolder, TRun run) {
  const auto names = HelpCommandNames(help);
  EXPECT_FALSE(names.empty()) << help;
  for (const auto& name : names) {
    auto before = FolderContents(configFolder);
    const TChildResult asCommand = run(std::vector<std::string>{name});
    const bool commandDid = asCommand.exitCode == 0 && asCommand.out.find("ERROR:") == std::string::npos &&
                            (!asCommand.out.empty() || FolderContents(configFolder) != before);
    if (commandDid) continue;
    before = FolderContents(configFolder);
    // A value no setting holds yet, valid for numbers and texts alike.
    const TChildResult asSetting = run(std::vector<std::string>{"set_setting", name, "7"});
    const bool settingDid = asSetting.exitCode == 0 &&
                            asSetting.out.find("Operatie realizata cu succes.") != std::string::npos &&
                            FolderContents(configFolder) != before;
    EXPECT_TRUE(settingDid) << name << " is listed but does nothing:\n"
                            << asCommand.out << asCommand.err << asSetting.out << asSetting.err;
  }
}

}  // namespace bovaris::testing
