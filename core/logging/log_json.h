// JSON members of the log texts (queue entries, log settings, connection
// settings): the key ids and the few segment routines the logging code uses.
#pragma once

#include <cstdint>
#include <string>

namespace bovaris::logjson {

enum TLogJSONKey : int {
  kLOG_OPERATION_TYPEOF = 50,
  kLOG_INFO_TYPEOF = 51,
  kLOG_INFO_MESSAGE = 52,
  kLOG_IDGROUP = 53,
  kROOT_FOLDER = 54,
  kLOG_FOLDER = 55,
  kTABLE_NAME = 56,
  kDB_TYPEOF = 60,
  kDB_DATABASE = 62,
};

// Member name of a key id used by the logging code.
std::string KeyName(int keyId);

// Set a member (removed first when present, then added at the end) of a JSON
// object text; a text that is not an object starts a new one. The result
// escapes every character below 32 and above 127.
std::string SetString(const std::string& json, const std::string& name, const std::string& value);
std::string SetInteger(const std::string& json, const std::string& name, std::int64_t value);
inline std::string SetStringByKey(const std::string& json, int key, const std::string& value) {
  return SetString(json, KeyName(key), value);
}
inline std::string SetIntegerByKey(const std::string& json, int key, std::int64_t value) {
  return SetInteger(json, KeyName(key), value);
}

// Read a member; a missing member raises "Invalid Segment %S!" when mustExist,
// else gives "" / 0. A text that is not JSON raises "Invalid JSON".
std::string GetString(const std::string& json, const std::string& name, bool mustExist);
std::int64_t GetInteger(const std::string& json, const std::string& name, bool mustExist);
inline std::string GetStringByKey(const std::string& json, int key, bool mustExist) {
  return GetString(json, KeyName(key), mustExist);
}
inline std::int64_t GetIntegerByKey(const std::string& json, int key, bool mustExist) {
  return GetInteger(json, KeyName(key), mustExist);
}

// One queue entry: members 50, 51, 53, 52 in that order, built in one pass.
std::string BuildLogEntry(int operationTYPEOF, int infoTYPEOF, std::int64_t idGroup,
                          const std::string& message);

struct TLogEntry {
  int operationTYPEOF = 0;
  int infoTYPEOF = 0;
  std::int64_t idGroup = 0;
  std::string message;
};
// Reads the four members of a queue entry, each required.
TLogEntry ParseLogEntry(const std::string& entry);

}  // namespace bovaris::logjson
