#include "desktop/shell/backup/backup.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QProcess>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

#include "core/testing/firebird_test_server.h"
#include "core/database/firebird_services.h"
#include "desktop/shell/backup/backup_windows.h"
#include "desktop/shell/tests/backup_test_env.h"
#include "desktop/shell/tests/watchdog.h"
#include "core/testing/qt_test_application.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

TEST(BackupNames, ParseNamesOfBackupFiles) {
  struct Case {
    const char* name;
    bool ok;
    TDateTime expected;
  };
  // The prefix and extension match in either case, and "BOVARIS_REC_" is accepted too. 30 February
  // has the right shape but is no calendar date, so the name is refused as a whole.
  const Case cases[] = {
      {"Bovaris_2025_03_07_09_05_41.gbk", true, EncodeDateTime(2025, 3, 7, 9, 5, 41)},
      {"BOVARIS_REC_2025_03_01_08_00_00.gbk", true, EncodeDateTime(2025, 3, 1, 8, 0, 0)},
      {"bovaris_2024_12_31_23_59_59.GBK", true, EncodeDateTime(2024, 12, 31, 23, 59, 59)},
      {"Bovaris_2025_02_30_10_00_00.gbk", false, 0},
      {"Bovaris_backup.gbk", false, 0},
      {"Bovaris_2025_03.gbk", false, 0},
  };
  for (const Case& c : cases) {
    TDateTime d = 0;
    EXPECT_EQ(GetBackupDateFromFileName(c.name, d), c.ok) << c.name;
    // The date is compared only for accepted names; what a refused name leaves in d is not laid
    // down here.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d, c.expected) << c.name;
    }
  }
  // An empty first argument gives the "backup" prefix. Every field after the year is padded to two
  // digits, so 9:05:07 becomes 09_05_07.
  EXPECT_EQ(FormatBackupFileName("", EncodeDateTime(2024, 3, 2, 9, 5, 7)), "backup_2024_03_02_09_05_07.gbk");
  EXPECT_EQ(BuildBackupFileNameByServerDate(EncodeDateTime(2025, 3, 7, 9, 5, 41)),
            "Bovaris_2025_03_07_09_05_41.gbk");
}

TEST(BackupNames, NewestBackupOfAFolderAndWhenOneIsDue) {
  TempDir dir("shell_bkp_names");
  // A folder without backups gives 0, and 0 means due whatever the interval.
  EXPECT_EQ(GetLastBackupDate(dir.Path()), 0);
  EXPECT_TRUE(IsAutomaticBackupDue(0, 10, Now()));
  // Two of these six count, 1 and 5 March 2025. The "backup_" name of 2026 and the .zip of 2027
  // carry later dates, so counting either by mistake would change the result.
  for (const char* name : {"Bovaris_2025_03_01_08_00_00.gbk", "bovaris_2025_03_05_08_00_00.gbk",
                           "Bovaris_2025_02_30_10_00_00.gbk", "Bovaris_backup.gbk",
                           "backup_2026_01_01_00_00_00.gbk", "Bovaris_2027_01_01_00_00_00.zip"})
    std::ofstream(dir.File(name)) << "x";
  fs::create_directories(dir.File("Bovaris_2028_01_01_00_00_00.gbk"));  // a folder never counts
  const TDateTime last = GetLastBackupDate(dir.Path());
  EXPECT_DOUBLE_EQ(last, EncodeDateTime(2025, 3, 5, 8, 0, 0));
  // The limit itself is not yet due: 5 March 08:00:00 plus 10 days is 15 March 08:00:00, and the
  // backup falls due one second later. With 0 days the same rule makes it due one second after the
  // last one.
  EXPECT_FALSE(IsAutomaticBackupDue(last, 10, EncodeDateTime(2025, 3, 15, 8, 0, 0)));
  EXPECT_TRUE(IsAutomaticBackupDue(last, 10, EncodeDateTime(2025, 3, 15, 8, 0, 1)));
  EXPECT_TRUE(IsAutomaticBackupDue(last, 0, EncodeDateTime(2025, 3, 5, 8, 0, 1)));
}

