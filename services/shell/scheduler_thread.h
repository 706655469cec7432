// TNorvaSchedulerThread: the periodic worker of the services. It polls once a
// second and runs its work step when the next event time is reached; the next
// event is set one interval later before the step runs. A failed step is
// logged and the schedule goes on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace bovaris {

// The time source and the one-second pause of a scheduler thread; tests
// inject a clock of their own.
class TSchedulerClock {
 public:
  using time_point = std::chrono::system_clock::time_point;
  virtual ~TSchedulerClock() = default;
  virtual time_point Now() = 0;
  // Waits aDuration, or less when Interrupt is called.
  virtual void Sleep(std::chrono::milliseconds aDuration) = 0;
  virtual void Interrupt() = 0;
};

// The wall clock with an interruptible pause.
class TSystemSchedulerClock : public TSchedulerClock {
 public:
  time_point Now() override { return std::chrono::system_clock::now(); }
  void Sleep(std::chrono::milliseconds aDuration) override;
  void Interrupt() override;

 private:
  std::mutex fMutex;
  std::condition_variable fWake;
  std::uint64_t fGeneration = 0;
};

class TNorvaSchedulerThread {
 public:
  using time_point = TSchedulerClock::time_point;

  // Starts the thread at once with the work disabled and no next event.
  // Without a clock the wall clock is used.
  explicit TNorvaSchedulerThread(std::shared_ptr<TSchedulerClock> aClock = nullptr);
  // Terminates and joins the thread when Shutdown was not called.
  virtual ~TNorvaSchedulerThread();
  TNorvaSchedulerThread(const TNorvaSchedulerThread&) = delete;
  TNorvaSchedulerThread& operator=(const TNorvaSchedulerThread&) = delete;

  virtual std::string ClassName() const { return "TNorvaSchedulerThread"; }

  // Sets the interval (seconds), then the next event: in 20 s when forced,
  // else one interval from now. An interval of 0 or less raises
  // "Invalid event interval" and changes nothing.
  void Setup(int aEVENT_INTERVAL, bool forceCheck);
  void StartExecution() { fIS_INITIALIZED = true; }
  void StopExecution() { fIS_INITIALIZED = false; }
  // Logs "S-a intrat in SetForceExecute." and sets the next event 20 s from now.
  void SetForceExecute();
  // One work step at once in the caller's thread; the schedule is not
  // touched. False when the step raised or another step was running.
  bool ExecuteNowOnlyOnce();
  std::string GetNextEventAsString() const;

  // Disables the work, logs and runs the clean-up, ends the thread and waits
  // for it (a step in progress runs to its end). Derived classes call it from
  // their destructor; later calls do nothing.
  void Shutdown();

  bool IS_INITIALIZED() const { return fIS_INITIALIZED; }
  const std::string& EVENT_NAME() const { return fEVENT_NAME; }
  int EVENT_INTERVAL() const { return fEVENT_INTERVAL; }
  void SetEVENT_INTERVAL(int aValue);
  // The epoch (time_point{}) while no event is configured.
  time_point NEXT_EVENT_TIME() const;
  bool IN_WORK() const { return fIN_WORK; }

 protected:
  void SetEVENT_NAME(std::string aName) { fEVENT_NAME = std::move(aName); }
  virtual void CleanupThreadForClose() = 0;
  virtual void InternalDoWork() = 0;

 private:
  void Execute();
  // Runs InternalDoWork between the "Enter"/"Exit" lines; false without
  // running when a step is already in progress (the in-work flag is taken
  // in one atomic step).
  bool DoWORK();
  void ScheduleNextEvent(bool aForced);
  void Terminate();

  std::shared_ptr<TSchedulerClock> fClock;
  std::atomic<bool> fIS_INITIALIZED{false};
  std::atomic<int> fEVENT_INTERVAL{0};
  std::atomic<std::int64_t> fNEXT_EVENT_MS{0};  // ms since the epoch; 0: none
  std::atomic<bool> fIN_WORK{false};
  std::atomic<bool> fTerminated{false};
  bool fShutDown = false;
  std::string fEVENT_NAME = "Norva Scheduler";
  std::thread fThread;
};

// "DD.MM.YYYY HH:MM:SS" in local time.
std::string FormatSchedulerTime(TSchedulerClock::time_point aTime);

}  // namespace bovaris
