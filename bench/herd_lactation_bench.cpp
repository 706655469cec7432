// The lactation window's data on the generated herd, for the owner with the
// most animals, against the same statements fetched bare:
// - its first screen: the cows with an open lactation, then the first cow's
//   header, lactation and controls;
// - going to a cow in the list: its header, lactation, controls and
//   lactation history;
// and the two-milking control list's save of one control day for every cow
// of that owner with an open lactation (inserts, then each lactation
// recomputed, one transaction) against the same inserts and recomputes
// through the bare API. Interleaved rounds; each ratio is the median of the
// per-round ratios.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/registers/lactation_groups/control_lactatie.h"
#include "desktop/registers/lactation_groups/dm_lactatie.h"

namespace bovaris::bench {
namespace {

// A SELECT with one integer parameter, prepared once; each run fetches every
// row into a copy, as a dataset keeps them.
class TBareFetch {
 public:
  // The transaction is needed only for preparing: the statement outlives it, and Run is given
  // another. The message buffers and the offsets of the one parameter are worked out here once, so
  // a run only copies in its value.
  TBareFetch(CheckStatusWrapper& st, IAttachment* att, ITransaction* tra, const std::string& sql) : fSt(st) {
    fStmt = att->prepare(&st, tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    fIn = fStmt->getInputMetadata(&st);
    fOut = fStmt->getOutputMetadata(&st);
    Check(st);
    fInBuf.assign(fIn->getMessageLength(&st), 0);
    fOutBuf.assign(fOut->getMessageLength(&st), 0);
    fOffset = fIn->getOffset(&st, 0);
    fNullOffset = fIn->getNullOffset(&st, 0);
    Check(st);
  }
  // The statement is freed through the caller's status and attachment, so both must still be
  // there: a TBareFetch has to go before the detach.
  ~TBareFetch() {
    fIn->release();
    fOut->release();
    fStmt->free(&fSt);
  }
  TBareFetch(const TBareFetch&) = delete;
  TBareFetch& operator=(const TBareFetch&) = delete;
  int Run(ITransaction* tra, int aValue, std::vector<std::vector<unsigned char>>& rows) {
    // The value is copied as it stands, sizeof(int) bytes at the parameter's offset, so the
    // parameter has to be described as a 32-bit integer. memcpy works whatever the alignment of
    // that offset.
    std::memcpy(fInBuf.data() + fOffset, &aValue, sizeof aValue);
    const short notNull = 0;
    std::memcpy(fInBuf.data() + fNullOffset, &notNull, sizeof notNull);
    IResultSet* rs = fStmt->openCursor(&fSt, tra, fIn, fInBuf.data(), fOut, 0);
    Check(fSt);
    rows.clear();
    while (rs->fetchNext(&fSt, fOutBuf.data()) == IStatus::RESULT_OK) rows.push_back(fOutBuf);
    // The fetch loop stops both at the end of the rows and on an error; this check tells the two
    // apart.
    Check(fSt);
    rs->close(&fSt);
    Check(fSt);
    return static_cast<int>(rows.size());
  }

 private:
  CheckStatusWrapper& fSt;
  IStatement* fStmt = nullptr;
  IMessageMetadata* fIn = nullptr;
  IMessageMetadata* fOut = nullptr;
  std::vector<unsigned char> fInBuf, fOutBuf;
  unsigned fOffset = 0, fNullOffset = 0;
};

// The statement with its one parameter as a placeholder.
std::string Placeholder(const std::string& aSQL, const std::string& aParam) {
  // The first match of the colon and name is replaced, as plain text: with "ID", "X = :ID" becomes
  // "X = ?". As ":ID" also fits the start of ":IDANIMAL", the name given must be the whole name in
  // the statement.
  std::string sql = aSQL;
  const std::size_t at = sql.find(":" + aParam);
  if (at == std::string::npos) throw std::runtime_error("no parameter " + aParam);
  sql.replace(at, aParam.size() + 1, "?");
  return sql;
}

// The statement with its one parameter written in.
std::string With(const std::string& aSQL, const std::string& aParam, int aValue) {
  std::string sql = aSQL;
  const std::size_t at = sql.find(":" + aParam);
  if (at == std::string::npos) throw std::runtime_error("no parameter " + aParam);
  // The length counts the colon too: for "ID" three characters make way for the number, so ":ID"
  // with 42 becomes "42".
  sql.replace(at, aParam.size() + 1, std::to_string(aValue));
  return sql;
}

int OneInt(TIB_Connection& aConnection, const std::string& aSQL) {
  TIB_Transaction tr(&aConnection);
  TIB_Query q;
  q.SetIB_Connection(&aConnection);
  q.SetIB_Transaction(&tr);
  q.SQL().SetText(aSQL);
  q.Open();
  const int value = q.Eof() ? -1 : q.Fields()[0].AsInteger();
  q.Close();
  tr.Commit();
  return value;
}

void Exec(TIB_Connection& aConnection, const std::string& aSQL) {
  TIB_Transaction tr(&aConnection);
  tr.StartTransaction();
  TIB_Query q;
  q.SetIB_Connection(&aConnection);
  q.SetIB_Transaction(&tr);
  q.SQL().SetText(aSQL);
  q.ExecSQL();
  tr.Commit();
}

int Run() {
  THerdBenchModule bench("herd_lactation_bench");
  TIB_Connection& db = bench.Module().dbSource();
  const THerdSummary herd = GenerateHerd(db);
  const int owner =
      OneInt(db, "SELECT FIRST 1 IDPROPRIETAR FROM ANIMALE GROUP BY IDPROPRIETAR ORDER BY COUNT(*) DESC");
  const int idOperator = OneInt(db, "SELECT FIRST 1 IDOPERATOR FROM LACTATIEDETAILS");
  // Set before the first TdmLactatie opens, because its list is later compared with the bare list
  // of this same owner.
  Session().Update([&](TSessionValues& v) {
    v.idProprietar = owner;
    v.idOperatorAuth = idOperator;
  });
  std::fprintf(stderr, "herd: %d animals; owner %d\n", herd.animals, owner);

  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, bench.Database());
  std::vector<std::vector<unsigned char>> rows, header, lactatie, controls, history;

