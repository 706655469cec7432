// What the services that run one scheduler thread share: the settings
// object kept in an INI file, the thread whose clean-up has nothing to do,
// the start and stop of the server around it, and the settings lines written
// to the trace and the log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/settings/settings_singletons.h"
#include "services/shell/scheduler_thread.h"

namespace bovaris {

// The settings object of a service, kept in the INI file given to Setup;
// validation wants that file.
class TServiceSettings : public TBaseWithCommands {
 public:
  // Keeps the INI path, loads the settings and writes them to the log.
  void Setup(const std::string& aFILE_SETTINGS);
  const std::string& FILE_SETTINGS() const { return fFILE_SETTINGS; }

 protected:
  void InternalValidate() override;
  std::string fFILE_SETTINGS;
};

// A scheduler thread of the given event name whose clean-up only logs
// "<EVENT_NAME> do nothing in the cleanup.".
class TLoggedSchedulerThread : public TNorvaSchedulerThread {
 public:
  TLoggedSchedulerThread(std::string aEventName, std::shared_ptr<TSchedulerClock> aClock);

 protected:
  void CleanupThreadForClose() override;
};

// The server of a service around its scheduler thread. Start raises
// "<name> already active!" when started, sets the thread's interval (the
// first cycle forced) and logs "<name> started..."; Stop raises "<name> not
// active!" when not started and logs "<name> stopped...". Destroyed while
// active, it stops quietly.
class TScheduledServer {
 public:
  TScheduledServer(std::string aName, TNorvaSchedulerThread& aThread);
  ~TScheduledServer();
  TScheduledServer(const TScheduledServer&) = delete;
  TScheduledServer& operator=(const TScheduledServer&) = delete;

  void Start(int aInterval);
  void Stop();
  bool Active() const { return fActive; }

 private:
  std::string fName;
  TNorvaSchedulerThread& fThread;
  bool fActive = false;
};

// Writes each line to the trace and, when the log is set up, into the log
// between "Enter InternalSaveSettingsToLog..." and "Exit
// InternalSaveSettingsToLog..." (operation 11).
void WriteServiceSettingsToLog(const std::vector<std::string>& aLines);

}  // namespace bovaris
