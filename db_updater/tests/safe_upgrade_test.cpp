// The safe upgrade on the embedded engine, in a temporary folder: the
// production file is moved under UPGRADE, a safety copy is kept under BKP,
// and the production name goes to the upgraded file or back to the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "db/fresh_farm_db.h"
#include "db_updater/tests/updater_test_support.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// Each test prepares the version-800 file, calls Run once and then checks three things: the result
// code, the text of a thrown error, and which file stands under which name. Short-lived clients
// make the changes and read the results, because the shutdowns inside the upgrade need exclusive
// access.
class SafeUpgrade : public ::testing::Test {
 protected:
  // The members are initialised in the order of their declaration: production needs the path of
  // dir, and u needs production. Declaring them in another order would use a member before it
  // exists.
  SafeUpgrade() : dir("upd_safe"), production(Version800Database(dir.Path())), u(production) {}

  std::string Upgraded() const { return dir.Path() + "/UPGRADE/BOVARIS_UPGRADE_" + GetDateStamp() + ".FDB"; }
  std::string Folder(const char* aName) const { return dir.Path() + "/" + aName; }
  // The exception is caught here so that a test can check the code and the message together. An
  // empty error afterwards means that nothing was thrown.
  void Run() {
    try {
      u.dm.PerformSafeUpgrade();
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  // A table that step 803 creates: the upgrade fails there.
  void BlockStep803() {
    // The client is destroyed when this method returns, so it holds no connection when the upgrade
    // asks for exclusive access.
    FbTestClient db(production);
    db.Execute("CREATE TABLE VAT_RATES (ID INTEGER)");
  }

  TempDir dir;
  std::string production;
  TUpdaterUnderTest u;
  std::string error;
};

TEST_F(SafeUpgrade, SuccessLeavesTheUpgradedProductionFileOnlineAndTheCopyOfTheOldOne) {
  Run();
  EXPECT_EQ(u.dm.errorCode, kResultSuccess) << error << u.Joined();
  EXPECT_EQ(error, "");
  EXPECT_EQ(DBVersionOf(production), 818);
  // The folder stays but is empty, because the upgraded file was moved out of it to the production
  // name and not copied.
  EXPECT_EQ(FilesIn(Folder("UPGRADE")), std::vector<std::string>{});
  const auto copies = FilesIn(Folder("BKP"));
  ASSERT_EQ(copies.size(), 1u);
  // The rest of the name is the time of the copy down to the second, so only the prefix can be
  // compared.
  EXPECT_EQ(copies[0].rfind("BOVARIS_COPY_", 0), 0u);
  const std::string copy = Folder("BKP") + "/" + copies[0];
  EXPECT_EQ(DBVersionOf(copy), 800);
  EXPECT_EQ(ShutdownModeOf(production), "0");
  EXPECT_EQ(ShutdownModeOf(copy), "0");
  EXPECT_EQ(u.Messages().at(0), "Database: [" + production + "]");
  EXPECT_EQ(u.Count("DB Version = 800."), 1);
  // Three shutdowns are matched by three bring-online messages below. A change that adds a
  // shutdown has to add its counterpart, or a file stays closed to other users.
  EXPECT_EQ(u.Count("Shut Down Database incheiat. Acces exclusiv este necesar pentru operatiile urmatoare."),
            3)
      << u.Joined();
  EXPECT_EQ(u.Count("Baza de date este acum Online."), 3) << u.Joined();
  EXPECT_EQ(u.Messages().back().rfind("Timp de executie: ", 0), 0u);
}

TEST_F(SafeUpgrade, AFailedStepPutsTheUntouchedCopyBackAndKeepsTheHalfUpgradedFile) {
  BlockStep803();
  Run();
  EXPECT_EQ(u.dm.errorCode, kResultUpgradeFailed) << u.Joined();
  // A failed step is reported by the code and the log; no exception leaves PerformSafeUpgrade.
  EXPECT_EQ(error, "");
  EXPECT_EQ(DBVersionOf(production), 800);
  EXPECT_EQ(ShutdownModeOf(production), "0");
  {
    FbTestClient db(production);
    // The mark is 0 in the restored file and 1 in the failed one. With a 1 here, the next run
    // would be refused with kResultUpgradeInProgress.
    EXPECT_EQ(db.Scalar("SELECT UPDATEPROGRESS FROM HOME"), "0");
  }
  // The failed file keeps the steps it made and the upgrade mark.
  EXPECT_EQ(DBVersionOf(Upgraded()), 802);
  {
    FbTestClient db(Upgraded());
    EXPECT_EQ(db.Scalar("SELECT UPDATEPROGRESS FROM HOME"), "1");
  }
  // The copy was moved back to the production name, so none remains under BKP.
  EXPECT_EQ(FilesIn(Folder("BKP")), std::vector<std::string>{});
  EXPECT_TRUE(u.Contains("Upgrade-ul bazei de date a esuat!")) << u.Joined();
  // Every shutdown and bring-online request was taken.
  EXPECT_FALSE(u.Contains("Error : Target")) << u.Joined();
}

TEST_F(SafeUpgrade, ADatabaseMarkedAsUpgradingGives11BeforeAnyShutdown) {
  {
    FbTestClient db(production);
    db.Execute("UPDATE HOME SET UPDATEPROGRESS = 1");
  }
  Run();
  EXPECT_EQ(u.dm.errorCode, kResultUpgradeInProgress);
  EXPECT_FALSE(u.Contains("Shut Down Database")) << u.Joined();
  EXPECT_TRUE(u.Contains("ATENTIE! Baza de date este semnata pentru upgrade")) << u.Joined();
  // The mark is checked before any file work, so not even the folder was made.
  EXPECT_FALSE(fs::exists(Folder("UPGRADE")));
  EXPECT_EQ(DBVersionOf(production), 800);
}

TEST_F(SafeUpgrade, ADatabaseBelow800Gives12AndIsNotTouched) {
  {
    FbTestClient db(production);
    // Only the number is lowered, to one below the minimum. The missing folders below show that
    // the run stopped before the move and the copy.
    db.Execute("UPDATE HOME SET DBVERSION = 799");
  }
  Run();
  EXPECT_EQ(u.dm.errorCode, kResultVersionTooOld);
  EXPECT_TRUE(u.Contains("ATENTIE! Baza de date nu are versiunea minima")) << u.Joined();
  EXPECT_FALSE(fs::exists(Folder("UPGRADE")));
  EXPECT_FALSE(fs::exists(Folder("BKP")));
}

TEST_F(SafeUpgrade, ARunOnTheSameDayReplacesThatDaysUpgradeFileAndLeavesOlderOnes) {
  fs::create_directories(Folder("UPGRADE"));
  // Plain text stands where the upgraded database will go. Reading version 802 from that name
  // afterwards proves that the old file was replaced.
  std::ofstream(Upgraded()) << "an earlier run of today";
  const std::string older = Folder("UPGRADE") + "/BOVARIS_UPGRADE_2020_1_1.FDB";
  std::ofstream(older) << "an earlier day";
  // The failure is needed here: after a success the day's file would have left UPGRADE for the
  // production name and there would be nothing to check.
  BlockStep803();
  Run();
  EXPECT_EQ(u.dm.errorCode, kResultUpgradeFailed);
  EXPECT_EQ(DBVersionOf(Upgraded()), 802);
  EXPECT_EQ(FileText(older), "an earlier day");
}

TEST_F(SafeUpgrade, AnExistingCopyIsNeverOverwrittenAndTheProductionFileStays) {
  // Copies named for the next seconds are there already.
  fs::create_directories(Folder("BKP"));
  // One second is 1 / 86400 of a day, so the loop takes the names of this second and the 59 after
  // it. Whichever of them the upgrade picks, the name is in use.
  const TDateTime now = Now();
  std::vector<std::string> taken;
  for (int s = 0; s < 60; ++s) {
    const TDateTime at = now + s / 86400.0;
    taken.push_back(Folder("BKP") + "/BOVARIS_COPY_" + FormatDateTime("yyyy_m_d_h_n_s", at) + ".FDB");
    // Each file gets its own text, such as "copy 7", so the last loop of the test would notice an
    // overwritten or exchanged file.
    std::ofstream(taken.back()) << "copy " << s;
  }
  Run();
  EXPECT_EQ(u.dm.errorCode, kResultUpgradeFailed) << u.Joined();
  EXPECT_EQ(error, "Nu s-a putut copia fisierul de baza de date upgrade (copia de siguranta)!");
  EXPECT_EQ(DBVersionOf(production), 800);
  EXPECT_EQ(ShutdownModeOf(production), "0");
  // Nothing is left under UPGRADE, so the database exists only under the production name again, at
  // version 800 and online.
  EXPECT_FALSE(fs::exists(Upgraded()));
  for (int s = 0; s < 60; ++s) EXPECT_EQ(FileText(taken[s]), "copy " + std::to_string(s));
}

TEST_F(SafeUpgrade, AMoveThatFailsEndsWith10AndLeavesTheProductionFileInPlace) {
  // UPGRADE cannot be a folder: the move is refused.
  std::ofstream(Folder("UPGRADE")) << "not a folder";
  Run();
  EXPECT_EQ(u.dm.errorCode, kResultUpgradeFailed);
  // The message has two lines joined by a carriage return and line feed, and the comparison
  // includes them.
  EXPECT_EQ(error,
            "Nu s-a putut redenumi fisierul de baza de date!\r\nVerificati si inchideti conexiunile la baza "
            "de date!");
  EXPECT_EQ(DBVersionOf(production), 800);
  EXPECT_EQ(ShutdownModeOf(production), "0");
}

TEST_F(SafeUpgrade, AFailedFinalRenameEndsWith10WithTheCopyInPlace) {
  // The upgraded file goes away just before it would take the production name.
  const std::string away = dir.Path() + "/away.FDB";
  // The hook is replaced, so it has to add each line to u.lines itself, or the log of this run
  // would be missing from the failure output.
  u.dm.hooks.appendLogLine = [&](const std::string& aLine) {
    u.lines.push_back(aLine);
    // The line for 818 belongs to the last step, so the file disappears after all the structure
    // work and before the final rename. The code is still kResultUpgradeFailed although each step
    // succeeded.
    if (aLine.find("/* versiune 818 realizata */") != std::string::npos) fs::rename(Upgraded(), away);
  };
  Run();
  EXPECT_EQ(u.dm.errorCode, kResultUpgradeFailed) << u.Joined();
  EXPECT_EQ(error, "Nu s-a putut redenumi fisierul upgradat de baza de date!");
  EXPECT_EQ(DBVersionOf(production), 800);
  EXPECT_EQ(ShutdownModeOf(production), "0");
  // BKP is empty because the copy itself took the production name when the upgraded file could
  // not.
  EXPECT_EQ(FilesIn(Folder("BKP")), std::vector<std::string>{});
}

TEST_F(SafeUpgrade, AnUpgradeFileThatCannotBeReachedGoesBackUnderTheProductionName) {
  // Once the file is moved and copied, the connection to it is refused (a
  // server that does not answer); the shutdowns still reach the engine.
  int onlineRequests = 0;
  // The counter rises only on a matching line, because the right side of && is skipped otherwise.
  // The first bring-online gives 1 and changes nothing; the second gives 2 and redirects the
  // connection; later ones no longer match.
  u.dm.hooks.appendLogLine = [&](const std::string& aLine) {
    u.lines.push_back(aLine);
    if (aLine.find("Aducere Database Online.") != std::string::npos && ++onlineRequests == 2)
      u.dm.OriginalConnection.SetDB_SERVER("127.0.0.1/1");
  };
  Run();
  // The code differs from that of a failed step: no step was run, so the moved file itself can go
  // back.
  EXPECT_EQ(u.dm.errorCode, kResultNoConnection) << u.Joined();
  EXPECT_NE(error, "");
  EXPECT_EQ(DBVersionOf(production), 800);
  EXPECT_EQ(ShutdownModeOf(production), "0");
  // The file has left UPGRADE again, which together with version 800 shows that it went back to
  // its old name.
  EXPECT_FALSE(fs::exists(Upgraded()));
}

}  // namespace
}  // namespace bovaris::testing