TEST(BackupNames, ArchiveUpperCasesOnlyTheFileName) {
  // The folder part keeps its case, because on a case-sensitive file system "/home/ferma" would be
  // another folder. The old extension is replaced, not added to, whether it is .gbk or .FBK.
  EXPECT_EQ(BackupArchivePath("/home/Ferma/Bkp/Bovaris_2025_03_07_09_05_41.gbk"),
            "/home/Ferma/Bkp/BOVARIS_2025_03_07_09_05_41.ZIP");
  EXPECT_EQ(BackupArchivePath("/tmp/copie.FBK"), "/tmp/COPIE.ZIP");
}

// Names of the entries of a ZIP archive.
std::vector<std::string> ZipEntries(const std::string& aArchive) {
  std::vector<std::string> names;
  int err = 0;
  zip_t* z = zip_open(aArchive.c_str(), ZIP_RDONLY, &err);
  // An archive that does not open gives an empty list, so the caller's comparison fails with a
  // readable message.
  if (!z) return names;
  // The names belong to the open archive, so they are copied into strings before zip_close.
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.push_back(zip_get_name(z, i, 0));
  zip_close(z);
  return names;
}

// Keeps the memo text as lines, so that a test can check the wording and order of what the user
// would see.
class RecordingMemo : public IBackupMemo {
 public:
  void Clear() override { lines.clear(); }
  void AddLine(const std::string& t) override { lines.push_back(t); }
  // Needs a line to append to: AddLine must have been called since the last Clear.
  void AppendToLastLine(const std::string& t) override { lines.back() += t; }
  void ProcessMessages() override { ++processed; }
  std::vector<std::string> lines;
  int processed = 0;
};

// Turns each call of the backup into one word in a list. The lock lets a worker thread add words
// while the test's thread reads them.
class RecordingBackupView : public IAutomaticBackupView {
 public:
  void ShowProgress() override { Add("show"); }
  void SignalProgress() override { Add("progress"); }
  void SignalZip() override { Add("zip"); }
  void SignalInsertDatabase() override { Add("insert"); }
  void CloseProgress() override { Add("close"); }
  void SignalFinish() override { Add("finish"); }
  // Returns a copy made under the lock, so the caller can walk through it while more calls arrive.
  std::vector<std::string> Calls() {
    std::lock_guard lock(fMutex);
    return fCalls;
  }
  // The calls without the progress steps.
  std::vector<std::string> Steps() {
    // The number of progress calls is not fixed, so they are dropped to leave a sequence that can
    // be compared exactly. The lock is taken inside Calls(); holding it here as well would
    // deadlock, as std::mutex is not recursive.
    std::vector<std::string> out;
    for (const auto& c : Calls())
      if (c != "progress") out.push_back(c);
    return out;
  }

 private:
  void Add(const std::string& c) {
    std::lock_guard lock(fMutex);
    fCalls.push_back(c);
  }
  std::mutex fMutex;
  std::vector<std::string> fCalls;
};

class BackupDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkerTestRoot();
    // The folder comes first, since the database is created inside it and the connection then
    // points to that file.
    dir = std::make_unique<TempDir>("shell_bkp");
    database = FreshFarmDatabase(dir->Path());
    connection = EmbeddedConnection(database);
  }
  std::unique_ptr<TempDir> dir;
  std::string database;
  TDatabaseConnectionInfo connection;
};

