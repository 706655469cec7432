/*
 * Records and deletes an animal's afflictions, the medicines and treatments given for them, and
 * the reminders of those still due. ANIMALE_AFECTIUNI holds a small tree, an affliction with
 * treatment dates under it through IDPARENT; ANIMALE_AFECTIUNI_TMED holds what was given on a
 * node, and ANIMALE_AFECTIUNI_TODO the reminders. The adding methods first look for an equal row
 * and report it instead of adding a second one. Deletions collect all ids before DeleteRows
 * removes anything, and it also brings the medicine stock up to date. Everything runs in the
 * caller's transaction, which is never committed or rolled back here.
 */
#include "desktop/herd_data/events/health_operations.h"

#include <exception>
#include <optional>
#include <set>

#include "core/text/core_functions.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/stocks/stock_exits.h"

namespace bovaris {

namespace {

// Whether the options keep the medicine stock of afflictions and treatments.
bool IsUseStocAfectiuniTratamente() { return CurrentOptions()->Bool(10052, true); }

// The noun put into the messages. The same test on aTYPEOF decides below whether aIDLINK is stored
// and searched as IDMEDICAMENT or as IDTRATAMENT, so text and column agree.
const char* Word(int aTYPEOF) { return aTYPEOF != 0 ? "medicament" : "tratament"; }

}  // namespace

THealthOperations::THealthOperations(TSyncronizeLogSQLITE* aLog, TStockExits& aExits)
    : fLog(aLog), fExits(aExits) {}

// An affliction counts as the same when animal, affliction and date all match; the same affliction
// on another day becomes a new row. aDataEvent is both the stored date and the one in the
// messages.
TInsertResultRecord THealthOperations::AddAfectiuneByAnimal(TIB_Transaction& workTransaction, int aIDANIMAL,
                                                            TDateTime aDataEvent, int aIDAFECTIUNE,
                                                            const std::string& strAnimal,
                                                            IMemoLines* memoInfo) {
  TInsertResultRecord result;
  ClearInsertResultRecord(result);
  TOperationLines lines(fLog, memoInfo);
  const std::string data = MessageDate(aDataEvent);

  const std::optional<int> existing =
      FirstId(Bind(fStatements.Get(workTransaction,
                                   "SELECT ID FROM ANIMALE_AFECTIUNI\n"
                                   "WHERE IDANIMAL = :AIDANIMAL\n"
                                   "AND DATAEVENT = :ADATAEVENT\n"
                                   "AND IDAFECTIUNE = :AIDAFECTIUNE"),
                   {BindInt("AIDANIMAL", aIDANIMAL), BindDate("ADATAEVENT", aDataEvent),
                    BindInt("AIDAFECTIUNE", aIDAFECTIUNE)}));
  if (existing) {
    // The caller gets the id of the row already there, so it can go on with it; isNewEvent is not
    // raised, which tells the two outcomes apart.
    result.IDEveniment = *existing;
    lines.Eroare(FormatMsg("Animalul %S are deja aceasta afectiune in data %S!", {strAnimal, data}));
    return result;
  }

  // The row is written without IDPARENT, which makes it the top of its tree. Its kind is the
  // literal 21, while AddMedicamentByAnimal searches by kNodeAfectiune, so the two have to stay
  // equal.
  result.IDEveniment =
      InsertWithNewId(fStatements, workTransaction, "ANIMALE_AFECTIUNI_GEN",
                      "INSERT INTO ANIMALE_AFECTIUNI (ID, IDANIMAL, IDAFECTIUNE, DATAEVENT, TYPEOF, "
                      "IDGLOBAL, ISDIRTY, REC_VERSION)\n"
                      "VALUES (:ID, :IDANIMAL, :IDAFECTIUNE, :DATAEVENT, 21, :IDGLOBAL, 1, 0)",
                      {BindInt("IDANIMAL", aIDANIMAL), BindInt("IDAFECTIUNE", aIDAFECTIUNE),
                       BindDate("DATAEVENT", aDataEvent)});
  result.isNewEvent = true;
  lines.Succes(FormatMsg("Pentru animalul %S s-a adaugat o afectiune in data %S!", {strAnimal, data}));
  return result;
}

// Works in four steps: find the affliction, find or create the node for the day, refuse a
// duplicate on that node, then insert and book the stock exit. Without a matching affliction
// nothing is written. A refusal is told through a message line and isNewEvent, not through an
// exception.
TInsertResultRecord THealthOperations::AddMedicamentByAnimal(
    TIB_Transaction& workTransaction, int aIDANIMAL, TDateTime aDataEvent, int aIDAFECTIUNE, int aTYPEOF,
    int aIDLINK, const std::string& modAdministrare, double procentSolutie, double aCantitate,
    const std::string& strAnimal, IMemoLines* memoInfo) {
  TInsertResultRecord result;
  ClearInsertResultRecord(result);
  TOperationLines lines(fLog, memoInfo);
  const std::string word = Word(aTYPEOF);
  const std::string data = MessageDate(aDataEvent);

  // The affliction: of that id and date, or without an id the latest.
  TIB_Query& find = aIDAFECTIUNE >= 1 ? fStatements.Get(workTransaction,
                                                        "SELECT FIRST 1 * FROM ANIMALE_AFECTIUNI\n"
                                                        "WHERE IDANIMAL = :AIDANIMAL\n"
                                                        "AND IDAFECTIUNE = :AIDAFECTIUNE\n"
                                                        "AND DATAEVENT = :ADATAEVENT\n"
                                                        "AND TYPEOF = :ATYPEOF\n"
                                                        "ORDER BY DATAEVENT DESC")
                                      : fStatements.Get(workTransaction,
                                                        "SELECT FIRST 1 * FROM ANIMALE_AFECTIUNI\n"
                                                        "WHERE IDANIMAL = :AIDANIMAL\n"
                                                        "AND TYPEOF = :ATYPEOF\n"
                                                        "ORDER BY DATAEVENT DESC");
  Bind(find, {BindInt("AIDANIMAL", aIDANIMAL), BindInt("ATYPEOF", kNodeAfectiune)});
  // These two parameters exist only in the query that searches by affliction id, so they are bound
  // under the same condition that chose it; the two common ones are bound above.
  if (aIDAFECTIUNE >= 1)
    Bind(find, {BindInt("AIDAFECTIUNE", aIDAFECTIUNE), BindDate("ADATAEVENT", aDataEvent)});
  find.Open();
  if (find.Eof()) {
    find.Close();
    // Only the message depends on how the search was made: no affliction at all, or none with the
    // chosen id on that date. In both cases the result carries no event id.
    if (aIDAFECTIUNE < 1)
      lines.Eroare(
          FormatMsg("Animalul %S nu are o afectiune la care sa fie atasat acest %S!", {strAnimal, word}));
    else
      lines.Eroare(FormatMsg(
          "Animalul %S nu are o afectiune identica cu cea selectata la care sa fie atasat acest %S!",
          {strAnimal, word}));
    return result;
  }
  // The three values are copied out before the query is closed, since the fields belong to its
  // current row.
  const int idAfectiuneRow = find.FieldByName("ID").AsInteger();
  const int idAfectiune = find.FieldByName("IDAFECTIUNE").AsInteger();
  const TDateTime dataAfectiune = find.FieldByName("DATAEVENT").AsDateTime();
  find.Close();

  // The node: the affliction itself, or the treatment date of that day.
  int node = idAfectiuneRow;
  // A medicine given on the affliction's own day hangs directly on the affliction. If row 40 is
  // dated 1 March and the medicine 5 March, a treatment-date row for 5 March is used under row 40.
  // This concerns calls without an affliction id, as the search by id already asks for the date.
  if (!SameMoment(dataAfectiune, aDataEvent)) {
    const std::optional<int> day =
        FirstId(Bind(fStatements.Get(workTransaction,
                                     "SELECT FIRST 1 ID FROM ANIMALE_AFECTIUNI\n"
                                     "WHERE IDANIMAL = :AIDANIMAL\n"
                                     "AND IDPARENT = :AIDPARENT\n"
                                     "AND TYPEOF = :ATYPEOF\n"
                                     "AND DATAEVENT = :ADATAEVENT"),
                     {BindInt("AIDANIMAL", aIDANIMAL), BindInt("AIDPARENT", idAfectiuneRow),
                      BindInt("ATYPEOF", kNodeDataTratament), BindDate("ADATAEVENT", aDataEvent)}));
    // An existing treatment date is reused, so two medicines given on 5 March share one node. A
    // new one repeats the affliction's IDAFECTIUNE and points to it through IDPARENT, the link the
    // deletions follow. The literal 22 has to match kNodeDataTratament, or the lookup above would
    // not find the row next time.
    node = day ? *day
               : InsertWithNewId(
                     fStatements, workTransaction, "ANIMALE_AFECTIUNI_GEN",
                     "INSERT INTO ANIMALE_AFECTIUNI (ID, IDANIMAL, IDAFECTIUNE, DATAEVENT, IDPARENT, "
                     "TYPEOF, IDGLOBAL, ISDIRTY, REC_VERSION)\n"
                     "VALUES (:ID, :IDANIMAL, :IDAFECTIUNE, :DATAEVENT, :IDPARENT, 22, :IDGLOBAL, 1, 0)",
                     {BindInt("IDANIMAL", aIDANIMAL), BindInt("IDAFECTIUNE", idAfectiune),
                      BindDate("DATAEVENT", aDataEvent), BindInt("IDPARENT", idAfectiuneRow)});
  }

  // The same medicine or treatment on that node.
  TIB_Query& same = aTYPEOF != 0 ? fStatements.Get(workTransaction,
                                                   "SELECT ID FROM ANIMALE_AFECTIUNI_TMED\n"
                                                   "WHERE IDAA = :AIDAA\n"
                                                   "AND IDMEDICAMENT = :AIDLINK")
                                 : fStatements.Get(workTransaction,
                                                   "SELECT ID FROM ANIMALE_AFECTIUNI_TMED\n"
                                                   "WHERE IDAA = :AIDAA\n"
                                                   "AND IDTRATAMENT = :AIDLINK");
  // Both queries name their parameter AIDLINK, so one Bind serves either. Duplicates are judged
  // per node: the same medicine is refused twice on one day but accepted on another. Dose and way
  // of giving are not compared, so a second call with a different quantity leaves the stored row
  // as it was.
  if (const std::optional<int> existing =
          FirstId(Bind(same, {BindInt("AIDAA", node), BindInt("AIDLINK", aIDLINK)}))) {
    result.IDEveniment = *existing;
    lines.Eroare(FormatMsg("Animalul %S are deja acest %S in data %S!", {strAnimal, word, data}),
                 FormatMsg("Animalul %S are deja acest %S in data %S", {strAnimal, word, data}));
    return result;
  }

  // Only a medicine stores quantity, solution percentage and way of giving. For a treatment these
  // arguments are ignored and the quantity is fixed at 1.
  const int id =
      aTYPEOF != 0
          ? InsertWithNewId(fStatements, workTransaction, "ANIMALE_AFECTIUNI_TMED_GEN",
                            "INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, "
                            "IDMEDICAMENT, MODADMINISTRARE, PROCENTSOLUTIE, "
                            "CANTITATE, PRETVANZARE, IDGLOBAL, ISDIRTY, REC_VERSION)\n"
                            "VALUES (:ID, :IDAA, :IDANIMAL, :IDMEDICAMENT, :MODADMINISTRARE, "
                            ":PROCENTSOLUTIE, :CANTITATE, 0, :IDGLOBAL, 1, 0)",
                            {BindInt("IDAA", node), BindInt("IDANIMAL", aIDANIMAL),
                             BindInt("IDMEDICAMENT", aIDLINK), BindText("MODADMINISTRARE", modAdministrare),
                             BindFloat("PROCENTSOLUTIE", procentSolutie), BindFloat("CANTITATE", aCantitate)})
          : InsertWithNewId(
                fStatements, workTransaction, "ANIMALE_AFECTIUNI_TMED_GEN",
                "INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, IDTRATAMENT, CANTITATE, "
                "PRETVANZARE, IDGLOBAL, ISDIRTY, REC_VERSION)\n"
                "VALUES (:ID, :IDAA, :IDANIMAL, :IDTRATAMENT, 1, 0, :IDGLOBAL, 1, 0)",
                {BindInt("IDAA", node), BindInt("IDANIMAL", aIDANIMAL), BindInt("IDTRATAMENT", aIDLINK)});
  result.IDEveniment = id;
  result.isNewEvent = true;

  // Comes after the insert because the stock exit is made from the new row's id. A plain treatment
  // takes nothing from stock, and the option can switch the booking off for medicines too.
  if (aTYPEOF != 0 && IsUseStocAfectiuniTratamente())
    fExits.InsertUpdateIesireItemMedicamente(workTransaction, id);

  lines.Succes(FormatMsg("Pentru animalul %S s-a adaugat un %S in data %S!", {strAnimal, word, data}));
  return result;
}

// A reminder is only a plan: it is stored without checking that the animal has the affliction, and
// it books no stock exit. Both follow when AddRapelEfectuatByAnimal carries it out.
TInsertResultRecord THealthOperations::AddRapelByAnimal(TIB_Transaction& workTransaction, int aIDANIMAL,
                                                        TDateTime aDataEvent, int aIDAFECTIUNE, int aTYPEOF,
                                                        int aIDLINK, const std::string& modAdministrare,
                                                        double procentSolutie, double aCantitate,
                                                        const std::string& strAnimal, IMemoLines* memoInfo) {
  TInsertResultRecord result;
  ClearInsertResultRecord(result);
  TOperationLines lines(fLog, memoInfo);
  const std::string word = Word(aTYPEOF);
  const std::string data = MessageDate(aDataEvent);

  // The two queries differ only in the last column and share their parameter names, so the Bind
  // below fits both. Unlike given medicines, reminders are compared by animal, affliction and date
  // directly, without a node.
  TIB_Query& find = aTYPEOF != 0 ? fStatements.Get(workTransaction,
                                                   "SELECT ID FROM ANIMALE_AFECTIUNI_TODO\n"
                                                   "WHERE IDANIMAL = :AIDANIMAL\n"
                                                   "AND IDAFECTIUNE = :AIDAFECTIUNE\n"
                                                   "AND DATAEVENT = :ADATAEVENT\n"
                                                   "AND IDMEDICAMENT = :AIDLINK")
                                 : fStatements.Get(workTransaction,
                                                   "SELECT ID FROM ANIMALE_AFECTIUNI_TODO\n"
                                                   "WHERE IDANIMAL = :AIDANIMAL\n"
                                                   "AND IDAFECTIUNE = :AIDAFECTIUNE\n"
                                                   "AND DATAEVENT = :ADATAEVENT\n"
                                                   "AND IDTRATAMENT = :AIDLINK");
  if (const std::optional<int> existing =
          FirstId(Bind(find, {BindInt("AIDANIMAL", aIDANIMAL), BindInt("AIDAFECTIUNE", aIDAFECTIUNE),
                              BindDate("ADATAEVENT", aDataEvent), BindInt("AIDLINK", aIDLINK)}))) {
    // As with the other duplicates, the id of the stored reminder is returned and its quantity
    // stays as it was.
    result.IDEveniment = *existing;
    lines.Eroare(FormatMsg("Animalul %S are deja acest rapel %S in data %S!", {strAnimal, word, data}),
                 FormatMsg("Animalul %S are deja acest rapel %S in data %S", {strAnimal, word, data}));
    return result;
  }

  // For a treatment the quantity is fixed at 1 and the medicine-only arguments are dropped, just
  // as when it is given.
  result.IDEveniment =
      aTYPEOF != 0
          ? InsertWithNewId(fStatements, workTransaction, "ANIMALE_AFECTIUNI_TODO_GEN",
                            "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, DATAEVENT, "
                            "IDMEDICAMENT, MODADMINISTRARE, PROCENTSOLUTIE, CANTITATE, IDGLOBAL, ISDIRTY, "
                            "REC_VERSION)\n"
                            "VALUES (:ID, :IDANIMAL, :IDAFECTIUNE, :DATAEVENT, :IDMEDICAMENT, "
                            ":MODADMINISTRARE, :PROCENTSOLUTIE, :CANTITATE, :IDGLOBAL, 1, 0)",
                            {BindInt("IDANIMAL", aIDANIMAL), BindInt("IDAFECTIUNE", aIDAFECTIUNE),
                             BindDate("DATAEVENT", aDataEvent), BindInt("IDMEDICAMENT", aIDLINK),
                             BindText("MODADMINISTRARE", modAdministrare),
                             BindFloat("PROCENTSOLUTIE", procentSolutie), BindFloat("CANTITATE", aCantitate)})
          : InsertWithNewId(
                fStatements, workTransaction, "ANIMALE_AFECTIUNI_TODO_GEN",
                "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, DATAEVENT, "
                "IDTRATAMENT, CANTITATE, IDGLOBAL, ISDIRTY, REC_VERSION)\n"
                "VALUES (:ID, :IDANIMAL, :IDAFECTIUNE, :DATAEVENT, :IDTRATAMENT, 1, :IDGLOBAL, 1, 0)",
                {BindInt("IDANIMAL", aIDANIMAL), BindInt("IDAFECTIUNE", aIDAFECTIUNE),
                 BindDate("DATAEVENT", aDataEvent), BindInt("IDTRATAMENT", aIDLINK)});
  result.isNewEvent = true;
  lines.Succes(FormatMsg("Pentru animalul %S s-a adaugat un rapel %S in data %S!", {strAnimal, word, data}));
  return result;
}

// Turns every reminder of the animal on that date into a real record: the affliction, then the
// medicine or treatment on it, then the reminder is deleted. The caller's transaction holds all of
// it, so an error midway leaves the caller to undo the reminders already handled.
void THealthOperations::AddRapelEfectuatByAnimal(TIB_Transaction& workTransaction, int aIDANIMAL,
                                                 TDateTime aDataEvent, const std::string& strAnimal,
                                                 IMemoLines* memoInfo) {
  // A full copy of a reminder row, so that the work can go on after the query is closed and the
  // row itself deleted.
  struct TRapel {
    int id, idAnimal, idAfectiune, idMedicament, idTratament;
    TDateTime data;
    std::string modAdministrare;
    double procentSolutie, cantitate;
  };
  std::vector<TRapel> rapeluri;
  TIB_Query& find = fStatements.Get(workTransaction,
                                    "SELECT * FROM ANIMALE_AFECTIUNI_TODO\n"
                                    "WHERE IDANIMAL = :AIDANIMAL\n"
                                    "AND DATAEVENT = :ADATAEVENT");
  Bind(find, {BindInt("AIDANIMAL", aIDANIMAL), BindDate("ADATAEVENT", aDataEvent)}).Open();
  // All rows are read out before the first one is handled, because handling deletes from this same
  // table; an open cursor over it would be reading rows while they vanish.
  for (; !find.Eof(); find.Next())
    rapeluri.push_back(
        {find.FieldByName("ID").AsInteger(), find.FieldByName("IDANIMAL").AsInteger(),
         find.FieldByName("IDAFECTIUNE").AsInteger(), find.FieldByName("IDMEDICAMENT").AsInteger(),
         find.FieldByName("IDTRATAMENT").AsInteger(), find.FieldByName("DATAEVENT").AsDateTime(),
         find.FieldByName("MODADMINISTRARE").AsString(), find.FieldByName("PROCENTSOLUTIE").AsFloat(),
         find.FieldByName("CANTITATE").AsFloat()});
  find.Close();

  if (rapeluri.empty()) {
    TOperationLines(fLog, memoInfo)
        .Eroare(FormatMsg("Animalul %S nu are definite rapeluri in data %S!",
                          {strAnimal, MessageDate(aDataEvent)}));
    return;
  }
  for (const TRapel& r : rapeluri) {
    // A reminder names either a medicine or a treatment. An IDMEDICAMENT of 1 or more makes it a
    // medicine; otherwise IDTRATAMENT is passed on with kind 0.
    const bool medicament = r.idMedicament >= 1;
    // Must come first: with an affliction id, AddMedicamentByAnimal accepts only an affliction of
    // that very date. If it is already there, this call just adds an error line to the memo and
    // the next one uses the stored row.
    AddAfectiuneByAnimal(workTransaction, r.idAnimal, r.data, r.idAfectiune, strAnimal, memoInfo);
    AddMedicamentByAnimal(workTransaction, r.idAnimal, r.data, r.idAfectiune, medicament ? 1 : 0,
                          medicament ? r.idMedicament : r.idTratament, r.modAdministrare, r.procentSolutie,
                          r.cantitate, strAnimal, memoInfo);
    // The results of the two calls above are not looked at, so the reminder also goes when the
    // medicine was already recorded for that day. An exception from either call skips this delete.
    DeleteAfectiuneTratamentByType(workTransaction, r.id, kNodeRapel);
  }
}

// Runs a query with the single parameter AID and returns its first column. The column is read by
// position, so its name does not matter, but any query passed in must call its parameter AID.
std::vector<int> THealthOperations::Ids(TIB_Transaction& aTransaction, const std::string& aSQL, int aID) {
  std::vector<int> ids;
  TIB_Query& q = fStatements.Get(aTransaction, aSQL);
  q.ParamByName("AID").SetAsInteger(aID);
  q.Open();
  // NULL ids are skipped, so a row without a medicine adds nothing to the list. The query is
  // closed before returning, and callers can delete the rows they have just listed.
  for (; !q.Eof(); q.Next())
    if (!q.Fields()[0].IsNull()) ids.push_back(q.Fields()[0].AsInteger());
  q.Close();
  return ids;
}

// The one place where rows are removed; callers pass complete id lists, as nothing is searched for
// here. The medicine list is taken by value, so the caller's own list stays unchanged.
void THealthOperations::DeleteRows(TIB_Transaction& aTransaction, const std::vector<int>& aNodes,
                                   const std::vector<int>& aTmed, const std::vector<int>& aTodo,
                                   std::vector<int> aMedicamente) {
  // Stock exits are removed while the given-medicine rows they belong to still exist.
  fExits.DeleteIesiriByAATM(aTransaction, aTmed, aMedicamente);
  // The order matters: given medicines point to their node through IDAA, so the nodes go last.
  // Within a list the ids are deleted in the order given, and for nodes the callers put children
  // before parents.
  const std::pair<const char*, const std::vector<int>*> deletes[] = {
      {"DELETE FROM ANIMALE_AFECTIUNI_TMED WHERE ID = :AID", &aTmed},
      {"DELETE FROM ANIMALE_AFECTIUNI_TODO WHERE ID = :AID", &aTodo},
      {"DELETE FROM ANIMALE_AFECTIUNI WHERE ID = :AID", &aNodes}};
  for (const auto& [sql, ids] : deletes)
    for (const int id : *ids) Bind(fStatements.Get(aTransaction, sql), {BindInt("AID", id)}).ExecSQL();
  // Stock is recomputed after the deletes, so the removed rows no longer count. The set drops
  // repeats: medicines 7, 3, 7 lead to one recomputation each for 3 and 7. Ids of 0 or less are
  // passed over.
  const std::set<int> medicamente(aMedicamente.begin(), aMedicamente.end());
  for (const int id : medicamente)
    if (id > 0) RecomputeStocMedicament(aTransaction, id);
}

// Deletes everything recorded for the animal on one date, whether affliction or treatment date,
// with whatever was given on those nodes. Reminders of that date are not touched.
void THealthOperations::DeleteAfectiuniByAnimal(TIB_Transaction& workTransaction, int aID,
                                                TDateTime aDataEvent, const std::string& strAnimal,
                                                IMemoLines& memoInfo) {
  std::vector<std::pair<int, int>> rows;  // id, kind
  TIB_Query& find = fStatements.Get(workTransaction,
                                    "SELECT ID, TYPEOF FROM ANIMALE_AFECTIUNI\n"
                                    "WHERE IDANIMAL = :AIDANIMAL\n"
                                    "AND DATAEVENT = :ADATAEVENT");
  Bind(find, {BindInt("AIDANIMAL", aID), BindDate("ADATAEVENT", aDataEvent)}).Open();
  for (; !find.Eof(); find.Next())
    rows.emplace_back(find.FieldByName("ID").AsInteger(), find.FieldByName("TYPEOF").AsInteger());
  find.Close();

  // The rows of the date and, under a deleted affliction, its treatment
  // dates of every day; then what was given on any of them.
  std::set<int> nodes;
  // Children are added whatever their date. If affliction 10 is dated 1 March and its treatment
  // date 14 is 5 March, deleting 1 March removes both, while deleting 5 March finds only 14 and
  // keeps 10. The set holds a child once even when it was also found by date.
  for (const auto& [id, kind] : rows) {
    nodes.insert(id);
    for (const int child : Ids(workTransaction, "SELECT ID FROM ANIMALE_AFECTIUNI WHERE IDPARENT = :AID", id))
      nodes.insert(child);
  }
  std::vector<int> tmed, medicamente;
  // Given rows and their medicines are read now, since after the deletes there would be no way to
  // tell which stocks to recompute. A medicine may be listed several times; DeleteRows sorts that
  // out.
  for (const int node : nodes) {
    for (const int t : Ids(workTransaction, "SELECT ID FROM ANIMALE_AFECTIUNI_TMED WHERE IDAA = :AID", node))
      tmed.push_back(t);
    for (const int m :
         Ids(workTransaction,
             "SELECT IDMEDICAMENT AS ID FROM ANIMALE_AFECTIUNI_TMED WHERE IDMEDICAMENT IS NOT NULL AND "
             "IDAA = :AID",
             node))
      medicamente.push_back(m);
  }
  // Walking the set backwards deletes the highest ids first. A treatment date is created after its
  // affliction and takes a later generator value, so the child goes before its parent: 14, then
  // 10.
  DeleteRows(workTransaction, std::vector<int>(nodes.rbegin(), nodes.rend()), tmed, {}, medicamente);

  // The number reported counts the rows found on the date itself; treatment dates of other days
  // removed along with an affliction are not included.
  TOperationLines(fLog, &memoInfo)
      .Succes(FormatMsg("Pentru animalul %S s-au sters %D afectiuni in data %S!",
                        {strAnimal, std::to_string(rows.size()), MessageDate(aDataEvent)}));
}

// aTypeOf says which table aID belongs to: the node kinds mean ANIMALE_AFECTIUNI, kNodeTratament a
// row of ANIMALE_AFECTIUNI_TMED and kNodeRapel one of ANIMALE_AFECTIUNI_TODO. A wrong kind would
// therefore delete an unrelated row with the same id.
void THealthOperations::DeleteAfectiuneTratamentByType(TIB_Transaction& workTransaction, int aID,
                                                       int aTypeOf) {
  std::vector<int> nodes, tmed, todo, medicamente;
  auto append = [](std::vector<int>& aTo, const std::vector<int>& aFrom) {
    aTo.insert(aTo.end(), aFrom.begin(), aFrom.end());
  };
  switch (aTypeOf) {
    case kNodeAfectiune:
    // Both node kinds share this path. A treatment date has no children of its own, so the queries
    // on IDPARENT simply return nothing for it.
    case kNodeDataTratament: {
      append(medicamente, Ids(workTransaction,
                              "SELECT IDMEDICAMENT AS ID FROM ANIMALE_AFECTIUNI_TMED WHERE IDMEDICAMENT IS "
                              "NOT NULL AND IDAA IN "
                              "(SELECT ID FROM ANIMALE_AFECTIUNI WHERE IDPARENT = :AID)",
                              aID));
      append(medicamente,
             Ids(workTransaction,
                 "SELECT IDMEDICAMENT AS ID FROM ANIMALE_AFECTIUNI_TMED WHERE IDMEDICAMENT IS NOT NULL "
                 "AND IDAA = :AID",
                 aID));
      append(
          tmed,
          Ids(workTransaction,
              "SELECT ID FROM ANIMALE_AFECTIUNI_TMED WHERE IDAA IN (SELECT ID FROM ANIMALE_AFECTIUNI WHERE "
              "IDPARENT = :AID)",
              aID));
      append(tmed, Ids(workTransaction, "SELECT ID FROM ANIMALE_AFECTIUNI_TMED WHERE IDAA = :AID", aID));
      // The children are listed before aID itself, so that DeleteRows removes them before the
      // parent they point to.
      append(nodes, Ids(workTransaction, "SELECT ID FROM ANIMALE_AFECTIUNI WHERE IDPARENT = :AID", aID));
      nodes.push_back(aID);
      break;
    }
    // Only the one given row goes; its node stays even if nothing else hangs on it. For a plain
    // treatment the medicine list stays empty, so no stock is recomputed.
    case kNodeTratament:
      append(medicamente,
             Ids(workTransaction,
                 "SELECT IDMEDICAMENT AS ID FROM ANIMALE_AFECTIUNI_TMED WHERE IDMEDICAMENT IS NOT NULL "
                 "AND ID = :AID",
                 aID));
      tmed.push_back(aID);
      break;
    case kNodeRapel:
      // A reminder has no row among the given medicines, so the tmed list stays empty. Its
      // medicine, if it names one, is still passed on and its stock recomputed.
      for (const int m :
           Ids(workTransaction, "SELECT IDMEDICAMENT FROM ANIMALE_AFECTIUNI_TODO WHERE ID = :AID", aID))
        if (m > 0) medicamente.push_back(m);
      todo.push_back(aID);
      break;
    // An unknown kind returns before DeleteRows, so nothing is deleted and no error is raised.
    default:
      return;
  }
  DeleteRows(workTransaction, nodes, tmed, todo, medicamente);
}

int THealthOperations::GetNrTratamenteByAfectiune(TIB_Transaction& readTransaction, int aID) {
  try {
    TIB_Query& q =
        fStatements.Get(readTransaction,
                        "SELECT COUNT(ID) AS NRREC FROM ANIMALE_AFECTIUNI_TMED WHERE IDAAT = (SELECT IDAAT "
                        "FROM ANIMALE_AFECTIUNI_TMED WHERE ID = :ID)");
    q.ParamByName("ID").SetAsInteger(aID);
    q.Open();
    const int count = q.FieldByName("NRREC").AsInteger();
    q.Close();
    return count;
  } catch (const std::exception& e) {
    RaiseError(std::string("Eroare interna a functiei GetNrTratamenteByAfectiune!\r\n") + e.what());
  }
}

}  // namespace bovaris
