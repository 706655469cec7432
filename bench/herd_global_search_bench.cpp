// The global animal search on a generated herd: matricol containing "38",
// the first screen (the rows with the record counter and the first 40 rows'
// calculated texts) through TdmGlobalSearch, against a bare fetch of the
// same rows through the Firebird OO API. Interleaved rounds, median ratio.
#include <firebird/Interface.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "desktop/animals/bulk/dm_global_search.h"

namespace bovaris::bench {
namespace {

int Run() {
  THerdBenchModule bench("herd_global_search");
  const THerdSummary herd = GenerateHerd(bench.Module().dbSource(), THerdGeneratorOptions{});
  std::fprintf(stderr, "herd: %d animals, %d owners\n", herd.animals, herd.owners);
  TGlobalSearchCriteria criteria;
  criteria.useMatricol = true;
  criteria.matricol = "38";

  TdmGlobalSearch probe;
  probe.DoSearch(criteria);
  const int found = probe.qSearch.RecordCount();
  // The bare statement: the same text with the pattern written in.
  std::string bareSQL = probe.qSearch.SQL().Text();
  bareSQL.replace(bareSQL.find(":MATRICOL"), 9, "'%38%'");

  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, bench.Database());
  std::vector<std::vector<unsigned char>> rows;
  {
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    if (FetchAllBare(att, tra, st, bareSQL, rows) != found || found < 50)
      throw std::runtime_error("the two ways find different rows");
    tra->commit(&st);
    Check(st);
  }
  std::printf("found %d animals\n", found);

  auto bare = [&] {
    return TimeOnce([&] {
      ITransaction* tra = att->startTransaction(&st, 0, nullptr);
      Check(st);
      FetchAllBare(att, tra, st, bareSQL, rows);
      tra->commit(&st);
      Check(st);
    });
  };
  TdmGlobalSearch module;
  auto ours = [&] {
    return TimeOnce([&] {
      module.DoSearch(criteria);
      const int shown = module.qSearch.RecordCount();
      const int column = module.qSearch.FieldByName("PROPRIETARFULLNAME").Field()->Index();
      for (int r = 1; r <= 40 && r <= shown; ++r) benchmark::DoNotOptimize(module.qSearch.ValueAt(r, column));
    });
  };
  const TInterleaved result = RunInterleavedTimed(2, 11, bare, ours);
  att->detach(&st);
  st.dispose();
  return PrintInterleaved("global_search_first_screen", result);
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  try {
    return bovaris::bench::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
