// A burst of 10,000 operation-log entries from two threads through the
// synchronisation log component, against the same inserts made bare on one
// SQLite connection (one transaction each, the threads taking turns on a
// lock). Prints entries per second and the ratio of the medians.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/log_sqlite.h"
#include "core/logging/log_text.h"
#include "core/logging/syncronize_log.h"

namespace {

using namespace bovaris;
using Clock = std::chrono::steady_clock;

// Must be even: the threads write half each, so 9,999 would give 9,998 rows and fail the count
// check.
constexpr int kEntries = 10000;
constexpr int kRounds = 5;

// Returns the seconds from before the threads start until both have finished. The function passed
// in is called from two threads at once and has to do its own locking. An exception leaving it
// would end the program, as nothing catches it in the threads.
double Burst(const std::function<void(int, int)>& aWrite) {
  const auto start = Clock::now();
  std::thread a([&] {
    for (int i = 0; i < kEntries / 2; ++i) aWrite(1, i);
  });
  std::thread b([&] {
    for (int i = 0; i < kEntries / 2; ++i) aWrite(2, i);
  });
  a.join();
  b.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int CountRows(const std::string& aPath, const std::string& aTable) {
  // Opens a connection of its own, so it counts committed rows and not what a writer still holds
  // open.
  logdb::Connection c;
  c.Open(aPath);
  logdb::Statement q(c, "SELECT COUNT(*) FROM " + aTable);
  q.Step();
  return static_cast<int>(q.ColumnInt64(0));
}

// Does no work and is there to be run by the benchmark library. The real measurement is the rounds
// in main.
void BM_Nothing(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(0);
}
BENCHMARK(BM_Nothing)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::string tmpl = (std::filesystem::temp_directory_path() / "sync_log_bench_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so from here on tmpl holds the real path. Exit
  // code 2 marks this failure, 1 marks lost entries.
  if (!::mkdtemp(tmpl.data())) return 2;
  ::setenv("BOVARIS_DATA_ROOT", (tmpl + "/").c_str(), 1);

  std::vector<double> bare, ours;
  bool ok = true;
  for (int round = 0; round < kRounds; ++round) {
    // A table and a database file per round, so each count starts from zero.
    const std::string table = "BURST_" + std::to_string(round);
    // Bare: the same statement and values on one connection.
    {
      const std::string path = tmpl + "/bare_" + std::to_string(round) + ".db";
      logdb::Connection c;
      c.Open(path);
      c.Execute("CREATE TABLE " + table +
                " (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IDINSTANCE INTEGER NOT NULL, TYPEOF INTEGER NOT "
                "NULL, DATA_EVENT DATETIME NOT NULL, FIRST_MESSAGE VARCHAR (200), SECOND_MESSAGE VARCHAR (1000), "
                "PROGRAM_NAME VARCHAR (50), PROGRAM_VERSION VARCHAR (20), ISDELETED INTEGER)");
      std::mutex lock;
      bare.push_back(Burst([&](int aThread, int aIndex) {
        // Held from Begin to Commit. A transaction belongs to the connection, which both threads
        // share, so without the lock one thread could begin inside the other's transaction.
        std::lock_guard g(lock);
        c.Begin();
        logdb::Statement ins(c, "INSERT INTO " + table +
                                    " (IDINSTANCE, TYPEOF, DATA_EVENT, FIRST_MESSAGE, SECOND_MESSAGE, PROGRAM_NAME, "
                                    "PROGRAM_VERSION, ISDELETED) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
        ins.BindInt64(1, 1);
        ins.BindInt64(2, 2);
        ins.BindText(3, logtext::DataEventText(Now()));
        ins.BindText(4, "fir " + std::to_string(aThread) + " intrarea " + std::to_string(aIndex));
        ins.BindText(5, "");
        ins.BindText(6, "Bovaris 8");
        ins.BindText(7, "8.0.0.1");
        ins.Step();
        // Done before the commit so that the statement is no longer open on the connection. Left
        // to its destructor, it would end after the commit.
        ins.Finalize();
        c.Commit();
      }));
      c.Close();
      // Once a round has failed, ok stays false and later rounds are no longer counted.
      ok = ok && CountRows(path, table) == kEntries;
    }
    // Ours.
    {
      // The settings are filled in before Setup, and both come before Burst, so preparing the log
      // is not timed.
      TSyncronizeLogSQLITE log;
      log.LogFolder = "NorvaSoft";
      log.LogDatabaseName = "ours_" + std::to_string(round) + ".db";
      log.SetLogTypeOf(logGeneral);
      log.SetLogTableName(table);
      log.IDINSTANCE = 1;
      log.ProgramName = "Bovaris 8";
      log.ProgramVersion = "8.0.0.1";
      log.Setup();
      ours.push_back(Burst([&](int aThread, int aIndex) {
        log.WriteLog(2, "fir " + std::to_string(aThread) + " intrarea " + std::to_string(aIndex));
      }));
      // Counted while the log object is still alive, so the entries must already be committed by
      // the time both threads are done.
      ok = ok && CountRows(log.GetSQLITE_DatabaseFullPath(), table) == kEntries;
    }
  }
  std::error_code ec;
  // Comes before the check of ok, so the files are removed after a failed run as well.
  std::filesystem::remove_all(tmpl, ec);
  if (!ok) {
    std::printf("FAILED: entries lost\n");
    return 1;
  }
  std::sort(bare.begin(), bare.end());
  std::sort(ours.begin(), ours.end());
  // With five rounds, index 2 is the true middle. These are seconds per burst: 0.5 would print as
  // 20,000 entries/s, and a ratio above 1 means the log component is slower.
  const double medianBare = bare[bare.size() / 2], medianOurs = ours[ours.size() / 2];
  std::printf("sync log burst: %d entries from two threads, %.0f entries/s (bare %.0f entries/s)\n", kEntries,
              kEntries / medianOurs, kEntries / medianBare);
  std::printf("ratio sync_log_burst %.2f\n", medianOurs / medianBare);
  return 0;
}
