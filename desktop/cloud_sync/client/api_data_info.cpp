/*
 * Holds the service addresses for cloud sync in two process-wide objects, one for the
 * authorization and infrastructure addresses and one for the remote-database template. Setup has
 * to run before the addresses are used: it stores the INI path, loads the values through the base
 * class and then logs them. A blank address is replaced by its built-in default and saved at once,
 * so the INI ends up showing the value in use. The command overrides let a recognised command-line
 * name change the same members that loading filled.
 */
#include "desktop/cloud_sync/client/api_data_info.h"

#include "core/text/core_functions.h"
#include "core/text/ini_file.h"
#include "core/text/norva_tables.h"

namespace bovaris {

const char* const kDefaultApiAuthNorvaSoft = "https://auth.norvasoft.ro/xdata/";
const char* const kDefaultApiInfrastructuraNorvaSoft = "https://infra.norvasoft.ro/xdata/";
// The text "<CLIENT_PORT>" is kept literally here: loading, saving and logging pass it through
// unreplaced, so a reader of fAPI_SYNC_REMOTE_DB must put the port in before connecting.
const char* const kDefaultApiSyncRemoteDb = "https://c<CLIENT_PORT>.remotedb.norvasoft.ro";

namespace {

constexpr const char* kSection = "API_DATA";
// Command-line settings: the authorization and infrastructure addresses have
// no names in the command table, so only the remote-database template can be
// set from a command line.
constexpr std::uint8_t kCmdApiAuth = 37;
constexpr std::uint8_t kCmdApiInfrastructura = 39;
constexpr std::uint8_t kCmdApiSyncRemoteDb = 73;

// Empty once the characters below 33 at both ends are removed.
bool IsBlank(const std::string& s) {
  // The unsigned type matters: with a signed char, UTF-8 bytes such as 0xC3 would be negative and
  // count as blank. As unsigned, 0xC3 is 195 and makes the text non-blank, while space (32), tab
  // (9) and the empty string stay blank.
  for (unsigned char c : s)
    if (c >= 33) return false;
  return true;
}

// The result can be empty. Comparing an empty optional with a command number gives false, so the
// callers below need no separate check.
std::optional<std::uint8_t> CommandId(const std::string& aName) {
  // An unknown name raises the table's error.
  return GetUserCommand(std::string_view(aName));
}

}  // namespace

// ---------------------------------------------------- TNorva_xData_ApiDataInfo

TNorva_xData_ApiDataInfo& TNorva_xData_ApiDataInfo::GetInstance() {
  static TNorva_xData_ApiDataInfo instance;
  return instance;
}

void TNorva_xData_ApiDataInfo::Setup(const std::string& aFILE_SETTINGS) {
  // The path must be set before LoadSettings, which reads from it, and logging comes last so that
  // the log shows the defaults filled in during loading.
  fFILE_SETTINGS = aFILE_SETTINGS;
  LoadSettings();
  SaveSettingsToLog();
}

bool TNorva_xData_ApiDataInfo::InternalLoadSettings() {
  TraceEnter(*this, "InternalLoadSettings");
  bool usedDefault = false;
  {
    // The inner block destroys this reader before SaveSettings can open the same file for writing.
    const TIniFile ini(fFILE_SETTINGS);
    fAPI_AUTH_NORVA_SOFT = ini.ReadString(kSection, "API_AUTH_NORVA_SOFT", "");
    fAPI_INFRASTRUCTURA_NORVA_SOFT = ini.ReadString(kSection, "API_INFRASTRUCTURA_NORVA_SOFT", "");
    fCA_FILE = ini.ReadString(kSection, "CA_FILE", "");
    const int timeout = ini.ReadInteger(kSection, "CALL_TIMEOUT", 120);
    // Zero and negative limits fall back to 120 as well as a missing key: CALL_TIMEOUT=0 gives
    // 120, CALL_TIMEOUT=30 stays 30.
    fCALL_TIMEOUT = timeout > 0 ? timeout : 120;
  }
  if (IsBlank(fAPI_AUTH_NORVA_SOFT)) {
    fAPI_AUTH_NORVA_SOFT = kDefaultApiAuthNorvaSoft;
    usedDefault = true;
  }
  if (IsBlank(fAPI_INFRASTRUCTURA_NORVA_SOFT)) {
    fAPI_INFRASTRUCTURA_NORVA_SOFT = kDefaultApiInfrastructuraNorvaSoft;
    usedDefault = true;
  }
  // Saves once, after both checks, so the file never gets one default while the other address is
  // still blank. With only API_AUTH_NORVA_SOFT present, the infrastructure default is added and
  // the authorization address is written back as read.
  if (usedDefault) SaveSettings();
  TraceExit(*this, "InternalLoadSettings");
  return true;
}

bool TNorva_xData_ApiDataInfo::InternalSaveSettings() {
  TIniFile ini(fFILE_SETTINGS);
  ini.WriteString(kSection, "API_AUTH_NORVA_SOFT", fAPI_AUTH_NORVA_SOFT);
  ini.WriteString(kSection, "API_INFRASTRUCTURA_NORVA_SOFT", fAPI_INFRASTRUCTURA_NORVA_SOFT);
  ini.UpdateFile();
  return true;
}

void TNorva_xData_ApiDataInfo::InternalSaveSettingsToLog() {
  WriteTraceLine(FormatMsg("API_AUTH_NORVA_SOFT=%S", {fAPI_AUTH_NORVA_SOFT}));
  WriteTraceLine(FormatMsg("API_INFRASTRUCTURA_NORVA_SOFT=%S", {fAPI_INFRASTRUCTURA_NORVA_SOFT}));
}

void TNorva_xData_ApiDataInfo::InternalValidate() {
  TBaseWithCommands::InternalValidate();
  if (fFILE_SETTINGS.empty()) raiseInvalidProperty("InternalValidate", "FILE_SETTINGS");
  if (IsBlank(fAPI_AUTH_NORVA_SOFT)) raiseInvalidProperty("InternalValidate", "API_AUTH_NORVA_SOFT");
  if (IsBlank(fAPI_INFRASTRUCTURA_NORVA_SOFT))
    raiseInvalidProperty("InternalValidate", "API_INFRASTRUCTURA_NORVA_SOFT");
}

bool TNorva_xData_ApiDataInfo::IsCommand(const std::string& aName) {
  const auto id = CommandId(aName);
  // The class's own numbers are tested first; other names are left to the base class to accept or
  // refuse.
  if (id == kCmdApiAuth || id == kCmdApiInfrastructura) return true;
  return TBaseWithCommands::IsCommand(aName);
}

// Unlike IsCommand, this does not ask the base class, so a command known only there yields false.
bool TNorva_xData_ApiDataInfo::IsPropertyCommand(const std::string& aName) {
  const auto id = CommandId(aName);
  return id == kCmdApiAuth || id == kCmdApiInfrastructura;
}

void TNorva_xData_ApiDataInfo::UpdatePropertyValue(const std::string& aName, const std::string& aValue) {
  // The base class handles the name first, then the matching member is replaced. The value is
  // stored as given, without a blank check; InternalValidate is where a blank address is reported.
  TBaseWithCommands::UpdatePropertyValue(aName, aValue);
  const auto id = CommandId(aName);
  if (id == kCmdApiAuth)
    fAPI_AUTH_NORVA_SOFT = aValue;
  else if (id == kCmdApiInfrastructura)
    fAPI_INFRASTRUCTURA_NORVA_SOFT = aValue;
}

void TNorva_xData_ApiDataInfo::OutputUserHelper(bool aForceHeaders) {
  TBaseWithCommands::OutputUserHelper(aForceHeaders);
  // The two settings have no command names: only the header is printed.
  ConsoleWriteLine("NORVA_xDATA_API_DATA");
}

// ------------------------------------------------ TBovaris_RemoteDB_ApiDataInfo

TBovaris_RemoteDB_ApiDataInfo& TBovaris_RemoteDB_ApiDataInfo::GetInstance() {
  static TBovaris_RemoteDB_ApiDataInfo instance;
  return instance;
}

void TBovaris_RemoteDB_ApiDataInfo::Setup(const std::string& aFILE_SETTINGS) {
  fFILE_SETTINGS = aFILE_SETTINGS;
  LoadSettings();
  SaveSettingsToLog();
}

bool TBovaris_RemoteDB_ApiDataInfo::InternalLoadSettings() {
  TraceEnter(*this, "InternalLoadSettings");
  {
    const TIniFile ini(fFILE_SETTINGS);
    fAPI_SYNC_REMOTE_DB = ini.ReadString(kSection, "API_SYNC_REMOTE_DB", "");
  }
  // Only a blank value is replaced. A template without the "<CLIENT_PORT>" text is kept as it
  // stands.
  if (IsBlank(fAPI_SYNC_REMOTE_DB)) {
    fAPI_SYNC_REMOTE_DB = kDefaultApiSyncRemoteDb;
    SaveSettings();
  }
  TraceExit(*this, "InternalLoadSettings");
  return true;
}

bool TBovaris_RemoteDB_ApiDataInfo::InternalSaveSettings() {
  TIniFile ini(fFILE_SETTINGS);
  ini.WriteString(kSection, "API_SYNC_REMOTE_DB", fAPI_SYNC_REMOTE_DB);
  ini.UpdateFile();
  return true;
}

void TBovaris_RemoteDB_ApiDataInfo::InternalSaveSettingsToLog() {
  WriteTraceLine(FormatMsg("API_SYNC_REMOTE_DB=%S", {fAPI_SYNC_REMOTE_DB}));
}

void TBovaris_RemoteDB_ApiDataInfo::InternalValidate() {
  TBaseWithCommands::InternalValidate();
  if (fFILE_SETTINGS.empty()) raiseInvalidProperty("InternalValidate", "FILE_SETTINGS");
  if (IsBlank(fAPI_SYNC_REMOTE_DB)) raiseInvalidProperty("InternalValidate", "API_SYNC_REMOTE_DB");
}

bool TBovaris_RemoteDB_ApiDataInfo::IsCommand(const std::string& aName) {
  if (CommandId(aName) == kCmdApiSyncRemoteDb) return true;
  return TBaseWithCommands::IsCommand(aName);
}

bool TBovaris_RemoteDB_ApiDataInfo::IsPropertyCommand(const std::string& aName) {
  return CommandId(aName) == kCmdApiSyncRemoteDb;
}

void TBovaris_RemoteDB_ApiDataInfo::UpdatePropertyValue(const std::string& aName, const std::string& aValue) {
  TBaseWithCommands::UpdatePropertyValue(aName, aValue);
  // This changes the value in memory only; the override itself does not write it to the INI.
  if (CommandId(aName) == kCmdApiSyncRemoteDb) fAPI_SYNC_REMOTE_DB = aValue;
}

void TBovaris_RemoteDB_ApiDataInfo::OutputUserHelper(bool aForceHeaders) {
  TBaseWithCommands::OutputUserHelper(aForceHeaders);
  ConsoleWriteLine("BOVARIS_REMOTE_DB_API_DATA");
  // Looks up the name from the number, the reverse of CommandId, so the help text follows the
  // command table if the name changes there.
  ConsoleWriteCommand(GetUserCommand(kCmdApiSyncRemoteDb),
                      "URL-ul serverului RemoteDB pentru sincronizare (ex: https://c<CLIENT_PORT>.remotedb.norvasoft.ro)");
}

}  // namespace bovaris
