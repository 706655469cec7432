/*
 * Writes imported records into the herd database: animals with their owners and places, events of
 * females, milk controls and nomenclature entries. The public methods do their writing inside
 * Guarded, which sets a savepoint so that a failing record is undone alone while earlier records
 * of the transaction stay. Simple events share ImportEvent, which inserts the event row, runs the
 * event's hook and then updates the female's row in DETALIIFEMELE. Statements come from one cache
 * per TImports object, and no method commits, so the caller owns the transaction's end.
 */
#include "desktop/herd_data/exchange/imports.h"
#include "core/database/name_matching.h"

#include <cmath>
#include <exception>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/events/dm_lactations.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

using herdsql::TStatement;

namespace {

const char* const kOperatieImposibila = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";

std::string TrimText(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Blank text has no first character to keep; returning here also keeps npos out of the substr
  // call.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The first 'aCount' characters (UTF-8 aware).
std::string LeftChars(const std::string& s, std::size_t aCount) {
  std::size_t i = 0, n = 0;
  while (i < s.size() && n < aCount) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length of the character: below 0x80 one byte, 110xxxxx two, 1110xxxx
    // three, otherwise four. "Țara" cut to 2 characters yields 3 bytes, as its first letter takes
    // two.
    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    ++n;
  }
  // A sequence cut off at the end of the text can push i past the size, hence the min.
  return s.substr(0, std::min(i, s.size()));
}

std::string RightChars(const std::string& s, std::size_t aCount) {
  // Counts bytes, unlike LeftChars. It serves the animal code, where "RO501234567" gives "234567".
  return s.size() <= aCount ? s : s.substr(s.size() - aCount);
}

int NextIdC(herdsql::TStatementCache& c, TIB_Transaction& t, const std::string& aGenerator) {
  // The generator name becomes part of the SQL text, so callers must pass fixed names. A drawn
  // value is not returned by a rollback, so failed imports leave gaps in the IDs.
  TStatement& q = c.Get(t, "SELECT GEN_ID(" + aGenerator + ", 1) FROM RDB$DATABASE");
  q.Open();
  return q.Field(0).AsInteger();
}

int FirstLocalitate(herdsql::TStatementCache& c, TIB_Transaction& t) {
  // Without an ORDER BY any place may come first, and Field(0) expects the ID to be the table's
  // first column. An empty table gives 0, which InsertProprietar stores as NULL.
  TStatement& q = c.Get(t, "SELECT FIRST 1 *\r\nFROM LOCALITATI");
  return q.Open() ? q.Field(0).AsInteger() : 0;
}

// The ID of the row whose column equals the value, trimmed and compared as
// the database upper-cases text; 0 when none.
int FindByName(herdsql::TStatementCache& c, TIB_Transaction& t, const std::string& aTable,
               const std::string& aColumn, const std::string& aValue) {
  // Table and column names are joined into the text and must be fixed names; only the value is a
  // parameter. Among duplicates the lowest ID wins, so repeated imports choose the same row.
  TStatement& q =
      c.Get(t, "SELECT FIRST 1 ID FROM " + aTable + " WHERE " + SqlFoldedUpper("TRIM(" + aColumn + ")") +
                   " = " + SqlFoldedUpperParam("V", 1000) + " ORDER BY ID");
  q.Str("V", TrimText(aValue));
  return q.Open() ? q.Field(0).AsInteger() : 0;
}

int InsertNamed(herdsql::TStatementCache& c, TIB_Transaction& t, const std::string& aTable,
                const std::string& aColumn, const std::string& aValue) {
  // Relies on the naming rule that a table's generator is the table name followed by "_GEN".
  const int id = NextIdC(c, t, aTable + "_GEN");
  c.Get(t, "INSERT INTO " + aTable + " (ID, " + aColumn + ", IDGLOBAL) VALUES (:ID, :V, :IDGLOBAL)")
      .Int("ID", id)
      .Str("V", aValue)
      .Str("IDGLOBAL", GetNewIDGLOBAL())
      .Exec();
  return id;
}

int FirstClasificare(herdsql::TStatementCache& c, TIB_Transaction& t, int aMaster) {
  TStatement& q = c.Get(t, "SELECT FIRST 1 *\r\nFROM GETCLASIFICAREBYMASTER(:M)");
  q.Int("M", aMaster);
  return q.Open() ? q.Field(0).AsInteger() : 0;
}

int InsertProprietar(herdsql::TStatementCache& c, TIB_Transaction& t, const TInsertAnimalRecord& r,
                     int aIDLocalitate, bool aClasificari) {
  const int id = NextIdC(c, t, "PROPRIETARI_GEN");
  TStatement& q = c.Get(
      t,
      "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, ADRESA, OTHERINFO, IDLOCALITATE, "
      "IDCLASIFICARE1, IDCLASIFICARE2, IDCLASIFICARE3, IDGLOBAL) VALUES (:ID, :DENUMIRE, :COD, :ADRESA, "
      ":OTHERINFO, :IDLOCALITATE, :C1, :C2, :C3, :IDGLOBAL)");
  q.Int("ID", id).Str("DENUMIRE", r.Proprietar).Str("COD", r.CodExploatatie).Str("ADRESA", r.Adresa);
  q.Str("OTHERINFO", r.OtherInfo).Str("IDGLOBAL", GetNewIDGLOBAL());
  // An ID of 0 means that nothing was found; it is stored as NULL because it would point to no
  // row.
  if (aIDLocalitate > 0)
    q.Int("IDLOCALITATE", aIDLocalitate);
  else
    q.Null("IDLOCALITATE");
  const char* names[] = {"C1", "C2", "C3"};
  for (int i = 0; i < 3; ++i) {
    // With aClasificari set, slot 1, 2 or 3 receives the first classification of master 1, 2 or 3;
    // otherwise the three columns stay NULL. The lookups run while q is already partly bound, so
    // they must use a statement text different from q's.
    const int idClasificare = aClasificari ? FirstClasificare(c, t, i + 1) : 0;
    if (idClasificare > 0)
      q.Int(names[i], idClasificare);
    else
      q.Null(names[i]);
  }
  q.Exec();
  return id;
}

// The breed text of an animal of one breed.
std::string RasaDenumire(herdsql::TStatementCache& c, TIB_Transaction& t, int aIDRasa) {
  // A single breed is presented as a four-part composition of 100, 0, 0 and 0 percent, so the text
  // is built by the same routine as for mixed breeds. An ID without a row yields empty names.
  const int ids[4] = {aIDRasa, 0, 0, 0};
  const double shares[4] = {100, 0, 0, 0};
  return GetRasaCompositionString(ids, shares, [&](int aID) {
    TStatement& q = c.Get(t, "SELECT DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA FROM RASE WHERE ID = :ID");
    TRasaNames names;
    if (q.Int("ID", aID).Open()) {
      names.denumire = q.Field("DENUMIRE").AsString();
      names.cod = q.Field("COD_RASA").AsString();
      names.simbol = q.Field("SIMBOL_RASA").AsString();
      names.tulpina = q.Field("TULPINA").AsString();
    }
    q.Close();
    return names;
  });
}

int InsertAnimalRow(herdsql::TStatementCache& c, TIB_Transaction& t, int aIDProprietar, int aIDRasa,
                    int aTypeOf, const std::string& aCod, const std::string& aNume, TDateTime aDataNasterii,
                    bool aWithName) {
  const int id = NextIdC(c, t, "ANIMALE_GEN");
  const std::string rasa = RasaDenumire(c, t, aIDRasa);
  TStatement& q = c.Get(
      t,
      "INSERT INTO ANIMALE (ID, IDPROPRIETAR, IDRASA1, PROCENT_RASA1, RASA_DENUMIRE, DATANASTERII, TYPEOF, "
      "COD_ANIMAL, MATRICOL, NUME, IDGLOBAL) VALUES (:ID, :IDPROPRIETAR, :IDRASA1, 100, :RASA_DENUMIRE, "
      ":DATANASTERII, :TYPEOF, :COD, :MATRICOL, :NUME, :IDGLOBAL)");
  q.Int("ID", id).Int("IDPROPRIETAR", aIDProprietar).Int("IDRASA1", aIDRasa).Int("TYPEOF", aTypeOf);
  q.Str("RASA_DENUMIRE", rasa);
  // MATRICOL is derived from the code, not imported: its last six characters.
  q.Str("COD", aCod).Str("MATRICOL", RightChars(aCod, 6)).Str("IDGLOBAL", GetNewIDGLOBAL());
  // A birth date of 0 or less means the date is unknown and is stored as NULL.
  if (aDataNasterii > 0)
    q.Date("DATANASTERII", aDataNasterii);
  else
    q.Null("DATANASTERII");
  if (aWithName)
    q.Str("NUME", aNume);
  else
    q.Null("NUME");
  q.Exec();
  return id;
}

std::string ShortDate(TDateTime d) {
  const TDateTimeParts p = DecodeDateTime(d);
  char buf[16];
  // Day and month are padded, so 5 March 2024 gives "05.03.2024"; these ten characters and the
  // terminator fit the buffer.
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
  return buf;
}

}  // namespace

