// The synchronisation window as the user meets it: opened from the main
// window's "Sincronizare Date", a run started by hand with its progress and
// its log group, the navigation between runs, and the checksum comparison of
// the local database with the farm's server.
#include "desktop/cloud_sync/window/frm_syncronize.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/logging/log_json.h"
#include "core/logging/log_types.h"
#include "core/logging/log_viewer_helper.h"
#include "core/logging/log_writer.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/sync_thread.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/shell/startup/program.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/tests/shell_window_test_support.h"

namespace bovaris::testing {
namespace {

// Writes entries of one run into the synchronisation user log.
void WriteUserLog(int aGroup, const std::vector<std::string>& aLines) {
  // The JSON from GetLOG_VIEWER_INFO(12) is also what SetUp hands to LogViewerHelper, so the
  // entries written here land in the log the window reads. Program name, version and instance are
  // added to that JSON before Setup takes it. aGroup is the run number that the previous and next
  // buttons step through.
  TLOG_COMPONENT writer;
  std::string info = GetLOG_VIEWER_INFO(12);
  info = logjson::SetString(info, "PROGRAM_NAME", "Bovaris 8");
  info = logjson::SetString(info, "PROGRAM_VERSION", "8.0.0.1");
  info = logjson::SetInteger(info, "PROGRAM_IDINSTANCE", 1);
  writer.Setup(info);
  for (const std::string& line : aLines) writer.WriteLog(1, TLOG_TYPEOF::eInformation, aGroup, line);
}

// A run that reports its progress and writes its group of the user log.
class TLoggingEngine : public ISyncronizeEngine {
 public:
  void Setup(const TTerminalInfo&, bool) override {}
  void SetupCallback(TFeedbackJSON_Callback aCallback) override { fCallback = std::move(aCallback); }
  // Plays a whole run in the order the window expects: progress first, then the log group,
  // finished before the method returns. The window can therefore load group 2 as soon as the run
  // is reported as ended.
  void Syncronize() override {
    fCallback(R"({"TYPEOF":1,"VALUE":"Operatiune in lucru - Primire info de la Server"})");
    fCallback(R"({"TYPEOF":2,"VALUE":"Judete"})");
    // Kind 3 is neither a title (1) nor a table (2). The manual run test relies on it leaving the
    // table label at "Judete".
    fCallback(R"({"TYPEOF":3,"VALUE":"nu se vede"})");
    WriteUserLog(2, {"Sincronizare pornita", "Tabela JUDETE: 0 inregistrari primite",
                     "Syncronizare Completa la versiunea 1."});
  }
  bool IsNeedRestart() const override { return false; }
  // Must name the same group that Syncronize writes to, because this is how the window learns
  // which log lines belong to the run.
  int USER_IDGROUP() const override { return 2; }
  void RequestStop() override {}

