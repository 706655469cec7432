// GetAnimalByParam of 1,000 animals of a generated herd (5,000 animals, ten
// years of events) through TdmMain, against the same statements prepared
// once and run 1,000 times through the bare Firebird OO API, reading every
// column into the same record.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"

namespace bovaris::bench {
namespace {

constexpr int kLookups = 1000;

// ---- bare OO API ----------------------------------------------------------------

// The statements of the lookup by ID, as the data module runs them.
const char kAnimalByID[] =
    "SELECT A.ID AS IDANIMAL, A.IDPROPRIETAR, MAMA.COD_ANIMAL AS COD_ANIMAL_MAMA, MAMA.NUME AS NUME_MAMA, "
    "TATA.COD_ANIMAL AS COD_ANIMAL_TATA, TATA.NUME AS NUME_TATA, A.RASA_DENUMIRE,\n"
    "A.IDRASA1, A.PROCENT_RASA1, A.IDRASA2, A.PROCENT_RASA2, A.IDRASA3, A.PROCENT_RASA3, A.IDRASA4, "
    "A.PROCENT_RASA4,\n"
    "A.TYPEOF, A.NUME, A.COD_ANIMAL, A.MATRICOL, A.NUMAR, A.LOT, A.DATANASTERII, A.DATASTERGERE,\n"
    "A.CAUZA_STERGERE, P.DENUMIRE AS PROPRIETARNUME, P.DATASTERGERE AS PROPRIETARDATASTERGERE, "
    "P.CODEXPLOATATIE AS PROPRIETARCODEXPLOATATIE,\nA.IDGLOBAL, A.TRATAMENTE, A.OBSERVATII, A.OTHER_INFO"
    "\nFROM ANIMALE A\n"
    "LEFT JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR\n"
    "LEFT JOIN ANIMALE MAMA ON MAMA.IDGLOBAL = A.IDGLOBAL_MAMA\n"
    "LEFT JOIN ANIMALE TATA ON TATA.IDGLOBAL = A.IDGLOBAL_TATA\n"
    "WHERE A.ID = ?";
// The star leaves the column order to the table or view, so FillBare finds these columns by name,
// unlike those of kAnimalByID.
const char kFemaleDetails[] = "SELECT *\nFROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = ?";
const char kMaleDetails[] = "SELECT *\nFROM DETALIIMASCULIAVANSATE WHERE IDANIMAL = ?";

// r.ID is 0 when no animal is found, and that is the only field reset: a return part-way leaves
// the rest of r as the caller passed it, so a reused record can hold the previous animal's
// details.
void FillBare(TBareStatement& a, TBareStatement& f, TBareStatement& m, ITransaction* tra, int aID,
              TAnimalRecord& r) {
  r.ID = 0;
  if (!a.Int(0, aID).First(tra)) return;
  int i = 0;
  // i walks the select list of kAnimalByID from its first column, so the reads must keep the order
  // of that list; a column added in the middle there needs its line here at the same place.
  r.ID = a.OutInt(i++);
  r.IDProprietar = a.OutInt(i++);
  r.CodAnimalMama = a.OutText(i++);
  r.NumeMama = a.OutText(i++);
  r.CodAnimalTata = a.OutText(i++);
  r.NumeTata = a.OutText(i++);
  r.Rasa = a.OutText(i++);
  r.IDRasa1 = a.OutInt(i++);
  r.PROCENT_RASA1 = a.OutNumber(i++);
  r.IDRasa2 = a.OutInt(i++);
  r.PROCENT_RASA2 = a.OutNumber(i++);
  r.IDRasa3 = a.OutInt(i++);
  r.PROCENT_RASA3 = a.OutNumber(i++);
  r.IDRasa4 = a.OutInt(i++);
  r.PROCENT_RASA4 = a.OutNumber(i++);
  r.TYPEOF = a.OutInt(i++);
  r.Nume = a.OutText(i++);
  r.CodAnimal = a.OutText(i++);
  r.Matricol = a.OutText(i++);
  r.Numar = a.OutText(i++);
  r.Lot = a.OutText(i++);
  r.DataNasterii = a.OutDate(i++);
  // i stays put here, because DATASTERGERE is read twice: as column 22 it is first tested for
  // null, which means an active animal, and then read as the date.
  r.IsActiv = a.IsNull(i);
  r.DataStergere = a.OutDate(i++);
  r.CauzaStergere = a.OutText(i++);
  r.Proprietar = a.OutText(i++);
  // Only the null test is wanted, so this read moves i on. The left join also gives null when no
  // owner row matches, and the flag is then true.
  r.IsProprietarActiv = a.IsNull(i++);
  r.CodExploatatie = a.OutText(i++);
  r.IDGLOBAL = a.OutText(i++);
  r.Tratamente = a.OutText(i++);
  r.Observatii = a.OutText(i++);
  r.OtherInfo = a.OutText(i++);
  // Types 1 to 3 have their details in the female table and 4 in the male one; for another value
  // only the fields above are filled.
  if (r.TYPEOF >= 1 && r.TYPEOF <= 3) {
    if (!f.Int(0, r.ID).First(tra)) return;
    r.TYPEOFDETAILS_F = f.OutInt(f.Column("TYPEOFDETAILS"));
    r.DATAACTUALIZARE_F = f.OutDate(f.Column("DATAACTUALIZARE"));
    // With TYPEOFDETAILS 1 the fields below are read from a second set of columns: col("HLLAPTE")
    // finds COPHLLAPTE, otherwise HLLAPTE.
    const std::string p = r.TYPEOFDETAILS_F == 1 ? "COP" : "";
    auto col = [&](const char* n) { return f.Column((p + n).c_str()); };
    r.HLINDEX = f.OutInt(col("HLINDEX"));
    r.HLLAPTE = f.OutInt(col("HLLAPTE"));
    r.HLPROTEINE = f.OutNumber(col("HLPROTEINE"));
    r.HLPROTEINEPROCENT = f.OutNumber(col("HLPROTEINEPROCENT"));
    r.HLGRASIME = f.OutNumber(col("HLGRASIME"));
    r.HLGRASIMEPROCENT = f.OutNumber(col("HLGRASIMEPROCENT"));
    r.NRLACTATII = f.OutInt(col("NRLACTATII"));
    r.TOTALLAPTE = f.OutInt(col("TOTALLAPTE"));
    r.TOTALPROTEINE = f.OutNumber(col("TOTALPROTEINE"));
    r.TOTALPROTEINEPROCENT = f.OutNumber(col("TOTALPROTEINEPROCENT"));
    r.TOTALGRASIME = f.OutNumber(col("TOTALGRASIME"));
    r.TOTALGRASIMEPROCENT = f.OutNumber(col("TOTALGRASIMEPROCENT"));
  } else if (r.TYPEOF == 4) {
    if (!m.Int(0, r.ID).First(tra)) return;
    r.PROCENTFECUNDITATE = m.OutNumber(m.Column("PROCENTFECUNDITATE"));
    r.PRODUSIFEMELE = m.OutInt(m.Column("PRODUSIFEMELE"));
    r.PRODUSIMASCULI = m.OutInt(m.Column("PRODUSIMASCULI"));
    r.DATAACTUALIZARE_M = m.OutDate(m.Column("DATAACTUALIZARE"));
  }
}

// ---- the herd and the data module -------------------------------------------------

class THerdBench {
 public:
  // The herd is generated inside the first call; later calls return the same object, so both
  // benchmarks look up the same sample.
  static THerdBench& Get() {
    static THerdBench bench;
    return bench;
  }
  TdmMain& Module() { return fBench.Module(); }
  const std::vector<int>& Sample() const { return fSample; }
  const std::string& Database() const { return fBench.Database(); }

