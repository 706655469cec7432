/*
 * Carries out one operation on a list of selected animals: heat, weaning, mating, its
 * confirmation, register exit, lot change or bull association. The selection lives in
 * LOT_OPERATIONS_ANIMALE and is committed on its own transaction, while the operations write
 * through the transaction passed to them and leave the commit to the caller. TManyAnimalsRun reads
 * the selection, calls the operation for each animal and commits the work as a unit. A refusal is
 * a message line and a normal return, so the run goes on; an exception cancels it for the whole
 * selection. Follow-up work goes to the hooks and the stock exits.
 */
#include "desktop/herd_data/events/many_animals.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <initializer_list>

#include "core/text/core_functions.h"
#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_exits.h"
#include "core/logging/syncronize_log.h"

namespace bovaris {

namespace {

// Rounds to whole milliseconds before dividing, so a floating point difference such as
// 2.9999999999 days counts as 3 and not 2. Real fractions are cut off: 2.9 days is 2. The sign is
// dropped, so a date in the future counts like one in the past.
int WholeDaysBetween(TDateTime a, TDateTime b) {
  return static_cast<int>(std::llround(std::fabs(a - b) * 86400000.0) / 86400000);
}

// The stored confirmation of a letter: exactly "G", "N" or "R", else none.
// The letter as stored: G, N or R whatever its case; empty for anything else.
std::string ConfirmareGestatie(const std::string& aLetter) {
  // The length test keeps longer texts that merely begin with a valid letter from passing: "g"
  // gives "G", while "GN" gives an empty string.
  if (aLetter.size() != 1) return {};
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(aLetter[0])));
  return upper == 'G' || upper == 'N' || upper == 'R' ? std::string(1, upper) : std::string();
}

// A female with no other event on the date; otherwise the reason is written.
bool IsFemaleFreeOnDate(TManyAnimalsOperations& aOperations, TIB_Transaction& workTransaction, int aID,
                        TDateTime aDataEvent, const std::string& strAnimal, IMemoLines* memoInfo) {
  // The date is checked only once the animal has passed as female, so a refused animal gets one
  // reason and not two. Both calls return true when the operation may go on.
  return aOperations.IsAnimalTipFemela(workTransaction, aID, strAnimal, memoInfo) &&
         aOperations.IsAnotherEventOnDate(workTransaction, aID, aDataEvent, strAnimal, memoInfo);
}

}  // namespace

// Three transactions play a part: the selection's, which the selection methods commit themselves;
// the read one, used for the kinship check; and the work transaction, which arrives with each
// call.
TManyAnimalsOperations::TManyAnimalsOperations(TIB_Transaction& aSelectionTransaction,
                                               TIB_Transaction& aReadTransaction, TSyncronizeLogSQLITE* aLog,
                                               TStockExits& aExits, IManyAnimalsHooks& aHooks)
    : fSelectionTransaction(aSelectionTransaction),
      fReadTransaction(aReadTransaction),
      fLog(aLog),
      fExits(aExits),
      fHooks(aHooks) {}

// ---- The selection -----------------------------------------------------------

void TManyAnimalsOperations::AdaugaAnimalToOperatieLot(int aID) {
  TIB_Transaction& tr = fSelectionTransaction;
  // Joins a transaction that is already open, but the commit below ends it either way, so pending
  // work on the selection transaction is committed along with the new row.
  if (!tr.InTransaction()) tr.StartTransaction();
  try {
    // An animal already selected is not inserted again. A second row would make GetOperatieLot
    // list it twice and the run handle it twice.
    if (!HasRow(Bind(fStatements.Get(tr, "SELECT * FROM LOT_OPERATIONS_ANIMALE WHERE IDANIMAL = :AIDANIMAL"),
                     {BindInt("AIDANIMAL", aID)})))
      Bind(fStatements.Get(tr,
                           "INSERT INTO LOT_OPERATIONS_ANIMALE (ID, IDANIMAL) VALUES "
                           "(GEN_ID(LOT_OPERATIONS_ANIMALE_GEN, 1), :IDANIMAL)"),
           {BindInt("IDANIMAL", aID)})
          .ExecSQL();
    tr.Commit();
  } catch (...) {
    // Unlike the deletes below, a failed insert is reported: the transaction is rolled back and
    // the error goes on to the caller.
    RollbackRetainingIfActive(tr);
    throw;
  }
}

