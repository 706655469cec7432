// Animal changes outside the event hooks and last-event queries.
#include "desktop/herd_data/events/dm_animal_changes.h"

#include <exception>
#include <string>
#include <vector>

#include "core/database/native_dataset.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/module/dm_statement.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"

namespace bovaris {

namespace {

// Builds and runs the SQL that changes an animal's row, its details rows and its event rows, and
// that reads back its latest event dates. Methods that write through a transaction passed in leave
// the commit to the caller, except UpdateAnimalScoatereEvidenta, which commits or rolls back
// itself; UpdateAnimalParinte and the UpdateDataTrecere that takes only an id work in ibtrUpdate
// and commit there. CopyAnimal returns the id that CopyDetaliiAnimal and TransferEvenimente can
// take as their new animal. Table and column names joined into statements come from literals here,
// while values are bound as parameters.
const char kServerMessage[] = "\r\nOriginal message from server :\r\n\r\n";

// The table and date column of an event kind.
struct TEventColumn {
  int kind;
  const char* table;
  const char* column;
};
// The milk control entry has no table or column because its rows carry no animal id of their own;
// LastEventSQL builds that statement by hand before it reads this table.
constexpr TEventColumn kEventColumns[] = {
    {kEvAvort, "AVORTURI", "DATAAVORT"},    {kEvCantarire, "CANTARIRI", "DATA_CANTARIRII"},
    {kEvFatare, "FATARI", "DATAFATARII"},   {kEvIntarcare, "INTARCARI", "DATAINTARCARE"},
    {kEvMonta, "MONTE", "DATAMONTEI"},      {kEvLactatie, "LACTATIE", "DATALACTATIE"},
    {kEvControlLactatie, nullptr, nullptr}, {kEvCaldura, "CALDURI", "DATACALDURII"},
};

// The statement of GetLastEveniment for a kind; empty when the kind has none.
std::string LastEventSQL(int aKind, bool aBefore) {
  if (aKind == kEvControlLactatie) {
    // Milk controls belong to the animal through their lactation.
    return std::string(
               "SELECT MAX(LD.DATAEVENIMENT) AS DATAEVENT FROM LACTATIEDETAILS LD "
               "JOIN LACTATIE L ON L.ID = LD.IDLACTATIE WHERE L.IDANIMAL = :IDANIMAL") +
           (aBefore ? " AND LD.DATAEVENIMENT < :BEFOREDATE" : "");
  }
  for (const auto& e : kEventColumns) {
    if (e.kind != aKind || !e.table) continue;
    // Heats have no variant with a date limit: the empty text makes the GetLastEveniment with
    // beforeDate raise its unknown-kind error, while the one without a limit still works for them.
    if (aBefore && aKind == kEvCaldura) return {};
    // For kEvMonta with aBefore this gives SELECT MAX(DATAMONTEI) AS DATAEVENT FROM MONTE WHERE
    // IDANIMAL = :IDANIMAL AND DATAMONTEI < :BEFOREDATE. The comparison is strict, so an event
    // exactly at the limit is not counted. The alias is the same for every kind, which lets the
    // callers read one column name.
    return FormatMsg("SELECT MAX(%S) AS DATAEVENT FROM %S WHERE IDANIMAL = :IDANIMAL", {e.column, e.table}) +
           (aBefore ? FormatMsg(" AND %S < :BEFOREDATE", {e.column}) : "");
  }
  return {};
}

// The columns of each details table moved by CopyDetaliiAnimal.
const std::vector<std::string>& DetailColumns(const std::string& aTable) {
  static const std::vector<std::string> femele = {
      "DATA_TRECERE",     "DATACALDURII",    "DATAMONTEI",
      "IDTAUR",           "NUMARMONTA",      "CONFIRMARE_GESTATIE",
      "DATAAVORT",        "MODAVORT",        "DATAFATARII",
      "MODFATARE",        "ISMORT1",         "ISNEVIABIL1",
      "ISMORT2",          "ISNEVIABIL2",     "MATRICOLPR1",
      "MATRICOLPR2",      "COD_ANIMAL_PR1",  "COD_ANIMAL_PR2",
      "GREUTATEPR1",      "GREUTATEPR2",     "SEXPR1",
      "SEXPR2",           "IDRASA1",         "IDRASA2",
      "DATACINTARIRII",   "GREUTATECURENTA", "TRATAMENTE",
      "OBSERVATII",       "OTHER_INFO",      "LASTEVENIMENT",
      "LASTEVENIMENT_45", "LASTTYPEEV",      "DATAINTARCARE"};
  static const std::vector<std::string> masculi = {"GREUTATECURENTA", "DATACINTARIRII", "OBSERVATII",
                                                   "OTHER_INFO"};
  // Built once, on first use: TYPEOFDETAILS, then twelve names without a prefix and the same
  // twelve with COP, then DATAACTUALIZARE, 26 columns in all. HLINDEX, for example, also yields
  // COPHLINDEX.
  static const std::vector<std::string> femeleAvansate = [] {
    std::vector<std::string> c = {"TYPEOFDETAILS"};
    for (const char* prefix : {"", "COP"})
      for (const char* n : {"NRLACTATII", "HLINDEX", "HLLAPTE", "HLPROTEINE", "HLPROTEINEPROCENT",
                            "HLGRASIME", "HLGRASIMEPROCENT", "TOTALLAPTE", "TOTALPROTEINE",
                            "TOTALPROTEINEPROCENT", "TOTALGRASIME", "TOTALGRASIMEPROCENT"})
        c.push_back(std::string(prefix) + n);
    c.push_back("DATAACTUALIZARE");
    return c;
  }();
  static const std::vector<std::string> masculiAvansate = {"PROCENTFECUNDITATE", "PRODUSIFEMELE",
                                                           "PRODUSIMASCULI", "DATAACTUALIZARE"};
  // A name that matches none of the three tests gets the masculiAvansate list, so a table added to
  // the loop in CopyDetaliiAnimal needs its own test here.
  if (aTable == "DETALIIFEMELE") return femele;
  if (aTable == "DETALIIMASCULI") return masculi;
  if (aTable == "DETALIIFEMELEAVANSATE") return femeleAvansate;
  return masculiAvansate;
}

// Joins the columns into the SET part of an UPDATE, with aValueFormat giving the right-hand side.
// For columns A and B, ":%S" gives "A = :A, B = :B", with each parameter named after its column,
// and "NULL" gives "A = NULL, B = NULL".
std::string JoinSet(const std::vector<std::string>& aColumns, const char* aValueFormat) {
  std::string out;
  for (const auto& c : aColumns) {
    if (!out.empty()) out += ", ";
    out += c + " = " + FormatMsg(aValueFormat, {c});
  }
  return out;
}

}  // namespace

TdmAnimalChanges::TdmAnimalChanges(TdmComponents& aComponents, TdmLookups& aLookups)
    : fC(aComponents), fLookups(aLookups) {}

// Looks up each parent whose id is above 0 and writes its global id and code into the animal's
// row. A parent that is not found keeps its columns as they were, and with neither found the row
// is still marked ISDIRTY.
void TdmAnimalChanges::UpdateAnimalParents(TIB_Transaction& writeTransaction, int aIDANIMAL, int aIDMAMA,
                                           int aIDTATA) {
  TAnimalRecord mama, tata;
  if (aIDMAMA > 0) fLookups.GetAnimalByParam(writeTransaction, 1, mama, std::to_string(aIDMAMA));
  if (aIDTATA > 0) fLookups.GetAnimalByParam(writeTransaction, 1, tata, std::to_string(aIDTATA));
  std::string sql = "UPDATE ANIMALE SET ISDIRTY = 1";
  if (mama.ID > 0) sql += ", IDGLOBAL_MAMA = :IDGLOBAL_MAMA, COD_ANIMAL_MAMA = :COD_ANIMAL_MAMA";
  if (tata.ID > 0) sql += ", IDGLOBAL_TATA = :IDGLOBAL_TATA, COD_ANIMAL_TATA = :COD_ANIMAL_TATA";
  TDmStatement u(&fC.Statements(), writeTransaction, sql + " WHERE ID = :ID");
  // These conditions must match the ones that built the text above, since a parameter can be bound
  // only when its clause is in the statement.
  if (mama.ID > 0) u.Text("IDGLOBAL_MAMA", mama.IDGLOBAL).Text("COD_ANIMAL_MAMA", mama.CodAnimal);
  if (tata.ID > 0) u.Text("IDGLOBAL_TATA", tata.IDGLOBAL).Text("COD_ANIMAL_TATA", tata.CodAnimal);
  u.Int("ID", aIDANIMAL).Exec();
}

// Decides from the parent's own TYPEOF which pair of columns to fill, so the caller need not say
// whether it is the mother or the father. Both animals are checked before the update runs.
void TdmAnimalChanges::UpdateAnimalParinte(int aIDANIMAL, int aIDPARINTE) {
  TIB_Transaction& tr = fC.ibtrUpdate();
  try {
    if (!tr.InTransaction()) tr.StartTransaction();
    TDmStatement p(&fC.Statements(), tr, "SELECT * FROM ANIMALE WHERE ID = :ID");
    if (!p.Int("ID", aIDPARINTE).Open()) RaiseError("Nu s-a putut localiza animalul parinte!");
    const int typeOf = p.I("TYPEOF");
    const std::string idGlobal = p.S("IDGLOBAL"), cod = p.S("COD_ANIMAL");
    p.Close();
    TDmStatement a(&fC.Statements(), tr, "SELECT ID FROM ANIMALE WHERE ID = :ID");
    if (!a.Int("ID", aIDANIMAL).Open()) RaiseError("Nu s-a putut localiza animalul pentru actualizare!");
    a.Close();
    // The side completes the column names: a cow gives IDGLOBAL_MAMA and COD_ANIMAL_MAMA, a male
    // the TATA pair. For another type the side is null, no update runs and the method still ends
    // normally with a commit.
    const char* side = typeOf == kTypeVaca ? "MAMA" : typeOf == kTypeMascul ? "TATA" : nullptr;
    if (side) {
      const std::string s = side;
      TDmStatement(
          tr, "UPDATE ANIMALE SET IDGLOBAL_" + s + " = :IDGLOBAL, COD_ANIMAL_" + s + " = :COD WHERE ID = :ID")
          .Text("IDGLOBAL", idGlobal)
          .Text("COD", cod)
          .Int("ID", aIDANIMAL)
          .Exec();
    }
    tr.Commit();
  } catch (...) {
    // A failure of the rollback is swallowed so that the rethrow below passes on the first error,
    // the one that tells the caller what went wrong.
    try {
      if (tr.InTransaction()) tr.Rollback();
    } catch (...) {
    }
    throw;
  }
}

// Writes only the exit details that the record holds, but sets DATASTERGERE to the server's
// current time in every case. The commit or rollback covers the whole transaction passed in,
// including work the caller did in it earlier.
bool TdmAnimalChanges::UpdateAnimalScoatereEvidenta(TIB_Transaction& writeTransaction,
                                                    const TScoatereEvidentaRecord& workRecord,
                                                    std::string& errMessage) {
  try {
    if (!writeTransaction.InTransaction()) writeTransaction.StartTransaction();
    // The three flags are computed once and used both for the text and for the binding, which
    // keeps clauses and parameters in step. A record with only a document sets ISDIRTY,
    // DOCUMENT_IESIRE and DATASTERGERE and leaves the date and cause columns untouched.
    const bool withDate = DateOf(workRecord.DataIesire) > 0;
    const bool withKind = !workRecord.TipIesire.empty();
    const bool withDocument = !workRecord.DocumentIesire.empty();
    std::string sql = "UPDATE ANIMALE\nSET ISDIRTY = 1";
    if (withDate) sql += "\n, DATASTERGERE_EFECTIVA = :ADATASTERGERE_EFECTIVA";
    if (withKind) sql += "\n, CAUZA_STERGERE = :ACAUZA_STERGERE\n, TYPEOF_IESIRE = :ATYPEOF_IESIRE";
    if (withDocument) sql += "\n, DOCUMENT_IESIRE = :ADOCUMENT_IESIRE";
    sql += "\n, DATASTERGERE = CURRENT_TIMESTAMP\nWHERE ID = :AID";
    TDmStatement u(&fC.Statements(), writeTransaction, sql);
    if (withDate) u.Date("ADATASTERGERE_EFECTIVA", DateOf(workRecord.DataIesire));
    // The kind of exit is stored twice, as its text in CAUZA_STERGERE and as the number derived
    // from that text in TYPEOF_IESIRE, so both come from one value.
    if (withKind)
      u.Text("ACAUZA_STERGERE", workRecord.TipIesire)
          .Int("ATYPEOF_IESIRE", GetTypeOfIntrareIesireByString(workRecord.TipIesire));
    if (withDocument) u.Text("ADOCUMENT_IESIRE", workRecord.DocumentIesire);
    u.Int("AID", workRecord.IDAnimal).Exec();
    writeTransaction.Commit();
    return true;
  } catch (const std::exception& e) {
    try {
      if (writeTransaction.InTransaction()) writeTransaction.Rollback();
    } catch (...) {
    }
    // The server's text goes back through errMessage instead of an exception; on success
    // errMessage is not touched.
    errMessage = e.what();
    return false;
  }
}

void TdmAnimalChanges::UpdateDataTrecere(TIB_Transaction& workTransaction, int aIDAnimal) {
  TDmStatement q(&fC.Statements(), workTransaction, "SELECT * FROM RECOMPUTE_DATA_TRECERE(:IDANIMAL)");
  // The procedure is called through a SELECT and does its work as its rows are fetched, so the
  // empty loop has to read to the end even though no value is used.
  for (q.Int("IDANIMAL", aIDAnimal).Open(); !q.Eof(); q.Next()) {
  }
}

// Wraps the overload above in ibtrUpdate. The retaining commit makes the work permanent but keeps
// the transaction open for later use, and a failure rolls back in the same retaining way before
// the error is raised.
void TdmAnimalChanges::UpdateDataTrecere(int aIDAnimal) {
  TIB_Transaction& tr = fC.ibtrUpdate();
  try {
    if (!tr.InTransaction()) tr.StartTransaction();
    UpdateDataTrecere(tr, aIDAnimal);
    tr.CommitRetaining();
  } catch (const std::exception& e) {
    RollbackRetainingIfActive(tr);
    RaiseError(std::string("Operatie de update data trecere la vaci imposibila!") + kServerMessage +
               e.what());
  }
}

void TdmAnimalChanges::SetAnimalDirty(TIB_Transaction& workTran, int aID) {
  TDmStatement(&fC.Statements(), workTran, "UPDATE ANIMALE SET ISDIRTY = 1 WHERE ID = :ID")
      .Int("ID", aID)
      .Exec();
}

void TdmAnimalChanges::SetProprietarDirty(TIB_Transaction& workTran, int aID) {
  // With aID 5 only the row with ID 5 matches; with -1 the second condition holds for every row.
  // The parameter appears twice in the text but is bound once by name.
  TDmStatement(&fC.Statements(), workTran,
               "UPDATE PROPRIETARI SET ISDIRTY = 1 WHERE ((ID = :AID) OR (:AID = -1))")
      .Int("AID", aID)
      .Exec();
}

// Works in two passes: it first collects the id, the flag and the breed text of every matching
// row, then writes them. The query is therefore finished before the updates change the very column
// it filters on.
int TdmAnimalChanges::FillMissingRasaDenumire(TIB_Transaction& aTransaction) {
  struct TRow {
    int id = 0;
    bool clean = false;
    std::string text;
  };
  std::vector<TRow> rows;
  {
    TDmStatement q(aTransaction,
                   "SELECT * FROM ANIMALE WHERE IDRASA1 > 0 AND (RASA_DENUMIRE IS NULL OR TRIM(RASA_DENUMIRE) = '')");
    for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
      TRow r;
      r.id = q.I("ID");
      // A NULL ISDIRTY counts as clean too, and such a row ends with 0 after the second update
      // rather than NULL.
      r.clean = q.F("ISDIRTY").IsNull() || q.I("ISDIRTY") == 0;
      r.text = GetRasaAnimalString(q.Query(), aTransaction);
      rows.push_back(std::move(r));
    }
  }
  for (const TRow& r : rows) {
    TDmStatement(&fC.Statements(), aTransaction, "UPDATE ANIMALE SET RASA_DENUMIRE = :T WHERE ID = :ID")
        .Text("T", r.text)
        .Int("ID", r.id)
        .Exec();
    // The update made a clean row dirty; it is written clean again.
    if (r.clean)
      TDmStatement(&fC.Statements(), aTransaction, "UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = :ID")
          .Int("ID", r.id)
          .Exec();
  }
  return static_cast<int>(rows.size());
}

