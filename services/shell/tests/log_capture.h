// The log of an in-process test: the core information of the core manager
// set up once on a temporary data root, and a listener that keeps every
// message written while it lives.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "services/shell/tests/service_test_support.h"

namespace bovaris::testing {

inline void SetUpTestLog() {
  static TempDir root("bovaris_service_log_");
  static const bool ready = [] {
    ::setenv("BOVARIS_DATA_ROOT", (root.path + "data").c_str(), 1);
    ::setenv("BOVARIS_CONFIG_DIR", (root.path + "config").c_str(), 1);
    std::filesystem::create_directories(root.path + "config");
    std::error_code ec;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    TNorvaCoreInfo::GetInstance().Setup(exe, true, 2, root.path + "config/Bovaris8.ini");
    return true;
  }();
  (void)ready;
}

class TLogCapture {
 public:
  TLogCapture() {
    SetUpTestLog();
    fId = TLOG::GetInstance().LOG_COMPONENT()->AddOnLogMessageSubscriber(
        [this](TOPERATION_TYPEOF, TLOG_TYPEOF, const std::string& message, const std::string&,
               const std::string&, int, int) {
          std::lock_guard lock(fMutex);
          fMessages.push_back(message);
        });
  }
  ~TLogCapture() { TLOG::GetInstance().LOG_COMPONENT()->RemoveOnLogMessageSubscriber(fId); }
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;

  std::vector<std::string> Messages() {
    std::lock_guard lock(fMutex);
    return fMessages;
  }
  int Count(const std::string& line) { return CountOf(Messages(), line); }
  // Waits until the line was logged at least n times.
  bool WaitFor(const std::string& line, int n = 1) {
    return WaitUntil([&] { return Count(line) >= n; }, 10000);
  }
  // Waits until the logging thread has written everything queued so far.
  void Drain() {
    WaitUntil([] { return TLOG::GetInstance().COUNT() == 0; }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

 private:
  std::mutex fMutex;
  std::vector<std::string> fMessages;
  int fId = 0;
};

}  // namespace bovaris::testing
