// The animals of a dynamic feeding group as the feeding plans window loads
// them (the plans, the default, the validated state and the group's animals
// with their display identification), against a bare fetch of the same
// animal rows, on the generated herd. Interleaved rounds; the ratio is the
// median of the per-round ratios.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/events/lot_conditions.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/registers/stocks/feeding_plans.h"

namespace bovaris::bench {
namespace {

// Lets the plans module run without a user: the edit request returns at once with a fixed answer.
struct TNoDialogs : IFeedingPlanDialogs {
  int EditPlan(int, bool) override { return -1; }
};

// The columns and values are pasted into the SQL as they are, so texts must come with their own
// quotes and both lists must match in length. The ID comes from the generator named after the
// table plus "_GEN". Committing is left to the caller.
int Insert(TIB_Transaction& t, const std::string& aTable, const std::string& aColumns,
           const std::string& aValues) {
  const int id = herdsql::NextId(t, aTable + "_GEN");
  herdsql::TStatement(
      t, "INSERT INTO " + aTable + " (ID, IDGLOBAL, " + aColumns + ") VALUES (:ID, :G, " + aValues + ")")
      .Int("ID", id)
      .Str("G", GetNewIDGLOBAL())
      .Exec();
  return id;
}

int Run() {
  THerdBenchModule bench("herd_plan_bench");
  const THerdSummary herd = GenerateHerd(bench.Module().dbSource());
  std::fprintf(stderr, "herd: %d animals\n", herd.animals);
  // A validated recipe planned for a dynamic group of the animals older than a year.
  int group = 0;
  {
    // The setup is split into transactions committed in turn, so each step finds the rows of the
    // one before: products and group, recipe, ingredient, validation, plan.
    TIB_Transaction t(&bench.Module().dbSource());
    t.StartTransaction();
    const int ingredient = Insert(t, "PRODUSE", "DENUMIRE, RATIE", "'Porumb', 1");
    const int product = Insert(t, "PRODUSE", "DENUMIRE, RATIE", "'Amestec', 1");
    group = Insert(t, "LOTURI_ANIMALE", "NUME, TYPEOF", "'Peste un an', 3");
    const int condition = Insert(t, "LA_CONDITIONS", "IDLOT, TYPEOF", std::to_string(group) + ", 1");
    SetConditionValueInteger(t, condition, 1, 1);    // ">"
    SetConditionValueInteger(t, condition, 2, 365);  // days
    t.Commit();
    TIB_Transaction r(&bench.Module().dbSource());
    r.StartTransaction();
    const int recipe = GetOrCreateRetetaProdus(r, product, 1);
    r.Commit();
    TIB_Transaction w(&bench.Module().dbSource());
    w.StartTransaction();
    herdsql::TStatement(
        w,
        "INSERT INTO RETETE_PRODUSE_ITEMS (ID, IDGLOBAL, IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, "
        "IDOPERATOR_UPDATE) VALUES (GEN_ID(RETETE_PRODUSE_ITEMS_GEN, 1), :G, :R, :P, 5, 1, 1)")
        .Str("G", GetNewIDGLOBAL())
        .Int("R", recipe)
        .Int("P", ingredient)
        .Exec();
    w.Commit();
    TIB_Transaction u(&bench.Module().dbSource());
    u.StartTransaction();
    ValidareInvalidareReteta(u, recipe, 1, 1);
    // Commits only if the validation left the transaction open.
    if (u.InTransaction()) u.Commit();
    TIB_Transaction p(&bench.Module().dbSource());
    p.StartTransaction();
    // The plan is tied to the group by IDLINK, with the same type 3 the group was created with.
    Insert(p, "ADMINISTRARE_FURAJE", "IDRETETA, ISDEFAULT, IDLINK, TYPEOF_LINK",
           std::to_string(recipe) + ", 0, " + std::to_string(group) + ", 3");
    p.Commit();
  }
  TNoDialogs dialogs;
  std::size_t oursRows = 0, bareRows = 0;
  // The bare fetch is passed first and the module second.
  const TInterleaved r = RunInterleaved(
      2, 15,
      [&] {
        TIB_Transaction t(&bench.Module().dbSource());
        t.StartTransaction();
        // The statement is built anew in each round, from the SQL that selects the group's
        // animals.
        herdsql::TStatement q(t, GetSQLAnimaleByLot(t, group, false, true));
        std::size_t n = 0;
        for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
          const std::string cod = q.Field("COD_ANIMAL").AsString();
          // Only animals with a non-empty COD_ANIMAL are counted, so this is not simply the number
          // of rows fetched.
          n += cod.empty() ? 0 : 1;
        }
        q.Close();
        t.Commit();
        bareRows = n;
      },
      [&] {
        // A new module each round makes OpenRefresh load everything from the start, with nothing
        // kept from the round before.
        TdmAdministrareFurajare m(bench.Module().dbSource(), dialogs);
        m.OpenRefresh();
        oursRows = m.Animals().size();
      });
  std::fprintf(stderr, "animals of the group: ours %zu, bare %zu\n", oursRows, bareRows);
  // With an empty group the ratio would compare two loads of nothing, so the run ends as an error.
  if (oursRows == 0) throw std::runtime_error("the dynamic group selects no animal");
  return PrintInterleaved("feeding_plan_group_animals", r);
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  try {
    return bovaris::bench::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    // A failed run still prints its ratio line, with n/a in place of the number.
    std::printf("ratio feeding_plan_group_animals n/a\n");
    return 1;
  }
}
