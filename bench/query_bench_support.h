// Shared set-up of the query-layer benchmarks: an embedded Firebird database
// in a temporary folder with a ten-column table, and the run that prints the
// final "ratio NAME X.XX" line.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "core/database/native_fb.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"

namespace bovaris::bench {

constexpr const char* kColumns =
    "ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), QTY INTEGER, BIG BIGINT, PRICE DOUBLE PRECISION, "
    "AMOUNT NUMERIC(15,2), WHEN_AT TIMESTAMP, DAY_AT DATE, DESCR VARCHAR(60), SMALL SMALLINT";
constexpr const char* kSelect =
    "SELECT ID, NAME, QTY, BIG, PRICE, AMOUNT, WHEN_AT, DAY_AT, DESCR, SMALL FROM ";

// A database made once per program and removed at exit.
class BenchDatabase {
 public:
  static BenchDatabase& Get() {
    static BenchDatabase db;
    return db;
  }
  const std::string& Path() const { return fPath; }

  // Runs statements, each committed.
  void Exec(std::initializer_list<std::string> statements) {
    CheckStatusWrapper st(Master()->getStatus());
    IAttachment* att = Attach(st);
    for (const auto& s : statements) {
      ITransaction* tra = att->startTransaction(&st, 0, nullptr);
      Check(st);
      att->execute(&st, tra, 0, s.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
      Check(st);
      tra->commit(&st);
      Check(st);
    }
    att->detach(&st);
    st.dispose();
  }

  IAttachment* Attach(CheckStatusWrapper& st) { return AttachDatabase(st, fPath); }

  // A UniDAC-style connection to the database, not yet connected, without auto-commit.
  void SetupConnection(TUniConnection& conn) const {
    conn.ProviderName = "InterBase";
    conn.Database = fPath;
    conn.Username = "SYSDBA";
    conn.AutoCommit = false;
  }

 private:
  BenchDatabase() {
    ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "bovaris_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    fDir = pattern;
    fPath = fDir + "/bench.fdb";
    CreateFirebirdDatabase(fPath, "SYSDBA", "");
  }
  ~BenchDatabase() {
    std::error_code ec;
    std::filesystem::remove_all(fDir, ec);
  }
  std::string fDir;
  std::string fPath;
};

// The attachment of the bare way and the connection with its transaction of
// the universal way, kept for the whole program; the tables are made first.
struct TQueryWays {
  explicit TQueryWays(const std::function<void()>& makeTables) : st(Master()->getStatus()) {
    makeTables();
    att = BenchDatabase::Get().Attach(st);
    BenchDatabase::Get().SetupConnection(conn);
    read = CreateUniTransaction(&conn);
    conn.Connect();
  }
  ~TQueryWays() {
    read.reset();
    conn.Disconnect();
    att->detach(&st);
    st.dispose();
  }
  TQueryWays(const TQueryWays&) = delete;
  TQueryWays& operator=(const TQueryWays&) = delete;
  CheckStatusWrapper st;
  IAttachment* att = nullptr;
  TUniConnection conn;
  std::unique_ptr<TUniTransaction> read;
};

// Runs the benchmarks (times of each way), then interleaved rounds of the
// two ways after a warm-up, and prints "ratio NAME X.XX" last: the median of
// the per-round ratios ours / bare.
inline int RunBenchmarksAndRounds(int argc, char** argv, const char* ratioName,
                                  const std::function<TInterleaved(int rounds)>& runRounds, int rounds = 11) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter(MedianReporter::OO_Tabular);  // no colours: the last line must read plainly
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // BOVARIS_BENCH_ROUNDS=0 skips the rounds (to profile one way alone)
  if (const char* r = std::getenv("BOVARIS_BENCH_ROUNDS")) rounds = std::atoi(r);
  if (rounds <= 0) return 0;
  return PrintInterleaved(ratioName, runRounds(rounds));
}

// The same with rounds that time the whole of each way.
inline int RunAndPrintRatio(int argc, char** argv, const char* ratioName, const std::function<void()>& bare,
                            const std::function<void()>& ours, int warmup = 2, int rounds = 11) {
  return RunBenchmarksAndRounds(
      argc, argv, ratioName, [&](int n) { return RunInterleaved(warmup, n, bare, ours); }, rounds);
}

}  // namespace bovaris::bench
