// Registers this library's windows and dialogs by class name.
#pragma once

namespace bovaris {

void RegisterLactationGroupWindows();
// The lactation and control dialogs and the two control lists (part of the above).
void RegisterLactationDialogs();

}  // namespace bovaris
