// The safe sequence of the older generation's updater on the embedded
// engine: the engine check and its porting, the upgrade mark, a failing
// step, and the way back after errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/text/core_functions.h"
#include "db/fresh_farm_db.h"
#include "db_updater/edition7/engine_check.h"
#include "db_updater/edition7/tests/updater7_test_support.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// Each test prepares the production file or replaces one of the updater's hooks, calls Run once
// and then judges the result code, the log and the place of each file. BKP and UPGRADE beside the
// database show how far the sequence got.
class SafeUpgrade7 : public ::testing::Test {
 protected:
  SafeUpgrade7() : dir("upd7_safe"), production(Version800Database(dir.Path())), u(production) {}

  std::string Folder(const char* aName) const { return dir.Path() + "/" + aName; }
  void Run() { u.dm.PerformSafeUpgrade(); }

  // The three members depend on each other in this order: the folder holds the database, and the
  // updater is built on its path.
  TempDir dir;
  std::string production;
  TUpdater7UnderTest u;
};

TEST_F(SafeUpgrade7, ADatabaseAt800EndsWith1WithEveryStepAlreadyDone) {
  Run();
  EXPECT_EQ(u.dm.errorCode, kResult7Success) << u.log.Joined();
  EXPECT_EQ(u.log.Count("/* versiune 307 deja realizata ...*/"), 1) << u.log.Joined();
  EXPECT_EQ(DBVersionOf(production), 800);
  EXPECT_EQ(ShutdownModeOf(production), "0");
  // After a success the copy made before the chain stays in BKP.
  EXPECT_EQ(FilesIn(Folder("BKP")).size(), 1u);
  // The text is the exact version of the embedded engine, so another engine build needs another
  // text here.
  EXPECT_TRUE(u.log.Contains("after - GetFirebirdInstalledVersion, result = 3.0.10.33601")) << u.log.Joined();
}

TEST_F(SafeUpgrade7, AMarkedDatabaseEndsWith3OnlineWithNoFileMoved) {
  {
    FbTestClient fb(production);
    fb.Execute("UPDATE HOME SET UPDATEPROGRESS = 1");
  }
  Run();
  EXPECT_EQ(u.dm.errorCode, kResult7InProgress) << u.log.Joined();
  EXPECT_TRUE(u.log.Contains("ATENTIE! Baza de date este semnata pentru upgrade")) << u.log.Joined();
  EXPECT_TRUE(fs::exists(production));
  EXPECT_FALSE(fs::exists(Folder("UPGRADE")));
  EXPECT_FALSE(fs::exists(Folder("BKP")));
  EXPECT_EQ(ShutdownModeOf(production), "0");
}

TEST_F(SafeUpgrade7, AFailingStepEndsWith2AndTheSafetyCopyTakesTheProductionName) {
  {
    FbTestClient fb(production);
    // Puts the version below the steps of the test so that they run; at 800 they would be passed
    // over.
    fb.Execute("UPDATE HOME SET DBVERSION = 306");
    // A marker that step 307 drops. Its presence afterwards tells the untouched copy from the
    // half-upgraded file.
    fb.Execute("CREATE TABLE MARCA_ORIGINAL (ID INTEGER)");
  }
  // Step 307 succeeds and step 308 fails on a missing table, so the failure comes when the file
  // has already been changed.
  u.dm.base.steps = {{307, [](TStepContext& c) { c.Sql("DROP TABLE MARCA_ORIGINAL"); }},
                     {308, [](TStepContext& c) { c.Sql("DROP TABLE NU_EXISTA"); }}};
  Run();
  EXPECT_EQ(u.dm.errorCode, kResult7Failed) << u.log.Joined();
  EXPECT_EQ(u.log.Count("Upgrade-ul bazei de date a esuat!\r\nBaza de date a fost \"restaurata\" in forma originala."),
            1);
  // The copy taken before the chain: version 306 and the table step 307 dropped.
  EXPECT_EQ(DBVersionOf(production), 306);
  EXPECT_NO_THROW(FbTestClient(production).Rows("SELECT COUNT(*) FROM MARCA_ORIGINAL"));
  // BKP is empty because the copy itself was moved to the production name.
  EXPECT_EQ(FilesIn(Folder("BKP")), std::vector<std::string>{});
  ASSERT_EQ(FilesIn(Folder("UPGRADE")).size(), 1u);
  // The failed file is kept in UPGRADE. It stands at 307 because that step was completed with its
  // version before 308 failed.
  EXPECT_EQ(DBVersionOf(Folder("UPGRADE") + "/" + FilesIn(Folder("UPGRADE"))[0]), 307);
  EXPECT_EQ(ShutdownModeOf(production), "0");
}

TEST_F(SafeUpgrade7, AChainThatEndsBelow800IsAFailure) {
  {
    FbTestClient fb(production);
    fb.Execute("UPDATE HOME SET DBVERSION = 306");
  }
  // The only step does nothing and succeeds, so the chain stops at 307 with no error. The failure
  // comes from the check of the final version alone, and production returns to 306.
  u.dm.base.steps = {{307, [](TStepContext&) {}}};
  Run();
  EXPECT_EQ(u.dm.errorCode, kResult7Failed) << u.log.Joined();
  EXPECT_TRUE(u.log.Contains("structura a ajuns doar la versiunea 307")) << u.log.Joined();
  EXPECT_EQ(DBVersionOf(production), 306);
}

