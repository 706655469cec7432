/*
 * Prints the help for settings kept in an INI file and converts text to an int with a fallback.
 */
#include "services/shell/service_commands.h"

#include <climits>

#include "core/text/core_functions.h"
#include "core/text/types.h"

namespace bovaris {

void ConsoleWriteIniSettings(const std::string& aIniPath, const std::string& aSection,
                             const std::vector<std::pair<std::string, std::string>>& aKeys) {
  ConsoleWriteLine(FormatMsg("setari care se modifica doar in fisierul INI %s, sectiunea [%s]:",
                             {aIniPath, aSection}));
  for (const auto& [key, description] : aKeys) ConsoleWriteLine("  " + key + " = " + description);
}

int IntegerOrCurrent(const std::string& aText, int aCurrent) {
  std::int64_t value = 0;
  // Parsed as 64 bits so the range can be tested before the cast: "3000000000" is a valid number
  // but exceeds INT_MAX, so aCurrent is returned.
  if (TryStrToInt64(Trim(aText), value) && value >= INT_MIN && value <= INT_MAX)
    return static_cast<int>(value);
  return aCurrent;
}

}  // namespace bovaris
