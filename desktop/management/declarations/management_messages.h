// The management windows' message boxes, through the program's services
// (ShellServices().messages; tests install a double).
#pragma once

#include <string>

namespace bovaris {

// Yes/No; true on Yes.
bool MgAskConfirmation(const std::string& aText);
void MgShowInformation(const std::string& aText);
// A warning box.
void MgShowWarning(const std::string& aText);
// A warning box whose text also goes to the debug text log.
void MgShowWarningLogged(const std::string& aText);
void MgShowError(const std::string& aText);

inline constexpr const char* kNuEsteSelectata = "Nu este selectata nici o inregistrare!";

}  // namespace bovaris
