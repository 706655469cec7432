// Lookups and duplicate checks.
#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>
#include "core/database/name_matching.h"

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

// Prepared statements kept between calls: the lookups run in loops (imports,
// reports), and preparing a statement costs more than running it. An entry in
// use by a running lookup is never handed out twice.
struct TLookupStatements {
  // One prepared query with its state. Its SQL text is set when the entry is made and must not
  // change afterwards, since the text is the key under which the entry is found.
  struct Entry {
    TIB_Query query;
    bool inUse = false;
    // Fields resolved by name (the name's text is the key), for the
    // query's current field set.
    std::uint64_t fieldsGeneration = ~0ull;
    // The map compares addresses, not characters. A name must therefore lie in storage that keeps
    // its content, such as a literal; a reused buffer would find the field of the name it held
    // before. The same literal at two addresses only costs a second entry.
    std::unordered_map<const char*, TField*> fields;
  };
  // Several entries for one text serve lookups that overlap. They are held by pointer so that an
  // entry keeps its address when the vector grows while a TStatement is using it.
  std::unordered_map<std::string, std::vector<std::unique_ptr<Entry>>> bySQL;
};

TdmLookups::TdmLookups(TdmComponents& aComponents)
    : fC(aComponents), fLookupStatements(std::make_unique<TLookupStatements>()) {}

// Defined here because the unique_ptr member needs the complete TLookupStatements to destroy it.
TdmLookups::~TdmLookups() = default;

namespace {

const char kOperatieImposibila[] = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";

// A prepared statement of the cache, bound to the transaction for one use
// and closed when the use ends.
class TStatement {
 public:
  // Takes the first free entry of this text or adds one, so the number of entries grows to the
  // largest number of uses at the same time. With one use running, a second TStatement on the same
  // SQL gets a second entry.
  TStatement(TLookupStatements& aCache, TIB_Transaction& aTransaction, const std::string& aSQL) {
    auto& entries = aCache.bySQL[aSQL];
    for (auto& e : entries)
      if (!e->inUse) {
        fEntry = e.get();
        break;
      }
    if (!fEntry) {
      entries.push_back(std::make_unique<TLookupStatements::Entry>());
      fEntry = entries.back().get();
      fEntry->query.SQL().SetText(aSQL);
    }
    fEntry->inUse = true;
    TIB_Query& q = fEntry->query;
    // Closed first, so that a connection or transaction is never changed under an open cursor.
    // Both are set only when they differ, which leaves the query untouched when the same
    // transaction comes again.
    q.Close();
    TIB_Connection* connection = aTransaction.IB_Connection();
    if (q.IB_Connection() != connection) q.SetIB_Connection(connection);
    if (q.IB_Transaction() != &aTransaction) q.SetIB_Transaction(&aTransaction);
  }
  // Errors of the close are swallowed, since this may run while another exception is on its way
  // and a throw from here would end the program. The entry is given back in either case.
  ~TStatement() {
    try {
      fEntry->query.Close();
    } catch (...) {
    }
    fEntry->inUse = false;
  }
  // A copy would give the same entry back twice, the first time while the other copy still uses
  // it.
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TIB_Query* operator->() { return &fEntry->query; }
  TIB_Query& operator*() { return fEntry->query; }

  // A field of the open row by a name given as a constant text; resolved
  // once for as long as the statement's fields stay the same.
  TField& F(const char* aName) {
    // The kept pointers belong to one field set of the query. When the generation differs they may
    // point to fields that no longer exist, so they are thrown away and resolved again by name.
    TLookupStatements::Entry& e = *fEntry;
    if (e.fieldsGeneration != e.query.FieldsGeneration()) {
      e.fields.clear();
      e.fieldsGeneration = e.query.FieldsGeneration();
    }
    auto it = e.fields.find(aName);
    if (it != e.fields.end()) return *it->second;
    TField& f = static_cast<TNativeDataSet&>(e.query).FieldByName(aName);
    e.fields.emplace(aName, &f);
    return f;
  }

