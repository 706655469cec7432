// TCoreManagerGuardian: the guardian service's settings (section
// "CORE_MANAGER_GUARDIAN" of "BovarisCoreManagerGuardian.ini") and the owner
// of its scheduler thread, whose step only logs a placeholder line.
#pragma once

#include <memory>
#include <string>

#include "core/settings/settings_singletons.h"
#include "services/shell/norva_service.h"
#include "services/shell/scheduled_server.h"

namespace bovaris {

// The destructor is declared because the class must stop its own work before its part of the
// object is gone.
class TCoreManagerGuardianThread : public TLoggedSchedulerThread {
 public:
  explicit TCoreManagerGuardianThread(std::shared_ptr<TSchedulerClock> aClock = nullptr);
  ~TCoreManagerGuardianThread() override;
  std::string ClassName() const override { return "TCoreManagerGuardianThread"; }

 protected:
  void InternalDoWork() override;
};

// Each object owns its own thread and server, so several can exist side by side in tests, while
// the program uses only GetInstance.
class TCoreManagerGuardian : public TServiceSettings {
 public:
  using TBaseWithCommands::UpdatePropertyValue;

  explicit TCoreManagerGuardian(std::shared_ptr<TSchedulerClock> aClock = nullptr);
  ~TCoreManagerGuardian() override;
  static TCoreManagerGuardian& GetInstance();

  std::string ClassName() const override { return "TCoreManagerGuardian"; }
  void DefineProperties(TPropertyList& list) override;

  // "CoreManagerGuardian already active!" / "CoreManagerGuardian not active!".
  void StartServer();
  // Also refused after a failed start, since that leaves the server inactive.
  void StopServer();

  const std::string& MANAGED_SERVICE_NAME() const { return fMANAGED_SERVICE_NAME; }
  int INTERVAL_CHECK() const { return fINTERVAL_CHECK; }
  bool ACTIVE() const { return fServer.Active(); }
  // The reference is valid only while this guardian exists.
  TCoreManagerGuardianThread& ThreadGuardian() { return *fThreadGuardian; }

  bool IsCommand(const std::string& aName) override;
  bool IsPropertyCommand(const std::string& aName) override;
  void UpdatePropertyValue(const std::string& aName, const std::string& aValue) override;
  void ExecuteCommand(const std::string& aName) override;
  void OutputUserHelper(bool aForceHeaders) override;

 protected:
  bool InternalLoadSettings() override;
  bool InternalSaveSettings() override;
  void InternalSaveSettingsToLog() override;
  void InternalValidate() override;

 private:
  // Empty until a load finds a name; InternalValidate rejects the empty value.
  std::string fMANAGED_SERVICE_NAME;
  // Holds before the first load and has to agree with kDefaultInterval in the source file, which
  // applies when the key is missing.
  int fINTERVAL_CHECK = 30;
  // Must stay declared before fServer, whose constructor receives a reference to this thread;
  // members are built in declaration order.
  std::unique_ptr<TCoreManagerGuardianThread> fThreadGuardian;
  TScheduledServer fServer;  // stopped before the thread goes
};

// Carries the shell's start and stop to the singleton and keeps no state of its own.
class TGuardianServiceMain : public TNorvaService {
 public:
  std::string ClassName() const override { return "TServiceMain"; }

 protected:
  void StartServer() override;
  void StopServer() override;
  // The same wording as the scheduled server's own refusal; a test looks for it in the error
  // output of a second process.
  std::string AlreadyRunningText() const override { return "CoreManagerGuardian already active!"; }
};

// The guardian program's entry sequence; returns the exit code.
int RunGuardianProgram(int argc, char** argv);

}  // namespace bovaris