// TImports knows the events module only as IImportEventHooks. These methods pass the calls on to
// fEvents with the same transaction, so whatever the events write belongs to the same unit of work
// as the import.
void TdmEventsImportHooks::InsertAfterMonta(TIB_Transaction& t, TNativeDataSet& r, TInsertResultRecord& res) {
  fEvents.InsertAfterMonta(t, r, res);
}
void TdmEventsImportHooks::InsertAfterCalduri(TIB_Transaction& t, TNativeDataSet& r,
                                              TInsertResultRecord& res) {
  fEvents.InsertAfterCalduri(t, r, res);
}
void TdmEventsImportHooks::InsertAfterAvort(TIB_Transaction& t, TNativeDataSet& r, TInsertResultRecord& res) {
  fEvents.InsertAfterAvort(t, r, res);
}
void TdmEventsImportHooks::InsertAfterIntarcare(TIB_Transaction& t, TNativeDataSet& r,
                                                TInsertResultRecord& res) {
  fEvents.InsertAfterIntarcare(t, r, res);
}
void TdmEventsImportHooks::InsertAnimalDetalii(TIB_Transaction& t, int aIDAnimal) {
  fEvents.InsertAnimalDetalii(&t, aIDAnimal);
}

int GetTipAnimalBySexDataNasterii(const std::string& aSex, TDateTime aDataNasterii) {
  const std::string sex = Upper(TrimText(aSex));
  // A male is 4 at any age, and a sex other than M or F gives -1. Females are split by age in
  // whole days: up to 364 gives 2, 365 to 547 gives 3, older gives 1; one born 400 days ago is
  // thus 3. A birth date of 0 counts as very old and gives 1.
  if (sex == "M") return 4;
  if (sex != "F") return -1;
  const double days = std::floor(Now()) - std::floor(aDataNasterii);
  if (days <= 364) return 2;
  if (days <= 547) return 3;
  return 1;
}

