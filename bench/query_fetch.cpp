// Reading 100,000 rows of ten mixed columns through TUniversalQuery against
// a bare OO API fetch loop over the same query, embedded Firebird.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/query_bench_support.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"

namespace bovaris::bench {

// BOVARIS_BENCH_ROWS sets a smaller table (to compare instruction counts
// under callgrind); the ratio line is for the default 100,000 rows.
const int kRows = [] {
  const char* r = std::getenv("BOVARIS_BENCH_ROWS");
  // atoi gives 0 for text that is not a number, so an unset, empty, non-numeric, zero or negative
  // setting falls back to 100000.
  return r && std::atoi(r) > 0 ? std::atoi(r) : 100000;
}();

void EnsureTable() {
  // Guards against creating the table twice in one process. The flag is set last, so if Exec
  // throws, a later call tries again.
  static bool done = false;
  if (done) return;
  BenchDatabase& db = BenchDatabase::Get();
  db.Exec({std::string("CREATE TABLE T_FETCH (") + kColumns + ")"});
  // Row 3000, for example, gets QTY 9000, PRICE 1500, AMOUNT 3750, DAY_AT back at 2015-01-01 and
  // SMALL 0. BIG reaches 100,000,000,000 in row 100,000, which needs a 64-bit read.
  db.Exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kRows) +
           ") DO BEGIN INSERT INTO T_FETCH VALUES (:I, 'name ' || :I, :I * 3, :I * 1000000, :I * 0.5, "
           ":I * 1.25, DATEADD(:I SECOND TO TIMESTAMP '2020-01-01 00:00:00'), DATEADD(MOD(:I, 3000) DAY TO "
           "DATE '2015-01-01'), 'a somewhat longer description of row number ' || :I, MOD(:I, 100)); "
           "I = I + 1; END END"});
  done = true;
}

// One bare read of every row; false when the row count is wrong.
bool FetchBare(IAttachment* att, CheckStatusWrapper& st) {
  const std::string sql = std::string(kSelect) + "T_FETCH";
  {
    // No transaction parameter block is passed, so Firebird applies its default transaction
    // settings.
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    IStatement* stmt = att->prepare(&st, tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    IMessageMetadata* meta = stmt->getOutputMetadata(&st);
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    // The arrays and the loop are fixed at ten, so they must change together with the column list
    // in kSelect. Offsets are looked up once here, which keeps metadata calls out of the row loop.
    unsigned off[10], nul[10];
    for (unsigned i = 0; i < 10; ++i) {
      off[i] = meta->getOffset(&st, i);
      nul[i] = meta->getNullOffset(&st, i);
    }
    IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
    Check(st);
    std::int64_t sum = 0;
    double fsum = 0;
    std::string name, descr;
    int rows = 0;
    // Firebird keeps a separate two-byte indicator for a column, and a nonzero value means null.
    // The value bytes are not to be read in that case.
    auto isNull = [&](int i) { return *reinterpret_cast<short*>(&buf[nul[i]]) != 0; };
    // The loop stops both at the end of the data and on a fetch error, since neither is RESULT_OK.
    // The Check after the loop tells the two apart.
    while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
      const unsigned char* b = buf.data();
      if (!isNull(0)) sum += *reinterpret_cast<const std::int32_t*>(b + off[0]);
      // A VARCHAR arrives as a two-byte length followed by its characters with no terminator, so
      // the text starts at offset 2 and takes its size from the prefix.
      if (!isNull(1))
        name.assign(reinterpret_cast<const char*>(b + off[1] + 2),
                    *reinterpret_cast<const unsigned short*>(b + off[1]));
      if (!isNull(2)) sum += *reinterpret_cast<const std::int32_t*>(b + off[2]);
      if (!isNull(3)) sum += *reinterpret_cast<const std::int64_t*>(b + off[3]);
      if (!isNull(4)) fsum += *reinterpret_cast<const double*>(b + off[4]);
      // AMOUNT comes as an integer with two decimals implied: 1.25 is stored as 125 and divided
      // back here.
      if (!isNull(5)) fsum += static_cast<double>(*reinterpret_cast<const std::int64_t*>(b + off[5])) / 100.0;
      if (!isNull(6)) {
        const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(b + off[6]);
        // Firebird counts days from 17 November 1858 and TDateTime from 30 December 1899, 15018
        // days later. The time part is in ten-thousandths of a second, 864,000,000 to a day, so
        // noon is 432,000,000 and adds 0.5.
        fsum += static_cast<double>(ts->timestamp_date - 15018) + ts->timestamp_time / 864000000.0;
      }
      if (!isNull(7)) fsum += static_cast<double>(*reinterpret_cast<const ISC_DATE*>(b + off[7]) - 15018);
      if (!isNull(8))
        descr.assign(reinterpret_cast<const char*>(b + off[8] + 2),
                     *reinterpret_cast<const unsigned short*>(b + off[8]));
      if (!isNull(9)) sum += *reinterpret_cast<const short*>(b + off[9]);
      ++rows;
    }
    Check(st);
    rs->close(&st);
    // Metadata needs its own release, while close, free and commit give up their interfaces when
    // they succeed.
    meta->release();
    stmt->free(&st);
    tra->commit(&st);
    Check(st);
    // The totals and strings are otherwise unused, so without these calls the optimiser could drop
    // the column reads being measured.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(descr);
    return rows == kRows;
  }
}

