/*
 * Drives a scheduler thread through a fake clock, so hours of schedule pass without real waiting.
 * The fixture starts each test at 10:00:00 with the worker asleep on that clock; a test then calls
 * Setup for the interval and StartExecution to permit steps, moves the time and reads the counters
 * of TTestThread. Time is usually moved to one second before an event and then onto it, which pins
 * down the exact second. Log lines arrive from another thread and are therefore waited for, while
 * the counters are read directly.
 */
#include "services/shell/scheduler_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "services/shell/tests/fake_clock.h"
#include "services/shell/tests/log_capture.h"

namespace bovaris {
namespace {

using testing::LocalTime;
using testing::TFakeSchedulerClock;
using testing::TLogCapture;

// A work step that counts its runs, remembers when they ran and can raise.
class TTestThread : public TNorvaSchedulerThread {
 public:
  // The base takes a copy of the pointer and is initialized first, so moving the parameter into
  // fClock afterwards is sound.
  explicit TTestThread(std::shared_ptr<TSchedulerClock> clock)
      : TNorvaSchedulerThread(clock), fClock(std::move(clock)) {
    SetEVENT_NAME("CoreManager Check Update");
  }
  // The worker has to end here, while the overrides and the members they use still exist; in the
  // base destructor they would already be gone.
  ~TTestThread() override { Shutdown(); }
  std::string ClassName() const override { return "TTestThread"; }

  std::atomic<int> runs{0};
  std::atomic<int> raise{0};  // 0 none, 1 std::runtime_error, 2 a non-standard object
  // A plain vector without a lock, so it may be read only when no step can be running; the test
  // does so after AdvanceSeconds has returned.
  std::vector<TSchedulerClock::time_point> runTimes;
  std::function<void()> during;
  std::atomic<int> cleanups{0};

 protected:
  void CleanupThreadForClose() override { ++cleanups; }
  // The run is counted before the hook and before any throw: a failing step still counts, and the
  // hook can tell by runs which step it is in.
  void InternalDoWork() override {
    runTimes.push_back(fClock->Now());
    ++runs;
    if (during) during();
    if (raise == 1) throw std::runtime_error("step failed");
    // An int does not derive from std::exception, so only a catch-all handler stops it.
    if (raise == 2) throw 42;
  }

 private:
  std::shared_ptr<TSchedulerClock> fClock;
};

class SchedulerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = std::make_unique<TLogCapture>();
    clock = std::make_shared<TFakeSchedulerClock>(LocalTime(10, 0, 0));
    thread = std::make_unique<TTestThread>(clock);
    // Time may move only after the worker sleeps on the clock. A failed assertion here also keeps
    // the test body from running.
    ASSERT_TRUE(clock->WaitForSleeper());
  }
  // Ends the worker before the log and clock pointers of the fixture are released.
  void TearDown() override { thread.reset(); }

  std::unique_ptr<TLogCapture> log;
  std::shared_ptr<TFakeSchedulerClock> clock;
  std::unique_ptr<TTestThread> thread;
};

TEST_F(SchedulerThreadTest, ForcedSetupRunsTwentySecondsLaterThenEveryInterval) {
  thread->Setup(3600, true);
  EXPECT_EQ(thread->NEXT_EVENT_TIME(), LocalTime(10, 0, 20));
  // LocalTime is given only hour, minute and second, so the day written in this text must agree
  // with the day that helper supplies.
  EXPECT_TRUE(log->WaitFor(
      "Urmatorul eveniment pentru prelucrare CoreManager Check Update va fi dupa 17.12.2026 10:00:20"));
  thread->StartExecution();

  ASSERT_TRUE(clock->AdvanceSeconds(19));
  EXPECT_EQ(thread->runs, 0);
  ASSERT_TRUE(clock->AdvanceSeconds(1));
  EXPECT_EQ(thread->runs, 1);
  ASSERT_EQ(thread->runTimes.size(), 1u);
  EXPECT_EQ(thread->runTimes[0], LocalTime(10, 0, 20));
  // The next event is set before the step, one interval after the poll.
  EXPECT_EQ(thread->NEXT_EVENT_TIME(), LocalTime(11, 0, 20));
  EXPECT_TRUE(log->WaitFor("Enter CoreManager Check Update DoWORK"));
  EXPECT_TRUE(log->WaitFor("Exit CoreManager Check Update DoWORK."));

  // From 10:00:20 this reaches 11:00:19, one second short of the second event.
  ASSERT_TRUE(clock->AdvanceSeconds(3599));
  EXPECT_EQ(thread->runs, 1);
  ASSERT_TRUE(clock->AdvanceSeconds(1));
  EXPECT_EQ(thread->runs, 2);
}

