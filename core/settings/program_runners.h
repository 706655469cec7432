// Running external programs: the PDF-to-text converter and the process
// start and wait that the program runners share.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bovaris {

// Runs the converter (aExeFile) on aPdfFile and returns the text, lines joined
// by CR LF. The converter writes into a private temporary folder, which is
// removed afterwards; no shell is involved. Errors: EPdfToTextError.
std::string ConvertPdfToText(const std::string& aPdfFile, const std::string& aExeFile, bool aLayout,
                             int aTimeoutMs = 60000);

// Splits a parameter text into arguments: blanks separate, double quotes
// group (and are removed); nothing else is interpreted.
std::vector<std::string> SplitCommandLine(const std::string& aText);

struct SpawnResult {
  int error = 0;  // 0 when started
  pid_t pid = -1;
};

// Starts args[0] with the arguments (no shell; a name without "/" is looked up
// in PATH). quiet: no terminal input or output, and a process group of its own
// so that a time-out ends whatever it started.
SpawnResult SpawnProgram(const std::vector<std::string>& args, const std::string& directory, bool quiet);
// Waits for the process; false on a wait failure.
bool WaitForProgram(pid_t pid, int& status);
// The exit code of a wait status; 128 + the signal for a killed process.
std::uint32_t ProgramExitCode(int status);

}  // namespace bovaris
