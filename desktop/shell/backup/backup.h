// Backups of the farm database: the backup file names, the newest-backup
// rule, the ZIP archive beside each backup file, the BACKUPFILES record, the
// manual backup and the automatic backup thread. Windows are thin layers
// over these (backup_windows.h).
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/database/db_declarations.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/options_snapshot.h"

namespace bovaris {

// Option tags the backups read.
inline constexpr int kTagBackupPath = 10018;
inline constexpr int kTagNrZileBackup = 10084;

// "<prefix>_<year>_<MM>_<DD>_<hh>_<mm>_<ss>.gbk"; a blank prefix becomes
// "backup", a moment of 0 the current time.
std::string FormatBackupFileName(const std::string& aPrefix, TDateTime aMoment);
// The automatic backup's name for the server's date-time (prefix "Bovaris").
std::string BuildBackupFileNameByServerDate(TDateTime aServerDate);
// Reads the date-time of a backup file name; false when it does not parse.
bool GetBackupDateFromFileName(const std::string& aFileName, TDateTime& aDate);
// The newest date-time among the files of the folder named like
// "Bovaris*.gbk" (any case); 0 when there is none.
TDateTime GetLastBackupDate(const std::string& aFolder);
// A backup is due when now is later than the newest backup plus the days.
bool IsAutomaticBackupDue(TDateTime aLastBackup, int aDays, TDateTime aNow);

// The archive of a backup file: same folder, the file name upper-cased with
// the extension ".ZIP" (/data/Bkp/Bovaris_x.gbk -> /data/Bkp/BOVARIS_X.ZIP).
std::string BackupArchivePath(const std::string& aBackupFile);
// Packs the backup file into its archive; false when that fails.
bool ArchiveBackupFile(const std::string& aBackupFile, const std::string& aArchive);
// The name a backup is written under until the engine has finished with it
// (no backup mask takes it): aBackupFile + ".part".
std::string BackupWorkFileName(const std::string& aBackupFile);
// Removes the leftovers of backups cut short in the folder, last written
// before aStartedAt: work files ("*.gbk.part") and the archiver's temporary
// files ("<archive>.ZIP.XXXXXX"). Finished backups and archives stay. The
// number of files removed.
int RemoveBackupLeftovers(const std::string& aFolder, std::filesystem::file_time_type aStartedAt);

// Inserts the BACKUPFILES row of an archive (ISSENT 0) on a connection of its
// own. Raises the database error.
void RecordBackupArchive(const TDatabaseConnectionInfo& aConnection, const std::string& aArchive);

// The farm database connection of the options.
TDatabaseConnectionInfo ConnectionFromOptions(const TOptionsSnapshot& aOptions);
// The backup folder of the options with a trailing "/": the backup path, or
// the database file's folder + "BKP" when that option is empty. Created when
// missing (a failure leaves it missing).
std::string BackupFolderFromOptions(const TOptionsSnapshot& aOptions);

// ---- Manual backup ---------------------------------------------------------

// The window's state memo.
class IBackupMemo {
 public:
  virtual ~IBackupMemo() = default;
  virtual void Clear() = 0;
  virtual void AddLine(const std::string& aText) = 0;
  // Appends to the last line (the progress dots).
  virtual void AppendToLastLine(const std::string& aText) = 0;
  // Lets the window handle its pending events.
  virtual void ProcessMessages() = 0;
};

struct TManualBackupResult {
  bool ok = false;      // backed up, archived and recorded
  std::string message;  // the text to show (information when ok, else error)
  std::string backupFile;
  std::string archive;
};

// The whole manual backup into aTargetFile: the service run with its memo
// lines, the archive, the BACKUPFILES row. aVerbose ("Arata progres
// operatii") writes every line of the service into the memo; otherwise a dot
// stands for 500 of them. A failed run ends with "Back-Up Esuat ...".
TManualBackupResult RunManualBackup(const TDatabaseConnectionInfo& aConnection,
                                    const std::string& aTargetFile, IBackupMemo& aMemo, bool aVerbose = false);
// The failure of the backup service, with the engine's own text under it.
std::string BackupFailedText(const std::string& aEngineText);

// ---- Automatic backup --------------------------------------------------------

// What the automatic backup shows; the window's calls reach the main thread.
class IAutomaticBackupView {
 public:
  virtual ~IAutomaticBackupView() = default;
  virtual void ShowProgress() = 0;
  virtual void SignalProgress() = 0;
  virtual void SignalZip() = 0;
  virtual void SignalInsertDatabase() = 0;
  virtual void CloseProgress() = 0;
  // The backup is over: the FTP upload may follow.
  virtual void SignalFinish() = 0;
};

struct TAutomaticBackupSettings {
  TDatabaseConnectionInfo connection;
  std::string backupFolder;  // with a trailing "/"
};

enum class TAutomaticBackupOutcome {
  NotRun,
  NoFolder,
  Done,
  Abandoned,
  BackupFailed,
  ArchiveFailed,
  RecordFailed
};

// Runs one automatic backup on its own thread. The owner keeps the object
// until the thread has ended (the destructor waits); nothing frees itself.
class TThreadAutomaticBackup {
 public:
  TThreadAutomaticBackup(TAutomaticBackupSettings aSettings, IAutomaticBackupView& aView);
  ~TThreadAutomaticBackup();
  TThreadAutomaticBackup(const TThreadAutomaticBackup&) = delete;
  TThreadAutomaticBackup& operator=(const TThreadAutomaticBackup&) = delete;

  // The server's clock for the file name (the local clock by default).
  std::function<TDateTime()> ServerDate = [] { return Now(); };

  void Start();
  void WaitFor();
  bool Finished() const { return fFinished; }
  // The window's "Iesire": the run stops once the service has finished.
  void Terminate() { fTerminated = true; }
  bool Terminated() const { return fTerminated; }
  // The run itself (Start runs it on the thread).
  void Execute();

  TAutomaticBackupOutcome Outcome() const;
  std::string BackupFile() const;
  std::string Archive() const;
  std::string LastError() const;

 private:
  void SetResult(TAutomaticBackupOutcome aOutcome, const std::string& aError = {});
  TAutomaticBackupSettings fSettings;
  IAutomaticBackupView& fView;
  std::thread fThread;
  std::atomic<bool> fTerminated{false};
  std::atomic<bool> fFinished{false};
  mutable std::mutex fMutex;
  TAutomaticBackupOutcome fOutcome = TAutomaticBackupOutcome::NotRun;
  std::string fBackupFile, fArchive, fLastError;
};

}  // namespace bovaris
