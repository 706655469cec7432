/*
 * Turns start, stop, restart and state requests for named services into calls on one replaceable
 * manager and waits for the results. The systemd manager runs systemctl through
 * RunProgramAndCaptureOutput and reads state and executable from its "Key=Value" output; the
 * in-memory one moves its services along as their state is queried. The free functions at the end
 * reach whichever manager ManagerSlot holds. Requests return before the service has changed state,
 * so a caller that needs the final state has to poll afterwards, as StartServiceAndWait and
 * StopServiceAndWait do. Failures travel as exceptions up to the safe variants, which turn them
 * into a message.
 */
#include "update/service_control.h"

#include <chrono>
#include <exception>
#include <sstream>
#include <thread>

#include "core/text/types.h"
#include "update/platform.h"

namespace bovaris {

namespace {

constexpr std::chrono::milliseconds kPollInterval{200};
constexpr int kSafeTimeoutMs = 5000;
constexpr int kNoSuchUnit = 4;  // systemctl's exit code for an unknown unit

// A name that already ends in ".service" is kept, so callers may pass either form.
std::string UnitName(const std::string& serviceName) {
  return serviceName.ends_with(".service") ? serviceName : serviceName + ".service";
}

// systemctl with the arguments; the exit code, the output in aOutput.
int Systemctl(const std::vector<std::string>& args, std::string& aOutput) {
  std::string parameters;
  // Each argument is quoted because RunProgramAndCaptureOutput splits at blanks; a service name
  // with a blank stays one argument.
  for (const auto& a : args) {
    if (!parameters.empty()) parameters += ' ';
    parameters += '"' + a + '"';
  }
  int exitCode = -1;
  for (const char* path : {"/usr/bin/systemctl", "/bin/systemctl"}) {
    // The second path is tried only when the first cannot be started. A systemctl that ran and
    // failed ends the loop with its own exit code; -1 means that neither started.
    if (RunProgramAndCaptureOutput(path, parameters, "/", exitCode, aOutput)) return exitCode;
  }
  aOutput.clear();
  return -1;
}

// "Key=Value" lines of `systemctl show`.
std::string ShowProperty(const std::string& output, const std::string& key) {
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    // The "=" is part of the match, so "ExecStart" does not pick up an "ExecStartPre=" line. A
    // missing key and an empty value both give "".
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

// Created at first use and returned by reference, so that SetServiceManager can replace the
// pointer in place.
std::shared_ptr<IServiceManager>& ManagerSlot() {
  static std::shared_ptr<IServiceManager> manager = std::make_shared<TSystemdServiceManager>();
  return manager;
}

}  // namespace

// ---- systemd --------------------------------------------------------------------

int SystemdStateFromShow(const std::string& aOutput) {
  // Checked first because systemd reports an unknown unit as inactive, which would otherwise read
  // as a stopped service.
  if (ShowProperty(aOutput, "LoadState") != "loaded") return -1;
  const std::string active = ShowProperty(aOutput, "ActiveState");
  if (active == "active" || active == "reloading") return SERVICE_RUNNING;
  if (active == "activating") return SERVICE_START_PENDING;
  if (active == "deactivating") return SERVICE_STOP_PENDING;
  // Everything else counts as stopped, "inactive" as well as "failed".
  return SERVICE_STOPPED;
}

std::string SystemdExecPathFromShow(const std::string& aOutput) {
  // ExecStart={ path=/opt/x/prog ; argv[]=/opt/x/prog a b ; ... }
  const std::string exec = ShowProperty(aOutput, "ExecStart");
  const auto pathPos = exec.find("path=");
  if (pathPos == std::string::npos) return {};
  const auto start = pathPos + 5;
  // The end mark is " ;" rather than a blank, so a path containing blanks is kept whole. The
  // example above gives "/opt/x/prog".
  const auto end = exec.find(" ;", start);
  return exec.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int TSystemdServiceManager::QueryState(const std::string& aServiceName) {
  std::string output;
  const int code = Systemctl({"show", "--property=LoadState,ActiveState", UnitName(aServiceName)}, output);
  if (code != 0) RaiseError("QueryServiceStatus failed: " + std::to_string(code));
  const int state = SystemdStateFromShow(output);
  // systemctl show exits with 0 even for an unknown unit, so that case is recognised by its load
  // state and reported with the code for it.
  if (state < 0) RaiseError("QueryServiceStatus failed: " + std::to_string(kNoSuchUnit));
  return state;
}

std::string TSystemdServiceManager::GetServiceConfig(const std::string& aServiceName) {
  std::string output;
  const int code = Systemctl({"show", "--property=LoadState,ExecStart", UnitName(aServiceName)}, output);
  if (code != 0) RaiseError("QueryServiceConfig failed: " + std::to_string(code));
  if (ShowProperty(output, "LoadState") != "loaded")
    RaiseError("QueryServiceConfig failed: " + std::to_string(kNoSuchUnit));
  const std::string path = SystemdExecPathFromShow(output);
  if (path.empty()) RaiseError("QueryServiceConfig failed: zero buffer length");
  // Only the executable is returned, without the unit's arguments; the quotes let ServiceFileName
  // find where the path ends.
  return '"' + path + '"';
}

void TSystemdServiceManager::RequestStart(const std::string& aServiceName) {
  std::string output;
  // With --no-block systemctl returns once the job is queued, so exit code 0 does not yet mean
  // that the service runs.
  const int code = Systemctl({"start", "--no-block", UnitName(aServiceName)}, output);
  if (code != 0) RaiseError("StartService failed: " + std::to_string(code));
}

void TSystemdServiceManager::RequestRestart(const std::string& aServiceName) {
  std::string output;
  // One job of the service manager: it goes on after this process ends.
  const int code = Systemctl({"restart", "--no-block", UnitName(aServiceName)}, output);
  if (code != 0) RaiseError("StartService failed: " + std::to_string(code));
}

void TSystemdServiceManager::RequestStop(const std::string& aServiceName) {
  std::string output;
  const int code = Systemctl({"stop", "--no-block", UnitName(aServiceName)}, output);
  if (code != 0) RaiseError("StopService failed: " + std::to_string(code));
}

// ---- In-memory double -----------------------------------------------------------

void TMemoryServiceManager::Add(const std::string& aName, const std::string& aCommand, int aState) {
  std::lock_guard lock(fMutex);
  TService s;
  s.state = aState;
  s.command = aCommand;
  // An existing entry of that name is replaced whole, its request counters included.
  fServices[aName] = s;
}

// Returns a copy taken under the lock. An unknown name gives a default, stopped service instead of
// an error.
TMemoryServiceManager::TService TMemoryServiceManager::Get(const std::string& aName) const {
  std::lock_guard lock(fMutex);
  const auto it = fServices.find(aName);
  return it == fServices.end() ? TService{} : it->second;
}

void TMemoryServiceManager::SetStuck(const std::string& aName, bool aStuck) {
  std::lock_guard lock(fMutex);
  Find(aName, "QueryServiceStatus failed: ").stuck = aStuck;
}

// Takes no lock itself: callers already hold fMutex, which is not recursive, and may use the
// reference only while they hold it.
TMemoryServiceManager::TService& TMemoryServiceManager::Find(const std::string& aName, const char* aFailure) {
  const auto it = fServices.find(aName);
  if (it == fServices.end()) RaiseError(std::string(aFailure) + "1060");
  return it->second;
}

int TMemoryServiceManager::QueryState(const std::string& aServiceName) {
  std::lock_guard lock(fMutex);
  TService& s = Find(aServiceName, "QueryServiceStatus failed: ");
  // A target of 0 means no change is under way. With pendingQueries 3, two queries return the
  // pending state and the third the final one. While stuck, the countdown stands still and resumes
  // once the flag is cleared.
  if (s.target != 0 && !s.stuck && --s.queriesLeft <= 0) {
    s.state = s.target;
    s.target = 0;
  }
  return s.state;
}

std::string TMemoryServiceManager::GetServiceConfig(const std::string& aServiceName) {
  std::lock_guard lock(fMutex);
  return Find(aServiceName, "QueryServiceConfig failed: ").command;
}

void TMemoryServiceManager::RequestRestart(const std::string& aServiceName) {
  std::lock_guard lock(fMutex);
  TService& s = Find(aServiceName, "StartService failed: ");
  ++s.restartRequests;
  // Goes straight to start pending whatever the state was, replacing a stop still under way.
  s.state = SERVICE_START_PENDING;
  s.target = SERVICE_RUNNING;
  s.queriesLeft = s.pendingQueries;
}

void TMemoryServiceManager::RequestStart(const std::string& aServiceName) {
  std::lock_guard lock(fMutex);
  TService& s = Find(aServiceName, "StartService failed: ");
  // Counted before the early return, so requests to a running service show up too.
  ++s.startRequests;
  if (s.state == SERVICE_RUNNING) return;
  s.state = SERVICE_START_PENDING;
  s.target = SERVICE_RUNNING;
  s.queriesLeft = s.pendingQueries;
}

void TMemoryServiceManager::RequestStop(const std::string& aServiceName) {
  std::lock_guard lock(fMutex);
  TService& s = Find(aServiceName, "StopService failed: ");
  ++s.stopRequests;
  if (s.state == SERVICE_STOPPED) return;
  s.state = SERVICE_STOP_PENDING;
  s.target = SERVICE_STOPPED;
  s.queriesLeft = s.pendingQueries;
}

// ---- Helpers --------------------------------------------------------------------

IServiceManager& ServiceManager() { return *ManagerSlot(); }

void SetServiceManager(std::shared_ptr<IServiceManager> aManager) {
  // A null pointer brings back the systemd manager. References obtained earlier from
  // ServiceManager() stay valid only while someone else still owns the old manager.
  ManagerSlot() = aManager ? std::move(aManager) : std::make_shared<TSystemdServiceManager>();
}

int QueryServiceState(const std::string& aServiceName) { return ServiceManager().QueryState(aServiceName); }

// Any failed query counts as not installed, also when systemctl itself could not be run.
bool IsServiceInstalled(const std::string& aServiceName) {
  try {
    QueryServiceState(aServiceName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsServiceRunning(const std::string& aServiceName) {
  // The first query turns an unknown service into false, the second reads the state. With the
  // in-memory manager one call therefore uses up two pending queries.
  return IsServiceInstalled(aServiceName) && QueryServiceState(aServiceName) == SERVICE_RUNNING;
}

bool IsServiceStopped(const std::string& aServiceName) {
  return IsServiceInstalled(aServiceName) && QueryServiceState(aServiceName) == SERVICE_STOPPED;
}

std::string GetServiceConfig(const std::string& aServiceName) {
  return ServiceManager().GetServiceConfig(aServiceName);
}

std::string ServiceFileName(const std::string& aServiceName) {
  try {
    std::string command = Trim(GetServiceConfig(aServiceName));
    if (!command.empty() && command.front() == '"') {
      const auto close = command.find('"', 1);
      // For "/a/b" -x the closing quote is at index 5, so 4 characters from index 1 give /a/b. An
      // unquoted command is returned whole, arguments included.
      return command.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return command;
  } catch (const std::exception& e) {
    RaiseError(std::string("ServiceFileName failed: ") + e.what());
  }
}

bool WaitForServiceState(const std::string& aServiceName, int aState, int aTimeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // The state is read before the time is checked, so a time-out of 0 still gets one query. With
    // 500 ms the queries fall at about 0, 200, 400 and 600 ms, and the last one ends the wait. A
    // failing query raises out of the loop.
    if (QueryServiceState(aServiceName) == aState) return true;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed >= std::chrono::milliseconds(aTimeoutMs)) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool StartServiceAndWait(const std::string& aServiceName, int aTimeoutMs) {
  // A service in a pending state gets the request as well. If it then fails to start, the wait
  // still lasts the full time-out, because only SERVICE_RUNNING ends it early.
  if (QueryServiceState(aServiceName) != SERVICE_RUNNING) ServiceManager().RequestStart(aServiceName);
  if (!WaitForServiceState(aServiceName, SERVICE_RUNNING, aTimeoutMs))
    RaiseError("StartService timeout waiting for SERVICE_RUNNING");
  return true;
}

bool StopServiceAndWait(const std::string& aServiceName, int aTimeoutMs) {
  if (QueryServiceState(aServiceName) != SERVICE_STOPPED) ServiceManager().RequestStop(aServiceName);
  if (!WaitForServiceState(aServiceName, SERVICE_STOPPED, aTimeoutMs))
    RaiseError("StopService timeout waiting for SERVICE_STOPPED");
  return true;
}

bool SafeServiceStart(const std::string& aServiceName, std::string& aMessage) {
  try {
    if (IsServiceRunning(aServiceName)) return true;
    // IsServiceRunning is false for a stopped and for a missing service alike; this check tells
    // them apart and gives the clearer message.
    if (!IsServiceInstalled(aServiceName)) RaiseError("SafeServiceStart failed: service not installed");
    return StartServiceAndWait(aServiceName, kSafeTimeoutMs);
  } catch (const std::exception& e) {
    aMessage = e.what();
    return false;
  }
}

bool SafeServiceStop(const std::string& aServiceName, std::string& aMessage) {
  try {
    if (IsServiceStopped(aServiceName)) return true;
    // A missing service gets here too; the state query inside raises, and the caller receives
    // false with that text. On success aMessage is left unchanged.
    return StopServiceAndWait(aServiceName, kSafeTimeoutMs);
  } catch (const std::exception& e) {
    aMessage = e.what();
    return false;
  }
}

}  // namespace bovaris
