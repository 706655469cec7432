/*
 * Runs a process as a foreground service guarded by a lock file, and writes or removes the systemd
 * unit that launches it. A run takes the lock, calls the start hook, loops over the work step and
 * calls the stop hook; the lock outlasts the stop hook. The loop ends through one flag, set by a
 * caller or by a stop signal that the loop collects itself, so those signals must be blocked
 * before other threads start. Lock file and unit file are named after the same service name, which
 * is taken on demand when still empty.
 */
#include "services/shell/norva_service.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>

#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/settings/program_runners.h"
#include "core/text/core_functions.h"
#include "core/text/data_root.h"
#include "core/text/types.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultUnitFolder = "/etc/systemd/system/";
constexpr TOPERATION_TYPEOF kServiceLogOperation = 11;

// An empty folder stays empty instead of turning into the root. "/tmp/units" becomes
// "/tmp/units/", and "/tmp/units/" stays as it is.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Blocking and waiting share this one set, because sigtimedwait can collect a signal reliably only
// while it is blocked.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

// A value of a unit file between double quotes: backslashes and quotes
// escaped, "%" doubled (systemd specifiers).
std::string QuoteUnitValue(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    // The extra character goes in front and the original follows, so a"b%c comes out as "a\"b%%c".
    if (c == '\\' || c == '"')
      out += '\\';
    else if (c == '%')
      out += '%';
    out += c;
  }
  return out + "\"";
}

// A value written as it is, with "%" doubled.
std::string EscapeSpecifiers(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

// An empty variable counts as unset, exactly as in GetSystemdUnitFolder. The two tests must agree,
// or systemctl would be called for units written to another folder.
bool IsDefaultUnitFolder() {
  const char* dir = std::getenv("BOVARIS_SYSTEMD_UNIT_DIR");
  return !dir || !*dir;
}

// systemctl with the arguments, when the units go to the system's folder; a
// failure is reported, not raised.
void RunSystemctl(const std::vector<std::string>& args) {
  if (!IsDefaultUnitFolder()) return;
  std::vector<std::string> command{"systemctl"};
  command.insert(command.end(), args.begin(), args.end());
  const SpawnResult spawned = SpawnProgram(command, "", true);
  int status = 0;
  // The order of the tests matters: the pid counts only after a spawn without error, and the
  // status only after a successful wait. The message relies on at least one argument being passed.
  if (spawned.error != 0 || !WaitForProgram(spawned.pid, status) || ProgramExitCode(status) != 0)
    std::cerr << "systemctl " << args.front() << " failed" << std::endl;
}

// Holds the instance lock for the life of the object.
class TInstanceLock {
 public:
  explicit TInstanceLock(const std::string& path) {
    // O_CLOEXEC keeps programs started through exec from inheriting the descriptor; an inherited
    // copy would keep the lock held after this process has gone.
    fFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fFd < 0) RaiseError("Cannot open the lock file " + path + ": " + std::strerror(errno));
    // LOCK_NB returns at once instead of waiting for the holder. EWOULDBLOCK means another holder
    // exists and leaves Held() false, while other errors raise.
    if (::flock(fFd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, because close may overwrite errno.
      const int error = errno;
      ::close(fFd);
      fFd = -1;
      if (error != EWOULDBLOCK) RaiseError("Cannot lock " + path + ": " + std::strerror(error));
    }
  }
  ~TInstanceLock() {
    // Closing the descriptor gives up the lock; the file itself stays on disk for the next start.
    if (fFd >= 0) ::close(fFd);
  }
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;
  bool Held() const { return fFd >= 0; }

 private:
  int fFd = -1;
};

}  // namespace

std::string GetSystemdUnitFolder() {
  if (const char* dir = std::getenv("BOVARIS_SYSTEMD_UNIT_DIR"); dir && *dir) return WithSlash(dir);
  return kDefaultUnitFolder;
}

std::string GetServiceLockFolder() { return ResolveLockFolder(); }

void BlockServiceStopSignals() {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TNorvaService::~TNorvaService() { TraceExit(*this, "ServiceDestroy"); }

std::string TNorvaService::SERVICE_UNIQUE_NAME() const {
  return TNorvaCoreInfo::GetInstance().SERVICE_UNIQUE_NAME();
}

std::string TNorvaService::SERVICE_DISPLAY_NAME() const {
  return TNorvaCoreInfo::GetInstance().SERVICE_BASE_NAME();
}

std::string TNorvaService::AlreadyRunningText() const {
  return FormatMsg("Serviciul %S este deja pornit!", {fName});
}

void TNorvaService::ServiceCreate() {
  TraceEnter(*this, "ServiceCreate");
  fName = SERVICE_UNIQUE_NAME();
  fDisplayName = fName;
  TraceExit(*this, "ServiceCreate");
}

// Only sets the flag. The loop tests it between turns, so the current work step and a pause of up
// to one second may pass first.
void TNorvaService::RequestStop() { fStopRequested = true; }

void TNorvaService::ServiceStart() {
  TraceEnter(*this, "ServiceStart");
  TLOG& log = TLOG::GetInstance();
  log.WriteInfoLog(kServiceLogOperation, "Enter Service Start...");
  StartServer();
  log.WriteInfoLog(kServiceLogOperation, "Exit Service Start...");
  TraceExit(*this, "ServiceStart");
}

void TNorvaService::ServiceStop() {
  TraceEnter(*this, "ServiceStop");
  TLOG& log = TLOG::GetInstance();
  log.WriteInfoLog(kServiceLogOperation, "Enter Service Stop...");
  StopServer();
  log.WriteInfoLog(kServiceLogOperation, "Exit Service Stop...");
  TraceExit(*this, "ServiceStop");
}

void TNorvaService::ServiceExecute() {
  TraceEnter(*this, "ServiceExecute");
  const sigset_t set = StopSignals();
  // Repeated here so that the wait below works even if the caller did not block the signals. One
  // that arrives during ServiceDoWork stays pending and is collected by the next wait.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  while (!fStopRequested) {
    ServiceDoWork();
    // The one-second pause doubles as the wait for a stop signal.
    timespec pause{1, 0};
    // Gives the signal number, or -1 when the second runs out, so only a positive result ends the
    // loop.
    const int signal = sigtimedwait(&set, nullptr, &pause);
    if (signal > 0) fStopRequested = true;
  }
  TraceExit(*this, "ServiceExecute");
}