  // ---- first screen and a cow ----------------------------------------------------
  TdmLactatie probe;
  probe.OpenRefresh(1, 2, -1);
  const int listed = probe.qMain.RecordCount();
  // Read before the loop below moves the list off its first cow.
  const int firstAnimal = probe.GetIDAnimal();
  const int firstLactatie = probe.GetIDLactatie();
  // The cow with the most controls among those with more than one lactation.
  std::string matricol;
  int cowAnimal = -1, cowLactatie = -1, most = 0;
  for (probe.qMain.First(); !probe.qMain.Eof(); probe.qMain.Next()) {
    const int n = probe.qLactatieDetails.RecordCount();
    // The cheap test comes first, so the history is opened only for a cow that beats the best so
    // far. Since most starts at 0, a cow without controls never qualifies, and of equal cows the
    // earlier stays.
    if (n <= most) continue;
    probe.OpenRefreshLactatii();
    if (probe.qLactatii.RecordCount() > 1) {
      // Raised only for a cow that also has a history: one with 9 controls and a single lactation
      // does not shut out a later one with 8 and two lactations.
      most = n;
      matricol = probe.qMain.FieldByName("MATRICOL").AsString();
      cowAnimal = probe.GetIDAnimal();
      cowLactatie = probe.GetIDLactatie();
    }
  }
  if (matricol.empty()) throw std::runtime_error("no cow with controls and a history");
  // The 1 and 2 repeat what OpenRefresh was given and have to change with it.
  const std::string listSQL =
      With(GetLactatieMainSQL(*GetSelectionLines(1), GetOrderByClause("GA", 2)), "IDPROPRIETAR", owner);
  // Taking the texts from the module's own queries keeps both ways on the same statements when
  // those change.
  const std::string headerSQL = probe.qDetaliiBaza.SQL().Text();
  const std::string lactatieSQL = probe.qLactatie.SQL().Text();
  const std::string controlsSQL = probe.qLactatieDetails.SQL().Text();
  const std::string historySQL = probe.qLactatii.SQL().Text();
  std::size_t cowControls = 0, cowHistory = 0;
  {
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    if (FetchAllBare(att, tra, st, listSQL, rows) != listed || listed < 100)
      throw std::runtime_error("the two ways list different cows");
    cowControls =
        static_cast<std::size_t>(FetchAllBare(att, tra, st, With(controlsSQL, "ID", cowLactatie), controls));
    cowHistory = static_cast<std::size_t>(
        FetchAllBare(att, tra, st, With(historySQL, "IDANIMAL", cowAnimal), history));
    tra->commit(&st);
    Check(st);
  }
  std::printf("owner %d: %d cows with an open lactation; cow %s: %zu controls, %zu lactations\n", owner,
              listed, matricol.c_str(), cowControls, cowHistory);