TImports::TImports(IImportEventHooks& aHooks, IMessageBoxes* aMessages, int aIDOperator)
    : fHooks(aHooks), fMessages(aMessages), fIDOperator(aIDOperator) {
  // The default breed lookup: first by name in RASE, then through RegisterBreedID. The lambda
  // captures this, so it stays tied to this object and its statement cache.
  FindRasaBySNIA = [this](TIB_Transaction& t, const std::string& aName, int& aID) {
    aID = FindByName(fStatements, t, "RASE", "DENUMIRE", aName);
    if (aID == 0) aID = RegisterBreedID(aName);
    return aID > 0;
  };
}

void TImports::Guarded(TIB_Transaction& aTransaction, bool aShow, const std::function<void()>& aWork) {
  auto& c = fStatements;
  // One savepoint name serves all calls, and setting it again replaces the earlier one. Guarded
  // work must therefore not call Guarded itself, or the outer call would lose its point of return.
  c.Get(aTransaction, "SAVEPOINT BOVARIS_IMPORT").Exec();
  try {
    // A return inside aWork leaves only the lambda, so the savepoint is still released.
    aWork();
    c.Get(aTransaction, "RELEASE SAVEPOINT BOVARIS_IMPORT").Exec();
  } catch (const std::exception& e) {
    // A failure of the rollback is swallowed so that the original error is the one reported.
    try {
      c.Get(aTransaction, "ROLLBACK TO SAVEPOINT BOVARIS_IMPORT").Exec();
    } catch (...) {
    }
    // With aShow false the caller gets the exception. With aShow true it is shown, if there is a
    // message service, and the call returns normally, so the caller must judge success by the
    // record's output fields.
    if (!aShow) throw;
    if (fMessages) fMessages->ShowErrorMessage(std::string(kOperatieImposibila) + e.what());
  }
}

