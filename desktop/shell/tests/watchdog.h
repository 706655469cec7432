// Ends the test program when a step does not finish in time, so a hang shows
// as a failure with its reason instead of a stuck run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace bovaris::testing {

class TWatchdog {
 public:
  TWatchdog(std::string aWhat, std::chrono::seconds aLimit)
      : fThread([this, what = std::move(aWhat), aLimit] {
          const auto end = std::chrono::steady_clock::now() + aLimit;
          while (!fDone && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (fDone) return;
          std::fprintf(stderr, "Failure: %s did not end in time\n", what.c_str());
          std::fflush(stderr);
          std::_Exit(3);
        }) {}
  ~TWatchdog() {
    fDone = true;
    fThread.join();
  }
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

 private:
  std::atomic<bool> fDone{false};
  std::thread fThread;
};

}  // namespace bovaris::testing
