// The female window on a generated herd (offscreen Qt):
// - stepping the animal register through 200 cows with the female window
//   shown (its last major event, events since it, pregnancy line, texts and
//   the advanced details refreshed at each step, what it posted delivered)
//   against the same refresh statements run bare through the Firebird OO
//   API, prepared once, in one read-only read-committed transaction (as the
//   window reads);
// - saving a mating with semen stocks kept (the mating hook, the post, the
//   straw exit, the bull's card marked and recomputed, the change-over date,
//   the commit) through the mating dialog against the same statements bare,
//   one transaction per mating.
// Interleaved rounds (bare, ours, ...) after a warm-up; "ratio NAME X.XX" is
// the median of the per-round ratios.
#include <firebird/Interface.h>

#include <QApplication>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/text/core_functions.h"
#include "desktop/animals/animals_registration.h"
#include "desktop/animals/events/frm_event_monte.h"
#include "desktop/animals/events/frm_femele.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris::bench {
namespace {

constexpr int kSteps = 200;
constexpr int kMatings = 10;
constexpr int kSaveRounds = 7;

// A SELECT prepared once whose integer parameters are set by position; Run
// keeps a copy of every row, as a dataset does.
class TBareSelect {
 public:
  TBareSelect(CheckStatusWrapper& st, IAttachment* att, ITransaction* tra, const std::string& sql) : fSt(st) {
    fStmt = att->prepare(&st, tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    fIn = fStmt->getInputMetadata(&st);
    fOut = fStmt->getOutputMetadata(&st);
    Check(st);
    fInBuf.assign(fIn->getMessageLength(&st), 0);
    fRow.assign(fOut->getMessageLength(&st), 0);
    for (unsigned i = 0; i < fIn->getCount(&st); ++i) fOffsets.push_back(fIn->getOffset(&st, i));
    Check(st);
  }
  ~TBareSelect() {
    fIn->release();
    fOut->release();
    fStmt->free(&fSt);
  }
  TBareSelect(const TBareSelect&) = delete;
  TBareSelect& operator=(const TBareSelect&) = delete;

  // Every parameter takes aValue (the statements here have one animal parameter).
  int Run(ITransaction* tra, int aValue) {
    for (unsigned o : fOffsets) std::memcpy(&fInBuf[o], &aValue, sizeof aValue);
    IResultSet* rs = fStmt->openCursor(&fSt, tra, fIn, fInBuf.data(), fOut, 0);
    Check(fSt);
    fRows.clear();
    while (rs->fetchNext(&fSt, fRow.data()) == IStatus::RESULT_OK) fRows.push_back(fRow);
    Check(fSt);
    rs->close(&fSt);
    Check(fSt);
    return static_cast<int>(fRows.size());
  }

 private:
  CheckStatusWrapper& fSt;
  IStatement* fStmt = nullptr;
  IMessageMetadata* fIn = nullptr;
  IMessageMetadata* fOut = nullptr;
  std::vector<unsigned char> fInBuf, fRow;
  std::vector<unsigned> fOffsets;
  std::vector<std::vector<unsigned char>> fRows;
};

std::string Positional(std::string aSQL, const std::string& aParam) {
  for (std::size_t p; (p = aSQL.find(":" + aParam)) != std::string::npos;) aSQL.replace(p, aParam.size() + 1, "?");
  return aSQL;
}

// ---- stepping the register -------------------------------------------------------

TInterleaved StepRegister(THerdBenchModule& bench, IAttachment* att, CheckStatusWrapper& st) {
  std::string error;
  auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
  if (!w) throw std::runtime_error("the animal window did not open: " + error);
  w->SetTypeOfAnimal(1);
  w->Refresh();
  TIB_Query& list = w->Data().qMain;
  std::vector<int> ids;
  for (list.First(); !list.Eof() && static_cast<int>(ids.size()) < kSteps; list.Next()) ids.push_back(list.FieldByName("ID").AsInteger());
  if (static_cast<int>(ids.size()) < kSteps) throw std::runtime_error("fewer cows than steps");
  if (!w->frmFemele->isVisible()) throw std::runtime_error("the female window is not shown");
  std::printf("stepping through %d cows of %d listed\n", kSteps, list.RecordCount());

  TfrmFemele& f = *w->frmFemele;
  ITransaction* prep = att->startTransaction(&st, 0, nullptr);
  Check(st);
  TBareSelect details(st, att, prep, Positional(w->Data().qDetaliiBaza.SQL().Text(), "ID"));
  TBareSelect major(st, att, prep, Positional(f.qLastEventMajor.SQL().Text(), "IDANIMAL"));
  TBareSelect events(st, att, prep, Positional(f.qEvents.SQL().Text(), "IDANIMAL"));
  TBareSelect gestanta(st, att, prep, Positional(f.qIsGestanta.SQL().Text(), "IDANIMAL"));
  TBareSelect avansate(st, att, prep, "SELECT * FROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = ?");
  prep->commit(&st);
  Check(st);

  // The same rows both ways (checked once).
  int bareRows = 0, ourRows = 0;
  {
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    Check(st);
    list.First();
    for (int id : ids) {
      bareRows += major.Run(tra, id) + events.Run(tra, id);
      ourRows += f.qLastEventMajor.RecordCount() + f.qEvents.RecordCount();
      if (list.FieldByName("ID").AsInteger() != id) throw std::runtime_error("the list moved elsewhere");
      list.Next();
    }
    tra->commit(&st);
    Check(st);
  }
  if (bareRows != ourRows) throw std::runtime_error("the two ways read different events");
  std::printf("events read per pass: %d\n", ourRows);

  // As the window's reads: one read-only read-committed transaction kept open.
  IXpbBuilder* tpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
  tpb->insertTag(&st, isc_tpb_read);
  tpb->insertTag(&st, isc_tpb_read_committed);
  tpb->insertTag(&st, isc_tpb_rec_version);
  ITransaction* read = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
  tpb->dispose();
  Check(st);
  auto bare = [&] {
    return TimeOnce([&] {
      for (int id : ids) {
        details.Run(read, id);
        major.Run(read, id);
        events.Run(read, id);
        gestanta.Run(read, id);
        avansate.Run(read, id);
      }
    });
  };
  // Each step also delivers what the step posted (the layout requests among
  // it), as the event loop does before the user sees the window. Every posted
  // event is delivered: events left pending pile up in the application's queue,
  // which every later post scans, and the event loop leaves none behind.
  // Painting (timer-driven) is not counted.
  auto ours = [&] {
    list.Last();  // away from the first cow, not timed
    QCoreApplication::sendPostedEvents();
    return TimeOnce([&] {
      list.First();
      QCoreApplication::sendPostedEvents();
      for (int i = 1; i < kSteps; ++i) {
        list.Next();
        QCoreApplication::sendPostedEvents();
      }
    });
  };
  const TInterleaved r = RunInterleavedTimed(2, 11, bare, ours);
  read->commit(&st);
  Check(st);
  delete w;
  (void)bench;
  return r;
}

// ---- a mating save with semen stocks -----------------------------------------------

struct TBareMating {
  TBareMating(CheckStatusWrapper& st, IAttachment* att, ITransaction* tra)
      : lastMonta(st, att, tra,
                  "SELECT FIRST 1 * FROM GETEVENTSBYANIMAL(?, 0, 0, 1, 0, 0, 0) GEA\n"
                  "WHERE GEA.DATAEVENT < ?\nORDER BY GEA.DATAEVENT DESC"),
        confirm(st, att, tra, "UPDATE MONTE SET CONFIRMARE_GESTATIE = ? WHERE ID = ?"),
        typeOf(st, att, tra, "SELECT * \nFROM ANIMALE\nWHERE ID = ?"),
        changeType(st, att, tra, "UPDATE ANIMALE SET TYPEOF = ? WHERE ID = ?"),
        insert(st, att, tra,
               "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, ISDIRTY, IDGLOBAL, NUMARMONTA, IDTAUR, "
               "OBS_TYPEOF, TYPEOF_ANIMAL) VALUES (?, ?, ?, ?, 1, ?, ?, ?, 0, ?) RETURNING ID, IDANIMAL, "
               "IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, CONFIRMARE_GESTATIE, OBS_TYPEOF, OBS_INFO, "
               "DOCUMENT_SERIE, DOCUMENT_NUMBER, TYPEOF_ANIMAL, ISDIRTY, IDGLOBAL, REC_VERSION, INSERT_TIMESTAMP, "
               "UPDATE_TIMESTAMP"),
        exit(st, att, tra,
             "INSERT INTO IESIRIITEMS_MATERIALSEMINAL(ID, IDMONTA, IDTAUR, CANTITATE) VALUES (?, ?, ?, ?)"),
        dirty(st, att, tra, "EXECUTE PROCEDURE SET_FD_MS_DIRTY(?)"),
        recompute(st, att, tra, "EXECUTE PROCEDURE RECOMPUTE_FD_MS(?, ?)"),
        trecere(st, att, tra, "SELECT * FROM RECOMPUTE_DATA_TRECERE(?)") {}