 private:
  TLookupStatements::Entry* fEntry = nullptr;
};

// May be null when no message service is set; callers test it before use.
IMessageBoxes* Messages() { return ShellServices().messages; }

void ShowError(const std::string& aText) {
  if (IMessageBoxes* m = Messages()) m->ShowErrorMessage(aText);
}

// Marked noreturn so that a function with a result may end its catch block with this call. The
// text of the caught error is kept after the function's name, so nested failures stay readable.
[[noreturn]] void RaiseInternal(const char* aFunction, const std::exception& e) {
  RaiseError(std::string("Eroare interna a functiei ") + aFunction + "!\r\n" + e.what());
}

// These four resolve the name on every call. They suit single-row lookups; F of TStatement is the
// cached way used for the wide animal record.
std::string Text(TIB_Query& q, const char* aField) { return q.FieldByName(aField).AsString(); }
int Int(TIB_Query& q, const char* aField) { return q.FieldByName(aField).AsInteger(); }
double Float(TIB_Query& q, const char* aField) { return q.FieldByName(aField).AsFloat(); }
TDateTime Date(TIB_Query& q, const char* aField) { return q.FieldByName(aField).AsDateTime(); }

// ---- duplicate checks ---------------------------------------------------------

struct TCheckResult {
  // The defaults are the answer for "no such row"; id is meaningful only when found is true.
  bool found = false;
  int id = 0;
  bool isStandard = false;
};

// Upper-case comparison of one column with a bound value on ibtrRead. A
// failed query is shown, the read transaction rolled back, and the check
// raises EDuplicateCheckError: "not found" would let a duplicate be saved.
TCheckResult RunDuplicateCheck(TLookupStatements& aCache, TIB_Transaction& aRead, const std::string& aSQL,
                               const std::string& aValue, bool aWithStandard) {
  TCheckResult result;
  try {
    TStatement q(aCache, aRead, aSQL);
    q->ParamByName("AVALUE").SetAsString(aValue);
    q->Open();
    // Only the first row is read and the SQL has no order, so with several matches any of their
    // IDs may come back. ISSTANDARD may be asked for only when the SQL selects it, so
    // aWithStandard must agree with the text built by CheckSQL.
    if (!q->Eof()) {
      result.found = true;
      result.id = Int(*q, "ID");
      if (aWithStandard) result.isStandard = Int(*q, "ISSTANDARD") == 1;
    }
  } catch (const std::exception& e) {
    // A rollback that fails as well is swallowed, so that the text shown and raised is that of the
    // query's own error.
    try {
      if (aRead.InTransaction()) aRead.RollbackRetaining();
    } catch (...) {
    }
    const std::string text = kOperatieImposibila + std::string(e.what());
    ShowError(text);
    throw EDuplicateCheckError(text);
  }
  return result;
}

// CheckSQL("ANIMALE", "COD_ANIMAL", false, " AND DATASTERGERE IS NULL") gives SELECT ID FROM
// ANIMALE WHERE UPPER(COD_ANIMAL) = UPPER(:AVALUE) AND DATASTERGERE IS NULL. Table, column and
// extra are pasted into the text, so they must be constants, and aExtra must begin with a space;
// the searched value is bound.
std::string CheckSQL(const char* aTable, const char* aColumn, bool aWithStandard, const char* aExtra = "") {
  return std::string("SELECT ID") + (aWithStandard ? ", ISSTANDARD" : "") + " FROM " + aTable +
         " WHERE UPPER(" + aColumn + ") = UPPER(:AVALUE)" + aExtra;
}

// For a name: both spellings of ș and ț taken as one.
std::string NameCheckSQL(const char* aTable, const char* aColumn) {
  // Selects no ISSTANDARD, so its checks pass false for aWithStandard. The folding is applied to
  // both the column and the parameter; folding one side alone would miss matches.
  return std::string("SELECT ID FROM ") + aTable + " WHERE " + SqlFoldedUpper(aColumn) + " = " +
         SqlFoldedUpperParam("AVALUE");
}

// ---- animal record --------------------------------------------------------------

const char kAnimalSelect[] =
    "SELECT A.ID AS IDANIMAL, A.IDPROPRIETAR, MAMA.COD_ANIMAL AS COD_ANIMAL_MAMA, MAMA.NUME AS NUME_MAMA, "
    "TATA.COD_ANIMAL AS COD_ANIMAL_TATA, TATA.NUME AS NUME_TATA, A.RASA_DENUMIRE,\n"
    "A.IDRASA1, A.PROCENT_RASA1, A.IDRASA2, A.PROCENT_RASA2, A.IDRASA3, A.PROCENT_RASA3, A.IDRASA4, "
    "A.PROCENT_RASA4,\n"
    "A.TYPEOF, A.NUME, A.COD_ANIMAL, A.MATRICOL, A.NUMAR, A.LOT, A.DATANASTERII, A.DATASTERGERE,\n"
    "A.CAUZA_STERGERE, P.DENUMIRE AS PROPRIETARNUME, P.DATASTERGERE AS PROPRIETARDATASTERGERE, "
    "P.CODEXPLOATATIE AS PROPRIETARCODEXPLOATATIE";
// Continues the select list, hence the leading comma; it has to stand between kAnimalSelect and
// kAnimalFrom.
const char kAnimalSelectMore[] = ",\nA.IDGLOBAL, A.TRATAMENTE, A.OBSERVATII, A.OTHER_INFO";
// Parents are linked by IDGLOBAL, not by ID. The left joins keep an animal whose owner or parents
// are not in the tables; their columns are then NULL. The closing line break lets a WHERE follow
// directly.
const char kAnimalFrom[] =
    "\nFROM ANIMALE A\n"
    "LEFT JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR\n"
    "LEFT JOIN ANIMALE MAMA ON MAMA.IDGLOBAL = A.IDGLOBAL_MAMA\n"
    "LEFT JOIN ANIMALE TATA ON TATA.IDGLOBAL = A.IDGLOBAL_TATA\n";

// aMore here and aMore in FillAnimalRecord must be equal: the record reads the four extra columns
// by name, and they exist only in the longer text.
std::string AnimalSQL(bool aMore, const char* aWhere) {
  return std::string(kAnimalSelect) + (aMore ? kAnimalSelectMore : "") + kAnimalFrom + aWhere;
}

const char kDetaliiFemeleSQL[] = "SELECT *\nFROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = :ID";
const char kDetaliiMasculiSQL[] = "SELECT *\nFROM DETALIIMASCULIAVANSATE WHERE IDANIMAL = :ID";

// Fills the record from the current row of an animal query and the animal's
// production or fertility details.
void FillAnimalRecord(TLookupStatements& aCache, TIB_Transaction& aTran, TStatement& q, bool aMore,
                      TAnimalRecord& r) {
  // The caller has already checked that q stands on a row. q stays open while the details are
  // read, which works because the detail SQL is a different text and so has its own cache entry.
  r.ID = q.F("IDANIMAL").AsInteger();
  r.IDProprietar = q.F("IDPROPRIETAR").AsInteger();
  r.Proprietar = q.F("PROPRIETARNUME").AsString();
  r.CodExploatatie = q.F("PROPRIETARCODEXPLOATATIE").AsString();
  // Rests on the joined owner's DATASTERGERE being NULL. An animal without an owner row also gives
  // NULL there, so the flag is true for it as well; IDProprietar and the name tell the cases
  // apart.
  r.IsProprietarActiv = q.F("PROPRIETARDATASTERGERE").IsNull();
  r.IDRasa1 = q.F("IDRASA1").AsInteger();
  r.PROCENT_RASA1 = q.F("PROCENT_RASA1").AsFloat();
  r.IDRasa2 = q.F("IDRASA2").AsInteger();
  r.PROCENT_RASA2 = q.F("PROCENT_RASA2").AsFloat();
  r.IDRasa3 = q.F("IDRASA3").AsInteger();
  r.PROCENT_RASA3 = q.F("PROCENT_RASA3").AsFloat();
  r.IDRasa4 = q.F("IDRASA4").AsInteger();
  r.PROCENT_RASA4 = q.F("PROCENT_RASA4").AsFloat();
  r.Rasa = q.F("RASA_DENUMIRE").AsString();
  r.TYPEOF = q.F("TYPEOF").AsInteger();
  r.Nume = q.F("NUME").AsString();
  r.CodAnimal = q.F("COD_ANIMAL").AsString();
  r.Matricol = q.F("MATRICOL").AsString();
  r.Numar = q.F("NUMAR").AsString();
  r.Lot = q.F("LOT").AsString();
  r.DataNasterii = q.F("DATANASTERII").AsDateTime();
  r.DataStergere = q.F("DATASTERGERE").AsDateTime();
  // The flag comes from the NULL test and not from DataStergere, since a date value alone does not
  // say whether the column was filled.
  r.IsActiv = q.F("DATASTERGERE").IsNull();
  r.CauzaStergere = q.F("CAUZA_STERGERE").AsString();
  r.CodAnimalMama = q.F("COD_ANIMAL_MAMA").AsString();
  r.CodAnimalTata = q.F("COD_ANIMAL_TATA").AsString();
  r.NumeMama = q.F("NUME_MAMA").AsString();
  r.NumeTata = q.F("NUME_TATA").AsString();
  // With the shorter query these four fields keep whatever the caller's record held before.
  if (aMore) {
    r.IDGLOBAL = q.F("IDGLOBAL").AsString();
    r.Tratamente = q.F("TRATAMENTE").AsString();
    r.Observatii = q.F("OBSERVATII").AsString();
    r.OtherInfo = q.F("OTHER_INFO").AsString();
  }

  // TYPEOF 1 to 3 reads the female details, 4 the male ones, and any other value reads none. An
  // animal without a detail row keeps the earlier values of these fields in the record, so a
  // reused record can carry figures of the animal before it.
  if (r.TYPEOF >= 1 && r.TYPEOF <= 3) {
    // The animal's own indices, or the COP* ones when TYPEOFDETAILS is 1, in
    // the order of the record's fields HLINDEX .. TOTALGRASIMEPROCENT.
    static const char* const kOwn[12] = {"HLINDEX",       "HLLAPTE",
                                         "HLPROTEINE",    "HLPROTEINEPROCENT",
                                         "HLGRASIME",     "HLGRASIMEPROCENT",
                                         "NRLACTATII",    "TOTALLAPTE",
                                         "TOTALPROTEINE", "TOTALPROTEINEPROCENT",
                                         "TOTALGRASIME",  "TOTALGRASIMEPROCENT"};
    // Must keep the same order as kOwn: the assignments below address both arrays by position.
    static const char* const kCop[12] = {"COPHLINDEX",       "COPHLLAPTE",
                                         "COPHLPROTEINE",    "COPHLPROTEINEPROCENT",
                                         "COPHLGRASIME",     "COPHLGRASIMEPROCENT",
                                         "COPNRLACTATII",    "COPTOTALLAPTE",
                                         "COPTOTALPROTEINE", "COPTOTALPROTEINEPROCENT",
                                         "COPTOTALGRASIME",  "COPTOTALGRASIMEPROCENT"};
    TStatement d(aCache, aTran, kDetaliiFemeleSQL);
    d->ParamByName("ID").SetAsInteger(r.ID);
    d->Open();
    if (!d->Eof()) {
      r.TYPEOFDETAILS_F = d.F("TYPEOFDETAILS").AsInteger();
      r.DATAACTUALIZARE_F = d.F("DATAACTUALIZARE").AsDateTime();
      // With TYPEOFDETAILS 1, n[1] is COPHLLAPTE; with another value, 0 for instance, it is
      // HLLAPTE. Both arrays hold literals with static lifetime, as the pointer-keyed cache in F
      // needs.
      const char* const* n = r.TYPEOFDETAILS_F == 1 ? kCop : kOwn;
      r.HLINDEX = d.F(n[0]).AsInteger();
      r.HLLAPTE = d.F(n[1]).AsInteger();
      r.HLPROTEINE = d.F(n[2]).AsFloat();
      r.HLPROTEINEPROCENT = d.F(n[3]).AsFloat();
      r.HLGRASIME = d.F(n[4]).AsFloat();
      r.HLGRASIMEPROCENT = d.F(n[5]).AsFloat();
      r.NRLACTATII = d.F(n[6]).AsInteger();
      r.TOTALLAPTE = d.F(n[7]).AsInteger();
      r.TOTALPROTEINE = d.F(n[8]).AsFloat();
      r.TOTALPROTEINEPROCENT = d.F(n[9]).AsFloat();
      r.TOTALGRASIME = d.F(n[10]).AsFloat();
      r.TOTALGRASIMEPROCENT = d.F(n[11]).AsFloat();
    }
  } else if (r.TYPEOF == 4) {
    // The male table has its own columns and its own update date, kept apart from the female one
    // in the record.
    TStatement d(aCache, aTran, kDetaliiMasculiSQL);
    d->ParamByName("ID").SetAsInteger(r.ID);
    d->Open();
    if (!d->Eof()) {
      r.PROCENTFECUNDITATE = d.F("PROCENTFECUNDITATE").AsFloat();
      r.PRODUSIFEMELE = d.F("PRODUSIFEMELE").AsInteger();
      r.PRODUSIMASCULI = d.F("PRODUSIMASCULI").AsInteger();
      r.DATAACTUALIZARE_M = d.F("DATAACTUALIZARE").AsDateTime();
    }
  }
}

// Reads the joined row of kTaurSQL. A bull whose IDANIMAL matches no animal still gives a row,
// with the animal's columns NULL, so a filled IDTaur does not prove that the animal exists.
void FillTaurRecord(TIB_Query& q, TTaurRecord& r) {
  // "ID" is the bull's: the animal's columns of the same name come second.
  r.IDTaur = Int(q, "ID");
  r.IDAnimal = Int(q, "IDANIMAL");
  r.Nume = Text(q, "NUME");
  r.Matricol = Text(q, "MATRICOL");
  r.CodAnimal = Text(q, "COD_ANIMAL");
  r.IDRASA1 = Int(q, "IDRASA1");
  r.PROCENT_RASA1 = Float(q, "PROCENT_RASA1");
  r.IDRASA2 = Int(q, "IDRASA2");
  r.PROCENT_RASA2 = Float(q, "PROCENT_RASA2");
  r.IDRASA3 = Int(q, "IDRASA3");
  r.PROCENT_RASA3 = Float(q, "PROCENT_RASA3");
  r.IDRASA4 = Int(q, "IDRASA4");
  r.PROCENT_RASA4 = Float(q, "PROCENT_RASA4");
  r.OrderIndex = Int(q, "ORDERINDEX");
  r.OtherInfo = Text(q, "OTHER_INFO");
  r.DataStergere = Date(q, "DATASTERGERE");
}

// Expects a SELECT * on PROPRIETARI. The deletion date is only copied; deciding whether a deleted
// owner is acceptable is left to the caller.
void FillProprietarRecord(TIB_Query& q, TProprietarRecord& r) {
  r.ID = Int(q, "ID");
  r.IDLocalitate = Int(q, "IDLOCALITATE");
  r.Denumire = Text(q, "DENUMIRE");
  r.CodExploatatie = Text(q, "CODEXPLOATATIE");
  r.Adresa = Text(q, "ADRESA");
  r.Telefon1 = Text(q, "TELEFON_1");
  r.Telefon2 = Text(q, "TELEFON_2");
  r.Telefon3 = Text(q, "TELEFON_3");
  r.OtherInfo = Text(q, "OTHERINFO");
  r.DataStergere = Date(q, "DATASTERGERE");
  r.IDClasificare1 = Int(q, "IDCLASIFICARE1");
  r.IDClasificare2 = Int(q, "IDCLASIFICARE2");
  r.IDClasificare3 = Int(q, "IDCLASIFICARE3");
}

// Without aWithActiv the record's IsActiv keeps its earlier value, so a caller that passes false
// must not rely on that flag.
void FillRasaRecord(TIB_Query& q, TRasaRecord& r, bool aWithActiv) {
  r.ID = Int(q, "ID");
  r.Denumire = Text(q, "DENUMIRE");
  r.CodRasa = Text(q, "COD_RASA");
  r.SimbolRasa = Text(q, "SIMBOL_RASA");
  if (aWithActiv) r.IsActiv = Int(q, "ISACTIV") != 0;
}

// Ends with a line break so that the lookups can append their WHERE. T is the bull and A its
// animal, and the conditions must name the alias because both tables have an ID.
const char kTaurSQL[] =
    "SELECT T.*, A.*\n"
    "FROM TAURI T\n"
    "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL\n";

// Breed names of the national animal register and the breeds they stand for.
struct TRegisterBreed {
  // id is handed out in place of an ID found in RASE, so the numbers must be IDs of that table.
  const char* name;
  int id;
};
// Several names may lead to one breed: "Hollstein" and "Friza" both give 1015. Letter case does
// not matter, but the spelling does, so the unusual spellings have to stay as they are.
const TRegisterBreed kRegisterBreeds[] = {{"Hollstein", 1015},
                                          {"Friza", 1015},
                                          {"Metis", 1044},
                                          {"Baltata neagra", 1014},
                                          {"Baltata cu Negru Rom.", 1014},
                                          {"Bruna", 1009},
                                          {"Baltata bruna", 1009},
                                          {"Bruna de Maramures", 1009},
                                          {"Braunvieh", 1011},
                                          {"Siementhal", 1003},
                                          {"Montbelliarde", 1033},
                                          {"Aberdeen-Angus", 1028}};

}  // namespace

