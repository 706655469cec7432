/*
 * Supplies what services around a single scheduler thread have in common: settings loaded and
 * logged, a checked start and stop, and the output of settings lines. Starting sets the schedule
 * and then enables the work; stopping only disables it, so the thread goes on polling and can be
 * started again. The server keeps a reference to the thread, which must outlive it.
 */
#include "services/shell/scheduled_server.h"

#include <utility>

#include "core/logging/log.h"
#include "core/text/core_functions.h"

namespace bovaris {

namespace {

constexpr TOPERATION_TYPEOF kSettingsLogOperation = 11;

}  // namespace

void TServiceSettings::Setup(const std::string& aFILE_SETTINGS) {
  fFILE_SETTINGS = aFILE_SETTINGS;
  LoadSettings();
  SaveSettingsToLog();
}

void TServiceSettings::InternalValidate() {
  TBaseWithCommands::InternalValidate();
  if (fFILE_SETTINGS.empty()) raiseInvalidProperty("InternalValidate", "FILE_SETTINGS");
}

TLoggedSchedulerThread::TLoggedSchedulerThread(std::string aEventName,
                                               std::shared_ptr<TSchedulerClock> aClock)
    : TNorvaSchedulerThread(std::move(aClock)) {
  SetEVENT_NAME(std::move(aEventName));
}

void TLoggedSchedulerThread::CleanupThreadForClose() {
  TLOG::GetInstance().WriteInfoLog(1, FormatMsg("%s do nothing in the cleanup.", {EVENT_NAME()}));
}

TScheduledServer::TScheduledServer(std::string aName, TNorvaSchedulerThread& aThread)
    : fName(std::move(aName)), fThread(aThread) {}

TScheduledServer::~TScheduledServer() {
  if (fActive) {
    // An exception leaving a destructor would end the program, so it is dropped here.
    try {
      Stop();
    } catch (...) {
    }
  }
}

void TScheduledServer::Start(int aInterval) {
  if (fActive) RaiseError(fName + " already active!");
  // Setup goes first: if it refuses the interval, the work stays disabled and the server inactive.
  // With an interval of 60, the first step is due after 20 seconds and the next about 60 seconds
  // later.
  fThread.Setup(aInterval, true);
  fThread.StartExecution();
  fActive = true;
  TLOG::GetInstance().WriteInfoLog(1, fName + " started...");
}

void TScheduledServer::Stop() {
  if (!fActive) RaiseError(fName + " not active!");
  fThread.StopExecution();
  fActive = false;
  TLOG::GetInstance().WriteInfoLog(1, fName + " stopped...");
}

void WriteServiceSettingsToLog(const std::vector<std::string>& aLines) {
  for (const auto& line : aLines) WriteTraceLine(line);
  TLOG& log = TLOG::GetInstance();
  if (!log.IsInitialized()) return;
  log.WriteInfoLog(kSettingsLogOperation, "Enter InternalSaveSettingsToLog...");
  for (const auto& line : aLines) log.WriteInfoLog(kSettingsLogOperation, line);
  log.WriteInfoLog(kSettingsLogOperation, "Exit InternalSaveSettingsToLog...");
}

}  // namespace bovaris
