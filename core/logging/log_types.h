// Log kinds, log component codes and the texts and places of each log.
#pragma once

#include <cstdint>
#include <string>

namespace bovaris {

enum class TLOG_TYPEOF : std::uint8_t {
  eNone = 0,
  eError = 1,
  eInformation = 2,
  eWarning = 3,
  eSucces = 4,
  eDebugInformation = 5,
  eImportant = 6,
};

// Chosen by the caller and stored with the entry (one byte on the queue).
using TOPERATION_TYPEOF = std::uint8_t;

// Log component codes.
inline constexpr std::uint8_t kLOG_COMPONENT_NONE = 0;
inline constexpr std::uint8_t kLOG_COMPONENT_TESTING = 1;
inline constexpr std::uint8_t kLOG_COMPONENT_BOVARIS_UPDATE = 10;
inline constexpr std::uint8_t kLOG_COMPONENT_SYNCRO_USER_INFO = 12;
inline constexpr std::uint8_t kLOG_COMPONENT_SYNCRO_DEBUG = 13;
inline constexpr std::uint8_t kLOG_COMPONENT_BOVARIS_DESKTOP = 20;
inline constexpr std::uint8_t kLOG_COMPONENT_CORE_MANAGER = 25;
inline constexpr std::uint8_t kLOG_COMPONENT_NORVA_GUARDIAN = 33;

// The codes offered in the log choice, in order.
inline constexpr std::uint8_t kLOG_COMPONENT_CODES[] = {0, 1, 10, 12, 13, 20, 25, 33};

std::string GetLOG_TYPEOFName(TLOG_TYPEOF value);
std::string GetLOG_TYPEOFName(int value);
std::string GetLOG_TABLE_NAME(std::uint8_t aLOG_COMPONENT);
std::string GetLOG_COMPONENTCaption(std::uint8_t aLOG_COMPONENT);
std::uint8_t GetLOG_COMPONENTByApplication(std::uint8_t aApplicationId);

// The data root, with a trailing "/".
std::string GetLOG_ROOT_FOLDER();
// "NorvaSoft/Logging".
std::string GetLOG_FOLDER();
// "DBLOG_<table>.s3db" of the component's table.
std::string GetLOG_DB_FILE_NAME(std::uint8_t aLOG_COMPONENT);

// Settings text of a log: ROOT_FOLDER, LOG_FOLDER, DB_DATABASE, TABLE_NAME,
// PROGRAM_NAME, PROGRAM_VERSION, PROGRAM_IDINSTANCE.
std::string GetLOG_SETUP_INFO(std::uint8_t aLOG_COMPONENT, const std::string& aPROGRAM_NAME,
                              const std::string& aPROGRAM_VERSION, int aPROGRAM_IDINSTANCE);
// The first four members only.
std::string GetLOG_VIEWER_INFO(std::uint8_t aLOG_COMPONENT);

}  // namespace bovaris
