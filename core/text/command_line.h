// The program's command line, replaceable for tests and for the services'
// own dispatch.
#pragma once

#include <string>
#include <vector>

namespace bovaris {

// Replaces the parameters the dispatcher reads (the program path first).
// Without a call the process's own arguments are used.
void SetCommandLine(std::vector<std::string> aArguments);
void SetCommandLine(int argc, const char* const* argv);
// Back to the process's own arguments.
void ResetCommandLine();
// The parameters in force, the program path first.
std::vector<std::string> GetCommandLine();
// The process's own parameters, the program path first (in full).
std::vector<std::string> GetProcessArguments();

}  // namespace bovaris
