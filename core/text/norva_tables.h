// Identity of the suite's programs, their INI names, the command-line
// setting/command names and the small enumerations shared by every program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bovaris {

// Application ids of the suite's programs.
inline constexpr std::uint8_t NORVA_APP_DESKTOP = 1;
inline constexpr std::uint8_t NORVA_APP_CORE_MANAGER = 2;
inline constexpr std::uint8_t NORVA_APP_GUARDIAN = 3;
inline constexpr std::uint8_t NORVA_APP_UPDATE_DATABASE = 4;
inline constexpr std::uint8_t NORVA_APP_AUTO_UPGRADE = 5;

// Service base name, display name and INI file name of an application id;
// an id outside the table raises ENorvaError.
std::string GetNORVA_SERVICE_BASE_NAME(std::uint8_t aAppId);
std::string GetNORVA_PROGRAM_NAME(std::uint8_t aAppId);
std::string GetNORVA_INI_FILE_NAME(std::uint8_t aAppId);
// The folder of aExePath (with its trailing "/") followed by the INI file name
// of aAppId. When $BOVARIS_CONFIG_DIR is set it names the folder instead.
std::string GetNORVA_INI_FULL_FILE_NAME(std::string_view aExePath, std::uint8_t aAppId);

// Editions of the command-line table: the whole table, or the services'
// (the core manager and the guardian), which has none of the desktop-only
// ids above 76.
enum class TUserCommandEdition { Full, Services };
void SetUserCommandEdition(TUserCommandEdition aEdition);  // process-wide, default Full
TUserCommandEdition GetUserCommandEdition();

// Command-line settings and commands: id to name and name (any letter case)
// to id, in the edition in force or in the one given.
std::string GetUserCommand(std::uint8_t aId);
std::uint8_t GetUserCommand(std::string_view aName);
std::string GetUserCommand(std::uint8_t aId, TUserCommandEdition aEdition);
std::uint8_t GetUserCommand(std::string_view aName, TUserCommandEdition aEdition);

// Kind of an update target: "Aplicatie", "Serviciu", "Dll", "UDF",
// "Update Database"; any other value gives "".
std::string GetAppTypeOfName(std::uint8_t aTypeOf);

// The name a replaced file takes during an upgrade.
std::string GetUpgradeOldFileName(std::string_view aFileName);

enum TDevice_TYPEOF : int { dNone, dDesktop, dWeb, dAndroid, dIOS };

enum TPRODUCT_TYPEOF : int { productTYPE_NONE, productMARFA, productSERVICIU };
// "None", "Marfa", "Servicii"; any other value "None".
std::string GetPRODUCT_TYPEOFName(int aValue);

enum TPRODUCT_CATEGORY : int { pcNONE, pcMATERIAL_SEMINAL, pcMEDICAMENT, pcTRATAMENT, pcTAURI };

enum TVALIDATION_ITEM_TYPEOF : int { vitNone, vitValidation, vitExclusion };

}  // namespace bovaris
