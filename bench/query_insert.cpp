// Inserting 10,000 rows with parameters in one transaction through
// TUniversalQuery against a bare OO API loop with a prepared statement,
// embedded Firebird. Each run's rows are rolled back outside the timing.
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/query_bench_support.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"

namespace bovaris::bench {

constexpr int kRows = 10000;

void EnsureTables() {
  static bool done = false;
  if (done) return;
  // Both tables have the same columns and start empty. They stay empty between rounds because the
  // inserts are rolled back, which is what lets a round compare its row count with kRows exactly.
  BenchDatabase::Get().Exec({std::string("CREATE TABLE T_INS_BARE (") + kColumns + ")",
                             std::string("CREATE TABLE T_INS_UNI (") + kColumns + ")"});
  done = true;
}

// This and Descr are called inside the timed loops of both ways, so building the strings costs
// both sides the same.
std::string Name(int i) { return "name " + std::to_string(i); }
std::string Descr(int i) { return "a somewhat longer description of row number " + std::to_string(i); }

// One round of the bare way: the seconds of the inserts (the check and the
// rollback are left out); negative when the rows were not all inserted.
double InsertBare(IAttachment* att, CheckStatusWrapper& st) {
  {
    // The clock starts before the transaction and the prepare, so their cost is spread over the
    // 10,000 rows, as it is in the universal way.
    const auto start = std::chrono::steady_clock::now();
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    IStatement* stmt = att->prepare(
        &st, tra, 0,
        "INSERT INTO T_INS_BARE (ID, NAME, QTY, BIG, PRICE, AMOUNT, WHEN_AT, DAY_AT, DESCR, SMALL) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        3, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    IMessageMetadata* meta = stmt->getInputMetadata(&st);
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    unsigned off[10], nul[10];
    // A zero null indicator means the value is present. The row loop reuses this buffer and never
    // touches the indicators, so setting them once holds for all the rows.
    for (unsigned i = 0; i < 10; ++i) {
      off[i] = meta->getOffset(&st, i);
      nul[i] = meta->getNullOffset(&st, i);
      *reinterpret_cast<short*>(&buf[nul[i]]) = 0;
    }
    unsigned char* b = buf.data();
    for (int i = 1; i <= kRows; ++i) {
      const std::string name = Name(i), descr = Descr(i);
      *reinterpret_cast<std::int32_t*>(b + off[0]) = i;
      *reinterpret_cast<unsigned short*>(b + off[1]) = static_cast<unsigned short>(name.size());
      // The copy has no bound of its own and relies on the column being wide enough. The longest
      // name here is "name 10000", 10 bytes.
      std::memcpy(b + off[1] + 2, name.data(), name.size());
      *reinterpret_cast<std::int32_t*>(b + off[2]) = i * 3;
      *reinterpret_cast<std::int64_t*>(b + off[3]) = i * 1000000LL;
      *reinterpret_cast<double*>(b + off[4]) = i * 0.5;
      *reinterpret_cast<std::int64_t*>(b + off[5]) = static_cast<std::int64_t>(i) * 125;  // i * 1.25, scale 2
      // Days are counted from 17 November 1858, which makes 2020-01-01 day 58849, and the time is
      // in ten-thousandths of a second. Row 10000 stays on the first day with a time of
      // 100,000,000, which is 02:46:40. DAY_AT works alike from 57023, 2015-01-01, and row 10000
      // adds 1000 days.
      auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(b + off[6]);
      ts->timestamp_date = 58849 + i / 86400;
      ts->timestamp_time = static_cast<ISC_TIME>((i % 86400) * 10000);
      *reinterpret_cast<ISC_DATE*>(b + off[7]) = 57023 + i % 3000;
      *reinterpret_cast<unsigned short*>(b + off[8]) = static_cast<unsigned short>(descr.size());
      std::memcpy(b + off[8] + 2, descr.data(), descr.size());
      *reinterpret_cast<short*>(b + off[9]) = static_cast<short>(i % 100);
      stmt->execute(&st, tra, meta, b, nullptr, nullptr);
      // Checked after each row, so a failed insert shows up at the row that caused it and is not
      // hidden by the next call.
      Check(st);
    }
    // The time is taken before the clean-up, the count and the rollback, so none of them is
    // included.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool ok = true;
    meta->release();
    stmt->free(&st);
    {
      // The count must run in the inserting transaction, because the rows are not committed and no
      // other transaction would count them.
      IResultSet* rs = att->openCursor(&st, tra, 0, "SELECT COUNT(*) FROM T_INS_BARE", 3, nullptr, nullptr,
                                       nullptr, nullptr, 0);
      Check(st);
      IMessageMetadata* out = rs->getMetadata(&st);
      std::vector<unsigned char> row(out->getMessageLength(&st));
      rs->fetchNext(&st, row.data());
      // COUNT(*) is a 64-bit integer in SQL dialect 3, hence the read as int64.
      if (*reinterpret_cast<std::int64_t*>(&row[out->getOffset(&st, 0)]) != kRows) ok = false;
      out->release();
      rs->close(&st);
    }
    // Leaves the table empty for the next round. If the rows were committed, the next count would
    // be 20,000 and the round would be rejected.
    tra->rollback(&st);
    Check(st);
    return ok ? seconds : -1;
  }
}

// One round through the universal query, timed the same way.
double InsertUniversal(TUniTransaction* read) {
  {
    const auto start = std::chrono::steady_clock::now();
    TUniversalTransaction t(read);
    t.StartTransaction(false);
    {
      // The query sits in its own block, so its destruction falls inside the timed part: the clock
      // is read after the block closes.
      TUniversalQuery q(&t);
      q.SQL().Add("INSERT INTO T_INS_UNI (ID, NAME, QTY, BIG, PRICE, AMOUNT, WHEN_AT, DAY_AT, DESCR, SMALL)");
      q.SQL().Add("VALUES (:ID, :NAME, :QTY, :BIG, :PRICE, :AMOUNT, :WHEN_AT, :DAY_AT, :DESCR, :SMALL)");
      // TDateTime counts in days, so i / 86400.0 adds i seconds and i % 3000 adds whole days. This
      // gives the same values as the day numbers in InsertBare.
      const TDateTime base = EncodeDate(2020, 1, 1), day = EncodeDate(2015, 1, 1);
      for (int i = 1; i <= kRows; ++i) {
        q.ParamByName("ID")->SetAsInteger(i);
        q.ParamByName("NAME")->SetAsString(Name(i));
        q.ParamByName("QTY")->SetAsInteger(i * 3);
        // Passed as a 64-bit variant because the value reaches 10,000,000,000 in the last row,
        // beyond a 32-bit integer.
        q.ParamByName("BIG")->SetAsVariant(TVariant(i * 1000000LL));
        q.ParamByName("PRICE")->SetAsFloat(i * 0.5);
        q.ParamByName("AMOUNT")->SetAsFloat(i * 1.25);
        q.ParamByName("WHEN_AT")->SetAsDateTime(base + i / 86400.0);
        q.ParamByName("DAY_AT")->SetAsDateTime(day + i % 3000);
        q.ParamByName("DESCR")->SetAsString(Descr(i));
        q.ParamByName("SMALL")->SetAsInteger(i % 100);
        q.ExecSQL();
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool ok = true;
    {
      // Uses the same transaction as the inserts, since their rows are still uncommitted. Its
      // block ends before the rollback.
      TUniversalQuery c(&t);
      c.SQL().Add("SELECT COUNT(*) AS N FROM T_INS_UNI");
      c.Open();
      ok = c.FieldByName("N")->GetAsInteger() == kRows;
    }
    t.RollbackTransaction();
    return ok ? seconds : -1;
  }
}

TQueryWays& Ways() {
  static TQueryWays ways(EnsureTables);
  return ways;
}

// Turns the -1 of a failed round into an exception, so it can never enter the timings as a very
// fast run.
double Checked(double seconds) {
  if (seconds < 0) throw std::runtime_error("rows not inserted");
  return seconds;
}

void BM_InsertBare(benchmark::State& state) {
  // The benchmark is registered with UseManualTime, so the reported time is the value returned
  // here and not the whole call with its count and rollback.
  for (auto _ : state) state.SetIterationTime(Checked(InsertBare(Ways().att, Ways().st)));
}

void BM_InsertUniversal(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(Checked(InsertUniversal(Ways().read.get())));
}

BENCHMARK(BM_InsertBare)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_InsertUniversal)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  Ways();  // the tables and the connections are made before any timing
  return RunBenchmarksAndRounds(argc, argv, "query_insert_10k", [](int rounds) {
    // The callbacks return their own seconds, because timing them from outside would add the count
    // and the rollback.
    return RunInterleavedTimed(
        2, rounds, [] { return Checked(InsertBare(Ways().att, Ways().st)); },
        [] { return Checked(InsertUniversal(Ways().read.get())); });
  });
}
