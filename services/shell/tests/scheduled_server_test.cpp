/*
 * Checks the start and stop rules of TScheduledServer and the settings block that
 * WriteServiceSettingsToLog puts into the log. Each test opens a TLogCapture before it acts, so
 * the lines that follow are caught, and waits for them because they are written by the logging
 * thread.
 */
#include "services/shell/scheduled_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "core/testing/test_support.h"
#include "services/shell/tests/fake_clock.h"
#include "services/shell/tests/log_capture.h"

namespace bovaris {
namespace {

using testing::ErrorOf;
using testing::LocalTime;
using testing::TFakeSchedulerClock;
using testing::TLogCapture;

class TIdleThread : public TLoggedSchedulerThread {
 public:
  TIdleThread()
      : TLoggedSchedulerThread("Idle Event", std::make_shared<TFakeSchedulerClock>(LocalTime(10, 0, 0))) {}
  ~TIdleThread() override { Shutdown(); }

 protected:
  void InternalDoWork() override {}
};

// The position of the line's last occurrence among the messages, or -1
// (the log's own set-up writes its settings between the same lines).
long PositionOf(const std::vector<std::string>& aMessages, const std::string& aLine) {
  const auto it = std::find(aMessages.rbegin(), aMessages.rend(), aLine);
  // Counting from the match to rend gives its index plus one: a last match at index 2 of 5
  // messages lies 3 steps from rend, and 3 - 1 = 2.
  return it == aMessages.rend() ? -1 : std::distance(it, aMessages.rend()) - 1;
}

TEST(ScheduledServer, StartsOnceStopsOnceAndStopsQuietlyWhenDestroyedActive) {
  TLogCapture log;
  TIdleThread thread;
  {
    TScheduledServer server("Idle", thread);
    EXPECT_EQ(ErrorOf([&] { server.Stop(); }), "Idle not active!");
    server.Start(60);
    EXPECT_TRUE(server.Active());
    EXPECT_TRUE(log.WaitFor("Idle started..."));
    EXPECT_EQ(ErrorOf([&] { server.Start(60); }), "Idle already active!");
    server.Stop();
    EXPECT_FALSE(server.Active());
    EXPECT_TRUE(log.WaitFor("Idle stopped..."));
    // The server is still active at the closing brace, so the second "Idle stopped..." can come
    // only from its destructor.
    server.Start(60);
  }
  EXPECT_TRUE(log.WaitFor("Idle stopped...", 2));
  EXPECT_TRUE(log.WaitFor("Idle started...", 2));
}

TEST(ScheduledServer, SettingsLinesStandBetweenEnterAndExit) {
  TLogCapture log;
  WriteServiceSettingsToLog({"FIRST_KEY=1", "SECOND_KEY=doi"});
  ASSERT_TRUE(log.WaitFor("SECOND_KEY=doi"));
  // Seeing SECOND_KEY says nothing about the Exit line after it; without the drain the copy could
  // lack that line and exit would be -1.
  log.Drain();
  const auto messages = log.Messages();
  const long enter = PositionOf(messages, "Enter InternalSaveSettingsToLog...");
  const long first = PositionOf(messages, "FIRST_KEY=1");
  const long second = PositionOf(messages, "SECOND_KEY=doi");
  const long exit = PositionOf(messages, "Exit InternalSaveSettingsToLog...");
  // A missing line has position -1, so once enter is 0 or more the chain below fails for it too.
  ASSERT_GE(enter, 0);
  EXPECT_LT(enter, first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, exit);
}

}  // namespace
}  // namespace bovaris
