// TNorvaService: the service shell of the suite's services. The program runs
// in the foreground under systemd: Run starts the server, calls the work step
// once a second and stops the server on SIGTERM (or SIGINT, SIGHUP, or
// RequestStop). One process per service instance: a lock file held with
// flock refuses a second start. Install / Uninstall write and remove the
// systemd unit named after the unique service name.
#pragma once

#include <atomic>
#include <string>

namespace bovaris {

// The folder of the unit files: $BOVARIS_SYSTEMD_UNIT_DIR when set, else
// "/etc/systemd/system/" (with a trailing "/").
std::string GetSystemdUnitFolder();
// The folder of the services' lock files: $BOVARIS_LOCK_DIR when set, else
// "/run/lock/" when writable, else $XDG_RUNTIME_DIR, else the data root
// (with a trailing "/"; created when missing).
std::string GetServiceLockFolder();

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread, so that every
// thread started afterwards leaves them to the service loop. Call first in
// main(), before any thread exists.
void BlockServiceStopSignals();

class TNorvaService {
 public:
  TNorvaService() = default;
  virtual ~TNorvaService();
  TNorvaService(const TNorvaService&) = delete;
  TNorvaService& operator=(const TNorvaService&) = delete;

  virtual std::string ClassName() const { return "TNorvaService"; }

  // The service name ("<base name>_<instance>"; "Invalid IDINSTANCE!" below
  // 1) and the base name of the running application.
  std::string SERVICE_UNIQUE_NAME() const;
  std::string SERVICE_DISPLAY_NAME() const;
  // Name and display name taken at creation (ServiceCreate).
  const std::string& Name() const { return fName; }
  const std::string& DisplayName() const { return fDisplayName; }

  // ServiceCreate: takes the names; raises "Invalid IDINSTANCE!" for an
  // instance below 1.
  void ServiceCreate();

  // Runs the service until a stop request: takes the instance lock, starts
  // the server, runs the execute loop, stops the server. Returns the process
  // exit code: 0 after a clean stop, 1 when the instance is already running
  // or the start failed (the reason is logged and written to stderr).
  int Run();
  // Asks the execute loop to end at its next turn (any thread).
  void RequestStop();
  bool IsRunning() const { return fRunning; }

  // Writes "<unit folder><Name>.service" for this executable (0 on success,
  // 1 with a message on stderr). Uninstall removes it.
  int Install();
  int Uninstall();
  // The unit file's text for the executable.
  std::string UnitFileText(const std::string& aExecutable) const;
  std::string UnitFileName() const;

 protected:
  virtual void ServiceDoWork() {}
  virtual void StartServer() {}
  virtual void StopServer() {}
  // The text a second start of the same instance reports.
  virtual std::string AlreadyRunningText() const;

 private:
  void ServiceStart();
  void ServiceStop();
  void ServiceExecute();
  void WriteServiceInfo(std::string& aUnitText) const;

  std::string fName;
  std::string fDisplayName;
  std::atomic<bool> fStopRequested{false};
  std::atomic<bool> fRunning{false};
};

}  // namespace bovaris