// Returns 0 and writes nothing when the old animal does not exist. The copy gets its own id, code
// and global id and starts dirty; columns outside kCopied are left to their defaults.
int TdmAnimalChanges::CopyAnimal(TIB_Transaction& ibTran, int aIDOld, const std::string& mNewCodAnimal) {
  static const char* const kCopied[] = {
      "IDPROPRIETAR", "MAMA", "TATA",         "IDRASA",       "TYPEOF",         "NUME",      "MATRICOL",
      "NUMAR",        "LOT",  "DATANASTERII", "DATASTERGERE", "CAUZA_STERGERE", "MAMA_NUME", "TATA_NUME"};
  TDmStatement old(&fC.Statements(), ibTran, "SELECT *\nFROM ANIMALE\nWHERE ID = :IDANIMALOLD");
  if (!old.Int("IDANIMALOLD", aIDOld).Open()) return 0;
  std::string columns, values;
  for (const char* c : kCopied) {
    columns += std::string(c) + ", ";
    values += std::string(":") + c + ", ";
  }
  // The id is drawn before the insert because the details rows and the return value both need it.
  const int id = NextGeneratorValue(&fC.Statements(), ibTran, "ANIMALE_GEN");
  TDmStatement ins(&fC.Statements(), ibTran,
                   "INSERT INTO ANIMALE (" + columns + "ID, COD_ANIMAL, ISDIRTY, IDGLOBAL) VALUES (" +
                       values + ":ID, :COD_ANIMAL, 1, :IDGLOBAL)");
  // Each parameter has the name of its column, so one list drives the column list, the value list
  // and this binding. A NULL is set explicitly so that it stays NULL in the copy. The old row must
  // stay open until the loop ends, as the values are read from it here.
  for (const char* c : kCopied) {
    TIB_Column& source = old.F(c);
    if (source.IsNull())
      ins.Null(c);
    else
      ins.Query().ParamByName(c).SetAsVariant(source.AsVariant());
  }
  old.Close();
  ins.Int("ID", id).Text("COD_ANIMAL", mNewCodAnimal).Text("IDGLOBAL", GetNewIDGLOBAL()).Exec();
  InsertAnimalDetailRows(ibTran, id);
  return id;
}

