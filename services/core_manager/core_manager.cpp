/*
 * Runs a scheduled update cycle for an installed suite of programs and keeps the settings that
 * cycle needs. TCoreManager loads the interval and the administrator account from the INI, and its
 * server drives the thread at that interval. Each cycle reads the settings back through fOwner,
 * obtains one token, and passes it first to the check-and-install step and then to the version
 * report. Setup has to come before the first cycle, because the INI path also gives the folder in
 * which the programs are looked for.
 */
#include "services/core_manager/core_manager.h"

#include <filesystem>

#include "core/database/firebird_db_conn.h"
#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/text/json_segments.h"
#include "core/text/secret_store.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/client/xdata_functions.h"
#include "update/download.h"
#include "update/platform.h"
#include "update/update_manager.h"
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
// In seconds. The initialiser of fINTERVAL_CHECK_UPDATE in the header and the help text in
// OutputUserHelper repeat this number, so the three must change together.
constexpr int kDefaultInterval = 3600;
// Command numbers as FindUserCommand and GetUserCommand use them; they have to agree with the
// command table behind those functions.
constexpr std::uint8_t kCmdCreateIni = 10;
constexpr std::uint8_t kCmdPrintIni = 11;
constexpr std::uint8_t kCmdIntervalCheckUpdate = 61;
constexpr const char* kKeyAdminUser = "UPDATE_ADMIN_USER";
constexpr const char* kKeyAdminPass = "UPDATE_ADMIN_PASS";
constexpr const char* kSectionInstances = "INSTANCES";
// The one target that stands for a database as well as a program: it needs connection data, and
// its reported version is read from the database.
constexpr std::uint8_t kTargetDatabase = 4;

void Info(const std::string& aLine) { TLOG::GetInstance().WriteInfoLog(1, aLine); }
void Warning(const std::string& aLine) { TLOG::GetInstance().WriteWarningLog(1, aLine); }

}  // namespace

// ---- TCoreManagerCheckUpdateThread ----------------------------------------------

TCoreManagerCheckUpdateThread::TCoreManagerCheckUpdateThread(TCoreManager& aOwner,
                                                             std::shared_ptr<TSchedulerClock> aClock)
    : TLoggedSchedulerThread("CoreManager Check Update", std::move(aClock)), fOwner(aOwner) {}

// The worker must end here, while this class still exists: once the base destructor runs, the
// InternalDoWork override and fOwner can no longer be used.
TCoreManagerCheckUpdateThread::~TCoreManagerCheckUpdateThread() { Shutdown(); }

// Reads the INI anew in each cycle, so an edited COD_CLIENT counts from the next cycle without a
// restart. The fields not set here keep their defaults.
TServiceTerminalInfo TCoreManagerCheckUpdateThread::ReadTerminalInfo() const {
  TServiceTerminalInfo terminal;
  terminal.INSTANCE_NUMBER = TNorvaCoreInfo::GetInstance().IDINSTANCE();
  terminal.COD_CLIENT = Trim(TIniFile(fOwner.FILE_SETTINGS()).ReadString(kSectionInstances, "COD_CLIENT", ""));
  return terminal;
}

// With a blank USER_NAME, instance 3 gives "3", while instance 0 gives an empty string, which
// DoReportVersions takes as "do not report".
std::string TCoreManagerCheckUpdateThread::ReadTerminalId() const {
  const std::string account = Trim(TIniFile(fOwner.FILE_SETTINGS()).ReadString(kSectionInstances, "USER_NAME", ""));
  if (!account.empty()) return account;
  const int instance = TNorvaCoreInfo::GetInstance().IDINSTANCE();
  return instance > 0 ? std::to_string(instance) : std::string();
}