void TImports::InsertImportAnimal(TIB_Transaction& t, TInsertAnimalRecord& r) {
  auto& c = fStatements;
  Guarded(t, true, [&] {
    int idProprietar = FindByName(c, t, "PROPRIETARI", "CODEXPLOATATIE", r.CodExploatatie);
    // Missing parents are created from the top down, county, then place, then owner, because each
    // row stores the ID of the one above. An existing owner is used as it is, and the record's
    // place and county are then not looked at.
    if (idProprietar == 0) {
      int idLocalitate = FindByName(c, t, "LOCALITATI", "NUME", r.Localitate);
      if (idLocalitate == 0) {
        int idJudet = FindByName(c, t, "JUDETE", "NUME", r.Judet);
        if (idJudet == 0) {
          idJudet = NextIdC(c, t, "JUDETE_GEN");
          // The county code is made from the name's first two characters: "Cluj" gives "Cl".
          c.Get(t, "INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (:ID, :NUME, :COD, :IDGLOBAL)")
              .Int("ID", idJudet)
              .Str("NUME", r.Judet)
              .Str("COD", LeftChars(r.Judet, 2))
              .Str("IDGLOBAL", GetNewIDGLOBAL())
              .Exec();
        }
        idLocalitate = NextIdC(c, t, "LOCALITATI_GEN");
        c.Get(t,
              "INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (:ID, :NUME, :IDJUDET, :IDGLOBAL)")
            .Int("ID", idLocalitate)
            .Str("NUME", r.Localitate)
            .Int("IDJUDET", idJudet)
            .Str("IDGLOBAL", GetNewIDGLOBAL())
            .Exec();
      }
      idProprietar = InsertProprietar(c, t, r, idLocalitate, true);
    }
    const int idRasa = FindByName(c, t, "RASE", "DENUMIRE", r.Rasa);
    // Thrown inside the guarded work, so an owner, place or county just created for this animal is
    // undone as well.
    if (idRasa == 0) throw eNorvaBusinessException("Nu exista rasa " + r.Rasa + " in nomeclator");
    int typeOf = r.TypeOf;
    const std::string code = Upper(TrimText(r.TypeOfString));
    // The text code takes precedence over the numeric r.TypeOf, which counts only when the code is
    // blank. A code outside the four listed is treated as a sex: "F" is classified by age, and an
    // unknown one gives -1.
    if (!code.empty()) {
      if (code == "V")
        typeOf = 1;
      else if (code == "VD")
        typeOf = 2;
      else if (code == "VG")
        typeOf = 3;
      else if (code == "M")
        typeOf = 4;
      else
        typeOf = GetTipAnimalBySexDataNasterii(code, r.DataNasterii);
    }
    const int id =
        InsertAnimalRow(c, t, idProprietar, idRasa, typeOf, r.CodAnimal, r.NumeAnimal, r.DataNasterii, true);
    // The hook needs the animal's row, so it runs after the insert.
    fHooks.InsertAnimalDetalii(t, id);
    // Assigned last: if a step above fails, the field keeps the caller's value, which is how a
    // caller can notice a failure that was only shown.
    r.IDAnimal = id;
  });
}

void TImports::InsertImportAnimalBySNIA(TIB_Transaction& t, TInsertAnimalRecord& r) {
  auto& c = fStatements;
  Guarded(t, true, [&] {
    int idProprietar = 0;
    // Wrapped in a lambda so that the place is queried only when an owner really has to be
    // created.
    auto firstLocalitate = [&] { return FirstLocalitate(c, t); };
    // A given holding code decides alone: if it is not found, a new owner is created without
    // trying the name. The name is searched only when the code is blank.
    if (!TrimText(r.CodExploatatie).empty()) {
      idProprietar = FindByName(c, t, "PROPRIETARI", "CODEXPLOATATIE", r.CodExploatatie);
      if (idProprietar == 0) idProprietar = InsertProprietar(c, t, r, firstLocalitate(), false);
    }
    if (idProprietar == 0) {
      idProprietar = FindByName(c, t, "PROPRIETARI", "DENUMIRE", r.Proprietar);
      if (idProprietar == 0) idProprietar = InsertProprietar(c, t, r, firstLocalitate(), false);
    }
    int idRasa = 0;
    // Unlike InsertImportAnimal, which only searches by name, the default lookup here can also
    // register a missing breed; the exception is left for a lookup that finds nothing.
    if (!FindRasaBySNIA(t, r.Rasa, idRasa))
      throw eNorvaBusinessException("Nu exista rasa " + r.Rasa + " in nomeclator");
    // The type comes from sex and birth date alone, and the false argument leaves NUME as NULL.
    const int id = InsertAnimalRow(c, t, idProprietar, idRasa,
                                   GetTipAnimalBySexDataNasterii(r.TypeOfString, r.DataNasterii), r.CodAnimal,
                                   {}, r.DataNasterii, false);
    r.IDAnimal = id;
  });
}

