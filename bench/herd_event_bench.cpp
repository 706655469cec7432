// The calving hook with two live calves (previous mating confirmed, dam made a
// cow, both calves' animal rows with their breed composition and birth
// weights, the lactation opened) for 50 dams of a generated herd, in one
// transaction that is rolled back after each round, through TdmMain's hook
// against the same statements run through the bare Firebird OO API, each
// prepared once. Rounds alternate (bare, ours, ...) after a warm-up; the last
// line is the ratio of the medians.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris::bench {
namespace {

constexpr int kDams = 50;
// Each way runs 17 rounds, 2 + 15; the first two are thrown away, so one-time costs such as cold
// caches stay out of the medians.
constexpr int kWarmUp = 2;
constexpr int kRounds = 15;

// ---- bare OO API ------------------------------------------------------------------

struct TDam {
  // The queries on matings, type and lactations take this number, while a calf's row names its
  // parents by idGlobal, so the twin and breed lookups take the text.
  int id = 0;
  int owner = 0;
  std::string idGlobal;
};

// The hook's statements, in its order, prepared once.
class TBareCalving {
 public:
  // Preparing needs a transaction, but the statements are not tied to it: each round hands Calve a
  // new one.
  TBareCalving(CheckStatusWrapper& st, IAttachment* att, ITransaction* tra)
      : lastMonta(st, att, tra,
                  "SELECT FIRST 1 * FROM GETEVENTSBYANIMAL(?, 0, 0, 1, 0, 0, 0) GEA\n"
                  "WHERE GEA.DATAEVENT < ?\nORDER BY GEA.DATAEVENT DESC"),
        confirm(st, att, tra, "UPDATE MONTE SET CONFIRMARE_GESTATIE = ? WHERE ID = ?"),
        typeOf(st, att, tra, "SELECT * \nFROM ANIMALE\nWHERE ID = ?"),
        changeType(st, att, tra, "UPDATE ANIMALE SET TYPEOF = ? WHERE ID = ?"),
        twin(st, att, tra,
             "SELECT ID\nFROM ANIMALE\nWHERE IDGLOBAL_MAMA = ?\nAND IDGLOBAL_TATA = ?\nAND DATANASTERII = ?\n"
             "AND ID <> ?"),
        breeds(st, att, tra,
               "SELECT IDRASA1, PROCENT_RASA1, IDRASA2, PROCENT_RASA2, IDRASA3, PROCENT_RASA3, IDRASA4, "
               "PROCENT_RASA4\nFROM ANIMALE\nWHERE IDGLOBAL = ?"),
        animalGen(st, att, tra, "SELECT GEN_ID(ANIMALE_GEN, 1) AS GENVALUE FROM RDB$DATABASE"),
        insertCalf(st, att, tra,
                   "INSERT INTO ANIMALE (ID, IDPROPRIETAR, IDGLOBAL_MAMA, IDGLOBAL_TATA, TYPEOF, MATRICOL,\n"
                   "COD_ANIMAL, DATANASTERII, LOT, ISDIRTY, IDGLOBAL, IDRASA1, PROCENT_RASA1, IDRASA2,\n"
                   "PROCENT_RASA2, IDRASA3, PROCENT_RASA3, IDRASA4, PROCENT_RASA4, DATA_INTRARE,\n"
                   "TYPEOF_INTRARE, DOCUMENT_INTRARE)\nVALUES (?, ?, ?, ?,\n"
                   "?, ?, ?, ?, '', 1, ?, ?, ?,\n?, ?, ?, ?, ?, ?,\n?, 1, '')"),
        weighing(st, att, tra, "SELECT ID FROM CANTARIRI WHERE IDANIMAL = ? AND DATA_CANTARIRII = ?"),
        weighingGen(st, att, tra, "SELECT GEN_ID(CANTARIRI_GEN, 1) AS GENVALUE FROM RDB$DATABASE"),
        insertWeighing(
            st, att, tra,
            "INSERT INTO CANTARIRI (ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE, IDGLOBAL)\n"
            "VALUES (?, ?, ?, ?, ?, ?)"),
        sameStart(st, att, tra, "SELECT ID\nFROM LACTATIE\nWHERE IDANIMAL = ?\nAND DATALACTATIE = ?"),
        open(st, att, tra,
             "SELECT FIRST 1 DATALACTATIE\nFROM LACTATIE\nWHERE IDANIMAL = ?\nAND DATASFARSIT IS NULL"),
        nextNr(st, att, tra, "SELECT MAX(NRLACTATIE) AS NRLACTATIE FROM LACTATIE WHERE IDANIMAL = ?"),
        owner(st, att, tra, "SELECT ID, IDPROPRIETAR FROM ANIMALE WHERE ID = ?"),
        nextOrder(
            st, att, tra,
            "SELECT MAX(L.ORDERFIELD) AS ORDERFIELD FROM LACTATIE L JOIN ANIMALE A ON L.IDANIMAL = A.ID "
            "WHERE A.IDPROPRIETAR = ?"),
        lactatieGen(st, att, tra, "SELECT GEN_ID(LACTATIE_GEN, 1) AS GENVALUE FROM RDB$DATABASE"),
        insertLactatie(
            st, att, tra,
            "INSERT INTO LACTATIE (ID, IDANIMAL, DATALACTATIE, NRLACTATIE, ORDERFIELD, IDMASTEREVENT,\n"
            "TYPEOFMASTEREVENT, ISDIRTY, IDGLOBAL)\nVALUES (?, ?, ?, ?,\n?, ?, ?, 1, ?)") {}

