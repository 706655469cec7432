// Shared pieces of the benchmark programs: bare Firebird OO API access for
// the baselines, and the reporter that keeps each benchmark's median for the
// program's final line.
#pragma once

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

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

// Attaches to the database file as SYSDBA with UTF8 (the caller detaches).
inline IAttachment* AttachDatabase(CheckStatusWrapper& st, const std::string& path) {
  IXpbBuilder* dpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
  dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
  dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
  IAttachment* att = Master()->getDispatcher()->attachDatabase(&st, path.c_str(), dpb->getBufferLength(&st),
                                                               dpb->getBuffer(&st));
  dpb->dispose();
  Check(st);
  return att;
}

// Console output as usual; keeps the median time of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  explicit MedianReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}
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

// Prints "ratio NAME X.XX" (measured / baseline medians); "ratio NAME n/a"
// and 1 when either is missing.
inline int PrintRatio(const MedianReporter& reporter, const char* ratioName, const char* measured,
                      const char* baseline) {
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
