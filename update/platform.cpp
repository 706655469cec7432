/*
 * Runs and ends programs, finds the Firebird root, and replaces installed files during an update.
 * UpgradeApplication compares versions and passes a newer file to ReplaceTargetFile, which renames
 * the installed file, copies the new one into place and restarts a service. The service this
 * process runs as is only marked there, and IssuePendingOwnServiceRestart requests its restart
 * later; both share the TOwnService object. Processes are found and watched through /proc, and
 * TerminateAndConfirm goes from a polite request to SIGKILL.
 */
#include "update/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <mutex>
#include <thread>

#include "core/database/firebird_env.h"
#include "core/settings/program_runners.h"
#include "core/text/core_functions.h"
#include "core/text/norva_tables.h"
#include "core/text/types.h"
#include "update/service_control.h"
#include "update/update_log.h"

extern char** environ;

namespace bovaris {

namespace fs = std::filesystem;

namespace {

// On failure target is emptied, not left alone, so callers go by the returned flag.
bool ReadLink(const std::string& path, std::string& target) {
  std::error_code ec;
  target = fs::read_symlink(path, ec).string();
  return !ec;
}

std::string ExecutablePath(pid_t pid) {
  std::string target;
  if (!ReadLink("/proc/" + std::to_string(pid) + "/exe", target)) return {};
  // Linux adds this mark to the link once the running program's file has been deleted. Cutting it
  // off turns "/opt/app (deleted)" back into "/opt/app", so the process can still be matched by
  // its file name.
  static constexpr std::string_view kDeleted = " (deleted)";
  if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
  return target;
}


// Waits until the process ended or the time is up.
bool WaitForProcessEnd(pid_t pid, int timeoutMs) {
  // The steady clock keeps a change of the system time from stretching or cutting the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before the time, so even a timeout of 0 checks the process once.
    if (IsProcessEnded(pid)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Sends "close" to a local server; false when it cannot be reached.
bool SendCloseRequest(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address also needs the terminating zero byte: with the 108 bytes that Linux gives
  // sun_path, 107 characters still fit. A longer path is refused, not cut, since a cut path would
  // name another socket.
  if (socketPath.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    static constexpr char kRequest[] = "close";
    // MSG_NOSIGNAL turns a peer that has already closed into an error result instead of a SIGPIPE
    // for this process. True means only that the request was handed over, so the caller still has
    // to wait for the end of the process.
    sent = ::send(fd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL) ==
           static_cast<ssize_t>(sizeof(kRequest) - 1);
    ::shutdown(fd, SHUT_WR);
  }
  ::close(fd);
  return sent;
}

}  // namespace

// ---- Programs -------------------------------------------------------------------

bool RunProgramAndCaptureOutput(const std::string& aExecutable, const std::string& aParameters,
                                const std::string& aWorkingFolder, int& aExitCode, std::string& aOutput,
                                const std::string* aStandardInput) {
  // The program's output and error output share this pipe, so aOutput holds both in the order they
  // were written. Both ends are close-on-exec; the child keeps only the copies made by dup2. A
  // return of false means the program was not started, and aExitCode and aOutput are then
  // unchanged.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  int inputFds[2] = {-1, -1};
  if (aStandardInput && ::pipe2(inputFds, O_CLOEXEC) != 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  std::vector<std::string> args{aExecutable};
  for (auto& a : SplitCommandLine(aParameters)) args.push_back(std::move(a));
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so the list has to be complete first; adding to it
  // later could move the strings.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Without a working folder the program runs in the folder of its own file. A bare file name has
  // no such folder, and the child then stays in the current one.
  const std::string folder =
      aWorkingFolder.empty() ? fs::path(aExecutable).parent_path().string() : aWorkingFolder;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (aStandardInput)
    posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The child starts with no blocked signals and default stop signals (a
  // service blocks them for its own loop).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // The executable is taken as a path; PATH is not searched.
  const int error = ::posix_spawn(&pid, aExecutable.c_str(), &actions, &attributes, argv.data(), environ);
  // From here the parent gives up the child's ends of the pipes. If it kept the write end of the
  // output pipe, the read loop below would wait for ever, because end of file comes only when the
  // last writer has closed.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeFds[1]);
  if (aStandardInput) ::close(inputFds[0]);
  if (error != 0) {
    ::close(pipeFds[0]);
    if (aStandardInput) ::close(inputFds[1]);
    return false;
  }
  std::thread writer;
  if (aStandardInput) {
    // The input is written by a thread of its own, so that a program that
    // writes much before it reads cannot block both sides.
    writer = std::thread([fd = inputFds[1], text = *aStandardInput] {
      // A program that ends without reading gives EPIPE here, not SIGPIPE.
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      // The signal for a broken pipe goes to the thread that writes, so blocking it here leaves
      // the rest of the process untouched.
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      const char* data = text.data();
      size_t left = text.size();
      // write may accept only part of the text, so the loop advances by what was taken. Closing
      // the pipe afterwards tells the program that its input has ended.
      while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data += n;
        left -= static_cast<size_t>(n);
      }
      ::close(fd);
    });
  }
  std::string output;
  char block[2048];
  // Reads to the end of the output before waiting for the process. Waiting first could hang: a
  // program that fills the pipe stops until somebody reads, and so would not exit.
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(block, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Joined before the return, because destroying a thread that is still joinable ends the whole
  // process.
  if (writer.joinable()) writer.join();
  // A program ended by a signal gets 128 plus the signal number, as in a shell: SIGKILL, number 9,
  // gives 137.
  aExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  aOutput = std::move(output);
  return true;
}

// ---- Processes ------------------------------------------------------------------

std::vector<pid_t> FindProcessesByFileName(const std::string& aFileName) {
  std::vector<pid_t> result;
  const std::string name = fs::path(aFileName).filename().string();
  // A path names one program file; a bare name any program of that name.
  std::error_code ec;
  const bool byPath = aFileName.find('/') != std::string::npos;
  // The links in /proc hold resolved paths, so the wanted path is resolved too before the two are
  // compared as text. The weak form also accepts a file that no longer exists.
  const std::string path = byPath ? fs::weakly_canonical(aFileName, ec).string() : std::string();
  DIR* dir = ::opendir("/proc");
  if (!dir) return result;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only names that are numbers throughout are processes: "self" converts to 0, and "12ab"
    // leaves end on the "a". The calling process is left out, so it cannot end itself through
    // KillProcessByFileName.
    if (pid <= 0 || *end != 0 || pid == self) continue;
    const std::string exePath = ExecutablePath(static_cast<pid_t>(pid));
    // Stays empty when the link cannot be read, as for kernel threads or for processes this user
    // may not inspect; those are skipped below.
    const std::string exe = fs::path(exePath).filename().string();
    const bool matches = byPath ? exePath == path : SameText(exe, name);
    if (!exe.empty() && matches && !IsProcessEnded(static_cast<pid_t>(pid)))
      result.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(dir);
  // readdir promises no order. Sorting makes the lowest pid come first, which is the one
  // KillProcessByFileName takes when it should end just one.
  std::sort(result.begin(), result.end());
  return result;
}

// Counts a zombie as ended, since it runs no more code and only waits for its parent. A stat file
// that cannot be opened also means ended.
bool IsProcessEnded(pid_t aPid) {
  std::ifstream stat("/proc/" + std::to_string(aPid) + "/stat");
  if (!stat) return true;
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The program name stands in parentheses and may contain some itself, so the last ")" counts. In
  // "12 (a) b) S 1" the state is the "S" two places after it.
  const auto paren = text.rfind(')');
  if (paren == std::string::npos || paren + 2 >= text.size()) return true;
  const char state = text[paren + 2];
  return state == 'Z' || state == 'X';
}

// Collects the inode numbers of the sockets the process holds open, then looks them up in the
// system's table of local sockets, because the entries under fd carry no path. The result is empty
// when the folder cannot be read.
std::vector<std::string> ListeningLocalSockets(pid_t aPid) {
  std::set<std::string> inodes;
  const std::string fdFolder = "/proc/" + std::to_string(aPid) + "/fd";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fdFolder, ec)) {
    std::string target;
    // The link reads like "socket:[12345]": 14 characters, so 5 digits are taken from index 8.
    if (ReadLink(entry.path().string(), target) && target.starts_with("socket:[") && target.back() == ']')
      inodes.insert(target.substr(8, target.size() - 9));
  }
  std::vector<std::string> paths;
  if (inodes.empty()) return paths;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // header
  constexpr unsigned long kAcceptCon = 0x10000;
  while (std::getline(table, line)) {
    std::istringstream in(line);
    std::string num, refCount, protocol, flags, type, state, inode, path;
    if (!(in >> num >> refCount >> protocol >> flags >> type >> state >> inode)) continue;
    // Reads the rest of the line as one piece, so a path with blanks stays whole.
    std::getline(in >> std::ws, path);
    // A leading "@" marks an abstract socket, which has no file and could not be reached by the
    // plain path that SendCloseRequest uses.
    if (path.empty() || path[0] == '@' || !inodes.count(inode)) continue;
    // Keeps only sockets that accept connections. The column is hexadecimal: "00010000" passes,
    // "00000000" does not.
    if ((std::strtoul(flags.c_str(), nullptr, 16) & kAcceptCon) == 0) continue;
    paths.push_back(path);
  }
  return paths;
}

// Ends the process in up to three steps, each with its own waiting time: a close request on its
// sockets, SIGTERM, then SIGKILL. True is returned only after the process was seen to have ended.
bool TerminateAndConfirm(pid_t aPid, const TProcessEndTimeouts& aTimeouts) {
  if (IsProcessEnded(aPid)) return true;
  bool asked = false;
  // The call stands before "|| asked", so the remaining sockets are still tried after one has
  // accepted the request.
  for (const auto& socket : ListeningLocalSockets(aPid)) asked = SendCloseRequest(socket) || asked;
  if (asked && WaitForProcessEnd(aPid, aTimeouts.closeWaitMs)) return true;
  // ESRCH means the process went away in the meantime, which the next wait confirms; another
  // error, such as a missing permission, gives up.
  if (::kill(aPid, SIGTERM) != 0 && errno != ESRCH) return false;
  if (WaitForProcessEnd(aPid, aTimeouts.termWaitMs)) return true;
  if (::kill(aPid, SIGKILL) != 0 && errno != ESRCH) return false;
  return WaitForProcessEnd(aPid, aTimeouts.killWaitMs);
}

bool KillProcessByFileName(const std::string& aFileName, bool aKillAll,
                           const TProcessEndTimeouts& aTimeouts) {
  if (aFileName.empty()) RaiseError("Invalid filename in KillProcessByFileName!");
  std::set<pid_t> ended;
  for (;;) {
    // Searches again in each round, so with aKillAll a process started in the meantime is ended as
    // well.
    std::vector<pid_t> found = FindProcessesByFileName(aFileName);
    // A zombie that is not yet reaped still shows its pid: skip the ended ones.
    std::erase_if(found, [&](pid_t p) { return ended.count(p) != 0; });
    // Finding nothing to end counts as success, also in the first round.
    if (found.empty()) return true;
    if (!TerminateAndConfirm(found.front(), aTimeouts)) return false;
    ended.insert(found.front());
    if (!aKillAll) return true;
  }
}

bool KillBovarisProcesses(const std::string& aInstallFolder) {
  // Without a folder a bare name is searched, which matches the program in whatever folder it was
  // installed; with a folder only that one file matches.
  if (aInstallFolder.empty()) return KillProcessByFileName(kDesktopExecutableName, true);
  return KillProcessByFileName(IncludeTrailingSlash(aInstallFolder) + kDesktopExecutableName, true);
}

// ---- Firebird root --------------------------------------------------------------

std::string GetFirebirdRootFolder() {
  std::string root;
  // A variable holding only blanks counts as unset. With " /opt/fb3/ " the result is "/opt/fb3/",
  // and "/opt/fb3" gets its slash at the end.
  if (const char* value = std::getenv("FIREBIRD"); value) root = Trim(value);
  if (root.empty()) root = Trim(DefaultFirebirdRoot());
  if (root.empty()) RaiseError("Calea serverului Firebird nu a putut fi extrasa din registri!");
  if (root.back() != '/') root += '/';
  return root;
}

// ---- Replacing files ------------------------------------------------------------

std::string ResolveTargetPath(const std::string& aTarget, TApplicationTYPEOF aKind) {
  // For a service aTarget is the service's name, and its program file has to be looked up; for the
  // other kinds it is already the path.
  return aKind == TApplicationTYPEOF::appService ? ServiceFileName(aTarget) : aTarget;
}

std::string GetTargetDisplayName(const std::string& aTarget, TApplicationTYPEOF aKind) {
  return fs::path(ResolveTargetPath(aTarget, aKind)).filename().string();
}

// Installs aSource only when its version differs from the installed one and the installed one is
// not greater. Both skipped cases return normally, so a return does not tell the caller whether a
// file was replaced.
void UpgradeApplication(const std::string& aTarget, const std::string& aSource, TApplicationTYPEOF aKind) {
  try {
    if (aTarget.empty()) RaiseError("Invalid target name!");
    if (aSource.empty()) RaiseError("Invalid source file name!");
    std::error_code ec;
    if (!fs::exists(aSource, ec)) RaiseError(FormatMsg("Source file %s does not exist on disk!", {aSource}));
    const std::string path = ResolveTargetPath(aTarget, aKind);
    const std::string display = fs::path(path).filename().string();
    // A target that is not there yet takes part in the comparison as version 0.0.0.0.
    const std::string installed = fs::exists(path, ec) ? GetAppVersion(path) : "0.0.0.0";
    const std::string available = GetAppVersion(aSource);
    if (installed == available) {
      updatelog::Info(FormatMsg("%s already at highest version %s", {display, installed}));
      return;
    }
    if (IsVersionGreater(installed, available)) {
      updatelog::Warning(
          FormatMsg("%s version %s is greater than available %s", {display, installed, available}));
      return;
    }
    ReplaceTargetFile(aTarget, aSource, aKind);
  } catch (const std::exception& e) {
    updatelog::Error("Error in UpgradeApplication");
    updatelog::Error(e.what());
    // Passed on after logging, so the caller still learns of the failure.
    throw;
  }
}

namespace {

// Shared between ReplaceTargetFile, which sets the flag when it has replaced this process's own
// service, and IssuePendingOwnServiceRestart, which clears it.
struct TOwnService {
  std::mutex mutex;
  std::string name;
  bool restartPending = false;
};

TOwnService& OwnService() {
  static TOwnService own;
  return own;
}

}  // namespace

void SetOwnServiceName(const std::string& aServiceName) {
  std::lock_guard lock(OwnService().mutex);
  OwnService().name = aServiceName;
}

const std::string& OwnServiceName() { return OwnService().name; }

bool IsOwnServiceRestartPending() {
  std::lock_guard lock(OwnService().mutex);
  return OwnService().restartPending;
}

// True means that a restart was pending, not that it succeeded: a failed request is only logged.
bool IssuePendingOwnServiceRestart() {
  std::string name;
  {
    // The lock covers just the flag and the name, and is released before the call to the service
    // manager.
    std::lock_guard lock(OwnService().mutex);
    if (!OwnService().restartPending) return false;
    // Cleared before the request goes out, so a second caller cannot issue it again. A request
    // that fails is therefore not repeated by a later call.
    OwnService().restartPending = false;
    name = OwnService().name;
  }
  try {
    ServiceManager().RequestRestart(name);
    updatelog::Info(FormatMsg("Service %s restart requested (after the upgrade).", {name}));
  } catch (const std::exception& e) {
    updatelog::Warning(FormatMsg("Service Start failed for %s: %s", {name, e.what()}));
  }
  return true;
}

// Swaps the file without comparing versions, then restarts the service if the target is one.
// Problems with the files raise an error; trouble with stopping or starting the service is only
// logged, and the new file stays.
void ReplaceTargetFile(const std::string& aTarget, const std::string& aSource, TApplicationTYPEOF aKind) {
  if (aTarget.empty()) RaiseError("Invalid target name!");
  if (aSource.empty()) RaiseError("Invalid source file!");
  std::error_code ec;
  if (!fs::exists(aSource, ec)) RaiseError(FormatMsg("Source file %s not found!", {aSource}));
  const std::string path = ResolveTargetPath(aTarget, aKind);
  const std::string display = fs::path(path).filename().string();
  const std::string oldFile = GetUpgradeOldFileName(path);

  // The copy kept by an earlier upgrade goes first. If it cannot be deleted, the function stops
  // while the installed file is still untouched.
  if (fs::exists(oldFile, ec)) {
    fs::remove(oldFile, ec);
    if (ec) RaiseError("Cannot delete " + oldFile + ": " + ec.message());
  }
  const bool hadInstalled = fs::exists(path, ec);
  if (hadInstalled) {
    // Renaming works while the file is a running program or a loaded library.
    fs::rename(path, oldFile, ec);
    if (ec) RaiseError("Cannot rename " + path + ": " + ec.message());
  }
  // The old name is free now, so the copy becomes a new file, while a running program keeps using
  // the renamed one.
  fs::copy_file(aSource, path, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    const std::string reason = ec.message();
    updatelog::Error(FormatMsg("Copy failed for %s: %s", {display, reason}));
    // The installed program stays as it was.
    std::error_code ignored;
    // A partly written copy has to go before the old file takes its name back. Errors here are
    // ignored so that the reason of the failed copy is the one reported.
    fs::remove(path, ignored);
    if (hadInstalled) fs::rename(oldFile, path, ignored);
    RaiseError(FormatMsg("Copy failed for %s: %s", {display, reason}));
  }
  updatelog::Info(FormatMsg("Updated %s to version %s", {display, GetAppVersion(path)}));

  if (aKind != TApplicationTYPEOF::appService) return;
  {
    std::lock_guard lock(OwnService().mutex);
    // Stopping the service this code runs in would end the update halfway, so only the flag is
    // set.
    if (!OwnService().name.empty() && OwnService().name == aTarget) {
      OwnService().restartPending = true;
      updatelog::Info(FormatMsg("Service %s will be restarted at the end of the update.", {display}));
      return;
    }
  }
  std::string message;
  // A service that cannot be stopped is not started either.
  if (!SafeServiceStop(aTarget, message)) {
    updatelog::Warning(
        FormatMsg("Service %s cannot be stopped for restarting (after the upgrade)!", {display}));
    return;
  }
  updatelog::Info(FormatMsg("Service %s stopped for restarting (after the upgrade).", {display}));
  if (SafeServiceStart(aTarget, message)) {
    updatelog::Info(FormatMsg("Service %s started (after the upgrade).", {display}));
  } else {
    updatelog::Warning(
        FormatMsg("Service %s cannot be started for restarting (after the upgrade)!", {display}));
    updatelog::Warning(FormatMsg("Service Start failed for %s: %s", {aTarget, message}));
  }
}

}  // namespace bovaris