// One read of every row through the universal query.
bool FetchUniversal(TUniTransaction* read) {
  {
    std::int64_t sum = 0;
    double fsum = 0;
    std::string name, descr;
    int rows = 0;
    {
      // The query lives in an inner block so that it is destroyed before the transaction commits.
      TUniversalQuery q(read);
      q.SQL().Add(std::string(kSelect) + "T_FETCH");
      q.Open();
      while (!q.Eof()) {
        // Fields are looked up by name for each row, so the lookup is part of the measured cost.
        // The columns and their order match the bare loop.
        sum += q.FieldByName("ID")->GetAsInteger();
        name = q.FieldByName("NAME")->GetAsString();
        sum += q.FieldByName("QTY")->GetAsInteger();
        sum += q.FieldByName("BIG")->GetAsInteger();
        fsum += q.FieldByName("PRICE")->GetAsFloat();
        fsum += q.FieldByName("AMOUNT")->GetAsFloat();
        fsum += q.FieldByName("WHEN_AT")->GetAsDateTime();
        fsum += q.FieldByName("DAY_AT")->GetAsDateTime();
        descr = q.FieldByName("DESCR")->GetAsString();
        sum += q.FieldByName("SMALL")->GetAsInteger();
        ++rows;
        q.Next();
      }
    }
    read->Commit();
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(descr);
    return rows == kRows;
  }
}

TQueryWays& Ways() {
  // Built on the first call, with EnsureTable handed over as the set-up step. Later calls return
  // the same object, so both ways share its connections.
  static TQueryWays ways(EnsureTable);
  return ways;
}

void BM_FetchBare(benchmark::State& state) {
  for (auto _ : state)
    if (!FetchBare(Ways().att, Ways().st)) state.SkipWithError("wrong row count");
}

void BM_FetchUniversal(benchmark::State& state) {
  for (auto _ : state)
    if (!FetchUniversal(Ways().read.get())) state.SkipWithError("wrong row count");
}

BOVARIS_BENCHMARK_WAYS(BM_FetchBare, BM_FetchUniversal, 3);

}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  Ways();  // the table and the connections are made before any timing
  return RunAndPrintRatio(
      argc, argv, "query_fetch_100k",
      [] {
        // There is no benchmark state to mark as failed in these rounds, so a short read is
        // reported by an exception.
        if (!FetchBare(Ways().att, Ways().st)) throw std::runtime_error("wrong row count");
      },
      [] {
        if (!FetchUniversal(Ways().read.get())) throw std::runtime_error("wrong row count");
      });
}