  auto bareFirst = [&] {
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    FetchAllBare(att, tra, st, listSQL, rows);
    // Header and controls both name their parameter ID, but the header's is an animal and the
    // controls' a lactation.
    FetchAllBare(att, tra, st, With(headerSQL, "ID", firstAnimal), header);
    FetchAllBare(att, tra, st, With(lactatieSQL, "IDLACTATIE", firstLactatie), lactatie);
    FetchAllBare(att, tra, st, With(controlsSQL, "ID", firstLactatie), controls);
    tra->commit(&st);
    Check(st);
  };
  auto oursFirst = [&] {
    // A new module is made each round, so its creation is inside the time: RunInterleaved times
    // the whole call, whereas the callbacks of RunInterleavedTimed return their own time.
    TdmLactatie module;
    module.OpenRefresh(1, 2, -1);
    benchmark::DoNotOptimize(module.qMain.RecordCount());
    // Reads the FULLCOD cell of at most 40 rows, fewer when the list is shorter; DoNotOptimize
    // keeps the compiler from dropping the reads.
    for (int r = 1; r <= 40 && r <= listed; ++r)
      benchmark::DoNotOptimize(module.qMain.ValueAt(r, module.qMain.FieldByName("FULLCOD").Field()->Index()));
    benchmark::DoNotOptimize(module.qDetaliiBaza.FieldByName("DATANASTERII_VARSTA").AsString());
  };
  const TInterleaved first = RunInterleaved(2, 15, bareFirst, oursFirst);

  TdmLactatie module;
  module.OpenRefresh(1, 2, -1);
  module.qMain.RecordCount();
  // Declared outside the block because it is printed at the end, while the four statements inside
  // must be freed before the detach.
  TInterleaved cow;
  {
    // The bare statements are prepared once, as the module's queries are.
    ITransaction* cowTra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    TBareFetch headerFetch(st, att, cowTra, Placeholder(headerSQL, "ID"));
    TBareFetch lactatieFetch(st, att, cowTra, Placeholder(lactatieSQL, "IDLACTATIE"));
    TBareFetch controlsFetch(st, att, cowTra, Placeholder(controlsSQL, "ID"));
    TBareFetch historyFetch(st, att, cowTra, Placeholder(historySQL, "IDANIMAL"));
    cowTra->commit(&st);
    Check(st);
    // One read transaction for the whole run, as the module keeps its own.
    ITransaction* readTra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    auto bareCow = [&] {
      return TimeOnce([&] {
        headerFetch.Run(readTra, cowAnimal, header);
        lactatieFetch.Run(readTra, cowLactatie, lactatie);
        controlsFetch.Run(readTra, cowLactatie, controls);
        historyFetch.Run(readTra, cowAnimal, history);
      });
    };
    auto oursCow = [&] {
      // Without this every round after the first would start its search on the cow it looks for.
      module.qMain.First();  // back to the first cow, not timed
      return TimeOnce([&] {
        if (!module.SearchByField(matricol)) throw std::runtime_error("the cow is not found");
        module.OpenRefreshLactatii();
        benchmark::DoNotOptimize(module.qLactatieDetails.RecordCount());
        benchmark::DoNotOptimize(module.qLactatii.RecordCount());
      });
    };
    cow = RunInterleavedTimed(2, 15, bareCow, oursCow);
    readTra->commit(&st);
    Check(st);
  }
  // The last timed round leaves the module on the chosen cow, and the bare way does not move it,
  // so its counts can be checked here.
  if (module.qLactatieDetails.RecordCount() != static_cast<int>(cowControls) ||
      module.qLactatii.RecordCount() != static_cast<int>(cowHistory))
    throw std::runtime_error("the two ways read different rows for the cow");

