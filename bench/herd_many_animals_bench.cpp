// A mating run over 500 animals of a generated herd (5,000 animals, ten years
// of events) through the operations on many animals, against the same reads
// and writes run bare through the Firebird OO API: per animal the category,
// the one-event-per-date check, the duplicate search, the mating number, the
// new mating row read back, the semen exit line and the bull's card mark.
// Both ways work in one read-committed transaction per run, rolled back at
// its end so that every run finds the same herd. The event hooks are left
// out on both sides (they are measured with the event dialogs), and so is
// the internal-operations log (a local SQLite file, not the database).
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/events/many_animals.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_exits.h"
#include "desktop/herd_data/module/window_registry.h"

namespace bovaris::bench {
namespace {

// Times one mating insert done in two ways over the same list of animals. THerdBench builds the
// herd once and holds the animals, bull, operator and date that both ways read. TBareMating
// prepares its statements once and runs them for one animal per call, over a second attachment,
// while the operations use the module's connection. Before its first timing the bare way compares
// the message lines of both and throws when they differ. One way's transaction has to end before
// the other's begins, since both write for the same animals and bull.
constexpr int kAnimals = 500;

// ---- bare OO API ----------------------------------------------------------------

// The statements of a mating, as the operations run them.
struct TBareMating {
  // Prepares the statements under the transaction given, which may end afterwards: a prepared
  // statement belongs to the attachment, so Run can execute it in later transactions. Parameters
  // count from 0 in the order of the question marks.
  TBareMating(CheckStatusWrapper& st, IAttachment* att, ITransaction* tra)
      : typeOf(st, att, tra, "SELECT A.TYPEOF FROM ANIMALE A WHERE A.ID = ?"),
        eventOnDate(st, att, tra,
                    "SELECT FIRST 1 GEA1.*\nFROM GETEVENTSBYANIMAL(?, 1, 1, 1, 1, 1, 1) GEA1\n"
                    "WHERE GEA1.DATAEVENT = ?"),
        duplicate(st, att, tra, "SELECT * FROM MONTE\nWHERE IDANIMAL = ?\nAND DATAMONTEI = ?"),
        lastEvent(st, att, tra,
                  "SELECT FIRST 1 GEA1.LASTEVENIMENT\nFROM GETLASTEVENTBYANIMAL(?) GEA1\n"
                  "ORDER BY GEA1.LASTEVENIMENT DESC"),
        numbers(st, att, tra,
                "SELECT MAX(M.NUMARMONTA) AS NUMARMONTA, MAX(M.DATAMONTEI) AS DATAMONTEI\nFROM MONTE M\n"
                "WHERE M.IDANIMAL = ?\nAND M.DATAMONTEI > ?"),
        newId(st, att, tra, "SELECT GEN_ID(MONTE_GEN, 1) AS GENVALUE FROM RDB$DATABASE"),
        insert(
            st, att, tra,
            "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, NUMARMONTA, DATAMONTEI, IDGLOBAL, ISDIRTY, "
            "REC_VERSION)\nVALUES (?, ?, ?, ?, ?, ?, ?, 1, 0)"),
        row(st, att, tra, "SELECT * FROM MONTE WHERE ID = ?"),
        exit(st, att, tra,
             "INSERT INTO IESIRIITEMS_MATERIALSEMINAL(ID, IDMONTA, IDTAUR, CANTITATE) VALUES (?, ?, ?, ?)"),
        dirty(st, att, tra, "EXECUTE PROCEDURE SET_FD_MS_DIRTY(?)") {}

