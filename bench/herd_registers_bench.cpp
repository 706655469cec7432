// The registers on the generated herd, against the same work through the
// bare Firebird OO API, in interleaved rounds: the SQL console's
// "SELECT * FROM ANIMALE" to its first screen (one fetch of the grid) and to
// its last row, and "Recalculare STOC" over 300 medicines with closed
// receipts and exits.
#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/registers/nomenclatures/medicamente.h"
#include "desktop/registers/operators/sql_console.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris::bench {
namespace {

// Times three jobs through the program's own classes and through bare calls, and prints one
// comparison per job. The round functions return what TimeOnce measured, so work done before it
// stays out of the figure. The bare rounds use a second attachment, which sees the medicines only
// once they are committed. The select rounds end in a rollback; the bare recompute commits, but it
// derives the stock from document lines and not from the old stock, so a repeated round has the
// same work to do.
constexpr int kMedicines = 300;
// The bare way stops after as many rows as one grid fetch asks for.
constexpr int kFirstScreen = TDataSetModel::kFetchChunk;
const char* const kSelect = "SELECT * FROM ANIMALE";

// Gives each medicine two receipts of 20 and three exits of 7. In date order the stock runs 20,
// 13, 33, 26, 19, so no exit takes more than is there. A document's ID is the medicine's ID with a
// digit appended, 0 and 1 for receipts and 5 to 7 for exits: medicine 100001 has 1000010, 1000011
// and 1000015 to 1000017.
void AddMedicines(TIB_Connection& aConnection) {
  TIB_Transaction t(&aConnection);
  t.StartTransaction();
  for (int m = 1; m <= kMedicines; ++m) {
    const int id = 100000 + m;
    const std::string n = std::to_string(id);
    herdsql::TStatement(t, "INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (:ID, :N, :G)")
        .Int("ID", id)
        .Str("N", "Medicament " + n)
        .Str("G", "BM" + n)
        .Exec();
    // The closing date has to be set, because the stock query in RecomputeBare counts the lines of
    // closed receipts and passes over the rest.
    for (int r = 0; r < 2; ++r) {
      const int doc = id * 10 + r;
      herdsql::TStatement(
          t,
          "INSERT INTO INTRARI_MEDICAMENTE (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL) "
          "VALUES (:ID, 'F', :D, :D2, :G)")
          .Int("ID", doc)
          .Date("D", EncodeDate(2020, 1, 1) + r * 90)
          .DateTime("D2", EncodeDate(2020, 1, 1) + r * 90)
          .Str("G", "BI" + std::to_string(doc))
          .Exec();
      herdsql::TStatement(
          t,
          "INSERT INTO INTRARIITEMS_MEDICAMENTE (ID, IDINTRARE, IDMEDICAMENT, CANTITATE, LOT, IDGLOBAL) "
          "VALUES (:ID, :DOC, :M, 20, 'L', :G)")
          .Int("ID", doc)
          .Int("DOC", doc)
          .Int("M", id)
          .Str("G", "BII" + std::to_string(doc))
          .Exec();
    }
    for (int e = 0; e < 3; ++e) {
      const int doc = id * 10 + 5 + e;
      herdsql::TStatement(t,
                          "INSERT INTO IESIRI_MEDICAMENTE (ID, DATAIESIRE, DATAINCHIDERII, IDGLOBAL) "
                          "VALUES (:ID, :D, :D2, :G)")
          .Int("ID", doc)
          .Date("D", EncodeDate(2020, 2, 1) + e * 60)
          .DateTime("D2", EncodeDate(2020, 2, 1) + e * 60)
          .Str("G", "BE" + std::to_string(doc))
          .Exec();
      herdsql::TStatement(
          t,
          "INSERT INTO IESIRIITEMS_MEDICAMENTE (ID, IDIESIRE, IDMEDICAMENT, CANTITATE, IDGLOBAL) "
          "VALUES (:ID, :DOC, :M, 7, :G)")
          .Int("ID", doc)
          .Int("DOC", doc)
          .Int("M", id)
          .Str("G", "BEI" + std::to_string(doc))
          .Exec();
    }
  }
  t.Commit();
}

// The console's query: opened, then one grid fetch or every row.
double ConsoleRound(TIB_Connection& aConnection, bool aAll) {
  return TimeOnce([&aConnection, aAll] {
    TSqlConsole console(aConnection);
    console.ExecuteSQL(kSelect);
    // Last walks to the final row. The other branch asks just for the rows still missing, as
    // running the query may have fetched some already and the total has to match kFirstScreen.
    if (aAll)
      console.qMain().Last();
    else
      console.qMain().FetchRecords(kFirstScreen - console.qMain().FetchedRecordCount());
    console.RollBack();
  });
}

double BareRound(IAttachment* aAtt, bool aAll) {
  return TimeOnce([aAtt, aAll] {
    CheckStatusWrapper st(Master()->getStatus());
    // An empty parameter block means Firebird's default transaction, a snapshot that can write.
    ITransaction* tra = aAtt->startTransaction(&st, 0, nullptr);
    Check(st);
    IStatement* stmt = aAtt->prepare(&st, tra, 0, kSelect, 3, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    IMessageMetadata* out = stmt->getOutputMetadata(&st);
    Check(st);
    std::vector<unsigned char> buf(out->getMessageLength(&st));
    IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, out, 0);
    Check(st);
    // The count is tested before the fetch, so a first screen costs no fetch beyond kFirstScreen.
    // The status is checked after the loop because an error ends it just as the end of the rows
    // does.
    int rows = 0;
    while ((aAll || rows < kFirstScreen) && rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) ++rows;
    Check(st);
    rs->close(&st);
    out->release();
    stmt->free(&st);
    tra->rollback(&st);
    Check(st);
    st.dispose();
  });
}

// "Recalculare STOC" of the medicines list, as the window runs it.
double RecomputeOurs() {
  // The list is set up and opened before the clock starts; the time covers RecomputeStoc alone.
  TdmMedicamente medicamente;
  medicamente.Filter().isActiv = 0;
  medicamente.OpenRefresh(-1);
  return TimeOnce([&medicamente] { medicamente.RecomputeStoc(); });
}

// The same statements, one committed transaction per medicine.
double RecomputeBare(IAttachment* aAtt) {
  return TimeOnce([aAtt] {
    CheckStatusWrapper st(Master()->getStatus());
    ITransaction* read = aAtt->startTransaction(&st, 0, nullptr);
    Check(st);
    // The IDs are collected first, so that the cursor is closed and its transaction ended before
    // the commits per medicine begin.
    std::vector<int> ids;
    {
      IStatement* stmt = aAtt->prepare(&st, read, 0, "SELECT ID FROM MEDICAMENTE ORDER BY DENUMIRE", 3, 0);
      Check(st);
      IMessageMetadata* out = stmt->getOutputMetadata(&st);
      std::vector<unsigned char> buf(out->getMessageLength(&st));
      const unsigned offset = out->getOffset(&st, 0);
      IResultSet* rs = stmt->openCursor(&st, read, nullptr, nullptr, out, 0);
      Check(st);
      while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
        int id = 0;
        // Copied bytewise because the column lies at an offset in a char buffer. The bytes are
        // taken as an int, so ID has to be an INTEGER column.
        std::memcpy(&id, &buf[offset], sizeof id);
        ids.push_back(id);
      }
      rs->close(&st);
      out->release();
      stmt->free(&st);
    }
    read->commit(&st);
    Check(st);
    for (int id : ids) {
      ITransaction* tra = aAtt->startTransaction(&st, 0, nullptr);
      Check(st);
      // Runs before the sums and in the same transaction, so they see what it changed.
      TBareStatement(st, aAtt, tra, "EXECUTE PROCEDURE RECOMPUTE_MEDICAMENTE_IESIRI(?)").Int(0, id).Exec(tra);
      TBareStatement sums(
          st, aAtt, tra,
          "SELECT (SELECT SUM(I.CANTITATE) FROM INTRARIITEMS_MEDICAMENTE I JOIN INTRARI_MEDICAMENTE D"
          " ON D.ID = I.IDINTRARE WHERE I.IDMEDICAMENT = M.ID AND D.DATAINCHIDERII IS NOT NULL) AS A,"
          " (SELECT SUM(O.CANTITATE) FROM IESIRIITEMS_MEDICAMENTE O WHERE O.IDMEDICAMENT = M.ID) AS B,"
          " (SELECT SUM(V.FAPTIC - V.SCRIPTIC) FROM INVENTARITEMS_MEDICAMENTE V JOIN"
          " INVENTAR_MEDICAMENTE W ON W.ID = V.IDINVENTAR WHERE V.IDMEDICAMENT = M.ID AND"
          " W.DATAINCHIDERII IS NOT NULL) AS C FROM MEDICAMENTE M WHERE M.ID = ?");
      sums.Int(0, id).First(tra);
      // Receipts minus exits plus inventory differences: the lines from AddMedicines give 40 - 21
      // = 19, with no inventory line among them. Receipts and inventories count once closed, while
      // exits are summed without looking at their closing date.
      const double stock = sums.OutNumber(sums.Column("A")) - sums.OutNumber(sums.Column("B")) +
                           sums.OutNumber(sums.Column("C"));
      TBareStatement(st, aAtt, tra, "UPDATE STOCURI_MEDICAMENTE SET STOC = ? WHERE IDMEDICAMENT = ?")
          .Scaled(0, stock)
          .Int(1, id)
          .Exec(tra);
      tra->commit(&st);
      Check(st);
    }
    st.dispose();
  });
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  using namespace bovaris::bench;
  THerdBenchModule herd("herd_registers_bench");
  const THerdSummary summary = GenerateHerd(herd.Module().dbSource());
  AddMedicines(herd.Module().dbSource());
  std::fprintf(stderr, "herd: %d animals, %d medicines\n", summary.animals, kMedicines);
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, herd.Database());
  bovaris::TIB_Connection& connection = herd.Module().dbSource();
  // Or-ing keeps a non-zero result of one comparison through the later ones, which still run, and
  // hands it to the exit code.
  int status = 0;
  status |= PrintInterleaved("registers_console_first_screen",
                             RunInterleavedTimed(
                                 2, 15, [att] { return BareRound(att, false); },
                                 [&connection] { return ConsoleRound(connection, false); }));
  status |= PrintInterleaved("registers_console_last_row",
                             RunInterleavedTimed(
                                 1, 9, [att] { return BareRound(att, true); },
                                 [&connection] { return ConsoleRound(connection, true); }));
  status |= PrintInterleaved("registers_recompute_stoc",
                             RunInterleavedTimed(
                                 1, 7, [att] { return RecomputeBare(att); }, [] { return RecomputeOurs(); }));
  // Closed while herd still exists, since herd is destroyed when main returns.
  att->detach(&st);
  st.dispose();
  return status;
}
