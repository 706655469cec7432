// The main window's background work: the daily operations, the automatic
// backup and the FTP upload, each on its own thread and connection, each
// object kept until its thread has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/text/types.h"

namespace bovaris {

class TdmMain;
class TOptionsStore;
class TfrmMain;
class TThreadInternalOperations;
class TfrmAutomaticBackup;
class TThreadAutomaticBackup;
class TfrmThreadFTPSender;
class TThreadBackupFTP;

class TBackgroundWork {
 public:
  TBackgroundWork(TdmMain& aData, TOptionsStore& aStore);
  // Stops what still runs (StopAndWait).
  ~TBackgroundWork();
  TBackgroundWork(const TBackgroundWork&) = delete;
  TBackgroundWork& operator=(const TBackgroundWork&) = delete;

  void SetMain(TfrmMain* aMain) { fMain = aMain; }
  // The clock of the newest-backup rule (the local clock by default).
  std::function<TDateTime()> now;

  void DoInternalOperations();
  // ValidateBackUp: a backup is started when the newest one is too old.
  bool StartAutoBackupIfDue();
  void ValidateFTPBackup();

  // Asks every worker to stop and waits for them while the main thread's
  // events are still handled, so a worker waiting on the main thread ends.
  // An abandoned backup leaves no file behind.
  void StopAndWait();
  bool Running() const;

  TThreadAutomaticBackup* Backup() const { return fBackup.get(); }
  TThreadBackupFTP* Ftp() const { return fFtp.get(); }

 private:
  TdmMain& fData;
  TOptionsStore& fStore;
  TfrmMain* fMain = nullptr;
  std::unique_ptr<TThreadInternalOperations> fInternal;
  std::unique_ptr<TfrmAutomaticBackup> fBackupWindow;
  std::unique_ptr<TThreadAutomaticBackup> fBackup;
  std::unique_ptr<TfrmThreadFTPSender> fFtpWindow;
  std::unique_ptr<TThreadBackupFTP> fFtp;
};

}  // namespace bovaris
