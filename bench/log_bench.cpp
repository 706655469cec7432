// Speed of TLOG.WriteLog under four producer threads. Every entry must reach
// the log table in its thread's order; the median call must stay below 5 us.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/log.h"
#include "core/logging/log_sqlite.h"

namespace {

using namespace bovaris;
using Clock = std::chrono::steady_clock;

constexpr int kThreads = 4;
constexpr int kEntries = 100000;
// 25,000 calls per thread. kEntries must divide evenly by kThreads, or fewer calls than kEntries
// are made and the totals checked later cannot match.
constexpr int kPerThread = kEntries / kThreads;
constexpr double kTargetMicroseconds = 5.0;

// Not owned: main holds the logger and sets this before the benchmark threads start.
TLOG* gLog = nullptr;
// Each thread appends only to its own vector, so no lock disturbs the timing; main reads them
// after the run.
std::array<std::vector<double>, kThreads> gLatencies;  // microseconds, one per call

void BM_WriteLog(benchmark::State& state) {
  const int thread = state.thread_index();
  auto& latencies = gLatencies[thread];
  // Reserved up front so that growing the vector does not fall between the timed calls.
  latencies.reserve(kPerThread);
  int sequence = 0;
  std::string message;
  for (auto _ : state) {
    // Built before the clock starts. Thread 2's first text is "T2 0 benchmark entry", which
    // VerifyStored parses back into thread and sequence.
    message = "T" + std::to_string(thread) + " " + std::to_string(sequence++) + " benchmark entry";
    const auto start = Clock::now();
    gLog->WriteInfoLog(message);
    const auto end = Clock::now();
    latencies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  state.SetItemsProcessed(state.iterations());
}
// The fixed iteration count applies to each thread and avoids trial runs, which would write extra
// entries and restart the sequence.
BENCHMARK(BM_WriteLog)->Threads(kThreads)->Iterations(kPerThread)->UseRealTime();

// Every entry stored once, and each thread's entries in the order written.
bool VerifyStored(const std::string& dbPath) {
  logdb::Connection c;
  c.Open(dbPath);
  logdb::Statement st(c, "SELECT INFO_MESSAGE FROM GENERAL ORDER BY ID");
  // The next sequence expected from each thread. Threads may interleave freely: after T1 0, T0 0,
  // T1 1 it holds 1, 2, 0, 0. A gap, repeat or swap within a thread fails at that row.
  std::array<int, kThreads> next{};
  int total = 0;
  while (st.Step()) {
    int thread = -1, sequence = -1;
    // The range check also protects the index into next below.
    if (std::sscanf(st.ColumnText(0).c_str(), "T%d %d", &thread, &sequence) != 2 || thread < 0 ||
        thread >= kThreads) {
      std::fprintf(stderr, "FAIL: unexpected row '%s'\n", st.ColumnText(0).c_str());
      return false;
    }
    if (sequence != next[thread]) {
      std::fprintf(stderr, "FAIL: thread %d entry %d found where %d was expected\n", thread, sequence,
                   next[thread]);
      return false;
    }
    ++next[thread];
    ++total;
  }
  // Catches entries missing from the end of a thread's sequence, which leave no gap for the check
  // above to notice.
  if (total != kEntries) {
    std::fprintf(stderr, "FAIL: %d entries stored, %d written\n", total, kEntries);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "log_bench_XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's writable buffer.
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string root = tmpl + "/";
  ::setenv("BOVARIS_DATA_ROOT", root.c_str(), 1);

  auto log = std::make_unique<TLOG>();
  log->SetupPROGRAM_INFO("log_bench", "1.0", 1);
  log->Setup(kLOG_COMPONENT_TESTING);
  gLog = log.get();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const auto drainStart = Clock::now();
  // WriteInfoLog's entries may still be queued when the calls end, so this polls until none are
  // left, for five minutes at most.
  while (log->COUNT() > 0 && Clock::now() - drainStart < std::chrono::minutes(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const double drainSeconds = std::chrono::duration<double>(Clock::now() - drainStart).count();
  const bool drained = log->COUNT() == 0;
  // Destroys the logger before VerifyStored opens the database file.
  log.reset();

  std::vector<double> all;
  for (const auto& l : gLatencies) all.insert(all.end(), l.begin(), l.end());
  // A benchmark filter on the command line would leave calls out; stopping here also guarantees
  // that the percentiles below index a non-empty vector.
  if (all.size() != static_cast<std::size_t>(kEntries)) {
    std::fprintf(stderr, "FAIL: %zu calls measured, %d expected (run without filters)\n", all.size(),
                 kEntries);
    return 1;
  }
  std::sort(all.begin(), all.end());
  // With 100,000 sorted values the median is index 50,000 and p99 index 99,000.
  const double median = all[all.size() / 2];
  const double p99 = all[all.size() * 99 / 100];
  std::printf("calls %zu  median %.3f us  p99 %.3f us  max %.1f us  drain after run %.2f s\n", all.size(),
              median, p99, all.back(), drainSeconds);

  bool ok = drained;
  if (!drained) std::fprintf(stderr, "FAIL: the queue did not drain\n");
  // Skipped when the queue did not drain, as the stored rows would be incomplete anyway.
  ok = ok && VerifyStored(root + "NorvaSoft/Logging/DBLOG_GENERAL.s3db");
  std::error_code ec;
  // The error code overload keeps a failed clean-up from throwing or changing the result.
  std::filesystem::remove_all(root, ec);
  if (!ok) {
    std::printf("FAILED: entries lost or out of order\n");
    return 1;
  }
  std::printf("all %d entries stored in per-thread order\n", kEntries);
  std::printf("ratio log_writelog_median_us %.2f\n", median / kTargetMicroseconds);
  // A median above the target also exits with 1, even when every entry was stored correctly.
  return median <= kTargetMicroseconds ? 0 : 1;
}
