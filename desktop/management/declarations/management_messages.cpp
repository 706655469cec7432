/*
 * Passes texts on to the message box service, which is looked up afresh on each call. With no
 * service installed, notices go to standard error and a question counts as not confirmed.
 */
#include "desktop/management/declarations/management_messages.h"

#include <iostream>

#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

namespace {
IMessageBoxes* Boxes() { return ShellServices().messages; }
}  // namespace

bool MgAskConfirmation(const std::string& aText) {
  if (!Boxes()) return false;
  // Only the result 6 counts as Yes; every other result is taken as a refusal.
  return Boxes()->ShowConfirmMessage(aText) == 6;
}

void MgShowInformation(const std::string& aText) {
  if (Boxes())
    Boxes()->ShowInfoMessage(aText);
  else
    std::cerr << aText << "\n";
}

void MgShowWarning(const std::string& aText) {
  if (Boxes())
    Boxes()->ShowWarningMessage(aText);
  else
    std::cerr << aText << "\n";
}

void MgShowWarningLogged(const std::string& aText) {
  if (!Boxes()) {
    std::cerr << aText << "\n";
    return;
  }
  Boxes()->ShowWarningMessage(aText);  // the box writes the debug log too
}

void MgShowError(const std::string& aText) {
  if (Boxes())
    Boxes()->ShowErrorMessage(aText);
  else
    std::cerr << aText << "\n";
}

}  // namespace bovaris
