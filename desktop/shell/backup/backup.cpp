/*
 * Makes Firebird backups of the database, either on the caller's thread with a memo for progress
 * or on a thread of its own that signals a view. Both ways share the same path: clear old
 * leftovers, let the engine write under a work name, rename the finished file, zip it and record
 * the zip in BACKUPFILES. A failure in a later step keeps what the earlier ones produced. The file
 * name carries the moment of the backup, and the search for the newest backup reads it back from
 * there. The automatic run's results are shared between threads under one mutex.
 */
#include "desktop/shell/backup/backup.h"

#include <cctype>
#include <filesystem>

#include "core/database/ib_obj_components.h"
#include "core/logging/log.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "core/database/firebird_services.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

// Text is dropped silently while the log is not initialized, so a backup can run without one.
void LogProgram(TLOG_TYPEOF aKind, const std::string& aText) {
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteLog(1, aKind, aText);
}

// A range past the end of the text, or one that is no number, gives false and leaves value
// unchanged.
bool ReadNumber(const std::string& s, std::size_t pos, std::size_t len, int& value) {
  if (pos + len > s.size()) return false;
  std::int64_t v = 0;
  if (!TryStrToInt64(s.substr(pos, len), v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

// A blank prefix becomes backup and a zero moment means now. Zero padding makes names with one
// prefix sort by time and puts each part at a fixed place: 5 January 2024, 07:03:09 gives
// 2024_01_05_07_03_09 after the prefix.
std::string FormatBackupFileName(const std::string& aPrefix, TDateTime aMoment) {
  const std::string prefix = Trim(aPrefix).empty() ? std::string("backup") : aPrefix;
  const TDateTimeParts p = DecodeDateTime(aMoment == 0 ? Now() : aMoment);
  return prefix + "_" + std::to_string(p.year) + "_" + PadWithZeros(2, p.month) + "_" +
         PadWithZeros(2, p.day) + "_" + PadWithZeros(2, p.hour) + "_" + PadWithZeros(2, p.minute) + "_" +
         PadWithZeros(2, p.second) + ".gbk";
}

std::string BuildBackupFileNameByServerDate(TDateTime aServerDate) {
  return FormatBackupFileName("Bovaris", aServerDate);
}

bool GetBackupDateFromFileName(const std::string& aFileName, TDateTime& aDate) {
  std::string s = UpperCase(aFileName);
  // The longer prefix is tried first: cutting only BOVARIS_ from such a name would leave REC_
  // where the year is expected.
  if (s.find("BOVARIS_REC_") != std::string::npos)
    s = s.substr(std::min<std::size_t>(12, s.size()));
  else if (s.find("BOVARIS_") != std::string::npos)
    s = s.substr(std::min<std::size_t>(8, s.size()));
  TDateTimeParts p;
  // Places count from the cut text 2024_01_05_07_03_09.GBK: year at 0, month at 5, day at 8, hour
  // at 11, minute at 14, second at 17. The extension is not looked at.
  if (!ReadNumber(s, 0, 4, p.year) || !ReadNumber(s, 5, 2, p.month) || !ReadNumber(s, 8, 2, p.day) ||
      !ReadNumber(s, 11, 2, p.hour) || !ReadNumber(s, 14, 2, p.minute) || !ReadNumber(s, 17, 2, p.second))
    return false;
  p.msec = 0;
  return TryEncodeDateTime(p, aDate);
}

// Goes by the date in the name, not the file time, so a copied or touched file does not look
// newer. A folder that cannot be read, or holds no match, gives 0.
TDateTime GetLastBackupDate(const std::string& aFolder) {
  TDateTime newest = 0;
  std::error_code ec;
  for (fs::directory_iterator it(aFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    // The name must end in .gbk, which passes over zip archives and unfinished .gbk.part files.
    if (!StartsWithNoCase(name, "Bovaris") || !EndsWithNoCase(name, ".gbk")) continue;
    TDateTime date = 0;
    if (GetBackupDateFromFileName(name, date) && date > newest) newest = date;
  }
  return newest;
}

// Dates count in days, so a backup at 45000.5 with an interval of 3 is due just after 45003.5, not
// at that moment itself. A last date of 0, when none was found, makes it due at once.
bool IsAutomaticBackupDue(TDateTime aLastBackup, int aDays, TDateTime aNow) {
  return aNow > aLastBackup + aDays;
}

// The archive lies beside the backup with its name in capitals: Bovaris_1.gbk becomes
// BOVARIS_1.ZIP. Only the last extension is replaced.
std::string BackupArchivePath(const std::string& aBackupFile) {
  fs::path p(aBackupFile);
  const std::string name = UpperCase(p.stem().string()) + ".ZIP";
  return (p.parent_path() / name).string();
}

// An exception is logged and returned as false, so callers have a single failure to handle.
bool ArchiveBackupFile(const std::string& aBackupFile, const std::string& aArchive) {
  try {
    return AddFileToZip(aBackupFile, aArchive);
  } catch (const std::exception& e) {
    LogProgram(TLOG_TYPEOF::eError, "Arhivare " + aBackupFile + ": " + e.what());
    return false;
  }
}

// The suffix is tied to RemoveBackupLeftovers, which looks for .gbk.part, and keeps the file out
// of GetLastBackupDate.
std::string BackupWorkFileName(const std::string& aBackupFile) { return aBackupFile + ".part"; }

namespace {

// The archiver writes "<archive>.XXXXXX" (six letters or digits) and renames
// it over the archive when it is complete.
bool IsArchiverTemporaryName(const std::string& aName) {
  // Eleven is the shortest possible length: .zip, a dot and six characters. A.ZIP.x7Kq2b has 12
  // characters, so the dot is expected at 12 - 7 = 5, right after A.ZIP.
  const std::size_t dot = aName.size() >= 11 ? aName.size() - 7 : std::string::npos;
  if (dot == std::string::npos || aName[dot] != '.' || !EndsWithNoCase(aName.substr(0, dot), ".zip"))
    return false;
  for (std::size_t i = dot + 1; i < aName.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(aName[i]))) return false;
  return true;
}

}  // namespace

// Deletes half-written files of earlier runs and returns how many went. Only files last written
// before aStartedAt are taken, so the caller has to note the time before it writes anything
// itself.
int RemoveBackupLeftovers(const std::string& aFolder, fs::file_time_type aStartedAt) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(aFolder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec so that trouble with one file skips that file and does not end the loop.
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    const std::string name = it->path().filename().string();
    if (!EndsWithNoCase(name, ".gbk.part") && !IsArchiverTemporaryName(name)) continue;
    const auto written = it->last_write_time(fileError);
    // A file whose time cannot be read is kept, as its age is unknown.
    if (fileError || written >= aStartedAt) continue;
    if (fs::remove(it->path(), fileError)) {
      ++removed;
      LogProgram(TLOG_TYPEOF::eWarning,
                 "Rest al unei copii de siguranta intrerupte sters: " + it->path().string());
    }
  }
  return removed;
}

// Opens a connection of its own and closes it on success and on failure alike; the exception still
// reaches the caller. The new row starts with ISSENT 0.
void RecordBackupArchive(const TDatabaseConnectionInfo& aConnection, const std::string& aArchive) {
  auto db = CreateIBDatabase(aConnection);
  db->Connect();
  auto tr = CreateTransaction(*db);
  auto q = CreateQuery(*tr);
  try {
    tr->StartTransaction();
    // Generator values are not given back by a rollback, so a failed insert leaves a gap in the
    // IDs.
    const int id = GetGeneratorValue(*tr, "BACKUPFILES_GEN", 1);
    q->SQL().SetText("INSERT INTO BACKUPFILES (ID, FILEPATH, ISSENT) VALUES (:AID, :AFILEPATH, 0)");
    q->ParamByName("AID").SetAsInteger(id);
    q->ParamByName("AFILEPATH").SetAsString(aArchive);
    q->ExecSQL();
    tr->Commit();
  } catch (...) {
    RollbackRetainingIfActive(*tr);
    // Query, transaction, connection: each is released before the one it works on.
    q.reset();
    tr.reset();
    db->Disconnect();
    throw;
  }
  q.reset();
  tr.reset();
  db->Disconnect();
}

TDatabaseConnectionInfo ConnectionFromOptions(const TOptionsSnapshot& aOptions) {
  TDatabaseConnectionInfo info;
  info.mServerName = FirebirdServerOfText(aOptions.server);
  info.mDatabasePath = aOptions.databasePath;
  info.mFirebirdUser = aOptions.userName;
  info.mFirebirdPass = aOptions.serverPass;
  info.mTypeOfDatabase = static_cast<std::int32_t>(dbFIREBIRD);
  return info;
}

std::string BackupFolderFromOptions(const TOptionsSnapshot& aOptions) {
  std::string folder = Trim(aOptions.Text(kTagBackupPath));
  // Without a configured folder, backups go to BKP beside the database file.
  if (folder.empty()) folder = (fs::path(aOptions.databasePath).parent_path() / "BKP").string();
  // Callers append the file name directly, so the folder has to end in a slash.
  if (folder.back() != '/') folder += '/';
  std::error_code ec;
  // A failure is not reported here; the automatic run tests the folder again and ends with
  // NoFolder.
  fs::create_directories(folder, ec);
  return folder;
}

// ---- Manual backup ---------------------------------------------------------

TManualBackupResult RunManualBackup(const TDatabaseConnectionInfo& aConnection,
                                    const std::string& aTargetFile, IBackupMemo& aMemo, bool aVerbose) {
  // The result starts out as not successful, and ok is set only after backup, archive and record
  // have all worked. The file names are filled in as soon as they are known, so they may be set in
  // a failed result too.
  TManualBackupResult result;
  result.backupFile = aTargetFile;
  const auto startedAt = fs::file_time_type::clock::now();
  try {
    ForceFileFolder(aTargetFile);
  } catch (...) {
  }
  // The engine writes under a work name; only a finished backup takes the
  // name the user chose, so a run cut short (even by a kill) leaves nothing
  // that looks like a backup.
  const std::string work = BackupWorkFileName(aTargetFile);
  std::error_code ec;
  RemoveBackupLeftovers(fs::path(aTargetFile).parent_path().string(), startedAt);
  // Removed whatever its age, and also when the chosen name does not end in .gbk, a case the sweep
  // above does not cover.
  fs::remove(work, ec);
  aMemo.Clear();
  aMemo.AddLine("");
  aMemo.AddLine("Back-Up in progres ...");
  aMemo.AddLine("");
  TServiceProgressCounter counter;
  try {
    FirebirdBackup(aConnection, work, [&](const std::string& aLine) {
      if (aVerbose) aMemo.AddLine(aLine);
      // The counter thins out the updates: a dot is added and messages are handled only when it
      // says so. This runs on the caller's thread, so handling messages is what keeps its window
      // alive during a long backup.
      if (counter.Next()) {
        if (!aVerbose) aMemo.AppendToLastLine(".");
        aMemo.ProcessMessages();
      }
    });
    // Both names lie in the same folder, so this is a plain rename, not a copy. An error is raised
    // to share the handling of a failed backup below.
    fs::rename(work, aTargetFile, ec);
    if (ec) RaiseError(aTargetFile + ": " + ec.message());
  } catch (const std::exception& e) {
    fs::remove(work, ec);
    aMemo.AddLine("");
    aMemo.AddLine("Back-Up Esuat ...");
    result.message = BackupFailedText(e.what());
    LogProgram(TLOG_TYPEOF::eError, "Copie de siguranta esuata: " + std::string(e.what()));
    return result;
  }
  aMemo.AddLine("");
  aMemo.AddLine("");
  aMemo.AddLine("Back-Up Incheiat ...");
  // From here on the backup stands under its final name and is kept even if the archive or the
  // record fails; only the message tells of it.
  result.archive = BackupArchivePath(aTargetFile);
  if (!ArchiveBackupFile(aTargetFile, result.archive)) {
    result.message = "Arhiva zip nu a putut fi creata!";
    return result;
  }
  try {
    RecordBackupArchive(aConnection, result.archive);
  } catch (const std::exception& e) {
    result.message =
        "Copia de siguranta nu a putut fi inregistrata in baza de date!\r\n\r\n" + std::string(e.what());
    LogProgram(TLOG_TYPEOF::eError, result.message);
    return result;
  }
  result.ok = true;
  result.message = "Copie efectuata cu succes.";
  return result;
}

std::string BackupFailedText(const std::string& aEngineText) {
  return "Copia de siguranta nu a putut fi efectuata!\r\n\r\nMesajul original de eroare este:\r\n" + aEngineText;
}

// ---- Automatic backup --------------------------------------------------------

TThreadAutomaticBackup::TThreadAutomaticBackup(TAutomaticBackupSettings aSettings,
                                               IAutomaticBackupView& aView)
    : fSettings(std::move(aSettings)), fView(aView) {}

// The worker uses this object, so destruction blocks until the run has ended. Destroying a thread
// that is still joinable would also terminate the program.
TThreadAutomaticBackup::~TThreadAutomaticBackup() { WaitFor(); }

void TThreadAutomaticBackup::Start() {
  // A second call does nothing until the first thread has been joined.
  if (fThread.joinable()) return;
  fThread = std::thread([this] { Execute(); });
}

void TThreadAutomaticBackup::WaitFor() {
  // Called from the worker itself, for example by the view, a join would wait for its own end, so
  // the call returns at once.
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

// Outcome and error change under one lock, so an earlier error does not outlive a new outcome.
void TThreadAutomaticBackup::SetResult(TAutomaticBackupOutcome aOutcome, const std::string& aError) {
  std::lock_guard lock(fMutex);
  fOutcome = aOutcome;
  fLastError = aError;
}

// The getters return copies taken under the lock, because the worker may be writing these members
// at that moment.
TAutomaticBackupOutcome TThreadAutomaticBackup::Outcome() const {
  std::lock_guard lock(fMutex);
  return fOutcome;
}
std::string TThreadAutomaticBackup::BackupFile() const {
  std::lock_guard lock(fMutex);
  return fBackupFile;
}
std::string TThreadAutomaticBackup::Archive() const {
  std::lock_guard lock(fMutex);
  return fArchive;
}
std::string TThreadAutomaticBackup::LastError() const {
  std::lock_guard lock(fMutex);
  return fLastError;
}

// The work sits in a function called on the spot, so that each early return in it still leads to
// the closing signals at the end.
void TThreadAutomaticBackup::Execute() {
  fView.ShowProgress();
  [&] {
    std::error_code ec;
    if (fSettings.backupFolder.empty() || !fs::is_directory(fSettings.backupFolder, ec)) {
      SetResult(TAutomaticBackupOutcome::NoFolder);
      return;
    }
    std::string folder = fSettings.backupFolder;
    if (folder.back() != '/') folder += '/';
    const auto startedAt = fs::file_time_type::clock::now();
    const std::string target = folder + BuildBackupFileNameByServerDate(ServerDate());
    {
      // Published before the engine starts, so BackupFile names the target even when no such file
      // comes about.
      std::lock_guard lock(fMutex);
      fBackupFile = target;
    }
    RemoveBackupLeftovers(folder, startedAt);
    // The service writes under a work name that no backup mask takes, so a
    // run cut short (even by a kill) never passes for the newest backup.
    const std::string work = BackupWorkFileName(target);
    TServiceProgressCounter counter;
    try {
      FirebirdBackup(fSettings.connection, work, [&](const std::string&) {
        // The engine's lines are not shown; they serve only to pace the view's progress.
        if (counter.Next()) fView.SignalProgress();
      });
    } catch (const std::exception& e) {
      fs::remove(work, ec);
      LogProgram(TLOG_TYPEOF::eError, "Copie de siguranta automata esuata: " + std::string(e.what()));
      SetResult(TAutomaticBackupOutcome::BackupFailed, e.what());
      return;
    }
    // Complete: it takes its name and counts as a backup, also when the run
    // was asked to stop meanwhile.
    fs::rename(work, target, ec);
    if (ec) {
      fs::remove(work, ec);
      LogProgram(TLOG_TYPEOF::eError, "Copie de siguranta automata esuata: " + ec.message());
      SetResult(TAutomaticBackupOutcome::BackupFailed, ec.message());
      return;
    }
    // The only point where a stop request is looked at: it neither interrupts the engine nor holds
    // back archive and record once they have begun.
    if (fTerminated) {
      // Abandoned after the service ended: the backup stays, without archive or row.
      LogProgram(TLOG_TYPEOF::eWarning, "Copie de siguranta automata abandonata: " + target);
      SetResult(TAutomaticBackupOutcome::Abandoned);
      return;
    }
    fView.SignalZip();
    const std::string archive = BackupArchivePath(target);
    if (!ArchiveBackupFile(target, archive)) {
      SetResult(TAutomaticBackupOutcome::ArchiveFailed, "Arhiva zip nu a putut fi creata!");
      return;
    }
    {
      // Set only after the zip is complete, so a run that ends with ArchiveFailed does not publish
      // a name.
      std::lock_guard lock(fMutex);
      fArchive = archive;
    }
    fView.SignalInsertDatabase();
    try {
      RecordBackupArchive(fSettings.connection, archive);
    } catch (const std::exception& e) {
      LogProgram(TLOG_TYPEOF::eError, "Inregistrare copie de siguranta esuata: " + std::string(e.what()));
      // Backup and archive both stay on disk; only the row in the database is absent.
      SetResult(TAutomaticBackupOutcome::RecordFailed, e.what());
      return;
    }
    SetResult(TAutomaticBackupOutcome::Done);
  }();
  // The view is told first and fFinished is set last, so whoever sees it set knows that the run
  // makes no more calls to the view.
  fView.CloseProgress();
  fView.SignalFinish();
  fFinished = true;
}

}  // namespace bovaris
