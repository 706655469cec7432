/*
 * Drives the real TfrmMain with fake services and checks its rights, start windows, timers,
 * synchronisation, notification, menus, messages and status bar. Services() builds callbacks that
 * only count or record into a Calls object, and a test replaces single callbacks before it
 * constructs the window. Setup then applies the rights, opens the start windows and starts the
 * timers; the tests trigger actions or shorten timers and compare what Calls recorded. Two pieces
 * of global state are shared between tests: NextSyncronizareTime and the shell services.
 */
#include "desktop/shell/main_window/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include <QMenu>
#include <QToolBar>
#include <set>

#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/shell/tests/ftp_window_test_doubles.h"
#include "desktop/shell/tests/shell_window_test_support.h"

namespace bovaris {
namespace {

// Records what the window asked its services to do. The callbacks hold a reference to it, so it
// has to be declared before the window and outlive it.
struct Calls {
  int internal = 0, backup = 0, ftp = 0, sync = 0;
  std::vector<std::string> opened;
};

// The rights and the backup answer are captured by value and stay fixed for the life of the
// window; only the Calls object is shared with the test.
TMainWindowServices Services(Calls& c, TActionRightsInput aRights, bool aBackupDue) {
  TMainWindowServices s;
  s.isActionBuilt = [](const TActionDef& a) { return a.name != "actTauri"; };
  s.openAction = [&c](const TActionDef& a) {
    c.opened.push_back(a.windowType);
    return true;
  };
  s.doInternalOperations = [&c] { ++c.internal; };
  // The returned flag tells the window whether a backup was started, and the FTP timer depends on
  // it: on false the window starts that timer itself.
  s.startAutoBackupIfDue = [&c, aBackupDue] {
    ++c.backup;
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

// Runs the event loop in steps of 5 ms until the condition holds or the time is up, since Qt
// timers fire only while events are processed. It reports nothing on a timeout, so callers check
// the condition again afterwards.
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
  // The database path is already in panel 0 before Setup runs.
  EXPECT_EQ(w.PanelText(0), "/var/lib/bovaris/BovarisNE.FDB");
  w.Setup("1.2.3.4", 818);
  EXPECT_EQ(w.windowTitle(), "Bovaris 8 - versiune program 1.2.3.4, versiune baza de date: 818 (1)");
  // QAction::isVisible is the action's own flag, so it can be checked without showing the window.
  EXPECT_FALSE(w.Action("actOptions")->isVisible());
  EXPECT_FALSE(w.Action("actExecutaSQL")->isVisible());
  EXPECT_TRUE(w.Action("actAnimale")->isVisible());
  // A window this build does not have is disabled, and so hidden.
  EXPECT_FALSE(w.Action("actTauri")->isEnabled());
  EXPECT_FALSE(w.Action("actFurnizori")->isVisible());  // no option asks for suppliers
  w.Action("actAnimale")->trigger();
  // Setup opened the owners window first.
  EXPECT_EQ(calls.opened, (std::vector<std::string>{"TfrmProprietari", "TfrmAnimale"}));
  // The "&Optiuni Generale" menu stays for role 3.
  bool optionsMenu = false;
  for (QAction* a : w.menuBar()->actions())
    if (a->text() == "&Optiuni Generale") optionsMenu = a->isVisible();
  EXPECT_TRUE(optionsMenu);
  w.resize(1100, 700);
  EXPECT_TRUE(testing::SaveWindowPicture(w, "frmMain"));
}

// "Evenimentele Saptamanii" beside the tool bar starts the weekly events
// report; while that report is not built the label is inactive, as its action.
TEST(MainWindow, WeeklyEventsLabelFollowsItsReport) {
  EnsureApplication();
  for (bool reportBuilt : {false, true}) {
    Calls calls;
    TActionRightsInput rights;
    rights.idRole = 1;
    TMainWindowServices services = Services(calls, rights, false);
    // Overrides the default callback so that only the weekly report switches between built and not
    // built.
    services.isActionBuilt = [reportBuilt](const TActionDef& a) {
      return a.name != "actRaportEvenimenteleSaptamanii" || reportBuilt;
    };
    TfrmMain w(services);
    w.Setup("1.0.0.0", 818);
    w.resize(1100, 700);
    w.show();
    auto* label = w.findChild<QLabel*>("lShowRaportEvents");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->isEnabled(), reportBuilt);
    EXPECT_EQ(w.Action("actRaportEvenimenteleSaptamanii")->isEnabled(), reportBuilt);
    // Setup has already opened its start windows; clearing the list leaves only what the click
    // opens.
    calls.opened.clear();
    // Qt does not deliver mouse clicks to a disabled widget, so the inactive label must open
    // nothing. When it is active, the recorded window type is the report number as text, "13".
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(calls.opened, reportBuilt ? std::vector<std::string>{"13"} : std::vector<std::string>{});
  }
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
    // Stands in for the end of the backup: while one is running the window leaves the FTP timer
    // off until this call.
    if (backupDue) w.EnableSendBackupFTP();
    w.tSendBackupFTP().start(1);
    Wait([&] { return calls.ftp == 1; });
    EXPECT_EQ(calls.ftp, 1);
    w.tAutoInternalOptions().start(1);
    Wait([&] { return calls.internal == 1; });
    // Further events are processed for 20 ms, long enough for a timer left at 1 ms to fire again.
    // Counters that stay at 1 show that the work is not repeated.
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
  TMainWindowServices services = Services(calls, rights, false);
  // The callback needs the window, but the window is built from the services. The pointer is
  // captured by reference and filled in after construction, before any timer can fire.
  TfrmMain* window = nullptr;
  // A run ends by enabling the timer again.
  services.startSyncronizare = [&] {
    ++calls.sync;
    // Enabling goes through the event loop, so it happens after the call that started the run has
    // returned, as with a run that ends later.
    QTimer::singleShot(0, [&] { window->EnableSyncronizareTimer(); });
  };
  TfrmMain w(services);
  window = &w;
  // This is a global that another test sets to a time in 2026. With 0 the waiting time is already
  // over and the ticks start runs at once.
  NextSyncronizareTime = 0;
  w.Setup("1.0.0.0", 818);
  EXPECT_TRUE(w.tSyncronizareEvent().isActive());
  EXPECT_EQ(w.tSyncronizareEvent().interval(), 30000);
  w.tSyncronizareEvent().start(1);
  // The second run must arrive within the 3 s limit of Wait, so it cannot come from the normal
  // interval of 30000 ms; the timer has to come back with the shortened one.
  Wait([&] { return calls.sync >= 2; });
  EXPECT_GE(calls.sync, 2);  // it keeps ticking
  w.SetStatusText(1, "sincronizare dupa 12:30");
  EXPECT_EQ(w.PanelText(1), "sincronizare dupa 12:30");
}

TEST(MainWindow, TheSynchronisationTickStartsARunOnlyWhenDue) {
  EnsureApplication();
  Calls calls;
  TActionRightsInput rights;
  rights.idRole = 1;
  rights.isSyncronize = true;
  TMainWindowServices services = Services(calls, rights, false);
  TDateTime clock = EncodeDateTime(2026, 5, 4, 10, 0, 0);
  // The clock is captured by reference, so each step can move the time without waiting or building
  // a new window.
  services.now = [&clock] { return clock; };
  bool refuse = false;
  services.startSyncronizare = [&] {
    ++calls.sync;
    // The call is counted before it throws, and refuse is read at call time, so the same window
    // can go from working to failing starts.
    if (refuse) throw ENorvaError("StartSyncronizareProcess->the synchronisation thread is not available");
  };
  TfrmMain w(services);
  w.Setup("1.0.0.0", 818);
  NextSyncronizareTime = EncodeDateTime(2026, 5, 4, 10, 5, 0);
  w.SetStatusText(1, "sincronizare dupa 04.05.2026 10:05:00");
  struct Step {
    TDateTime now;
    bool force;
    int runs;
  } steps[] = {
      {EncodeDateTime(2026, 5, 4, 10, 4, 59), false, 0},  // before the time
      {EncodeDateTime(2026, 5, 4, 10, 5, 0), false, 0},   // at the time: not yet earlier than now
      {EncodeDateTime(2026, 5, 4, 10, 4, 0), true, 1},    // forced
      {EncodeDateTime(2026, 5, 4, 10, 5, 1), false, 1},   // after the time
  };
  int runs = 0;
  for (const Step& s : steps) {
    // An earlier run may have stopped the timer. Starting it again makes the check below speak for
    // this step alone.
    w.tSyncronizareEvent().start();
    clock = s.now;
    w.StartSyncronizare(s.force);
    // The calls add up over the steps, so the expected total does too: 0, 0, 1, 2.
    runs += s.runs;
    EXPECT_EQ(calls.sync, runs);
    // A run stops the timer and clears panel 1 until its end.
    EXPECT_EQ(w.tSyncronizareEvent().isActive(), s.runs == 0);
    EXPECT_EQ(w.PanelText(1).isEmpty(), s.runs == 1);
    // Puts the text back, so that an empty panel in the next step can only mean a new run cleared
    // it.
    w.SetStatusText(1, "sincronizare dupa 04.05.2026 10:05:00");
  }
  // A start that fails gives the timer back.
  refuse = true;
  w.tSyncronizareEvent().start();
  // The error still reaches the caller, and the timer must be running again by then, or no later
  // tick would try another start.
  EXPECT_THROW(w.StartSyncronizare(true), ENorvaError);
  EXPECT_TRUE(w.tSyncronizareEvent().isActive());
}

TEST(MainWindow, CornerNotificationShowsAndHidesOnClick) {
  EnsureApplication();
  Calls calls;
  TfrmMain w(Services(calls, TActionRightsInput{}, false));
  w.resize(900, 600);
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

// Rights over every role (and the service login) and both extremes of the
// options: an enabled action is always one whose window can open.
TEST(MainWindow, AnEnabledActionAlwaysOpensItsWindow) {
  EnsureApplication();
  const std::set<std::string> built = {"TfrmCustomerAccount", "TfrmOptions", "TfrmModifyPasswordOperator",
                                       "TfrmBackUp", "StartAutoUpgrade", "TfrmAnimale"};
  for (int role : {0, 1, 2, 3, 4}) {
    for (bool options : {false, true}) {
      Calls calls;
      TActionRightsInput in;
      // Role 0 in this loop means the service login; the other four are ordinary roles.
      in.isVendor = role == 0;
      in.idRole = role;
      in.isUseStocMaterialSeminal = in.isUseAfectiuniTratamenteDetaliat = in.isSyncronize =
          in.isUseInfoLibere = in.isUseStocAfectiuniTratamente = in.isUseFuraje = in.isUseDocumenteLapte =
              options;
      TMainWindowServices s = Services(calls, in, false);
      // Built is decided by window type here, not by action name, so several actions that open the
      // same window are enabled or disabled together.
      s.isActionBuilt = [&built](const TActionDef& a) { return built.count(a.windowType) > 0; };
      TfrmMain w(std::move(s));
      w.Setup("1.0.0.0", 818);
      int enabled = 0;
      for (const auto& def : MainActions()) {
        // Actions with no opener have no window to look for, and disabled ones cannot be
        // triggered, so neither is checked.
        if (def.kind == TOpenerKind::None || !w.Action(def.name)->isEnabled()) continue;
        ++enabled;
        EXPECT_TRUE(built.count(def.windowType)) << def.name << " role " << role << " options " << options;
      }
      // Without this the loop would also pass if everything were disabled.
      EXPECT_GT(enabled, 0);
      // What is built follows the rights: role 1 opens the options, role 3 does not.
      if (role == 1 || role == 3) {
        EXPECT_EQ(w.Action("actOptions")->isEnabled(), role == 1);
      }
      EXPECT_TRUE(w.Action("actAnimale")->isEnabled());
    }
  }
}

TEST(MainWindow, NoEmptySubMenuNorDoubledToolBarSeparator) {
  EnsureApplication();
  Calls calls;
  TActionRightsInput in;
  in.idRole = 1;
  TMainWindowServices s = Services(calls, in, false);
  // With just two actions built, nearly all menus and tool bar groups lose their items, which is
  // the hard case for leftover separators and empty sub-menus.
  s.isActionBuilt = [](const TActionDef& a) { return a.name == "actAnimale" || a.name == "actOptions"; };
  TfrmMain w(std::move(s));
  w.Setup("1.0.0.0", 818);
  // Every sub-menu that shows holds a shown item.
  std::function<void(QMenu*)> check = [&](QMenu* aMenu) {
    for (QAction* a : aMenu->actions()) {
      // A hidden sub-menu is skipped together with its contents, since it may well be empty.
      // Separators do not count as items below, so a menu holding only separators fails.
      if (!a->menu() || !a->isVisible()) continue;
      bool any = false;
      for (QAction* item : a->menu()->actions()) any = any || (item->isVisible() && !item->isSeparator());
      EXPECT_TRUE(any) << a->text().toStdString();
      check(a->menu());
    }
  };
  int furajare = 0;
  for (QAction* top : w.menuBar()->actions()) {
    if (!top->menu()) continue;
    check(top->menu());
    for (QAction* a : top->menu()->actions())
      if (a->text() == "Furajare") furajare += a->isVisible() ? 1 : 0;
  }
  EXPECT_EQ(furajare, 0);
  // The tool bar: shown entries never start or end with a separator or hold two in a row.
  auto* bar = w.findChild<QToolBar*>("tbMain");
  ASSERT_NE(bar, nullptr);
  std::vector<bool> separators;
  // Hidden entries are left out first, so two separators with only hidden actions between them end
  // up side by side and are caught.
  for (QAction* a : bar->actions())
    if (a->isVisible()) separators.push_back(a->isSeparator());
  // front() and back() are undefined on an empty vector, so the test must stop here if nothing is
  // shown.
  ASSERT_FALSE(separators.empty());
  EXPECT_FALSE(separators.front());
  EXPECT_FALSE(separators.back());
  for (size_t i = 1; i < separators.size(); ++i) EXPECT_FALSE(separators[i] && separators[i - 1]) << i;
}

// Setup: the log viewer helper first, then the owners window and, when the
// option asks and the window exists, the control panel.
TEST(MainWindow, SetupOpensTheStartWindowsThatExist) {
  EnsureApplication();
  struct Case {
    bool ownersBuilt, panelBuilt, showPanel;
    std::vector<std::string> opened;
  } cases[] = {
      {true, true, true, {"TfrmProprietari", "TfrmControlPanel"}},
      {true, true, false, {"TfrmProprietari"}},
      {false, true, true, {"TfrmControlPanel"}},
      {false, false, true, {}},
  };
  for (const Case& c : cases) {
    Calls calls;
    TActionRightsInput in;
    in.idRole = 1;
    TMainWindowServices s = Services(calls, in, false);
    // Only the two start windows vary; a window that is not built must be skipped silently, as in
    // the last row, where nothing opens.
    s.isActionBuilt = [&c](const TActionDef& a) {
      if (a.windowType == "TfrmProprietari") return c.ownersBuilt;
      if (a.windowType == "TfrmControlPanel") return c.panelBuilt;
      return true;
    };
    s.isShowControlPanel = [&c] { return c.showPanel; };
    std::vector<std::string> order;
    // Stores how many windows were open at the moment of the call. "log viewer:0" therefore proves
    // that the helper ran before the owners window, and the single entry that it ran once.
    s.setupLogViewer = [&] { order.push_back("log viewer:" + std::to_string(calls.opened.size())); };
    TfrmMain w(std::move(s));
    w.Setup("1.0.0.0", 818);
    EXPECT_EQ(calls.opened, c.opened) << c.ownersBuilt << c.panelBuilt << c.showPanel;
    EXPECT_EQ(order, (std::vector<std::string>{"log viewer:0"}));
  }
}

TEST(MainWindow, AnActionThatOpensNothingSaysSo) {
  EnsureApplication();
  testing::TRecordingMessages messages;
  // The shell services are global. This copy is put back at the end, because the replacement
  // points to a local message recorder that dies with the test.
  TShellServices saved = ShellServices();
  TShellServices services = saved;
  services.messages = &messages;
  SetShellServices(services);
  Calls calls;
  TActionRightsInput in;
  in.idRole = 1;
  TMainWindowServices s = Services(calls, in, false);
  // Covers both ways an opening can fail: returning false gives a general message with the
  // action's caption, while an exception gives its own text.
  s.openAction = [](const TActionDef& a) {
    if (a.name == "actRase") throw std::runtime_error("Tabela RASE nu poate fi citita.");
    return false;
  };
  TfrmMain w(std::move(s));
  w.Action("actAnimale")->trigger();
  EXPECT_EQ(messages.Last(),
            "error:Fereastra \"Animale\" nu poate fi deschisa in aceasta versiune a programului.");
  // The exception must be turned into a message inside the window, as Qt does not support
  // exceptions that leave a slot.
  w.Action("actRase")->trigger();
  EXPECT_EQ(messages.Last(), "error:Tabela RASE nu poate fi citita.");
  SetShellServices(saved);
}

TEST(MainWindow, StatusBarShowsTheDatabaseWholeInItsTooltip) {
  EnsureApplication();
  Calls calls;
  TfrmMain w(Services(calls, TActionRightsInput{}, false));
  // The path is 149 characters long, more than the panel can show.
  const std::string longPath = "/var/lib/bovaris/" + std::string(120, 'x') + "/BOVARIS.FDB";
  w.SetStatusText(0, longPath);
  EXPECT_EQ(w.PanelToolTip(0).toStdString(), longPath);
  EXPECT_NE(w.PanelText(0).toStdString(), longPath);  // cut to the panel
  // The cut keeps the end of the path, so the file name stays readable.
  EXPECT_TRUE(w.PanelText(0).endsWith("BOVARIS.FDB"));
}

}  // namespace
}  // namespace bovaris
