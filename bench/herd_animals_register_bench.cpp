// The animal register on a generated herd of 5,000 animals under one owner:
// its first screen (the owner's list and the first animal's details through
// TdmAnimale) against a bare fetch of the same rows and details through the
// Firebird OO API; and a change of the category filter against a bare fetch
// of the filtered rows. Interleaved rounds, median ratio.
#include <firebird/Interface.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/herd_data/module/session.h"

namespace bovaris::bench {
namespace {

// The condition in aCategory is spliced in after the owner's, so it must be empty or a complete
// fragment that starts with AND, such as "AND A.TYPEOF = 1". The owner's number is written into
// the text, which leaves the statement without parameters.
std::string ListSQL(int aOwner, const std::string& aCategory) {
  return "SELECT A.ID, TYPEOF, NUME, COD_ANIMAL, MATRICOL, NUMAR, LOT, DATANASTERII, ISREFORMA, DENUMIRE AS "
         "PROPRIETAR, A.DATASTERGERE, A.CAUZA_STERGERE, A.DATASTERGERE_EFECTIVA FROM ANIMALE A JOIN PROPRIETARI P "
         "ON P.ID = A.IDPROPRIETAR WHERE A.ID IS NOT NULL AND P.ID = " +
         std::to_string(aOwner) + " " + aCategory + " ORDER BY MATRICOL";
}

// Takes the module's own details statement, so the bare side runs the same SQL, and writes the
// number over the first ":ID" (3 characters). With aID 57, "= :ID" becomes "= 57". The text must
// contain ":ID", otherwise replace throws std::out_of_range.
std::string DetailsSQL(TdmAnimale& aModule, int aID) {
  std::string sql = aModule.qDetaliiBaza.SQL().Text();
  sql.replace(sql.find(":ID"), 3, std::to_string(aID));
  return sql;
}

int Run() {
  THerdBenchModule bench("herd_animals_register");
  THerdGeneratorOptions options;
  options.owners = 1;
  const THerdSummary herd = GenerateHerd(bench.Module().dbSource(), options);
  std::fprintf(stderr, "herd: %d animals, %d owners\n", herd.animals, herd.owners);
  int owner = -1;
  {
    TIB_Transaction tr(&bench.Module().dbSource());
    TIB_Query q;
    q.SetIB_Connection(&bench.Module().dbSource());
    q.SetIB_Transaction(&tr);
    // Column 2 is the count, so descending order puts the owner with the most animals first.
    q.SQL().SetText("SELECT FIRST 1 IDPROPRIETAR, COUNT(*) FROM ANIMALE GROUP BY 1 ORDER BY 2 DESC");
    q.Open();
    owner = q.Fields()[0].AsInteger();
    q.Close();
    tr.Commit();
  }
  // OpenRefresh is given no owner, while the bare SQL names one, so the session gets it before a
  // register module is opened.
  Session().Update([&](TSessionValues& v) { v.idProprietar = owner; });

  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, bench.Database());
  std::vector<std::vector<unsigned char>> rows, details;

  // The same rows both ways (checked once, before timing).
  TdmAnimale probe;
  probe.OpenRefresh({0, 0}, false, -1);
  const int listed = probe.qMain.RecordCount();
  const int firstID = probe.GetID();
  {
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    // Only the row counts are compared, not the values. The floor of 4000 also stops a run in
    // which both sides agree on a list too short to measure.
    if (FetchAllBare(att, tra, st, ListSQL(owner, ""), rows) != listed || listed < 4000)
      throw std::runtime_error("the two ways list different rows");
    tra->commit(&st);
    Check(st);
  }
  std::printf("listed %d animals of owner %d\n", listed, owner);
  const std::string detailsSQL = DetailsSQL(probe, firstID);

  auto bareFirstScreen = [&] {
    return TimeOnce([&] {
      ITransaction* tra = att->startTransaction(&st, 0, nullptr);
      Check(st);
      FetchAllBare(att, tra, st, ListSQL(owner, ""), rows);
      FetchAllBare(att, tra, st, detailsSQL, details);
      tra->commit(&st);
      Check(st);
    });
  };
  auto oursFirstScreen = [&] {
    return TimeOnce([&] {
      // A new module in each round keeps rows loaded by the round before from shortening this one;
      // its construction is part of the measured time.
      TdmAnimale module;
      module.OpenRefresh({0, 0}, false, -1);
      int shown = module.qMain.RecordCount();
      // Rows count from 1 and stop at 40 or at the end of a shorter list: with 25 animals, rows 1
      // to 25 are read. FULLCOD is not among the columns of ListSQL.
      for (int r = 1; r <= 40 && r <= shown; ++r)
        benchmark::DoNotOptimize(module.qMain.ValueAt(r, module.qMain.FieldByName("FULLCOD").Field()->Index()));
      benchmark::DoNotOptimize(module.qDetaliiBaza.FieldByName("FULLMAMA").AsString());
    });
  };
  const TInterleaved first = RunInterleavedTimed(2, 11, bareFirstScreen, oursFirstScreen);

  // One module serves all the filter rounds, because the measured step is a change of filter on a
  // register that is already open.
  TdmAnimale module;
  module.OpenRefresh({0, 0}, false, -1);
  module.qMain.RecordCount();
  auto bareFilter = [&] {
    return TimeOnce([&] {
      ITransaction* tra = att->startTransaction(&st, 0, nullptr);
      Check(st);
      FetchAllBare(att, tra, st, ListSQL(owner, "AND A.TYPEOF = 1"), rows);
      tra->commit(&st);
      Check(st);
    });
  };
  auto oursFilter = [&] {
    module.OpenRefresh({0, 0}, false, -1);  // back to all categories, not timed
    module.qMain.RecordCount();
    // The clock starts only after the reset above. Without that reset, the second round would ask
    // for a filter that is already set.
    return TimeOnce([&] {
      module.OpenRefresh({0, 1}, false, -1);
      benchmark::DoNotOptimize(module.qMain.RecordCount());
    });
  };
  const TInterleaved filter = RunInterleavedTimed(2, 11, bareFilter, oursFilter);
  // The detach reports through st, so st is disposed of last.
  att->detach(&st);
  st.dispose();
  int status = PrintInterleaved("animals_register_first_screen", first);
  // Or-ing keeps a nonzero status from either measurement, and both lines are printed in any case.
  status |= PrintInterleaved("animals_register_category_filter", filter);
  return status;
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