 private:
  THerdBench() : fBench("herd_bench") {
    const THerdSummary herd = GenerateHerd(Module().dbSource());
    std::fprintf(stderr, "herd: %d animals, %d bulls, %lld event rows\n", herd.animals, herd.bulls,
                 static_cast<long long>(herd.events));
    // Spreads the sample over the whole herd: with 5,000 animals the step is 5 and the indexes are
    // 0, 5, 10 up to 4,995. The herd must have at least kLookups animals, as the division gives 0
    // below that.
    const std::size_t step = herd.animalIDs.size() / kLookups;
    for (std::size_t i = 0; i < herd.animalIDs.size() && fSample.size() < kLookups; i += step)
      fSample.push_back(herd.animalIDs[i]);
  }

  THerdBenchModule fBench;
  std::vector<int> fSample;
};

// Same result both ways (checked once, before timing).
void CheckSameRecords(IAttachment* att, CheckStatusWrapper& st) {
  THerdBench& h = THerdBench::Get();
  ITransaction* tra = att->startTransaction(&st, 0, nullptr);
  Check(st);
  TBareStatement a(st, att, tra, kAnimalByID), f(st, att, tra, kFemaleDetails), m(st, att, tra, kMaleDetails);
  TIB_Transaction tr(&h.Module().dbSource());
  for (int id : h.Sample()) {
    // New records for every animal, so a field one way left unset cannot pass by holding the last
    // animal's value.
    TAnimalRecord viaModule, bare;
    h.Module().GetAnimalByParam(tr, 1, viaModule, std::to_string(id));
    FillBare(a, f, m, tra, id, bare);
    // The fields compared touch each statement: HLLAPTE comes from the female details,
    // PRODUSIFEMELE from the male ones and the rest from the animal's own row and its joins.
    if (viaModule.ID != id || bare.ID != id || viaModule.CodAnimal != bare.CodAnimal ||
        viaModule.NumeMama != bare.NumeMama || viaModule.HLLAPTE != bare.HLLAPTE ||
        viaModule.PRODUSIFEMELE != bare.PRODUSIFEMELE || viaModule.IsActiv != bare.IsActiv ||
        viaModule.DataNasterii != bare.DataNasterii || viaModule.PROCENT_RASA2 != bare.PROCENT_RASA2)
      throw std::runtime_error("the two ways read different records for animal " + std::to_string(id));
  }
  tr.Commit();
  tra->commit(&st);
  Check(st);
}

void BM_GetAnimalByParam_TdmMain(benchmark::State& state) {
  THerdBench& h = THerdBench::Get();
  TdmMain& module = h.Module();
  TAnimalRecord r;
  for (auto _ : state) {
    TIB_Transaction tr(&module.dbSource());
    std::int64_t sum = 0;
    for (int id : h.Sample()) {
      module.GetAnimalByParam(tr, 1, r, std::to_string(id));
      sum += r.ID + r.HLLAPTE;
    }
    tr.Commit();
    benchmark::DoNotOptimize(sum);
  }
  // An iteration is a pass over the whole sample, so the rate reported is per single lookup.
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_GetAnimalByParam_Bare(benchmark::State& state) {
  THerdBench& h = THerdBench::Get();
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, h.Database());
  CheckSameRecords(att, st);
  {
    // This transaction serves only to prepare; the statements outlive it and run in the
    // transaction each iteration starts. Everything before the loop over state stays out of the
    // time.
    ITransaction* prep = att->startTransaction(&st, 0, nullptr);
    Check(st);
    TBareStatement a(st, att, prep, kAnimalByID), f(st, att, prep, kFemaleDetails),
        m(st, att, prep, kMaleDetails);
    prep->commit(&st);
    Check(st);
    TAnimalRecord r;
    for (auto _ : state) {
      ITransaction* tra = att->startTransaction(&st, 0, nullptr);
      Check(st);
      std::int64_t sum = 0;
      for (int id : h.Sample()) {
        FillBare(a, f, m, tra, id, r);
        sum += r.ID + r.HLLAPTE;
      }
      tra->commit(&st);
      Check(st);
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  // The three statements went with the block above, so none is left when the attachment is closed
  // here.
  att->detach(&st);
  st.dispose();
}

// Every repetition is reported: the ratio pairs repetition k of one way
// with repetition k of the other.
BENCHMARK(BM_GetAnimalByParam_Bare)->Unit(benchmark::kMillisecond)->Repetitions(12);
BENCHMARK(BM_GetAnimalByParam_TdmMain)->Unit(benchmark::kMillisecond)->Repetitions(12);

}  // namespace
}  // namespace bovaris::bench

// The two benchmark names passed as text must match the functions registered above, since the
// ratio is found by them.
int main(int argc, char** argv) {
  using namespace bovaris::bench;
  // The herd is made before any timing.
  return RunInterleavedBenchmarks(
      argc, argv, [] { THerdBench::Get(); }, "herd_get_animal_by_param", "BM_GetAnimalByParam_TdmMain",
      "BM_GetAnimalByParam_Bare");
}