void TImports::ImportEvent(TIB_Transaction& t, int aIDAnimal, const std::string& aTable,
                           const std::string& aGenerator, const std::string& aDateColumn, TDateTime aDate,
                           const std::function<void(TNativeDataSet&)>& aEventColumns,
                           const std::function<void(TNativeDataSet&)>& aDetailColumns,
                           void (IImportEventHooks::*aHook)(TIB_Transaction&, TNativeDataSet&,
                                                            TInsertResultRecord&)) {
  auto& c = fStatements;
  // An animal that was not resolved is skipped silently; no savepoint is set.
  if (aIDAnimal <= 0) return;
  Guarded(t, false, [&] {
    // One event of a kind per animal and date: a line imported again adds nothing.
    {
      // Table, column and generator names enter the SQL text, so callers must pass fixed names, as
      // the methods below do.
      TStatement& q = c.Get(t, "SELECT FIRST 1 ID FROM " + aTable + " WHERE IDANIMAL = :AIDANIMAL AND " +
                                   aDateColumn + " = :ADATAEVENT");
      q.Int("AIDANIMAL", aIDAnimal).Date("ADATAEVENT", aDate);
      if (q.Open()) return;
    }
    // The event row, written as the operations on selected animals write it,
    // then the event's hook on that row.
    TIB_Query row;
    row.SetIB_Connection(t.IB_Connection());
    row.SetIB_Transaction(&t);
    row.SQL().SetText("SELECT * FROM " + aTable + " WHERE ID = :ID");
    // No generated ID is -1, so the query opens empty and serves only as an updatable set to
    // insert into.
    row.ParamByName("ID").SetAsInteger(-1);
    row.Open();
    row.Insert();
    const int id = NextIdC(c, t, aGenerator);
    row.FieldByName("ID").SetAsInteger(id);
    row.FieldByName("IDANIMAL").SetAsInteger(aIDAnimal);
    row.FieldByName("IDOPERATOR").SetAsInteger(fIDOperator);
    row.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    row.FieldByName("ISDIRTY").SetAsInteger(1);
    row.FieldByName("REC_VERSION").SetAsInteger(0);
    // The caller's columns come after the common ones and would override them if they named the
    // same field.
    aEventColumns(row);
    row.Post();
    // The row is read back by its new ID, so the hook works on what the database stored, including
    // values set there during the insert.
    row.Close();
    row.ParamByName("ID").SetAsInteger(id);
    row.Open();
    TInsertResultRecord result;
    (fHooks.*aHook)(t, row, result);
    // The female's current state carries the event (a weaning as well, whose
    // hook never asks for a change).
    TIB_Query details;
    details.SetIB_Connection(t.IB_Connection());
    details.SetIB_Transaction(&t);
    details.SQL().SetText("SELECT *\r\nFROM DETALIIFEMELE\r\nWHERE IDANIMAL = :IDANIMAL");
    details.ParamByName("IDANIMAL").SetAsInteger(aIDAnimal);
    details.Open();
    // An animal without a row in DETALIIFEMELE keeps its event; only the current state is not
    // updated.
    if (details.Eof()) return;
    details.Edit();
    aDetailColumns(details);
    details.Post();
  });
}

namespace {
void SetDate(TNativeDataSet& d, const char* aColumn, TDateTime aValue) {
  // The time of day is cut off, so these columns hold plain dates.
  d.FieldByName(aColumn).SetAsDateTime(herdsql::DatePart(aValue));
}
}  // namespace

void TImports::InsertImportMonta(TIB_Transaction& t, const TInsertMontaRecord& r) {
  const std::string conf = TrimText(r.ConfirmareG);
  // The same lambda fills the event row and the female's current state, as both use the same
  // column names. Empty values are cleared explicitly: in the current state, skipping them would
  // leave the bull or the confirmation of an earlier mating beside the new date.
  auto cols = [&](TNativeDataSet& d) {
    SetDate(d, "DATAMONTEI", r.dataEveniment);
    d.FieldByName("NUMARMONTA").SetAsInteger(r.numarMonta);
    if (r.IDTaur > 0)
      d.FieldByName("IDTAUR").SetAsInteger(r.IDTaur);
    else
      d.FieldByName("IDTAUR").Clear();
    if (conf.empty())
      d.FieldByName("CONFIRMARE_GESTATIE").Clear();
    else
      d.FieldByName("CONFIRMARE_GESTATIE").SetAsString(conf);
  };
  ImportEvent(t, r.IDAnimal, "MONTE", "MONTE_GEN", "DATAMONTEI", r.dataEveniment, cols, cols,
              &IImportEventHooks::InsertAfterMonta);
}

