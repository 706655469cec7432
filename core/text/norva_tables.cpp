/*
 * Answers lookups over two constant tables, kApps for program identity and kCommands for
 * command-line names, by scanning them from the first row. The identity getters go through
 * FindApp, and the INI path getter builds on the INI name getter. The command lookups without an
 * edition argument pass the process-wide gCommandEdition to the overloads that take one, so an
 * edition has to be set before such lookups are made. Ids and names that the tables do not hold
 * raise an error, while the two plain value-to-text functions at the end return a fallback text
 * instead.
 */
#include "core/text/norva_tables.h"

#include <atomic>
#include <cstdlib>

#include "core/text/types.h"

namespace bovaris {

namespace {

struct TAppNames {
  std::uint8_t id;
  const char* serviceBaseName;
  const char* programName;
  const char* iniFileName;
};

constexpr TAppNames kApps[] = {
    {1, "Bovaris8", "Bovaris 8", "Bovaris8.ini"},
    {2, "BovarisCoreManager", "Serviciu Bovaris Core Manager", "BovarisCoreManager.ini"},
    {3, "BovarisCoreManagerGuardian", "Serviciu Bovaris Core Manager Guardian",
     "BovarisCoreManagerGuardian.ini"},
    {4, "UpdateBovarisDatabase", "Update Bovaris Database", "UpdateBovarisDatabase.ini"},
    {5, "BovarisAutoUpgrade", "Bovaris Auto Upgrade", "BovarisAutoUpgrade.ini"},
};

// Returns a pointer into the constant table, so it stays valid for the life of the program.
// nullptr means an unknown id, which the getters below turn into an error.
const TAppNames* FindApp(std::uint8_t id) {
  for (const auto& a : kApps)
    if (a.id == id) return &a;
  return nullptr;
}

struct TCommandName {
  std::uint8_t id;
  const char* name;
};

// Id 2 shares the name of id 1; the name finds id 1 (first match).
constexpr TCommandName kCommands[] = {
    {1, "set_setting"},
    {2, "set_setting"},
    {10, "create_ini"},
    {11, "print_ini"},
    {12, "print_service_name"},
    {13, "idinstance"},
    {20, "db_server"},
    {21, "db_database"},
    {22, "db_user"},
    {23, "db_pass"},
    {24, "db_port"},
    {30, "app_port"},
    {31, "app_url_keywords"},
    {32, "api_admin_user"},
    {33, "api_admin_pass"},
    {34, "is_authentication"},
    {35, "api_backend_url"},
    {36, "backend_typeof"},
    {40, "interval_check_upgrade_services"},
    {41, "interval_check_upgrade_clients"},
    {42, "interval_check_services"},
    {50, "interval_check_stock_products"},
    {51, "interval_check_acq_fd_es"},
    {53, "interval_check_raport_gestiune"},
    {54, "interval_check_anaf_inbound"},
    {55, "interval_check_production_cost"},
    {72, "frontend_typeof"},
    {73, "api_sync_remote_db"},
    {74, "api_host_remote_server"},
    {75, "api_user_remote_server"},
    {76, "api_pass_remote_server"},
    {80, "is_production"},
    {81, "application_name"},
    {82, "identificator_acces"},
    {83, "welcome_message"},
    {86, "na_username"},
    {87, "na_password"},
    {88, "is_show_extended_message"},
};

// The services' edition ends at this id.
constexpr std::uint8_t kLastServicesCommandId = 76;

// Atomic, so that one thread can switch the edition while others look up commands.
std::atomic<TUserCommandEdition> gCommandEdition{TUserCommandEdition::Full};

// The test is by number, not by a flag in the row: 76 belongs to both editions, 80 to Full alone.
// A new command that the services need must therefore get an id of at most 76.
bool InEdition(std::uint8_t id, TUserCommandEdition edition) {
  return edition == TUserCommandEdition::Full || id <= kLastServicesCommandId;
}

std::string IdText(std::uint8_t id) { return std::to_string(static_cast<int>(id)); }

}  // namespace

// RaiseError does not return, which is why nothing follows it here or in the other lookups.
std::string GetNORVA_SERVICE_BASE_NAME(std::uint8_t aAppId) {
  if (const auto* a = FindApp(aAppId)) return a->serviceBaseName;
  RaiseError(FormatMsg("Nu este completata functia GetNORVA_SERVICE_BASE_NAME pentru valoarea %D!",
                       {IdText(aAppId)}));
}

std::string GetNORVA_PROGRAM_NAME(std::uint8_t aAppId) {
  if (const auto* a = FindApp(aAppId)) return a->programName;
  RaiseError(
      FormatMsg("Nu este completata functia GetNORVA_PROGRAM_NAME pentru valoarea %d!", {IdText(aAppId)}));
}

std::string GetNORVA_INI_FILE_NAME(std::uint8_t aAppId) {
  if (const auto* a = FindApp(aAppId)) return a->iniFileName;
  RaiseError(
      FormatMsg("Nu este completata functia GetNORVA_INI_FILE_NAME pentru valoarea %d!", {IdText(aAppId)}));
}

std::string GetNORVA_INI_FULL_FILE_NAME(std::string_view aExePath, std::uint8_t aAppId) {
  // Looked up first, so an unknown id raises before the environment is read.
  const std::string iniName = GetNORVA_INI_FILE_NAME(aAppId);
  std::string folder;
  // A variable that is set but empty counts as unset.
  if (const char* configDir = std::getenv("BOVARIS_CONFIG_DIR"); configDir && *configDir) {
    folder = configDir;
    // "/etc/bovaris" and "/etc/bovaris/" both lead to the same path.
    if (folder.back() != '/') folder += '/';
  } else {
    const auto slash = aExePath.find_last_of('/');
    // Keeps the slash: "/opt/app/prog" gives "/opt/app/". A bare "prog" leaves the folder empty,
    // so the result is the INI name alone, relative to the current directory.
    if (slash != std::string_view::npos) folder = std::string(aExePath.substr(0, slash + 1));
  }
  return folder + iniName;
}

void SetUserCommandEdition(TUserCommandEdition aEdition) { gCommandEdition.store(aEdition); }

TUserCommandEdition GetUserCommandEdition() { return gCommandEdition.load(); }

std::string GetUserCommand(std::uint8_t aId) { return GetUserCommand(aId, GetUserCommandEdition()); }

std::uint8_t GetUserCommand(std::string_view aName) { return GetUserCommand(aName, GetUserCommandEdition()); }

std::string GetUserCommand(std::uint8_t aId, TUserCommandEdition aEdition) {
  for (const auto& c : kCommands)
    if (c.id == aId && InEdition(c.id, aEdition)) return c.name;
  // Reached for a gap in the table such as 52, and equally for a known id outside the edition,
  // such as 80 under Services.
  RaiseError(FormatMsg("Nu este completata functia GetUserCommand pentru valoarea %D!", {IdText(aId)}));
}

// The comparison ignores case, so "DB_PORT" gives 24. A name outside the edition raises just as an
// unknown one does.
std::uint8_t GetUserCommand(std::string_view aName, TUserCommandEdition aEdition) {
  for (const auto& c : kCommands)
    if (SameText(aName, c.name) && InEdition(c.id, aEdition)) return c.id;
  RaiseError("Nu este completata functia GetUserCommand pentru valoarea \"" + std::string(aName) + "\"!");
}

std::string GetAppTypeOfName(std::uint8_t aTypeOf) {
  switch (aTypeOf) {
    case 1:
      return "Aplicatie";
    case 2:
      return "Serviciu";
    case 3:
      return "Dll";
    case 4:
      return "UDF";
    case 5:
      return "Update Database";
    default:
      return {};
  }
}

std::string GetUpgradeOldFileName(std::string_view aFileName) {
  return std::string(aFileName) + ".upgrade_old";
}

std::string GetPRODUCT_TYPEOFName(int aValue) {
  switch (aValue) {
    case productMARFA:
      return "Marfa";
    case productSERVICIU:
      return "Servicii";
    default:
      return "None";
  }
}

}  // namespace bovaris
