// The program's one general error handler: an exception that an event handler
// let through is written to the log and shown in the error box; the program
// goes on. A window shows its own message first where it has one.
#pragma once

#include <string>

namespace bovaris {

// Makes ShowGeneralError the handler of the application's event errors.
void InstallGeneralErrorHandler();
void ShowGeneralError(const std::string& aText);

}  // namespace bovaris
