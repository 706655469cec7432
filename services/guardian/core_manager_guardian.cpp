/*
 * Runs the guardian service by joining one settings object to a scheduled server and to the
 * service program shell. RunGuardianProgram fills a TServiceProgram with callbacks that reach the
 * same TCoreManagerGuardian singleton: one loads its INI, one registers it for the command line,
 * and one creates the service module. The module's start and stop are passed on to the singleton,
 * whose TScheduledServer drives the thread that calls InternalDoWork. Settings have to be loaded
 * before the start, because the interval is taken from the field at that moment.
 */
#include "services/guardian/core_manager_guardian.h"

#include "core/logging/log.h"
#include "core/text/core_functions.h"
#include "core/text/ini_file.h"
#include "core/text/norva_tables.h"
#include "core/text/types.h"
#include "services/shell/service_commands.h"
#include "services/shell/service_program.h"

namespace bovaris {

namespace {

// Section and key names are shared by load, save and help, so a change here makes existing INI
// files fall back to the defaults. The kCmd numbers are the ids by which user commands are looked
// up.
constexpr const char* kSection = "CORE_MANAGER_GUARDIAN";
constexpr const char* kKeyServiceName = "MANAGED_SERVICE_NAME";
constexpr const char* kKeyInterval = "INTERVAL_CHECK_GUARDIAN";
constexpr int kDefaultInterval = 30;
constexpr std::uint8_t kCmdCreateIni = 10;
constexpr std::uint8_t kCmdPrintIni = 11;
constexpr std::uint8_t kCmdManagedServiceName = 70;
constexpr std::uint8_t kCmdIntervalCheck = 71;

}  // namespace

// ---- TCoreManagerGuardianThread -------------------------------------------------

TCoreManagerGuardianThread::TCoreManagerGuardianThread(std::shared_ptr<TSchedulerClock> aClock)
    : TLoggedSchedulerThread("CoreManager Guardian", std::move(aClock)) {}

// Shutdown is called here, not left to a base destructor: once this body has ended, a virtual call
// to InternalDoWork no longer reaches this class.
TCoreManagerGuardianThread::~TCoreManagerGuardianThread() { Shutdown(); }

// The text starts with the event name given to the constructor, "CoreManager Guardian". The tests
// count steps by the complete line, so both parts must stay as they are or change together with
// them.
void TCoreManagerGuardianThread::InternalDoWork() {
  TLOG::GetInstance().WriteInfoLog(
      1, FormatMsg("%s - InternalDoWork placeholder. Actual implementation pending.", {EVENT_NAME()}));
}

// ---- TCoreManagerGuardian -------------------------------------------------------

TCoreManagerGuardian::TCoreManagerGuardian(std::shared_ptr<TSchedulerClock> aClock)
    : fThreadGuardian(std::make_unique<TCoreManagerGuardianThread>(std::move(aClock))),
      fServer("CoreManagerGuardian", *fThreadGuardian) {}

TCoreManagerGuardian::~TCoreManagerGuardian() = default;

TCoreManagerGuardian& TCoreManagerGuardian::GetInstance() {
  // Built on the first call and kept until the program exits, which lets the command manager hold
  // a plain pointer to it. Tests build their own objects with a fake clock instead.
  static TCoreManagerGuardian instance;
  return instance;
}

// The list receives the addresses of the fields, not copies. The interval is called INTERVAL_CHECK
// here and in the log, but INTERVAL_CHECK_GUARDIAN in the INI.
void TCoreManagerGuardian::DefineProperties(TPropertyList& list) {
  TBaseWithCommands::DefineProperties(list);
  list.AddString("MANAGED_SERVICE_NAME", &fMANAGED_SERVICE_NAME);
  list.AddInteger("INTERVAL_CHECK", &fINTERVAL_CHECK);
}

// Each load sets both fields, so a key that has gone from the file returns to its default: an
// empty name or 30 seconds. The range is not checked here; -1 is loaded as it is and refused by
// StartServer.
bool TCoreManagerGuardian::InternalLoadSettings() {
  const TIniFile ini(fFILE_SETTINGS);
  fMANAGED_SERVICE_NAME = ini.ReadString(kSection, kKeyServiceName, "");
  fINTERVAL_CHECK = ini.ReadInteger(kSection, kKeyInterval, kDefaultInterval);
  return true;
}

bool TCoreManagerGuardian::InternalSaveSettings() {
  TIniFile ini(fFILE_SETTINGS);
  ini.WriteString(kSection, kKeyServiceName, fMANAGED_SERVICE_NAME);
  ini.WriteInteger(kSection, kKeyInterval, fINTERVAL_CHECK);
  ini.UpdateFile();
  return true;
}

void TCoreManagerGuardian::InternalSaveSettingsToLog() {
  WriteServiceSettingsToLog({FormatMsg("MANAGED_SERVICE_NAME=%S", {fMANAGED_SERVICE_NAME}),
                             FormatMsg("INTERVAL_CHECK=%D", {std::to_string(fINTERVAL_CHECK)})});
}

// The interval is not examined here; the start does that.
void TCoreManagerGuardian::InternalValidate() {
  TServiceSettings::InternalValidate();
  if (fMANAGED_SERVICE_NAME.empty()) raiseInvalidProperty("InternalValidate", "MANAGED_SERVICE_NAME");
}

void TCoreManagerGuardian::StartServer() { fServer.Start(fINTERVAL_CHECK); }

void TCoreManagerGuardian::StopServer() { fServer.Stop(); }

// Only ids 70 and 71 belong to this class. Ids 10 and 11 are used here just to print their names
// in the help.
bool TCoreManagerGuardian::IsCommand(const std::string& aName) {
  const auto id = FindUserCommand(aName);
  return id == kCmdManagedServiceName || id == kCmdIntervalCheck;
}

bool TCoreManagerGuardian::IsPropertyCommand(const std::string& aName) { return IsCommand(aName); }

// The base class handles the pair first. A name that maps to neither id leaves both fields
// unchanged, and a change stays in memory until the settings are saved.
void TCoreManagerGuardian::UpdatePropertyValue(const std::string& aName, const std::string& aValue) {
  TBaseWithCommands::UpdatePropertyValue(aName, aValue);
  const auto id = FindUserCommand(aName);
  if (id == kCmdManagedServiceName)
    fMANAGED_SERVICE_NAME = aValue;
  else if (id == kCmdIntervalCheck)
    fINTERVAL_CHECK = IntegerOrCurrent(aValue, fINTERVAL_CHECK);
}

void TCoreManagerGuardian::ExecuteCommand(const std::string& aName) {
  TBaseWithCommands::ExecuteCommand(aName);
}

// The two settings are printed as INI keys with their section and file, not as commands; a test
// compares this text word for word.
void TCoreManagerGuardian::OutputUserHelper(bool aForceHeaders) {
  TBaseWithCommands::OutputUserHelper(aForceHeaders);
  ConsoleWriteLine("CORE_MANAGER_GUARDIAN");
  ConsoleWriteCommand(GetUserCommand(kCmdCreateIni), "forteaza salvarea setarilor curente");
  ConsoleWriteCommand(GetUserCommand(kCmdPrintIni), "afiseaza calea fisierului de configurare");
  ConsoleWriteIniSettings(
      fFILE_SETTINGS, kSection,
      {{kKeyServiceName, "numele serviciului Windows monitorizat (ex: BovarisCoreManager)"},
       {kKeyInterval, "intervalul de verificare a starii serviciului [secunde] (implicit 30)"}});
}

// ---- Service module and program -------------------------------------------------

void TGuardianServiceMain::StartServer() {
  // The base start comes first, so if it throws, the scheduler is not started.
  TNorvaService::StartServer();
  TCoreManagerGuardian::GetInstance().StartServer();
}

void TGuardianServiceMain::StopServer() {
  TNorvaService::StopServer();
  TCoreManagerGuardian::GetInstance().StopServer();
}

int RunGuardianProgram(int argc, char** argv) {
  TServiceProgram program;
  program.applicationId = NORVA_APP_GUARDIAN;
  program.iniApplicationId = 0;  // its own "BovarisCoreManagerGuardian.ini"
  program.setupSettings = [](const std::string& ini) { TCoreManagerGuardian::GetInstance().Setup(ini); };
  program.registerCommands = [] {
    // The manager gets a pointer, so the registered object has to outlive it in use; the singleton
    // does.
    TCommandsUtilityManager::GetInstance().RegisterCommand(&TCoreManagerGuardian::GetInstance());
  };
  program.createService = [] { return std::make_unique<TGuardianServiceMain>(); };
  return RunServiceProgram(argc, argv, program);
}

}  // namespace bovaris
