// Shared set-up of the query-layer benchmarks: an embedded Firebird database
// in a temporary folder with a ten-column table, bare OO API access for the
// baselines, and the reporter that prints the final "ratio NAME X.XX" line.
#pragma once

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "core/native_fb.h"

namespace bovaris::bench {

using namespace Firebird;

inline IMaster* Master() { return fb_get_master_interface(); }

// Throws on an error status, with the engine's text.
inline void Check(CheckStatusWrapper& st) {
  if (st.getState() & IStatus::STATE_ERRORS) {
    char buf[2048];
    Master()->getUtilInterface()->formatStatus(buf, sizeof buf, &st);
    throw std::runtime_error(buf);
  }
}

constexpr const char* kColumns =
    "ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), QTY INTEGER, BIG BIGINT, PRICE DOUBLE PRECISION, "
    "AMOUNT NUMERIC(15,2), WHEN_AT TIMESTAMP, DAY_AT DATE, DESCR VARCHAR(60), SMALL SMALLINT";
constexpr const char* kSelect = "SELECT ID, NAME, QTY, BIG, PRICE, AMOUNT, WHEN_AT, DAY_AT, DESCR, SMALL FROM ";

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

  IAttachment* Attach(CheckStatusWrapper& st) {
    IXpbBuilder* dpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    IAttachment* att = Master()->getDispatcher()->attachDatabase(&st, fPath.c_str(), dpb->getBufferLength(&st),
                                                                 dpb->getBuffer(&st));
    dpb->dispose();
    Check(st);
    return att;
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

// Console output as usual; keeps the median time of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // no colours: the last line must read plainly
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name == "median") fMedian[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Median(const std::string& name) const {
    auto it = fMedian.find(name);
    return it == fMedian.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> fMedian;
};

// Runs the benchmarks and prints "ratio NAME X.XX" (measured / baseline) last.
inline int RunAndPrintRatio(int argc, char** argv, const char* ratioName, const char* measured,
                            const char* baseline) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double base = reporter.Median(baseline), value = reporter.Median(measured);
  std::fflush(stdout);
  if (base <= 0 || value <= 0) {
    std::printf("ratio %s n/a\n", ratioName);
    return 1;
  }
  std::printf("ratio %s %.2f\n", ratioName, value / base);
  return 0;
}

}  // namespace bovaris::bench
