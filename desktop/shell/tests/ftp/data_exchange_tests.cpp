/*
 * Drives the backup, download, chooser and FTP windows as a user would: the tests set the widgets,
 * call the click handlers and read widgets and callbacks back. The fixture gives each test a
 * temporary folder with a fresh farm database and a BKP folder. Where a window follows a worker
 * thread, the two are linked before Start; the test then serves Qt events until the worker ends,
 * waits for it and serves events once more before it checks. The windows are also saved as
 * pictures.
 */
#include "desktop/shell/ftp/data_exchange.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/testing/qt_test_application.h"
#include "desktop/shell/backup/backup_windows.h"
#include "desktop/shell/ftp/ftp_upload_window.h"
#include "desktop/shell/tests/backup_test_env.h"
#include "desktop/shell/tests/ftp_upload_test_servers.h"
#include "desktop/shell/tests/ftp_window_test_doubles.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// The folder is made first because QPixmap::save does not create one. grab paints a hidden window
// too, so the picture can be taken after the window has closed; a picture of the same name is
// overwritten.
void SaveScreenshot(QWidget& aWindow, const std::string& aName) {
  const QString folder = QString(BOVARIS_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  aWindow.adjustSize();
  EXPECT_TRUE(aWindow.grab().save(folder + "/" + QString::fromStdString(aName) + ".png")) << aName;
}

// Lets the window's thread run until the worker has finished.
template <typename T>
void WaitWithEvents(const T& aThread) {
  // The steady clock keeps a change of the system time out of the limit. At the limit the loop
  // just ends without a failure of its own; the callers' WaitFor and checks follow.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!aThread.Finished() && std::chrono::steady_clock::now() < deadline) {
    // The worker's reports reach the window through this thread's event queue, so sleeping alone
    // would leave them undelivered. The pause after it keeps the loop from using a whole core.
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class ShellWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is made.
    EnsureApplication();
    WorkerTestRoot();
    dir = std::make_unique<TempDir>("shell_windows");
    connection = EmbeddedConnection(FreshFarmDatabase(dir->Path()));
    fs::create_directories(dir->File("BKP"));
  }
  std::unique_ptr<TempDir> dir;
  TDatabaseConnectionInfo connection;
};

TEST_F(ShellWindowsTest, ManualBackupWindow) {
  TfrmBackUp window(connection, dir->File("BKP/"));
  std::string info, error;
  window.OnInfo = [&](const std::string& t) { info = t; };
  window.OnError = [&](const std::string& t) { error = t; };
  EXPECT_FALSE(window.fisBackup()->isEnabled());
  // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
  // check; the rest of the proposed name is left open.
  EXPECT_EQ(window.fisBackup()->text().toStdString().rfind(dir->File("BKP/backup_"), 0), 0u);
  window.rbManual()->setChecked(true);
  EXPECT_TRUE(window.fisBackup()->isEnabled());
  // The path is entered with quotes around it, and the field is expected to give it back without
  // them.
  window.fisBackup()->setText(QString::fromStdString("\"" + dir->File("BKP/manual.gbk") + "\""));
  EXPECT_EQ(window.fisBackup()->text().toStdString(), dir->File("BKP/manual.gbk"));
  window.show();
  window.btnBackupClick();
  EXPECT_EQ(info, "Copie efectuata cu succes.");
  // The archive takes the base name of the typed file in upper case and the ZIP ending: manual.gbk
  // becomes MANUAL.ZIP.
  EXPECT_TRUE(fs::exists(dir->File("BKP/MANUAL.ZIP")));
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_TRUE(window.mResult()->toPlainText().contains("Back-Up Incheiat ..."));
  SaveScreenshot(window, "TfrmBackUp");

  // A failing backup shows its error under the program's text, the state
  // says it failed, and the window stays.
  TfrmBackUp failing(EmbeddedConnection(dir->File("missing.fdb")), dir->File("BKP/"));
  failing.OnError = [&](const std::string& t) { error = t; };
  failing.show();
  failing.btnBackupClick();
  EXPECT_EQ(error.rfind("Copia de siguranta nu a putut fi efectuata!\r\n\r\nMesajul original de eroare este:\r\n", 0),
            0u)
      << error;
  // The file name shows that the original cause is passed on after the program's fixed text.
  EXPECT_NE(error.find("missing.fdb"), std::string::npos);
  EXPECT_TRUE(failing.mResult()->toPlainText().trimmed().endsWith("Back-Up Esuat ..."));
  EXPECT_TRUE(failing.isVisible());
  SaveScreenshot(failing, "TfrmBackUp_failed");
}

