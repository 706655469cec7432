/*
 * Builds and reads the small JSON texts that carry log entries. BuildLogEntry and ParseLogEntry
 * are a pair working on the same four key ids, with the helpers above them deciding how lenient
 * reading is. The segment routines only forward to the shared JSON segment code.
 */
#include "core/logging/log_json.h"

#include <nlohmann/json.hpp>

#include "core/text/json_keys.h"
#include "core/text/json_segments.h"
#include "core/text/types.h"

namespace bovaris::logjson {

using Json = nlohmann::ordered_json;

// The id is narrowed to 16 bits, so it must lie between 0 and 65535.
std::string KeyName(int keyId) { return GetJSONKeyName(static_cast<std::uint16_t>(keyId)); }

namespace {

std::string Dump(const Json& j) {
  // ensure_ascii writes everything above 127 as \u escapes; invalid UTF-8 is
  // replaced rather than thrown, so a log call never fails on its text.
  return j.dump(-1, ' ', true, Json::error_handler_t::replace);
}

Json ParseObject(const std::string& json) {
  // With exceptions off, bad text gives a discarded value, which is turned into the program's own
  // error below.
  Json j = Json::parse(json, nullptr, false);
  if (j.is_discarded()) RaiseError("Invalid JSON");
  if (!j.is_object()) throw EConvertError("Invalid class typecast");
  return j;
}

// The pointer refers into j, so j must outlive it. With mustExist set the result is never null,
// which is why ParseLogEntry dereferences it unchecked.
const Json* Member(const Json& j, const std::string& name, bool mustExist) {
  auto it = j.find(name);
  if (it == j.end()) {
    if (mustExist) RaiseError(FormatMsg("Invalid Segment %S!", {name}));
    return nullptr;
  }
  return &*it;
}

// Numbers and booleans give their JSON spelling, 12 becoming "12"; null, objects and arrays give
// an empty text.
std::string AsText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null() || v.is_object() || v.is_array()) return {};
  return v.dump();
}

// Null counts as 0 and a fraction is cut toward zero, 2.9 giving 2. Strings and booleans raise,
// even a string of digits.
std::int64_t AsInteger(const Json& v) {
  if (v.is_null()) return 0;
  if (v.is_number_integer() || v.is_number_unsigned()) return v.get<std::int64_t>();
  if (v.is_number_float()) return static_cast<std::int64_t>(v.get<double>());
  throw EConvertError("Invalid class typecast");
}

}  // namespace

std::string SetString(const std::string& json, const std::string& name, const std::string& value) {
  return SetSegmentString(json, name, value);
}

std::string SetInteger(const std::string& json, const std::string& name, std::int64_t value) {
  return SetSegmentInteger(json, name, value);
}

std::string GetString(const std::string& json, const std::string& name, bool mustExist) {
  return GetSegmentString(json, name, mustExist);
}

std::int64_t GetInteger(const std::string& json, const std::string& name, bool mustExist) {
  return GetSegmentInteger(json, name, mustExist);
}

std::string BuildLogEntry(int operationTYPEOF, int infoTYPEOF, std::int64_t idGroup,
                          const std::string& message) {
  // The ordered JSON type keeps members in the order they are inserted here.
  Json j = Json::object();
  j[KeyName(kLOG_OPERATION_TYPEOF)] = operationTYPEOF;
  j[KeyName(kLOG_INFO_TYPEOF)] = infoTYPEOF;
  j[KeyName(kLOG_IDGROUP)] = idGroup;
  j[KeyName(kLOG_INFO_MESSAGE)] = message;
  return Dump(j);
}

TLogEntry ParseLogEntry(const std::string& entry) {
  // The parsed object is kept in a local because the Member pointers below refer into it.
  const Json j = ParseObject(entry);
  TLogEntry e;
  e.operationTYPEOF = static_cast<int>(AsInteger(*Member(j, KeyName(kLOG_OPERATION_TYPEOF), true)));
  e.infoTYPEOF = static_cast<int>(AsInteger(*Member(j, KeyName(kLOG_INFO_TYPEOF), true)));
  e.idGroup = AsInteger(*Member(j, KeyName(kLOG_IDGROUP), true));
  e.message = AsText(*Member(j, KeyName(kLOG_INFO_MESSAGE), true));
  return e;
}

}  // namespace bovaris::logjson