namespace {

// Runs one statement on the selection's transaction and commits; a failure
// is rolled back quietly.
void ExecOnSelection(TStatementCache& aStatements, TIB_Transaction& tr, const std::string& aSQL,
                     std::initializer_list<TBind> aParams) {
  try {
    if (!tr.InTransaction()) tr.StartTransaction();
    Bind(aStatements.Get(tr, aSQL), aParams).ExecSQL();
    tr.Commit();
  } catch (const std::exception&) {
    // A failing rollback is swallowed too, so the caller cannot tell from the call whether the
    // rows were deleted.
    try {
      RollbackRetainingIfActive(tr);
    } catch (...) {
    }
  }
}

}  // namespace

void TManyAnimalsOperations::DeleteOperatieLot(int aID) {
  ExecOnSelection(fStatements, fSelectionTransaction,
                  "DELETE FROM LOT_OPERATIONS_ANIMALE WHERE IDANIMAL = :AIDANIMAL",
                  {BindInt("AIDANIMAL", aID)});
}

void TManyAnimalsOperations::DeleteAllOperatieLot() {
  ExecOnSelection(fStatements, fSelectionTransaction, "DELETE FROM LOT_OPERATIONS_ANIMALE", {});
}

// Copies the list and closes the cursor before returning, so operations can change data without a
// selection query still open. The join leaves out selected IDs that have no row in ANIMALE, and
// L.ID sets the order of processing.
std::vector<TOperatieLotAnimal> TManyAnimalsOperations::GetOperatieLot(TIB_Transaction& aTransaction) {
  std::vector<TOperatieLotAnimal> animals;
  TIB_Query& q = fStatements.Get(aTransaction,
                                 "SELECT A.ID, A.MATRICOL, A.NUMAR, A.COD_ANIMAL, A.LOT, A.NUME\n"
                                 "FROM LOT_OPERATIONS_ANIMALE L\n"
                                 "JOIN ANIMALE A ON A.ID = L.IDANIMAL\n"
                                 "ORDER BY L.ID");
  q.Open();
  for (; !q.Eof(); q.Next()) animals.push_back({q.FieldByName("ID").AsInteger(), GetFullCodAnimal(q)});
  q.Close();
  return animals;
}

// ---- Checks ------------------------------------------------------------------

bool TManyAnimalsOperations::IsAnimalTipFemela(TIB_Transaction& workTransaction, int aID,
                                               const std::string& strAnimal, IMemoLines* memoInfo) {
  TIB_Query& q = Bind(fStatements.Get(workTransaction, "SELECT A.TYPEOF FROM ANIMALE A WHERE A.ID = :AID"),
                      {BindInt("AID", aID)});
  q.Open();
  // An animal that is not found counts as type 0 and is refused with the same message as a
  // non-female; types 1 to 3 pass.
  const int typeOf = q.Eof() ? 0 : q.FieldByName("TYPEOF").AsInteger();
  q.Close();
  if (typeOf >= 1 && typeOf <= 3) return true;
  TOperationLines(fLog, memoInfo).Eroare(FormatMsg("Animalul %S nu este de tip \"femela\"!", {strAnimal}));
  return false;
}

bool TManyAnimalsOperations::IsAnotherEventOnDate(TIB_Transaction& workTransaction, int aID,
                                                  TDateTime aDataEvent, const std::string& strAnimal,
                                                  IMemoLines* memoInfo) {
  TIB_Query& q = fStatements.Get(workTransaction,
                                 "SELECT FIRST 1 GEA1.*\n"
                                 "FROM GETEVENTSBYANIMAL(:AIDANIMAL, 1, 1, 1, 1, 1, 1) GEA1\n"
                                 "WHERE GEA1.DATAEVENT = :ADATAEVENT");
  // Mind the direction of the result: true means the date is free, false means an event was found
  // and the refusal has been written. The time of day is removed, since the query compares for
  // equality.
  if (!HasRow(Bind(q, {BindInt("AIDANIMAL", aID), BindDate("ADATAEVENT", DateOf(aDataEvent))}))) return true;
  TOperationLines(fLog, memoInfo)
      .Eroare(
          FormatMsg("Animalul %S are deja un eveniment in data %S!", {strAnimal, MessageDate(aDataEvent)}));
  return false;
}