// Handles the four details tables in turn: it finds or creates the new animal's row, overwrites
// its listed columns with the old values, then sets those columns to NULL in the old row. The old
// row itself stays, and so do the ID, IDANIMAL and IDGLOBAL of both rows.
void TdmAnimalChanges::CopyDetaliiAnimal(TIB_Transaction& ibTran, int aIDOld, int aIDNew) {
  for (const char* t :
       {"DETALIIFEMELE", "DETALIIMASCULI", "DETALIIFEMELEAVANSATE", "DETALIIMASCULIAVANSATE"}) {
    const std::string table = t;
    const auto& columns = DetailColumns(table);
    TDmStatement old(&fC.Statements(), ibTran, "SELECT * FROM " + table + " WHERE IDANIMAL = :IDANIMAL");
    // An old animal without a row in this table has nothing to move, so the new animal's row, if
    // there is one, keeps its values.
    if (!old.Int("IDANIMAL", aIDOld).Open()) continue;
    const int idOld = old.I("ID");
    TDmStatement target(&fC.Statements(), ibTran,
                        "SELECT FIRST 1 ID FROM " + table + " WHERE IDANIMAL = :IDANIMAL");
    if (!target.Int("IDANIMAL", aIDNew).Open()) {
      target.Close();
      TDmStatement(&fC.Statements(), ibTran,
                   "INSERT INTO " + table + " (ID, IDANIMAL, IDGLOBAL) VALUES (:ID, :IDANIMAL, :IDGLOBAL)")
          .Int("ID", NextGeneratorValue(&fC.Statements(), ibTran, table + "_GEN"))
          .Int("IDANIMAL", aIDNew)
          .Text("IDGLOBAL", GetNewIDGLOBAL())
          .Exec();
      // Runs the same select again, with the parameter still bound, to pick up the row just
      // inserted; both paths then read the target id in the same way.
      target.Open();
    }
    const int idNew = target.I("ID");
    target.Close();
    TDmStatement copy(&fC.Statements(), ibTran,
                      "UPDATE " + table + " SET " + JoinSet(columns, ":%S") + " WHERE ID = :ID");
    // The values are bound while the old row is still open and before the last statement clears
    // it; the copy must come before the clearing or the data would be lost.
    for (const auto& c : columns) {
      TIB_Column& source = old.F(c);
      if (source.IsNull())
        copy.Null(c);
      else
        copy.Query().ParamByName(c).SetAsVariant(source.AsVariant());
    }
    old.Close();
    copy.Int("ID", idNew).Exec();
    TDmStatement(&fC.Statements(), ibTran,
                 "UPDATE " + table + " SET " + JoinSet(columns, "NULL") + " WHERE ID = :ID")
        .Int("ID", idOld)
        .Exec();
  }
}

