// The desktop program from start to end: settings, splash, options store,
// single instance, data module, main window, login and the event loop.
#pragma once

#include <string>

namespace bovaris {

// The embedded default database: "<data root>/NorvaSoft/Bovaris8/Data Productie/BOVARIS.FDB".
std::string DefaultDatabasePath();

// Runs the program; the process's exit code.
int RunDesktopProgram(int argc, char** argv);

}  // namespace bovaris
