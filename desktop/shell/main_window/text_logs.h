// The desktop program's two plain-text logs, "DebugLog.txt" and "errorLog.txt",
// in "<data root>NorvaSoft/<program>/". One line per call: the date and time in
// the program's display format, "  -  ", the text. Safe from any thread.
#pragma once

#include <functional>
#include <string>

namespace bovaris {

inline constexpr const char* kDebugLogFileName = "DebugLog.txt";
inline constexpr const char* kErrorLogFileName = "errorLog.txt";

// The local data folder: the data root (always ends with "/").
std::string GetLocalDataFolder();
// "<local data folder>NorvaSoft/<program>/" where <program> is the executable's
// file name up to its first dot ("Bovaris" for the desktop program).
std::string GetTextLogFolder();
// The program part of the folder (set once by the program; tests may set it).
void SetTextLogProgramName(const std::string& aName);

// Appends one line; a failure to write is handed to the failure handler
// (by default nothing), never raised.
void WriteDebugLogFile(const std::string& aText);
void WriteErrorLogFile(const std::string& aText);

// Who is told when a line cannot be written (the message boxes show it).
void SetTextLogFailureHandler(std::function<void(const std::string&)> aHandler);

}  // namespace bovaris