  void Save(ITransaction* tra, int aIDMonta, int aAnimal, int aTaur, TDateTime aDate, const std::string& aGlobal) {
    lastMonta.Int(0, aAnimal).Date(1, aDate);
    if (lastMonta.First(tra) && lastMonta.OutInt(lastMonta.Column("TYPEOFEVENT")) == 1)
      confirm.Text(0, "N").Int(1, lastMonta.OutInt(lastMonta.Column("IDEVENT"))).Exec(tra);
    typeOf.Int(0, aAnimal);
    const int type = typeOf.First(tra) ? typeOf.OutInt(typeOf.Column("TYPEOF")) : 0;
    if (type == 2) changeType.Int(0, 3).Int(1, aAnimal).Exec(tra);
    insert.Int(0, aIDMonta).Int(1, aAnimal).Int(2, 0).Date(3, aDate).Text(4, aGlobal).Int(5, 1).Int(6, aTaur);
    insert.Int(7, type).Exec(tra);
    exit.Int(0, 0).Int(1, aIDMonta).Int(2, aTaur).Int(3, 1).Exec(tra);
    dirty.Int(0, aTaur).Exec(tra);
    dirty.Int(0, aTaur).Exec(tra);
    recompute.Int(0, aTaur).Int(1, 0).Exec(tra);
    trecere.Run(tra, aAnimal);
  }