void TImports::InsertImportCalduri(TIB_Transaction& t, const TInsertCalduriRecord& r) {
  // One lambda is enough for both rows: the date is the only column specific to a heat.
  auto cols = [&](TNativeDataSet& d) { SetDate(d, "DATACALDURII", r.dataEveniment); };
  ImportEvent(t, r.IDAnimal, "CALDURI", "CALDURI_GEN", "DATACALDURII", r.dataEveniment, cols, cols,
              &IImportEventHooks::InsertAfterCalduri);
}

void TImports::InsertImportAvort(TIB_Transaction& t, const TInsertAvortRecord& r) {
  auto cols = [&](TNativeDataSet& d) {
    SetDate(d, "DATAAVORT", r.dataEveniment);
    d.FieldByName("MODAVORT").SetAsString(r.modAvort);
  };
  ImportEvent(t, r.IDAnimal, "AVORTURI", "AVORTURI_GEN", "DATAAVORT", r.dataEveniment, cols, cols,
              &IImportEventHooks::InsertAfterAvort);
}

void TImports::InsertImportIntarcare(TIB_Transaction& t, const TInsertIntarcareRecord& r) {
  auto cols = [&](TNativeDataSet& d) { SetDate(d, "DATAINTARCARE", r.dataEveniment); };
  ImportEvent(t, r.IDAnimal, "INTARCARI", "INTARCARI_GEN", "DATAINTARCARE", r.dataEveniment, cols, cols,
              &IImportEventHooks::InsertAfterIntarcare);
}

void TImports::InsertImportFatare(TIB_Transaction& t, bool, const TInsertFatareRecord& r) {
  if (r.IDAnimal <= 0) return;
  // A calving goes only into the female's current state: no event row is inserted and no hook
  // runs. Without a row in DETALIIFEMELE nothing is written, and errors reach the caller.
  Guarded(t, false, [&] {
    TIB_Query d;
    d.SetIB_Connection(t.IB_Connection());
    d.SetIB_Transaction(&t);
    d.SQL().SetText("SELECT *\r\nFROM DETALIIFEMELE\r\nWHERE IDANIMAL = :IDANIMAL");
    d.ParamByName("IDANIMAL").SetAsInteger(r.IDAnimal);
    d.Open();
    if (d.Eof()) return;
    d.Edit();
    SetDate(d, "DATAFATARII", r.dataEveniment);
    d.FieldByName("MODFATARE").SetAsString(r.modFatare);
    auto calf = [&](int n, const std::string& cod, const std::string& matricol, const std::string& sex) {
      const std::string s = std::to_string(n);
      // A calf with a sex but neither code nor number counts as born dead: sex "F" with both blank
      // sets ISMORT1 to 1. If the sex is blank too, there was no such calf and the flag stays 0.
      const bool dead = !TrimText(sex).empty() && TrimText(cod).empty() && TrimText(matricol).empty();
      d.FieldByName("ISMORT" + s).SetAsInteger(dead ? 1 : 0);
      d.FieldByName("COD_ANIMAL_PR" + s).SetAsString(cod);
      d.FieldByName("MATRICOLPR" + s).SetAsString(matricol);
      d.FieldByName("GREUTATEPR" + s).SetAsInteger(0);
      d.FieldByName("SEXPR" + s).SetAsString(sex);
    };
    calf(1, r.codPR1, r.matricolPR1, r.sexPR1);
    calf(2, r.codPR2, r.matricolPR2, r.sexPR2);
    // An unknown breed keeps the value already stored.
    if (r.IDRasa > 0) d.FieldByName("IDRASA1").SetAsInteger(r.IDRasa);
    d.Post();
  });
}