// ---- Heat and weaning --------------------------------------------------------

TInsertResultRecord TManyAnimalsOperations::AddSimpleEvent(TIB_Transaction& workTransaction, int aID,
                                                           TDateTime aDataEvent, const std::string& strAnimal,
                                                           IMemoLines* memoInfo, bool aCaldura) {
  // Shared path for heat and weaning; aCaldura picks the table, date column, generator, hook and
  // messages together. An early return hands back the record as ClearInsertResultRecord left it.
  TInsertResultRecord result;
  ClearInsertResultRecord(result);
  if (!IsFemaleFreeOnDate(*this, workTransaction, aID, aDataEvent, strAnimal, memoInfo)) return result;
  TOperationLines lines(fLog, memoInfo);
  const std::string data = MessageDate(aDataEvent);
  const TDateTime date = DateOf(aDataEvent);

  TIB_Query& find = aCaldura ? fStatements.Get(workTransaction,
                                               "SELECT * FROM CALDURI\n"
                                               "WHERE IDANIMAL = :AIDANIMAL\n"
                                               "AND DATACALDURII = :ADATAEVENT")
                             : fStatements.Get(workTransaction,
                                               "SELECT * FROM INTARCARI\n"
                                               "WHERE IDANIMAL = :AIDANIMAL\n"
                                               "AND DATAINTARCARE = :ADATAEVENT");
  // Looks in the event's own table as well, so a second heat or weaning on the same day is refused
  // with a message naming that event.
  if (HasRow(Bind(find, {BindInt("AIDANIMAL", aID), BindDate("ADATAEVENT", date)}))) {
    lines.Eroare(FormatMsg(aCaldura ? "Animalul %S are deja o caldura in data %S!"
                                    : "Animalul %S are deja o intarcare in data %S!",
                           {strAnimal, data}));
    return result;
  }

  const int id = InsertWithNewId(
      fStatements, workTransaction, aCaldura ? "CALDURI_GEN" : "INTARCARI_GEN",
      aCaldura ? "INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL, ISDIRTY, "
                 "REC_VERSION)\n"
                 "VALUES (:ID, :IDANIMAL, :IDOPERATOR, :DATAEVENT, :IDGLOBAL, 1, 0)"
               : "INSERT INTO INTARCARI (ID, IDANIMAL, IDOPERATOR, DATAINTARCARE, IDGLOBAL, ISDIRTY, "
                 "REC_VERSION)\n"
                 "VALUES (:ID, :IDANIMAL, :IDOPERATOR, :DATAEVENT, :IDGLOBAL, 1, 0)",
      {BindInt("IDANIMAL", aID), BindInt("IDOPERATOR", Session().IDOperatorAUTH()),
       BindDate("DATAEVENT", date)});

  // The new row is read back because the hook takes an open query positioned on it. It must stay
  // open until the hook returns.
  TIB_Query& row = Bind(aCaldura ? fStatements.Get(workTransaction, "SELECT * FROM CALDURI WHERE ID = :ID")
                                 : fStatements.Get(workTransaction, "SELECT * FROM INTARCARI WHERE ID = :ID"),
                        {BindInt("ID", id)});
  row.Open();
  if (aCaldura)
    fHooks.InsertAfterCalduri(workTransaction, row, result);
  else
    fHooks.InsertAfterIntarcare(workTransaction, row, result);
  row.Close();

  // Written last, so an exception from the insert or the hook leaves no success line for this
  // animal.
  lines.Succes(FormatMsg(aCaldura ? "Pentru animalul %S s-a adaugat o caldura in data %S!"
                                  : "Pentru animalul %S s-a adaugat o intarcare in data %S!",
                         {strAnimal, data}));
  return result;
}

