// A list window's grid over 5,000 animals of a fresh farm database: opening
// the query and showing the first screen, and going to the last row, each
// against a bare OO API fetch of the same rows in the same kind of
// transaction (embedded Firebird, offscreen Qt). The window is made once,
// before the timing, as list windows are made once and refreshed. Interleaved
// rounds after a warm-up; the ratio is the median of the per-round ratios.
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "core/database/ib_obj_components.h"
#include "db/fresh_farm_db.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris::bench {
namespace {

constexpr int kAnimals = 5000;
constexpr const char* kList =
    "SELECT ID, TYPEOF, COD_ANIMAL, NUME, MATRICOL, LOT, DATANASTERII, IDRASA, PROCENT_RASA1, OBSERVATII "
    "FROM ANIMALE ORDER BY ID";

class TGridBench {
 public:
  TGridBench() : fDir("grid_bench") {
    fDatabase = testing::FreshFarmDatabase(fDir.Path());
    fConnection.DatabaseName = fDatabase;
    fConnection.Username = "SYSDBA";
    fConnection.Connect();
    TIB_Transaction t(&fConnection);
    TIB_Query q;
    q.SetIB_Connection(&fConnection);
    q.SetIB_Transaction(&t);
    q.SQL().Add("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kAnimals) +
                ") DO BEGIN INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, NUME, MATRICOL, LOT, "
                "DATANASTERII, IDRASA, PROCENT_RASA1, OBSERVATII, IDGLOBAL) VALUES (:I, 0, MOD(:I, 4) + 1, "
                "'RO' || LPAD(:I, 10, '0'), 'Animal ' || :I, 'M' || :I, 'L' || MOD(:I, 7), DATEADD(MOD(:I, "
                "3000) DAY TO DATE '2012-01-01'), 1015, 62.5, 'observatii despre animalul ' || :I, 'BENCH_' "
                "|| :I); I = I + 1; END END");
    t.StartTransaction();
    q.ExecSQL();
    t.Commit();
    CheckStatusWrapper st(Master()->getStatus());
    fAttachment = AttachDatabase(st, fDatabase);
    st.dispose();
  }
  ~TGridBench() {
    FreeWindow();
    CheckStatusWrapper st(Master()->getStatus());
    fAttachment->detach(&st);
    st.dispose();
    fConnection.Disconnect();
  }

  // The bare way: the first `rows` rows (all when 0), each column read.
  int BareFetch(int rows) {
    CheckStatusWrapper st(Master()->getStatus());
    // read only, read committed, as the list window reads
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                        isc_tpb_rec_version};
    ITransaction* tra = fAttachment->startTransaction(&st, sizeof tpb, tpb);
    Check(st);
    IStatement* stmt = fAttachment->prepare(&st, tra, 0, kList, 3, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    IMessageMetadata* meta = stmt->getOutputMetadata(&st);
    const unsigned n = meta->getCount(&st);
    std::vector<unsigned> off(n), nul(n), type(n);
    for (unsigned i = 0; i < n; ++i) {
      off[i] = meta->getOffset(&st, i);
      nul[i] = meta->getNullOffset(&st, i);
      type[i] = meta->getType(&st, i) & ~1u;
    }
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
    Check(st);
    int count = 0;
    std::int64_t sum = 0;
    double fsum = 0;
    std::string text;
    while ((rows == 0 || count < rows) && rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
      const unsigned char* b = buf.data();
      for (unsigned i = 0; i < n; ++i) {
        if (*reinterpret_cast<const short*>(b + nul[i])) continue;
        const unsigned char* p = b + off[i];
        switch (type[i]) {
          case SQL_VARYING:
            text.assign(reinterpret_cast<const char*>(p + 2), *reinterpret_cast<const unsigned short*>(p));
            sum += static_cast<std::int64_t>(text.size());
            break;
          case SQL_LONG:
            sum += *reinterpret_cast<const std::int32_t*>(p);
            break;
          case SQL_SHORT:
            sum += *reinterpret_cast<const short*>(p);
            break;
          case SQL_INT64:
            sum += *reinterpret_cast<const std::int64_t*>(p);
            break;
          case SQL_TYPE_DATE:
            fsum += *reinterpret_cast<const ISC_DATE*>(p);
            break;
          default:
            break;
        }
      }
      ++count;
    }
    Check(st);
    rs->close(&st);
    meta->release();
    stmt->free(&st);
    tra->commit(&st);
    Check(st);
    st.dispose();
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
    return count;
  }