 private:
  TFeedbackJSON_Callback fCallback;
};

// Fixture that replaces the real synchronisation engine with TLoggingEngine and starts each test
// with a log holding only group 1. The window registration, thread factory and progress flag are
// program-wide, so SetUp sets them and TearDown stops the thread before taking the window and
// factory away.
class SyncronizeWindow : public ShellDatabaseFixture {
 protected:
  void SetUp() override {
    ShellDatabaseFixture::SetUp();
    RegisterSyncronizeWindow();
    SetSyncronizeThreadFactory(&factory);
    // A pause of 10 ms at the end of a run keeps the tests short.
    SetSyncronizeEndPause(std::chrono::milliseconds(10));
    // The shell's window pointer and the progress flag can carry values from an earlier test, so
    // both are reset before anything is opened.
    shell->windows.syncronizeWindow = nullptr;
    IsSyncronizareInProgress = false;
    LogViewerHelper().Setup(GetLOG_VIEWER_INFO(12));
    WriteUserLog(1, {"Run 1: Sincronizare pornita", "Run 1: gata"});
    // Only this test's runs: the log keeps group 1 alone.
    LogViewerHelper().DELETE_LOG();
    // Leaves group 1 with exactly two lines, which NavigationByLogGroup reads back after stepping
    // from group 2 to the previous run.
    WriteUserLog(1, {"Run 1: Sincronizare pornita", "Run 1: gata"});
  }
  void TearDown() override {
    // The thread is stopped first, with up to five seconds to finish, because a run still going
    // could report to the window deleted on the next line or use the factory cleared below.
    StopSyncronizeThread(std::chrono::seconds(5));
    if (TfrmMaster* w = WindowFactories().Find("TfrmSyncronize")) delete w;
    WindowFactories().Unregister("TfrmSyncronize");
    // The registered pointer refers to a member of this fixture, so it has to be cleared before
    // the fixture is destroyed.
    SetSyncronizeThreadFactory(nullptr);
    TfrmSyncronize::SetChecksumCompare(nullptr);
    ShellDatabaseFixture::TearDown();
  }
  // Opened by the main window's action, as the user opens it.
  TfrmSyncronize* OpenFromMenu() {
    // Only the services this path needs are filled in. Both action callbacks accept list windows
    // alone and go through WindowFactories, so the menu action opens the window that
    // RegisterSyncronizeWindow registered.
    TMainWindowServices s;
    s.isActionBuilt = [](const TActionDef& a) {
      return a.kind == TOpenerKind::ListWindow && WindowFactories().IsBuilt(a.windowType);
    };
    s.openAction = [](const TActionDef& a) {
      return a.kind == TOpenerKind::ListWindow && WindowFactories().Open(a.windowType) != nullptr;
    };
    // The isSyncronize right is granted here because the action is expected to be enabled further
    // down.
    s.rightsInput = [] {
      TActionRightsInput r;
      r.idRole = 1;
      r.isSyncronize = true;
      return r;
    };
    s.isSyncronize = [] { return true; };
    s.isShowControlPanel = [] { return false; };
    main = std::make_unique<TfrmMain>(s);
    main->Setup("1.0.0.0", 818);
    QAction* action = main->Action("actSincronizareDate");
    // EXPECT with an explicit null return is used because the ASSERT macros need a function
    // returning void. Callers assert on the returned pointer instead.
    EXPECT_NE(action, nullptr);
    if (!action) return nullptr;
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text().toStdString(), "Sincronizare Date");
    action->trigger();
    auto* w = dynamic_cast<TfrmSyncronize*>(WindowFactories().Find("TfrmSyncronize"));
    if (w) {
      w->resize(900, 560);
      // The data module reaches the open window as the program's windows do.
      shell->windows.syncronizeWindow = SyncronizeWindowInstance();
    }
    return w;
  }
  // Serves both main-thread queues until the condition holds.
  bool WaitFor(const std::function<bool()>& aDone, int aMs = 20000) {
    // RunQueued serves the shell's own queue and qWait serves the Qt event loop; a result may pass
    // through both before it reaches a widget. With the default limit of 20000 ms and waits of 5
    // ms, the loop makes at most about 4000 turns.
    QElapsedTimer t;
    t.start();
    while (!aDone() && t.elapsed() < aMs) {
      shell->mainThread.RunQueued();
      QTest::qWait(5);
    }
    // One more pass after the loop applies changes queued together with the one that met the
    // condition. The condition is then evaluated again, so the result reflects the state after
    // that pass.
    shell->mainThread.RunQueued();
    QTest::qWait(5);
    return aDone();
  }
  static std::string Memo(TfrmSyncronize& w) { return w.memoLOG()->toPlainText().toStdString(); }