int TNorvaService::Run() {
  if (fName.empty()) ServiceCreate();
  TLOG& log = TLOG::GetInstance();
  // A local object, so the instance stays locked until Run returns, on the failure paths too.
  TInstanceLock lock(GetServiceLockFolder() + fName + ".lock");
  if (!lock.Held()) {
    const std::string text = AlreadyRunningText();
    log.WriteErrorLog(kServiceLogOperation, text);
    std::cerr << text << std::endl;
    return 1;
  }
  // Cleared before the start, not after it: a stop requested while the server is starting is kept,
  // and the loop then ends without a work step.
  fStopRequested = false;
  try {
    ServiceStart();
  } catch (const std::exception& e) {
    log.WriteErrorLog(kServiceLogOperation, e.what());
    std::cerr << e.what() << std::endl;
    return 1;
  }
  fRunning = true;
  ServiceExecute();
  int exitCode = 0;
  try {
    ServiceStop();
  } catch (const std::exception& e) {
    log.WriteErrorLog(kServiceLogOperation, e.what());
    std::cerr << e.what() << std::endl;
    exitCode = 1;
  }
  fRunning = false;
  return exitCode;
}

std::string TNorvaService::UnitFileName() const { return GetSystemdUnitFolder() + fName + ".service"; }

void TNorvaService::WriteServiceInfo(std::string& aUnitText) const {
  const std::string description = SERVICE_DISPLAY_NAME();
  if (description.empty()) RaiseError("Invalid SERVICE_DESCRIPTION!");
  aUnitText += "Description=" + description + "\n";
}

std::string TNorvaService::UnitFileText(const std::string& aExecutable) const {
  std::string text = "[Unit]\n";
  WriteServiceInfo(text);
  text += "After=network-online.target\nWants=network-online.target\n\n";
  text += "[Service]\nType=simple\n";
  // ExecStart is split into words, so the quotes hold a path with spaces together;
  // WorkingDirectory takes one path as it stands. "/opt/my app/svc" gives ExecStart="/opt/my
  // app/svc" and WorkingDirectory=/opt/my app.
  text += "ExecStart=" + QuoteUnitValue(aExecutable) + "\n";
  text += "WorkingDirectory=" + EscapeSpecifiers(fs::path(aExecutable).parent_path().string()) + "\n";
  // The installed service reads the same INI and data root as this run.
  for (const char* name : {"BOVARIS_CONFIG_DIR", "BOVARIS_DATA_ROOT", "FIREBIRD"}) {
    // Unset and empty variables get no line. The quotes enclose the whole NAME=value pair, which
    // keeps a value with spaces in one assignment.
    if (const char* value = std::getenv(name); value && *value)
      text += "Environment=" + QuoteUnitValue(std::string(name) + "=" + value) + "\n";
  }
  // SIGTERM is one of the signals the loop waits for. systemd then allows 600 seconds for the
  // current work step and StopServer before it kills the process.
  text += "KillSignal=SIGTERM\nTimeoutStopSec=600\n\n";
  text += "[Install]\nWantedBy=multi-user.target\n";
  return text;
}

int TNorvaService::Install() {
  TraceEnter(*this, "ServiceBeforeInstall");
  TraceExit(*this, "ServiceBeforeInstall");
  try {
    if (fName.empty()) ServiceCreate();
    std::error_code ec;
    // The kernel's link gives the absolute path of the running program, however it was started.
    const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) RaiseError("Cannot find the program's path: " + ec.message());
    const std::string text = UnitFileText(exe);
    fs::create_directories(GetSystemdUnitFolder(), ec);
    WriteFileAtomically(UnitFileName(), text);
    ::chmod(UnitFileName().c_str(), 0644);
    TraceEnter(*this, "ServiceAfterInstall");
    TraceExit(*this, "ServiceAfterInstall");
    // The reload makes systemd read the new unit before it is enabled. A failure of either call is
    // only reported and leaves the result at 0.
    RunSystemctl({"daemon-reload"});
    RunSystemctl({"enable", fName + ".service"});
    std::cout << UnitFileName() << std::endl;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
}

int TNorvaService::Uninstall() {
  TraceEnter(*this, "ServiceBeforeUninstall");
  TraceExit(*this, "ServiceBeforeUninstall");
  try {
    if (fName.empty()) ServiceCreate();
    const std::string unit = UnitFileName();
    if (!fs::exists(unit)) RaiseError(FormatMsg("Serviciul %S nu este instalat!", {fName}));
    // Disabled while the unit file still exists; the reload after the removal makes systemd forget
    // the definition.
    RunSystemctl({"disable", fName + ".service"});
    fs::remove(unit);
    RunSystemctl({"daemon-reload"});
    TraceEnter(*this, "ServiceAfterUninstall");
    TraceExit(*this, "ServiceAfterUninstall");
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
}

}  // namespace bovaris