// ============================================================================
// Duplicate checks
// ============================================================================

bool TdmLookups::existAfectiune(const std::string& aValue, int& retID, bool& retIsStandard) {
  // The text is built once and then serves as the key of the statement cache. Without a match
  // retID and retIsStandard keep the caller's values, so they may be read only after a true
  // result. existMedicament and existTratament follow the same pattern.
  static const std::string sql = CheckSQL("AFECTIUNI", "COD", true);
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, true);
  if (r.found) {
    retID = r.id;
    retIsStandard = r.isStandard;
  }
  return r.found;
}

bool TdmLookups::existClasificareAfectiune(const std::string& aValue, int& retID) {
  // Names go through NameCheckSQL and codes through CheckSQL. As in the other name checks, retID
  // is left alone when nothing matches.
  static const std::string sql = NameCheckSQL("CLASIFICAREAFECTIUNI", "DENUMIRE");
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, false);
  if (r.found) retID = r.id;
  return r.found;
}

bool TdmLookups::existClasificareMedicamente(const std::string& aValue, int& retID) {
  static const std::string sql = NameCheckSQL("CLASIFICAREMEDICAMENTE", "DENUMIRE");
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, false);
  if (r.found) retID = r.id;
  return r.found;
}

bool TdmLookups::existCodAnimal(const std::string& aCodAnimal, bool showOnlyActive, int& retID) {
  // Two fixed texts, each with its own cached statement. Unlike the name checks, this one and
  // existMatricol set retID to 0 when nothing is found. A code carried only by an animal with
  // DATASTERGERE set is found with showOnlyActive false and not found with true.
  static const std::string all = CheckSQL("ANIMALE", "COD_ANIMAL", false);
  static const std::string active = CheckSQL("ANIMALE", "COD_ANIMAL", false, " AND DATASTERGERE IS NULL");
  const TCheckResult r =
      RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), showOnlyActive ? active : all, aCodAnimal, false);
  retID = r.found ? r.id : 0;
  return r.found;
}