TEST_F(BackupDatabaseTest, ManualBackupRestoresToAnEqualDatabase) {
  // A row with known values, so that the restored copy can be checked for content and not just for
  // counts.
  ExecSql(connection,
          "INSERT INTO INTERNAL_SEMAFOARE (ID, TYPEOF, LAST_EVENT, IDOPERATOR) VALUES (77, 2, '2025-01-02 "
          "03:04:05', 5)");
  // Taken before the backup, because RunManualBackup then adds a row to BACKUPFILES in the live
  // database. The restored copy must equal the state from before that row.
  const auto before = TableCounts(connection);
  RecordingMemo memo;
  // The test does not create "sub folder", so the backup has to make it. The blank also checks
  // that the path survives being handed on.
  const std::string target = dir->File("sub folder/backup_2025_01_02_03_04_05.gbk");
  const TManualBackupResult r = RunManualBackup(connection, target, memo);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, "Copie efectuata cu succes.");
  EXPECT_EQ(r.archive, dir->File("sub folder/BACKUP_2025_01_02_03_04_05.ZIP"));
  // Only the archive's own name is upper-cased; the entry inside keeps the name of the backup
  // file.
  EXPECT_EQ(ZipEntries(r.archive), std::vector<std::string>{"backup_2025_01_02_03_04_05.gbk"});
  ASSERT_GE(memo.lines.size(), 3u);
  EXPECT_EQ(memo.lines[1], "Back-Up in progres ...");
  EXPECT_EQ(memo.lines[2].substr(0, 1), ".");  // the first output line is a progress step
  EXPECT_EQ(memo.lines.back(), "Back-Up Incheiat ...");
  // The row names the archive, not the .gbk, and starts as unsent. COALESCE is needed because
  // joining a NULL with || would make the whole text NULL.
  EXPECT_EQ(
      QueryText(connection,
                "SELECT FILEPATH || '|' || ISSENT || '|' || COALESCE(DATASENT, 'none') FROM BACKUPFILES"),
      r.archive + "|0|none");

  const std::string restored = dir->File("restored.fdb");
  // Restores from the .gbk itself, which also shows that it is still there after archiving.
  FirebirdRestore(connection, target, restored, false);
  const auto restoredConnection = EmbeddedConnection(restored);
  auto after = TableCounts(restoredConnection);
  EXPECT_EQ(after, before);
  EXPECT_EQ(QueryText(restoredConnection,
                      "SELECT TYPEOF || '|' || LAST_EVENT || '|' || IDOPERATOR FROM "
                      "INTERNAL_SEMAFOARE WHERE ID = 77"),
            "2|2025-01-02 03:04:05.0000|5");
}

TEST_F(BackupDatabaseTest, ManualBackupFailuresAreReportedAsSuch) {
  RecordingMemo memo;
  // The service cannot read the database: its error, and no file left.
  const std::string target = dir->File("bad.gbk");
  // The database file was never created, so the failure comes from the backup step itself, before
  // there is anything to archive.
  TManualBackupResult r = RunManualBackup(EmbeddedConnection(dir->File("missing.fdb")), target, memo);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("missing.fdb"), std::string::npos) << r.message;
  EXPECT_FALSE(fs::exists(target));

  // Backed up and archived, but the row cannot be written: not a success.
  ExecSql(connection, "DROP TABLE BACKUPFILES");
  // With the table gone, only the last step can fail: the backup and its archive are made first,
  // then the row is refused.
  r = RunManualBackup(connection, dir->File("backup_x.gbk"), memo);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message, "Copie efectuata cu succes.");
  // rfind from position 0 tests for a prefix; the text that follows it is left open.
  EXPECT_EQ(r.message.rfind("Copia de siguranta nu a putut fi inregistrata in baza de date!", 0), 0u)
      << r.message;
  // The archive stays on disk although the result is a failure, so the user still has the copy.
  EXPECT_TRUE(fs::exists(dir->File("BACKUP_X.ZIP")));
}

TEST_F(BackupDatabaseTest, AutomaticBackupMakesArchivesAndRecordsThem) {
  const std::string folder = dir->File("BKP/");
  fs::create_directories(folder);
  RecordingBackupView view;
  {
    TThreadAutomaticBackup thread({connection, folder}, view);
    // A fixed server date makes the file names predictable. It must be set before Start, as the
    // running thread takes its file name from it.
    thread.ServerDate = [] { return EncodeDateTime(2025, 3, 7, 9, 5, 41); };
    thread.Start();
    thread.WaitFor();
    // Read after WaitFor, when the worker no longer changes its results.
    ASSERT_EQ(thread.Outcome(), TAutomaticBackupOutcome::Done) << thread.LastError();
    EXPECT_EQ(thread.BackupFile(), folder + "Bovaris_2025_03_07_09_05_41.gbk");
    EXPECT_EQ(thread.Archive(), folder + "BOVARIS_2025_03_07_09_05_41.ZIP");
    EXPECT_TRUE(fs::exists(thread.BackupFile()));
    EXPECT_TRUE(fs::exists(thread.Archive()));
  }
  EXPECT_EQ(view.Steps(), (std::vector<std::string>{"show", "zip", "insert", "close", "finish"}));
  // Steps() hides the progress calls, so this checks separately that the first one comes straight
  // after "show", ahead of "zip".
  EXPECT_EQ(view.Calls()[1], "progress");
  EXPECT_EQ(QueryText(connection, "SELECT FILEPATH FROM BACKUPFILES WHERE ISSENT = 0"),
            folder + "BOVARIS_2025_03_07_09_05_41.ZIP");
  // Now the folder's newest backup is that one: not due within the days.
  EXPECT_DOUBLE_EQ(GetLastBackupDate(folder), EncodeDateTime(2025, 3, 7, 9, 5, 41));
}