// Points the rows of ten tables at the new animal by changing only IDANIMAL. LACTATIEDETAILS is
// not listed because its rows refer to a lactation, not an animal, and so follow when LACTATIE is
// changed.
void TdmAnimalChanges::TransferEvenimente(TIB_Transaction& ibTran, int aIDOld, int aIDNew) {
  for (const char* t : {"ANIMALE_AFECTIUNI", "ANIMALE_AFECTIUNI_TMED", "AVORTURI", "CALDURI", "CANTARIRI",
                        "FATARI", "INFOLIBERE", "INTARCARI", "LACTATIE", "MONTE"})
    TDmStatement(&fC.Statements(), ibTran,
                 std::string("UPDATE ") + t + "\nSET IDANIMAL = :IADANIMALNEW\nWHERE IDANIMAL = :IDANIMALOLD")
        .Int("IADANIMALNEW", aIDNew)
        .Int("IDANIMALOLD", aIDOld)
        .Exec();
}

// Collects the column names of the kind first and then applies them: text, date and reference
// columns are cleared, while the four calving flags become 0. kEvLactatie, kEvControlLactatie and
// unknown kinds fall to the default, which leaves the row as it is.
void TdmAnimalChanges::ResetEvenimentByType(TNativeDataSet& workQuery, int mTypeOfEvent) {
  std::vector<const char*> nulls, zeros;
  switch (mTypeOfEvent) {
    case kEvAvort:
      nulls = {"DATAAVORT", "MODAVORT"};
      break;
    case kEvCantarire:
      nulls = {"DATACINTARIRII", "GREUTATECURENTA"};
      break;
    case kEvFatare:
      nulls = {"DATAFATARII", "MODFATARE",   "MATRICOLPR1", "SEXPR1",      "GREUTATEPR1",    "COD_ANIMAL_PR1",
               "IDRASA1",     "MATRICOLPR2", "SEXPR2",      "GREUTATEPR2", "COD_ANIMAL_PR2", "IDRASA2"};
      zeros = {"ISMORT1", "ISMORT2", "ISNEVIABIL1", "ISNEVIABIL2"};
      break;
    case kEvIntarcare:
      nulls = {"DATAINTARCARE"};
      break;
    case kEvMonta:
      nulls = {"DATAMONTEI", "IDTAUR", "CONFIRMARE_GESTATIE", "NUMARMONTA"};
      break;
    case kEvCaldura:
      nulls = {"DATACALDURII"};
      break;
    default:
      break;
  }
  for (const char* n : nulls) workQuery.FieldByName(n).Clear();
  for (const char* n : zeros) workQuery.FieldByName(n).SetAsInteger(0);
}