TInsertResultRecord TManyAnimalsOperations::AddCalduraByAnimal(TIB_Transaction& workTransaction, int aID,
                                                               TDateTime aDataEvent,
                                                               const std::string& strAnimal,
                                                               IMemoLines* memoInfo) {
  return AddSimpleEvent(workTransaction, aID, aDataEvent, strAnimal, memoInfo, true);
}

TInsertResultRecord TManyAnimalsOperations::AddIntarcareByAnimal(TIB_Transaction& workTransaction, int aID,
                                                                 TDateTime aDataEvent,
                                                                 const std::string& strAnimal,
                                                                 IMemoLines* memoInfo) {
  return AddSimpleEvent(workTransaction, aID, aDataEvent, strAnimal, memoInfo, false);
}

// ---- Mating ------------------------------------------------------------------

// The next number of a mating: matings since the animal's last major event
// are counted on while the latest of them lies within the restart days.
int TManyAnimalsOperations::NumarMonta(TIB_Transaction& workTransaction, int aID) {
  TIB_Query& last = fStatements.Get(workTransaction,
                                    "SELECT FIRST 1 GEA1.LASTEVENIMENT\n"
                                    "FROM GETLASTEVENTBYANIMAL(:AIDANIMAL) GEA1\n"
                                    "ORDER BY GEA1.LASTEVENIMENT DESC");
  Bind(last, {BindInt("AIDANIMAL", aID)}).Open();
  // Without an earlier event the limit is date 0, that is 30 December 1899, so the animal's later
  // matings are all counted.
  const TDateTime lastEveniment = last.Eof() || last.FieldByName("LASTEVENIMENT").IsNull()
                                      ? 0
                                      : last.FieldByName("LASTEVENIMENT").AsDateTime();
  last.Close();

  TIB_Query& monte =
      fStatements.Get(workTransaction,
                      "SELECT MAX(M.NUMARMONTA) AS NUMARMONTA, MAX(M.DATAMONTEI) AS DATAMONTEI\n"
                      "FROM MONTE M\n"
                      "WHERE M.IDANIMAL = :IDANIMAL\n"
                      "AND M.DATAMONTEI > :LASTEVENIMENT");
  Bind(monte, {BindInt("IDANIMAL", aID), BindDate("LASTEVENIMENT", lastEveniment)}).Open();
  // MAX without GROUP BY returns one row even when no mating matches, with null columns. The null
  // date, not Eof, therefore tells that there are none.
  const bool any = !monte.FieldByName("DATAMONTEI").IsNull();
  const int numar =
      monte.FieldByName("NUMARMONTA").IsNull() ? 0 : monte.FieldByName("NUMARMONTA").AsInteger();
  const TDateTime reference = any ? monte.FieldByName("DATAMONTEI").AsDateTime() : 0;
  monte.Close();
  if (!any) return 1;
  const int resetDays = CurrentOptions()->Int(kOptionNrZileResetMonta, 284);
  // If the highest number is 2 and the latest mating was 21 days ago, the result is 3. With the
  // default of 284 days, a latest mating 300 days ago restarts at 1, while exactly 284 days still
  // counts on.
  return WholeDaysBetween(Now(), reference) <= resetDays ? numar + 1 : 1;
}

