// Small helpers of the services' settings objects.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bovaris {

// Help lines of settings that are read from the INI file only (the command
// line has no name for them): where they are set, then "  KEY = description"
// for each.
void ConsoleWriteIniSettings(const std::string& aIniPath, const std::string& aSection,
                             const std::vector<std::pair<std::string, std::string>>& aKeys);

// The text as an int; aCurrent when it is not an integer that fits.
int IntegerOrCurrent(const std::string& aText, int aCurrent);

}  // namespace bovaris
