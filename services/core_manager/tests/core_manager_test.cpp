// TCoreManager in process, on a scheduler clock the test moves.
#include "services/core_manager/core_manager.h"

#include <gtest/gtest.h>

#include "core/text/ini_file.h"
#include "services/shell/tests/fake_clock.h"
#include "services/shell/tests/log_capture.h"

namespace bovaris {
namespace {

using namespace testing;

// Members are destroyed in reverse order: the manager goes first, while its clock, the log capture
// and the INI folder still exist.
class CoreManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = std::make_unique<TLogCapture>();
    clock = std::make_shared<TFakeSchedulerClock>(LocalTime(10, 0, 0));
    manager = std::make_unique<TCoreManager>(clock);
    ASSERT_TRUE(clock->WaitForSleeper());
  }
  // The temporary ofstream closes at the end of its statement, so the text is on disk before Setup
  // reads the file. A second call replaces the whole file.
  void Setup(const std::string& iniText) {
    std::ofstream(dir / "Bovaris8.ini") << iniText;
    manager->Setup(dir / "Bovaris8.ini");
  }
  int Cycles() { return log->Count("CoreManager Check Update - InternalDoWork start."); }
  // Moves the time and waits until the log holds n cycles.
  void ExpectCyclesAfter(int seconds, int n) {
    // A failed ASSERT leaves only this helper, not the calling test. The n compared below is the
    // total since the fixture was built, not the number of new cycles.
    ASSERT_TRUE(clock->AdvanceSeconds(seconds));
    log->Drain();
    EXPECT_EQ(Cycles(), n) << "after " << seconds << " s";
  }

  TempDir dir{"bovaris_core_manager_"};
  std::unique_ptr<TLogCapture> log;
  std::shared_ptr<TFakeSchedulerClock> clock;
  std::unique_ptr<TCoreManager> manager;
};

// Both edges are probed: no cycle at 19 s, the first at 20 s, still one at 3619 s and the second
// at 3620 s.
TEST_F(CoreManagerTest, WithoutItsSectionTheIntervalIsOneHourAndTheFirstCycleComesAfterTwentySeconds) {
  Setup("[OPTIONS]\nINSTANCE=1\n");
  EXPECT_EQ(manager->INTERVAL_CHECK_UPDATE(), 3600);
  EXPECT_TRUE(log->WaitFor("INTERVAL_CHECK_UPDATE=3600"));
  manager->StartServer();
  EXPECT_TRUE(manager->ACTIVE());
  EXPECT_TRUE(log->WaitFor("CoreManager started..."));
  ExpectCyclesAfter(19, 0);
  ExpectCyclesAfter(1, 1);
  ExpectCyclesAfter(3599, 1);
  ExpectCyclesAfter(1, 2);
}

// With 600 s the cycles fall at 20, 620 and 1220 s after the start; the interval does not shorten
// or lengthen the first wait.
TEST_F(CoreManagerTest, TheIntervalComesFromTheIni) {
  Setup("[CORE_MANAGER]\nINTERVAL_CHECK_UPDATE=600\n");
  EXPECT_EQ(manager->INTERVAL_CHECK_UPDATE(), 600);
  manager->StartServer();
  ExpectCyclesAfter(20, 1);
  ExpectCyclesAfter(599, 1);
  ExpectCyclesAfter(1, 2);
  ExpectCyclesAfter(600, 3);
}

TEST_F(CoreManagerTest, StartAndStopTwiceAreRefused) {
  Setup("");
  EXPECT_EQ(ErrorOf([&] { manager->StopServer(); }), "CoreManager not active!");
  manager->StartServer();
  EXPECT_EQ(ErrorOf([&] { manager->StartServer(); }), "CoreManager already active!");
  manager->StopServer();
  EXPECT_FALSE(manager->ACTIVE());
  EXPECT_TRUE(log->WaitFor("CoreManager stopped..."));
  EXPECT_EQ(ErrorOf([&] { manager->StopServer(); }), "CoreManager not active!");
}

// The zero is accepted by Setup and refused only by StartServer, which must leave the manager
// inactive with nothing scheduled.
TEST_F(CoreManagerTest, AnIntervalOfZeroStopsTheStart) {
  Setup("[CORE_MANAGER]\nINTERVAL_CHECK_UPDATE=0\n");
  EXPECT_EQ(ErrorOf([&] { manager->StartServer(); }), "Invalid event interval");
  EXPECT_FALSE(manager->ACTIVE());
  ExpectCyclesAfter(60, 0);
}

// Stopped at 20 s, the manager would have had its next cycle at 620 s. The clock moves on to 1020
// s to show that it was dropped, and the restart there gives a cycle at 1040 s.
TEST_F(CoreManagerTest, ARestartRunsTheFirstCycleTwentySecondsAfterTheStart) {
  Setup("[CORE_MANAGER]\nINTERVAL_CHECK_UPDATE=600\n");
  manager->StartServer();
  ExpectCyclesAfter(20, 1);
  manager->StopServer();
  ExpectCyclesAfter(1000, 1);
  manager->StartServer();
  ExpectCyclesAfter(19, 1);
  ExpectCyclesAfter(1, 2);
}

// INSTANCE=4 is read back to show that saving leaves other sections alone. The default of 0 in
// both reads tells a missing key from a saved one.
TEST_F(CoreManagerTest, SettingsAreSavedToTheirSection) {
  Setup("[OPTIONS]\nINSTANCE=4\n");
  manager->SetINTERVAL_CHECK_UPDATE(900);
  ASSERT_TRUE(manager->SaveSettings());
  const TIniFile ini(dir / "Bovaris8.ini");
  EXPECT_EQ(ini.ReadInteger("CORE_MANAGER", "INTERVAL_CHECK_UPDATE", 0), 900);
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "INSTANCE", 0), 4);
}

// Setup is not called, so no settings file is named; the error has to mention that property.
TEST_F(CoreManagerTest, ValidationWantsTheSettingsFile) {
  manager->LoadSettings();
  EXPECT_NE(ErrorOf([&] { manager->Validate(); }).find("FILE_SETTINGS"), std::string::npos);
}

// StartServer is not called, so the empty event list shows that a direct run schedules nothing.
TEST_F(CoreManagerTest, ExecuteNowRunsOneCycleInTheCallersThread) {
  Setup("");
  manager->ExecuteNowOnlyOnce_CheckUpdate();
  EXPECT_TRUE(log->WaitFor("CoreManager Check Update - InternalDoWork start."));
  EXPECT_EQ(manager->GetNextEventsAsString(), "");
}

}  // namespace
}  // namespace bovaris
