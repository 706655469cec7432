/*
 * Keeps the Firebird connection settings in step between an INI section, the command-line settings
 * and one owned TDatabaseConnection. Setup comes first: it stores the file and section names that
 * loading and saving work with, then starts a load. After that, UpdatePropertyValue can override
 * single values in memory, and InternalSaveSettings writes the current values back. The connection
 * object is the only place where the values themselves are held.
 */
#include "core/database/firebird_db_conn.h"

#include <cstdlib>

#include "core/text/core_functions.h"
#include "core/text/ini_file.h"
#include "core/text/norva_tables.h"
#include "core/text/secret_store.h"

namespace bovaris {

namespace {

// The four ids must stay contiguous, because IsCommand accepts the whole range from kCmdDbServer
// to kCmdDbPass.
constexpr std::uint8_t kCmdDbServer = 20;
constexpr std::uint8_t kCmdDbDatabase = 21;
constexpr std::uint8_t kCmdDbUser = 22;
constexpr std::uint8_t kCmdDbPass = 23;

constexpr const char* kDefaultSection = "DATABASE";

}  // namespace

std::string GetDefaultDatabaseAdminPassword() {
  // Only an unset variable leads to the fallback. A variable set to an empty text gives an empty
  // password.
  if (const char* fromEnv = std::getenv("BOVARIS_DEFAULT_DB_PASS")) return fromEnv;
  return "masterkey";
}

TFIREBIRD_DB_CONN::TFIREBIRD_DB_CONN() : fDB_CONNECTION(std::make_unique<TDatabaseConnection>()) {
  // The kind is fixed here. Neither loading nor saving touches it, so the INI file has no key for
  // it.
  fDB_CONNECTION->SetDB_TYPEOF(TDB_TYPEOF::dbFIREBIRD);
}

TFIREBIRD_DB_CONN::~TFIREBIRD_DB_CONN() {
  TraceEnter(*this, "Destroy");
  fDB_CONNECTION.reset();
  TraceExit(*this, "Destroy");
}

TFIREBIRD_DB_CONN& TFIREBIRD_DB_CONN::GetInstance() {
  static TFIREBIRD_DB_CONN instance;
  return instance;
}

void TFIREBIRD_DB_CONN::Setup(const std::string& aFILE_SETTINGS, const std::string& aSECTION_DATABASE) {
  fFILE_SETTINGS = aFILE_SETTINGS;
  // Both names have to be set before LoadSettings, since InternalLoadSettings builds its INI
  // reader and section from these fields.
  fSECTION_DATABASE = aSECTION_DATABASE.empty() ? std::string(kDefaultSection) : aSECTION_DATABASE;
  LoadSettings();
}

bool TFIREBIRD_DB_CONN::InternalLoadSettings() {
  TraceEnter(*this, "InternalLoadSettings");
  const TIniFile ini(fFILE_SETTINGS);
  std::string server = ini.ReadString(fSECTION_DATABASE, "DB_SERVER", "localhost");
  std::string database = ini.ReadString(fSECTION_DATABASE, "DB_DATABASE", "");
  std::string user = ini.ReadString(fSECTION_DATABASE, "DB_USER", "SYSDBA");
  // Testing for the key, not for an empty value, matters: a key that is present but empty goes
  // through UnprotectSecret and does not bring in the default password. The four values are
  // gathered in locals first, so an exception while reading leaves the connection as it was.
  std::string pass = ini.ValueExists(fSECTION_DATABASE, "DB_PASS")
                         ? UnprotectSecret(ini.ReadString(fSECTION_DATABASE, "DB_PASS", ""))
                         : GetDefaultDatabaseAdminPassword();
  fDB_CONNECTION->SetDB_SERVER(std::move(server));
  fDB_CONNECTION->SetDB_DATABASE(std::move(database));
  fDB_CONNECTION->SetDB_USER(std::move(user));
  fDB_CONNECTION->SetDB_PASS(std::move(pass));
  TraceExit(*this, "InternalLoadSettings");
  return true;
}

bool TFIREBIRD_DB_CONN::InternalSaveSettings() {
  TraceEnter(*this, "InternalSaveSettings");
  TIniFile ini(fFILE_SETTINGS);
  ini.WriteString(fSECTION_DATABASE, "DB_SERVER", fDB_CONNECTION->DB_SERVER());
  ini.WriteString(fSECTION_DATABASE, "DB_DATABASE", fDB_CONNECTION->DB_DATABASE());
  ini.WriteString(fSECTION_DATABASE, "DB_USER", fDB_CONNECTION->DB_USER());
  // The connection holds the password in plain form, so it is protected on the way out, mirroring
  // UnprotectSecret in InternalLoadSettings.
  ini.WriteString(fSECTION_DATABASE, "DB_PASS", ProtectSecret(fDB_CONNECTION->DB_PASS()));
  ini.UpdateFile();
  TraceExit(*this, "InternalSaveSettings");
  return true;
}

void TFIREBIRD_DB_CONN::InternalValidate() {
  TBaseWithCommands::InternalValidate();
  if (fFILE_SETTINGS.empty()) raiseInvalidProperty("InternalValidate", "FILE_SETTINGS");
}

bool TFIREBIRD_DB_CONN::IsCommand(const std::string& aName) {
  const auto id = FindUserCommand(aName);
  // An unknown name gives an empty id, which is tested first so that it is not dereferenced.
  return id && *id >= kCmdDbServer && *id <= kCmdDbPass;
}

bool TFIREBIRD_DB_CONN::IsPropertyCommand(const std::string& aName) { return IsCommand(aName); }

void TFIREBIRD_DB_CONN::UpdatePropertyValue(const std::string& aName, const std::string& aValue) {
  TBaseWithCommands::UpdatePropertyValue(aName, aValue);
  // The base class handles the name first. An empty id equals none of the constants, so a name
  // that is not one of the four settings leaves the connection unchanged.
  const auto id = FindUserCommand(aName);
  if (id == kCmdDbServer)
    fDB_CONNECTION->SetDB_SERVER(aValue);
  else if (id == kCmdDbDatabase)
    fDB_CONNECTION->SetDB_DATABASE(aValue);
  else if (id == kCmdDbUser)
    fDB_CONNECTION->SetDB_USER(aValue);
  else if (id == kCmdDbPass)
    fDB_CONNECTION->SetDB_PASS(aValue);
}

void TFIREBIRD_DB_CONN::OutputUserHelper(bool aForceHeaders) {
  TBaseWithCommands::OutputUserHelper(aForceHeaders);
  ConsoleWriteLine("DB_FIREBIRD");
  // The command names are looked up by id, so the help shows the same names that FindUserCommand
  // resolves.
  ConsoleWriteCommand(GetUserCommand(kCmdDbServer), "actualizeaza serverul Firebird");
  ConsoleWriteCommand(GetUserCommand(kCmdDbDatabase), "actualizeaza baza de date");
  ConsoleWriteCommand(GetUserCommand(kCmdDbUser), "actualizeaza utilizatorul DB");
  ConsoleWriteCommand(GetUserCommand(kCmdDbPass), "actualizeaza parola DB");
}

}  // namespace bovaris