  // Adds one mating or refuses it, and leaves one line in aMemo either way unless a call throws.
  // The checks come before the first write, so a refused animal leaves no row and uses up no
  // generator value. Their order decides which message an animal with several obstacles gets.
  void Run(ITransaction* tra, int aID, TDateTime aDate, int aIDTaur, int aIDOperator, const std::string& aStr,
           std::vector<std::string>& aMemo) {
    const int t = typeOf.Int(0, aID).First(tra) ? typeOf.OutInt(0) : 0;
    if (t < 1 || t > 3) {
      aMemo.push_back("Eroare! " + FormatMsg("Animalul %S nu este de tip \"femela\"!", {aStr}));
      return;
    }
    const std::string data = MessageDate(aDate);
    if (eventOnDate.Int(0, aID).Date(1, aDate).First(tra)) {
      aMemo.push_back("Eroare! " + FormatMsg("Animalul %S are deja un eveniment in data %S!", {aStr, data}));
      return;
    }
    if (duplicate.Int(0, aID).Date(1, aDate).First(tra)) {
      aMemo.push_back("Eroare! " + FormatMsg("Animalul %S are deja o monta in data %S!", {aStr, data}));
      return;
    }
    const TDateTime last = lastEvent.Int(0, aID).First(tra) ? lastEvent.OutDate(0) : 0;
    numbers.Int(0, aID).Date(1, last).First(tra);
    int numar = 1;
    // MAX without GROUP BY gives one row even when no mating matches, so the result of First tells
    // nothing; a null date marks the empty case, and the number stays 1.
    if (!numbers.IsNull(1)) {
      // Dates count in days. The gap is rounded to whole milliseconds first, so that
      // floating-point noise cannot turn 3 days into 2, and the division drops the part day: 284.9
      // days give 284 and the number follows the highest found, 285.0 give 285 and it starts again
      // at 1. The gap runs to the present moment, not to aDate.
      const int days =
          static_cast<int>(std::llround(std::fabs(Now() - numbers.OutDate(1)) * 86400000.0) / 86400000);
      if (days <= 284) numar = numbers.OutInt(0) + 1;
    }
    // Drawn before the insert because the read-back and the exit line need the ID. Generators work
    // outside transactions, so a rollback does not return the values and later runs insert under
    // higher IDs.
    newId.First(tra);
    const int id = newId.OutInt(0);
    insert.Int(0, id).Int(1, aID).Int(2, aIDOperator).Int(3, aIDTaur).Int(4, numar).Date(5, aDate);
    insert.Text(6, GetNewIDGLOBAL()).Exec(tra);
    row.Int(0, id).First(tra);
    exit.Int(0, 0).Int(1, id).Int(2, aIDTaur).Int(3, 1).Exec(tra);
    dirty.Int(0, aIDTaur).Exec(tra);
    aMemo.push_back("Succes! " +
                    FormatMsg("Pentru animalul %S s-a adaugat o monta in data %S!", {aStr, data}));
  }