void TImports::InsertImportLactatieDetail(TIB_Transaction& t, TInsertLactatieDetailRecord& r) {
  auto& c = fStatements;
  if (r.IDAnimal <= 0) return;
  // Looked up before Guarded, so a missing lactation reaches the caller as an exception, while
  // errors of the writing below are only shown.
  const int idLactatie = LactatieByDataControl(t, r.IDAnimal, r.dataEveniment).ID;
  if (idLactatie < 1)
    throw eNorvaBusinessException("Nu exista lactatie la data controlului(" + ShortDate(r.dataEveniment) +
                                  ")!");
  Guarded(t, true, [&] {
    r.IDLactatie = idLactatie;
    TIB_Query d;
    d.SetIB_Connection(t.IB_Connection());
    d.SetIB_Transaction(&t);
    d.SQL().SetText(
        "SELECT *\r\nFROM LACTATIEDETAILS\r\nWHERE DATAEVENIMENT = :DATAEVENIMENT\r\nAND IDLACTATIE = "
        ":IDLACTATIE");
    d.ParamByName("DATAEVENIMENT").SetAsDateTime(herdsql::DatePart(r.dataEveniment));
    d.ParamByName("IDLACTATIE").SetAsInteger(idLactatie);
    d.Open();
    // A lactation has one row per control date: importing the same date again updates it. ID,
    // IDGLOBAL and operator are set only for a new row, so an update keeps its identity, and
    // isNewEvent tells the caller which case applied.
    if (d.Eof()) {
      d.Insert();
      d.FieldByName("ID").SetAsInteger(NextIdC(c, t, "LACTATIEDETAILS_GEN"));
      d.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
      d.FieldByName("IDOPERATOR").SetAsInteger(fIDOperator);
      r.isNewEvent = true;
    } else {
      d.Edit();
      r.isNewEvent = false;
    }
    d.FieldByName("IDLACTATIE").SetAsInteger(idLactatie);
    d.FieldByName("NRCONTROL").SetAsString(r.NRCONTROL);
    SetDate(d, "DATAEVENIMENT", r.dataEveniment);
    d.FieldByName("TIMEEVENIMENT").SetAsDateTime(r.timeEveniment);
    // The fractional part of a TDateTime is the time of day, and 0.5 is noon. The single milk
    // quantity goes to DIMINEATA for 06:30 (about 0.27) and to SEARA for 17:00 (about 0.71); the
    // other column gets 0.
    const double dayFraction = r.timeEveniment - std::floor(r.timeEveniment);
    const bool morning = dayFraction < 0.5;
    d.FieldByName("DIMINEATA").SetAsFloat(morning ? r.lapteDimineata : 0);
    d.FieldByName("SEARA").SetAsFloat(morning ? 0 : r.lapteDimineata);
    d.FieldByName("PROCENTPROTEINE").SetAsFloat(r.procentProteine);
    d.FieldByName("PROCENTGRASIME").SetAsFloat(r.procentGrasime);
    d.FieldByName("CELULESOMATICE").SetAsFloat(r.celuleSomatice);
    d.FieldByName("GERMENI").SetAsFloat(r.germeni);
    d.FieldByName("UREE").SetAsFloat(r.uree);
    d.FieldByName("SUBSTANTAUSCATA").SetAsFloat(r.substantaUscata);
    d.FieldByName("CODPROBA").SetAsString(r.codProba);
    d.Post();
  });
}

namespace {

// The row of the nomenclature with that code, or a new one; the statement
// text carries only fixed column names.
int UpsertByCod(herdsql::TStatementCache& c, TIB_Transaction& t, const std::string& aTable,
                const std::string& aCod) {
  // The code is compared exactly as given, without the trimming and case folding of FindByName.
  TStatement& q = c.Get(t, "SELECT ID FROM " + aTable + " WHERE COD = :COD");
  q.Str("COD", aCod);
  if (q.Open()) return q.Field(0).AsInteger();
  const int id = NextIdC(c, t, aTable + "_GEN");
  // The code also serves as a first DENUMIRE, so the row has a name until the caller's UPDATE sets
  // the real one.
  c.Get(t, "INSERT INTO " + aTable + " (ID, COD, DENUMIRE, IDGLOBAL) VALUES (:ID, :COD, :COD2, :IDGLOBAL)")
      .Int("ID", id)
      .Str("COD", aCod)
      .Str("COD2", aCod)
      .Str("IDGLOBAL", GetNewIDGLOBAL())
      .Exec();
  return id;
}

int ClasificareByName(herdsql::TStatementCache& c, TIB_Transaction& t, const std::string& aTable,
                      const std::string& aName) {
  // A blank name means no classification; the resulting 0 becomes NULL through IntOrNull.
  if (TrimText(aName).empty()) return 0;
  const int id = FindByName(c, t, aTable, "DENUMIRE", aName);
  // An unknown name is added to the nomenclature, cut to 50 characters.
  return id > 0 ? id : InsertNamed(c, t, aTable, "DENUMIRE", LeftChars(aName, 50));
}

void IntOrNull(TStatement& q, const char* aName, int aValue) {
  if (aValue > 0)
    q.Int(aName, aValue);
  else
    q.Null(aName);
}

}  // namespace

