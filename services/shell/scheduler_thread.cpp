/*
 * Runs a work step periodically on its own thread, which wakes every second and compares the clock
 * with a stored next event time. Setup and forced requests only move that time; the step itself
 * runs on this thread or directly in a caller's, and an atomic flag keeps two steps from
 * overlapping. Closing disables the work, runs the clean-up hook, then wakes and joins the thread.
 */
#include "services/shell/scheduler_thread.h"

#include <ctime>
#include <exception>

#include "core/logging/log.h"
#include "core/text/core_functions.h"
#include "core/text/types.h"

namespace bovaris {

namespace {

constexpr int kForcedDelaySeconds = 20;
constexpr std::chrono::milliseconds kPoll{1000};

std::int64_t ToMs(TSchedulerClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

TLOG& Log() { return TLOG::GetInstance(); }

// The log may not be set up in every caller (tests of the thread alone).
void LogInfo(const std::string& line) {
  if (Log().IsInitialized()) Log().WriteInfoLog(1, line);
}
void LogError(const std::string& line) {
  if (Log().IsInitialized()) Log().WriteErrorLog(1, line);
}

}  // namespace

void TSystemSchedulerClock::Sleep(std::chrono::milliseconds aDuration) {
  std::unique_lock lock(fMutex);
  const std::uint64_t generation = fGeneration;
  // Comparing generations lets the wait ignore spurious wake-ups without a flag that someone must
  // reset. Only an Interrupt after the value was read cuts the pause short; otherwise it runs its
  // full length.
  fWake.wait_for(lock, aDuration, [&] { return fGeneration != generation; });
}

void TSystemSchedulerClock::Interrupt() {
  {
    std::lock_guard lock(fMutex);
    ++fGeneration;
  }
  fWake.notify_all();
}

std::string FormatSchedulerTime(TSchedulerClock::time_point aTime) {
  const std::time_t t = std::chrono::system_clock::to_time_t(aTime);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%d.%m.%Y %H:%M:%S", &tm);
  return buffer;
}

TNorvaSchedulerThread::TNorvaSchedulerThread(std::shared_ptr<TSchedulerClock> aClock)
    : fClock(aClock ? std::move(aClock) : std::make_shared<TSystemSchedulerClock>()) {
  // The work is disabled until StartExecution, so the new thread only polls and calls no virtual
  // step while the derived object is still being built.
  fThread = std::thread([this] { Execute(); });
}

TNorvaSchedulerThread::~TNorvaSchedulerThread() { Terminate(); }

void TNorvaSchedulerThread::Terminate() {
  fIS_INITIALIZED = false;
  fTerminated = true;
  // The flag is set before the wake-up, so the woken loop sees it and leaves. After a join the
  // thread is no longer joinable, which makes a second call harmless.
  fClock->Interrupt();
  if (fThread.joinable()) fThread.join();
}

void TNorvaSchedulerThread::Shutdown() {
  if (fShutDown) return;
  fShutDown = true;
  StopExecution();
  LogInfo(FormatMsg("Enter %s CleanupThreadForClose.", {fEVENT_NAME}));
  // A pure virtual hook, so it has to run while the derived object still exists; the base
  // destructor would be too late.
  CleanupThreadForClose();
  LogInfo(FormatMsg("Exit %s CleanupThreadForClose.", {fEVENT_NAME}));
  Terminate();
}

void TNorvaSchedulerThread::SetEVENT_INTERVAL(int aValue) {
  if (aValue <= 0) RaiseError("Invalid event interval");
  fEVENT_INTERVAL = aValue;
}

TNorvaSchedulerThread::time_point TNorvaSchedulerThread::NEXT_EVENT_TIME() const {
  return time_point(std::chrono::milliseconds(fNEXT_EVENT_MS.load()));
}

void TNorvaSchedulerThread::Setup(int aEVENT_INTERVAL, bool forceCheck) {
  SetEVENT_INTERVAL(aEVENT_INTERVAL);
  ScheduleNextEvent(forceCheck);
}

void TNorvaSchedulerThread::SetForceExecute() {
  LogInfo("S-a intrat in SetForceExecute.");
  ScheduleNextEvent(true);
}

void TNorvaSchedulerThread::ScheduleNextEvent(bool aForced) {
  const int seconds = aForced ? kForcedDelaySeconds : fEVENT_INTERVAL.load();
  // With the clock at 10:00:00 and an interval of 300, a forced event falls at 10:00:20 and a
  // normal one at 10:05:00. The 64-bit product keeps long intervals from overflowing an int.
  fNEXT_EVENT_MS = ToMs(fClock->Now()) + std::int64_t{seconds} * 1000;
  LogInfo(GetNextEventAsString());
}

std::string TNorvaSchedulerThread::GetNextEventAsString() const {
  const std::int64_t next = fNEXT_EVENT_MS;
  if (next <= 0)
    return FormatMsg("Urmatorul eveniment pentru prelucrare %S nu este inca configurat", {fEVENT_NAME});
  return FormatMsg("Urmatorul eveniment pentru prelucrare %S va fi dupa %S",
                   {fEVENT_NAME, FormatSchedulerTime(NEXT_EVENT_TIME())});
}

bool TNorvaSchedulerThread::DoWORK() {
  bool expected = false;
  // Test and set are one step, so of two simultaneous callers exactly one gets the flag.
  if (!fIN_WORK.compare_exchange_strong(expected, true)) return false;
  // The destructor clears the flag even when InternalDoWork raises; otherwise all later steps
  // would be refused.
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = false; }
  } release{fIN_WORK};
  LogInfo(FormatMsg("Enter %s DoWORK", {fEVENT_NAME}));
  InternalDoWork();
  LogInfo(FormatMsg("Exit %s DoWORK.", {fEVENT_NAME}));
  return true;
}

bool TNorvaSchedulerThread::ExecuteNowOnlyOnce() {
  try {
    return DoWORK();
  } catch (const std::exception& e) {
    LogError(FormatMsg("Exception on %S.ExecuteNowOnlyOnce!", {ClassName()}));
    LogError(e.what());
  } catch (...) {
    LogError(FormatMsg("Exception on %S.ExecuteNowOnlyOnce!", {ClassName()}));
    LogError("Unknown exception");
  }
  return false;
}

void TNorvaSchedulerThread::Execute() {
  while (!fTerminated) {
    const std::int64_t next = fNEXT_EVENT_MS;
    if (fIS_INITIALIZED && !fIN_WORK && next > 0 && ToMs(fClock->Now()) >= next) {
      // Moved on before the step, so a failing step waits a full interval instead of repeating at
      // the next poll. Missed events are not made up: with an interval of 60 and a step of 150
      // seconds, one step follows at the next poll.
      ScheduleNextEvent(false);
      try {
        DoWORK();
      } catch (const std::exception& e) {
        LogError(FormatMsg("Exception on %S.Execute!", {ClassName()}));
        LogError(e.what());
      } catch (...) {
        LogError(FormatMsg("Exception on %S.Execute!", {ClassName()}));
        LogError("Unknown exception");
      }
    }
    // Tested again so that a stop during the step does not cost another pause.
    if (fTerminated) break;
    fClock->Sleep(kPoll);
  }
}

}  // namespace bovaris
