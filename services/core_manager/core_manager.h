// TCoreManager: the core manager service's settings (section "CORE_MANAGER"
// of the application INI) and the owner of its update-check thread.
#pragma once

#include <memory>
#include <string>

#include "core/settings/settings_singletons.h"
#include "services/shell/scheduled_server.h"

namespace bovaris {

class TCoreManager;

// The services' workstation record as the update cycle fills it.
struct TServiceTerminalInfo {
  int INSTANCE_NUMBER = 0;
  std::string COD_CLIENT;
  std::string OA_USERNAME;
  std::string OA_PASSWORD;
  int DEVICE_TYPEOF = 0;
};

// The core manager's scheduler thread, event "CoreManager Check Update".
// Each cycle takes an administrator token, installs every newer part of the
// suite when the farm is marked for update, and reports the installed
// versions.
class TCoreManagerCheckUpdateThread : public TLoggedSchedulerThread {
 public:
  TCoreManagerCheckUpdateThread(TCoreManager& aOwner, std::shared_ptr<TSchedulerClock> aClock = nullptr);
  ~TCoreManagerCheckUpdateThread() override;
  std::string ClassName() const override { return "TCoreManagerCheckUpdateThread"; }

  void DoCheckAndUpdate(const TServiceTerminalInfo& aTerminal, const std::string& aInstallFolder,
                        const std::string& aToken);
  void DoReportVersions(const std::string& aInstallFolder, const std::string& aToken);
  static std::string GetNorvaAdminTokenByAdminUserName(const std::string& aUserName, const std::string& aPassword);
  static bool IsClientMarkedForUpdate(const std::string& aCOD_CLIENT, const std::string& aToken);

 protected:
  void InternalDoWork() override;

 private:
  TServiceTerminalInfo ReadTerminalInfo() const;
  // USER_NAME of "INSTANCES", else the instance id (as the synchronisation names the terminal).
  std::string ReadTerminalId() const;
  TCoreManager& fOwner;
};

class TCoreManager : public TServiceSettings {
 public:
  using TBaseWithCommands::UpdatePropertyValue;

  explicit TCoreManager(std::shared_ptr<TSchedulerClock> aClock = nullptr);
  // Stops the server when still active, then ends the thread.
  ~TCoreManager() override;
  static TCoreManager& GetInstance();

  std::string ClassName() const override { return "TCoreManager"; }
  void DefineProperties(TPropertyList& list) override;

  // "CoreManager already active!" when started; the first cycle runs 20 s
  // later, then every INTERVAL_CHECK_UPDATE seconds.
  void StartServer();
  // "CoreManager not active!" when not started; a cycle in progress ends normally.
  void StopServer();
  void ExecuteNowOnlyOnce_CheckUpdate();
  std::string GetNextEventsAsString() const { return {}; }

  int INTERVAL_CHECK_UPDATE() const { return fINTERVAL_CHECK_UPDATE; }
  // The administrator account of the update check ("UPDATE_ADMIN_USER",
  // "UPDATE_ADMIN_PASS"; the password kept under the installation key, never
  // logged). No defaults: without them a cycle does nothing.
  const std::string& UPDATE_ADMIN_USER() const { return fUPDATE_ADMIN_USER; }
  const std::string& UPDATE_ADMIN_PASS() const { return fUPDATE_ADMIN_PASS; }
  void SetUpdateAdminAccount(const std::string& aUser, const std::string& aPassword) {
    fUPDATE_ADMIN_USER = aUser;
    fUPDATE_ADMIN_PASS = aPassword;
  }
  void SetINTERVAL_CHECK_UPDATE(int aValue) { fINTERVAL_CHECK_UPDATE = aValue; }
  bool ACTIVE() const { return fServer.Active(); }
  TCoreManagerCheckUpdateThread& ThreadCheckUpdate() { return *fThreadCheckUpdate; }

  bool IsCommand(const std::string& aName) override;
  bool IsPropertyCommand(const std::string& aName) override;
  void UpdatePropertyValue(const std::string& aName, const std::string& aValue) override;
  void ExecuteCommand(const std::string& aName) override;
  void OutputUserHelper(bool aForceHeaders) override;

 protected:
  bool InternalLoadSettings() override;
  bool InternalSaveSettings() override;
  void InternalSaveSettingsToLog() override;

 private:
  int fINTERVAL_CHECK_UPDATE = 3600;
  std::string fUPDATE_ADMIN_USER;
  std::string fUPDATE_ADMIN_PASS;
  std::unique_ptr<TCoreManagerCheckUpdateThread> fThreadCheckUpdate;
  TScheduledServer fServer;  // stopped before the thread goes
};

}  // namespace bovaris
