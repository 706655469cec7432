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

// A statement prepared once with one integer parameter, whose row is read
// column by column from the output buffer.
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
    fInOffset = fIn->getOffset(&st, 0);
    fInNull = fIn->getNullOffset(&st, 0);
    fBuf.assign(fOut->getMessageLength(&st), 0);
    const unsigned n = fOut->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
      Column c;
      c.offset = fOut->getOffset(&st, i);
      c.nullOffset = fOut->getNullOffset(&st, i);
      c.type = fOut->getType(&st, i) & ~1u;
      c.scale = fOut->getScale(&st, i);
      fColumns.push_back(c);
      fIndex[fOut->getAlias(&st, i)] = static_cast<int>(i);
    }
    Check(st);
  }
  ~TBareStatement() {
    fIn->release();
    fOut->release();
    fStmt->free(&fSt);
  }
  // Runs with the parameter; true when a row was read.
  bool Run(ITransaction* tra, int aValue) {
    std::memcpy(&fInBuf[fInOffset], &aValue, sizeof aValue);
    *reinterpret_cast<short*>(&fInBuf[fInNull]) = 0;
    IResultSet* rs = fStmt->openCursor(&fSt, tra, fIn, fInBuf.data(), fOut, 0);
    Check(fSt);
    const bool found = rs->fetchNext(&fSt, fBuf.data()) == IStatus::RESULT_OK;
    Check(fSt);
    rs->close(&fSt);
    Check(fSt);
    return found;
  }
  int Index(const char* aName) const { return fIndex.at(aName); }

  bool IsNull(int i) const { return *reinterpret_cast<const short*>(&fBuf[fColumns[i].nullOffset]) != 0; }
  double Float(int i) const {
    if (IsNull(i)) return 0;
    const Column& c = fColumns[static_cast<std::size_t>(i)];
    const unsigned char* p = &fBuf[c.offset];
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
      default:
        throw std::runtime_error("not a number");
    }
    for (int s = c.scale; s < 0; ++s) v /= 10;
    return v;
  }
  int Int(int i) const {
    const double v = Float(i);
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
  }
  std::string Text(int i) const {
    if (IsNull(i)) return std::string();
    const Column& c = fColumns[static_cast<std::size_t>(i)];
    const unsigned char* p = &fBuf[c.offset];
    if (c.type == SQL_VARYING)
      return std::string(reinterpret_cast<const char*>(p + 2), *reinterpret_cast<const unsigned short*>(p));
    throw std::runtime_error("not a text");
  }
  TDateTime Date(int i) const {
    if (IsNull(i)) return 0;
    const Column& c = fColumns[static_cast<std::size_t>(i)];
    const unsigned char* p = &fBuf[c.offset];
    if (c.type == SQL_TYPE_DATE) return static_cast<double>(*reinterpret_cast<const ISC_DATE*>(p) - 15018);
    if (c.type == SQL_TIMESTAMP) {
      const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
      return static_cast<double>(ts->timestamp_date - 15018) + ts->timestamp_time / 864000000.0;
    }
    throw std::runtime_error("not a date");
  }

 private:
  struct Column {
    unsigned offset = 0, nullOffset = 0, type = 0;
    int scale = 0;
  };
  CheckStatusWrapper& fSt;
  IStatement* fStmt = nullptr;
  IMessageMetadata* fIn = nullptr;
  IMessageMetadata* fOut = nullptr;
  std::vector<unsigned char> fInBuf, fBuf;
  unsigned fInOffset = 0, fInNull = 0;
  std::vector<Column> fColumns;
  std::map<std::string, int> fIndex;
};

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
const char kFemaleDetails[] = "SELECT *\nFROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = ?";
const char kMaleDetails[] = "SELECT *\nFROM DETALIIMASCULIAVANSATE WHERE IDANIMAL = ?";

