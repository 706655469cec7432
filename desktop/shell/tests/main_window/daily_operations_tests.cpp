/*
 * Runs the daily operations thread on a fresh farm database and checks the rows it changes, its
 * log lines and its alerts. The fixture creates two animals, and its helpers add matings and
 * boosters dated relative to a fixed day. Run makes one complete pass with the clock set to a
 * given day and returns after the thread has ended, so results can be read directly. Several
 * passes on the same database show what is done once a day and what is done again the next day.
 * The last test sends the log to a real SQLite log instead.
 */
#include "desktop/shell/main_window/daily_operations.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include <sqlite3.h>

#include "core/logging/syncronize_log.h"
#include "desktop/shell/tests/backup_test_env.h"

namespace bovaris::testing {
namespace {

struct LogLine {
  int kind;
  std::string first, second;
};

class DailyOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkerTestRoot();
    dir = std::make_unique<TempDir>("shell_daily");
    connection = EmbeddedConnection(FreshFarmDatabase(dir->Path()));
    ExecSql(connection,
            "INSERT INTO ANIMALE (ID, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (1, 'RO100', 'M1', 'A1')");
    // The empty COD_ANIMAL is deliberate test data: log lines about this animal are expected to
    // name it by its MATRICOL, M2, while the first animal appears as RO100.
    ExecSql(connection,
            "INSERT INTO ANIMALE (ID, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (2, '', 'M2', 'A2')");
    ExecSql(connection, "INSERT INTO AFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (1, 'Rapel', 'AF1')");
  }

  // The date is counted back from kToday: 284 days before 15 June 2025 is written as 2024-9-4. The
  // text "NULL" for aConfirmare stores an SQL NULL, and "" stores an empty string, so both forms
  // of a missing confirmation can be tested.
  void AddMating(int aId, int aAnimal, int aDaysAgo, const std::string& aConfirmare) {
    const TDateTimeParts p = DecodeDateTime(kToday - aDaysAgo);
    const std::string date =
        std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day);
    ExecSql(
        connection,
        "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, CONFIRMARE_GESTATIE, IDGLOBAL) VALUES (" +
            std::to_string(aId) + ", " + std::to_string(aAnimal) + ", 1, '" + date + "', " +
            (aConfirmare == "NULL" ? "NULL" : "'" + aConfirmare + "'") + ", 'M" + std::to_string(aId) + "')");
  }

  // Seconds are always written as 00, so aWhen counts only to the minute.
  void AddBooster(int aId, TDateTime aWhen) {
    const TDateTimeParts p = DecodeDateTime(aWhen);
    const std::string ts = std::to_string(p.year) + "-" + std::to_string(p.month) + "-" +
                           std::to_string(p.day) + " " + std::to_string(p.hour) + ":" +
                           std::to_string(p.minute) + ":00";
    ExecSql(connection,
            "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, DATAEVENT, CANTITATE, IDGLOBAL) "
            "VALUES (" +
                std::to_string(aId) + ", 1, 1, '" + ts + "', 1, 'T" + std::to_string(aId) + "')");
  }

  std::string Confirmare(int aId) {
    return QueryText(connection, "SELECT CONFIRMARE_GESTATIE FROM MONTE WHERE ID = " + std::to_string(aId));
  }

  // One run on the given day; the log lines and alerts are kept.
  void Run(TDateTime aDay, bool aPrezumare) {
    // Emptied first, so the checks after a call see only the lines and alerts of that pass.
    lines.clear();
    alerts.clear();
    TThreadInternalOperations thread;
    TInternalOperationsSettings s;
    s.connection = connection;
    s.usePrezumareGestatie = aPrezumare;
    // Together with the next setting this gives the age range for the presumption, both ends
    // included: matings of 75 and 284 days are expected to be presumed, those of 74 and 285 days
    // are not.
    s.termenNastere = 284;
    s.nrDaysPrezumareGestatie = 75;
    s.idOperator = 9;
    thread.Setup(s);
    // The fixed clock makes the result independent of the real date. A later day passed to Run
    // stands for the program being started on that day.
    thread.Clock = [aDay] { return aDay + EncodeTime(10, 0, 0); };
    // The hook runs after the line is stored and before the callback returns, so the operation
    // that logged is held up while a test changes the database. The mutex is held meanwhile. It is
    // recursive, so logging again from the hook on the same thread would not deadlock.
    thread.SetLog([this](int k, const std::string& a, const std::string& b) {
      std::lock_guard lock(mutex);
      lines.push_back({k, a, b});
      if (onLog) onLog(k, a);
    });
    thread.SetAlert([this](int, const std::string& title, int seconds, const std::string& text) {
      std::lock_guard lock(mutex);
      alerts.push_back(title + "|" + std::to_string(seconds) + "|" + text);
    });
    thread.Start();
    // The tests read lines and alerts without the mutex, which is possible only because the thread
    // has ended here.
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
  }

  // The first message must match completely, not just in part. The second message is not compared.
  bool Logged(int aKind, const std::string& aFirst) const {
    for (const auto& l : lines)
      if (l.kind == aKind && l.first == aFirst) return true;
    return false;
  }

  // Fixed because the expected log lines contain dates calculated from it.
  const TDateTime kToday = EncodeDate(2025, 6, 15);
  std::unique_ptr<TempDir> dir;
  TDatabaseConnectionInfo connection;
  std::recursive_mutex mutex;
  std::vector<LogLine> lines;
  std::vector<std::string> alerts;
  // Empty unless a test sets it. Run does not reset it, so it stays in force for later passes of
  // the same test.
  std::function<void(int, const std::string&)> onLog;
};

