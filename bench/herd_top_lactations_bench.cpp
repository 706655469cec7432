// "Calculeaza si Afiseaza Raportul" of the top lactations over every
// lactation of a generated herd (5,000 animals, ten years of events) at day
// 100, through the selection's model, against the same statements prepared
// once and run through the bare Firebird OO API in one transaction: the work
// rows deleted, the lactations read, the control at or before and after the
// day read for each, one row inserted per lactation that takes part. Both
// roll back, so every round starts from the same rows.
#include <firebird/Interface.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/reports/report_environment.h"
#include "desktop/reports/top_lactations.h"

namespace bovaris::bench {
namespace {

// Bound as the second parameter of both control reads and passed to LactationAtDay, so the bare
// way filters and computes for one and the same day.
constexpr int kDay = 100;

// The output columns are read by position: 0 is the animal, 1 the lactation. C1 to C3 add no
// columns, and being left joins they cannot drop a lactation.
const char kLactations[] =
    "SELECT A.ID AS IDANIMAL, L.ID AS IDLACTATIE\nFROM ANIMALE A\nJOIN LACTATIE L ON L.IDANIMAL = A.ID\n"
    "JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR\n"
    "JOIN GETIDPROPRIETARBYIMPUT(0, -1, '-1', 0) GPI ON GPI.IDPROPRIETAR = P.ID\n"
    "LEFT JOIN CLASIFICARE C1 ON C1.ID = P.IDCLASIFICARE1\nLEFT JOIN CLASIFICARE C2 ON C2.ID = P.IDCLASIFICARE2\n"
    "LEFT JOIN CLASIFICARE C3 ON C3.ID = P.IDCLASIFICARE3\nWHERE A.ID IS NOT NULL\nAND A.DATASTERGERE IS NULL";
// ReadBare reads these by index, from LD.ID at 0 to LD.PROCENTGRASIME at 9, so a column added or
// moved here must be moved there too.
const char kControlColumns[] =
    "LD.ID, LD.DAYSELAPSEDPARTIAL, LD.CANTITATELAPTEPARTIAL, LD.CANTITATEPROTEINEPARTIAL, "
    "LD.CANTITATEGRASIMEPARTIAL, LD.PROCENTPROTEINEMEDIU, LD.PROCENTGRASIMEMEDIU, LD.CANTITATE, "
    "LD.PROCENTPROTEINE, LD.PROCENTGRASIME";

// Serves both control statements, because each takes the lactation first and the day second. With
// no matching row it returns nullopt and leaves aID untouched, so the caller's starting value
// stands. aID may be null when the ID is not wanted.
std::optional<TLactationControl> ReadBare(TBareStatement& s, ITransaction* tra, int aLactation, int* aID) {
  if (!s.Int(0, aLactation).Int(1, kDay).First(tra)) return std::nullopt;
  TLactationControl c;
  if (aID) *aID = s.OutInt(0);
  c.daysElapsedPartial = s.OutInt(1);
  c.milkPartial = s.OutNumber(2);
  c.proteinPartial = s.OutNumber(3);
  c.fatPartial = s.OutNumber(4);
  c.proteinPercentAverage = s.OutNumber(5);
  c.fatPercentAverage = s.OutNumber(6);
  c.dailyMilk = s.OutNumber(7);
  c.proteinPercent = s.OutNumber(8);
  c.fatPercent = s.OutNumber(9);
  return c;
}

class TTopBench {
 public:
  // The function-local static generates the herd on the first call only; later calls reuse the
  // same database.
  static TTopBench& Get() {
    static TTopBench b;
    return b;
  }
  TdmMain& Module() { return fBench.Module(); }
  const std::string& Database() const { return fBench.Database(); }

  // Ours: the model's computation; the rows it wrote are rolled back by deleting them.
  double Ours() {
    TTopLactatiiModel model;
    model.Setup(&Module().ibtrRead());
    model.lists.ownerIndex = 0;  // "Toti Proprietarii"
    // Only Compute is timed; the setup before it and the count and delete after it stay outside
    // the measurement.
    const double t = TimeOnce([&] { model.Compute(); });
    // Must run before Clear, which deletes the rows being counted.
    fOursRows = Count();
    Clear();
    return t;
  }