std::string TCoreManagerCheckUpdateThread::GetNorvaAdminTokenByAdminUserName(const std::string& aUserName,
                                                                            const std::string& aPassword) {
  // The request is one text of numbered segments: 1 is the service address, 3 the user, 4 the
  // password. Each call returns the extended text, so its result must be assigned back.
  std::string p = SetSegmentStringByKey("", 1, TNorva_xData_ApiDataInfo::GetInstance().fAPI_AUTH_NORVA_SOFT);
  p = SetSegmentStringByKey(p, 3, aUserName);
  p = SetSegmentStringByKey(p, 4, aPassword);
  return TNorva_xDATA_Functions::authorizationGetNorvaAdminTokenByNorvaAdminUserName(p);
}

bool TCoreManagerCheckUpdateThread::IsClientMarkedForUpdate(const std::string& aCOD_CLIENT,
                                                           const std::string& aToken) {
  std::string p =
      SetSegmentStringByKey("", 1, TNorva_xData_ApiDataInfo::GetInstance().fAPI_INFRASTRUCTURA_NORVA_SOFT);
  p = SetSegmentStringByKey(p, 20, aCOD_CLIENT);
  p = SetSegmentStringByKey(p, 12, aToken);
  const std::string info = TNorva_xDATA_Functions::infrastructuraGetBovarisRemoteInfo(p);
  // Only the value 1 means marked. An answer without segment 33 is an error rather than a "no":
  // the exception leaves the whole cycle, so the version report is skipped too.
  return GetSegmentIntegerByKey(info, 33, true) == 1;
}

void TCoreManagerCheckUpdateThread::InternalDoWork() {
  Info(FormatMsg("%s - InternalDoWork start.", {EVENT_NAME()}));
  // The programs are expected beside the INI, so its folder serves as the install folder for both
  // steps.
  const std::string folder = IncludeTrailingSlash(std::filesystem::path(fOwner.FILE_SETTINGS()).parent_path().string());
  const TServiceTerminalInfo terminal = ReadTerminalInfo();
  // Returns before the token request, so an unconfigured account causes no network traffic. A user
  // name of spaces counts as missing; the password is compared untrimmed.
  if (Trim(fOwner.UPDATE_ADMIN_USER()).empty() || fOwner.UPDATE_ADMIN_PASS().empty()) {
    Warning(FormatMsg("%s - contul de administrare pentru actualizari nu este configurat (UPDATE_ADMIN_USER, "
                      "UPDATE_ADMIN_PASS din sectiunea CORE_MANAGER); nu se verifica actualizarile.",
                      {EVENT_NAME()}));
    return;
  }
  // One token serves both steps. The report comes second so that it carries the versions just
  // installed. An early return from DoCheckAndUpdate still leads to the report, whereas an
  // exception does not.
  const std::string token = GetNorvaAdminTokenByAdminUserName(fOwner.UPDATE_ADMIN_USER(), fOwner.UPDATE_ADMIN_PASS());
  DoCheckAndUpdate(terminal, folder, token);
  DoReportVersions(folder, token);
}

void TCoreManagerCheckUpdateThread::DoCheckAndUpdate(const TServiceTerminalInfo& aTerminal,
                                                     const std::string& aInstallFolder, const std::string& aToken) {
  if (aTerminal.COD_CLIENT.empty()) {
    Warning("Nu este completat campul COD_CLIENT prin urmare nu se va verifica necesitatea de update.");
    return;
  }
  if (!IsClientMarkedForUpdate(aTerminal.COD_CLIENT, aToken)) {
    Warning("Clientul nu este marcat pe server pentru update.");
    return;
  }
  // Reached only for a marked client; the others cause no request to the download host.
  TUpdateManager manager;
  manager.LoadInfoDataFromServer(GetVersionFileUrl());
  for (std::uint8_t id : {1, 2, 3, 4, 5, 50}) {
    TAppClientInfoUpdate info = GetUpdateTargetInfo(aInstallFolder, id);
    if (id == kTargetDatabase)
      info.ENCODED_DB_INFO = TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION().ENCODED_JSON_INFO();
    // The connection data has to be in info before this call, and the hook has to be set on the
    // returned helper, which is the object the manager works with.
    TObjectUpdateHelper& target = manager.AddObject(info);
    if (id == kTargetDatabase)
      target.SetOnBeforeUpdate([aInstallFolder](TObjectUpdateHelper&) { return KillBovarisProcesses(aInstallFolder); });
  }
  // The order matters: the check decides whether anything is newer, the download fetches it, and
  // only then is anything replaced.
  manager.CheckAll();
  if (!manager.IS_ONE_FILE_NEED_UPDATE()) {
    Info(FormatMsg("%s - nu exista actualizari disponibile.", {EVENT_NAME()}));
    return;
  }
  manager.DownloadAll();
  if (manager.UpdateAll()) Info(FormatMsg("%s - actualizare finalizata cu succes.", {EVENT_NAME()}));
}

