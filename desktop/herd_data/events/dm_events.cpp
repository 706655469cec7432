// The event hooks.
#include "desktop/herd_data/events/dm_events.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "core/database/native_dataset.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/events/dm_animal_changes.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/events/dm_lactations.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/module/dm_statement.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"

namespace bovaris {

namespace {

// Keys into CurrentOptions(). The first is read with a default of 210 days in InsertAfterAvort,
// the second with a default of true in InsertProdusByFatare.
constexpr int kOptionNrZileAvort = 10006;
constexpr int kOptionInsertGreutateFatare = 10105;

// NULL reads as 0, so an unset id falls under the "< 1" tests that mean "no animal" further down.
int IntOf(TNativeDataSet& aRow, std::string_view aField) {
  TField& f = aRow.FieldByName(aField);
  return f.IsNull() ? 0 : f.AsInteger();
}

// NULL becomes 0, which InsertAfterCantarire treats as "no date given".
TDateTime DateOfField(TNativeDataSet& aRow, std::string_view aField) {
  TField& f = aRow.FieldByName(aField);
  return f.IsNull() ? 0 : f.AsDateTime();
}

// Whole days between two moments (absolute, truncated).
int WholeDays(TDateTime a, TDateTime b) {
  // Rounding to whole milliseconds before the division keeps floating-point noise from losing a
  // day: a difference of 2.9999999999 becomes 259200000 ms and counts as 3 days, while a real 2.5
  // still gives 2.
  const auto ms = static_cast<std::int64_t>(std::llround(std::fabs(a - b) * 86400000.0));
  return static_cast<int>(ms / 86400000);
}

std::string TypeChangedLine(int aTypeOf) {
  return "Acest animal a fost trecut la tipul " + GetTypeOfAnimalString(aTypeOf) + ".";
}

// The row's own id when it is a row of that event table (the dialogs hand
// their FATARI / AVORTURI row); 0 for a details row of the imports.
int OwnEventRowID(TNativeDataSet& aRow, const char* aMarkerField, const char* aAbsentField) {
  // The two kinds of row are told apart by their columns: the marker has to be there and the other
  // one missing. For an abortion that means MODAVORT present and DATAMONTEI absent. Callers turn a
  // result of 0 into "no master event".
  if (!aRow.FindField(aMarkerField) || aRow.FindField(aAbsentField) || !aRow.FindField("ID")) return 0;
  return IntOf(aRow, "ID");
}

// ids[n] and shares[n] belong together; a slot with no breed holds 0 in both.
struct TParentBreeds {
  int ids[4] = {0, 0, 0, 0};
  double shares[4] = {0, 0, 0, 0};
};

// Reads the four breed slots of one parent by its global id. An empty id or an unknown parent
// gives four zero pairs instead of an error, so a calf with an unregistered father can still be
// computed.
TParentBreeds ReadParentBreeds(TDmStatementCache* aCache, TIB_Transaction& aTran,
                               const std::string& aIDGlobal) {
  TParentBreeds p;
  if (aIDGlobal.empty()) return p;
  TDmStatement q(aCache, aTran,
                 "SELECT IDRASA1, PROCENT_RASA1, IDRASA2, PROCENT_RASA2, IDRASA3, PROCENT_RASA3, IDRASA4, "
                 "PROCENT_RASA4\nFROM ANIMALE\nWHERE IDGLOBAL = :IDGLOBAL");
  if (!q.Text("IDGLOBAL", aIDGlobal).Open()) return p;
  for (int n = 0; n < 4; ++n) {
    const std::string suffix = std::to_string(n + 1);
    p.ids[n] = q.I("IDRASA" + suffix);
    p.shares[n] = q.F("PROCENT_RASA" + suffix).AsFloat();
  }
  return p;
}

}  // namespace

// Case and surrounding blanks are ignored: " g " gives "G". Any letter but G, N or R gives an
// empty string, which UpdateLastEventMontaAs stores as NULL.
std::string NormalizeConfirmareGestatie(const std::string& aLetter) {
  const std::string upper = UpperCase(Trim(aLetter));
  return upper == "G" || upper == "N" || upper == "R" ? upper : std::string();
}

// Everything but M counts as not male, blank included. InsertProdusByFatare therefore rejects a
// blank sex before it asks here, or such a calf would be entered as a female.
bool IsSexMascul(const std::string& aSex) { return UpperCase(Trim(aSex)) == "M"; }

// Makes sure the animal has its two detail rows, in the male or the female pair of tables
// according to its TYPEOF. Works in the caller's transaction without committing, and does nothing
// for an unknown animal. It can be repeated: a table that already has a row for the animal is
// skipped.
void InsertAnimalDetailRows(TIB_Transaction& aTransaction, int aIDAnimal) {
  TDmStatement a(aTransaction, "SELECT ID, TYPEOF FROM ANIMALE WHERE ID = :ID");
  if (!a.Int("ID", aIDAnimal).Open()) return;
  const bool male = a.I("TYPEOF") == kTypeMascul;
  a.Close();
  // Only the advanced table for females is given TYPEOFDETAILS, with the value 0; the other three
  // inserts leave that column out.
  struct {
    const char* table;
    bool typeOfDetails;
  } const tables[] = {{male ? "DETALIIMASCULI" : "DETALIIFEMELE", false},
                      {male ? "DETALIIMASCULIAVANSATE" : "DETALIIFEMELEAVANSATE", !male}};
  for (const auto& t : tables) {
    const std::string table = t.table;
    // Checked per table, so an animal that has just one of its two rows gets the missing one and
    // keeps the other as it is.
    TDmStatement exists(aTransaction, "SELECT FIRST 1 ID FROM " + table + " WHERE IDANIMAL = :IDANIMAL");
    if (exists.Int("IDANIMAL", aIDAnimal).Open()) continue;
    TDmStatement ins(aTransaction, "INSERT INTO " + table + " (ID, IDANIMAL, IDGLOBAL" +
                                       (t.typeOfDetails ? ", TYPEOFDETAILS" : "") +
                                       ") VALUES (:ID, :IDANIMAL, :IDGLOBAL" +
                                       (t.typeOfDetails ? ", 0" : "") + ")");
    // The generator name is built from the table name, as in DETALIIFEMELE_GEN, so a table added
    // to the list needs a generator named this way.
    ins.Int("ID", GetGeneratorValue(aTransaction, table + "_GEN", 1))
        .Int("IDANIMAL", aIDAnimal)
        .Text("IDGLOBAL", GetNewIDGLOBAL())
        .Exec();
  }
}

TdmEvents::TdmEvents(TdmComponents& aComponents, TdmLookups& aLookups, TdmLactations& aLactations,
                     TdmAnimalChanges& aAnimalChanges)
    : fC(aComponents), fLookups(aLookups), fLactations(aLactations), fAnimalChanges(aAnimalChanges) {}

// Writes the pregnancy result on the mating that led up to an event. It takes the newest event
// strictly before currentEvent, so an event just saved at that same moment is not picked up
// itself. If that newest event is not of type 1, nothing is written and 0 is returned. Otherwise
// the result is the whole days between the two: 45000 and 45280 give 280. A mating less than 24
// hours earlier is updated but also returns 0.
int TdmEvents::UpdateLastEventMontaAs(TIB_Transaction& ibTran, int aIDAnimal, TDateTime currentEvent,
                                      const std::string& letter) {
  TDmStatement q(&fC.Statements(), ibTran,
                 "SELECT FIRST 1 * FROM GETEVENTSBYANIMAL(:IDANIMAL, 0, 0, 1, 0, 0, 0) GEA\n"
                 "WHERE GEA.DATAEVENT < :LASTEVENT\nORDER BY GEA.DATAEVENT DESC");
  if (!q.Int("IDANIMAL", aIDAnimal).Date("LASTEVENT", currentEvent).Open() || q.I("TYPEOFEVENT") != 1)
    return 0;
  // For an event of type 1, IDEVENT is the ID of the MONTE row. Both values are read out before
  // the query closes, because the update and the day count below still need them.
  const int idMonta = q.I("IDEVENT");
  const TDateTime dataMonta = q.D("DATAEVENT");
  q.Close();
  TDmStatement u(&fC.Statements(), ibTran, "UPDATE MONTE SET CONFIRMARE_GESTATIE = :CG WHERE ID = :ID");
  const std::string cg = NormalizeConfirmareGestatie(letter);
  // A letter that is not recognised clears an earlier confirmation rather than leaving it in
  // place.
  if (cg.empty())
    u.Null("CG");
  else
    u.Text("CG", cg);
  u.Int("ID", idMonta).Exec();
  return WholeDays(dataMonta, currentEvent);
}

// Runs in the caller's transaction and does not look at the current type. The insert hooks test
// that first, so that the "type changed" line is reported only when the type really moves.
void TdmEvents::ChangeTypeOfAnimal(TIB_Transaction& ibTran, int aIDAnimal, int aTypeOf) {
  TDmStatement(&fC.Statements(), ibTran, "UPDATE ANIMALE SET TYPEOF = :TYPEOF WHERE ID = :IDANIMAL")
      .Int("TYPEOF", aTypeOf)
      .Int("IDANIMAL", aIDAnimal)
      .Exec();
}

// A new mating means the previous one did not hold, so that one is marked N. A
// kTypeViteaDezvoltare animal then becomes kTypeViteaGestatie; animals of other types keep theirs.
// Works in the caller's transaction, like the other hooks.
void TdmEvents::InsertAfterMonta(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                 TInsertResultRecord& workResult) {
  ClearInsertResultRecord(workResult);
  const int idAnimal = IntOf(workQuery, "IDANIMAL");
  const TDateTime date = DateOfField(workQuery, "DATAMONTEI");
  UpdateLastEventMontaAs(ibTran, idAnimal, date, "N");
  if (fLookups.GetAnimalTypeOf(ibTran, idAnimal) == kTypeViteaDezvoltare) {
    ChangeTypeOfAnimal(ibTran, idAnimal, kTypeViteaGestatie);
    AddInsertResultText(workResult, TypeChangedLine(kTypeViteaGestatie));
  }
  workResult.needChange = true;
}

// Heat also shows that the last mating failed, so it is marked N. The message depends on the
// returned day count, so a mating less than a full day earlier is marked without being reported.
void TdmEvents::InsertAfterCalduri(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                   TInsertResultRecord& workResult) {
  ClearInsertResultRecord(workResult);
  const int idAnimal = IntOf(workQuery, "IDANIMAL");
  const TDateTime date = DateOfField(workQuery, "DATACALDURII");
  if (UpdateLastEventMontaAs(ibTran, idAnimal, date, "N") > 0)
    AddInsertResultText(workResult, "Confirmat monta anterioara ca N.");
  workResult.needChange = true;
}

// Confirms the last mating as G, since an abortion proves there was a pregnancy, then may turn the
// animal into a cow, and finally passes the event to the lactations. The day count from the first
// step decides the second, so their order matters.
void TdmEvents::InsertAfterAvort(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                 TInsertResultRecord& workResult) {
  ClearInsertResultRecord(workResult);
  const int idAnimal = IntOf(workQuery, "IDANIMAL");
  const TDateTime date = DateOfField(workQuery, "DATAAVORT");
  workResult.needChange = true;
  const int days = UpdateLastEventMontaAs(ibTran, idAnimal, date, "G");
  // Only a pregnancy longer than the option makes a cow: with 210, an abortion after 211 days
  // changes the type and one after exactly 210 does not. A count of 0 means no usable mating was
  // found, so the type stays.
  if (fLookups.GetAnimalTypeOf(ibTran, idAnimal) != kTypeVaca && days != 0 &&
      CurrentOptions()->Int(kOptionNrZileAvort, 210) < days) {
    ChangeTypeOfAnimal(ibTran, idAnimal, kTypeVaca);
    AddInsertResultText(workResult, TypeChangedLine(kTypeVaca));
  }
  // A record of its own keeps the lactation call from overwriting the messages already gathered in
  // workResult.
  TInsertResultRecord lactatie;
  // A saved abortion row becomes the master event of the lactation. For an import row the id and
  // the master kind are both passed as 0.
  const int master = OwnEventRowID(workQuery, "MODAVORT", "DATAMONTEI");
  fLactations.InsertUpdateEventLactatie(ibTran, idAnimal, date, 0, lactatie, master,
                                        master >= 1 ? kMasterEventAvort : 0);
  if (!lactatie.strResult.empty()) AddInsertResultText(workResult, lactatie.strResult);
}

// Confirms the last mating as G, makes the animal a cow whatever the length of the pregnancy,
// enters up to two calves and then updates the lactation. workProdusi is taken by value because
// the new calf ids are written into it for use within this call; the caller sees them through
// workQuery and the messages through workResult.
void TdmEvents::InsertAfterFatare(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                  TFatareRecord workProdusi, TInsertResultRecord& workResult) {
  ClearInsertResultRecord(workResult);
  const int idAnimal = IntOf(workQuery, "IDANIMAL");
  const TDateTime date = DateOfField(workQuery, "DATAFATARII");
  UpdateLastEventMontaAs(ibTran, idAnimal, date, "G");
  if (fLookups.GetAnimalTypeOf(ibTran, idAnimal) != kTypeVaca) {
    ChangeTypeOfAnimal(ibTran, idAnimal, kTypeVaca);
    AddInsertResultText(workResult, TypeChangedLine(kTypeVaca));
  }
  TInsertResultRecord local;
  // Calf 1 has to come first. Its id, say 501, goes into the local record, and the search for calf
  // 2 then leaves out 501. Otherwise the twin, with the same parents and birth date, would be
  // taken for calf 1 and never entered.
  for (int nr = 1; nr <= 2; ++nr) {
    InsertProdusByFatare(ibTran, nr, workProdusi, local);
    if (local.IDEveniment > 0) {
      // This sets the field in the caller's row; no statement here writes it to FATARI.
      workQuery.FieldByName(nr == 1 ? "IDANIMAL1" : "IDANIMAL2").SetAsInteger(local.IDEveniment);
      (nr == 1 ? workProdusi.IDAnimal1 : workProdusi.IDAnimal2) = local.IDEveniment;
    }
    if (!local.strResult.empty()) AddInsertResultText(workResult, local.strResult);
  }
  // Calf 2's message has already been added above; clearing it prevents a second copy when the
  // lactation call reports nothing.
  local.strResult.clear();
  const int master = OwnEventRowID(workQuery, "IDANIMAL1", "LASTEVENIMENT");
  // The date comes from the record here, while the mating was confirmed with DATAFATARII of the
  // row, so both inputs matter to the outcome.
  fLactations.InsertUpdateEventLactatie(ibTran, idAnimal, workProdusi.DataFatarii, 0, local, master,
                                        master >= 1 ? kMasterEventFatare : 0);
  if (!local.strResult.empty()) AddInsertResultText(workResult, local.strResult);
}

// Enters one calf as an animal and returns its ANIMALE id in IDEveniment; 2 selects the second
// calf, any other number the first. A dead calf or one without a sex is skipped. When an animal
// with the same mother, father and birth date exists, its id is returned with no insert and no
// message, so saving a calving again does not double its calves.
void TdmEvents::InsertProdusByFatare(TIB_Transaction& ibTran, int nrProdus, const TFatareRecord& workProdusi,
                                     TInsertResultRecord& workResult) {
  ClearInsertResultRecord(workResult);
  const bool second = nrProdus == 2;
  const int isMort = second ? workProdusi.IsMort2 : workProdusi.IsMort1;
  const std::string& sex = second ? workProdusi.SexPR2 : workProdusi.SexPR1;
  const std::string& matricol = second ? workProdusi.MatricolPR2 : workProdusi.MatricolPR1;
  const std::string& cod = second ? workProdusi.Cod_AnimalPR2 : workProdusi.Cod_AnimalPR1;
  const int greutate = second ? workProdusi.GreutatePR2 : workProdusi.GreutatePR1;
  const TDateTime birth = DateOf(workProdusi.DataFatarii);
  if (isMort == 1 || Trim(sex).empty()) return;
  try {
    // For calf 2 this relies on IDAnimal1 holding the first calf's id, which InsertAfterFatare
    // fills in between its two calls. For calf 1 the excluded id is 0, which leaves out no real
    // animal.
    TDmStatement found(
        ibTran,
        "SELECT ID\nFROM ANIMALE\nWHERE IDGLOBAL_MAMA = :AIDGLOBAL_MAMA\n"
        "AND IDGLOBAL_TATA = :AIDGLOBAL_TATA\nAND DATANASTERII = :DATANASTERII\nAND ID <> :AID");
    found.Text("AIDGLOBAL_MAMA", workProdusi.IDGlobalMama).Text("AIDGLOBAL_TATA", workProdusi.IDGlobalTata);
    found.Date("DATANASTERII", birth).Int("AID", second ? workProdusi.IDAnimal1 : 0);
    if (found.Open()) {
      workResult.IDEveniment = found.I("ID");
      return;
    }
    found.Close();

    // The calf's breeds are derived from eight pairs, four from the father and then four from the
    // mother. ComputeRasa runs after the last pair is in and before Count and GetItem are used.
    const TParentBreeds tata = ReadParentBreeds(&fC.Statements(), ibTran, workProdusi.IDGlobalTata);
    const TParentBreeds mama = ReadParentBreeds(&fC.Statements(), ibTran, workProdusi.IDGlobalMama);
    TComputeRasaCollection rase;
    for (const TParentBreeds* p : {&tata, &mama})
      for (int n = 0; n < 4; ++n) rase.AddRasaValues(p->ids[n], p->shares[n]);
    rase.ComputeRasa();

    int ids[4] = {0, 0, 0, 0};
    double shares[4] = {0, 0, 0, 0};
    // ANIMALE has four breed slots, so computed breeds beyond the fourth are dropped. With two
    // results, slots 3 and 4 stay 0 for the composition text.
    for (int n = 0; n < 4 && n < rase.Count(); ++n) {
      ids[n] = rase.GetItem(n).IDRASA;
      shares[n] = rase.GetItem(n).ProcentRasa;
    }
    const std::string rasaDenumire = GetRasaCompositionString(ids, shares, [&](int aID) {
      // A breed id without a row in RASE yields empty names rather than an error.
      TDmStatement r(&fC.Statements(), ibTran, "SELECT DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA FROM RASE WHERE ID = :ID");
      TRasaNames names;
      if (r.Int("ID", aID).Open())
        names = {r.S("DENUMIRE"), r.S("COD_RASA"), r.S("SIMBOL_RASA"), r.S("TULPINA")};
      return names;
    });

    const bool male = IsSexMascul(sex);
    // The id is drawn before the insert because it is also the returned result and the key of the
    // birth weight row.
    const int id = NextGeneratorValue(&fC.Statements(), ibTran, "ANIMALE_GEN");
    TDmStatement ins(
        ibTran,
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, IDGLOBAL_MAMA, IDGLOBAL_TATA, TYPEOF, MATRICOL,\n"
        "COD_ANIMAL, DATANASTERII, LOT, ISDIRTY, IDGLOBAL, IDRASA1, PROCENT_RASA1, IDRASA2,\n"
        "PROCENT_RASA2, IDRASA3, PROCENT_RASA3, IDRASA4, PROCENT_RASA4, RASA_DENUMIRE, DATA_INTRARE,\n"
        "TYPEOF_INTRARE, DOCUMENT_INTRARE)\nVALUES (:ID, :IDPROPRIETAR, :IDGLOBAL_MAMA, :IDGLOBAL_TATA,\n"
        ":TYPEOF, :MATRICOL, :COD_ANIMAL, :DATANASTERII, '', 1, :IDGLOBAL, :IDRASA1, :PROCENT_RASA1,\n"
        ":IDRASA2, :PROCENT_RASA2, :IDRASA3, :PROCENT_RASA3, :IDRASA4, :PROCENT_RASA4, :RASA_DENUMIRE,\n"
        ":DATA_INTRARE, 1, '')");
    ins.Text("RASA_DENUMIRE", rasaDenumire);
    ins.Int("ID", id).Int("IDPROPRIETAR", workProdusi.IDProprietar);
    ins.Text("IDGLOBAL_MAMA", workProdusi.IDGlobalMama).Text("IDGLOBAL_TATA", workProdusi.IDGlobalTata);
    // A female calf starts as kTypeViteaDezvoltare; InsertAfterMonta moves her on at her first
    // mating.
    ins.Int("TYPEOF", male ? kTypeMascul : kTypeViteaDezvoltare)
        .Text("MATRICOL", matricol)
        .Text("COD_ANIMAL", cod);
    ins.Date("DATANASTERII", birth).Date("DATA_INTRARE", birth).Text("IDGLOBAL", GetNewIDGLOBAL());
    for (int n = 0; n < 4; ++n) {
      const std::string suffix = std::to_string(n + 1);
      // Unused breed slots are stored as NULL, unlike the zeros used for the composition text
      // above.
      if (n < rase.Count()) {
        ins.Int("IDRASA" + suffix, rase.GetItem(n).IDRASA)
            .Float("PROCENT_RASA" + suffix, rase.GetItem(n).ProcentRasa);
      } else {
        ins.Null("IDRASA" + suffix).Null("PROCENT_RASA" + suffix);
      }
    }
    ins.Exec();
    workResult.IDEveniment = id;
    AddInsertResultText(workResult, "Adaugat in nomenclator " +
                                        std::string(male ? "mascul" : "vitea dezvoltare") +
                                        " cu Cod Animal:" + cod + ", Matricol:" + matricol);

    // Reached only for a calf inserted just now, since a calf found by the search returned
    // earlier. A weight of 0 counts as not weighed.
    if (CurrentOptions()->Bool(kOptionInsertGreutateFatare, true) && greutate > 0) {
      std::string info;
      InsertGreutate(ibTran, id, birth, greutate, info);
      if (!Trim(info).empty()) AddInsertResultText(workResult, info);
    }
  } catch (const std::exception& e) {
    // Standard exceptions are handed on with their own text. Nothing is rolled back here; the
    // transaction belongs to the caller.
    RaiseError(e.what());
  }
}

// Keeps one weighing per animal and day. If that day already has one, it stays unchanged, the new
// weight is dropped and infoMessage comes back empty, which the caller reads as "nothing to
// report".
void TdmEvents::InsertGreutate(TIB_Transaction& ibTran, int mIDAnimal, TDateTime mData, int mGreutate,
                               std::string& infoMessage) {
  infoMessage.clear();
  // The time is cut off so that the search and the stored value use the same day; with a time left
  // in, a second weighing that day would not match.
  const TDateTime date = DateOf(mData);
  TDmStatement q(
      ibTran, "SELECT ID FROM CANTARIRI WHERE IDANIMAL = :AIDANIMAL AND DATA_CANTARIRII = :ADATA_CANTARIRII");
  if (q.Int("AIDANIMAL", mIDAnimal).Date("ADATA_CANTARIRII", date).Open()) return;
  q.Close();
  TDmStatement(&fC.Statements(), ibTran,
               "INSERT INTO CANTARIRI (ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE, IDGLOBAL)\n"
               "VALUES (:ID, :IDANIMAL, :IDOPERATOR, :DATA_CANTARIRII, :GREUTATE, :IDGLOBAL)")
      .Int("ID", NextGeneratorValue(&fC.Statements(), ibTran, "CANTARIRI_GEN"))
      .Int("IDANIMAL", mIDAnimal)
      .Int("IDOPERATOR", Session().IDOperatorAUTH())
      .Date("DATA_CANTARIRII", date)
      .Int("GREUTATE", mGreutate)
      .Text("IDGLOBAL", GetNewIDGLOBAL())
      .Exec();
  infoMessage = FormatMsg("Adaugat greutate la animal de %D Kg.", {std::to_string(mGreutate)});
}

// Drying off ends the current lactation on that date. The closing works on a local record, of
// which only the text is passed on; needChange is not set here.
void TdmEvents::InsertAfterIntarcare(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                     TInsertResultRecord& workResult) {
  ClearInsertResultRecord(workResult);
  const int idAnimal = IntOf(workQuery, "IDANIMAL");
  const TDateTime date = DateOfField(workQuery, "DATAINTARCARE");
  TInsertResultRecord local;
  fLactations.CloseLactatieCurenta(ibTran, idAnimal, date, local);
  if (!local.strResult.empty()) AddInsertResultText(workResult, local.strResult);
}

// Writes nothing; it only decides whether the animal's current state has to be worked out again.
// With the last weighing on day 45100, one entered late for 45090 does not ask for it, while one
// for 45100 or later does. A missing date also asks for it.
void TdmEvents::InsertAfterCantarire(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                     TInsertResultRecord& workResult) {
  ClearInsertResultRecord(workResult);
  const int idAnimal = IntOf(workQuery, "IDANIMAL");
  const TDateTime date = DateOfField(workQuery, "DATACINTARIRII");
  workResult.needChange =
      date == 0 || date >= fAnimalChanges.GetLastEveniment(ibTran, idAnimal, kEvCantarire);
}

// Carries corrected calving data over to the calves' animal rows. The calf ids come from the row,
// the new values from the record. workResult is not cleared, so the messages are added to those
// the caller already has.
void TdmEvents::UpdateAfterFatare(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                  const TFatareRecord& workProdusi, TInsertResultRecord& workResult) {
  for (int nr = 1; nr <= 2; ++nr) {
    const int id = IntOf(workQuery, nr == 1 ? "IDANIMAL1" : "IDANIMAL2");
    if (id < 1) continue;
    const std::string& matricol = nr == 1 ? workProdusi.MatricolPR1 : workProdusi.MatricolPR2;
    const std::string& cod = nr == 1 ? workProdusi.Cod_AnimalPR1 : workProdusi.Cod_AnimalPR2;
    const TDateTime birth = DateOf(workProdusi.DataFatarii);
    TDmStatement a(&fC.Statements(), ibTran, "SELECT * FROM ANIMALE WHERE ID = :ID");
    if (!a.Int("ID", id).Open()) continue;
    // An unchanged calf is left alone, so it is neither flagged ISDIRTY nor reported. The birth
    // date is compared without its time.
    const bool same =
        a.S("MATRICOL") == matricol && a.S("COD_ANIMAL") == cod && DateOf(a.D("DATANASTERII")) == birth;
    a.Close();
    if (same) continue;
    TDmStatement(
        ibTran,
        "UPDATE ANIMALE SET MATRICOL = :MATRICOL, COD_ANIMAL = :COD_ANIMAL, DATANASTERII = :DATANASTERII,\n"
        "ISDIRTY = 1 WHERE ID = :ID")
        .Text("MATRICOL", matricol)
        .Text("COD_ANIMAL", cod)
        .Date("DATANASTERII", birth)
        .Int("ID", id)
        .Exec();
    AddInsertResultText(workResult, "Actualizat date la produsul " + std::to_string(nr) + "!");
  }
}

// The animal is taken from IDAnimal when that is 1 or more, otherwise looked up. A given code
// decides alone: the matricol is used only when the code is empty, not as a second try after a
// code that finds nothing.
void TdmEvents::InsertInfoLiber(TIB_Transaction& ibTran, const TInfoLiberRecord& workRecord) {
  int idAnimal = workRecord.IDAnimal;
  if (idAnimal < 1) {
    TAnimalRecord animal;
    if (!workRecord.CodAnimal.empty())
      fLookups.GetAnimalByCodAnimal(ibTran, workRecord.CodAnimal, animal);
    else
      fLookups.GetAnimalByMatricol(ibTran, workRecord.Matricol, animal);
    idAnimal = animal.ID;
  }
  TDmStatement(&fC.Statements(), ibTran,
               "INSERT INTO INFOLIBERE(ID, IDANIMAL, DATAEVENIMENT, INFO, IDOPERATOR, ISDIRTY)\n"
               "VALUES (:ID, :IDANIMAL, :DATAEVENIMENT, :INFO, :IDOPERATOR, 1)")
      .Int("ID", NextGeneratorValue(&fC.Statements(), ibTran, "INFOLIBERE_GEN"))
      .Int("IDANIMAL", idAnimal)
      .Date("DATAEVENIMENT", workRecord.DataEveniment)
      .Text("INFO", workRecord.Info)
      .Int("IDOPERATOR", Session().IDOperatorAUTH())
      .Exec();
}

// With a transaction given, committing is left to the caller. With null, the work runs in
// ibtrInsert and is committed here; on failure that transaction is rolled back and the exception
// goes on to the caller.
void TdmEvents::InsertAnimalDetalii(TIB_Transaction* ibTran, int aIDAnimal) {
  if (ibTran) {
    InsertAnimalDetailRows(*ibTran, aIDAnimal);
    return;
  }
  TIB_Transaction& tr = fC.ibtrInsert();
  try {
    // ibtrInsert may already be active. It is then joined, so the commit or rollback below also
    // covers whatever was pending in it.
    if (!tr.InTransaction()) tr.StartTransaction();
    InsertAnimalDetailRows(tr, aIDAnimal);
    tr.CommitRetaining();
  } catch (...) {
    RollbackRetainingIfActive(tr);
    throw;
  }
}

// Carries an edited animal back to the calving it was born in, the opposite direction of
// UpdateIDAnimalByFatare. An animal that appears in no calving changes nothing.
void TdmEvents::UpdateFatare(TIB_Transaction& ibTran, int aIDAnimal, const std::string& aMatricol,
                             const std::string& aCodAnimal, const std::string& aSex) {
  // The digit picks the calf's columns, such as IDANIMAL2 with MATRICOLPR2, SEXPR2 and
  // COD_ANIMAL_PR2. The first match ends the loop, so at most one calving is updated, the one with
  // the lowest ID, and a match as calf 1 comes before one as calf 2.
  for (const char* n : {"1", "2"}) {
    const std::string s = n;
    TDmStatement f(&fC.Statements(), ibTran,
                   "SELECT FIRST 1 ID FROM FATARI WHERE IDANIMAL" + s + " = :IDANIMAL ORDER BY ID");
    if (!f.Int("IDANIMAL", aIDAnimal).Open()) continue;
    const int id = f.I("ID");
    f.Close();
    TDmStatement(&fC.Statements(), ibTran,
                 "UPDATE FATARI SET MATRICOLPR" + s + " = :MATRICOL, SEXPR" + s + " = :SEX, COD_ANIMAL_PR" +
                     s + " = :COD WHERE ID = :ID")
        .Text("MATRICOL", aMatricol)
        .Text("SEX", aSex)
        .Text("COD", aCodAnimal)
        .Int("ID", id)
        .Exec();
    return;
  }
}

// Brings the calves' animal rows in line with the stored calving. Unlike UpdateAfterFatare it
// reads the values from FATARI instead of a record, and it handles calf 1's breed but not the
// birth date. An unknown calving leaves an emptied result.
void TdmEvents::UpdateIDAnimalByFatare(TIB_Transaction& ibTran, int aIDFatare,
                                       TInsertResultRecord& workResult) {
  ClearInsertResultRecord(workResult);
  TDmStatement f(&fC.Statements(), ibTran, "SELECT * FROM FATARI WHERE ID = :ID");
  if (!f.Int("ID", aIDFatare).Open()) return;
  // Both calves are copied out so that the calving query can be closed before the statements of
  // the loop run.
  struct TCalf {
    int id;
    std::string matricol, cod;
  } const calves[] = {{f.I("IDANIMAL1"), f.S("MATRICOLPR1"), f.S("COD_ANIMAL_PR1")},
                      {f.I("IDANIMAL2"), f.S("MATRICOLPR2"), f.S("COD_ANIMAL_PR2")}};
  const int idRasa = f.I("IDRASA1");
  f.Close();
  for (int n = 0; n < 2; ++n) {
    const TCalf& c = calves[n];
    if (c.id < 1) continue;
    TDmStatement a(&fC.Statements(), ibTran,
                   "SELECT MATRICOL, COD_ANIMAL, IDRASA FROM ANIMALE WHERE ID = :ID");
    if (!a.Int("ID", c.id).Open()) continue;
    // The calving keeps one breed column: it is calf 1's; calf 2 keeps its own breed.
    const bool withBreed = n == 0;
    // For calf 2 a different breed does not count as a difference, since it would not be written
    // either.
    const bool differs =
        a.S("MATRICOL") != c.matricol || a.S("COD_ANIMAL") != c.cod || (withBreed && a.I("IDRASA") != idRasa);
    a.Close();
    if (!differs) continue;
    TDmStatement u(&fC.Statements(), ibTran,
                   std::string("UPDATE ANIMALE SET MATRICOL = :MATRICOL, COD_ANIMAL = :COD") +
                       (withBreed ? ", IDRASA = :IDRASA" : "") + " WHERE ID = :ID");
    u.Text("MATRICOL", c.matricol).Text("COD", c.cod).Int("ID", c.id);
    // Bound only for calf 1, because the statement for calf 2 has no :IDRASA parameter.
    if (withBreed) u.Key("IDRASA", idRasa);
    u.Exec();
    AddInsertResultText(workResult,
                        "Actualizat date la produsul " + std::to_string(n + 1) + " in nomenclator!");
  }
}

// Saves an abortion, with animal and day as its key: an existing AVORTURI row is updated,
// otherwise one is added. The caller gets the row's id in IDEveniment and learns from isNewEvent
// which of the two happened. The other fields of workResult are left as they came in.
void TdmEvents::InsertUpdateEventLactatieDetail(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                                TInsertResultRecord& workResult) {
  const int idAnimal = IntOf(workQuery, "IDANIMAL");
  // The lookup and the insert both use the day without its time, so a second import of the same
  // abortion finds the first row.
  const TDateTime date = DateOf(DateOfField(workQuery, "DATAAVORT"));
  const std::string mod = workQuery.FieldByName("MODAVORT").AsString();
  TDmStatement q(&fC.Statements(), ibTran,
                 "SELECT ID FROM AVORTURI WHERE IDANIMAL = :IDANIMAL AND DATAAVORT = :DATAAVORT");
  if (q.Int("IDANIMAL", idAnimal).Date("DATAAVORT", date).Open()) {
    const int id = q.I("ID");
    q.Close();
    // Only the kind of abortion is replaced; the operator and the global id of the first entry are
    // kept.
    TDmStatement(&fC.Statements(), ibTran,
                 "UPDATE AVORTURI SET MODAVORT = :MODAVORT, ISDIRTY = 1 WHERE ID = :ID")
        .Text("MODAVORT", mod)
        .Int("ID", id)
        .Exec();
    workResult.IDEveniment = id;
    workResult.isNewEvent = false;
    return;
  }
  q.Close();
  const int id = NextGeneratorValue(&fC.Statements(), ibTran, "AVORTURI_GEN");
  // The operator column is required: the logged-in operator.
  TDmStatement(&fC.Statements(), ibTran,
               "INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT, MODAVORT, ISDIRTY, IDGLOBAL)\n"
               "VALUES (:ID, :IDANIMAL, :IDOPERATOR, :DATAAVORT, :MODAVORT, 1, :IDGLOBAL)")
      .Int("ID", id)
      .Int("IDANIMAL", idAnimal)
      .Int("IDOPERATOR", Session().IDOperatorAUTH())
      .Date("DATAAVORT", date)
      .Text("MODAVORT", mod)
      .Text("IDGLOBAL", GetNewIDGLOBAL())
      .Exec();
  workResult.IDEveniment = id;
  workResult.isNewEvent = true;
}

}  // namespace bovaris