// "Arata progres operatii" is kept for the next window and writes the
// service's lines into the state memo.
TEST_F(ShellWindowsTest, ManualBackupKeepsAndUsesShowProgress) {
  {
    TfrmBackUp window(connection, dir->File("BKP/"));
    // setChecked signals only a change, so the box is cleared first: whatever state was kept
    // before, the second call is then a real change to checked.
    window.ckVerbose()->setChecked(false);
    window.ckVerbose()->setChecked(true);
  }
  TfrmBackUp window(connection, dir->File("BKP/"));
  EXPECT_TRUE(window.ckVerbose()->isChecked());
  window.show();
  window.btnBackupClick();
  EXPECT_TRUE(window.mResult()->toPlainText().contains("gbak:")) << window.mResult()->toPlainText().toStdString();
  // This window is still alive when the next one is built, so the new state must be kept at the
  // click and not when the window goes away.
  window.ckVerbose()->setChecked(false);
  TfrmBackUp quiet(connection, dir->File("BKP/"));
  EXPECT_FALSE(quiet.ckVerbose()->isChecked());
  quiet.show();
  quiet.btnBackupClick();
  EXPECT_FALSE(quiet.mResult()->toPlainText().contains("gbak:"));
}

TEST_F(ShellWindowsTest, AutomaticBackupWindowFollowsItsThread) {
  TfrmAutomaticBackup window;
  window.Setup("EN");
  EXPECT_EQ(window.windowTitle().toStdString(), "Automatic Backup...");
  window.Setup("RO");
  std::vector<std::string> status;
  int finished = 0;
  window.OnStatusText = [&](const std::string& t) { status.push_back(t); };
  window.OnFinish = [&] { ++finished; };
  // Declared after the window it reports to, so it is destroyed first and the window outlives it.
  TThreadAutomaticBackup thread({connection, dir->File("BKP/")}, window);
  window.SetMainThread(&thread);
  thread.Start();
  WaitWithEvents(thread);
  thread.WaitFor();
  QCoreApplication::processEvents();  // the window's last queued steps
  EXPECT_EQ(thread.Outcome(), TAutomaticBackupOutcome::Done) << thread.LastError();
  // The status line gets the name of the job and, at the end, an empty text that clears it.
  EXPECT_EQ(status, (std::vector<std::string>{"Backup", ""}));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(window.lOperatiune()->text().toStdString(), "Se introduc valorile in baza de date...");
  EXPECT_FALSE(window.lProgress()->text().isEmpty());
  EXPECT_FALSE(window.isVisible());
  SaveScreenshot(window, "TfrmAutomaticBackup");
}

TEST_F(ShellWindowsTest, FtpSenderWindowReportsFailedArchives) {
  TFtpTestServer server(dir->Path(), TFtpTestMode::Plain);
  const std::string archive = dir->File("BKP/BOVARIS_1.ZIP");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // worker opens it.
  std::ofstream(archive) << "zip";
  ExecSql(connection, "INSERT INTO BACKUPFILES (ID, FILEPATH, ISSENT) VALUES (1, '" + archive + "', 0)");
  TfrmThreadFTPSender window;
  window.Setup();
  std::vector<std::string> status;
  std::string warning;
  window.OnStatusText = [&](const std::string& t) { status.push_back(t); };
  window.OnWarning = [&](const std::string& t) { warning = t; };
  TThreadBackupFTP thread(window);
  window.SetMainThread(&thread);
  TFTPRecord r;
  r.FTPServer = "127.0.0.1";
  r.FTPPort = server.Port();
  // This account can log in but has no right to write, so the archive fails at the sending and not
  // at the login.
  r.FTPUserName = "readonly";
  r.FTPPassword = "ro-secret";
  thread.SetupFTPConnection(r);
  thread.SetupDatabase(connection);
  thread.Start();
  WaitWithEvents(thread);
  thread.WaitFor();
  QCoreApplication::processEvents();  // the window's last queued steps
  EXPECT_EQ(status, (std::vector<std::string>{"Send FTP", ""}));
  EXPECT_NE(warning.find("BOVARIS_1.ZIP"), std::string::npos) << warning;
  EXPECT_NE(window.lMesaj()->text().toStdString().find("Trimitere esuata"), std::string::npos);
  // The row has to stay at 0, or a later run would no longer pick the archive.
  EXPECT_EQ(QueryInt(connection, "SELECT ISSENT FROM BACKUPFILES WHERE ID = 1"), 0);
  SaveScreenshot(window, "TfrmThreadFTPSender");
}