  // ---- one control day through the two-milking list --------------------------------
  TControlDay day;
  // This number marks the benchmark's rows: cleanUp deletes by it and the final count selects by
  // it.
  day.nrControl = "BENCH";
  day.data = EncodeDate(2025, 1, 10);
  day.idOperator = idOperator;
  {
    TIB_Transaction tr(&db);
    TIB_Query q;
    q.SetIB_Connection(&db);
    q.SetIB_Transaction(&tr);
    q.SQL().SetText(
        "SELECT GA.IDLACTATIEACTIVA FROM GETANIMALELACTATIEBYPROPRIETAR(:IDPROPRIETAR) GA "
        "WHERE GA.IDANIMAL IS NOT NULL AND GA.IDLACTATIEACTIVA > 0 ORDER BY GA.ORDERFIELD");
    q.ParamByName("IDPROPRIETAR").SetAsInteger(owner);
    int k = 0;
    // The milk figures vary with k, so neighbouring cows differ: k = 8 gives "11.5" and "15.25".
    // The cells stand in the order evening, morning, fat and protein per cent, which bareSave
    // relies on.
    for (q.Open(); !q.Eof(); q.Next(), ++k)
      day.rows.push_back(
          {q.Fields()[0].AsInteger(),
           {std::to_string(10 + k % 7) + ".5", std::to_string(12 + k % 5) + ".25", "3.80", "3.30"}});
    q.Close();
    tr.Commit();
  }
  auto cleanUp = [&] { Exec(db, "DELETE FROM LACTATIEDETAILS WHERE NRCONTROL = 'BENCH'"); };
  auto bareSave = [&] {
    // Outside the timed part, so each save starts without the rows of the one before, whichever
    // way wrote them.
    cleanUp();
    return TimeOnce([&] {
      ITransaction* tra = att->startTransaction(&st, 0, nullptr);
      Check(st);
      {
        TBareStatement ins(
            st, att, tra,
            "INSERT INTO LACTATIEDETAILS (IDLACTATIE, IDOPERATOR, NRCONTROL, DATAEVENIMENT, "
            "TIMEEVENIMENT, SEARA, DIMINEATA, PROCENTGRASIME, PROCENTPROTEINE, ISDIRTY, IDGLOBAL) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)");
        TBareStatement recompute(st, att, tra, "EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(?)");
        for (const TControlDayRow& r : day.rows) {
          // Parameters count from 0 in column order; ISDIRTY is the literal 1 and takes none, so
          // IDGLOBAL is number 9 although it is the eleventh column.
          ins.Int(0, r.idLactatie).Int(1, day.idOperator).Text(2, day.nrControl).Date(3, day.data).Null(4);
          ins.Scaled(5, std::stod(r.cells[0])).Scaled(6, std::stod(r.cells[1]));
          ins.Scaled(7, std::stod(r.cells[2])).Scaled(8, std::stod(r.cells[3]));
          ins.Text(9, GetNewIDGLOBAL());
          ins.Exec(tra);
        }
        for (const TControlDayRow& r : day.rows) recompute.Int(0, r.idLactatie).Exec(tra);
      }
      tra->commit(&st);
      Check(st);
    });
  };
  TIB_Transaction ibtrInsert(&db);
  auto oursSave = [&] {
    cleanUp();
    return TimeOnce([&] {
      if (SaveControlDay(ibtrInsert, day) != static_cast<int>(day.rows.size()))
        throw std::runtime_error("not every control was written");
      ibtrInsert.Commit();
    });
  };
  const TInterleaved save = RunInterleavedTimed(1, 9, bareSave, oursSave);
  // cleanUp runs only at the start of a save, so the rows of the last round are still there and
  // the count is that of one day.
  const int saved = OneInt(db, "SELECT COUNT(*) FROM LACTATIEDETAILS WHERE NRCONTROL = 'BENCH'");
  std::printf("control day: %zu cows, %d controls written\n", day.rows.size(), saved);
  if (saved != static_cast<int>(day.rows.size()))
    throw std::runtime_error("the save wrote a different count");
  att->detach(&st);
  st.dispose();

  int status = PrintInterleaved("lactation_window_first_screen", first);
  // Joining with |= prints all three results and keeps a nonzero status from any of them.
  status |= PrintInterleaved("lactation_window_cow", cow);
  status |= PrintInterleaved("control_list_save_day", save);
  return status;
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  try {
    return bovaris::bench::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    // Every ratio keeps its line on standard output even when the run fails, with n/a in place of
    // a number.
    std::printf(
        "ratio lactation_window_first_screen n/a\nratio lactation_window_cow n/a\n"
        "ratio control_list_save_day n/a\n");
    return 1;
  }
}
