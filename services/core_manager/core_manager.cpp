#include "services/core_manager/core_manager.h"

#include "core/logging/log.h"
#include "core/settings/settings_singletons.h"
#include "core/text/core_functions.h"
#include "core/text/ini_file.h"
#include "core/text/norva_tables.h"
#include "core/text/types.h"
#include "services/shell/service_commands.h"

namespace bovaris {

namespace {

constexpr const char* kSection = "CORE_MANAGER";
constexpr const char* kKeyInterval = "INTERVAL_CHECK_UPDATE";
constexpr int kDefaultInterval = 3600;
constexpr std::uint8_t kCmdCreateIni = 10;
constexpr std::uint8_t kCmdPrintIni = 11;
constexpr std::uint8_t kCmdIntervalCheckUpdate = 61;

}  // namespace

// ---- TCoreManagerCheckUpdateThread ----------------------------------------------

TCoreManagerCheckUpdateThread::TCoreManagerCheckUpdateThread(std::shared_ptr<TSchedulerClock> aClock)
    : TLoggedSchedulerThread("CoreManager Check Update", std::move(aClock)) {}

TCoreManagerCheckUpdateThread::~TCoreManagerCheckUpdateThread() { Shutdown(); }

void TCoreManagerCheckUpdateThread::InternalDoWork() {
  TLOG::GetInstance().WriteInfoLog(1, FormatMsg("%s - InternalDoWork start.", {EVENT_NAME()}));
}

// ---- TCoreManager ---------------------------------------------------------------

TCoreManager::TCoreManager(std::shared_ptr<TSchedulerClock> aClock)
    : fThreadCheckUpdate(std::make_unique<TCoreManagerCheckUpdateThread>(std::move(aClock))),
      fServer("CoreManager", *fThreadCheckUpdate) {}

TCoreManager::~TCoreManager() = default;

TCoreManager& TCoreManager::GetInstance() {
  static TCoreManager instance;
  return instance;
}

void TCoreManager::DefineProperties(TPropertyList& list) {
  TBaseWithCommands::DefineProperties(list);
  list.AddInteger("INTERVAL_CHECK_UPDATE", &fINTERVAL_CHECK_UPDATE);
}

bool TCoreManager::InternalLoadSettings() {
  const TIniFile ini(fFILE_SETTINGS);
  fINTERVAL_CHECK_UPDATE = ini.ReadInteger(kSection, kKeyInterval, kDefaultInterval);
  return true;
}

bool TCoreManager::InternalSaveSettings() {
  TIniFile ini(fFILE_SETTINGS);
  ini.WriteInteger(kSection, kKeyInterval, fINTERVAL_CHECK_UPDATE);
  ini.UpdateFile();
  return true;
}

void TCoreManager::InternalSaveSettingsToLog() {
  WriteServiceSettingsToLog(
      {FormatMsg("INTERVAL_CHECK_UPDATE=%D", {std::to_string(fINTERVAL_CHECK_UPDATE)})});
}

void TCoreManager::StartServer() { fServer.Start(fINTERVAL_CHECK_UPDATE); }

void TCoreManager::StopServer() { fServer.Stop(); }

void TCoreManager::ExecuteNowOnlyOnce_CheckUpdate() { fThreadCheckUpdate->ExecuteNowOnlyOnce(); }

bool TCoreManager::IsCommand(const std::string& aName) {
  return FindUserCommand(aName) == kCmdIntervalCheckUpdate;
}

bool TCoreManager::IsPropertyCommand(const std::string& aName) { return IsCommand(aName); }

void TCoreManager::UpdatePropertyValue(const std::string& aName, const std::string& aValue) {
  TBaseWithCommands::UpdatePropertyValue(aName, aValue);
  if (FindUserCommand(aName) == kCmdIntervalCheckUpdate)
    fINTERVAL_CHECK_UPDATE = IntegerOrCurrent(aValue, fINTERVAL_CHECK_UPDATE);
}

void TCoreManager::ExecuteCommand(const std::string& aName) { TBaseWithCommands::ExecuteCommand(aName); }

void TCoreManager::OutputUserHelper(bool aForceHeaders) {
  TBaseWithCommands::OutputUserHelper(aForceHeaders);
  ConsoleWriteLine("CORE_MANAGER");
  ConsoleWriteCommand(GetUserCommand(kCmdCreateIni), "forteaza salvarea setarilor curente");
  ConsoleWriteCommand(GetUserCommand(kCmdPrintIni), "afiseaza calea fisierului de configurare");
  ConsoleWriteIniSettings(fFILE_SETTINGS, kSection,
                          {{kKeyInterval, "actualizeaza intervalul de verificare a actualizarilor [secunde] "
                                          "(implicit 3600 = o data pe ora)"}});
}

}  // namespace bovaris