TInsertResultRecord TManyAnimalsOperations::AddMontaByAnimal(TIB_Transaction& workTransaction, int aID,
                                                             TDateTime aDataEvent, int aIDTAUR,
                                                             const std::string& strAnimal,
                                                             IMemoLines* memoInfo) {
  // Checks the animal and the date, numbers and inserts the mating, then runs the hook, the stock
  // exit and the UpdateDataTrecere hook. They share the work transaction, so a failure in a later
  // step can be undone together with the mating.
  TInsertResultRecord result;
  ClearInsertResultRecord(result);
  if (!IsFemaleFreeOnDate(*this, workTransaction, aID, aDataEvent, strAnimal, memoInfo)) return result;
  TOperationLines lines(fLog, memoInfo);
  const std::string data = MessageDate(aDataEvent);
  const TDateTime date = DateOf(aDataEvent);

  if (HasRow(Bind(fStatements.Get(workTransaction,
                                  "SELECT * FROM MONTE\n"
                                  "WHERE IDANIMAL = :AIDANIMAL\n"
                                  "AND DATAMONTEI = :ADATAEVENT"),
                  {BindInt("AIDANIMAL", aID), BindDate("ADATAEVENT", date)}))) {
    lines.Eroare(FormatMsg("Animalul %S are deja o monta in data %S!", {strAnimal, data}));
    return result;
  }

  // Must run before the insert; afterwards the new row could itself be counted as the latest
  // mating.
  const int numarMonta = NumarMonta(workTransaction, aID);
  const int id = InsertWithNewId(
      fStatements, workTransaction, "MONTE_GEN",
      "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, NUMARMONTA, DATAMONTEI, IDGLOBAL, ISDIRTY, "
      "REC_VERSION)\n"
      "VALUES (:ID, :IDANIMAL, :IDOPERATOR, :IDTAUR, :NUMARMONTA, :DATAMONTEI, :IDGLOBAL, 1, 0)",
      {BindInt("IDANIMAL", aID), BindInt("IDOPERATOR", Session().IDOperatorAUTH()),
       aIDTAUR >= 1 ? BindInt("IDTAUR", aIDTAUR) : BindNull("IDTAUR"), BindInt("NUMARMONTA", numarMonta),
       BindDate("DATAMONTEI", date)});

  TIB_Query& row =
      Bind(fStatements.Get(workTransaction, "SELECT * FROM MONTE WHERE ID = :ID"), {BindInt("ID", id)});
  row.Open();
  fHooks.InsertAfterMonta(workTransaction, row, result);
  row.Close();

  // A mating without a bull, with an ID below 1, is stored with a null IDTAUR and takes nothing
  // from stock. The exit carries the new mating's ID, so it can only be written after the insert.
  if (aIDTAUR >= 1 && CurrentOptions()->Bool(kOptionUseStocMaterialSeminal, true))
    fExits.InsertIesireItemMS(workTransaction, aIDTAUR, id, date, 1);
  fHooks.UpdateDataTrecere(workTransaction, aID);

  lines.Succes(FormatMsg("Pentru animalul %S s-a adaugat o monta in data %S!", {strAnimal, data}));
  return result;
}

void TManyAnimalsOperations::ConfirmaMonta(TIB_Transaction& workTransaction, int aID,
                                           const std::string& newCG, int maxDays,
                                           const std::string& strAnimal, IMemoLines* memoInfo) {
  if (!IsAnimalTipFemela(workTransaction, aID, strAnimal, memoInfo)) return;
  TOperationLines lines(fLog, memoInfo);

  // The third flag alone is set, which limits the events to matings; IDEVENT is then used as an ID
  // in MONTE. Descending order puts the latest first.
  TIB_Query& latest = fStatements.Get(workTransaction,
                                      "SELECT FIRST 1 GEA.*\n"
                                      "FROM GETEVENTSBYANIMAL(:AIDANIMAL, 0, 0, 1, 0, 0, 0) GEA\n"
                                      "ORDER BY GEA.DATAEVENT DESC");
  Bind(latest, {BindInt("AIDANIMAL", aID)}).Open();
  if (latest.Eof()) {
    latest.Close();
    lines.Eroare(FormatMsg("Animalul %S nu are monta de la ultima fatare/avort!", {strAnimal}));
    return;
  }
  const int idMonta = latest.FieldByName("IDEVENT").AsInteger();
  const TDateTime dataMontei = latest.FieldByName("DATAEVENT").AsDateTime();
  latest.Close();
  const std::string data = MessageDate(dataMontei);

  const int days = WholeDaysBetween(Now(), dataMontei);
  // A limit below 1 switches the age check off. With a limit of 60, a mating 60 days old is
  // accepted and one 61 days old is refused.
  if (maxDays >= 1 && days > maxDays) {
    lines.Eroare(FormatMsg("Animalul %S are ultima monta in data %S si este mai veche de %D zile (%D zile)!",
                           {strAnimal, data, std::to_string(maxDays), std::to_string(days)}));
    return;
  }

  // Makes sure that the ID from the procedure has a row in MONTE; an update that matches no row
  // would raise nothing and still lead to the success line.
  if (!HasRow(Bind(fStatements.Get(workTransaction, "SELECT ID FROM MONTE WHERE ID = :AID"),
                   {BindInt("AID", idMonta)}))) {
    lines.Plain(
        FormatMsg("Pentru animalul %S nu s-a putut localiza monta din data de %S!", {strAnimal, data}));
    return;
  }
  const std::string letter = ConfirmareGestatie(newCG);
  // Text other than G, N or R stores null, which clears an earlier confirmation. The message then
  // shows the text as the caller passed it.
  Bind(fStatements.Get(workTransaction,
                       "UPDATE MONTE SET CONFIRMARE_GESTATIE = :CG, ISDIRTY = 1 WHERE ID = :AID"),
       {letter.empty() ? BindNull("CG") : BindText("CG", letter), BindInt("AID", idMonta)})
      .ExecSQL();
  lines.Succes(FormatMsg("Pentru animalul %S s-a confirmat cu %S monta din data %S!",
                         {strAnimal, letter.empty() ? newCG : letter, data}));
}