TEST_F(ShellWindowsTest, DownloadWindowAndChooser) {
  TFtpMaster core;
  TfrmDownload download;
  download.Setup(&core);
  download.Show("Descarcare fisier baza de date...", "Descarcare fisier ...");
  // The bar counts in units of 1024 bytes: 512 * 1024 = 524288 bytes received show as 512.
  download.SetProgress(512 * 1024, 2048 * 1024);
  EXPECT_EQ(download.clpbMain()->value(), 512);
  // The click has to reach the core given to Setup: isAbort is the flag through which a download
  // is abandoned.
  download.btnAbandonClick();
  EXPECT_TRUE(core.isAbort);
  SaveScreenshot(download, "TfrmDownload");
  download.Hide();

  EXPECT_EQ(GetTipSelectie(false, false, false, false), 0);
  EXPECT_EQ(GetTipSelectie(true, true, true, true), 11);
  EXPECT_EQ(GetTipSelectie(false, true, true, false), 3);
  // The function passed in plays the user: it gets the dialog, chooses and confirms, and the call
  // returns the choice as a number. Return confirms the web import as 2.
  EXPECT_EQ(SelectImportExportXML(nullptr,
                                  [](TfrmImportExportXML& d) {
                                    d.rbImportWeb()->setChecked(true);
                                    // sendEvent handles the event before it returns and does not
                                    // take ownership, so an event on the stack is right here.
                                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                                    QApplication::sendEvent(&d, &enter);
                                  }),
            2);
  EXPECT_EQ(SelectImportExportXML(nullptr, [](TfrmImportExportXML& d) { d.btnOkClick(); }), 0);
  EXPECT_EQ(SelectImportExportXML(nullptr,
                                  [](TfrmImportExportXML& d) {
                                    // An option is chosen before Escape, so the -1 comes from
                                    // cancelling and not from a missing choice.
                                    d.rbExportWeb()->setChecked(true);
                                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                    QApplication::sendEvent(&d, &escape);
                                  }),
            -1);
  TfrmImportExportXML chooser;
  chooser.rbImportXML_Local()->setChecked(true);
  SaveScreenshot(chooser, "TfrmImportExportXML");
}

TEST_F(ShellWindowsTest, FtpWindowTestsTheSettingsAndKeepsItsConversation) {
  TFtpTestServer server(dir->Path(), TFtpTestMode::Plain);
  TRecordingProgress progress;
  TRecordingMessages messages;
  TfrmFTPMaster window(&progress, &messages);
  // Ticked before the test of the settings, because the memo takes the conversation only while the
  // box is checked.
  window.ckShowDebug()->setChecked(true);
  TFTPRecord r;
  r.FTPServer = "127.0.0.1";
  r.FTPPort = server.Port();
  r.FTPUserName = "bovaris";
  r.FTPPassword = "ftp-secret";
  r.FTPLocatie = "Copii";
  const TFtpTestResult result = TestareFTP(window.Tester(), r);
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(window.mDebug()->toPlainText().contains("FTP: Schimbare director..."));
  // The last step is the closing of the connection, so checking the settings leaves no session
  // open.
  EXPECT_EQ(progress.steps.back(), "FTP|Inchidere conexiune...");
  EXPECT_TRUE(progress.closed);
  SaveScreenshot(window, "TfrmFTPMaster");
}

}  // namespace
}  // namespace bovaris::testing
