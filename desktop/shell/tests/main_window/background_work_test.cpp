// The program's background work stops at exit while a backup runs.
#include "desktop/shell/main_window/background_work.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/shell/backup/backup.h"
#include "desktop/shell/options/options_store.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/tests/watchdog.h"

namespace bovaris::testing {
namespace {

class BackgroundWork : public ShellDatabaseFixture {};

// Stopping ends the backup run; the backup the engine finished is kept (no
// archive, no row), a work file never.
TEST_F(BackgroundWork, StopAndWaitEndsARunningBackupAndKeepsOnlyAFinishedOne) {
  TOptionsStore store;
  TBackgroundWork work(*module, store);
  const std::string folder = BackupFolderFromOptions(*CurrentOptions());
  ASSERT_FALSE(folder.empty());
  for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
  {
    TWatchdog watchdog("stopping the background work", std::chrono::seconds(60));
    ASSERT_TRUE(work.StartAutoBackupIfDue());  // no backup in the folder: one is due
    EXPECT_TRUE(work.Running());
    work.StopAndWait();
  }
  EXPECT_FALSE(work.Running());
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.rfind("Bovaris_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".gbk") << name;
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM BACKUPFILES"), 0);
}

}  // namespace
}  // namespace bovaris::testing
