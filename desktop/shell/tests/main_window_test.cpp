/*
 * Tests TfrmMain through fake services: rights and captions after Setup, the background timers,
 * the synchronisation timer and the corner notification. Services() hands the window callbacks
 * that count into a Calls object, so no real backup, FTP or synchronisation work is started. Each
 * test builds the window, usually calls Setup, then triggers an action or shortens a timer and
 * lets the event loop run through Wait. The counters show what was called.
 */
#include "desktop/shell/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include "desktop/shell/tests/shell_window_test_support.h"

namespace bovaris {
namespace {

// Filled by the callbacks through a reference, so each test declares it before its window and
// keeps it alive longer.
struct Calls {
  int internal = 0, backup = 0, ftp = 0, sync = 0;
  std::vector<std::string> opened;
};

// Reports all windows as built except the one for "actTauri", which gives the tests one disabled
// action to look at. Rights and backup answer are copied into the callbacks and do not change
// later.
TMainWindowServices Services(Calls& c, TActionRightsInput aRights, bool aBackupDue) {
  TMainWindowServices s;
  s.isActionBuilt = [](const TActionDef& a) { return a.name != "actTauri"; };
  s.openAction = [&c](const TActionDef& a) {
    c.opened.push_back(a.windowType);
    return true;
  };
  s.doInternalOperations = [&c] { ++c.internal; };
  s.startAutoBackupIfDue = [&c, aBackupDue] {
    ++c.backup;
    // True means a backup is running, and the window then leaves the FTP timer off; false makes it
    // start that timer at once.
    return aBackupDue;
  };
  s.validateFTPBackup = [&c] { ++c.ftp; };
  s.startSyncronizare = [&c] { ++c.sync; };
  s.rightsInput = [aRights] { return aRights; };
  s.isSyncronize = [aRights] { return aRights.isSyncronize; };
  s.instance = [] { return std::string("1"); };
  s.databasePath = [] { return std::string("/var/lib/bovaris/BovarisNE.FDB"); };
  return s;
}

// Polls the condition while processing events, for at most aMs milliseconds. A timeout passes
// silently, which is why an expectation follows the waits.
void Wait(const std::function<bool()>& aDone, int aMs = 3000) {
  QElapsedTimer t;
  t.start();
  while (!aDone() && t.elapsed() < aMs) QTest::qWait(5);
}

TEST(MainWindow, SetupAppliesRightsCaptionAndStatus) {
  EnsureApplication();
  Calls calls;
  TActionRightsInput rights;
  rights.idRole = 3;
  TfrmMain w(Services(calls, rights, false));
  // Checked before Setup: the path is shown as soon as the window is constructed.
  EXPECT_EQ(w.PanelText(0), "/var/lib/bovaris/BovarisNE.FDB");
  w.Setup("1.2.3.4", 818);
  EXPECT_EQ(w.windowTitle(), "Bovaris 8 - versiune program 1.2.3.4, versiune baza de date: 818 (1)");
  EXPECT_FALSE(w.Action("actOptions")->isVisible());
  EXPECT_FALSE(w.Action("actExecutaSQL")->isVisible());
  EXPECT_TRUE(w.Action("actAnimale")->isVisible());
  // A window this build does not have is disabled, and so hidden.
  EXPECT_FALSE(w.Action("actTauri")->isEnabled());
  EXPECT_FALSE(w.Action("actFurnizori")->isVisible());  // no option asks for suppliers
  w.Action("actAnimale")->trigger();
  // The exact list also shows that Setup itself opened no window here.
  EXPECT_EQ(calls.opened, (std::vector<std::string>{"TfrmAnimale"}));
  // The "&Optiuni" menu stays for role 3.
  bool optionsMenu = false;
  // The menu is found by its text; if it were missing, optionsMenu would stay false and the test
  // would fail.
  for (QAction* a : w.menuBar()->actions())
    if (a->text() == "&Optiuni") optionsMenu = a->isVisible();
  EXPECT_TRUE(optionsMenu);
  w.resize(1100, 700);
  EXPECT_TRUE(testing::SaveWindowPicture(w, "frmMain"));
}

TEST(MainWindow, TimersStartTheBackgroundWorkInOrder) {
  EnsureApplication();
  for (bool backupDue : {false, true}) {
    Calls calls;
    TActionRightsInput rights;
    rights.idRole = 1;
    TfrmMain w(Services(calls, rights, backupDue));
    w.Setup("1.0.0.0", 818);
    EXPECT_TRUE(w.tAutoBackup().isActive());
    EXPECT_EQ(w.tAutoBackup().interval(), 2000);
    EXPECT_EQ(w.tAutoInternalOptions().interval(), 20000);
    EXPECT_FALSE(w.tSyncronizareEvent().isActive());  // synchronisation off
    EXPECT_FALSE(w.tSendBackupFTP().isActive());
    // Shortened for the test.
    w.tAutoBackup().start(1);
    Wait([&] { return calls.backup == 1; });
    EXPECT_EQ(calls.backup, 1);
    // No backup due: the FTP timer follows; a running backup enables it when it ends.
    EXPECT_EQ(w.tSendBackupFTP().isActive(), !backupDue);
    // Plays the part of a finished backup, since the fake one never reports its end.
    if (backupDue) w.EnableSendBackupFTP();
    w.tSendBackupFTP().start(1);
    Wait([&] { return calls.ftp == 1; });
    EXPECT_EQ(calls.ftp, 1);
    w.tAutoInternalOptions().start(1);
    Wait([&] { return calls.internal == 1; });
    // Gives timers still set to 1 ms time to fire again, so a count of 1 means they stopped after
    // their first run.
    QTest::qWait(20);
    EXPECT_EQ(calls.internal, 1);  // once per run
    EXPECT_EQ(calls.ftp, 1);
  }
}

TEST(MainWindow, SynchronisationTimerOnlyWithTheOption) {
  EnsureApplication();
  Calls calls;
  TActionRightsInput rights;
  rights.idRole = 1;
  rights.isSyncronize = true;
  TfrmMain w(Services(calls, rights, false));
  w.Setup("1.0.0.0", 818);
  EXPECT_TRUE(w.tSyncronizareEvent().isActive());
  EXPECT_EQ(w.tSyncronizareEvent().interval(), 30000);
  w.tSyncronizareEvent().start(1);
  // The callback only counts and does not enable the timer again, so a second call proves that the
  // timer repeats by itself.
  Wait([&] { return calls.sync >= 2; });
  EXPECT_GE(calls.sync, 2);  // it keeps ticking
  w.SetStatusText(1, "sincronizare dupa 12:30");
  EXPECT_EQ(w.PanelText(1), "sincronizare dupa 12:30");
}

TEST(MainWindow, CornerNotificationShowsAndHidesOnClick) {
  EnsureApplication();
  Calls calls;
  TfrmMain w(Services(calls, TActionRightsInput{}, false));
  w.resize(900, 600);
  // The window is shown first because a child widget counts as visible only when its parents are
  // shown.
  w.show();
  EXPECT_EQ(TfrmMain::AlertMessageHtml(3, "Operatii interne", "12 monte confirmate"),
            "<img src=\"idx:3\" align=\"Bottom\"><b>Operatii interne</b><br><br>12 monte confirmate");
  w.ShowInternalOperationsAlertMessage(3, "Operatii interne", 5, "12 monte confirmate");
  ASSERT_NE(w.AlertMessage(), nullptr);
  EXPECT_TRUE(w.AlertMessage()->isVisible());
  EXPECT_TRUE(testing::SaveWindowPicture(w, "frmMain_notification"));
  QTest::mouseClick(w.AlertMessage(), Qt::LeftButton);
  EXPECT_FALSE(w.AlertMessage()->isVisible());
  // It goes by itself once its time is over.
  w.ShowInternalOperationsAlertMessage(1, "T", 0, "M");
  EXPECT_TRUE(w.AlertMessage()->isVisible());
  Wait([&] { return !w.AlertMessage()->isVisible(); });
  EXPECT_FALSE(w.AlertMessage()->isVisible());
}

}  // namespace
}  // namespace bovaris
