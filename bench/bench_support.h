// Shared pieces of the benchmark programs: bare Firebird OO API access for
// the baselines, and the ratio of the program's final line: the median of
// per-round ratios of interleaved rounds (bare, ours, bare, ours, ...) after
// a warm-up.
#pragma once

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Console output as usual; keeps the median time of each benchmark and the
// time of each of its repetitions, in order.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  explicit MedianReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.aggregate_name == "median") fMedian[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        fRounds[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Median(const std::string& name) const {
    auto it = fMedian.find(name);
    return it == fMedian.end() ? 0 : it->second;
  }
  const std::vector<double>& Rounds(const std::string& name) const {
    static const std::vector<double> none;
    auto it = fRounds.find(name);
    return it == fRounds.end() ? none : it->second;
  }

 private:
  std::map<std::string, double> fMedian;
  std::map<std::string, std::vector<double>> fRounds;
};

inline int PrintRatioValue(const char* ratioName, double ratio) {
  std::fflush(stdout);
  if (!(ratio > 0)) {
    std::printf("ratio %s n/a\n", ratioName);
    return 1;
  }
  std::printf("ratio %s %.2f\n", ratioName, ratio);
  std::fflush(stdout);
  return 0;
}

// Prints "ratio NAME X.XX": the median of the per-round ratios measured /
// baseline, repetition k of one paired with repetition k of the other (run
// the repetitions interleaved: --benchmark_enable_random_interleaving); the
// first repetition of each is a warm-up and left out when there are three
// or more. "ratio NAME n/a" and 1 when either is missing.
inline int PrintRatio(const MedianReporter& reporter, const char* ratioName, const char* measured,
                      const char* baseline) {
  const auto& m = reporter.Rounds(measured);
  const auto& b = reporter.Rounds(baseline);
  const std::size_t n = std::min(m.size(), b.size());
  std::vector<double> ratios;
  for (std::size_t k = n >= 3 ? 1 : 0; k < n; ++k)
    if (b[k] > 0) ratios.push_back(m[k] / b[k]);
  if (ratios.empty()) {
    const double base = reporter.Median(baseline), value = reporter.Median(measured);
    return PrintRatioValue(ratioName, base > 0 ? value / base : 0);
  }
  return PrintRatioValue(ratioName, Median(ratios));
}

// Interleaved rounds of two ways of doing the same work: after `warmup`
// rounds of each, `rounds` rounds of bare then ours, each timed; the ratio
// is the median of the per-round ratios ours / bare.
struct TInterleaved {
  std::vector<double> bare, ours, ratios;  // seconds per round, and ours / bare
  double MedianBare() const { return Median(bare); }
  double MedianOurs() const { return Median(ours); }
  double MedianRatio() const { return Median(ratios); }
};

inline double TimeOnce(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same with rounds that time themselves (to leave set-up and clean-up
// out): each returns the seconds of its measured part.
inline TInterleaved RunInterleavedTimed(int warmup, int rounds, const std::function<double()>& bare,
                                        const std::function<double()>& ours) {
  for (int i = 0; i < warmup; ++i) {
    bare();
    ours();
  }
  TInterleaved r;
  for (int i = 0; i < rounds; ++i) {
    const double b = bare();
    const double o = ours();
    r.bare.push_back(b);
    r.ours.push_back(o);
    r.ratios.push_back(b > 0 ? o / b : 0);
  }
  return r;
}

inline TInterleaved RunInterleaved(int warmup, int rounds, const std::function<void()>& bare,
                                   const std::function<void()>& ours) {
  for (int i = 0; i < warmup; ++i) {
    bare();
    ours();
  }
  TInterleaved r;
  for (int i = 0; i < rounds; ++i) {
    const double b = TimeOnce(bare);
    const double o = TimeOnce(ours);
    r.bare.push_back(b);
    r.ours.push_back(o);
    r.ratios.push_back(b > 0 ? o / b : 0);
  }
  return r;
}

// Prints both medians (milliseconds) and "ratio NAME X.XX" last.
inline int PrintInterleaved(const char* ratioName, const TInterleaved& r) {
  std::printf("%-34s bare %9.2f ms   ours %9.2f ms   (median of %zu interleaved rounds)\n", ratioName,
              r.MedianBare() * 1e3, r.MedianOurs() * 1e3, r.ratios.size());
  return PrintRatioValue(ratioName, r.MedianRatio());
}

}  // namespace bovaris::bench
