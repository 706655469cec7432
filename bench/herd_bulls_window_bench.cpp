// The bulls window's first screen (the active bulls with their stock, then the
// first bull's matings) as its data module loads it, against the same two
// statements fetched bare, on the generated herd. Interleaved rounds; the
// ratio is the median of the per-round ratios.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/registers/stocks/bulls.h"

namespace bovaris::bench {
namespace {

// Ends in a space and has no ORDER BY, because Run appends the module's own clause. The LEFT JOINs
// keep bulls that have no animal or no stock row; their columns then come back null.
const char* const kBulls =
    "SELECT T.ID, T.IDANIMAL, T.TYPEOF, A.MATRICOL, A.COD_ANIMAL, A.NUME, T.ORDERINDEX, T.OTHER_INFO, "
    "A.RASA_DENUMIRE, T.DATASTERGERE, ST.STOC, ST.ID AS IDSTOC FROM TAURI T "
    "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL LEFT JOIN STOCURI_TAUR ST ON ST.IDTAUR = T.ID "
    "WHERE T.DATASTERGERE IS NULL ";
// Newest mating first; the ID settles the order of matings with the same date.
const char* const kMatings =
    "SELECT M.ID, M.DATAMONTEI, M.NUMARMONTA, A.MATRICOL, A.COD_ANIMAL, A.NUMAR, A.LOT, A.NUME, "
    "P.DENUMIRE, P.CODEXPLOATATIE FROM MONTE M LEFT JOIN ANIMALE A ON A.ID = M.IDANIMAL "
    "LEFT JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR WHERE M.IDTAUR = :AIDTAUR "
    "ORDER BY M.DATAMONTEI DESC, M.ID DESC";

int Run() {
  THerdBenchModule bench("herd_bulls_bench");
  const THerdSummary herd = GenerateHerd(bench.Module().dbSource());
  std::fprintf(stderr, "herd: %d animals\n", herd.animals);
  // T.ID breaks ties in the module's order, so the first bull is the same in every round.
  const std::string bullsSql = kBulls + TdmTauri::GetOrderByClause(0) + ", T.ID";
  // Filled inside the two lambdas and overwritten in each round, so the check after the rounds
  // sees the counts of the last one.
  std::size_t oursBulls = 0, oursMatings = 0, bareBulls = 0, bareMatings = 0;
  const TInterleaved r = RunInterleaved(
      2, 15,
      [&] {
        TIB_Transaction t(&bench.Module().dbSource());
        t.StartTransaction();
        herdsql::TStatement bulls(t, bullsSql);
        std::size_t n = 0;
        // Stays at -1 when there are no bulls. The matings are then asked for -1, and the check
        // for an empty list ends the run.
        int first = -1;
        for (bool more = bulls.Open(); more && !bulls.Eof(); bulls.Next()) {
          if (first < 0) first = bulls.Field("ID").AsInteger();
          // Each column is read in its own type and the value dropped, so that the bare side also
          // pays for the conversions.
          for (const char* f : {"IDANIMAL", "TYPEOF", "ORDERINDEX"}) (void)bulls.Field(f).AsInteger();
          for (const char* f : {"MATRICOL", "COD_ANIMAL", "NUME", "OTHER_INFO", "RASA_DENUMIRE"})
            (void)bulls.Field(f).AsString();
          (void)bulls.Field("DATASTERGERE").IsNull();
          (void)bulls.Field("IDSTOC").IsNull();
          // A bull without a stock row has a null STOC, which is tested before it is read as a
          // number.
          if (!bulls.Field("STOC").IsNull()) (void)bulls.Field("STOC").AsFloat();
          ++n;
        }
        bulls.Close();
        herdsql::TStatement matings(t, kMatings);
        matings.Int("AIDTAUR", first);
        std::size_t m = 0;
        for (bool more = matings.Open(); more && !matings.Eof(); matings.Next()) {
          (void)matings.Field("ID").AsInteger();
          (void)matings.Field("COD_ANIMAL").AsString();
          if (!matings.Field("DATAMONTEI").IsNull()) (void)matings.Field("DATAMONTEI").AsDateTime();
          (void)matings.Field("NUMARMONTA").AsInteger();
          (void)(matings.Field("DENUMIRE").AsString() + matings.Field("CODEXPLOATATIE").AsString());
          ++m;
        }
        matings.Close();
        t.Commit();
        bareBulls = n;
        bareMatings = m;
      },
      [&] {
        // Built anew in each round, so the module starts without the rows of the round before.
        TdmTauri bulls(bench.Module().dbSource());
        bulls.OpenRefresh(1, 0, -1);
        // Index 0 is the first row of the list, the bull whose matings the bare side reads as
        // well.
        bulls.SetCurrent(0);
        oursBulls = bulls.Rows().size();
        oursMatings = bulls.Monte().size();
      });
  std::fprintf(stderr, "bulls: ours %zu, bare %zu; first bull's matings: ours %zu, bare %zu\n", oursBulls,
               bareBulls, oursMatings, bareMatings);
  // Compares counts, not contents. An empty bull list is refused, but a first bull without matings
  // passes if both sides find none.
  if (oursBulls == 0 || oursBulls != bareBulls || oursMatings != bareMatings)
    throw std::runtime_error("the two sides read different rows");
  return PrintInterleaved("bulls_window_first_screen", r);
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  try {
    return bovaris::bench::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    // Printed to standard output under the usual ratio name, so a reader of the results finds a
    // line for this benchmark even when it fails.
    std::printf("ratio bulls_window_first_screen n/a\n");
    return 1;
  }
}
