/*
 * Maps the number codes of log kinds, components and applications to names, tables and files, and
 * packs the places of a log into the settings text that the writer and the viewer are set up with.
 * The table name is the root of it: the database file name is built from it, and both end up in
 * the settings text. An unknown code gets a fallback text or number, not an error.
 */
#include "core/logging/log_types.h"

#include "core/text/data_root.h"
#include "core/logging/log_json.h"

namespace bovaris {

std::string GetLOG_TYPEOFName(TLOG_TYPEOF value) { return GetLOG_TYPEOFName(static_cast<int>(value)); }

std::string GetLOG_TYPEOFName(int value) {
  switch (value) {
    case 0:
      return "None";
    case 1:
      return "Error";
    case 2:
      return "Information";
    case 3:
      return "Warning";
    case 4:
      return "Succes";
    case 5:
      return "Debug Info";
    case 6:
      return "Important";
    default:
      return "";
  }
}

// Codes without a case share one table: 0 and 1 both give GENERAL and so also the same database
// file.
std::string GetLOG_TABLE_NAME(std::uint8_t aLOG_COMPONENT) {
  switch (aLOG_COMPONENT) {
    case 10:
      return "BOVARIS_UPDATE";
    case 12:
      return "SYNCRO_USER_INFO_LOG";
    case 13:
      return "SYNCRO_DEBUG_LOG";
    case 20:
      return "BOVARIS_DESKTOP";
    case 25:
      return "CORE_MANAGER";
    case 33:
      return "NORVA_GUARDIAN";
    default:
      return "GENERAL";
  }
}

std::string GetLOG_COMPONENTCaption(std::uint8_t aLOG_COMPONENT) {
  switch (aLOG_COMPONENT) {
    case 0:
      return "None";
    case 1:
      return "Testing";
    case 10:
      return "Bovaris Update";
    case 12:
      return "Bovaris Syncronizare UserInfo";
    case 13:
      return "Bovaris Syncronizare DebugInfo";
    case 20:
      return "Bovaris Desktop";
    case 25:
      return "Core Manager";
    case 33:
      return "Norva Guardian";
    default:
      return "";
  }
}

// Application ids are numbered apart from component codes: id 1 gives component 20, whose table is
// BOVARIS_DESKTOP. An unknown id gives 0, which leads to GENERAL.
std::uint8_t GetLOG_COMPONENTByApplication(std::uint8_t aApplicationId) {
  switch (aApplicationId) {
    case 1:
      return 20;
    case 2:
      return 25;
    case 3:
      return 33;
    case 5:
      return 10;
    default:
      return 0;
  }
}

std::string GetLOG_ROOT_FOLDER() { return ResolveDataRootFolder(); }

std::string GetLOG_FOLDER() { return "NorvaSoft/Logging"; }

std::string GetLOG_DB_FILE_NAME(std::uint8_t aLOG_COMPONENT) {
  return "DBLOG_" + GetLOG_TABLE_NAME(aLOG_COMPONENT) + ".s3db";
}

// Extends the viewer's text, so the writer and the viewer of one component meet in the same file
// and table. The writer's Setup reads all seven members as required.
std::string GetLOG_SETUP_INFO(std::uint8_t aLOG_COMPONENT, const std::string& aPROGRAM_NAME,
                              const std::string& aPROGRAM_VERSION, int aPROGRAM_IDINSTANCE) {
  std::string info = GetLOG_VIEWER_INFO(aLOG_COMPONENT);
  info = logjson::SetString(info, "PROGRAM_NAME", aPROGRAM_NAME);
  info = logjson::SetString(info, "PROGRAM_VERSION", aPROGRAM_VERSION);
  info = logjson::SetInteger(info, "PROGRAM_IDINSTANCE", aPROGRAM_IDINSTANCE);
  return info;
}

std::string GetLOG_VIEWER_INFO(std::uint8_t aLOG_COMPONENT) {
  using namespace logjson;
  std::string info;
  info = SetString(info, KeyName(kROOT_FOLDER), GetLOG_ROOT_FOLDER());
  info = SetString(info, KeyName(kLOG_FOLDER), GetLOG_FOLDER());
  info = SetString(info, KeyName(kDB_DATABASE), GetLOG_DB_FILE_NAME(aLOG_COMPONENT));
  info = SetString(info, KeyName(kTABLE_NAME), GetLOG_TABLE_NAME(aLOG_COMPONENT));
  return info;
}

}  // namespace bovaris