TEST_F(BackupDatabaseTest, AutomaticBackupThatEndsEarlyStillSignalsTheEnd) {
  const std::string folder = dir->File("BKP/");
  fs::create_directories(folder);
  struct Case {
    const char* what;
    TAutomaticBackupSettings settings;
    bool terminate;
    TAutomaticBackupOutcome outcome;
  };
  // In the first case the folder is good and the database is missing; in the second the database
  // is good and the folder was never created. Each failure thus has a single cause.
  const Case cases[] = {
      {"service error",
       {EmbeddedConnection(dir->File("missing.fdb")), folder},
       false,
       TAutomaticBackupOutcome::BackupFailed},
      {"no folder", {connection, dir->File("none/")}, false, TAutomaticBackupOutcome::NoFolder},
  };
  for (const Case& c : cases) {
    RecordingBackupView view;
    TThreadAutomaticBackup thread(c.settings, view);
    if (c.terminate) thread.Terminate();
    // Called directly, so the work runs on the test's own thread and the outcome is set when it
    // returns.
    thread.Execute();
    EXPECT_EQ(thread.Outcome(), c.outcome) << c.what;
    EXPECT_EQ(view.Steps().back(), "finish") << c.what;
    // No file is left that would pass for the newest backup.
    EXPECT_EQ(GetLastBackupDate(folder), 0) << c.what;
  }
  EXPECT_EQ(QueryInt(connection, "SELECT COUNT(*) FROM BACKUPFILES"), 0);
}

// Quitting while the automatic backup runs: the main thread no longer serves
// events and waits for the worker, which must end by itself. The service
// cannot be stopped: the backup it finished is kept (without archive or row),
// and only a work file of an unfinished run never counts.
TEST_F(BackupDatabaseTest, QuitDuringTheAutomaticBackupKeepsTheFinishedBackupOnly) {
  EnsureApplication();
  const std::string folder = dir->File("BKP/");
  fs::create_directories(folder);
  std::string kept;
  {
    TfrmAutomaticBackup window;
    window.Setup();
    // Declared after the window, so it is destroyed first: the thread keeps using the window as
    // its view until it ends.
    TThreadAutomaticBackup thread({connection, folder}, window);
    thread.ServerDate = [] { return EncodeDateTime(2025, 3, 7, 9, 5, 41); };
    window.SetMainThread(&thread);
    // A worker that waited for the main thread here would block WaitFor for good, as no events are
    // served. The watchdog bounds that wait at 60 seconds.
    TWatchdog watchdog("the automatic backup after quitting", std::chrono::seconds(60));
    thread.Start();
    // Gives the worker time to get under way, so that the click falls in a running backup and the
    // outcome is Abandoned.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window.btnIesireClick();
    thread.WaitFor();
    EXPECT_EQ(thread.Outcome(), TAutomaticBackupOutcome::Abandoned);
    kept = thread.BackupFile();
  }
  // The whole folder is listed, so a leftover work file or archive would fail the comparison just
  // as a missing backup would.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().string());
  EXPECT_EQ(left, std::vector<std::string>{folder + "Bovaris_2025_03_07_09_05_41.gbk"});
  EXPECT_EQ(kept, folder + "Bovaris_2025_03_07_09_05_41.gbk");
  // A complete backup: the engine restores it.
  FirebirdRestore(connection, kept, dir->File("restored_after_quit.fdb"), false);
  EXPECT_EQ(QueryInt(connection, "SELECT COUNT(*) FROM BACKUPFILES"), 0);
  EXPECT_DOUBLE_EQ(GetLastBackupDate(folder), EncodeDateTime(2025, 3, 7, 9, 5, 41));
  // The real backup goes first. With only the work file left, a result of 0 shows that its 2030
  // date is ignored.
  fs::remove(kept);
  // A work file left by a killed run never counts as a backup.
  std::ofstream(folder + "Bovaris_2030_01_01_00_00_00.gbk.part") << "x";
  EXPECT_EQ(GetLastBackupDate(folder), 0);
}

