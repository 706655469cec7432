// The checksum tree of a generated herd (5,000 animals, ten years of events)
// against a bare read of the same tables: "SELECT *" of each synchronised
// table of the tree, every column read, all in one transaction. Interleaved
// rounds (bare, ours, ...); the ratio is the median of the per-round ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/database_connection.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"
#include "desktop/cloud_sync/checksum/sync_checksum.h"

namespace bovaris::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

// Does no work: the real measurement is the loop in main. It gives the benchmark library one
// registered case to run, and a single iteration keeps that short.
void BM_Nothing(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(0);
}
BENCHMARK(BM_Nothing)->Iterations(1);

double Seconds(Clock::time_point aStart) { return std::chrono::duration<double>(Clock::now() - aStart).count(); }

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris;
  using namespace bovaris::bench;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  TFreshFarmConnection farm("checksum_bench");
  GenerateHerd(farm.Connection());
  // The generator's connection is closed before the same file is opened through the other
  // connection classes.
  farm.Connection().Disconnect();

  TDatabaseConnection c;
  c.SetDB_TYPEOF(TDB_TYPEOF::dbFIREBIRD);
  c.SetDB_DATABASE(farm.Database());
  c.SetDB_USER("SYSDBA");
  c.SetDB_PASS("masterkey");
  auto connection = CreateUniConnection();
  SetupUniDacConnection(connection.get(), c.JSON_INFO());
  connection->Connect();
  auto transaction = CreateUniTransaction(connection.get());

  std::vector<double> ratios;
  long long rows = 0;
  double oursSeconds = 0;
  for (int round = 0; round < kRounds; ++round) {
    StartUniTransaction(transaction.get(), true);
    // Both sides start the clock after their transaction has begun and stop it before the
    // rollback, so neither is timed.
    auto start = Clock::now();
    long long bareRows = 0;
    // The table list comes from the checksum code itself, so the bare read follows it when tables
    // are added or removed.
    for (int code : ChecksumTableCodes()) {
      TUniversalQuery q(transaction.get());
      q.SQL().SetText("SELECT * FROM " + ChecksumTableOf(code).tableName);
      q.Open();
      TFields* fields = q.Fields();
      while (!q.Eof()) {
        // Every column is turned into text, and DoNotOptimize keeps the compiler from dropping the
        // reads as unused.
        for (int i = 0; i < fields->Count(); ++i) benchmark::DoNotOptimize((*fields)[i].AsString());
        ++bareRows;
        q.Next();
      }
      q.Close();
    }
    const double bare = Seconds(start);
    RollbackUniTransaction(transaction.get());

    StartUniTransaction(transaction.get(), true);
    start = Clock::now();
    // A new tree for each round. It is built inside the timed part but destroyed at the end of the
    // round, after the clock has stopped.
    TBS_ChecksumDatabase tree;
    tree.FillChecksum(transaction.get());
    const double ours = Seconds(start);
    RollbackUniTransaction(transaction.get());
    rows = 0;
    for (const auto& t : tree.LISTA_TABLES) rows += static_cast<long long>(t->LISTA_RECORDS.size());
    // Different row counts would make the ratio meaningless, so the run ends here without printing
    // one.
    if (rows != bareRows) {
      std::printf("FAILED: the tree holds %lld rows, the tables %lld\n", rows, bareRows);
      return 1;
    }
    // Dividing within a round lets a slow spell of the machine weigh on both sides: 3 s against 2
    // s gives 1.5.
    ratios.push_back(ours / bare);
    oursSeconds = ours;
  }
  // The transaction was created on this connection, so it goes first.
  transaction.reset();
  connection->Disconnect();
  // The speed comes from the last round alone: 120,000 rows in 4 s print as 30000 rows/s.
  std::printf("checksum fill: %lld rows of 43 tables, %.0f rows/s\n", rows, rows / oursSeconds);
  std::printf("ratio herd_checksum_fill %.2f\n", Median(ratios));
  return 0;
}
