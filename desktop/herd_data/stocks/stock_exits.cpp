/*
 * Records stock leaving through inseminations and treatments, and removes the exits of deleted
 * treatments. A semen exit is one line plus a dirty mark on the bull's card; a medicine exit is a
 * header and a line tied to the treatment row by IDAATM, with the running stock changed by the
 * same call. Statements come from the shared fStatements and run in the caller's transaction,
 * which is never committed here. Windows are notified after the writes have succeeded, so that
 * notice can precede the caller's commit.
 */
#include "desktop/herd_data/stocks/stock_exits.h"

#include <exception>
#include <string>
#include <vector>

#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/window_registry.h"

namespace bovaris {

namespace {

// Runs the work and puts the general heading in front of a server error. Business refusals already
// carry a text meant for the user and pass unchanged, so their handler has to stand before the
// general one.
template <typename Work>
void WrapServerError(Work&& aWork) {
  try {
    aWork();
  } catch (const eNorvaBusinessException&) {
    throw;
  } catch (const std::exception& e) {
    RaiseError(std::string(kOperatieImposibila) + e.what());
  }
}

// An exit line must move the stock down: a negative or missing quantity is refused.
[[noreturn]] void RefuseQuantity(const std::string& aWhat) {
  throw eNorvaBusinessException("Iesirea nu poate fi salvata: cantitatea de " + aWhat +
                                " este necompletata sau negativa.");
}

}  // namespace

TStockExits::TStockExits(TWindowRegistry& aWindows) : fWindows(aWindows) {}

void TStockExits::InsertIesireItemMS(TIB_Transaction& aTransaction, int aIDTaur, int aIDMonta,
                                     TDateTime /*aDataMontei*/, int aCantitate) {
  // Tested before any statement runs; 0 is accepted.
  if (aCantitate < 0) RefuseQuantity("material seminal");
  WrapServerError([&] {
    TIB_Query& insert = fStatements.Get(
        aTransaction,
        "INSERT INTO IESIRIITEMS_MATERIALSEMINAL(ID, IDMONTA, IDTAUR, CANTITATE) VALUES (:ID, :IDMONTA, "
        ":IDTAUR, :CANTITATE)");
    insert.ParamByName("ID").SetAsInteger(0);
    insert.ParamByName("IDMONTA").SetAsInteger(aIDMonta);
    insert.ParamByName("IDTAUR").SetAsInteger(aIDTaur);
    insert.ParamByName("CANTITATE").SetAsInteger(aCantitate);
    insert.ExecSQL();

    // Same transaction as the insert, so the line and the dirty mark are kept or undone together.
    TIB_Query& dirty = fStatements.Get(aTransaction, "EXECUTE PROCEDURE SET_FD_MS_DIRTY(:AIDTAUR)");
    dirty.ParamByName("AIDTAUR").SetAsInteger(aIDTaur);
    dirty.ExecSQL();
  });
  fWindows.NotifyChanged("TfrmTauri");
}

// Brings the exit of one treatment row in line with its present medicine and quantity: creates it
// the first time, corrects it afterwards. It can be called again after each edit, because the
// earlier quantity is given back before the new one is taken.
void TStockExits::InsertUpdateIesireItemMedicamente(TIB_Transaction& aTransaction, int aIDAATM) {
  // Set at the very end of the work: the early return leaves only the lambda, and without this
  // flag the window would be notified even when nothing was written.
  bool written = false;
  WrapServerError([&] {
    TIB_Query& row = fStatements.Get(aTransaction,
                                     "SELECT AA.DATAEVENT, AATM.IDMEDICAMENT, AATM.CANTITATE\n"
                                     "FROM ANIMALE_AFECTIUNI_TMED AATM\n"
                                     "LEFT JOIN ANIMALE_AFECTIUNI AA ON AA.ID = AATM.IDAA\n"
                                     "WHERE AATM.ID = :ID");
    row.ParamByName("ID").SetAsInteger(aIDAATM);
    row.Open();
    // A treatment row that is gone or names no medicine is no error; it simply has no exit to
    // write.
    if (row.Eof() || row.FieldByName("IDMEDICAMENT").IsNull() ||
        row.FieldByName("IDMEDICAMENT").AsInteger() < 1) {
      row.Close();
      return;
    }
    // The time is dropped, and this one date serves as both the exit date and the closing moment.
    const TDateTime dataIesire = DateOf(row.FieldByName("DATAEVENT").AsDateTime());
    const int idMedicament = row.FieldByName("IDMEDICAMENT").AsInteger();
    // Kept apart from the quantity because a missing one must be refused while 0 is valid. The
    // values are copied before the row is closed.
    const bool missing = row.FieldByName("CANTITATE").IsNull();
    const double cantitate = missing ? 0 : row.FieldByName("CANTITATE").AsFloat();
    row.Close();
    if (missing || cantitate < 0) RefuseQuantity("medicament");

    // IDAATM is the link between treatment and exit; finding a line here decides between insert
    // and update.
    TIB_Query& item = fStatements.Get(aTransaction,
                                      "SELECT ID, IDIESIRE, CANTITATE FROM IESIRIITEMS_MEDICAMENTE\n"
                                      "WHERE IDAATM = :ID");
    item.ParamByName("ID").SetAsInteger(aIDAATM);
    item.Open();
    const bool exists = !item.Eof();
    const int idItem = exists ? item.FieldByName("ID").AsInteger() : 0;
    const int idIesire = exists ? item.FieldByName("IDIESIRE").AsInteger() : 0;
    const double oldCantitate = exists ? item.FieldByName("CANTITATE").AsFloat() : 0;
    item.Close();

    TIB_Query& stoc = fStatements.Get(
        aTransaction, "EXECUTE PROCEDURE INSERTUPDATE_STOCURI_MEDICAMENT(:AIDMEDICAMENT, :ACANTITATE)");
    if (!exists) {
      // The header's ID is drawn first because the line below has to refer to it.
      const int newIesire = GetGeneratorValue(aTransaction, "IESIRI_MEDICAMENTE_GEN", 1);
      TIB_Query& header = fStatements.Get(aTransaction,
                                          "INSERT INTO IESIRI_MEDICAMENTE(ID, DATAIESIRE, NRDOCUMENT, "
                                          "DATAINCHIDERII) VALUES (:ID, :DATAIESIRE, "
                                          ":NRDOCUMENT, :DATAINCHIDERII)");
      header.ParamByName("ID").SetAsInteger(newIesire);
      header.ParamByName("DATAIESIRE").SetAsDateTime(dataIesire);
      header.ParamByName("NRDOCUMENT").SetAsString("");
      // The header is stored already closed, so the check for open medicine documents does not
      // report it.
      header.ParamByName("DATAINCHIDERII").SetAsDateTime(dataIesire);
      header.ExecSQL();
      TIB_Query& line = fStatements.Get(
          aTransaction,
          "INSERT INTO IESIRIITEMS_MEDICAMENTE(ID, IDIESIRE, IDAATM, IDMEDICAMENT, CANTITATE) VALUES (:ID, "
          ":IDIESIRE, :IDAATM, :IDMEDICAMENT, :CANTITATE)");
      line.ParamByName("ID").SetAsInteger(0);
      line.ParamByName("IDIESIRE").SetAsInteger(newIesire);
      line.ParamByName("IDAATM").SetAsInteger(aIDAATM);
      line.ParamByName("IDMEDICAMENT").SetAsInteger(idMedicament);
      line.ParamByName("CANTITATE").SetAsFloat(cantitate);
      line.ExecSQL();
    } else {
      // Gives back what the line took before; the shared code below then takes the new amount.
      // Going from 5 to 8 adds 5 and then -8, a net change of -3.
      stoc.ParamByName("AIDMEDICAMENT").SetAsInteger(idMedicament);
      stoc.ParamByName("ACANTITATE").SetAsFloat(oldCantitate);
      stoc.ExecSQL();
      TIB_Query& header = fStatements.Get(aTransaction,
                                          "UPDATE IESIRI_MEDICAMENTE SET DATAIESIRE = :DATAIESIRE, "
                                          "DATAINCHIDERII = :DATAINCHIDERII WHERE ID = :ID");
      header.ParamByName("DATAIESIRE").SetAsDateTime(dataIesire);
      header.ParamByName("DATAINCHIDERII").SetAsDateTime(dataIesire);
      header.ParamByName("ID").SetAsInteger(idIesire);
      header.ExecSQL();
      TIB_Query& line = fStatements.Get(
          aTransaction, "UPDATE IESIRIITEMS_MEDICAMENTE SET CANTITATE = :CANTITATE WHERE ID = :ID");
      line.ParamByName("CANTITATE").SetAsFloat(cantitate);
      line.ParamByName("ID").SetAsInteger(idItem);
      line.ExecSQL();
    }
    // Common to both paths: a new exit has only this movement, negative because stock leaves.
    stoc.ParamByName("AIDMEDICAMENT").SetAsInteger(idMedicament);
    stoc.ParamByName("ACANTITATE").SetAsFloat(-cantitate);
    stoc.ExecSQL();

    // Last, so that the procedure sees the new line and the changed stock.
    TIB_Query& lots =
        fStatements.Get(aTransaction, "EXECUTE PROCEDURE RECOMPUTE_MEDICAMENTE_IESIRI(:AIDMEDICAMENT)");
    lots.ParamByName("AIDMEDICAMENT").SetAsInteger(idMedicament);
    lots.ExecSQL();
    written = true;
  });
  if (written) fWindows.NotifyChanged("TfrmMedicamente");
}

// Removes the exit lines of the given treatment rows and any header left empty. Medicine IDs are
// appended to aMedicamente without clearing it or dropping duplicates, so the caller learns which
// medicines were touched. No stock procedure is called here, and errors pass through without the
// added heading.
void TStockExits::DeleteIesiriByAATM(TIB_Transaction& aTransaction, const std::vector<int>& aIDAATM,
                                     std::vector<int>& aMedicamente) {
  for (const int idAATM : aIDAATM) {
    TIB_Query& items = fStatements.Get(aTransaction,
                                       "SELECT ID, IDIESIRE, IDMEDICAMENT FROM IESIRIITEMS_MEDICAMENTE\n"
                                       "WHERE IDAATM = :ID");
    items.ParamByName("ID").SetAsInteger(idAATM);
    items.Open();
    // Collected before the delete, since the lines are the only link from a treatment to its
    // header.
    std::vector<int> iesiri;
    for (; !items.Eof(); items.Next()) {
      iesiri.push_back(items.FieldByName("IDIESIRE").AsInteger());
      aMedicamente.push_back(items.FieldByName("IDMEDICAMENT").AsInteger());
    }
    items.Close();
    if (iesiri.empty()) continue;
    TIB_Query& deleteItems =
        fStatements.Get(aTransaction, "DELETE FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM = :ID");
    deleteItems.ParamByName("ID").SetAsInteger(idAATM);
    deleteItems.ExecSQL();
    for (const int idIesire : iesiri) {
      // A header that still has lines from another treatment stays. If the same header was
      // collected twice, the second delete simply matches no row.
      TIB_Query& deleteHeader = fStatements.Get(
          aTransaction,
          "DELETE FROM IESIRI_MEDICAMENTE I WHERE I.ID = :ID\n"
          "AND NOT EXISTS (SELECT 1 FROM IESIRIITEMS_MEDICAMENTE II WHERE II.IDIESIRE = I.ID)");
      deleteHeader.ParamByName("ID").SetAsInteger(idIesire);
      deleteHeader.ExecSQL();
    }
  }
}

}  // namespace bovaris
