// The upgrader's window as a user meets it: check, download, install, with
// one frame per target and the live log; a picture of each stage.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "core/database/firebird_db_conn.h"
#include "core/logging/log.h"
#include "core/testing/qt_test_application.h"
#include "services/shell/tests/log_capture.h"
#include "update/download.h"
#include "update/tests/download_host.h"
#include "update/update_manager.h"
#include "upgrader/form_main.h"
#include "upgrader/frame_update_helper.h"
#include "upgrader/log_live_view.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Events are processed after show() so that refreshes already queued are in the picture. False
// when the file could not be saved.
bool SavePicture(QWidget& aWindow, const QString& aName) {
  const QString folder = QStringLiteral(BOVARIS_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  aWindow.show();
  QCoreApplication::processEvents();
  return aWindow.grab().save(folder + "/" + aName + ".png");
}

// Processes events until the condition holds or 20 s passed.
bool Until(const std::function<bool()>& aCondition) {
  // A steady clock keeps the limit right if the system time is changed. The condition is tested
  // before the limit, so one that already holds returns true without waiting.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!aCondition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One more pass delivers what was queued while the condition became true, such as the last
  // refresh of a frame.
  QCoreApplication::processEvents();
  return true;
}

// Runs the real window against a download host of the test, with the programs, data, locks and
// database in a temporary folder. The host settings and the database connection are shared by the
// whole process, so SetUp saves them and TearDown puts them back.
class UpgraderWindowTest : public ::testing::Test {
 protected:
  // The environment, the host and the database must be in place before the window is built,
  // because Setup reads the targets' local state for the first refresh.
  void SetUp() override {
    EnsureApplication();
    ::setenv("BOVARIS_DATA_ROOT", (dir / "data").c_str(), 1);
    ::setenv("BOVARIS_LOCK_DIR", (dir / "lock").c_str(), 1);
    ::setenv("FIREBIRD", (dir / "firebird").c_str(), 1);
    fs::create_directories(dir / "install");
    fs::create_directories(dir / "firebird/UDF");
    savedHost = UpdateHostSettings();
    UpdateHostSettings() = {host.Url(), TestAuthority().ca()};
    auto& db = TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION();
    savedKind = db.DB_TYPEOF();
    savedDb = db.DB_DATABASE();
    db.SetDB_TYPEOF(TDB_TYPEOF::dbSQLITE);
    // The database reports version 818, which the first test expects in the database target's
    // frame.
    db.SetDB_DATABASE(FarmDatabase(818));
    Install("Bovaris", "8.0.1.15");
    Install("UpdateBovarisDatabase", "1.0.818.4");
    Publish(1, "Bovaris", "8.0.1.16");
    Publish(4, "UpdateBovarisDatabase", "1.0.818.4");
    window = std::make_unique<TfrmMain>();
    // Replaced before the first click: a real message box would wait for a user and hold up the
    // test.
    window->showMessage = [this](const std::string& m) { messages.push_back(m); };
    window->showError = [this](const std::string& m) { errors.push_back(m); };
    window->Setup(dir / "install/");
    window->show();
  }
  void TearDown() override {
    // The window goes first, since its destructor waits for a worker that may still use the host
    // settings and the connection.
    window.reset();
    UpdateHostSettings() = savedHost;
    auto& db = TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION();
    db.SetDB_TYPEOF(savedKind);
    db.SetDB_DATABASE(savedDb);
  }

  void Install(const std::string& name, const std::string& version) {
    std::ofstream(dir / ("install/" + name), std::ios::binary) << VersionedScript(version);
  }
  void Publish(std::uint8_t id, const std::string& name, const std::string& version,
               TDownloadHost::TFault fault = TDownloadHost::TFault::None, const std::string& body = "exit 1\n") {
    // The entries gather in versions and the whole file is written again each time, so targets
    // published earlier stay in it.
    versions.update(host.Publish(id, name, version, VersionedScript(version, body), dir.path, fault));
    host.PutVersionFile(versions);
  }
  // Makes a SQLite file with one row in HOME, whose DBVERSION is the given number. It is closed
  // before its path is returned, so the connection under test opens a finished file.
  std::string FarmDatabase(int version) {
    const std::string file = dir / "farm.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, ("CREATE TABLE HOME (DBVERSION INTEGER); INSERT INTO HOME VALUES (" + std::to_string(version) + ")").c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
  }
  // The index follows the order of the ids in Setup: 0 is id 1 and 3 is id 4, the database. The
  // cast goes from the view's interface back to the frame.
  TfrmUpdateHelper& Frame(int index) {
    return *dynamic_cast<TfrmUpdateHelper*>(window->Manager().Items()[index]->View());
  }
  // Presses a button and waits for its action to end without an error. The button must be enabled:
  // click() does nothing on a disabled one, and the wait would then succeed at once. A failed
  // ASSERT leaves only this helper, not the test that called it.
  void Click(QPushButton* aButton) {
    ASSERT_TRUE(aButton->isEnabled()) << aButton->text().toStdString();
    aButton->click();
    // RunAction sets the busy flag inside click(), so the wait cannot end before the action has
    // begun.
    ASSERT_TRUE(Until([&] { return !window->Busy(); }));
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The log's lines of the step reach the memo.
    log.Drain();
    QCoreApplication::processEvents();
  }

  // Members are destroyed in reverse order, so the log capture, declared first, is still there
  // while the others go.
  TLogCapture log;
  ScopedEnv env{"BOVARIS_DATA_ROOT", "BOVARIS_LOCK_DIR", "FIREBIRD"};
  TempDir dir{"bovaris_upgrader_"};
  TDownloadHost host;
  TJSONValue versions = TJSONValue::object();
  TUpdateHostSettings savedHost;
  TDB_TYPEOF savedKind = TDB_TYPEOF::dbNone;
  std::string savedDb;
  std::unique_ptr<TfrmMain> window;
  std::vector<std::string> messages, errors;
};

TEST_F(UpgraderWindowTest, ChecksDownloadsAndInstallsWithTheButtonsOfEachStage) {
  // One target for each of the ids 1, 2, 3, 4, 5 and 50.
  ASSERT_EQ(window->Manager().Count(), 6);
  // The first refresh of each frame was only queued by Setup; before this call the labels are
  // still empty.
  QCoreApplication::processEvents();
  TfrmUpdateHelper& desktop = Frame(0);
  // Before a check: no server version, nothing to download or install.
  EXPECT_EQ(desktop.labelShortFileName->text(), "Aplicatie-Bovaris");
  EXPECT_EQ(desktop.labelLocalVersion->text(), "v.loc:8.0.1.15");
  EXPECT_EQ(desktop.labelServerVersion->text(), "");
  EXPECT_EQ(desktop.labelInfoDownload->text(), "verificare necesara");
  EXPECT_TRUE(desktop.btnCheck->isEnabled());
  EXPECT_FALSE(desktop.btnDownload->isEnabled());
  EXPECT_FALSE(desktop.btnUpdate->isEnabled());
  EXPECT_TRUE(window->bbtnVerificaVersiune->isEnabled());
  EXPECT_FALSE(window->bbtnDownloadVersiune->isEnabled());
  EXPECT_FALSE(window->bbtnActualizareVersiune->isEnabled());
  EXPECT_TRUE(SavePicture(*window, "upgrader_start"));

  Click(window->bbtnVerificaVersiune);
  EXPECT_EQ(desktop.labelServerVersion->text(), "v.srv:8.0.1.16");
  EXPECT_EQ(desktop.labelInfoDownload->text(), "necesar download");
  EXPECT_TRUE(desktop.btnDownload->isEnabled());
  EXPECT_FALSE(desktop.btnUpdate->isEnabled());
  TfrmUpdateHelper& database = Frame(3);
  EXPECT_EQ(database.labelLocalDB_VERSION->text(), "818");
  EXPECT_EQ(database.labelInfoDownload->text(), "nu necesita update");
  // Id 2 is not in the version file. Even so it counts as checked, or the window's download button
  // below would stay off.
  EXPECT_EQ(Frame(1).labelInfoDownload->text(), "lipsa server");
  EXPECT_TRUE(window->bbtnDownloadVersiune->isEnabled());
  EXPECT_FALSE(window->bbtnActualizareVersiune->isEnabled());
  EXPECT_TRUE(SavePicture(*window, "upgrader_checked"));

  Click(window->bbtnDownloadVersiune);
  EXPECT_EQ(desktop.labelInfoDownload->text(), "fisier descarcat");
  EXPECT_FALSE(desktop.btnDownload->isEnabled());
  EXPECT_TRUE(desktop.btnUpdate->isEnabled());
  // The value equals the maximum only after a total was received: an untouched bar stands at 0 of
  // 100.
  EXPECT_EQ(desktop.pbDownload->value(), desktop.pbDownload->maximum());
  // Only Bovaris had to be downloaded; the targets that need nothing do not hold the install
  // button back.
  EXPECT_TRUE(window->bbtnActualizareVersiune->isEnabled());
  EXPECT_TRUE(SavePicture(*window, "upgrader_downloaded"));

  Click(window->bbtnActualizareVersiune);
  EXPECT_EQ(messages, std::vector<std::string>{"Operatie realizata cu succes."});
  // Read from the installed file, so this proves the replacement itself and not just the label.
  EXPECT_EQ(GetAppVersion(dir / "install/Bovaris"), "8.0.1.16");
  EXPECT_EQ(desktop.labelLocalVersion->text(), "v.loc:8.0.1.16");
  EXPECT_EQ(desktop.labelInfoDownload->text(), "nu necesita update");
  // All versions are still checked, but no file needs an update any more, which turns both buttons
  // off.
  EXPECT_FALSE(window->bbtnDownloadVersiune->isEnabled());
  EXPECT_FALSE(window->bbtnActualizareVersiune->isEnabled());
  // The engine's information lines reached the memo.
  EXPECT_TRUE(Until([&] { return window->mDebug->toPlainText().contains("Updated Bovaris to version 8.0.1.16"); }));
  EXPECT_TRUE(SavePicture(*window, "upgrader_updated"));
}

TEST_F(UpgraderWindowTest, AFrameOfTheSameRowChecksDownloadsAndInstallsItsTarget) {
  TfrmUpdateHelper& desktop = Frame(0);
  // The frame fetches the version file itself, so the window's own check is not needed first.
  Click(desktop.btnCheck);
  EXPECT_EQ(desktop.labelInfoDownload->text(), "necesar download");
  Click(desktop.btnDownload);
  EXPECT_EQ(desktop.labelInfoDownload->text(), "fisier descarcat");
  Click(desktop.btnUpdate);
  EXPECT_EQ(GetAppVersion(dir / "install/Bovaris"), "8.0.1.16");
  // An error of a step reaches the user.
  host.Remove("/download/bovaris/update8/newVersion.txt");
  // Pressed directly because Click would fail on the error expected here. The fetch throws on the
  // worker and RunAction hands the text to showError.
  desktop.btnCheck->click();
  ASSERT_TRUE(Until([&] { return !window->Busy(); }));
  ASSERT_EQ(errors.size(), 1u);
  // Only the start is compared; the rest of the text is left open.
  EXPECT_TRUE(errors[0].starts_with("GetUrlAsString error (")) << errors[0];
}

TEST_F(UpgraderWindowTest, TheWindowAnswersDuringASlowDownloadAndTheBarFollowsTheBytes) {
  // Replaces the entry of id 1 with a script of over 300000 characters sent slowly, so that the
  // bar passes through values between empty and full.
  Publish(1, "Bovaris", "8.0.1.16", TDownloadHost::TFault::Slow,
          "echo " + GetRandomAlphaNumeric(300000) + "\nexit 1\n");
  Click(window->bbtnVerificaVersiune);
  TfrmUpdateHelper& desktop = Frame(0);
  int ticks = 0;
  // The timer fires on the main thread, so its ticks are counted only while the event loop runs.
  // The 20 ticks asked for below take at least about 400 ms at 20 ms each.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  window->bbtnDownloadVersiune->click();
  // Holds without waiting, because the flag is set before click() returns.
  EXPECT_TRUE(window->Busy());
  bool partial = false;
  std::vector<int> values;
  ASSERT_TRUE(Until([&] {
    const int v = desktop.pbDownload->value();
    // Records changes only. The sorted check at the end then shows that the bar did not move
    // backwards.
    if (values.empty() || values.back() != v) values.push_back(v);
    // Looks at the window once, in the middle of the download: the bar is active and the window's
    // check button is off.
    if (v > 0 && v < desktop.pbDownload->maximum() && !partial) {
      partial = true;
      EXPECT_TRUE(desktop.pbDownload->isEnabled());
      EXPECT_FALSE(window->bbtnVerificaVersiune->isEnabled());
      SavePicture(*window, "upgrader_downloading");
    }
    return !window->Busy();
  }));
  EXPECT_TRUE(partial);
  EXPECT_GE(ticks, 20);  // the event loop ran all along (about 1.5 s)
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_EQ(desktop.labelInfoDownload->text(), "fisier descarcat");
}

TEST_F(UpgraderWindowTest, AFrameIsRefreshedOnTheMainThreadWhateverThreadAsks) {
  TfrmUpdateHelper& desktop = Frame(0);
  // Delivers the first refresh, so that a later change of the labels can come only from the other
  // thread.
  QCoreApplication::processEvents();
  TObjectUpdateHelper& target = *window->Manager().Items()[0];
  // Does a worker's part by hand. After join() the target has its new state, but the refreshes
  // wait in the main thread's queue, which has not run yet.
  std::thread other([&] {
    target.SetLAST_ERROR("o eroare");
    target.CheckVersion(versions.dump());
  });
  other.join();
  // Nothing changed before the main thread ran the queued refresh.
  EXPECT_EQ(desktop.labelInfoDownload->text(), "verificare necesara");
  QCoreApplication::processEvents();
  EXPECT_EQ(desktop.labelInfoDownload->text(), "necesar download");
  EXPECT_EQ(desktop.labelError->text(), "o eroare");
  EXPECT_FALSE(desktop.labelError->isVisible());

  // A frame without Setup has no owner. The error comes straight from UpdateUI, so no event needs
  // processing.
  TfrmUpdateHelper lone;
  EXPECT_EQ(ErrorOf([&] { lone.UpdateUI(); }), "Owner was not supplied!");
}

TEST_F(UpgraderWindowTest, TheLiveLogShowsErrorsAndInformationOnly) {
  TLOG& l = TLOG::GetInstance();
  l.WriteInfoLog("live-info-line");
  l.WriteErrorLog("live-error-line");
  l.WriteWarningLog("live-warning-line");
  l.WriteDebugInfoLog("live-debug-line");
  // Waits for the two wanted lines first; right after writing, the absence of the other two would
  // prove nothing. The drain and the event pass that follow bring in whatever is still on its way.
  ASSERT_TRUE(Until([&] {
    const QString text = window->mDebug->toPlainText();
    return text.contains("live-info-line") && text.contains("live-error-line");
  }));
  log.Drain();
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->mDebug->toPlainText().contains("live-warning-line"));
  EXPECT_FALSE(window->mDebug->toPlainText().contains("live-debug-line"));

  // A kind above 7 never, whatever the filter.
  QPlainTextEdit memo;
  // Declared after the memo and therefore destroyed before it, which ends the subscription while
  // the memo still exists.
  TLOG_LIVE_VIEW view;
  view.SetLOG_VIEWER(&memo);
  view.SetLOG_COMPONENT(l.LOG_COMPONENT());
  // With all eight bits set the filter refuses nothing, so only the range check can stop kind 9.
  // The warning shows that the same view does let lines through.
  view.SetLOG_FILTER(TLOG_TYPEOF_SET().set());
  view.HandleLog(static_cast<TLOG_TYPEOF>(9), "kind nine");
  view.HandleLog(TLOG_TYPEOF::eWarning, "a warning");
  QCoreApplication::processEvents();
  EXPECT_TRUE(memo.toPlainText().contains("a warning"));
  EXPECT_FALSE(memo.toPlainText().contains("kind nine"));

  // Once the window is gone, lines are still written and go nowhere.
  window.reset();
  // The window's destructor has left the writer, so this line must not reach the destroyed memo.
  // The test passes if nothing crashes.
  l.WriteInfoLog("after the window");
  log.Drain();
  QCoreApplication::processEvents();
}

// The temporary folder belongs to the user running the test, so the form without a user id must
// allow the install as well.
TEST(UpgraderInstallRights, OnlyTheFoldersOwnerOrRootMayInstall) {
  TempDir own("bovaris_upgrader_own_");
  struct stat st {};
  ASSERT_EQ(::stat(own.path.c_str(), &st), 0);
  EXPECT_EQ(InstallRefusal(own.path), "");
  EXPECT_EQ(InstallRefusal(own.path, st.st_uid), "");
  EXPECT_EQ(InstallRefusal(own.path, 0), "");
  // Adding 4242 gives a user who is neither owner nor root: an owner of 1000 gives 5242, and if
  // root runs the test 0 gives 4242.
  const std::string refusal = InstallRefusal(own.path, st.st_uid + 4242);
  EXPECT_EQ(refusal, "Actualizarea poate fi instalata doar de proprietarul folderului programelor (" + own.path +
                         ") sau de root, care pot inlocui programele si reporni serviciile. Verificarea si "
                         "descarcarea sunt permise oricarui utilizator.");
}

}  // namespace
}  // namespace bovaris