// ---- Register exit, lot, associated bulls -----------------------------------

void TManyAnimalsOperations::InactivareAnimal(TIB_Transaction& workTransaction, int aID, TDateTime aDataEvent,
                                              int typeOfIesire, const std::string& documentIesire,
                                              const std::string& motivInactivare,
                                              const std::string& strAnimal, IMemoLines* memoInfo) {
  TOperationLines lines(fLog, memoInfo);
  TIB_Query& find =
      fStatements.Get(workTransaction, "SELECT DATASTERGERE FROM ANIMALE WHERE ID = :AIDANIMAL");
  Bind(find, {BindInt("AIDANIMAL", aID)}).Open();
  const bool exists = !find.Eof();
  // A zero date counts as not set, just like null, so such an animal can still be taken out of the
  // register.
  const bool active = exists && (find.FieldByName("DATASTERGERE").IsNull() ||
                                 find.FieldByName("DATASTERGERE").AsDateTime() <= 0);
  find.Close();
  if (!exists) {
    lines.Eroare(FormatMsg("Animalul %S nu a fost localizat pentru modificare!", {strAnimal}));
    return;
  }
  if (!active) {
    lines.Eroare(FormatMsg("Animalul %S este deja inactiv!", {strAnimal}));
    return;
  }
  TIB_Query& update = fStatements.Get(workTransaction,
                                      "UPDATE ANIMALE SET DATASTERGERE = :DATASTERGERE,\n"
                                      "DATASTERGERE_EFECTIVA = :DATASTERGERE_EFECTIVA,\n"
                                      "CAUZA_STERGERE = :CAUZA_STERGERE,\n"
                                      "TYPEOF_IESIRE = :TYPEOF_IESIRE,\n"
                                      "DOCUMENT_IESIRE = :DOCUMENT_IESIRE\n"
                                      "WHERE ID = :AIDANIMAL");
  // Two dates are kept: DATASTERGERE is the day of entry and DATASTERGERE_EFECTIVA the day of the
  // exit. An exit of 3 March entered on 5 March stores 5 March in the first and 3 March in the
  // second.
  Bind(update, {BindDate("DATASTERGERE", Today()), BindDate("DATASTERGERE_EFECTIVA", DateOf(aDataEvent)),
                BindText("CAUZA_STERGERE", motivInactivare), BindInt("TYPEOF_IESIRE", typeOfIesire),
                BindText("DOCUMENT_IESIRE", documentIesire), BindInt("AIDANIMAL", aID)})
      .ExecSQL();
  lines.Succes(FormatMsg("Animalul %S a fost inactivat in data %S!", {strAnimal, MessageDate(aDataEvent)}));
}