  // Runs the whole computation in one transaction. Preparing the statements is part of the
  // measured time; counting and rolling back are not.
  double Bare(IAttachment* att, CheckStatusWrapper& st) {
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    const double t = TimeOnce([&] {
      // Clears the same operator and type, 1 and 20, that the insert below writes as literals.
      TBareStatement clear(st, att, tra, "DELETE FROM TEMP_TABLE WHERE IDOPERATOR = ? AND TYPEOF = 20");
      clear.Int(0, 1).Exec(tra);
      // Descending order with FIRST 1 gives the latest control up to the day, and the statement
      // after it gives the earliest one past it. With controls at days 40, 95 and 130 and kDay
      // 100, they return 95 and 130.
      TBareStatement before(st, att, tra,
                            std::string("SELECT FIRST 1 ") + kControlColumns +
                                " FROM LACTATIEDETAILS LD WHERE LD.IDLACTATIE = ? AND LD.DAYSELAPSEDPARTIAL <= ? "
                                "ORDER BY LD.DAYSELAPSEDPARTIAL DESC");
      TBareStatement after(st, att, tra,
                           std::string("SELECT FIRST 1 ") + kControlColumns +
                               " FROM LACTATIEDETAILS LD WHERE LD.IDLACTATIE = ? AND LD.DAYSELAPSEDPARTIAL > ? "
                               "ORDER BY LD.DAYSELAPSEDPARTIAL");
      // Parameters 0 to 2 are the integers and 3 to 7 the numerics. GEN_ID is outside transaction
      // control, so the generator keeps advancing although the rows are rolled back.
      TBareStatement insert(st, att, tra,
                            "INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF, INTEGER1, INTEGER2, INTEGER3, NUMERIC1, "
                            "NUMERIC2, NUMERIC3, NUMERIC4, NUMERIC5) VALUES (GEN_ID(TEMP_TABLE_GEN, 1), 1, 20, ?, ?, "
                            "?, ?, ?, ?, ?, ?)");
      IStatement* rows = att->prepare(&st, tra, 0, kLactations, 3, IStatement::PREPARE_PREFETCH_METADATA);
      Check(st);
      IMessageMetadata* meta = rows->getOutputMetadata(&st);
      // Holds one row and is overwritten by each fetch, which is why the two ids are copied out
      // into the list.
      std::vector<unsigned char> buffer(meta->getMessageLength(&st));
      const unsigned offAnimal = meta->getOffset(&st, 0), offLactation = meta->getOffset(&st, 1);
      IResultSet* rs = rows->openCursor(&st, tra, nullptr, nullptr, meta, 0);
      Check(st);
      std::vector<std::pair<int, int>> list;
      while (rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
        int a = 0, l = 0;
        // Copies four bytes from the offset the metadata gives, so both id columns must stay
        // 32-bit integers.
        std::memcpy(&a, buffer.data() + offAnimal, 4);
        std::memcpy(&l, buffer.data() + offLactation, 4);
        list.emplace_back(a, l);
      }
      rs->close(&st);
      meta->release();
      rows->free(&st);
      // Starts only after the cursor is closed, so the control reads and inserts work from the
      // list in memory.
      for (const auto& [animal, lactation] : list) {
        // Stays 0 when there is no control at or before the day; that 0 is then what INTEGER3
        // receives if a value is still computed.
        int controlId = 0;
        const auto b = ReadBare(before, tra, lactation, &controlId);
        const auto a = ReadBare(after, tra, lactation, nullptr);
        // A lactation without a value gets no row, so the row count may be lower than the size of
        // the list.
        if (const auto v = LactationAtDay(kDay, b, a)) {
          insert.Int(0, animal).Int(1, lactation).Int(2, controlId);
          insert.Scaled(3, v->milk).Scaled(4, v->protein).Scaled(5, v->fat).Scaled(6, v->proteinPercent)
              .Scaled(7, v->fatPercent);
          insert.Exec(tra);
        }
      }
    });
    // Counted inside the same transaction, since its uncommitted rows are invisible to others and
    // the rollback removes them.
    fBareRows = CountIn(att, st, tra);
    tra->rollback(&st);
    Check(st);
    return t;
  }
  // Each holds the count of its way's latest round, which main compares once the rounds are over.
  int fOursRows = 0, fBareRows = 0;

