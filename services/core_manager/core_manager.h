// TCoreManager: the core manager service's settings (section "CORE_MANAGER"
// of the application INI) and the owner of its update-check thread.
#pragma once

#include <memory>
#include <string>

#include "core/settings/settings_singletons.h"
#include "services/shell/scheduled_server.h"

namespace bovaris {

// The core manager's scheduler thread, event "CoreManager Check Update". A
// cycle logs its start; the check, download and installation of updates
// are not part of it yet.
class TCoreManagerCheckUpdateThread : public TLoggedSchedulerThread {
 public:
  explicit TCoreManagerCheckUpdateThread(std::shared_ptr<TSchedulerClock> aClock = nullptr);
  ~TCoreManagerCheckUpdateThread() override;
  std::string ClassName() const override { return "TCoreManagerCheckUpdateThread"; }

 protected:
  void InternalDoWork() override;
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
  std::unique_ptr<TCoreManagerCheckUpdateThread> fThreadCheckUpdate;
  TScheduledServer fServer;  // stopped before the thread goes
};

}  // namespace bovaris