TEST_F(SchedulerThreadTest, UnforcedSetupWaitsOneInterval) {
  thread->Setup(600, false);
  EXPECT_EQ(thread->NEXT_EVENT_TIME(), LocalTime(10, 10, 0));
  thread->StartExecution();
  ASSERT_TRUE(clock->AdvanceSeconds(599));
  EXPECT_EQ(thread->runs, 0);
  ASSERT_TRUE(clock->AdvanceSeconds(1));
  EXPECT_EQ(thread->runs, 1);
}

TEST_F(SchedulerThreadTest, NeverSetUpNeverRuns) {
  EXPECT_EQ(thread->GetNextEventAsString(),
            "Urmatorul eveniment pentru prelucrare CoreManager Check Update nu este inca configurat");
  thread->StartExecution();
  ASSERT_TRUE(clock->AdvanceSeconds(60));
  EXPECT_EQ(thread->runs, 0);
}

TEST_F(SchedulerThreadTest, InvalidIntervalLeavesTheScheduleAlone) {
  thread->Setup(120, false);
  const auto next = thread->NEXT_EVENT_TIME();
  for (int interval : {0, -5}) {
    // The forced flag is set here to expose a wrong order of work: if the time were changed before
    // the interval is checked, the next event would jump from 10:02:00 to 10:00:20.
    EXPECT_EQ(testing::ErrorOf([&] { thread->Setup(interval, true); }), "Invalid event interval");
    EXPECT_EQ(thread->EVENT_INTERVAL(), 120);
    EXPECT_EQ(thread->NEXT_EVENT_TIME(), next);
  }
}

TEST_F(SchedulerThreadTest, FailingStepsAreLoggedAndTheScheduleGoesOn) {
  thread->raise = 1;
  thread->Setup(5, false);
  thread->StartExecution();
  // With an interval of 5 the steps fall at 10:00:05, 10:00:10 and 10:00:15, so one call must let
  // the worker poll on the way and not just at the end.
  ASSERT_TRUE(clock->AdvanceSeconds(15));
  EXPECT_EQ(thread->runs, 3);
  EXPECT_TRUE(log->WaitFor("Exception on TTestThread.Execute!", 3));
  EXPECT_TRUE(log->WaitFor("step failed", 3));
  // A step that throws something other than a standard exception is caught too.
  thread->raise = 2;
  ASSERT_TRUE(clock->AdvanceSeconds(5));
  EXPECT_EQ(thread->runs, 4);
  EXPECT_TRUE(log->WaitFor("Exception on TTestThread.Execute!", 4));
  thread->raise = 0;
  ASSERT_TRUE(clock->AdvanceSeconds(5));
  EXPECT_EQ(thread->runs, 5);
  // The in-work flag has to be released after a throw as well, or later steps would be held back.
  EXPECT_FALSE(thread->IN_WORK());
}