bool TdmLookups::existMatricol(const std::string& aMatricol, bool showOnlyActive, int& retID) {
  static const std::string all = CheckSQL("ANIMALE", "MATRICOL", false);
  static const std::string active = CheckSQL("ANIMALE", "MATRICOL", false, " AND DATASTERGERE IS NULL");
  const TCheckResult r =
      RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), showOnlyActive ? active : all, aMatricol, false);
  retID = r.found ? r.id : 0;
  return r.found;
}

bool TdmLookups::existJudet(const std::string& aValue, int& retID) {
  // An absent county leaves retID as it was; a failed query raises EDuplicateCheckError, so false
  // really means that no row matched.
  static const std::string sql = NameCheckSQL("JUDETE", "NUME");
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, false);
  if (r.found) retID = r.id;
  return r.found;
}

bool TdmLookups::existLocalitate(const std::string& aValue, int& retID) {
  // The name alone decides. The county is not part of the comparison, so two localities of the
  // same name in different counties count as a match.
  static const std::string sql = NameCheckSQL("LOCALITATI", "NUME");
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, false);
  if (r.found) retID = r.id;
  return r.found;
}

bool TdmLookups::existMedicament(const std::string& aValue, int& retID, bool& retIsStandard) {
  static const std::string sql = CheckSQL("MEDICAMENTE", "COD", true);
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, true);
  if (r.found) {
    retID = r.id;
    retIsStandard = r.isStandard;
  }
  return r.found;
}

bool TdmLookups::existProprietarByCOD(const std::string& aCodExploatatie, int& retID) {
  // There is no condition on DATASTERGERE, so the code of a deleted owner counts as taken too. The
  // comparison ignores letter case.
  static const std::string sql = CheckSQL("PROPRIETARI", "CODEXPLOATATIE", false);
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aCodExploatatie, false);
  if (r.found) retID = r.id;
  return r.found;
}

bool TdmLookups::existProprietarByNAME(const std::string& aNAME, int& retID) {
  static const std::string sql = NameCheckSQL("PROPRIETARI", "DENUMIRE");
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aNAME, false);
  if (r.found) retID = r.id;
  return r.found;
}

bool TdmLookups::existRasa(const std::string& aValue, int& retID) {
  static const std::string sql = NameCheckSQL("RASE", "DENUMIRE");
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, false);
  if (r.found) retID = r.id;
  return r.found;
}

int RegisterBreedID(const std::string& aName) {
  // Surrounding blanks and letter case are removed from the comparison: " friza " becomes "FRIZA"
  // and gives 1015. An unknown name gives 0, which no entry of the table uses.
  const std::string name = UpperCase(Trim(aName));
  for (const auto& b : kRegisterBreeds)
    if (UpperCase(b.name) == name) return b.id;
  return 0;
}

bool TdmLookups::existRasaBySNIA(const std::string& aValue, int& retID) {
  // The breed table is asked first, so a breed entered under the register's own name wins over the
  // fixed list. When RASE has no "Metis", the list answers 1044; when neither knows the name,
  // retID stays untouched.
  if (existRasa(aValue, retID)) return true;
  const int id = RegisterBreedID(aValue);
  if (id > 0) retID = id;
  return id > 0;
}

bool TdmLookups::existTratament(const std::string& aValue, int& retID, bool& retIsStandard) {
  static const std::string sql = CheckSQL("TRATAMENTE", "COD", true);
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, true);
  if (r.found) {
    retID = r.id;
    retIsStandard = r.isStandard;
  }
  return r.found;
}

bool TdmLookups::existUM(const std::string& aValue, int& retID) {
  // The unit's text is in the column UNITATE, and it is compared as a name, with the spellings
  // folded.
  static const std::string sql = NameCheckSQL("UNITATIMASURA", "UNITATE");
  const TCheckResult r = RunDuplicateCheck(LookupStatements(), fC.ibtrRead(), sql, aValue, false);
  if (r.found) retID = r.id;
  return r.found;
}

