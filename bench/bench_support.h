// Shared pieces of the benchmark programs: bare Firebird OO API access for
// the baselines, and the ratio of the program's final line: the median of
// per-round ratios of interleaved rounds (bare, ours, bare, ours, ...) after
// a warm-up.
#pragma once

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// Prepares and runs a SELECT, keeping a copy of every row as a dataset keeps
// it; the number of rows.
inline int FetchAllBare(IAttachment* att, ITransaction* tra, CheckStatusWrapper& st, const std::string& sql,
                        std::vector<std::vector<unsigned char>>& rows) {
  IStatement* stmt = att->prepare(&st, tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
  Check(st);
  IMessageMetadata* meta = stmt->getOutputMetadata(&st);
  Check(st);
  std::vector<unsigned char> buf(meta->getMessageLength(&st));
  IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
  Check(st);
  rows.clear();
  while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) rows.push_back(buf);
  Check(st);
  rs->close(&st);
  meta->release();
  stmt->free(&st);
  Check(st);
  return static_cast<int>(rows.size());
}

// A statement prepared once through the bare OO API: parameters set by
// position into its input buffer, the first row read from its output buffer
// by position (Column gives the position of a name). The offsets and types of
// both messages are read once, at preparation.
class TBareStatement {
 public:
  TBareStatement(CheckStatusWrapper& st, IAttachment* att, ITransaction* tra, const std::string& sql)
      : fSt(st) {
    fStmt = att->prepare(&st, tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    fIn = fStmt->getInputMetadata(&st);
    fOut = fStmt->getOutputMetadata(&st);
    Check(st);
    fInBuf.assign(fIn->getMessageLength(&st), 0);
    fOutBuf.assign(fOut->getMessageLength(&st), 0);
    fInSlots = Slots(fIn);
    fOutSlots = Slots(fOut);
    for (unsigned i = 0; i < fOutSlots.size(); ++i) fIndex[fOut->getAlias(&st, i)] = i;
    Check(st);
  }
  ~TBareStatement() {
    fIn->release();
    fOut->release();
    fStmt->free(&fSt);
  }
  TBareStatement(const TBareStatement&) = delete;
  TBareStatement& operator=(const TBareStatement&) = delete;

  // An integer into a SMALLINT, INTEGER or BIGINT parameter.
  TBareStatement& Int(unsigned i, int v) {
    unsigned char* p = In(i);
    switch (fInSlots[i].type) {
      case SQL_LONG:
        std::memcpy(p, &v, sizeof v);
        break;
      case SQL_INT64: {
        const std::int64_t w = v;
        std::memcpy(p, &w, sizeof w);
        break;
      }
      case SQL_SHORT: {
        const short w = static_cast<short>(v);
        std::memcpy(p, &w, sizeof w);
        break;
      }
      default:
        throw std::runtime_error("not an integer parameter");
    }
    return *this;
  }
  // A date into a DATE parameter, a date-time into a TIMESTAMP one.
  TBareStatement& Date(unsigned i, double d) {
    unsigned char* p = In(i);
    const ISC_DATE days = static_cast<ISC_DATE>(std::floor(d)) + 15018;
    switch (fInSlots[i].type) {
      case SQL_TYPE_DATE:
        std::memcpy(p, &days, sizeof days);
        break;
      case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts{days, static_cast<ISC_TIME>(std::llround((d - std::floor(d)) * 864000000.0))};
        std::memcpy(p, &ts, sizeof ts);
        break;
      }
      default:
        throw std::runtime_error("not a date parameter");
    }
    return *this;
  }
  // A text into a VARCHAR parameter long enough for it.
  TBareStatement& Text(unsigned i, const std::string& s) {
    if (fInSlots[i].type != SQL_VARYING || s.size() > fInSlots[i].length)
      throw std::runtime_error("not a text parameter");
    unsigned char* p = In(i);
    const auto n = static_cast<unsigned short>(s.size());
    std::memcpy(p, &n, sizeof n);
    std::memcpy(p + 2, s.data(), s.size());
    return *this;
  }
  // A number into a scaled integer parameter (NUMERIC(5,2) and the like).
  TBareStatement& Scaled(unsigned i, double v) {
    double s = v;
    for (int k = fInSlots[i].scale; k < 0; ++k) s *= 10;
    if (fInSlots[i].type == SQL_INT64) {
      const auto x = static_cast<std::int64_t>(s + (s < 0 ? -0.5 : 0.5));
      std::memcpy(In(i), &x, sizeof x);
    } else {
      const auto x = static_cast<std::int32_t>(s + (s < 0 ? -0.5 : 0.5));
      std::memcpy(In(i), &x, sizeof x);
    }
    return *this;
  }
  TBareStatement& Null(unsigned i) {
    *reinterpret_cast<short*>(&fInBuf[fInSlots[i].nullOffset]) = -1;
    return *this;
  }
  // Runs the statement; a statement with output (a procedure, RETURNING)
  // leaves its row in the output buffer.
  void Exec(ITransaction* tra) {
    if (fOutSlots.empty())
      fStmt->execute(&fSt, tra, fIn, fInBuf.data(), nullptr, nullptr);
    else
      fStmt->execute(&fSt, tra, fIn, fInBuf.data(), fOut, fOutBuf.data());
    Check(fSt);
  }
  // Runs a SELECT and reads its first row; false without one.
  bool First(ITransaction* tra) {
    IResultSet* rs = fStmt->openCursor(&fSt, tra, fIn, fInBuf.data(), fOut, 0);
    Check(fSt);
    const bool found = rs->fetchNext(&fSt, fOutBuf.data()) == IStatus::RESULT_OK;
    Check(fSt);
    rs->close(&fSt);
    Check(fSt);
    return found;
  }

