// FillTempTableEvenimenteCurente for the seven kinds of due events, in the
// current-events report's order (15, 16, 17, 14, 13, 27, 26), on a generated
// herd of 5,000 animals with ten years of events; the period is the report's
// own (a day before to six days after the herd's last day). Each run fills the
// work rows in a transaction that is rolled back, so every run starts empty.
// The result is a time: the median of one fill of all seven kinds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/ib_obj_components.h"

namespace bovaris::bench {
namespace {

constexpr int kOperator = 1;
constexpr int kReportKind = 3;
const int kKinds[] = {15, 16, 17, 14, 13, 27, 26};

class TTempTableBench {
 public:
  static TTempTableBench& Get() {
    static TTempTableBench bench;
    return bench;
  }
  TdmMain& Module() { return fBench.Module(); }
  const TRaportBovarisRecord& Record() const { return fRecord; }

  // One fill of every kind in a transaction that is rolled back; the rows added per kind.
  std::vector<int> FillAll() {
    TIB_Transaction write(&Module().dbSource());
    write.StartTransaction();
    std::vector<int> counts;
    for (int kind : kKinds)
      counts.push_back(
          FillTempTableEvenimenteCurente(Module().ibtrRead(), fRecord, write, kOperator, kind, kReportKind));
    write.Rollback();
    return counts;
  }

 private:
  TTempTableBench() : fBench("herd_temp_bench") {
    const THerdGeneratorOptions options;
    const THerdSummary herd = GenerateHerd(Module().dbSource(), options);
    std::fprintf(stderr, "herd: %d animals, %d owners, %lld event rows\n", herd.animals, herd.owners,
                 static_cast<long long>(herd.events));

    // Every owner, every kind, the period of the current-events report.
    fRecord.TypeOfRaport = 0;
    fRecord.IDMaster = -1;
    fRecord.ClasificareString = "";
    fRecord.DataBegin = options.endDate - 1;
    fRecord.DataEnd = options.endDate + 6;
    fRecord.IsInsamantari = fRecord.IsControlGestatie = fRecord.IsIntroducereMaternitate =
        fRecord.IsIntarcareVaca = fRecord.IsFatari = fRecord.IsIntarcareVitel = fRecord.IsRapeluri = true;

    const std::vector<int> counts = FillAll();
    std::string line;
    int total = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      line += " " + std::to_string(kKinds[i]) + ":" + std::to_string(counts[i]);
      total += counts[i];
    }
    std::fprintf(stderr, "rows per kind:%s (total %d)\n", line.c_str(), total);
    if (total == 0) throw std::runtime_error("the generated herd has no event due in the period");
  }

  THerdBenchModule fBench;
  TRaportBovarisRecord fRecord;
};

void BM_FillTempTableEvenimenteCurente_AllKinds(benchmark::State& state) {
  TTempTableBench& b = TTempTableBench::Get();
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (int n : b.FillAll()) rows += n;
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}

// One kind alone (the animals of earlier kinds are not there to skip).
void BM_FillTempTableEvenimenteCurente_Kind(benchmark::State& state) {
  TTempTableBench& b = TTempTableBench::Get();
  const int kind = static_cast<int>(state.range(0));
  int rows = 0;
  for (auto _ : state) {
    TIB_Transaction write(&b.Module().dbSource());
    write.StartTransaction();
    rows = FillTempTableEvenimenteCurente(b.Module().ibtrRead(), b.Record(), write, kOperator, kind,
                                          kReportKind);
    write.Rollback();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}

// The seven statements alone: their rows read, nothing written (what the
// database's procedures cost without the work rows).
void BM_ReadDueEventsOnly_AllKinds(benchmark::State& state) {
  TTempTableBench& b = TTempTableBench::Get();
  const char* sources[] = {
      "SELECT IDANIMAL FROM RAP_DCSI(0, -1, '', 0, :ADATABEGIN, :ADATAEND)",
      "SELECT IDANIMAL FROM RAP_CONTROLGESTATIE(0, -1, '', 0, 0, :ADATAEND, :ADATAEND)",
      "SELECT IDANIMAL FROM RAP_INTRODUCERE_MATERNITATE(0, -1, '', 0, :ADATABEGIN, :ADATAEND)",
      "SELECT IDANIMAL FROM RAP_INTARCARI(0, -1, '', 0, 0, :ADATABEGIN, :ADATAEND)",
      "SELECT IDANIMAL FROM RAP_FATARI(0, -1, '', 0, 0, :ADATABEGIN, :ADATAEND)",
      "SELECT IDANIMAL FROM RAP_INTARCARI_VITEL(0, -1, '', 0, :ADATABEGIN, :ADATAEND)",
      "SELECT IDANIMAL FROM GETEVENTS_RAPEL(0, -1, '', :ADATABEGIN, :ADATAEND)",
  };
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (const char* sql : sources) {
      TIB_Query q;
      q.SetIB_Connection(&b.Module().dbSource());
      q.SetIB_Transaction(&b.Module().ibtrRead());
      q.SQL().SetText(sql);
      if (TIB_Column* p = q.FindParam("ADATABEGIN")) p->SetAsDateTime(b.Record().DataBegin);
      q.ParamByName("ADATAEND").SetAsDateTime(b.Record().DataEnd);
      for (q.Open(); !q.Eof(); q.Next()) ++rows;
    }
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}

BENCHMARK(BM_ReadDueEventsOnly_AllKinds)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FillTempTableEvenimenteCurente_AllKinds)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FillTempTableEvenimenteCurente_Kind)
    ->Arg(15)
    ->Arg(16)
    ->Arg(17)
    ->Arg(14)
    ->Arg(13)
    ->Arg(27)
    ->Arg(26)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  benchmark::Initialize(&argc, argv);
  TTempTableBench::Get();  // the herd is made before any timing
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double ms = reporter.Median("BM_FillTempTableEvenimenteCurente_AllKinds");
  std::fflush(stdout);
  if (ms <= 0) {
    std::printf("time herd_fill_temp_table_evenimente_curente n/a\n");
    return 1;
  }
  std::printf("time herd_fill_temp_table_evenimente_curente %.2f ms\n", ms);
  return 0;
}