bool TdmLookups::existProprietarGeneric(int& mID, TIB_Connection& workDatabase,
                                        TIB_Transaction& workTransaction) {
  // The caller's transaction is the caller's to roll back: a failure is shown
  // and raised, never answered with "no generic owner".
  try {
    // Uses a query of its own on the caller's connection and transaction, so it also sees rows
    // which that transaction has written but not yet committed. The generic owner is recognised by
    // a fixed IDGLOBAL and not by its name or ID.
    TIB_Query q;
    q.SetIB_Connection(&workDatabase);
    q.SetIB_Transaction(&workTransaction);
    q.SQL().SetText("SELECT ID FROM PROPRIETARI WHERE IDGLOBAL = :AIDGLOBAL");
    q.ParamByName("AIDGLOBAL").SetAsString("PROPRIETAR_GENERIC_12345");
    q.Open();
    // mID is -1 when there is no such owner, so here the output is set in both cases, unlike most
    // of the exist checks.
    mID = q.Eof() ? -1 : Int(q, "ID");
    return !q.Eof();
  } catch (const std::exception& e) {
    const std::string text = kOperatieImposibila + std::string(e.what());
    ShowError(text);
    throw EDuplicateCheckError(text);
  }
}

// ============================================================================
// Record lookups
// ============================================================================

void TdmLookups::GetAnimalByParam(TIB_Transaction& Tran, int aTypeOfParam, TAnimalRecord& aRecord,
                                  const std::string& mValueSearch) {
  // The four texts differ only in their condition, and each keeps its own prepared statement.
  // Codes and MATRICOL are compared without regard to case, IDGLOBAL exactly.
  static const std::string byID = AnimalSQL(true, "WHERE A.ID = :AID");
  static const std::string byCod = AnimalSQL(true, "WHERE UPPER(A.COD_ANIMAL) = UPPER(:ACOD_ANIMAL)");
  static const std::string byMatricol = AnimalSQL(true, "WHERE UPPER(A.MATRICOL) = UPPER(:AMATRICOL)");
  static const std::string byIDGlobal = AnimalSQL(true, "WHERE A.IDGLOBAL = :AIDGLOBAL");
  // ID 0 is the only sign of "not found". The other fields are not cleared, so callers must look
  // at ID before they use the record. The other Get...ByID and Get...By... record lookups keep the
  // same convention.
  aRecord.ID = 0;
  try {
    const std::string* sql = nullptr;
    const char* param = nullptr;
    switch (aTypeOfParam) {
      case 1:
        sql = &byID;
        param = "AID";
        break;
      case 2:
        sql = &byCod;
        param = "ACOD_ANIMAL";
        break;
      case 3:
        sql = &byMatricol;
        param = "AMATRICOL";
        break;
      case 4:
        sql = &byIDGlobal;
        param = "AIDGLOBAL";
        break;
      default:
        // Without a condition the first animal of the table would be answered.
        RaiseError(FormatMsg("Tip de cautare necunoscut: %D", {std::to_string(aTypeOfParam)}));
    }
    TStatement q(LookupStatements(), Tran, *sql);
    // The ID arrives as text. It is parsed as 64 bits and then checked against the int range, so
    // "3000000000" is refused instead of being cut down to some other animal's ID. Text that is no
    // number fails in the parse.
    if (aTypeOfParam == 1) {
      const std::int64_t id = StrToInt64(Trim(mValueSearch));
      if (id < INT_MIN || id > INT_MAX)
        RaiseError(FormatMsg("'%S' is not a valid integer value", {mValueSearch}));
      q->ParamByName(param).SetAsInteger(static_cast<int>(id));
    } else {
      q->ParamByName(param).SetAsString(mValueSearch);
    }
    q->Open();
    // The open statement is passed on, because FillAnimalRecord reads its current row and then
    // opens the detail query in the same transaction.
    if (!q->Eof()) FillAnimalRecord(LookupStatements(), Tran, q, true, aRecord);
  } catch (const std::exception& e) {
    RaiseInternal("GetAnimalByParam", e);
  }
}

void TdmLookups::GetAnimalByCodAnimal(TIB_Transaction& Tran, const std::string& mCodAnimal,
                                      TAnimalRecord& aRecord) {
  // The shorter select: IDGLOBAL, TRATAMENTE, OBSERVATII and OTHER_INFO are not read and keep
  // their earlier values. A caller that needs them uses GetAnimalByParam with type 2.
  static const std::string sql = AnimalSQL(false, "WHERE UPPER(A.COD_ANIMAL) = UPPER(:COD_ANIMAL)");
  aRecord.ID = 0;
  try {
    TStatement q(LookupStatements(), Tran, sql);
    q->ParamByName("COD_ANIMAL").SetAsString(mCodAnimal);
    q->Open();
    if (!q->Eof()) FillAnimalRecord(LookupStatements(), Tran, q, false, aRecord);
  } catch (const std::exception& e) {
    RaiseInternal("GetAnimalByCodAnimal", e);
  }
}

void TdmLookups::GetAnimalByMatricol(TIB_Transaction& Tran, const std::string& mMatricol,
                                     TAnimalRecord& aRecord) {
  // The same short select as for the code, so the four extra fields are not filled here either.
  // With several animals of one MATRICOL the first row returned is used.
  static const std::string sql = AnimalSQL(false, "WHERE UPPER(A.MATRICOL) = UPPER(:MATRICOL)");
  aRecord.ID = 0;
  try {
    TStatement q(LookupStatements(), Tran, sql);
    q->ParamByName("MATRICOL").SetAsString(mMatricol);
    q->Open();
    if (!q->Eof()) FillAnimalRecord(LookupStatements(), Tran, q, false, aRecord);
  } catch (const std::exception& e) {
    RaiseInternal("GetAnimalByMatricol", e);
  }
}

void TdmLookups::GetTaurByID(TIB_Transaction& Tran, int mID, TTaurRecord& aRecord) {
  // mID is the ID in TAURI, not that of the animal; the animal's own ID comes back in IDAnimal.
  static const std::string sql = std::string(kTaurSQL) + "WHERE T.ID = :ID";
  aRecord.IDTaur = 0;
  try {
    TStatement q(LookupStatements(), Tran, sql);
    q->ParamByName("ID").SetAsInteger(mID);
    q->Open();
    if (!q->Eof()) FillTaurRecord(*q, aRecord);
  } catch (const std::exception& e) {
    RaiseInternal("GetTaurByID", e);
  }
}

void TdmLookups::GetTaurByCodTaur(TIB_Transaction& Tran, const std::string& mCodTaur, TTaurRecord& aRecord) {
  // The code is compared exactly, with letter case counting, while GetAnimalByCodAnimal ignores
  // case. The same text can therefore find the animal and not the bull.
  static const std::string sql = std::string(kTaurSQL) + "WHERE A.COD_ANIMAL = :COD_ANIMAL";
  aRecord.IDTaur = 0;
  try {
    TStatement q(LookupStatements(), Tran, sql);
    q->ParamByName("COD_ANIMAL").SetAsString(mCodTaur);
    q->Open();
    if (!q->Eof()) FillTaurRecord(*q, aRecord);
  } catch (const std::exception& e) {
    RaiseInternal("GetTaurByCodTaur", e);
  }
}