TEST_F(SchedulerThreadTest, StopExecutionHoldsTheStepsUntilStartedAgain) {
  thread->Setup(10, false);
  thread->StartExecution();
  ASSERT_TRUE(clock->AdvanceSeconds(10));
  EXPECT_EQ(thread->runs, 1);
  thread->StopExecution();
  // The clock goes from 10:00:10 to 10:00:45, past the event due at 10:00:20, while steps are
  // held.
  ASSERT_TRUE(clock->AdvanceSeconds(35));
  EXPECT_EQ(thread->runs, 1);
  // The scheduled time has passed: the step runs at the next poll.
  thread->StartExecution();
  ASSERT_TRUE(clock->AdvanceSeconds(1));
  EXPECT_EQ(thread->runs, 2);
}

TEST_F(SchedulerThreadTest, ForceExecuteSchedulesTwentySecondsAhead) {
  thread->Setup(3600, false);
  thread->StartExecution();
  ASSERT_TRUE(clock->AdvanceSeconds(5));
  thread->SetForceExecute();
  // Counted from the current time: 10:00:05 plus 20 seconds, in place of the 11:00:00 set by
  // Setup.
  EXPECT_EQ(thread->NEXT_EVENT_TIME(), LocalTime(10, 0, 25));
  EXPECT_TRUE(log->WaitFor("S-a intrat in SetForceExecute."));
  ASSERT_TRUE(clock->AdvanceSeconds(20));
  EXPECT_EQ(thread->runs, 1);
}

TEST_F(SchedulerThreadTest, ExecuteNowRunsOnceWithoutTouchingTheSchedule) {
  thread->Setup(3600, false);
  const auto next = thread->NEXT_EVENT_TIME();
  // StartExecution was not called, so this works on a schedule that is not running. The counter is
  // read without waiting: the step is over when the call returns.
  EXPECT_TRUE(thread->ExecuteNowOnlyOnce());
  EXPECT_EQ(thread->runs, 1);
  EXPECT_EQ(thread->NEXT_EVENT_TIME(), next);
  thread->raise = 1;
  EXPECT_FALSE(thread->ExecuteNowOnlyOnce());
  EXPECT_TRUE(log->WaitFor("Exception on TTestThread.ExecuteNowOnlyOnce!"));
}

TEST_F(SchedulerThreadTest, OnlyOneStepRunsAtATime) {
  // A step of the caller holds the in-work flag: the thread's due step waits.
  std::promise<void> entered, release;
  auto releaseFuture = release.get_future().share();
  thread->during = [&] {
    // Only the first step blocks. A second set_value on the same promise would throw
    // std::future_error.
    if (thread->runs == 1) {
      entered.set_value();
      releaseFuture.wait();
    }
  };
  thread->Setup(1, false);
  auto caller = std::async(std::launch::async, [&] { return thread->ExecuteNowOnlyOnce(); });
  // Once this returns, the caller's step is inside its work, so the checks below do not race with
  // its start.
  entered.get_future().wait();
  EXPECT_TRUE(thread->IN_WORK());
  thread->StartExecution();
  ASSERT_TRUE(clock->AdvanceSeconds(3));
  EXPECT_EQ(thread->runs, 1);
  // A second caller is refused while the step runs.
  EXPECT_FALSE(thread->ExecuteNowOnlyOnce());
  // The release must come before caller.get(), which waits for the blocked step to finish.
  release.set_value();
  EXPECT_TRUE(caller.get());
  ASSERT_TRUE(clock->AdvanceSeconds(1));
  EXPECT_EQ(thread->runs, 2);
}

TEST_F(SchedulerThreadTest, ShutdownRunsTheCleanupOnce) {
  thread->Setup(5, true);
  thread->StartExecution();
  thread->Shutdown();
  thread->Shutdown();
  // Read without waiting, so the cleanup must be complete when Shutdown returns. The destructor
  // calls Shutdown once more, in TearDown.
  EXPECT_EQ(thread->cleanups, 1);
  EXPECT_FALSE(thread->IS_INITIALIZED());
  EXPECT_TRUE(log->WaitFor("Enter CoreManager Check Update CleanupThreadForClose."));
  EXPECT_TRUE(log->WaitFor("Exit CoreManager Check Update CleanupThreadForClose."));
}

}  // namespace
}  // namespace bovaris