// As the automatic backup is made: a backup whose archive cannot be written
// still counts for the newest backup date, and nothing is recorded for upload.
TEST_F(BackupDatabaseTest, AutomaticBackupWhoseArchiveFailsStillCounts) {
  const std::string folder = dir->File("BKP/");
  // A folder already bearing the archive's name blocks the ZIP whichever user runs the test, which
  // file permissions would not do for root. The call also creates BKP itself.
  fs::create_directories(folder + "BOVARIS_2025_03_07_09_05_41.ZIP");  // the archive's name is taken
  RecordingBackupView view;
  TThreadAutomaticBackup thread({connection, folder}, view);
  thread.ServerDate = [] { return EncodeDateTime(2025, 3, 7, 9, 5, 41); };
  thread.Execute();
  EXPECT_EQ(thread.Outcome(), TAutomaticBackupOutcome::ArchiveFailed);
  EXPECT_DOUBLE_EQ(GetLastBackupDate(folder), EncodeDateTime(2025, 3, 7, 9, 5, 41));
  EXPECT_EQ(QueryInt(connection, "SELECT COUNT(*) FROM BACKUPFILES"), 0);
  FirebirdRestore(connection, thread.BackupFile(), dir->File("restored_unarchived.fdb"), false);
}

// Leftovers of runs cut short go at the next run's start: only work files and
// the archiver's temporary files written before it, never a backup or an archive.
TEST(BackupLeftovers, OnlyOlderWorkAndTemporaryFilesAreRemoved) {
  TempDir dir("shell_bkp_leftovers");
  // Two patterns, each in either case: a name ending in .gbk.part, and .zip followed by a dot and
  // exactly six letters or digits.
  const char* const removed[] = {"Bovaris_2025_03_07_09_05_41.gbk.part",
                                 "backup_2025_01_01_00_00_00.GBK.part",
                                 "BOVARIS_2025_03_07_09_05_41.ZIP.aB3xYz", "BACKUP_X.zip.000000"};
  // Near misses of those patterns: "notes.part" lacks .gbk, "old" has three characters, "ab-cde"
  // has six but one is a hyphen, and "abcdefg" has seven.
  const char* const kept[] = {"Bovaris_2025_03_07_09_05_41.gbk",
                              "BOVARIS_2025_03_07_09_05_41.ZIP",
                              "notes.part",
                              "BACKUP_X.ZIP.old",
                              "BACKUP_X.ZIP.ab-cde",
                              "film.zip.part",
                              "x.ZIP.abcdefg"};
  for (const char* name : removed) std::ofstream(dir.File(name)) << "x";
  for (const char* name : kept) std::ofstream(dir.File(name)) << "x";
  // Set one second ahead, so that the files just written count as older even where file times are
  // coarse.
  const auto startedAt = fs::file_time_type::clock::now() + std::chrono::seconds(1);
  // Written after the run started: another run's file, still being written.
  std::ofstream(dir.File("Bovaris_2030_01_01_00_00_00.gbk.part")) << "x";
  // The name matches the work file pattern, so only this later time keeps the file from being
  // removed.
  fs::last_write_time(dir.File("Bovaris_2030_01_01_00_00_00.gbk.part"), startedAt + std::chrono::seconds(1));
  EXPECT_EQ(RemoveBackupLeftovers(dir.Path(), startedAt), 4);
  for (const char* name : removed) EXPECT_FALSE(fs::exists(dir.File(name))) << name;
  for (const char* name : kept) EXPECT_TRUE(fs::exists(dir.File(name))) << name;
  EXPECT_TRUE(fs::exists(dir.File("Bovaris_2030_01_01_00_00_00.gbk.part")));
}

// The first column of every row.
std::vector<std::string> QueryRows(const TDatabaseConnectionInfo& aConnection, const std::string& aSQL) {
  auto db = CreateIBDatabase(aConnection);
  db->Connect();
  std::vector<std::string> values;
  {
    // The inner block ends the query and then the transaction before the connection they depend on
    // is closed.
    auto tr = CreateTransaction(*db);
    auto q = CreateQuery(*tr);
    q->SQL().SetText(aSQL);
    q->Open();
    for (; !q->Eof(); q->Next()) values.push_back(q->Fields()[0].AsString());
    q->Close();
    tr->Commit();
  }
  db->Disconnect();
  return values;
}