TDateTime TdmAnimalChanges::GetLastEveniment(TIB_Transaction& ibTran, int mIDAnimal, int mTypeOfEvent) {
  try {
    const std::string sql = LastEventSQL(mTypeOfEvent, false);
    if (sql.empty())
      RaiseError(FormatMsg("Tip de eveniment necunoscut (%D)", {std::to_string(mTypeOfEvent)}));
    TDmStatement q(&fC.Statements(), ibTran, sql);
    // The result of Open is not tested because a MAX without grouping returns one row even when no
    // event matches.
    q.Int("IDANIMAL", mIDAnimal).Open();
    return DateOf(q.D("DATAEVENT"));
  } catch (const std::exception& e) {
    RaiseError(std::string("Eroare interna a functiei GetLastEveniment!\r\n") + e.what());
  }
}

TDateTime TdmAnimalChanges::GetLastEveniment(TIB_Transaction& ibTran, int mIDAnimal, int mTypeOfEvent,
                                             TDateTime beforeDate) {
  try {
    const std::string sql = LastEventSQL(mTypeOfEvent, true);
    if (sql.empty())
      RaiseError(FormatMsg("Tip de eveniment necunoscut (%D)", {std::to_string(mTypeOfEvent)}));
    TDmStatement q(&fC.Statements(), ibTran, sql);
    q.Int("IDANIMAL", mIDAnimal).Date("BEFOREDATE", beforeDate).Open();
    return DateOf(q.D("DATAEVENT"));
  } catch (const std::exception& e) {
    RaiseError(std::string("Eroare interna a functiei GetLastEveniment!\r\n") + e.what());
  }
}