void TCoreManagerCheckUpdateThread::DoReportVersions(const std::string& aInstallFolder, const std::string& aToken) {
  Info(FormatMsg("%s - DoReportVersions start.", {EVENT_NAME()}));
  const std::string terminalId = ReadTerminalId();
  if (terminalId.empty()) {
    Warning(FormatMsg("%s - TERMINALID nu este completat, raportarea versiunilor nu se va executa.", {EVENT_NAME()}));
    return;
  }
  // A fresh manager, so the local versions are looked up after the installation. It loads no
  // server data, since reporting compares nothing.
  TUpdateManager manager;
  // The same targets as in DoCheckAndUpdate, but with the database last, so its report is the
  // final one sent.
  for (std::uint8_t id : {1, 2, 3, 5, 50, 4}) {
    TAppClientInfoUpdate info = GetUpdateTargetInfo(aInstallFolder, id);
    if (id == kTargetDatabase)
      info.ENCODED_DB_INFO = TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION().ENCODED_JSON_INFO();
    manager.AddObject(info);
  }
  for (const auto& target : manager.Items()) {
    // The try block sits inside the loop, so one failed report is logged and the next target still
    // gets its turn.
    try {
      std::string version = target->LOCAL_VERSION();
      if (target->CLIENT_INFO().NORVA_APPLICATION == kTargetDatabase) {
        version = std::to_string(target->GetAndSetDB_VERSION());
        // An unreadable database has no version to report.
        if (target->DB_VERSION_UNREADABLE()) RaiseError(target->LAST_ERROR());
      }
      std::string p =
          SetSegmentStringByKey("", 1, TNorva_xData_ApiDataInfo::GetInstance().fAPI_INFRASTRUCTURA_NORVA_SOFT);
      p = SetSegmentStringByKey(p, 21, terminalId);
      p = SetSegmentIntegerByKey(p, 36, target->CLIENT_INFO().NORVA_APPLICATION);
      p = SetSegmentStringByKey(p, 37, version);
      p = SetSegmentStringByKey(p, 12, aToken);
      if (TNorva_xDATA_Functions::infrastructuraUpdateProgramVersion(p))
        Info(FormatMsg("ReportVersion Ok: %s = %s", {target->SHORT_NAME_NO_EXE(), target->LOCAL_VERSION()}));
    } catch (const std::exception& e) {
      Warning(FormatMsg("ReportVersion FAIL: %s - %s", {target->SHORT_NAME_NO_EXE(), e.what()}));
    }
  }
  Info(FormatMsg("%s - raportare finalizata.", {EVENT_NAME()}));
}

// ---- TCoreManager ---------------------------------------------------------------

TCoreManager::TCoreManager(std::shared_ptr<TSchedulerClock> aClock)
    : fThreadCheckUpdate(std::make_unique<TCoreManagerCheckUpdateThread>(*this, std::move(aClock))),
      fServer("CoreManager", *fThreadCheckUpdate) {}

