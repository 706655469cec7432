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
#include "core/text/core_functions.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/imports.h"
#include "desktop/herd_data/stock_cards_sql.h"

namespace bovaris::bench {
namespace {

constexpr int kAnimals = 5000;
constexpr int kOwners = 5;

class TDetailsHook : public IImportEventHooks {
 public:
  void InsertAfterMonta(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAfterCalduri(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAfterAvort(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAfterIntarcare(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&) override {}
  void InsertAnimalDetalii(TIB_Transaction& t, int aIDAnimal) override {
    herdsql::TStatement(t,
                        "INSERT INTO DETALIIFEMELE (ID, IDANIMAL, IDGLOBAL) VALUES (0, :IDANIMAL, :IDGLOBAL)")
        .Int("IDANIMAL", aIDAnimal)
        .Str("IDGLOBAL", GetNewIDGLOBAL())
        .Exec();
  }

 private:
  herdsql::TStatementCache fStatements;
};

class TImportBench {
 public:
  static TImportBench& Get() {
    static TImportBench bench;
    return bench;
  }
  TIB_Connection& Connection() { return fDb; }
  const std::string& Database() const { return fDatabase; }
  const std::vector<TInsertAnimalRecord>& Records() const { return fRecords; }

 private:
  TImportBench() : fRoot("herd_import_bench") {
    ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
    fDatabase = testing::FreshFarmDatabase(fRoot.Path());
    fDb.Path = fDatabase;
    fDb.Username = "SYSDBA";
    fDb.Password = "masterkey";
    fDb.Connect();
    TIB_Transaction t(&fDb);
    t.StartTransaction();
    for (int o = 0; o < kOwners; ++o)
      herdsql::TStatement(t,
                          "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES "
                          "(GEN_ID(PROPRIETARI_GEN, 1), :D, :C, :G)")
          .Str("D", "Ferma " + std::to_string(o))
          .Str("C", "RO00" + std::to_string(o))
          .Str("G", "BENCH_OWNER_" + std::to_string(o))
          .Exec();
    t.Commit();
    for (int i = 0; i < kAnimals; ++i) {
      TInsertAnimalRecord r;
      char code[16];
      std::snprintf(code, sizeof code, "RO%010d", 100000 + i);
      r.CodAnimal = code;
      r.TypeOfString = "V";
      r.Rasa = "Bruna";
      r.DataNasterii = EncodeDate(2018, 1, 1) + i % 1500;
      r.NumeAnimal = "Vaca " + std::to_string(i);
      r.CodExploatatie = "RO00" + std::to_string(i % kOwners);
      fRecords.push_back(r);
    }
  }

  testing::TempDir fRoot;
  std::string fDatabase;
  TIB_Connection fDb;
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
    for (TInsertAnimalRecord r : b.Records()) {
      imports.InsertImportAnimal(t, r);
      sum += r.IDAnimal;
    }
    t.Rollback();
    if (sum <= 0) throw std::runtime_error("no animal imported");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAnimals);
}

// A statement prepared once; parameters set by position.
class TBare {
 public:
  TBare(CheckStatusWrapper& st, IAttachment* att, ITransaction* tra, const char* sql) : fSt(st) {
    fStmt = att->prepare(&st, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    fIn = fStmt->getInputMetadata(&st);
    fOut = fStmt->getOutputMetadata(&st);
    Check(st);
    fInBuf.assign(fIn->getMessageLength(&st), 0);
    fOutBuf.assign(fOut->getMessageLength(&st), 0);
    Check(st);
  }
  ~TBare() {
    fIn->release();
    fOut->release();
    fStmt->free(&fSt);
  }
  void Int(unsigned i, int v) {
    std::memcpy(&fInBuf[fIn->getOffset(&fSt, i)], &v, sizeof v);
    *reinterpret_cast<short*>(&fInBuf[fIn->getNullOffset(&fSt, i)]) = 0;
  }
  void Text(unsigned i, const std::string& v) {
    const unsigned len = fIn->getLength(&fSt, i);
    unsigned char* p = &fInBuf[fIn->getOffset(&fSt, i)];
    const unsigned short n = static_cast<unsigned short>(std::min<std::size_t>(v.size(), len));
    std::memcpy(p, &n, 2);
    std::memcpy(p + 2, v.data(), n);
    *reinterpret_cast<short*>(&fInBuf[fIn->getNullOffset(&fSt, i)]) = 0;
  }
  void Date(unsigned i, TDateTime d) {
    const ISC_DATE v = static_cast<ISC_DATE>(d) + 15018;
    std::memcpy(&fInBuf[fIn->getOffset(&fSt, i)], &v, sizeof v);
    *reinterpret_cast<short*>(&fInBuf[fIn->getNullOffset(&fSt, i)]) = 0;
  }
  void Exec(ITransaction* tra) {
    fStmt->execute(&fSt, tra, fIn, fInBuf.data(), nullptr, nullptr);
    Check(fSt);
  }
  // The first column (an integer) of the first row; 0 without a row.
  int SelectInt(ITransaction* tra) {
    IResultSet* rs = fStmt->openCursor(&fSt, tra, fIn, fInBuf.data(), fOut, 0);
    Check(fSt);
    int v = 0;
    if (rs->fetchNext(&fSt, fOutBuf.data()) == IStatus::RESULT_OK) {
      const unsigned char* p = &fOutBuf[fOut->getOffset(&fSt, 0)];
      if ((fOut->getType(&fSt, 0) & ~1u) == SQL_INT64)
        v = static_cast<int>(*reinterpret_cast<const std::int64_t*>(p));
      else
        v = *reinterpret_cast<const int*>(p);
    }
    Check(fSt);
    rs->close(&fSt);
    Check(fSt);
    return v;
  }

 private:
  CheckStatusWrapper& fSt;
  IStatement* fStmt = nullptr;
  IMessageMetadata* fIn = nullptr;
  IMessageMetadata* fOut = nullptr;
  std::vector<unsigned char> fInBuf, fOutBuf;
};

void BM_ImportAnimals_Bare(benchmark::State& state) {
  TImportBench& b = TImportBench::Get();
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, b.Database());
  {
    ITransaction* prep = att->startTransaction(&st, 0, nullptr);
    Check(st);
    TBare save(st, att, prep, "SAVEPOINT BOVARIS_IMPORT");
    TBare release(st, att, prep, "RELEASE SAVEPOINT BOVARIS_IMPORT");
    TBare owner(
        st, att, prep,
        "SELECT FIRST 1 ID FROM PROPRIETARI WHERE UPPER(TRIM(CODEXPLOATATIE)) = CAST(? AS VARCHAR(1000)) "
        "ORDER BY ID");
    TBare breed(
        st, att, prep,
        "SELECT FIRST 1 ID FROM RASE WHERE UPPER(TRIM(DENUMIRE)) = CAST(? AS VARCHAR(1000)) ORDER BY ID");
    TBare gen(st, att, prep, "SELECT GEN_ID(ANIMALE_GEN, 1) FROM RDB$DATABASE");
    TBare animal(
        st, att, prep,
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, IDRASA1, PROCENT_RASA1, DATANASTERII, TYPEOF, COD_ANIMAL, "
        "MATRICOL, NUME, IDGLOBAL) VALUES (?, ?, ?, 100, ?, ?, ?, ?, ?, ?)");
    TBare details(st, att, prep, "INSERT INTO DETALIIFEMELE (ID, IDANIMAL, IDGLOBAL) VALUES (0, ?, ?)");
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
      ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
      Check(st);
      std::int64_t sum = 0;
      for (const TInsertAnimalRecord& r : b.Records()) {
        save.Exec(tra);
        owner.Text(0, r.CodExploatatie);
        const int idOwner = owner.SelectInt(tra);
        breed.Text(0, "BRUNA");
        const int idBreed = breed.SelectInt(tra);
        const int id = gen.SelectInt(tra);
        animal.Int(0, id);
        animal.Int(1, idOwner);
        animal.Int(2, idBreed);
        animal.Date(3, r.DataNasterii);
        animal.Int(4, 1);
        animal.Text(5, r.CodAnimal);
        animal.Text(6, r.CodAnimal.substr(r.CodAnimal.size() - 6));
        animal.Text(7, r.NumeAnimal);
        animal.Text(8, GetNewIDGLOBAL());
        animal.Exec(tra);
        details.Int(0, id);
        details.Text(1, GetNewIDGLOBAL());
        details.Exec(tra);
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

BENCHMARK(BM_ImportAnimals_Bare)->Unit(benchmark::kMillisecond)->Repetitions(8)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportAnimals_Routines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  TImportBench::Get();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return PrintRatio(reporter, "herd_import_animals", "BM_ImportAnimals_Routines", "BM_ImportAnimals_Bare");
}