  // The factory ignores the transaction it is offered, since TLoggingEngine reads no database.
  // Each run gets a new engine.
  TSyncronizeThreadFactory factory{
      [](TUniTransaction*) -> std::unique_ptr<ISyncronizeEngine> { return std::make_unique<TLoggingEngine>(); }};
  std::unique_ptr<TfrmMain> main;
};

TEST_F(SyncronizeWindow, AManualRunShowsItsProgressAndItsLogGroup) {
  TfrmSyncronize* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Sincronizare cu Serverul");
  EXPECT_TRUE(w->labelTITLE()->text().isEmpty());
  // No group has been shown yet, so there is nothing to step back from and the button stays
  // hidden, even though the log already holds group 1.
  EXPECT_FALSE(w->btnPREV()->isVisible());
  EXPECT_EQ(w->cbLogTypeOf()->currentText().toStdString(), "ultima sincronizare");
  EXPECT_TRUE(SaveWindowPicture(*w, "frmSyncronize_opened"));

  QTest::mouseClick(w->btnSyncronizareManualaNew(), Qt::LeftButton);
  // Both conditions are needed: the flag tells that the run has ended, and the word "Completa"
  // tells that its log group has reached the memo. Checking either alone could look at the window
  // too early.
  ASSERT_TRUE(WaitFor([&] { return !IsSyncronizareInProgress && Memo(*w).find("Completa") != std::string::npos; }));
  EXPECT_EQ(w->labelTITLE()->text().toStdString(), "Operatiune in lucru - Primire info de la Server");
  EXPECT_EQ(w->labelTABLE()->text().toStdString(), "Judete");  // kind 3 changed nothing
  EXPECT_EQ(Memo(*w),
            "Sincronizare pornita\nTabela JUDETE: 0 inregistrari primite\nSyncronizare Completa la versiunea 1.");
  EXPECT_TRUE(main->tSyncronizareEvent().isActive() || shell->mainWindow.syncTimerEnabled > 0);
  EXPECT_TRUE(shell->messages.Boxes().empty());
  EXPECT_TRUE(SaveWindowPicture(*w, "frmSyncronize_after_run"));
}

TEST_F(SyncronizeWindow, NavigationByLogGroup) {
  // Written before the window opens, so the log holds groups 1 and 2 and the latest run is 2.
  WriteUserLog(2, {"Run 2: Sincronizare pornita"});
  TfrmSyncronize* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  // The detailed choice shows nothing.
  w->cbLogTypeOf()->setCurrentIndex(1);
  QTest::mouseClick(w->btnShowLogInfo(), Qt::LeftButton);
  EXPECT_EQ(Memo(*w), "");
  EXPECT_FALSE(w->btnNEXT()->isVisible());
  w->cbLogTypeOf()->setCurrentIndex(0);
  // With the "ultima sincronizare" choice the button loads the highest group, here 2, and makes it
  // the current one. Only then do the navigation buttons appear.
  QTest::mouseClick(w->btnShowLogInfo(), Qt::LeftButton);
  EXPECT_EQ(Memo(*w), "Run 2: Sincronizare pornita");
  EXPECT_EQ(TfrmSyncronize::CurrentLogGroup(), 2);
  EXPECT_TRUE(w->btnPREV()->isVisible());
  EXPECT_TRUE(w->btnNEXT()->isVisible());
  QTest::mouseClick(w->btnPREV(), Qt::LeftButton);
  EXPECT_EQ(Memo(*w), "Run 1: Sincronizare pornita\nRun 1: gata");
  EXPECT_TRUE(SaveWindowPicture(*w, "frmSyncronize_previous_run"));
  QTest::mouseClick(w->btnNEXT(), Qt::LeftButton);
  EXPECT_EQ(Memo(*w), "Run 2: Sincronizare pornita");
  // No later group: the memo and the group stay.
  QTest::mouseClick(w->btnNEXT(), Qt::LeftButton);
  EXPECT_EQ(Memo(*w), "Run 2: Sincronizare pornita");
  EXPECT_EQ(TfrmSyncronize::CurrentLogGroup(), 2);
  // Choosing a log kind forgets the group.
  w->cbLogTypeOfCloseUp();
  EXPECT_EQ(TfrmSyncronize::CurrentLogGroup(), -1);
  EXPECT_FALSE(w->btnPREV()->isVisible());
}

TEST_F(SyncronizeWindow, TheChecksumOfTheLocalDatabaseAgainstTheServer) {
  // The farm's server over a copy of the same starter database.
  TCloudTestServer cloud;
  // The server's database gets a folder of its own, so the row inserted later on one side cannot
  // appear on the other.
  const std::string farmDir = sDir->Path() + "/farm_server";
  std::filesystem::create_directories(farmDir);
  TFarmTestServer& farm = cloud.AddFarm("RO1", "op", "pw", FreshFarmDatabase(farmDir));
  auto& api = TNorva_xData_ApiDataInfo::GetInstance();
  // The service addresses live in singletons, so they are pointed at the local test server before
  // the window starts a comparison.
  api.fAPI_AUTH_NORVA_SOFT = cloud.Address() + "/";
  api.fAPI_INFRASTRUCTURA_NORVA_SOFT = cloud.Address() + "/";
  TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB = TCloudTestServer::RemoteTemplate();
  shell->cloud.token = cloud.IssueToken("RO1");
  TerminalAdminToken.clear();
  ProcessTerminalInfo().COD_CLIENT = "RO1";

  TfrmSyncronize* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w->btnCheckSum(), Qt::LeftButton);
  // The comparison runs off the main thread and its end is delivered through the queues that
  // WaitFor serves. Right after the click the window is therefore still marked as running and its
  // button is disabled.
  EXPECT_TRUE(w->IsCheckSumRunning());
  EXPECT_FALSE(w->btnCheckSum()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return !w->IsCheckSumRunning(); }));
  EXPECT_TRUE(shell->messages.Boxes().empty());
  // rfind with position 0 can only match at the start of the text, so a result of 0 means the memo
  // begins with this line.
  EXPECT_EQ(Memo(*w).rfind("Checksum Ok -> local TOTAL_CHECKSUM=", 0), 0u) << Memo(*w);
  EXPECT_NE(Memo(*w).find(" = server TOTAL_CHECKSUM="), std::string::npos);
  EXPECT_TRUE(SaveWindowPicture(*w, "frmSyncronize_checksum_equal"));

  // A row that differs between the two sides is named down to its column.
  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (50, 'Cluj', 'CJ', 'J-CJ')");
  // Same ID, COD and IDGLOBAL as the local row, with only NUME different. The report must narrow
  // from the total to table JUDETE, then to record J-CJ by its IDGLOBAL, then to column NUME and
  // the two values.
  farm.Database().ExecuteBatch(TJSONValue::array(
      {TJSONValue{{"sql", "INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (50, 'Cluj-Napoca', 'CJ', 'J-CJ')"}}}));
  QTest::mouseClick(w->btnCheckSum(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return !w->IsCheckSumRunning(); }));
  const std::string memo = Memo(*w);
  EXPECT_EQ(memo.rfind("Checksum Not Ok -> local TOTAL_CHECKSUM=", 0), 0u) << memo;
  EXPECT_NE(memo.find("\nTable JUDETE Checksum Not Ok -> local"), std::string::npos) << memo;
  EXPECT_NE(memo.find("\nRecord J-CJ Checksum Not Ok"), std::string::npos) << memo;
  EXPECT_NE(memo.find("\nColumn NUME Checksum Not Ok"), std::string::npos) << memo;
  EXPECT_NE(memo.find("\nValue Cluj <> Cluj-Napoca"), std::string::npos) << memo;
  EXPECT_TRUE(SaveWindowPicture(*w, "frmSyncronize_checksum_difference"));
  w->close();
  delete w;
}

}  // namespace
}  // namespace bovaris::testing
