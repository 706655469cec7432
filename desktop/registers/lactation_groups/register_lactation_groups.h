// Registers this library's windows and dialogs by class name.
#pragma once

namespace bovaris {

void RegisterLactationGroupWindows();

}  // namespace bovaris
