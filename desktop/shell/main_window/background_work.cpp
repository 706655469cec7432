/*
 * Starts three kinds of worker threads from the main window and keeps each worker, and any window
 * it reports to, alive until it is replaced or destroyed. A start method does nothing while its
 * previous worker still runs; otherwise it gives a new worker what it needs from the current
 * options, wires the callbacks to the main window and starts it. SetMain has to come before a
 * start, because the callbacks capture the pointer as it is at that moment. Shutdown goes through
 * StopAndWait, which the destructor calls too.
 */
#include "desktop/shell/main_window/background_work.h"

#include <QCoreApplication>
#include <QThread>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/backup/backup.h"
#include "desktop/shell/backup/backup_windows.h"
#include "desktop/shell/main_window/daily_operations.h"
#include "desktop/shell/ftp/ftp_upload.h"
#include "desktop/shell/ftp/ftp_upload_window.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/options/options_store.h"

namespace bovaris {

TBackgroundWork::TBackgroundWork(TdmMain& aData, TOptionsStore& aStore)
    : now([] { return Now(); }), fData(aData), fStore(aStore) {}

TBackgroundWork::~TBackgroundWork() { StopAndWait(); }

bool TBackgroundWork::Running() const {
  return (fBackup && !fBackup->Finished()) || (fFtp && !fFtp->Finished()) ||
         (fInternal && !fInternal->Finished());
}

// The backup and the upload are told to stop; the daily operations are simply waited for until
// they end. The loop polls instead of joining at once, since a join here would block a worker that
// needs the main thread to handle its events.
void TBackgroundWork::StopAndWait() {
  if (fBackup) fBackup->Terminate();
  if (fFtp) fFtp->Terminate();
  while (Running()) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  if (fBackup) fBackup->WaitFor();
  if (fFtp) fFtp->WaitFor();
  if (fInternal) fInternal->WaitFor();
  // What the workers queued for their windows before they ended.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void TBackgroundWork::DoInternalOperations() {
  if (fInternal && !fInternal->Finished()) return;
  fInternal = std::make_unique<TThreadInternalOperations>();
  fInternal->Setup(InternalOperationsSettingsFrom(*CurrentOptions(), Session().IDOperatorAUTH()));
  fInternal->SetLog(InternalOperationsLogOf(fData.logInternalOperations()));
  TfrmMain* main = fMain;
  // This callback runs on the worker's thread, so the alert is queued to the main window's thread
  // instead of being shown directly; the texts are captured by copy because the call happens
  // later.
  fInternal->SetAlert([main](int aTypeOf, const std::string& aTitle, int aSeconds, const std::string& aMessage) {
    if (!main) return;
    QMetaObject::invokeMethod(
        main, [=] { main->ShowInternalOperationsAlertMessage(aTypeOf, aTitle, aSeconds, aMessage); },
        Qt::QueuedConnection);
  });
  fInternal->Start();
}

// True also means that an earlier backup is still running.
bool TBackgroundWork::StartAutoBackupIfDue() {
  if (fBackup && !fBackup->Finished()) return true;
  const auto options = CurrentOptions();
  const std::string folder = BackupFolderFromOptions(*options);
  if (!IsAutomaticBackupDue(GetLastBackupDate(folder), fStore.GetNrZileBackup(), now())) return false;
  // The old worker goes before its window is replaced, since it was given a reference to that
  // window.
  fBackup.reset();
  fBackupWindow = std::make_unique<TfrmAutomaticBackup>();
  fBackupWindow->Setup();
  TfrmMain* main = fMain;
  fBackupWindow->OnStatusText = [main](const std::string& aText) {
    if (main) main->SetStatusText(1, aText);
  };
  fBackupWindow->OnFinish = [main] {
    if (main) main->EnableSendBackupFTP();
  };
  fBackup = std::make_unique<TThreadAutomaticBackup>(
      TAutomaticBackupSettings{ConnectionFromOptions(*options), folder}, *fBackupWindow);
  fBackupWindow->SetMainThread(fBackup.get());
  fBackup->Start();
  return true;
}

void TBackgroundWork::ValidateFTPBackup() {
  if (!fStore.IsSaveBackupOnFTP()) return;
  if (fFtp && !fFtp->Finished()) return;
  fFtp.reset();
  const auto options = CurrentOptions();
  fFtpWindow = std::make_unique<TfrmThreadFTPSender>();
  fFtpWindow->Setup();
  TfrmMain* main = fMain;
  fFtpWindow->OnStatusText = [main](const std::string& aText) {
    if (main) main->SetStatusText(1, aText);
  };
  fFtpWindow->OnWarning = [](const std::string& aText) { ShowWarningMessage(aText); };
  fFtp = std::make_unique<TThreadBackupFTP>(*fFtpWindow);
  fFtpWindow->SetMainThread(fFtp.get());
  fFtp->SetupFTPConnection(FTPRecordFromOptions(*options));
  fFtp->SetupDatabase(ConnectionFromOptions(*options));
  fFtp->Start();
}

}  // namespace bovaris