void TdmLookups::GetProprietarByID(TIB_Transaction& Tran, int mID, TProprietarRecord& aRecord) {
  aRecord.ID = 0;
  try {
    // Deleted owners are returned as well, with DataStergere filled from the row. The literal is
    // the cache key, so a call with another ID runs the same prepared statement.
    TStatement q(LookupStatements(), Tran, "SELECT * FROM PROPRIETARI WHERE ID = :ID");
    q->ParamByName("ID").SetAsInteger(mID);
    q->Open();
    if (!q->Eof()) FillProprietarRecord(*q, aRecord);
  } catch (const std::exception& e) {
    RaiseInternal("GetProprietarByID", e);
  }
}

void TdmLookups::GetProprietarByCodExploatatie(TIB_Transaction& Tran, const std::string& mCodExploatatie,
                                               TProprietarRecord& aRecord) {
  aRecord.ID = 0;
  try {
    // An exact comparison, unlike existProprietarByCOD: a code typed as "ab1" against a stored
    // "AB1" is reported as existing there but finds no record here.
    TStatement q(LookupStatements(), Tran,
                 "SELECT * FROM PROPRIETARI WHERE CODEXPLOATATIE = :CODEXPLOATATIE");
    q->ParamByName("CODEXPLOATATIE").SetAsString(mCodExploatatie);
    q->Open();
    if (!q->Eof()) FillProprietarRecord(*q, aRecord);
  } catch (const std::exception& e) {
    RaiseInternal("GetProprietarByCodExploatatie", e);
  }
}

void TdmLookups::GetRasaByID(TIB_Transaction& Tran, int mID, TRasaRecord& aRecord) {
  aRecord.ID = 0;
  try {
    // The only breed lookup that fills IsActiv.
    TStatement q(LookupStatements(), Tran, "SELECT * FROM RASE WHERE ID = :ID");
    q->ParamByName("ID").SetAsInteger(mID);
    q->Open();
    if (!q->Eof()) FillRasaRecord(*q, aRecord, true);
  } catch (const std::exception& e) {
    RaiseInternal("GetRasaByID", e);
  }
}

void TdmLookups::GetRasaBySimbol(TIB_Transaction& Tran, const std::string& mSimbolRasa,
                                 TRasaRecord& aRecord) {
  aRecord.ID = 0;
  try {
    // The symbol must match exactly. IsActiv is not filled on this path and keeps the value it had
    // in the caller's record.
    TStatement q(LookupStatements(), Tran, "SELECT * FROM RASE WHERE SIMBOL_RASA = :SIMBOL_RASA");
    q->ParamByName("SIMBOL_RASA").SetAsString(mSimbolRasa);
    q->Open();
    if (!q->Eof()) FillRasaRecord(*q, aRecord, false);
  } catch (const std::exception& e) {
    RaiseInternal("GetRasaBySimbol", e);
  }
}

void TdmLookups::GetMedicamentByID(TIB_Transaction& Tran, int mID, TInsertMedicamenteRecord& aRecord) {
  // The unit and the classification come from left joins, so a medicine without them is still
  // found. UNITATE is read into the record's UM, next to the IDUM it belongs to.
  static const std::string sql =
      "SELECT M.*, UM.UNITATE, CM.DENUMIRE AS CLASIFICARE\n"
      "FROM MEDICAMENTE M\n"
      "LEFT JOIN UNITATIMASURA UM ON UM.ID = M.IDUM\n"
      "LEFT JOIN CLASIFICAREMEDICAMENTE CM ON CM.ID = M.IDCLASIFICARE\n"
      "WHERE M.ID = :ID";
  aRecord.ID = 0;
  try {
    TStatement q(LookupStatements(), Tran, sql);
    q->ParamByName("ID").SetAsInteger(mID);
    q->Open();
    // Leaves the record with ID 0 and its other fields as they were; the statement's destructor
    // closes the query and gives the entry back.
    if (q->Eof()) return;
    TIB_Query& m = *q;
    aRecord.ID = Int(m, "ID");
    aRecord.DENUMIRE = Text(m, "DENUMIRE");
    aRecord.COD = Text(m, "COD");
    aRecord.SIMBOL = Text(m, "SIMBOL");
    aRecord.DATASTERGERE = Date(m, "DATASTERGERE");
    aRecord.IDUM = Int(m, "IDUM");
    aRecord.UM = Text(m, "UNITATE");
    aRecord.REACTII_ADVERSE = Text(m, "REACTII_ADVERSE");
    aRecord.PRETVANZARE = Float(m, "PRETVANZARE");
    aRecord.ISSOLUTIE = Int(m, "ISSOLUTIE");
    aRecord.ISSTANDARD = Int(m, "ISSTANDARD");
    aRecord.IDCLASIFICARE = Int(m, "IDCLASIFICARE");
    aRecord.CLASIFICARE = Text(m, "CLASIFICARE");
    aRecord.ISAFFECTING = Int(m, "ISAFFECTING");
    aRecord.DAYS_AFFECTING = Int(m, "DAYS_AFFECTING");
  } catch (const std::exception& e) {
    RaiseInternal("GetMedicamentByID", e);
  }
}

// ============================================================================
// Other lookups
// ============================================================================

int TdmLookups::GetAnimalTypeOf(TIB_Transaction& ibTran, int aIDAnimal) {
  // 0 stands for an animal that does not exist. A failed query raises instead, so the two are not
  // mixed up.
  try {
    TStatement q(LookupStatements(), ibTran, "SELECT * \nFROM ANIMALE\nWHERE ID = :IDANIMAL");
    q->ParamByName("IDANIMAL").SetAsInteger(aIDAnimal);
    q->Open();
    return q->Eof() ? 0 : Int(*q, "TYPEOF");
  } catch (const std::exception& e) {
    RaiseInternal("GetAnimalTypeOf", e);
  }
}

void TdmLookups::GetAnimalTratamente(int aID, int aTypeOf, std::string& aText) {
  try {
    // This error is raised inside the try block, so like a failed query it only reaches the log.
    // In both cases aText keeps its earlier content; an animal without a row gives an empty text.
    if (aTypeOf < 1 || aTypeOf > 4)
      RaiseError(
          FormatMsg("GetAnimalTratamente: categorie de animal necunoscuta (%D)", {std::to_string(aTypeOf)}));
    TStatement q(LookupStatements(), fC.ibtrRead(), "SELECT * FROM DETALIIFEMELE WHERE IDANIMAL = :IDANIMAL");
    q->ParamByName("IDANIMAL").SetAsInteger(aID);
    q->Open();
    aText = q->Eof() ? std::string() : Text(*q, "TRATAMENTE");
  } catch (const std::exception& e) {
    if (IMessageBoxes* m = Messages()) m->WriteErrorLogFile(e.what());
  }
}