TEST_F(DailyOperationsTest, PresumesOldMatingsAndDeletesOldBoostersOnceADay) {
  AddMating(10, 1, 284, "NULL");  // exactly the calving term: candidate
  AddMating(11, 2, 75, "");       // exactly the presumption days: candidate
  AddMating(12, 1, 74, "");       // too young
  AddMating(13, 1, 285, "");      // too old
  // This mating and the next are inside the age range, so only their existing confirmation can
  // keep them from being presumed.
  AddMating(14, 1, 100, "N");
  AddMating(15, 1, 101, "R");
  // The clock says 10:00, and 30 days before that is 16 May at 10:00. This booster, at 00:00 on 16
  // May, is still expected to stay, so the limit is the start of that day and not the exact time.
  AddBooster(20, kToday - 30);                        // 30 days ago at 00:00: kept
  AddBooster(21, kToday - 30 - EncodeTime(0, 1, 0));  // a minute earlier: deleted
  AddBooster(22, kToday - 40);                        // deleted

  Run(kToday, true);
  EXPECT_EQ(Confirmare(10), "G");
  EXPECT_EQ(Confirmare(11), "G");
  EXPECT_EQ(Confirmare(12), "");
  EXPECT_EQ(Confirmare(13), "");
  EXPECT_EQ(Confirmare(14), "N");
  EXPECT_EQ(Confirmare(15), "R");
  EXPECT_EQ(QueryText(connection, "SELECT LIST(ID) FROM ANIMALE_AFECTIUNI_TODO"), "20");
  EXPECT_TRUE(
      Logged(4, "Prezumare monta cu ID=10, din data 04.09.2024, la animalul=RO100 efectuata cu succes!"));
  EXPECT_TRUE(
      Logged(4, "Prezumare monta cu ID=11, din data 01.04.2025, la animalul=M2 efectuata cu succes!"));
  EXPECT_TRUE(Logged(2, "Au fost sterse 2 rapeluri neefectuate!"));
  EXPECT_EQ(lines.front().first, "Inceput operatii automate...");
  EXPECT_EQ(lines.back().first, "Sfarsit operatii automate...");
  EXPECT_EQ(
      alerts,
      (std::vector<std::string>{
          "Rezultat operatie prezumare monte G|3600|Au fost prezumate 2 monte!\r\nPentru vizualizarea lor "
          "mergeti la panoul de control.",
          "Rezultat operatie stergere rapeluri neefectuate|3600|Au fost sterse 2 rapeluri neefectuate!"}));
  // One row is expected for each of the two operations, carrying the operator 9 from the settings
  // in Run.
  EXPECT_EQ(QueryText(connection, "SELECT LIST(TYPEOF || ':' || IDOPERATOR) FROM INTERNAL_SEMAFOARE"),
            "1:9,2:9");

  // A second start the same day changes nothing.
  AddMating(16, 1, 103, "");
  // At 50 days it is old enough to be deleted, as mating 16 is old enough to be presumed. If both
  // are unchanged, the second pass really skipped its work.
  AddBooster(23, kToday - 50);
  Run(kToday, true);
  EXPECT_TRUE(Logged(2, "Operatia de prezumare monte este deja efectuata pe ziua de azi!"));
  EXPECT_TRUE(Logged(2, "Operatia de stergere rapeluri neefectuate este deja efectuata pe ziua de azi!"));
  EXPECT_EQ(Confirmare(16), "");
  // The two rows are booster 20, kept by the first pass, and the new booster 23.
  EXPECT_EQ(QueryInt(connection, "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO"), 2);
  EXPECT_TRUE(alerts.empty());

  // The next day with the presumption off: only the boosters.
  Run(kToday + 1, false);
  EXPECT_FALSE(Logged(2, "Inceput operatie de prezumare monte!"));
  // The mating is now 104 days old and still in range, so it stays empty because the presumption
  // is switched off.
  EXPECT_EQ(Confirmare(16), "");
  // Booster 20 has become 31 days old and now goes together with booster 23, which gives the 2 in
  // the alert below.
  EXPECT_EQ(QueryInt(connection, "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO"), 0);
  EXPECT_EQ(
      alerts,
      (std::vector<std::string>{
          "Rezultat operatie stergere rapeluri neefectuate|3600|Au fost sterse 2 rapeluri neefectuate!"}));
}