// A backup process killed at moments drawn from a fixed seed, ten times for
// each kind of backup: whatever a kill leaves, no file that counts or looks
// finished is partial and every recorded archive exists; the next whole run
// removes what the killed ones left and its backup restores.
class BackupKilledMidway : public BackupDatabaseTest {
 protected:
  // Runs the helper; with a kill delay it is killed after that many ms.
  bool RunProbe(const QStringList& aArgs, int aKillAfterMs = -1) {
    QProcess probe;
    probe.start(BOVARIS_BACKUP_PROBE, aArgs);
    if (!probe.waitForStarted(10000)) return false;
    // A helper that ends within the delay is not killed and is judged by its exit code below. With
    // the default of -1 the kill is skipped.
    if (aKillAfterMs >= 0 && !probe.waitForFinished(aKillAfterMs)) {
      // On Unix this is SIGKILL, so the helper gets no chance to tidy up, as in a power cut or a
      // forced end.
      probe.kill();
      // Waits until the process is really gone, so that nothing still writes to the folder while
      // it is checked.
      probe.waitForFinished(10000);
      return false;
    }
    probe.waitForFinished(120000);
    lastError = probe.readAllStandardError().toStdString();
    // The exit status is checked as well, because the exit code of a crashed process means
    // nothing.
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
  }

  static bool IsTemporary(const std::string& aName) {
    // Archives are written with an upper-case extension, so ".ZIP." with the second dot finds
    // "X.ZIP.aB3xYz" but not the finished "X.ZIP".
    return aName.ends_with(".part") || aName.find(".ZIP.") != std::string::npos;
  }

  // Every backup file that looks finished restores (each checked once), every
  // archive holds its whole backup, every recorded archive exists.
  void CheckFolder(const std::string& aFolder, const std::string& aWhen) {
    SCOPED_TRACE(aWhen);
    for (const auto& entry : fs::directory_iterator(aFolder)) {
      const std::string path = entry.path().string();
      const std::string name = entry.path().filename().string();
      if (IsTemporary(name)) continue;
      // insert().second is true only the first time a path is seen. Restoring is slow and this
      // check runs after every kill, so older backups are not restored again.
      if (name.ends_with(".gbk") && restored.insert(path).second) {
        const std::string copy = dir->File("restored_check.fdb");
        // The same copy name serves every check, so the previous copy is removed first.
        fs::remove(copy);
        EXPECT_NO_THROW(FirebirdRestore(connection, path, copy, true)) << name;
      } else if (name.ends_with(".ZIP")) {
        int err = 0;
        // ZIP_CHECKCONS makes libzip compare the archive's headers with each other, so a cut-off
        // file is refused on opening.
        zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        ASSERT_NE(z, nullptr) << name << " does not open";
        ASSERT_EQ(zip_get_num_entries(z, 0), 1) << name;
        zip_stat_t st;
        zip_stat_index(z, 0, 0, &st);
        zip_file_t* f = zip_fopen_index(z, 0, 0);
        ASSERT_NE(f, nullptr) << name;
        char buffer[65536];
        // The entry is read to its end, which makes libzip verify the checksum. A final n of 0
        // means a clean end and a negative n an error.
        zip_int64_t total = 0, n = 0;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) total += n;
        EXPECT_EQ(n, 0) << name << " is damaged";
        zip_fclose(f);
        zip_close(z);
        EXPECT_EQ(static_cast<zip_uint64_t>(total), st.size) << name;
        const std::string backup = aFolder + st.name;
        if (fs::exists(backup)) EXPECT_EQ(fs::file_size(backup), st.size) << name;
      }
    }
    // A kill may leave an archive without a row, which is allowed. A row without its archive is
    // not, so the check goes from the rows to the files.
    auto rows = QueryRows(connection, "SELECT FILEPATH FROM BACKUPFILES");
    for (const auto& archive : rows) EXPECT_TRUE(fs::is_regular_file(archive)) << archive;
  }

  static std::vector<std::string> TemporaryFiles(const std::string& aFolder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(aFolder))
      if (IsTemporary(entry.path().filename().string())) found.push_back(entry.path().string());
    return found;
  }

  void KillAtRandomMoments(bool aAutomatic) {
    // The closing slash is needed, because file names are appended to the folder as plain text.
    const std::string folder = dir->File(aAutomatic ? "automatic/" : "manual/");
    fs::create_directories(folder);
    const QString db = QString::fromStdString(database);
    // The run number keeps the names apart. A manual run 3 writes backup_3.gbk; an automatic run
    // gets the number itself, and run 11 is expected with the date 09:00:11.
    auto args = [&](int aRun) {
      if (aAutomatic)
        return QStringList{"automatic", db, QString::fromStdString(folder), QString::number(aRun)};
      return QStringList{"manual", db,
                         QString::fromStdString(folder + "backup_" + std::to_string(aRun) + ".gbk")};
    };
    // One whole run tells how long a run takes.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunProbe(args(0))) << lastError;
    const int wholeRunMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
    // The seed fixes the random sequence, but the moments are scaled to the measured run time, so
    // the milliseconds differ between machines.
    std::mt19937 random(aAutomatic ? 30121 : 30122);
    std::uniform_int_distribution<int> moment(0, wholeRunMs);
    int killed = 0;
    for (int run = 1; run <= 10; ++run) {
      const int at = moment(random);
      // RunProbe returns false for a killed run, which adds 1. A late moment can let the run
      // finish, and that adds 0.
      killed += !RunProbe(args(run), at);
      CheckFolder(folder, "after run " + std::to_string(run) + " killed at " + std::to_string(at) + " ms");
    }
    // Guards against a test that proves nothing because every run finished before its kill.
    EXPECT_GT(killed, 0);
    ASSERT_TRUE(RunProbe(args(11))) << lastError;
    CheckFolder(folder, "after the whole run");
    // The last run started after all the killed ones, so whatever they left must be gone by now.
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
    // The newest backup that counts is the last run's, and it restores.
    const std::string newest =
        aAutomatic ? folder + BuildBackupFileNameByServerDate(EncodeDateTime(2025, 3, 7, 9, 0, 11))
                   : folder + "backup_11.gbk";
    // Checked for automatic backups only, as names starting with "backup_" do not count for
    // GetLastBackupDate.
    if (aAutomatic) EXPECT_DOUBLE_EQ(GetLastBackupDate(folder), EncodeDateTime(2025, 3, 7, 9, 0, 11));
    ASSERT_TRUE(fs::exists(newest));
    const std::string copy = dir->File("restored_newest.fdb");
    FirebirdRestore(connection, newest, copy, false);
    // Only the number of entries is compared. The live database gains its BACKUPFILES row after
    // the backup is taken, so the counts themselves can differ.
    EXPECT_EQ(TableCounts(EmbeddedConnection(copy)).size(), TableCounts(connection).size());
  }

  // Paths of the backups already restored, kept across all the runs of one test.
  std::set<std::string> restored;
  // Error output of the last helper that was not killed, shown when a whole run fails.
  std::string lastError;
};