  TBareStatement lastMonta, confirm, typeOf, changeType, insert, exit, dirty, recompute;
  TBareSelect trecere;
};

TInterleaved SaveMatings(THerdBenchModule& bench, IAttachment* att, CheckStatusWrapper& st) {
  auto options = std::make_shared<TOptionsSnapshot>(*CurrentOptions());
  options->byTag[10020] = "1";  // semen stocks kept
  PublishOptions(options);
  TdmMain& module = bench.Module();
  std::vector<int> cows;
  int taur = 0;
  {
    TIB_Transaction tr(&module.dbSource());
    TIB_Query q;
    q.SetIB_Connection(&module.dbSource());
    q.SetIB_Transaction(&tr);
    q.SQL().SetText("SELECT FIRST " + std::to_string(kMatings) +
                    " ID FROM ANIMALE WHERE TYPEOF = 1 AND DATASTERGERE IS NULL ORDER BY ID DESC");
    for (q.Open(); !q.Eof(); q.Next()) cows.push_back(q.FieldByName("ID").AsInteger());
    q.Close();
    // The bull with the shortest semen history: its card's recomputation (the same both ways) stays short.
    q.SQL().SetText(
        "SELECT FIRST 1 T.ID FROM TAURI T WHERE T.DATASTERGERE IS NULL ORDER BY (SELECT COUNT(*) FROM MONTE M "
        "WHERE M.IDTAUR = T.ID), T.ID");
    q.Open();
    taur = q.FieldByName("ID").AsInteger();
    q.Close();
    tr.Commit();
  }
  ITransaction* prep = att->startTransaction(&st, 0, nullptr);
  Check(st);
  TBareMating bare(st, att, prep);
  TBareStatement gen(st, att, prep, "SELECT GEN_ID(MONTE_GEN, 1) AS GENVALUE FROM RDB$DATABASE");
  prep->commit(&st);
  Check(st);

  // Each round its own day after every generated event: bare on even days, ours on odd ones.
  int round = 0;
  const TDateTime first = EncodeDate(2025, 3, 1);
  auto bareRound = [&] {
    const TDateTime date = first + 2 * round;
    double seconds = 0;
    for (int cow : cows) {
      ITransaction* tra = att->startTransaction(&st, 0, nullptr);
      Check(st);
      gen.First(tra);
      const int id = gen.OutInt(gen.Column("GENVALUE"));
      const std::string global = GetNewIDGLOBAL();
      seconds += TimeOnce([&] {
        bare.Save(tra, id, cow, taur, date, global);
        tra->commit(&st);
        Check(st);
      });
    }
    return seconds;
  };
  auto oursRound = [&] {
    const TDateTime date = first + 2 * round + 1;
    ++round;
    double seconds = 0;
    for (int cow : cows) {
      TfrmEventMonte d;
      d.SetPreselectedTaur(taur);
      d.SetIDAnimal(cow);
      d.Setup(dssInsert, -1);
      d.qLocal.FieldByName("DATAMONTEI").SetAsDateTime(date);
      if (d.SelectedTaurID() != taur) throw std::runtime_error("the bull is not selected");
      seconds += TimeOnce([&] {
        if (!d.Save()) throw std::runtime_error("the mating was not saved");
      });
    }
    return seconds;
  };
  const TInterleaved r = RunInterleavedTimed(1, kSaveRounds, bareRound, oursRound);

  // Both ways stored the same: one mating and one straw per cow and round.
  TIB_Transaction tr(&module.dbSource());
  TIB_Query q;
  q.SetIB_Connection(&module.dbSource());
  q.SetIB_Transaction(&tr);
  q.SQL().SetText(
      "SELECT MOD(DATEDIFF(DAY FROM CAST('2025-03-01' AS DATE) TO M.DATAMONTEI), 2) AS SIDE, COUNT(*) AS N, "
      "SUM(I.CANTITATE) AS PAIETE FROM MONTE M JOIN IESIRIITEMS_MATERIALSEMINAL I ON I.IDMONTA = M.ID "
      "WHERE M.DATAMONTEI >= '2025-03-01' GROUP BY 1 ORDER BY 1");
  q.Open();
  std::vector<int> counts;
  for (; !q.Eof(); q.Next()) {
    counts.push_back(q.FieldByName("N").AsInteger());
    counts.push_back(q.FieldByName("PAIETE").AsInteger());
  }
  q.Close();
  tr.Commit();
  const int expected = kMatings * (1 + kSaveRounds);
  if (counts != std::vector<int>{expected, expected, expected, expected})
    throw std::runtime_error("the two ways stored different matings or straws");
  std::printf("matings saved per side: %d, each with its straw\n", expected);
  return r;
}

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris;
  using namespace bovaris::bench;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
  QApplication app(argc, argv);
  int status = 0;
  try {
    THerdBenchModule bench("herd_female_window");
    THerdGeneratorOptions options;
    options.animals = 3000;
    options.owners = 1;
    const THerdSummary herd = GenerateHerd(bench.Module().dbSource(), options);
    std::fprintf(stderr, "herd: %d animals, %lld event rows\n", herd.animals, static_cast<long long>(herd.events));
    int owner = 0;
    {
      TIB_Transaction tr(&bench.Module().dbSource());
      TIB_Query q;
      q.SetIB_Connection(&bench.Module().dbSource());
      q.SetIB_Transaction(&tr);
      q.SQL().SetText("SELECT FIRST 1 IDPROPRIETAR, COUNT(*) FROM ANIMALE GROUP BY 1 ORDER BY 2 DESC");
      q.Open();
      owner = q.Fields()[0].AsInteger();
      q.Close();
      tr.Commit();
    }
    Session().Update([&](TSessionValues& v) {
      v.idProprietar = owner;
      v.idRole = 1;
    });
    RegisterAnimalWindows();
    CheckStatusWrapper st(Master()->getStatus());
    IAttachment* att = AttachDatabase(st, bench.Database());
    const TInterleaved step = StepRegister(bench, att, st);
    status |= PrintInterleaved("female_window_step", step);
    std::fflush(stdout);
    const TInterleaved save = SaveMatings(bench, att, st);
    att->detach(&st);
    st.dispose();
    status |= PrintInterleaved("mating_save_semen_stock", save);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::printf("ratio female_window_step n/a\nratio mating_save_semen_stock n/a\n");
    return 1;
  }
  return status;
}
