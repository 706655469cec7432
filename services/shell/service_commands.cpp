#include "services/shell/service_commands.h"

#include <climits>

#include "core/text/norva_tables.h"
#include "core/text/types.h"

namespace bovaris {

std::string ServiceSettingHelpName(std::uint8_t aCommandId, const std::string& aIniKey) {
  try {
    return GetUserCommand(aCommandId);
  } catch (const ENorvaError&) {
    return aIniKey;
  }
}

int IntegerOrCurrent(const std::string& aText, int aCurrent) {
  std::int64_t value = 0;
  if (TryStrToInt64(Trim(aText), value) && value >= INT_MIN && value <= INT_MAX)
    return static_cast<int>(value);
  return aCurrent;
}

}  // namespace bovaris