// All three matings are candidates when the pass begins. The hook removes one of them after the
// first success, so its update finds no row, while the other two must still be presumed.
TEST_F(DailyOperationsTest, AMatingGoneBeforeItsUpdateIsAnErrorAndNotCounted) {
  AddMating(30, 1, 100, "");
  AddMating(31, 1, 101, "");
  AddMating(32, 1, 102, "");
  // When the first mating is presumed, another candidate disappears.
  std::set<int> done;
  bool deleted = false;
  // Does not depend on the order in which matings are handled. If 30 is logged first, 31 is
  // deleted; if 31 is first, 30 is deleted. Kind 4 is the kind of the success lines, and the flag
  // limits the hook to a single deletion.
  onLog = [&](int kind, const std::string& text) {
    if (kind != 4 || deleted) return;
    for (int id : {30, 31, 32})
      if (text.find("ID=" + std::to_string(id) + ",") != std::string::npos) done.insert(id);
    for (int id : {30, 31, 32})
      if (!done.count(id)) {
        ExecSql(connection, "DELETE FROM MONTE WHERE ID = " + std::to_string(id));
        deleted = true;
        return;
      }
  };
  Run(kToday, true);
  ASSERT_TRUE(deleted);
  int technical = 0;
  for (const auto& l : lines)
    if (l.first.rfind("Eroare tehnica prezumare monta cu ID=", 0) == 0) {
      ++technical;
      EXPECT_EQ(l.kind, 1);
      EXPECT_EQ(l.second, "Nu s-a localizat inregistrarea!");
    }
  EXPECT_EQ(technical, 1);
  ASSERT_FALSE(alerts.empty());
  // The lost mating must not be counted, so the alert says 2 and not 3.
  EXPECT_NE(alerts[0].find("|3600|Au fost prezumate 2 monte!\r\n"), std::string::npos) << alerts[0];
}

// Connects the thread to a real log through InternalOperationsLogOf, then reads the table with the
// SQLite API itself, so the check does not rely on the log class to read back what it wrote.
TEST_F(DailyOperationsTest, WritesIntoTheInternalOperationsLog) {
  TSyncronizeLogSQLITE log;
  log.LogDatabaseName = "syncroLOGGING.DB";
  log.SetLogTypeOf(logGeneral);
  log.SetLogTableName("INTERNAL_OPERATIONS");
  log.Setup();
  AddBooster(40, kToday - 60);
  TThreadInternalOperations thread;
  TInternalOperationsSettings s;
  s.connection = connection;
  thread.Setup(s);
  thread.Clock = [this] { return kToday; };
  thread.SetLog(InternalOperationsLogOf(log));
  thread.Start();
  thread.WaitFor();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(log.GetSQLITE_DatabaseFullPath().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT TYPEOF, FIRST_MESSAGE FROM INTERNAL_OPERATIONS ORDER BY ID", -1,
                               &st, nullptr),
            SQLITE_OK);
  // Each text is copied into a string at once, because the pointer from SQLite is valid only until
  // the next step. The statement is finalized before the close, since sqlite3_close refuses a
  // connection with open statements.
  std::vector<std::string> rows;
  while (sqlite3_step(st) == SQLITE_ROW)
    rows.push_back(std::to_string(sqlite3_column_int(st, 0)) + ":" +
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Has to stop the test here, because front() and back() are undefined on an empty vector.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "2:Inceput operatii automate...");
  EXPECT_NE(std::find(rows.begin(), rows.end(), "2:Au fost sterse 1 rapeluri neefectuate!"), rows.end());
  EXPECT_EQ(rows.back(), "2:Sfarsit operatii automate...");
}

}  // namespace
}  // namespace bovaris::testing