  TBareStatement typeOf, eventOnDate, duplicate, lastEvent, numbers, newId, insert, row, exit, dirty;
};

ITransaction* StartReadCommitted(CheckStatusWrapper& st, IAttachment* att) {
  IXpbBuilder* tpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
  for (unsigned char tag : {isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait})
    tpb->insertTag(&st, tag);
  ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
  // Freed before the status is checked, so a failed start does not leak the builder.
  tpb->dispose();
  Check(st);
  return tra;
}

// ---- the herd and the operations ---------------------------------------------------

class TNoHooks : public IManyAnimalsHooks {
 public:
  void InsertAfterCalduri(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAfterIntarcare(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAfterMonta(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertInfoLiber(TIB_Transaction&, const TInfoLiberRecord&) override {}
  void UpdateDataTrecere(TIB_Transaction&, int) override {}
  void GetTaurByID(TIB_Transaction&, int, TTaurRecord&) override {}
};

class THerdBench {
 public:
  static THerdBench& Get() {
    static THerdBench bench;
    return bench;
  }
  TdmMain& Module() { return fBench.Module(); }
  const std::string& Database() const { return fBench.Database(); }
  const std::vector<TOperatieLotAnimal>& Animals() const { return fAnimals; }
  int Bull() const { return fBull; }
  int Operator() const { return fOperator; }
  TManyAnimalsOperations& Operations() { return fOperations; }
  static TDateTime Date() { return EncodeDate(2025, 6, 2); }

 private:
  THerdBench()
      : fBench("herd_many_bench"),
        fExits(WindowRegistry()),
        fOperations(Module().ibtrInsertLotAnimal(), Module().ibtrRead(), nullptr, fExits, fHooks) {
    const THerdSummary herd = GenerateHerd(Module().dbSource());
    std::fprintf(stderr, "herd: %d animals, %d bulls, %lld event rows\n", herd.animals, herd.bulls,
                 static_cast<long long>(herd.events));
    fBull = herd.bullIDs.at(0);
    TIB_Transaction tr(&Module().dbSource());
    TIB_Query q;
    q.SetIB_Connection(&Module().dbSource());
    q.SetIB_Transaction(&tr);
    q.SQL().SetText("SELECT MIN(ID) FROM OPERATORI_AUTORIZATI");
    q.Open();
    fOperator = q.Fields()[0].AsInteger();
    q.Close();
    tr.Commit();
    // AddMontaByAnimal is passed no operator, so the session carries it; the bare way gets the
    // same ID as an argument.
    Session().Update([this](TSessionValues& v) { v.idOperatorAuth = fOperator; });
    // Spreads the choice over the herd: 5,000 animals give a step of 10 and the indexes 0, 10 and
    // so on to 4990. With 5,749 the step is 11 and the size test ends the loop at 500. The herd
    // needs at least kAnimals animals.
    const std::size_t step = herd.animalIDs.size() / kAnimals;
    for (std::size_t i = 0; i < herd.animalIDs.size() && fAnimals.size() < kAnimals; i += step)
      fAnimals.push_back({herd.animalIDs[i], herd.animalCodes[i]});
  }

  // Members are built in this order, and it matters: the constructor of fOperations takes
  // transactions out of fBench and is handed fExits and fHooks.
  THerdBenchModule fBench;
  TNoHooks fHooks;
  TStockExits fExits;
  TManyAnimalsOperations fOperations;
  std::vector<TOperatieLotAnimal> fAnimals;
  int fBull = 0, fOperator = 0;
};

// The same lines both ways (checked once, before timing).
std::vector<std::string> OursOnce(TIB_Transaction& tr) {
  THerdBench& h = THerdBench::Get();
  TMemoLines memo;
  tr.StartTransaction();
  for (const auto& a : h.Animals())
    h.Operations().AddMontaByAnimal(tr, a.IDAnimal, THerdBench::Date(), h.Bull(), a.strAnimal, &memo);
  tr.Rollback();
  return memo.Lines();
}

void BM_MatingRun_Operations(benchmark::State& state) {
  THerdBench& h = THerdBench::Get();
  TIB_Transaction tr(&h.Module().dbSource());
  TMemoLines memo;
  for (auto _ : state) {
    memo.Clear();
    tr.StartTransaction();
    for (const auto& a : h.Animals())
      h.Operations().AddMontaByAnimal(tr, a.IDAnimal, THerdBench::Date(), h.Bull(), a.strAnimal, &memo);
    tr.Rollback();
    benchmark::DoNotOptimize(memo.Lines().size());
  }
  state.SetItemsProcessed(state.iterations() * kAnimals);
}

void BM_MatingRun_Bare(benchmark::State& state) {
  THerdBench& h = THerdBench::Get();
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, h.Database());
  {
    ITransaction* prep = StartReadCommitted(st, att);
    TBareMating bare(st, att, prep);
    prep->commit(&st);
    Check(st);
    std::vector<std::string> memo;
    // The benchmark library can call this function several times; the flag keeps the comparison to
    // the first successful one.
    static bool checked = false;
    if (!checked) {
      ITransaction* tra = StartReadCommitted(st, att);
      for (const auto& a : h.Animals())
        bare.Run(tra, a.IDAnimal, THerdBench::Date(), h.Bull(), h.Operator(), a.strAnimal, memo);
      // Ends before OursOnce starts, because a row still held by this transaction could block the
      // other attachment, and both run in the same thread.
      tra->rollback(&st);
      Check(st);
      TIB_Transaction tr(&h.Module().dbSource());
      // The lines carry animal, date and outcome, so equality means that both ways accepted and
      // refused the same animals in the same order.
      if (OursOnce(tr) != memo) throw std::runtime_error("the two ways wrote different lines");
      checked = true;
    }
    for (auto _ : state) {
      memo.clear();
      ITransaction* tra = StartReadCommitted(st, att);
      for (const auto& a : h.Animals())
        bare.Run(tra, a.IDAnimal, THerdBench::Date(), h.Bull(), h.Operator(), a.strAnimal, memo);
      tra->rollback(&st);
      Check(st);
      benchmark::DoNotOptimize(memo.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kAnimals);
  // The block above has ended, so the statements are destroyed before their attachment closes; st
  // goes last because detach still writes to it.
  att->detach(&st);
  st.dispose();
}

BOVARIS_BENCHMARK_WAYS(BM_MatingRun_Bare, BM_MatingRun_Operations, 12);

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  // The herd is made before any timing.
  return RunInterleavedBenchmarks(
      argc, argv, [] { THerdBench::Get(); }, "herd_many_animals_mating", "BM_MatingRun_Operations",
      "BM_MatingRun_Bare");
}