int TdmAnimalChanges::GetLastIDMontaByIDAnimal(TIB_Transaction& Tran, int mID) {
  TDateTime unused = 0;
  return GetLastIDMontaByIDAnimal(Tran, mID, unused);
}

int TdmAnimalChanges::GetLastIDMontaByIDAnimal(TIB_Transaction& Tran, int mID, TDateTime& mDataMontei) {
  // Reset before the query so that a caller reusing its variable reads 0, not an earlier date,
  // when the animal has no mating.
  mDataMontei = 0;
  try {
    TDmStatement q(&fC.Statements(), Tran,
                   "SELECT FIRST 1 ID, DATAMONTEI FROM MONTE WHERE IDANIMAL = :ID ORDER BY DATAMONTEI DESC");
    if (!q.Int("ID", mID).Open()) return 0;
    mDataMontei = q.D("DATAMONTEI");
    return q.I("ID");
  } catch (const std::exception& e) {
    RaiseError(std::string("Eroare interna a functiei GetLastIDMontaByIDAnimal!\r\n") + e.what());
  }
}

namespace {

// Shared by the three getters below, which differ only in statement, column and error wording.
// With aFunction null, as GetDataLastEv passes it, the error text goes on without the prefix that
// names a function.
TDateTime DetailsDate(TIB_Transaction& aTran, const char* aSQL, const char* aColumn, int aIDAnimal,
                      const char* aFunction) {
  try {
    TDmStatement q(aTran, aSQL);
    return q.Int("IDANIMAL", aIDAnimal).Open() ? q.D(aColumn) : 0;
  } catch (const std::exception& e) {
    RaiseError(aFunction ? std::string("Eroare interna a functiei ") + aFunction + "!\r\n" + e.what()
                         : std::string(e.what()));
  }
}

}  // namespace

