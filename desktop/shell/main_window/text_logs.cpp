/*
 * Both writers go through one append routine, which opens the file for a single line and closes it
 * again. A failure is kept as text while the log lock is held and handed to the registered handler
 * after its release. The folder is worked out anew for each line, so a changed program name takes
 * effect at once.
 */
#include "desktop/shell/main_window/text_logs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/settings/core_info.h"
#include "core/text/core_functions.h"

namespace bovaris {

namespace {

// One lock for both files: lines from several threads never interleave.
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

// Kept apart from the log lock because AppendLine calls GetTextLogFolder while holding that one,
// and a thread must not lock the same std::mutex twice.
std::mutex gNameMutex;
std::string gProgramName;

std::function<void(const std::string&)>& FailureHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

std::string ExecutableStem() {
  std::error_code ec;
  const std::string file = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  const auto dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

void AppendLine(const char* aFileName, const std::string& aText) {
  std::string failure;
  {
    std::lock_guard<std::mutex> lock(LogMutex());
    try {
      const std::string folder = GetTextLogFolder();
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      const std::string path = folder + aFileName;
      std::ofstream out(path, std::ios::app | std::ios::binary);
      if (!out) {
        failure = "Cannot open file " + path + ": " + std::strerror(errno);
      } else {
        out << DateTimeToStr(Now()) << "  -  " << aText << "\n";
        // The stream buffers the line, so without the flush a full disk would not show in the
        // check below.
        out.flush();
        if (!out) failure = "Cannot write file " + path;
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (!failure.empty()) {
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard<std::mutex> lock(LogMutex());
      // A copy is called after the unlock, so a handler that replaces the handler does not block
      // on this lock.
      handler = FailureHandler();
    }
    if (handler) handler(failure);
  }
}

}  // namespace

std::string GetLocalDataFolder() { return GetDataRootFolder(); }

std::string GetTextLogFolder() {
  std::string name;
  {
    std::lock_guard<std::mutex> lock(gNameMutex);
    name = gProgramName;
  }
  if (name.empty()) name = ExecutableStem();
  return GetLocalDataFolder() + "NorvaSoft/" + name + "/";
}

void SetTextLogProgramName(const std::string& aName) {
  std::lock_guard<std::mutex> lock(gNameMutex);
  gProgramName = aName;
}

void WriteDebugLogFile(const std::string& aText) { AppendLine(kDebugLogFileName, aText); }
void WriteErrorLogFile(const std::string& aText) { AppendLine(kErrorLogFileName, aText); }

void SetTextLogFailureHandler(std::function<void(const std::string&)> aHandler) {
  std::lock_guard<std::mutex> lock(LogMutex());
  FailureHandler() = std::move(aHandler);
}

}  // namespace bovaris