void TManyAnimalsOperations::MutaAnimal(TIB_Transaction& workTransaction, int aID, const std::string& newLot,
                                        const std::string& strAnimal, IMemoLines* memoInfo) {
  TOperationLines lines(fLog, memoInfo);
  TIB_Query& find = fStatements.Get(workTransaction, "SELECT LOT FROM ANIMALE WHERE ID = :AIDANIMAL");
  Bind(find, {BindInt("AIDANIMAL", aID)}).Open();
  const bool exists = !find.Eof();
  // The old lot is read before the update because the note written below names both values.
  const std::string oldLot = exists ? find.FieldByName("LOT").AsString() : "";
  find.Close();
  if (!exists) {
    lines.Eroare(FormatMsg("Animalul %S nu a fost localizat pentru modificare!", {strAnimal}));
    return;
  }
  // This changes the LOT text alone; the IDLOT_LOCATIE and IDLOT_FURAJARE columns, by which the
  // lot queries select animals, are not part of the statement.
  Bind(fStatements.Get(workTransaction, "UPDATE ANIMALE SET LOT = :LOT WHERE ID = :AIDANIMAL"),
       {BindText("LOT", newLot), BindInt("AIDANIMAL", aID)})
      .ExecSQL();

  TInfoLiberRecord note;
  ClearInfoLiberRecord(note);
  note.IDAnimal = aID;
  note.DataEveniment = Now();
  note.Info = FormatMsg("Modificat Lot din [%S] in [%S]", {oldLot, newLot});
  fHooks.InsertInfoLiber(workTransaction, note);
  lines.Succes(FormatMsg("Animalul %S a fost trecut la lotul %S!", {strAnimal, newLot}));
}

