// The updater program: a wizard when started without an argument, else an
// unattended run on the connection the argument gives, ending with the result
// code as exit code (see dm_main.h).
#pragma once

#include <string>

namespace bovaris {

// The running program's file (from /proc, else argv[0] made absolute).
std::string RunningExecutablePath(const char* argv0);

class TdmMain;

// The unattended run after the start-up: checks the connection, runs the safe
// upgrade. Errors reach the caller; the result code is aMain.errorCode.
void DoUpgradeUnderMaster(TdmMain& aMain);

int RunUpdaterProgram(int argc, char** argv);

}  // namespace bovaris