TEST_F(BackupKilledMidway, ManualBackup) { KillAtRandomMoments(false); }
TEST_F(BackupKilledMidway, AutomaticBackup) { KillAtRandomMoments(true); }

TEST(BackupOnServer, ManualBackupThroughAFirebirdServer) {
  WorkerTestRoot();
  // Declared outside the try block so that the server lives until the end of the test.
  std::unique_ptr<TFirebirdTestServer> server;
  try {
    server = std::make_unique<TFirebirdTestServer>();
  } catch (const std::exception& e) {
    // A machine where no Firebird server can start skips the test instead of failing it.
    GTEST_SKIP() << "Firebird server could not be started here: " << e.what();
  }
  const std::string database = FreshFarmDatabase(server->DataFolder());
  TDatabaseConnectionInfo c;
  c.mServerName = server->Server();
  c.mDatabasePath = database;
  c.mFirebirdUser = server->User();
  c.mFirebirdPass = server->Password();
  RecordingMemo memo;
  const std::string target = server->DataFolder() + "/backup_server.gbk";
  const TManualBackupResult r = RunManualBackup(c, target, memo);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(QueryText(c, "SELECT FILEPATH FROM BACKUPFILES"), server->DataFolder() + "/BACKUP_SERVER.ZIP");
  // A wrong password is refused by the server.
  c.mFirebirdPass = "wrong";
  // Everything but the password and target is as in the run that succeeded, so the refusal comes
  // from the login. No file may be left under the target name.
  const TManualBackupResult refused = RunManualBackup(c, server->DataFolder() + "/refused.gbk", memo);
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(fs::exists(server->DataFolder() + "/refused.gbk"));
}

}  // namespace
}  // namespace bovaris::testing