 private:
  TTopBench() : fBench("herd_top_lactations_bench") {
    const THerdSummary herd = GenerateHerd(Module().dbSource(), THerdGeneratorOptions{});
    // The controls' days and running totals, as the lactation window keeps them.
    TIB_Transaction tr(&Module().dbSource());
    TIB_Query q;
    q.SetIB_Connection(&Module().dbSource());
    q.SetIB_Transaction(&tr);
    // With no WHERE, every control is updated. The totals come from the control's own quantity: 20
    // gives 600 milk, 18 protein and 24 fat, which agrees with the fixed 3 and 4 percent. A null
    // quantity counts as 0.
    q.SQL().SetText(
        "UPDATE LACTATIEDETAILS LD SET DAYSELAPSEDPARTIAL = (SELECT LD.DATAEVENIMENT - L.DATALACTATIE FROM LACTATIE L "
        "WHERE L.ID = LD.IDLACTATIE), CANTITATELAPTEPARTIAL = COALESCE(LD.CANTITATE, 0) * 30, "
        "CANTITATEPROTEINEPARTIAL = COALESCE(LD.CANTITATE, 0) * 0.9, CANTITATEGRASIMEPARTIAL = "
        "COALESCE(LD.CANTITATE, 0) * 1.2, PROCENTPROTEINEMEDIU = 3, PROCENTGRASIMEMEDIU = 4");
    tr.StartTransaction();
    q.ExecSQL();
    // The commit makes the new values visible to the separate attachment that main opens for the
    // bare way.
    tr.Commit();
    std::fprintf(stderr, "herd: %d animals, %lld event rows\n", herd.animals, static_cast<long long>(herd.events));
  }
  int Count() {
    TIB_Transaction tr(&Module().dbSource());
    TIB_Query q;
    q.SetIB_Connection(&Module().dbSource());
    q.SetIB_Transaction(&tr);
    q.SQL().SetText("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 20");
    q.Open();
    const int n = q.Fields()[0].AsInteger();
    q.Close();
    tr.Commit();
    return n;
  }
  // Same count as Count, but through the caller's transaction, so it sees rows not yet committed.
  int CountIn(IAttachment* att, CheckStatusWrapper& st, ITransaction* tra) {
    TBareStatement c(st, att, tra, "SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 20");
    return c.First(tra) ? c.OutInt(0) : 0;
  }
  // Commits its delete, so the next bare round does not find the model's rows.
  void Clear() {
    TIB_Transaction tr(&Module().dbSource());
    TIB_Query q;
    q.SetIB_Connection(&Module().dbSource());
    q.SetIB_Transaction(&tr);
    q.SQL().SetText("DELETE FROM TEMP_TABLE WHERE TYPEOF = 20");
    tr.StartTransaction();
    q.ExecSQL();
    tr.Commit();
  }
  // Constructed before the constructor's body runs, which already needs Module().
  THerdBenchModule fBench;
};

}  // namespace
}  // namespace bovaris::bench

int main() {
  using namespace bovaris::bench;
  // Comes before the attach, because this call creates and fills the database whose path is used
  // below.
  TTopBench& b = TTopBench::Get();
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, b.Database());
  // Each callback returns its own measured time, which keeps the counting and clean-up out of the
  // ratio.
  const TInterleaved r = RunInterleavedTimed(1, 7, [&] { return b.Bare(att, st); }, [&] { return b.Ours(); });
  std::printf("lactation rows: ours %d, bare %d\n", b.fOursRows, b.fBareRows);
  // Only the counts are compared, not the values. Zero rows also fails, since two empty runs would
  // agree without measuring anything.
  if (b.fOursRows != b.fBareRows || b.fOursRows == 0) {
    std::fprintf(stderr, "the two ways wrote different rows\n");
    return 1;
  }
  att->detach(&st);
  st.dispose();
  return PrintInterleaved("herd_top_lactations_compute", r);
}