TDateTime TdmAnimalChanges::GetDataMonteiCurente(TIB_Transaction& Tran, int mIDAnimal) {
  return DetailsDate(Tran, "SELECT ID, DATAMONTEI FROM DETALIIFEMELE WHERE IDANIMAL = :IDANIMAL",
                     "DATAMONTEI", mIDAnimal, "GetDataMonteiCurente");
}

TDateTime TdmAnimalChanges::GetDataLastEv(TIB_Transaction& Tran, int mIDAnimal) {
  return DetailsDate(Tran,
                     "SELECT ID, LASTEVENIMENT, LASTTYPEEV FROM DETALIIFEMELE WHERE IDANIMAL = :IDANIMAL",
                     "LASTEVENIMENT", mIDAnimal, nullptr);
}

TDateTime TdmAnimalChanges::GetDataIntarcariiCurente(TIB_Transaction& Tran, int mIDAnimal) {
  return DetailsDate(Tran, "SELECT ID, DATAINTARCARE FROM DETALIIFEMELE WHERE IDANIMAL = :IDANIMAL",
                     "DATAINTARCARE", mIDAnimal, "GetDataIntarcariiCurente");
}

namespace {

// Writes the number as text into the option row with the given tag. It only updates, so it does
// not create a row for a tag that has none.
void UpdateCounter(TIB_Transaction& aTran, int aTag, int aValue, const char* aFailure) {
  try {
    TDmStatement(aTran, "UPDATE OPTIONS SET VALUE_CONTROL = :VALUE_CONTROL WHERE OPTIONTAG = :OPTIONTAG")
        .Text("VALUE_CONTROL", std::to_string(aValue))
        .Int("OPTIONTAG", aTag)
        .Exec();
  } catch (const std::exception& e) {
    RaiseError(std::string(aFailure) + kServerMessage + e.what());
  }
}

}  // namespace

void TdmAnimalChanges::UpdateNumarFactura(TIB_Transaction& Tran, int aValue) {
  UpdateCounter(Tran, 10062, aValue, "Operatie de Actualizare Numar Factura!");
}

void TdmAnimalChanges::UpdateNumarChitanta(TIB_Transaction& Tran, int aValue) {
  UpdateCounter(Tran, 10064, aValue, "Operatie de Actualizare Numar Chitanta!");
}

}  // namespace bovaris