  // Our way: the list window's query opened under its grid, which shows
  // the first screen; with toEnd, the user then goes to the last row
  // (Ctrl+End). The window is made once, as list windows are; each round
  // opens the query in a new transaction and closes it. Returns the rows read.
  int Grid(bool toEnd) {
    if (!fGrid) MakeWindow();
    fQuery->Open();
    fGrid->View()->repaint();
    if (toEnd) {
      QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
      QApplication::sendEvent(fGrid->View(), &end);
      fGrid->View()->repaint();
      if (fGrid->View()->currentIndex().row() != kAnimals - 1)
        throw std::runtime_error("not at the last row");
    }
    const int fetched = fQuery->FetchedRecordCount();
    if (!toEnd) fFirstScreenRows = fetched;
    fQuery->Close();
    fTransaction->Commit();
    return fetched;
  }

  void MakeWindow() {
    fTransaction = std::make_unique<TIB_Transaction>(&fConnection);
    fTransaction->SetReadOnly(true);
    fQuery = std::make_unique<TIB_Query>();
    fQuery->SetIB_Connection(&fConnection);
    fQuery->SetIB_Transaction(fTransaction.get());
    fQuery->SQL().Add(kList);
    fSource = std::make_unique<TDataSource>(fQuery.get());
    fGrid = std::make_unique<TDBGrid>(fSource.get());
    SetupReadOnlyGridView(fGrid.get());
    fGrid->resize(1000, 700);
    fGrid->show();
  }

  void FreeWindow() {
    fGrid.reset();
    fSource.reset();
    fQuery.reset();
    fTransaction.reset();
  }

  int FirstScreenRows() const { return fFirstScreenRows; }

 private:
  testing::TempDir fDir;
  std::string fDatabase;
  TIB_Connection fConnection;
  IAttachment* fAttachment = nullptr;
  int fFirstScreenRows = 0;
  std::unique_ptr<TIB_Transaction> fTransaction;
  std::unique_ptr<TIB_Query> fQuery;
  std::unique_ptr<TDataSource> fSource;
  std::unique_ptr<TDBGrid> fGrid;
};

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris::bench;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
  QApplication app(argc, argv);
  TGridBench bench;
  int rounds = 15;
  if (const char* r = std::getenv("BOVARIS_BENCH_ROUNDS")) rounds = std::max(1, std::atoi(r));
  // the first screen: the rows the grid reads to show it
  bench.Grid(false);
  const int screen = bench.FirstScreenRows();
  const TInterleaved first = RunInterleaved(
      3, rounds, [&] { bench.BareFetch(screen); }, [&] { bench.Grid(false); });
  const TInterleaved end = RunInterleaved(
      3, rounds,
      [&] {
        if (bench.BareFetch(0) != kAnimals) throw std::runtime_error("wrong row count");
      },
      [&] {
        if (bench.Grid(true) != kAnimals) throw std::runtime_error("wrong row count");
      });
  std::printf("first screen: %d rows\n", screen);
  std::printf("time grid_first_screen %.2f ms\n", first.MedianOurs() * 1e3);
  std::printf("time grid_scroll_to_end %.2f ms\n", end.MedianOurs() * 1e3);
  PrintInterleaved("grid_first_screen", first);
  return PrintInterleaved("grid_scroll_to_end", end);
}