namespace {

// Tells a failed count (-1) from a count of nothing (0). The error is neither shown nor logged
// here, so a caller that tests only for "> 0" would take a failure for "no dependents".
int CountOrMinusOne(TLookupStatements& aCache, TIB_Transaction& aRead, const char* aSQL, const char* aParam,
                    const TVariant& aValue) {
  try {
    TStatement q(aCache, aRead, aSQL);
    q->ParamByName(aParam).SetAsVariant(aValue);
    q->Open();
    return q->Eof() ? 0 : Int(*q, "RECCOUNT");
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

int TdmLookups::GetAnimalDependences(const std::string& aIDGLOBAL) {
  // Counts the animals that name this one as their mother, by IDGLOBAL; descendants through the
  // father are not counted. Animals with DATASTERGERE set are included.
  return CountOrMinusOne(LookupStatements(), fC.ibtrRead(),
                         "SELECT COUNT(ID) AS RECCOUNT FROM ANIMALE WHERE IDGLOBAL_MAMA = :AIDGLOBAL_MAMA",
                         "AIDGLOBAL_MAMA", TVariant(aIDGLOBAL));
}

int TdmLookups::GetProprietarDependences(int aID) {
  // Counts the owner's deleted animals too, since their rows still refer to the owner.
  return CountOrMinusOne(LookupStatements(), fC.ibtrRead(),
                         "SELECT COUNT(ID) AS RECCOUNT FROM ANIMALE WHERE IDPROPRIETAR = :ID", "ID",
                         TVariant(aID));
}

int TdmLookups::GetLotHaremDependences(int aID) {
  // Movements with an end date are left out, so a group whose movements have all ended counts 0.
  return CountOrMinusOne(
      LookupStatements(), fC.ibtrRead(),
      "SELECT COUNT(ID) AS RECCOUNT FROM MISCARI_HAREM WHERE IDLOT_HAREM = :AID AND DATA_SFARSIT IS NULL",
      "AID", TVariant(aID));
}

int TdmLookups::GetMinIDClasificare(int mIDMaster) {
  try {
    // The order by ID together with FIRST 1 gives the smallest ID below that master; 0 means it
    // has no classification.
    TStatement q(
        LookupStatements(), fC.ibtrRead(),
        "SELECT FIRST 1 * FROM CLASIFICARE WHERE IDCLASIFICAREMASTER = :IDCLASIFICAREMASTER ORDER BY ID");
    q->ParamByName("IDCLASIFICAREMASTER").SetAsInteger(mIDMaster);
    q->Open();
    return q->Eof() ? 0 : Int(*q, "ID");
  } catch (const std::exception& e) {
    RaiseInternal("GetMinIDClasificare", e);
  }
}

namespace {

// The smallest ID of a table; when there is none, a "Necompletat" row is
// added in its own transaction. A failed insert gives the value found (< 1).
int MinIDOrPlaceholder(TdmComponents& aModule, TLookupStatements& aCache, const char* aFunction,
                       const char* aFirstSQL, const char* aLiveSQL, const char* aGenerator,
                       TIB_Transaction& aInsert, const std::function<void(TIB_Query&)>& aFillExtra) {
  // Only the search raises. Once the table is known to have no usable row, a failure of the insert
  // is answered with the value found, so callers must be ready for a result below 1.
  int id = 0;
  try {
    TStatement q(aCache, aModule.ibtrRead(), aFirstSQL);
    q->Open();
    id = q->Eof() ? 0 : Int(*q, "ID");
  } catch (const std::exception& e) {
    RaiseInternal(aFunction, e);
  }
  // A smallest ID of 0 or less counts as none and leads to the insert as well.
  if (id >= 1) return id;
  try {
    // The insert has a transaction apart from the read one, so the commit below keeps the
    // placeholder without ending the reader's work.
    if (!aInsert.InTransaction()) aInsert.StartTransaction();
    TIB_Query live;
    live.SetIB_Connection(aInsert.IB_Connection());
    live.SetIB_Transaction(&aInsert);
    live.SQL().SetText(aLiveSQL);
    // Ties ID to the table's generator, which supplies the value of the new row; no ID is set by
    // hand below.
    live.GeneratorLinks().Add(std::string("ID=") + aGenerator);
    live.Open();
    live.Insert();
    live.FieldByName("NUME").SetAsString("Necompletat");
    live.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    // Runs after Insert and before Post, while the new row can still be edited. An exception from
    // it is caught below and undoes the insert.
    if (aFillExtra) aFillExtra(live);
    // Taken while the new row is still current; after Close the field could no longer be read.
    const int newID = live.FieldByName("ID").AsInteger();
    live.Post();
    live.Close();
    aInsert.CommitRetaining();
    return newID;
  } catch (const std::exception&) {
    // The rollback removes a half-made row, and an error of the rollback itself is swallowed so
    // that the function still answers.
    try {
      if (aInsert.InTransaction()) aInsert.RollbackRetaining();
    } catch (...) {
    }
    return id;
  }
}

}  // namespace

int TdmLookups::GetMinIDJudet() {
  // A county needs no further columns, hence no extra fill. It is inserted through a transaction
  // of its own, separate from the one used for localities.
  return MinIDOrPlaceholder(fC, LookupStatements(), "GetMinIDJudet",
                            "SELECT FIRST 1 * FROM JUDETE ORDER BY ID", "SELECT * FROM JUDETE", "JUDETE_GEN",
                            fC.ibtrInsertJudet(), nullptr);
}

int TdmLookups::GetMinIDLocalitate() {
  // A new locality needs a county, so the extra fill may first create one. That county is
  // committed in its own transaction before the locality is posted, and it remains even when the
  // locality's insert fails.
  return MinIDOrPlaceholder(
      fC, LookupStatements(), "GetMinIDLocalitate", "SELECT FIRST 1 * FROM LOCALITATI ORDER BY ID",
      "SELECT * FROM LOCALITATI", "LOCALITATI_GEN", fC.ibtrInsert(),
      [this](TIB_Query& live) { live.FieldByName("IDJUDET").SetAsInteger(GetMinIDJudet()); });
}

int TdmLookups::GetIDProprietarByIDFactura(int aIDFactura) {
  // Follows the invoice to its owner in two steps: the link row gives TYPEOF and IDLINK, and
  // IDLINK leads over ANIMALE_AFECTIUNI to the animal and its IDPROPRIETAR. -1 means that the path
  // ends early: no link row, another kind of link, or no linked row.
  try {
    int typeOf = 0, idLink = 0;
    {
      // The inner block closes this statement before the second one opens; the two values needed
      // are copied out first.
      TStatement q(LookupStatements(), fC.ibtrRead(),
                   "SELECT * FROM FACTURI_LINK\nWHERE IDFACTURA = :IDFACTURA");
      q->ParamByName("IDFACTURA").SetAsInteger(aIDFactura);
      q->Open();
      if (q->Eof()) return -1;
      typeOf = Int(*q, "TYPEOF");
      idLink = Int(*q, "IDLINK");
    }
    // Only for TYPEOF 1 is IDLINK taken as an ID of ANIMALE_AFECTIUNI; for another type the same
    // number would hit an unrelated row.
    if (typeOf != 1) return -1;
    TStatement q(LookupStatements(), fC.ibtrRead(),
                 "SELECT A.IDPROPRIETAR\nFROM ANIMALE_AFECTIUNI AAT\n"
                 "LEFT JOIN ANIMALE A ON A.ID = AAT.IDANIMAL\nWHERE AAT.ID = :IDLINK");
    q->ParamByName("IDLINK").SetAsInteger(idLink);
    q->Open();
    return q->Eof() ? -1 : Int(*q, "IDPROPRIETAR");
  } catch (const std::exception& e) {
    RaiseInternal("GetIDProprietarByIDFactura", e);
  }
}

bool TdmLookups::IsDetaliiFacturaProprietarFilled(int aID) {
  // An owner with ISPF 1 needs CNP, SERIECI and NUMARCI, any other owner REGCOM and CUI. With ISPF
  // 0, a filled CUI and an empty REGCOM the answer is false, whatever the three personal fields
  // hold. An owner without a details row counts as not filled.
  try {
    TStatement q(LookupStatements(), fC.ibtrRead(),
                 "SELECT * FROM PROPRIETARI_DETAILS\nWHERE IDPROPRIETAR = :IDPROPRIETAR");
    q->ParamByName("IDPROPRIETAR").SetAsInteger(aID);
    q->Open();
    if (q->Eof()) return false;
    auto filled = [&](const char* aField) { return !Text(*q, aField).empty(); };
    if (Int(*q, "ISPF") == 1) return filled("CNP") && filled("SERIECI") && filled("NUMARCI");
    return filled("REGCOM") && filled("CUI");
  } catch (const std::exception& e) {
    RaiseInternal("IsDetaliiFacturaProprietarFilled", e);
  }
}

TExportLocatieRecord TdmLookups::GetLocatieExport(int aID) {
  // A missing row and a failed read both give a default record, the failure with a line in the
  // error log. Callers cannot tell them apart and have to check the record before they use it.
  TExportLocatieRecord r;
  try {
    TIB_Query q;
    q.SetIB_Connection(&fC.dbSource());
    q.SetIB_Transaction(&fC.ibtrRead());
    q.SQL().SetText("SELECT * FROM EXPORTFILTERS WHERE ID = :ID");
    q.ParamByName("ID").SetAsInteger(aID);
    q.Open();
    if (q.Eof()) return r;
    r.ID = Int(q, "ID");
    r.CodProprietar = Text(q, "CODPROPRIETAR");
    r.TypeOfTrimitere = Int(q, "TYPEOFTRANSMITERE");
    r.FTPServer = Text(q, "FTPSERVER");
    r.FTPPort = Int(q, "FTPPORT");
    r.FTPSecurity = Int(q, "FTPSECURIZARE");
    r.FTPUserName = Text(q, "FTPUSER");
    r.FTPPassword = Text(q, "FTPPASS");
    r.FTPLocatie = Text(q, "LOCATIE");
    // One column, LOCATIE, serves both kinds of transfer, so both fields get the same text and
    // TypeOfTrimitere tells them apart.
    r.LANLocatie = r.FTPLocatie;
  } catch (const std::exception& e) {
    if (IMessageBoxes* m = Messages()) m->WriteErrorLogFile(e.what());
    // A new record instead of r, which may be half filled when a later field fails.
    return TExportLocatieRecord();
  }
  return r;
}

void TdmLookups::FillCategorie() {
  // Closing before opening makes the query run again, so renamed categories reach the session.
  TIB_Query& q = fC.qCategorii();
  q.Close();
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    const int id = Int(q, "ID");
    // IDs 1 to 3 go to the places 0 to 2 of the session's array; the check keeps any other ID from
    // writing outside it. A category missing from the table leaves its old name in place.
    if (id >= 1 && id <= 3) {
      const std::string name = Text(q, "DENUMIRE");
      Session().Update([&](TSessionValues& v) { v.categorie[static_cast<size_t>(id - 1)] = name; });
    }
  }
}

namespace {

void OpenGrupari(TIB_Query& q) {
  // An open query is used as it is. A changed number of groupings therefore takes effect only
  // after the query has been closed elsewhere.
  if (q.Active()) return;
  // Limits the option to the range 0 to 3: 5 becomes 3 and -1 becomes 0.
  const int count = std::clamp(CurrentOptions()->nrClasificari, 0, 3);
  if (q.SQL().Count() == 0)
    q.SQL().SetText("SELECT C.ID, C.DENUMIRE\nFROM CLASIFICAREMASTER C\nORDER BY C.ID");
  // Replaces only the first line of the text, so the select list must stay alone on it. With the
  // option at 2 the line reads SELECT FIRST 2 C.ID, C.DENUMIRE, and ORDER BY makes these the two
  // lowest IDs.
  q.SQL().Set(0, FormatMsg("SELECT FIRST %D C.ID, C.DENUMIRE", {std::to_string(count)}));
  q.Open();
}

void AddGrupari(TIB_Query& q, IItemsControl& aControl) {
  // Goes back to the first row, because the query stays open between calls and an earlier fill has
  // left it at its end.
  for (q.First(); !q.Eof(); q.Next()) aControl.AddItem(Text(q, "DENUMIRE"));
}

}  // namespace

void TdmLookups::FillControlWithGrupari(IItemsControl& aRadioGroup) {
  // The fixed entry comes first and the groupings follow in the order of their IDs, so index 0 is
  // the owners and index 1 the first grouping. Code that reads the chosen index depends on this
  // order.
  OpenGrupari(fC.qGetGrupari());
  aRadioGroup.ClearItems();
  aRadioGroup.AddItem("Proprietari");
  AddGrupari(fC.qGetGrupari(), aRadioGroup);
}

void TdmLookups::FillControlWithGrupari(IItemsControl& aComboBox, bool aShowOperators) {
  // The groupings start at index 2, or at index 3 when "Operatori" is shown, so whoever reads the
  // chosen index must know which form was filled.
  OpenGrupari(fC.qGetGrupari());
  aComboBox.ClearItems();
  aComboBox.AddItem("Fara afisare");
  aComboBox.AddItem("Proprietari");
  if (aShowOperators) aComboBox.AddItem("Operatori");
  AddGrupari(fC.qGetGrupari(), aComboBox);
}

int TdmLookups::GetSumarRecorduri() {
  try {
    TIB_Query& q = fC.qGetSumarRecords();
    // The counts are read anew on every call.
    q.Close();
    q.Open();
    int sum = 0;
    // Adds up the RECCOUNT of the rows, one partial count per row; an empty result gives 0.
    for (q.First(); !q.Eof(); q.Next()) sum += Int(q, "RECCOUNT");
    q.Close();
    return sum;
  } catch (const std::exception& e) {
    if (IMessageBoxes* m = Messages()) m->ShowWarningMessage(e.what());
    // A failure is shown as a warning and does not raise; the caller then goes on with this fixed
    // number in place of the sum.
    return 220;
  }
}

}  // namespace bovaris
