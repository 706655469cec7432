// Control of the suite's services through one interface: the systemd
// implementation for the machine and an in-memory double for tests. The
// helpers on top (start and stop with waiting, the safe variants, the
// service's executable) use the process-wide manager.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace bovaris {

inline constexpr int SERVICE_STOPPED = 1;
inline constexpr int SERVICE_START_PENDING = 2;
inline constexpr int SERVICE_STOP_PENDING = 3;
inline constexpr int SERVICE_RUNNING = 4;

class IServiceManager {
 public:
  virtual ~IServiceManager() = default;
  // The current state; "QueryServiceStatus failed: <code>" when the service
  // is unknown or cannot be asked.
  virtual int QueryState(const std::string& aServiceName) = 0;
  // The configured command (executable, possibly quoted, and arguments);
  // "QueryServiceConfig failed: <code>".
  virtual std::string GetServiceConfig(const std::string& aServiceName) = 0;
  // Sends the start / stop request without waiting; "StartService failed:
  // <code>" / "StopService failed: <code>".
  virtual void RequestStart(const std::string& aServiceName) = 0;
  virtual void RequestStop(const std::string& aServiceName) = 0;
  // Sends one restart request (stop, then start, carried out by the manager
  // even when the stop ends the caller); "StartService failed: <code>".
  virtual void RequestRestart(const std::string& aServiceName) = 0;
};

// systemd: "<name>.service" units through systemctl. The code in the error
// texts is systemctl's exit code (4: no such unit).
class TSystemdServiceManager : public IServiceManager {
 public:
  int QueryState(const std::string& aServiceName) override;
  std::string GetServiceConfig(const std::string& aServiceName) override;
  void RequestStart(const std::string& aServiceName) override;
  void RequestStop(const std::string& aServiceName) override;
  void RequestRestart(const std::string& aServiceName) override;
};

// Readers of `systemctl show` output ("Key=Value" lines): the state from
// LoadState and ActiveState (-1 when the unit is not loaded), and the
// executable of ExecStart ("" when there is none).
int SystemdStateFromShow(const std::string& aOutput);
std::string SystemdExecPathFromShow(const std::string& aOutput);

// The test double: services held in memory. A start or stop request moves
// the service to the pending state and reaches the final one after
// `pendingQueries` state queries (never while `stuck` is set).
class TMemoryServiceManager : public IServiceManager {
 public:
  struct TService {
    int state = SERVICE_STOPPED;
    std::string command;
    int pendingQueries = 1;
    bool stuck = false;
    int startRequests = 0;
    int stopRequests = 0;
    int restartRequests = 0;
    int target = 0;
    int queriesLeft = 0;
  };
  void Add(const std::string& aName, const std::string& aCommand, int aState = SERVICE_STOPPED);
  TService Get(const std::string& aName) const;
  void SetStuck(const std::string& aName, bool aStuck);

  int QueryState(const std::string& aServiceName) override;
  std::string GetServiceConfig(const std::string& aServiceName) override;
  void RequestStart(const std::string& aServiceName) override;
  void RequestStop(const std::string& aServiceName) override;
  // Counted; the service ends up running.
  void RequestRestart(const std::string& aServiceName) override;

 private:
  TService& Find(const std::string& aName, const char* aFailure);
  mutable std::mutex fMutex;
  std::map<std::string, TService> fServices;
};

// The process-wide manager (systemd unless replaced).
IServiceManager& ServiceManager();
void SetServiceManager(std::shared_ptr<IServiceManager> aManager);

int QueryServiceState(const std::string& aServiceName);
bool IsServiceInstalled(const std::string& aServiceName);
bool IsServiceRunning(const std::string& aServiceName);
bool IsServiceStopped(const std::string& aServiceName);
std::string GetServiceConfig(const std::string& aServiceName);
// The executable of the configured command without its enclosing quotes (a
// quoted path followed by arguments gives the path); errors are raised again
// as "ServiceFileName failed: <message>".
std::string ServiceFileName(const std::string& aServiceName);
// Polls the state every 200 ms; true once it is aState, false after the time-out.
bool WaitForServiceState(const std::string& aServiceName, int aState, int aTimeoutMs);
// True, or "StartService timeout waiting for SERVICE_RUNNING" /
// "StopService timeout waiting for SERVICE_STOPPED"; a running service gets
// no start request, a stopped one no stop request.
bool StartServiceAndWait(const std::string& aServiceName, int aTimeoutMs);
bool StopServiceAndWait(const std::string& aServiceName, int aTimeoutMs);
// Never raise: false with the error text in aMessage. Start refuses a
// service that is not installed ("SafeServiceStart failed: service not installed").
bool SafeServiceStart(const std::string& aServiceName, std::string& aMessage);
bool SafeServiceStop(const std::string& aServiceName, std::string& aMessage);

}  // namespace bovaris
