/*
 * Looks up a key name by its number in the services' edition and returns that string member of a
 * JSON text.
 */
#include "update/cloud_contracts.h"

#include "core/text/json_keys.h"
#include "core/text/json_segments.h"

namespace bovaris {

namespace {

constexpr std::uint16_t kKeyGuardianProject = 31;

}  // namespace

std::string GetGuardianProjectParam(const std::string& aJSON_PARAMS) {
  return GetSegmentString(aJSON_PARAMS, GetJSONKeyName(kKeyGuardianProject, TJSONKeyEdition::Services),
                          false);
}

}  // namespace bovaris