// Relies on the member order in the header: fServer holds a reference to the thread, so it is
// built after the thread and destroyed before it.
TCoreManager::~TCoreManager() = default;

// Built on first use with the default clock. Tests construct their own instances with a fake one.
TCoreManager& TCoreManager::GetInstance() {
  static TCoreManager instance;
  return instance;
}

// Only the interval is published as a property; the administrator account is left out of the list.
void TCoreManager::DefineProperties(TPropertyList& list) {
  TBaseWithCommands::DefineProperties(list);
  list.AddInteger("INTERVAL_CHECK_UPDATE", &fINTERVAL_CHECK_UPDATE);
}

bool TCoreManager::InternalLoadSettings() {
  const TIniFile ini(fFILE_SETTINGS);
  fINTERVAL_CHECK_UPDATE = ini.ReadInteger(kSection, kKeyInterval, kDefaultInterval);
  fUPDATE_ADMIN_USER = Trim(ini.ReadString(kSection, kKeyAdminUser, ""));
  const std::string stored = ini.ReadString(kSection, kKeyAdminPass, "");
  // Accepts both forms: a protected value is decoded, a handwritten one comes back unchanged.
  fUPDATE_ADMIN_PASS = UnprotectInstallationSecret(stored);
  if (!stored.empty() && !IsInstallationSecret(stored)) {
    // A password written by hand is replaced by its protected form.
    try {
      TIniFile out(fFILE_SETTINGS);
      out.WriteString(kSection, kKeyAdminPass, ProtectInstallationSecret(fUPDATE_ADMIN_PASS));
      out.UpdateFile();
    } catch (const std::exception& e) {
      // The load still succeeds after this warning: the password is already in memory, and the
      // next load tries the replacement again.
      Warning(std::string("CORE_MANAGER: parola contului de actualizare nu a putut fi protejata: ") + e.what());
    }
  }
  return true;
}

bool TCoreManager::InternalSaveSettings() {
  TIniFile ini(fFILE_SETTINGS);
  ini.WriteInteger(kSection, kKeyInterval, fINTERVAL_CHECK_UPDATE);
  ini.WriteString(kSection, kKeyAdminUser, fUPDATE_ADMIN_USER);
  ini.WriteString(kSection, kKeyAdminPass, ProtectInstallationSecret(fUPDATE_ADMIN_PASS));
  ini.UpdateFile();
  return true;
}

// Leaves out the administrator account, which must not appear in the log.
void TCoreManager::InternalSaveSettingsToLog() {
  WriteServiceSettingsToLog(
      {FormatMsg("INTERVAL_CHECK_UPDATE=%D", {std::to_string(fINTERVAL_CHECK_UPDATE)})});
}

// The interval is handed over at the start, and an interval of 0 is refused there with "Invalid
// event interval". Nothing here passes a later change on to a running server.
void TCoreManager::StartServer() { fServer.Start(fINTERVAL_CHECK_UPDATE); }

void TCoreManager::StopServer() { fServer.Stop(); }

// Runs a cycle outside the schedule and drops the thread's result, which is false when the cycle
// ended with an exception.
void TCoreManager::ExecuteNowOnlyOnce_CheckUpdate() { fThreadCheckUpdate->ExecuteNowOnlyOnce(); }

bool TCoreManager::IsCommand(const std::string& aName) {
  return FindUserCommand(aName) == kCmdIntervalCheckUpdate;
}

bool TCoreManager::IsPropertyCommand(const std::string& aName) { return IsCommand(aName); }

// The current interval is the fallback for a value that is not an integer.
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
  // The interval is listed as an INI setting because it has no command-line name.
  ConsoleWriteIniSettings(fFILE_SETTINGS, kSection,
                          {{kKeyInterval, "actualizeaza intervalul de verificare a actualizarilor [secunde] "
                                          "(implicit 3600 = o data pe ora)"}});
}

}  // namespace bovaris
