// A scheduler clock for tests: the time moves only when the test advances
// it, and Advance returns once the thread has polled and gone back to sleep.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "services/shell/scheduler_thread.h"

namespace bovaris::testing {

class TFakeSchedulerClock : public TSchedulerClock {
 public:
  explicit TFakeSchedulerClock(time_point start) : fNow(start) {}

  time_point Now() override {
    std::lock_guard lock(fMutex);
    return fNow;
  }
  void Sleep(std::chrono::milliseconds aDuration) override {
    std::unique_lock lock(fMutex);
    const time_point wake = fNow + aDuration;
    const auto generation = fGeneration;
    ++fSleeps;
    fChanged.notify_all();
    fChanged.wait(lock, [&] { return fNow >= wake || fGeneration != generation; });
  }
  void Interrupt() override {
    std::lock_guard lock(fMutex);
    ++fGeneration;
    fChanged.notify_all();
  }

  // Waits until the thread sleeps for the first time.
  bool WaitForSleeper() {
    std::unique_lock lock(fMutex);
    return fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fSleeps > 0; });
  }
  // Moves the time on by whole seconds, one poll at a time.
  bool AdvanceSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      std::unique_lock lock(fMutex);
      const auto sleeps = fSleeps;
      fNow += std::chrono::seconds(1);
      fChanged.notify_all();
      if (!fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fSleeps > sleeps; })) return false;
    }
    return true;
  }

 private:
  std::mutex fMutex;
  std::condition_variable fChanged;
  time_point fNow;
  unsigned long fSleeps = 0;
  unsigned long fGeneration = 0;
};

// 17.12.2026 10:00:00 local time.
inline TSchedulerClock::time_point LocalTime(int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 17;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace bovaris::testing