  // The position of an output column by its alias.
  unsigned Column(const std::string& alias) const { return fIndex.at(alias); }
  bool IsNull(unsigned i) const {
    return *reinterpret_cast<const short*>(&fOutBuf[fOutSlots[i].nullOffset]) != 0;
  }
  // A number column (integer types with their scale, floating point, a
  // DATE as days); 0 when null.
  double OutNumber(unsigned i) const {
    if (IsNull(i)) return 0;
    const TSlot& c = fOutSlots[i];
    const unsigned char* p = &fOutBuf[c.offset];
    double v = 0;
    switch (c.type) {
      case SQL_SHORT:
        v = *reinterpret_cast<const short*>(p);
        break;
      case SQL_LONG:
        v = *reinterpret_cast<const std::int32_t*>(p);
        break;
      case SQL_INT64:
        v = static_cast<double>(*reinterpret_cast<const std::int64_t*>(p));
        break;
      case SQL_DOUBLE:
        return *reinterpret_cast<const double*>(p);
      case SQL_FLOAT:
        return *reinterpret_cast<const float*>(p);
      case SQL_TYPE_DATE:
        return static_cast<double>(*reinterpret_cast<const ISC_DATE*>(p) - 15018);
      default:
        throw std::runtime_error("not a number column");
    }
    for (int s = c.scale; s < 0; ++s) v /= 10;
    return v;
  }
  // A number column rounded to an integer; 0 when null.
  int OutInt(unsigned i) const {
    const double v = OutNumber(i);
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
  }
  std::string OutText(unsigned i) const {
    if (IsNull(i)) return std::string();
    const unsigned char* p = &fOutBuf[fOutSlots[i].offset];
    if (fOutSlots[i].type == SQL_VARYING)
      return std::string(reinterpret_cast<const char*>(p + 2), *reinterpret_cast<const unsigned short*>(p));
    throw std::runtime_error("not a text column");
  }
  // A DATE or TIMESTAMP column as a date-time; 0 when null.
  double OutDate(unsigned i) const {
    if (IsNull(i)) return 0;
    const unsigned char* p = &fOutBuf[fOutSlots[i].offset];
    if (fOutSlots[i].type == SQL_TYPE_DATE)
      return static_cast<double>(*reinterpret_cast<const ISC_DATE*>(p) - 15018);
    if (fOutSlots[i].type == SQL_TIMESTAMP) {
      const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
      return static_cast<double>(ts->timestamp_date - 15018) + ts->timestamp_time / 864000000.0;
    }
    throw std::runtime_error("not a date column");
  }

 private:
  struct TSlot {
    unsigned offset = 0, nullOffset = 0, type = 0, length = 0;
    int scale = 0;
  };
  std::vector<TSlot> Slots(IMessageMetadata* m) {
    std::vector<TSlot> result(m->getCount(&fSt));
    for (unsigned i = 0; i < result.size(); ++i)
      result[i] = {m->getOffset(&fSt, i), m->getNullOffset(&fSt, i), m->getType(&fSt, i) & ~1u,
                   m->getLength(&fSt, i), m->getScale(&fSt, i)};
    return result;
  }
  // Marks the parameter set; where its value goes.
  unsigned char* In(unsigned i) {
    *reinterpret_cast<short*>(&fInBuf[fInSlots[i].nullOffset]) = 0;
    return &fInBuf[fInSlots[i].offset];
  }
  CheckStatusWrapper& fSt;
  IStatement* fStmt = nullptr;
  IMessageMetadata* fIn = nullptr;
  IMessageMetadata* fOut = nullptr;
  std::vector<unsigned char> fInBuf, fOutBuf;
  std::vector<TSlot> fInSlots, fOutSlots;
  std::map<std::string, unsigned> fIndex;
};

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

// Registers the two ways of a comparison alike: times in milliseconds,
// `repetitions` repetitions of each, only their aggregates reported.
#define BOVARIS_BENCHMARK_WAYS(bare, ours, repetitions)                                                 \
  BENCHMARK(bare)->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true); \
  BENCHMARK(ours)->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true)

// The main of a benchmark program comparing two ways: the repetitions of
// the two take turns (so that a change in the machine's load falls on both
// alike), `prepare` runs before any timing, and "ratio NAME X.XX" of
// `measured` against `baseline` comes last.
inline int RunInterleavedBenchmarks(int argc, char** argv, const std::function<void()>& prepare,
                                    const char* ratioName, const char* measured, const char* baseline) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  prepare();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return PrintRatio(reporter, ratioName, measured, baseline);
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