void TImports::InsertImportAfectiune(TIB_Transaction& t, const TInsertAfectiuneRecord& r) {
  auto& c = fStatements;
  // The code identifies the row, so a line without one is skipped silently.
  if (TrimText(r.COD).empty()) return;
  Guarded(t, true, [&] {
    const int idClasificare = ClasificareByName(c, t, "CLASIFICAREAFECTIUNI", r.CLASIFICARE);
    // UpsertByCod guarantees a row, so the single UPDATE below serves new and existing entries
    // alike and overwrites the stored values with the imported ones.
    const int id = UpsertByCod(c, t, "AFECTIUNI", r.COD);
    TStatement& q =
        c.Get(t,
              "UPDATE AFECTIUNI SET DENUMIRE = :DENUMIRE, SIMBOL = :SIMBOL, DESCRIERE = :DESCRIERE, "
              "IDCLASIFICARE = :IDCLASIFICARE, ISSTANDARD = :ISSTANDARD WHERE ID = :ID");
    q.Str("DENUMIRE", r.DENUMIRE).Str("SIMBOL", r.SIMBOL).Str("DESCRIERE", r.DESCRIERE);
    IntOrNull(q, "IDCLASIFICARE", idClasificare);
    q.Int("ISSTANDARD", r.ISSTANDARD).Int("ID", id).Exec();
  });
}

void TImports::InsertImportMedicamente(TIB_Transaction& t, const TInsertMedicamenteRecord& r) {
  auto& c = fStatements;
  if (TrimText(r.COD).empty()) return;
  Guarded(t, true, [&] {
    const int idClasificare = ClasificareByName(c, t, "CLASIFICAREMEDICAMENTE", r.CLASIFICARE);
    int idUm = 0;
    // A blank unit leaves IDUM as NULL; an unknown one is added first, cut to 20 characters, so
    // that the medicine can refer to its ID.
    if (!TrimText(r.UM).empty()) {
      idUm = FindByName(c, t, "UNITATIMASURA", "UNITATE", r.UM);
      if (idUm == 0) idUm = InsertNamed(c, t, "UNITATIMASURA", "UNITATE", LeftChars(r.UM, 20));
    }
    const int id = UpsertByCod(c, t, "MEDICAMENTE", r.COD);
    TStatement& q = c.Get(
        t,
        "UPDATE MEDICAMENTE SET DENUMIRE = :DENUMIRE, SIMBOL = :SIMBOL, IDUM = :IDUM, REACTII_ADVERSE = "
        ":REACTII_ADVERSE, ISSOLUTIE = :ISSOLUTIE, IDCLASIFICARE = :IDCLASIFICARE, ISAFFECTING = "
        ":ISAFFECTING, DAYS_AFFECTING = :DAYS_AFFECTING, ISSTANDARD = :ISSTANDARD WHERE ID = :ID");
    q.Str("DENUMIRE", r.DENUMIRE).Str("SIMBOL", r.SIMBOL).Str("REACTII_ADVERSE", r.REACTII_ADVERSE);
    IntOrNull(q, "IDUM", idUm);
    IntOrNull(q, "IDCLASIFICARE", idClasificare);
    q.Int("ISSOLUTIE", r.ISSOLUTIE).Int("ISAFFECTING", r.ISAFFECTING).Int("DAYS_AFFECTING", r.DAYS_AFFECTING);
    q.Int("ISSTANDARD", r.ISSTANDARD).Int("ID", id).Exec();
  });
}

void TImports::InsertImportTratamente(TIB_Transaction& t, const TInsertTratamenteRecord& r) {
  auto& c = fStatements;
  if (TrimText(r.COD).empty()) return;
  // Errors go to the caller here, unlike for conditions and medicines, where they are shown and
  // swallowed.
  Guarded(t, false, [&] {
    const int id = UpsertByCod(c, t, "TRATAMENTE", r.COD);
    c.Get(t,
          "UPDATE TRATAMENTE SET DENUMIRE = :DENUMIRE, SIMBOL = :SIMBOL, ISSTANDARD = :ISSTANDARD WHERE "
          "ID = :ID")
        .Str("DENUMIRE", r.DENUMIRE)
        .Str("SIMBOL", r.SIMBOL)
        .Int("ISSTANDARD", r.ISSTANDARD)
        .Int("ID", id)
        .Exec();
  });
}

}  // namespace bovaris