TEST_F(SafeUpgrade7, RefusedServersEndWith0AndLeaveTheDatabaseOnline) {
  struct Case {
    const char* server;
    const char* message;
  };
  // An empty version text is reported as unknown, and a 1.5 server is refused by its number.
  for (const Case c : {Case{"", "Acest program nu poate functiona cu versiune Firebird necunoscuta!"},
                       Case{"WI-V1.5.6.5026 Firebird 1.5", "Acest program nu poate functiona cu versiune Firebird 1.5!"}}) {
    SCOPED_TRACE(c.server);
    TUpdater7UnderTest run(production);
    const std::string server = c.server;
    // The lambda holds its own copy of the text, so it does not depend on the loop's case. Each
    // case also has its own updater, which keeps logs and result codes apart.
    run.dm.serverVersionProbe = [server] { return server; };
    run.dm.PerformSafeUpgrade();
    EXPECT_EQ(run.dm.errorCode, kResult7None);
    EXPECT_TRUE(run.log.Contains(c.message)) << run.log.Joined();
    EXPECT_EQ(ShutdownModeOf(production), "0");
    EXPECT_FALSE(fs::exists(Folder("UPGRADE")));
  }
}

TEST_F(SafeUpgrade7, AnOldEngineIsPortedLeavingBackupSetAsideFileAndRestoredDatabase) {
  // Only the reported engine version is replaced. The backup and the restore then really run on
  // the embedded engine.
  u.dm.engineVersionProbe = [] { return std::string("2.0"); };
  Run();
  EXPECT_EQ(u.dm.errorCode, kResult7Success) << u.log.Joined();
  EXPECT_TRUE(fs::exists(PortingBackupFileName(production)));
  const std::string setAside = PortingSetAsideFileName(production);
  EXPECT_TRUE(fs::exists(setAside));
  // The file set aside is the original database, still readable at its old version, while the
  // restored one has taken the production name.
  EXPECT_EQ(DBVersionOf(setAside), 800);
  FbTestClient fb(production);
  EXPECT_EQ(*fb.Scalar("SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "8192");
  EXPECT_EQ(*fb.Scalar("SELECT DBVERSION FROM HOME"), "800");
  EXPECT_EQ(u.log.Count("Restore Special Incheiat ..."), 1);
}

TEST_F(SafeUpgrade7, AFailedPortingRestorePutsTheOriginalBackAndEndsWith2) {
  {
    FbTestClient fb(production);
    fb.Execute("CREATE TABLE MARCA_ORIGINAL (ID INTEGER)");
  }
  u.dm.engineVersionProbe = [] { return std::string("2.0"); };
  u.dm.portingRestore = [](const std::string&, const std::string& aTarget) {
    std::ofstream(aTarget) << "restaurare intrerupta";
    throw std::runtime_error("restore esuat");
  };
  Run();
  EXPECT_EQ(u.dm.errorCode, kResult7Failed) << u.log.Joined();
  EXPECT_TRUE(u.log.Contains("restore esuat")) << u.log.Joined();
  // The set-aside file is gone because it was moved back. The marker table checked next proves
  // that production is the original and not the broken text file.
  EXPECT_FALSE(fs::exists(PortingSetAsideFileName(production)));
  EXPECT_NO_THROW(FbTestClient(production).Rows("SELECT COUNT(*) FROM MARCA_ORIGINAL"));
  EXPECT_EQ(ShutdownModeOf(production), "0");
  EXPECT_FALSE(fs::exists(Folder("UPGRADE")));
}

TEST_F(SafeUpgrade7, AnErrorBeforeTheChainWithNothingMovedEndsWith9) {
  // The upgrade folder cannot be made: the move fails before any file is touched.
  std::ofstream(Folder("UPGRADE")) << "un fisier in loc de folder";
  Run();
  // Despite its name, the code here covers an error raised while nothing had been moved, not just
  // a failed connection.
  EXPECT_EQ(u.dm.errorCode, kResult7NoConnection) << u.log.Joined();
  EXPECT_TRUE(fs::exists(production));
  EXPECT_EQ(ShutdownModeOf(production), "0");
}

TEST_F(SafeUpgrade7, AnErrorAfterTheMoveEndsWith2WithTheOriginalBack) {
  // The copy's folder cannot be made: the moved file goes back.
  std::ofstream(Folder("BKP")) << "un fisier in loc de folder";
  Run();
  // The same kind of obstacle as in the test before, but one stage later: the file had already
  // been moved and had to be brought back, so the result is 2 and not 9.
  EXPECT_EQ(u.dm.errorCode, kResult7Failed) << u.log.Joined();
  EXPECT_TRUE(fs::exists(production));
  EXPECT_EQ(DBVersionOf(production), 800);
  EXPECT_EQ(ShutdownModeOf(production), "0");
}

}  // namespace
}  // namespace bovaris::testing
