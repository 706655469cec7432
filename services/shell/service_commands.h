// Small helpers of the services' settings objects.
#pragma once

#include <cstdint>
#include <string>

namespace bovaris {

// The command-line name of a setting id, or the INI key when the services'
// command table holds no name for the id (such a setting is read from the
// INI only).
std::string ServiceSettingHelpName(std::uint8_t aCommandId, const std::string& aIniKey);

// The text as an int; aCurrent when it is not an integer that fits.
int IntegerOrCurrent(const std::string& aText, int aCurrent);

}  // namespace bovaris
