// Full recompute of the semen stock cards of the 40 bulls of a generated
// herd (ten years of matings, a receipt every six months per bull) through
// the stock card routines, against the same procedure call prepared once and
// run through the bare Firebird OO API.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "desktop/herd_data/stocks/stock_cards.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris::bench {
namespace {

// Builds one herd with semen exits and receipts, then times a full recompute of its bulls' cards
// in two ways. The first call of Get creates TStockBench, which commits its rows and from then on
// hands out the connection, the bulls and the database name. The routines work on that connection
// and the bare way on an attachment of its own, which is why the rows must be committed first. A
// timed run handles the bulls in one transaction and commits it, so later runs start from cards
// already computed.
class TStockBench {
 public:
  static TStockBench& Get() {
    static TStockBench bench;
    return bench;
  }
  TIB_Connection& Connection() { return fFarm.Connection(); }
  const std::vector<int>& Bulls() const { return fBulls; }
  const std::string& Database() const { return fFarm.Database(); }

 private:
  TStockBench() : fFarm("herd_stock_bench") {
    const THerdSummary herd = GenerateHerd(Connection());
    fBulls = herd.bullIDs;
    // Semen documents: every mating with a bull takes one straw; each bull
    // gets a closed receipt of 60 straws every six months of the ten years.
    TIB_Transaction t(&Connection());
    t.StartTransaction();
    herdsql::TStatement(t,
                        "INSERT INTO IESIRIITEMS_MATERIALSEMINAL (ID, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) "
                        "SELECT GEN_ID(IESIRIITEMS_MATERIAL_GEN, 1), M.ID, M.IDTAUR, 1, 'B' || M.ID "
                        "FROM MONTE M WHERE M.IDTAUR IS NOT NULL")
        .Exec();
    // Twenty receipts, 182 days apart, run from 1 January 2015 to 20 June 2024 and bring a bull 20
    // times 60, or 1,200 straws. A receipt is shared by the bulls, with one line for each.
    for (int half = 0; half < 20; ++half) {
      // Drawn ahead of the insert, because the lines below refer to the receipt by this ID.
      const int receipt = herdsql::NextId(t, "INTRARI_MATERIALSEMINAL_GEN");
      herdsql::TStatement(
          t,
          "INSERT INTO INTRARI_MATERIALSEMINAL (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL) "
          "VALUES (:ID, :NR, :D, :D2, :G)")
          .Int("ID", receipt)
          .Str("NR", "B" + std::to_string(half))
          .Date("D", EncodeDate(2015, 1, 1) + half * 182)
          .DateTime("D2", EncodeDate(2015, 1, 1) + half * 182)
          .Str("G", "BENCH_R" + std::to_string(half))
          .Exec();
      // One statement serves the bulls of a receipt, with its parameters set again before each
      // Exec. The price rises by 1 per receipt, from 10 to 29, so no two receipts have the same
      // price.
      herdsql::TStatement line(
          t,
          "INSERT INTO INTRARIITEMS_MATERIALSEMINAL (ID, IDINTRARE, IDTAUR, CANTITATE, "
          "PRET_ACHIZITIE, IDGLOBAL) VALUES (GEN_ID(INTRARIITEMS_MATERIAL_GEN, 1), :R, :T, 60, "
          ":P, :G)");
      for (int bull : fBulls)
        line.Int("R", receipt)
            .Int("T", bull)
            .Float("P", 10 + half)
            .Str("G", "BENCH_RI" + std::to_string(half) + "_" + std::to_string(bull))
            .Exec();
    }
    t.Commit();
    std::fprintf(stderr, "herd: %d animals, %d bulls, %lld event rows\n", herd.animals, herd.bulls,
                 static_cast<long long>(herd.events));
  }

  TFreshFarmConnection fFarm;
  std::vector<int> fBulls;
};

// The bull's stock after a full recompute, for the check of both ways.
int Stock(TIB_Transaction& t, int aBull) { return GetStocTaur(t, aBull); }

void BM_RecomputeCards_Routines(benchmark::State& state) {
  TStockBench& b = TStockBench::Get();
  for (auto _ : state) {
    // Creating, starting and committing the transaction belong to the timed part, as they do in
    // the bare way.
    TIB_Transaction t(&b.Connection());
    t.StartTransaction();
    for (int bull : b.Bulls()) RecomputeFD_MaterialSeminal(t, bull, true);
    t.Commit();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(b.Bulls().size()));
}

void BM_RecomputeCards_Bare(benchmark::State& state) {
  TStockBench& b = TStockBench::Get();
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, b.Database());
  {
    // Serves the preparation alone; the prepared statement belongs to the attachment and outlives
    // this transaction.
    ITransaction* prep = att->startTransaction(&st, 0, nullptr);
    Check(st);
    IStatement* stmt = att->prepare(&st, prep, 0, "EXECUTE PROCEDURE RECOMPUTE_FD_MS(?, ?)", 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    Check(st);
    std::vector<unsigned char> buf(in->getMessageLength(&st), 0);
    // The message holds a value and a two-byte null flag per parameter, at offsets taken from the
    // metadata; a flag of 0 means not null. The second value and both flags are the same for every
    // bull, so they are written once and the loop replaces just the bull's ID.
    const unsigned o0 = in->getOffset(&st, 0), n0 = in->getNullOffset(&st, 0);
    const unsigned o1 = in->getOffset(&st, 1), n1 = in->getNullOffset(&st, 1);
    Check(st);
    prep->commit(&st);
    Check(st);
    const int full = 1;
    std::memcpy(&buf[o1], &full, sizeof full);
    *reinterpret_cast<short*>(&buf[n0]) = 0;
    *reinterpret_cast<short*>(&buf[n1]) = 0;
    for (auto _ : state) {
      ITransaction* tra = att->startTransaction(&st, 0, nullptr);
      Check(st);
      for (int bull : b.Bulls()) {
        std::memcpy(&buf[o0], &bull, sizeof bull);
        stmt->execute(&st, tra, in, buf.data(), nullptr, nullptr);
        Check(st);
      }
      tra->commit(&st);
      Check(st);
    }
    // Metadata and statement are given up before the attachment closes, and the status goes last
    // because detach still writes to it.
    in->release();
    stmt->free(&st);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(b.Bulls().size()));
  att->detach(&st);
  st.dispose();
}

BOVARIS_BENCHMARK_WAYS(BM_RecomputeCards_Bare, BM_RecomputeCards_Routines, 8);

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  return RunInterleavedBenchmarks(
      argc, argv,
      [] {
        // Warm-up and a check that the cards carry stock.
        TStockBench& b = TStockBench::Get();
        bovaris::TIB_Transaction t(&b.Connection());
        t.StartTransaction();
        long long total = 0;
        for (int bull : b.Bulls()) {
          bovaris::RecomputeFD_MaterialSeminal(t, bull, true);
          // Read in the transaction that did the recompute, so the new stock is visible before the
          // commit.
          total += Stock(t, bull);
        }
        t.Commit();
        std::fprintf(stderr, "stock of all bulls after the recompute: %lld straws\n", total);
      },
      "herd_stock_cards", "BM_RecomputeCards_Routines", "BM_RecomputeCards_Bare");
}