  // One calving of the dam with two live calves; the number of lines the
  // hook's text has for it (one per change, three for a refused lactation).
  int Calve(ITransaction* tra, const TDam& dam, const std::string& sire, TDateTime date, int idFatare) {
    // Counts lines of the hook's text, not statements. A dam needing a type change with two new
    // calves, two weighings and a new lactation gives 1 + 2 + 2 + 1 = 6.
    int rows = 0;
    lastMonta.Int(0, dam.id).Date(1, date);
    // Only the latest event strictly before the calving date is looked at, and only type 1 leads
    // to an update of MONTE. The confirmation adds nothing to rows.
    if (lastMonta.First(tra) && lastMonta.OutInt(lastMonta.Column("TYPEOFEVENT")) == 1) {
      confirm.Text(0, "G").Int(1, lastMonta.OutInt(lastMonta.Column("IDEVENT"))).Exec(tra);
    }
    typeOf.Int(0, dam.id);
    // A dam that already has type 1 is left alone and gives no line; one with another type, or
    // whose row is not found, goes through the update.
    if (!typeOf.First(tra) || typeOf.OutInt(typeOf.Column("TYPEOF")) != 1) {
      changeType.Int(0, 1).Int(1, dam.id).Exec(tra);
      ++rows;
    }
    int calf1 = 0;
    for (int nr = 1; nr <= 2; ++nr) {
      // The second calf has the same dam, sire and date as the first, so the first one's ID must
      // be excluded or it would count as a duplicate. For the first calf the excluded ID is 0. If
      // the first was skipped as already stored, calf1 is still 0 and the second is skipped too.
      twin.Text(0, dam.idGlobal).Text(1, sire).Date(2, date).Int(3, nr == 2 ? calf1 : 0);
      if (twin.First(tra)) continue;
      // A parent whose row is not found keeps zeros in all four slots, and these zeros are still
      // passed on to the computation below.
      int ids[2][4] = {};
      double shares[2][4] = {};
      const std::string* parents[2] = {&sire, &dam.idGlobal};
      for (int p = 0; p < 2; ++p) {
        breeds.Text(0, *parents[p]);
        if (!breeds.First(tra)) continue;
        static const char* const kIds[] = {"IDRASA1", "IDRASA2", "IDRASA3", "IDRASA4"};
        static const char* const kShares[] = {"PROCENT_RASA1", "PROCENT_RASA2", "PROCENT_RASA3",
                                              "PROCENT_RASA4"};
        for (int n = 0; n < 4; ++n) {
          ids[p][n] = breeds.OutInt(breeds.Column(kIds[n]));
          shares[p][n] = breeds.OutNumber(breeds.Column(kShares[n]));
        }
      }
      // Takes eight breed and share pairs, the sire's four and then the dam's four, and the result
      // is read back after ComputeRasa.
      TComputeRasaCollection rase;
      for (int p = 0; p < 2; ++p)
        for (int n = 0; n < 4; ++n) rase.AddRasaValues(ids[p][n], shares[p][n]);
      rase.ComputeRasa();
      // A generator is not undone by a rollback, so the IDs keep growing from round to round and
      // the "B" and "RO-B" numbers made from them do not repeat.
      animalGen.First(tra);
      const int id = animalGen.OutInt(animalGen.Column("GENVALUE"));
      // Positions count only the question marks: the literals for LOT, ISDIRTY, TYPEOF_INTRARE and
      // DOCUMENT_INTRARE take none, which leaves 0 to 17.
      insertCalf.Int(0, id).Int(1, dam.owner).Text(2, dam.idGlobal).Text(3, sire).Int(4, nr == 1 ? 2 : 4);
      insertCalf.Text(5, "B" + std::to_string(id)).Text(6, "RO-B" + std::to_string(id)).Date(7, date);
      insertCalf.Text(8, GetNewIDGLOBAL());
      for (int n = 0; n < 4; ++n) {
        // Breed n goes to positions 9 + 2n and 10 + 2n, so n = 3 fills 15 and 16, just before the
        // entry date at 17. With two breeds in the result, positions 13 to 16 are set to NULL. A
        // fifth breed or later would not be stored.
        if (n < rase.Count())
          insertCalf.Int(9 + 2 * n, rase.GetItem(n).IDRASA).Scaled(10 + 2 * n, rase.GetItem(n).ProcentRasa);
        else
          insertCalf.Null(9 + 2 * n).Null(10 + 2 * n);
      }
      insertCalf.Date(17, date).Exec(tra);
      ++rows;
      if (nr == 1) calf1 = id;
      weighing.Int(0, id).Date(1, date);
      // The calf's ID is fresh, yet the lookup runs because it is one of the hook's statements and
      // its cost belongs in the comparison.
      if (!weighing.First(tra)) {
        weighingGen.First(tra);
        insertWeighing.Int(0, weighingGen.OutInt(weighingGen.Column("GENVALUE")))
            .Int(1, id)
            .Int(2, 1)
            .Date(3, date)
            .Int(4, 40);
        insertWeighing.Text(5, GetNewIDGLOBAL()).Exec(tra);
        ++rows;
      }
    }
    sameStart.Int(0, dam.id).Date(1, date);
    // A lactation already starting on this date means nothing is opened and no line is added.
    if (sameStart.First(tra)) return rows;
    open.Int(0, dam.id);
    // An open lactation that began before this calving refuses the new one: nothing is inserted,
    // but the three lines of the refusal are counted. An open one starting later does not stop the
    // insert.
    if (open.First(tra) && date > open.OutNumber(open.Column("DATALACTATIE"))) return rows + 3;
    nextNr.Int(0, dam.id).First(tra);
    // MAX without GROUP BY gives one row even for a dam with no lactation, so the result of First
    // needs no test. A highest number of 3 gives 4.
    const int nrLactatie = nextNr.OutInt(nextNr.Column("NRLACTATIE")) + 1;
    owner.Int(0, dam.id);
    const int idOwner = owner.First(tra) ? owner.OutInt(owner.Column("IDPROPRIETAR")) : 0;
    // The order number runs over all lactations of the owner's animals, not just this dam's. Rows
    // inserted for earlier dams of the round are seen too, as they share the transaction.
    nextOrder.Int(0, idOwner).First(tra);
    const int order = nextOrder.OutInt(nextOrder.Column("ORDERFIELD")) + 1;
    lactatieGen.First(tra);
    insertLactatie.Int(0, lactatieGen.OutInt(lactatieGen.Column("GENVALUE")))
        .Int(1, dam.id)
        .Date(2, date)
        .Int(3, nrLactatie);
    insertLactatie.Int(4, order).Int(5, idFatare).Int(6, 13).Text(7, GetNewIDGLOBAL()).Exec(tra);
    return rows + 1;
  }