TInsertResultRecord TManyAnimalsOperations::AsociereTaurAnimal(TIB_Transaction& workTransaction, int aID,
                                                               int aIDTAUR, int aPozitie,
                                                               const std::string& strAnimal,
                                                               IMemoLines* memoInfo) {
  TInsertResultRecord result;
  ClearInsertResultRecord(result);
  // Here the flag tells whether the association was stored: it stays false through each refusal
  // and turns true only after the write.
  result.isNewEvent = false;
  if (!IsAnimalTipFemela(workTransaction, aID, strAnimal, memoInfo)) return result;
  TOperationLines lines(fLog, memoInfo);

  // Only the columns IDTAUR_1 .. IDTAUR_3 exist.
  if (aPozitie < 1 || aPozitie > 3) {
    lines.Eroare(FormatMsg("Pozitia %D nu este valida pentru asocierea unui taur la animalul %S!",
                           {std::to_string(aPozitie), strAnimal}));
    return result;
  }

  TTaurRecord taur;
  fHooks.GetTaurByID(workTransaction, aIDTAUR, taur);
  // An IDTaur still 0 after the lookup means that the bull was not found.
  if (taur.IDTaur == 0) {
    lines.Eroare(
        FormatMsg("Taurul cu ID=%D nu a putut fi localizat pentru asociere!", {std::to_string(aIDTAUR)}));
    return result;
  }

  if (!HasRow(Bind(fStatements.Get(workTransaction, "SELECT ID FROM ANIMALE WHERE ID = :AIDANIMAL"),
                   {BindInt("AIDANIMAL", aID)}))) {
    lines.Eroare(FormatMsg("Animalul %S nu a fost localizat pentru asociere!", {strAnimal}));
    return result;
  }

  // Runs on the read transaction, so changes still uncommitted in the work transaction are not
  // seen. The bull is passed by its animal ID, not by the bull ID that is stored in the
  // association.
  TIB_Query& cs = fStatements.Get(fReadTransaction,
                                  "SELECT * FROM GET_CONSANGVINIZARE_STATUS(:AIDANIMAL, :AIDANIMAL_TAUR)");
  Bind(cs, {BindInt("AIDANIMAL", aID), BindInt("AIDANIMAL_TAUR", taur.IDAnimal)}).Open();
  const int commonAncestor = cs.Eof() ? 0 : cs.FieldByName("IDANIMAL_COMMON_ANCESTOR").AsInteger();
  const int rank = cs.Eof() ? 0 : cs.FieldByName("CS_RANK").AsInteger();
  cs.Close();
  // A common ancestor blocks the association whatever the rank; the rank appears only in the
  // message.
  if (commonAncestor >= 1) {
    lines.Eroare(
        FormatMsg("Animalul %S se afla in consangvinizare rang %D cu taurul %S(%S) si nu a fost facuta nici "
                  "o asociere!",
                  {strAnimal, std::to_string(rank), taur.Matricol, taur.Nume}));
    return result;
  }

  // The position becomes part of the column name, which cannot be a bound parameter, so the range
  // check above has to come first. Position 2 gives IDTAUR_2.
  const std::string column = "IDTAUR_" + std::to_string(aPozitie);
  const int idRow = FirstId(Bind(fStatements.Get(workTransaction,
                                                 "SELECT ID FROM TAURI_ASOCIATI WHERE IDANIMAL = :AIDANIMAL"),
                                 {BindInt("AIDANIMAL", aID)}))
                        .value_or(0);
  // The three positions share one row per animal: the first association creates it, and later ones
  // change their own column and leave the other two as they are. An occupied position is
  // overwritten.
  if (idRow == 0)
    Bind(fStatements.Get(workTransaction, "INSERT INTO TAURI_ASOCIATI (ID, IDANIMAL, IDGLOBAL, " + column +
                                              ") VALUES (GEN_ID(TAURI_ASOCIATI_GEN, 1), :IDANIMAL, "
                                              ":IDGLOBAL, :IDTAUR)"),
         {BindInt("IDANIMAL", aID), BindText("IDGLOBAL", GetNewIDGLOBAL()), BindInt("IDTAUR", aIDTAUR)})
        .ExecSQL();
  else
    Bind(
        fStatements.Get(workTransaction, "UPDATE TAURI_ASOCIATI SET " + column + " = :IDTAUR WHERE ID = :ID"),
        {BindInt("IDTAUR", aIDTAUR), BindInt("ID", idRow)})
        .ExecSQL();
  result.isNewEvent = true;
  lines.Succes(FormatMsg("Pentru animalul %S a fost asociat taurul %S(%S) la pozitia %D!",
                         {strAnimal, taur.Matricol, taur.Nume, std::to_string(aPozitie)}));
  return result;
}

// ---- The run -----------------------------------------------------------------

TManyAnimalsRun::TManyAnimalsRun(TIB_Connection& aConnection, TManyAnimalsOperations& aOperations)
    : fConnection(aConnection), fOperations(aOperations) {}

// Runs the operation for the selected animals in one new transaction. The operation must not
// commit or roll back, or the work could no longer be undone as a whole.
TManyAnimalsRunResult TManyAnimalsRun::Run(const TOperation& aOperation, IMemoLines* memoInfo) {
  TManyAnimalsRunResult result;
  auto tr = CreateTransaction(fConnection);
  try {
    tr->StartTransaction();
    const auto animals = fOperations.GetOperatieLot(*tr);
    for (const auto& animal : animals) {
      aOperation(*tr, animal, memoInfo);
      // Counts animals handled, including those that an operation refused with a message. After a
      // failure it keeps the number completed before the error, although their work was rolled
      // back.
      ++result.animals;
    }
    tr->Commit();
    result.committed = true;
    result.message = "Operatie incheiata cu succes!";
  } catch (const std::exception& e) {
    // An error during the rollback is swallowed, so that the message reported is the one that
    // stopped the run.
    try {
      if (tr->InTransaction()) tr->Rollback();
    } catch (...) {
    }
    result.committed = false;
    result.message = e.what();
    // The lines written so far describe work that is no longer there.
    TOperationLines(fOperations.Log(), memoInfo)
        .Eroare(FormatMsg("Operatia a fost anulata pentru toate animalele: %S", {result.message}));
  }
  return result;
}

}  // namespace bovaris
