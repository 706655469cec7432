// Import of 5,000 animals through the import routines (owner found by farm
// code, breed by name, the animal row and its details row, each line under
// its savepoint), against the same statements prepared once and run through
// the bare Firebird OO API. Both ways roll their transaction back, so every
// round starts from the same database.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/exchange/imports.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris::bench {
namespace {

// Sets both the number of records built and the items reported by each way, so the two rates stay
// comparable.
constexpr int kAnimals = 5000;
constexpr int kOwners = 5;

// The import calls back here for the rows it leaves to its host. Only animals are imported, so the
// event hooks do nothing, and the one that matters adds the details row.
class TDetailsHook : public IImportEventHooks {
 public:
  void InsertAfterMonta(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAfterCalduri(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAfterAvort(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAfterIntarcare(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAnimalDetalii(TIB_Transaction& t, int aIDAnimal) override {
    // Must write the same columns as the details statement of the bare way, or the two ways would
    // no longer do equal work.
    herdsql::TStatement(t,
                        "INSERT INTO DETALIIFEMELE (ID, IDANIMAL, IDGLOBAL) VALUES (0, :IDANIMAL, :IDGLOBAL)")
        .Int("IDANIMAL", aIDAnimal)
        .Str("IDGLOBAL", GetNewIDGLOBAL())
        .Exec();
  }

 private:
  herdsql::TStatementCache fStatements;
};

// The farm database and the records shared by both ways. It is built once, on the first call of
// Get, and the records are only read after that.
class TImportBench {
 public:
  static TImportBench& Get() {
    static TImportBench bench;
    return bench;
  }
  TIB_Connection& Connection() { return fFarm.Connection(); }
  const std::string& Database() const { return fFarm.Database(); }
  const std::vector<TInsertAnimalRecord>& Records() const { return fRecords; }

 private:
  TImportBench() : fFarm("herd_import_bench") {
    TIB_Transaction t(&Connection());
    t.StartTransaction();
    for (int o = 0; o < kOwners; ++o)
      herdsql::TStatement(t,
                          "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES "
                          "(GEN_ID(PROPRIETARI_GEN, 1), :D, :C, :G)")
          .Str("D", "Ferma " + std::to_string(o))
          .Str("C", "RO00" + std::to_string(o))
          .Str("G", "BENCH_OWNER_" + std::to_string(o))
          .Exec();
    // The bare way reads through an attachment of its own, so the owners have to be committed
    // before it can see them.
    t.Commit();
    for (int i = 0; i < kAnimals; ++i) {
      TInsertAnimalRecord r;
      char code[16];
      // Gives RO0000100000 to RO0000104999: unique codes of twelve characters, which fit the
      // buffer with their terminator.
      std::snprintf(code, sizeof code, "RO%010d", 100000 + i);
      r.CodAnimal = code;
      r.TypeOfString = "V";
      r.Rasa = "Bruna";
      // Birth dates run over 1500 consecutive days and then repeat, so record 1500 has the same
      // date as record 0.
      r.DataNasterii = EncodeDate(2018, 1, 1) + i % 1500;
      r.NumeAnimal = "Vaca " + std::to_string(i);
      // Cycles through the codes given to the owners above, 1000 animals for each, so every owner
      // lookup finds a row.
      r.CodExploatatie = "RO00" + std::to_string(i % kOwners);
      fRecords.push_back(r);
    }
  }

  TFreshFarmConnection fFarm;
  std::vector<TInsertAnimalRecord> fRecords;
};

void BM_ImportAnimals_Routines(benchmark::State& state) {
  TImportBench& b = TImportBench::Get();
  TDetailsHook hooks;
  TImports imports(hooks, nullptr, 0);
  for (auto _ : state) {
    TIB_Transaction t(&b.Connection());
    t.StartTransaction();
    std::int64_t sum = 0;
    // Each record is copied because the import's new ID is read back from it; the shared list
    // stays as it was for the next round.
    for (TInsertAnimalRecord r : b.Records()) {
      imports.InsertImportAnimal(t, r);
      sum += r.IDAnimal;
    }
    // Part of the measured work, as in the bare way. It removes the rows, but generator values are
    // not rolled back, so IDs keep rising from round to round.
    t.Rollback();
    if (sum <= 0) throw std::runtime_error("no animal imported");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAnimals);
}

// The first column (an integer) of the first row; 0 without a row.
int FirstInt(TBareStatement& aStatement, ITransaction* tra) {
  return aStatement.First(tra) ? aStatement.OutInt(0) : 0;
}

// Statements are prepared once, outside the measured loop, and run in a new transaction each
// round. They can outlive the transaction they were prepared in because Firebird ties them to the
// attachment. The inner block destroys them before the attachment is detached.
void BM_ImportAnimals_Bare(benchmark::State& state) {
  TImportBench& b = TImportBench::Get();
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, b.Database());
  {
    ITransaction* prep = att->startTransaction(&st, 0, nullptr);
    Check(st);
    TBareStatement save(st, att, prep, "SAVEPOINT BOVARIS_IMPORT");
    TBareStatement release(st, att, prep, "RELEASE SAVEPOINT BOVARIS_IMPORT");
    // The cast gives the parameter a type and length of its own instead of one derived from the
    // compared expression.
    TBareStatement owner(
        st, att, prep,
        "SELECT FIRST 1 ID FROM PROPRIETARI WHERE UPPER(TRIM(CODEXPLOATATIE)) = CAST(? AS VARCHAR(1000)) "
        "ORDER BY ID");
    TBareStatement breed(
        st, att, prep,
        "SELECT FIRST 1 ID FROM RASE WHERE UPPER(TRIM(DENUMIRE)) = CAST(? AS VARCHAR(1000)) ORDER BY ID");
    TBareStatement gen(st, att, prep, "SELECT GEN_ID(ANIMALE_GEN, 1) FROM RDB$DATABASE");
    TBareStatement animal(
        st, att, prep,
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, IDRASA1, PROCENT_RASA1, DATANASTERII, TYPEOF, COD_ANIMAL, "
        "MATRICOL, NUME, IDGLOBAL) VALUES (?, ?, ?, 100, ?, ?, ?, ?, ?, ?)");
    TBareStatement details(st, att, prep,
                           "INSERT INTO DETALIIFEMELE (ID, IDANIMAL, IDGLOBAL) VALUES (0, ?, ?)");
    prep->commit(&st);
    Check(st);
    // The same kind of transaction as the routines' (read committed,
    // record versions, wait).
    IXpbBuilder* tpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&st, isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_wait);
    Check(st);
    for (auto _ : state) {
      // The parameter block is filled once and reused for each round's transaction, so it is
      // disposed of only after the loop.
      ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
      Check(st);
      std::int64_t sum = 0;
      for (const TInsertAnimalRecord& r : b.Records()) {
        save.Exec(tra);
        owner.Text(0, r.CodExploatatie);
        const int idOwner = FirstInt(owner, tra);
        // Written in capitals because the statement compares with the upper-cased name; "Bruna" as
        // held in the records would find nothing.
        breed.Text(0, "BRUNA");
        const int idBreed = FirstInt(breed, tra);
        // Fetched before the inserts because both the animal row and its details row need it.
        const int id = FirstInt(gen, tra);
        animal.Int(0, id);
        animal.Int(1, idOwner);
        animal.Int(2, idBreed);
        animal.Date(3, r.DataNasterii);
        animal.Int(4, 1);
        animal.Text(5, r.CodAnimal);
        // The last six characters of the code become MATRICOL: RO0000100007 gives 100007.
        animal.Text(6, r.CodAnimal.substr(r.CodAnimal.size() - 6));
        animal.Text(7, r.NumeAnimal);
        animal.Text(8, GetNewIDGLOBAL());
        animal.Exec(tra);
        details.Int(0, id);
        details.Text(1, GetNewIDGLOBAL());
        details.Exec(tra);
        // Released at the end of each line, so the next one can set the savepoint again under the
        // same name.
        release.Exec(tra);
        sum += id;
      }
      tra->rollback(&st);
      Check(st);
      benchmark::DoNotOptimize(sum);
    }
    tpb->dispose();
  }
  state.SetItemsProcessed(state.iterations() * kAnimals);
  att->detach(&st);
  st.dispose();
}

BOVARIS_BENCHMARK_WAYS(BM_ImportAnimals_Bare, BM_ImportAnimals_Routines, 8);

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  // The benchmarks are named by text, so these strings must follow any renaming of the two
  // functions. The routines come first here and the bare way second, the reverse of the
  // registration above.
  return RunInterleavedBenchmarks(
      argc, argv, [] { TImportBench::Get(); }, "herd_import_animals", "BM_ImportAnimals_Routines",
      "BM_ImportAnimals_Bare");
}