void FillBare(TBareStatement& a, TBareStatement& f, TBareStatement& m, ITransaction* tra, int aID,
              TAnimalRecord& r) {
  r.ID = 0;
  if (!a.Run(tra, aID)) return;
  int i = 0;
  r.ID = a.Int(i++);
  r.IDProprietar = a.Int(i++);
  r.CodAnimalMama = a.Text(i++);
  r.NumeMama = a.Text(i++);
  r.CodAnimalTata = a.Text(i++);
  r.NumeTata = a.Text(i++);
  r.Rasa = a.Text(i++);
  r.IDRasa1 = a.Int(i++);
  r.PROCENT_RASA1 = a.Float(i++);
  r.IDRasa2 = a.Int(i++);
  r.PROCENT_RASA2 = a.Float(i++);
  r.IDRasa3 = a.Int(i++);
  r.PROCENT_RASA3 = a.Float(i++);
  r.IDRasa4 = a.Int(i++);
  r.PROCENT_RASA4 = a.Float(i++);
  r.TYPEOF = a.Int(i++);
  r.Nume = a.Text(i++);
  r.CodAnimal = a.Text(i++);
  r.Matricol = a.Text(i++);
  r.Numar = a.Text(i++);
  r.Lot = a.Text(i++);
  r.DataNasterii = a.Date(i++);
  r.IsActiv = a.IsNull(i);
  r.DataStergere = a.Date(i++);
  r.CauzaStergere = a.Text(i++);
  r.Proprietar = a.Text(i++);
  r.IsProprietarActiv = a.IsNull(i++);
  r.CodExploatatie = a.Text(i++);
  r.IDGLOBAL = a.Text(i++);
  r.Tratamente = a.Text(i++);
  r.Observatii = a.Text(i++);
  r.OtherInfo = a.Text(i++);
  if (r.TYPEOF >= 1 && r.TYPEOF <= 3) {
    if (!f.Run(tra, r.ID)) return;
    r.TYPEOFDETAILS_F = f.Int(f.Index("TYPEOFDETAILS"));
    r.DATAACTUALIZARE_F = f.Date(f.Index("DATAACTUALIZARE"));
    const std::string p = r.TYPEOFDETAILS_F == 1 ? "COP" : "";
    auto col = [&](const char* n) { return f.Index((p + n).c_str()); };
    r.HLINDEX = f.Int(col("HLINDEX"));
    r.HLLAPTE = f.Int(col("HLLAPTE"));
    r.HLPROTEINE = f.Float(col("HLPROTEINE"));
    r.HLPROTEINEPROCENT = f.Float(col("HLPROTEINEPROCENT"));
    r.HLGRASIME = f.Float(col("HLGRASIME"));
    r.HLGRASIMEPROCENT = f.Float(col("HLGRASIMEPROCENT"));
    r.NRLACTATII = f.Int(col("NRLACTATII"));
    r.TOTALLAPTE = f.Int(col("TOTALLAPTE"));
    r.TOTALPROTEINE = f.Float(col("TOTALPROTEINE"));
    r.TOTALPROTEINEPROCENT = f.Float(col("TOTALPROTEINEPROCENT"));
    r.TOTALGRASIME = f.Float(col("TOTALGRASIME"));
    r.TOTALGRASIMEPROCENT = f.Float(col("TOTALGRASIMEPROCENT"));
  } else if (r.TYPEOF == 4) {
    if (!m.Run(tra, r.ID)) return;
    r.PROCENTFECUNDITATE = m.Float(m.Index("PROCENTFECUNDITATE"));
    r.PRODUSIFEMELE = m.Int(m.Index("PRODUSIFEMELE"));
    r.PRODUSIMASCULI = m.Int(m.Index("PRODUSIMASCULI"));
    r.DATAACTUALIZARE_M = m.Date(m.Index("DATAACTUALIZARE"));
  }
}

// ---- the herd and the data module -------------------------------------------------

class THerdBench {
 public:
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
    TAnimalRecord viaModule, bare;
    h.Module().GetAnimalByParam(tr, 1, viaModule, std::to_string(id));
    FillBare(a, f, m, tra, id, bare);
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
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_GetAnimalByParam_Bare(benchmark::State& state) {
  THerdBench& h = THerdBench::Get();
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, h.Database());
  CheckSameRecords(att, st);
  {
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
  att->detach(&st);
  st.dispose();
}

// Every repetition is reported: the ratio pairs repetition k of one way
// with repetition k of the other.
BENCHMARK(BM_GetAnimalByParam_Bare)->Unit(benchmark::kMillisecond)->Repetitions(12);
BENCHMARK(BM_GetAnimalByParam_TdmMain)->Unit(benchmark::kMillisecond)->Repetitions(12);

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  // The repetitions of the two ways take turns, so that a change in the
  // machine's load falls on both alike.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  THerdBench::Get();  // the herd is made before any timing
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return PrintRatio(reporter, "herd_get_animal_by_param", "BM_GetAnimalByParam_TdmMain",
                    "BM_GetAnimalByParam_Bare");
}