 private:
  TBareStatement lastMonta, confirm, typeOf, changeType, twin, breeds, animalGen, insertCalf, weighing,
      weighingGen, insertWeighing, sameStart, open, nextNr, owner, nextOrder, lactatieGen, insertLactatie;
};

// ---- the herd ---------------------------------------------------------------------

struct THerd {
  THerdBenchModule bench{"herd_event_bench"};
  std::vector<TDam> dams;
  std::string sire;
  TDateTime date = EncodeDate(2025, 2, 1);  // after every generated event
};

// The herd is generated on the first call and kept until the program ends. The first call has to
// come before any timing, as main does, or a round would include the generation.
THerd& Herd() {
  static THerd h;
  static const bool ready = [] {
    THerdGeneratorOptions options;
    options.animals = 2000;
    const THerdSummary summary = GenerateHerd(h.bench.Module().dbSource(), options);
    std::fprintf(stderr, "herd: %d animals, %lld event rows\n", summary.animals,
                 static_cast<long long>(summary.events));
    TIB_Transaction tr(&h.bench.Module().dbSource());
    TIB_Query q;
    q.SetIB_Connection(&h.bench.Module().dbSource());
    q.SetIB_Transaction(&tr);
    // Sorting by ID makes the choice of dams repeatable. Both types 1 and 3 are taken, so some
    // dams may need the type change and others not.
    q.SQL().SetText("SELECT FIRST " + std::to_string(kDams) +
                    " ID, IDPROPRIETAR, IDGLOBAL FROM ANIMALE WHERE TYPEOF IN (1, 3) AND DATASTERGERE IS "
                    "NULL ORDER BY ID");
    for (q.Open(); !q.Eof(); q.Next())
      h.dams.push_back({q.FieldByName("ID").AsInteger(), q.FieldByName("IDPROPRIETAR").AsInteger(),
                        q.FieldByName("IDGLOBAL").AsString()});
    q.Close();
    q.SQL().SetText(
        "SELECT FIRST 1 A.IDGLOBAL FROM TAURI T JOIN ANIMALE A ON A.ID = T.IDANIMAL ORDER BY T.ID");
    q.Open();
    h.sire = q.FieldByName("IDGLOBAL").AsString();
    q.Close();
    tr.Commit();
    return true;
  }();
  (void)ready;
  return h;
}

// The weights of 40 match the value the bare way inserts, and both calves are filled in so that
// the hook takes the path with two calves.
TFatareRecord Record(const THerd& h, const TDam& dam) {
  TFatareRecord f;
  f.DataFatarii = h.date;
  f.IDProprietar = dam.owner;
  f.IDGlobalMama = dam.idGlobal;
  f.IDGlobalTata = h.sire;
  f.SexPR1 = "F";
  f.MatricolPR1 = "F" + std::to_string(dam.id);
  f.Cod_AnimalPR1 = "RO-F" + std::to_string(dam.id);
  f.GreutatePR1 = 40;
  f.SexPR2 = "M";
  f.MatricolPR2 = "M" + std::to_string(dam.id);
  f.Cod_AnimalPR2 = "RO-M" + std::to_string(dam.id);
  f.GreutatePR2 = 40;
  return f;
}

using Clock = std::chrono::steady_clock;

// One round through the data module's hook; rows written (from the texts).
double RoundOurs(int& aLines) {
  THerd& h = Herd();
  TdmMain& module = h.bench.Module();
  // The clock covers the start of the transaction and its rollback, as in RoundBare.
  const auto start = Clock::now();
  TIB_Transaction tr(&module.dbSource());
  tr.StartTransaction();
  TIB_Query row;
  row.SetIB_Connection(&module.dbSource());
  row.SetIB_Transaction(&tr);
  // No row is wanted, only the columns, so that the hook can be given a calving record in insert
  // state.
  row.SQL().SetText("SELECT * FROM FATARI WHERE ID = -1");
  row.Open();
  // Both ways number their calvings alike, from 900001 for the first dam.
  int id = 900000;
  aLines = 0;
  for (const TDam& dam : h.dams) {
    row.Insert();
    row.FieldByName("ID").SetAsInteger(++id);
    row.FieldByName("IDANIMAL").SetAsInteger(dam.id);
    row.FieldByName("DATAFATARII").SetAsDateTime(h.date);
    TInsertResultRecord r;
    module.InsertAfterFatare(tr, row, Record(h, dam), r);
    // Counts line breaks, and the line after the loop adds the last line, which has none after it:
    // "a\nb\nc" has two breaks and gives 3.
    for (std::size_t p = 0; (p = r.strResult.find('\n', p)) != std::string::npos; ++p) ++aLines;
    ++aLines;
    // The calving record is never posted; it only feeds the hook and is dropped before the next
    // dam.
    row.Cancel();
  }
  row.Close();
  // Without the rollback the next round would find these calves through the twin check and skip
  // them, and the two ways would no longer do the same work.
  tr.Rollback();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double RoundBare(IAttachment* att, CheckStatusWrapper& st, TBareCalving& bare, int& aRows) {
  THerd& h = Herd();
  const auto start = Clock::now();
  ITransaction* tra = att->startTransaction(&st, 0, nullptr);
  Check(st);
  int id = 900000;
  aRows = 0;
  for (const TDam& dam : h.dams) aRows += bare.Calve(tra, dam, h.sire, h.date, ++id);
  // Puts the herd back for the round through the hook that follows.
  tra->rollback(&st);
  Check(st);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  using namespace bovaris::bench;
  try {
    THerd& h = Herd();
    CheckStatusWrapper st(Master()->getStatus());
    IAttachment* att = AttachDatabase(st, h.bench.Database());
    int status = 0;
    {
      // The inner block makes the bare statements go out of scope before the connection is
      // detached.
      ITransaction* prep = att->startTransaction(&st, 0, nullptr);
      Check(st);
      TBareCalving bare(st, att, prep);
      prep->commit(&st);
      Check(st);
      std::vector<double> ours, bareTimes;
      int lines = 0, rows = 0;
      for (int round = 0; round < kWarmUp + kRounds; ++round) {
        const double b = RoundBare(att, st, bare, rows);
        const double o = RoundOurs(lines);
        // rows and lines are overwritten each round, so the check after the loop compares the last
        // round's counts.
        if (round < kWarmUp) continue;
        bareTimes.push_back(b);
        ours.push_back(o);
      }
      // Both ways made the same changes: as many as the hook's text has lines.
      std::printf(
          "calving hook, %d dams with two calves: bare %.2f ms, ours %.2f ms per round (%d rows, %d lines)\n",
          kDams, Median(bareTimes), Median(ours), rows, lines);
      // Different counts mean different work, which makes a ratio meaningless, so none is given
      // and the exit code is 1.
      if (rows != lines) {
        std::printf("ratio herd_calving_hook n/a\n");
        status = 1;
      } else {
        std::printf("ratio herd_calving_hook %.2f\n", Median(ours) / Median(bareTimes));
      }
    }
    att->detach(&st);
    st.dispose();
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::printf("ratio herd_calving_hook n/a\n");
    return 1;
  }
}
