// Small text helpers shared by the data module's report and display-text
// routines.
#pragma once

#include <string>

namespace bovaris {

// Replaces every occurrence of an ASCII token, whatever its letter case.
std::string ReplaceTextCI(const std::string& aText, const std::string& aToken, const std::string& aValue);

// Numbers of the texts for people: "###,##0.##" with the regional separators.
std::string FormatNumber2(double aValue);

}  // namespace bovaris
