// Lactations: open, close, number, find, delete, recompute.
#include "desktop/herd_data/events/dm_lactations.h"

#include <exception>
#include <string>
#include <vector>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/module/dm_statement.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

namespace {

// Heads the message DeleteLactatie shows when its own transaction fails; the server's text is
// appended after the blank line.
const char kOperatieImposibila[] = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";
constexpr int kOptionIntervalLactatie = 10049;

// Replaces a caught exception with one that names the failing function and keeps the old message
// text. Being noreturn, it lets value-returning methods end in a catch block without a return.
[[noreturn]] void RaiseInternal(const char* aFunction, const std::exception& e) {
  RaiseError(std::string("Eroare interna a functiei ") + aFunction + "!\r\n" + e.what());
}

// Days between two milk controls: the option's "28 zile" counts 24, "42 zile" 48.
int NrZileLactatie() {
  // The text is trimmed before it is compared, so stray spaces around "42 zile" still give 48. A
  // stored "1" gives 48 as well, and any other text falls to 24.
  const std::string value = Trim(CurrentOptions()->Text(kOptionIntervalLactatie, "28 zile"));
  return value == "42 zile" || value == "1" ? 48 : 24;
}

// The stored calving, then abortion, of the animal on that date.
void FindMasterEvent(TDmStatementCache* aCache, TIB_Transaction& aTran, int aIDAnimal, TDateTime aDate,
                     int& aID, int& aKind) {
  // Both outputs are cleared first, so a half-given pair from the caller does not survive a search
  // that finds nothing.
  aID = 0;
  aKind = 0;
  TDmStatement f(aCache, aTran,
                 "SELECT ID, DATAFATARII AS DATAEVENT\nFROM FATARI\nWHERE IDANIMAL = :IDANIMAL\n"
                 "AND DATAFATARII = :DATALACTATIE");
  // A calving wins when both events lie on the same date, because the abortion is then not looked
  // up. The comparison is for equality, so aDate has to come without a time part.
  if (f.Int("IDANIMAL", aIDAnimal).Date("DATALACTATIE", aDate).Open()) {
    aID = f.I("ID");
    aKind = kMasterEventFatare;
    return;
  }
  TDmStatement a(aCache, aTran,
                 "SELECT ID, DATAAVORT AS DATAEVENT\nFROM AVORTURI\nWHERE IDANIMAL = :IDANIMAL\n"
                 "AND DATAAVORT = :DATALACTATIE");
  if (a.Int("IDANIMAL", aIDAnimal).Date("DATALACTATIE", aDate).Open()) {
    aID = a.I("ID");
    aKind = kMasterEventAvort;
  }
}

}  // namespace

TdmLactations::TdmLactations(TdmComponents& aComponents) : fC(aComponents) {}

// Ends in one of three ways: a lactation already starting that day is updated, a start later than
// an open lactation is refused with a text in workResult, or a new row is inserted. The same-day
// check comes first, so recording an event again does not run into its own open lactation.
void TdmLactations::InsertUpdateEventLactatie(TIB_Transaction& ibTran, int aIDAnimal, TDateTime aDataLactatie,
                                              int aNrLactatie, TInsertResultRecord& workResult,
                                              int aIDMasterEvent, int aTypeOfMasterEvent) {
  // The time is cut off because the lookups below compare whole dates; with a time left in, the
  // row of the same day would be missed.
  const TDateTime start = DateOf(aDataLactatie);
  int idMaster = aIDMasterEvent, kindMaster = aTypeOfMasterEvent;
  // The pair counts only when both halves are given. An id of 15 with kind 0 is dropped, and the
  // search by date decides instead.
  if (idMaster < 1 || kindMaster < 1)
    FindMasterEvent(&fC.Statements(), ibTran, aIDAnimal, start, idMaster, kindMaster);

  TDmStatement same(&fC.Statements(), ibTran,
                    "SELECT ID\nFROM LACTATIE\nWHERE IDANIMAL = :IDANIMAL\nAND DATALACTATIE = :DATALACTATIE");
  if (same.Int("IDANIMAL", aIDAnimal).Date("DATALACTATIE", start).Open()) {
    const int id = same.I("ID");
    same.Close();
    // The SET list names only what is known, so an update never wipes a stored number or event.
    // With aNrLactatie 0 and no event found, only ISDIRTY changes.
    std::string sql = "UPDATE LACTATIE SET ISDIRTY = 1";
    if (aNrLactatie != 0) sql += ", NRLACTATIE = :NRLACTATIE";
    if (idMaster >= 1) sql += ", IDMASTEREVENT = :IDMASTEREVENT, TYPEOFMASTEREVENT = :TYPEOFMASTEREVENT";
    sql += " WHERE ID = :ID";
    TDmStatement u(&fC.Statements(), ibTran, sql);
    // These conditions must match the ones that built the text, since a parameter can be bound
    // only when the SQL contains it.
    if (aNrLactatie != 0) u.Int("NRLACTATIE", aNrLactatie);
    if (idMaster >= 1) u.Int("IDMASTEREVENT", idMaster).Int("TYPEOFMASTEREVENT", kindMaster);
    u.Int("ID", id).Exec();
    workResult.IDEveniment = id;
    workResult.isNewEvent = false;
    return;
  }

  TDmStatement open(
      ibTran,
      "SELECT FIRST 1 DATALACTATIE\nFROM LACTATIE\nWHERE IDANIMAL = :IDANIMAL\nAND DATASFARSIT IS NULL");
  // Only a start after the open lactation's start is refused. With one open since 10 March, 1
  // April is turned away, while 1 February goes on to the insert.
  if (open.Int("IDANIMAL", aIDAnimal).Open() && start > open.D("DATALACTATIE")) {
    workResult.isNewEvent = false;
    workResult.strResult =
        "ATENTIE!\r\nNu s-a putut introduce o noua lactatie deoarece exista una activa!\r\n"
        "Va rugam sa corectati situatia manual dupa realitatea din ferma.";
    return;
  }

  // Both numbers are read in the caller's transaction before the insert, so rows it has not yet
  // committed are counted and the new row is not.
  const int nr = aNrLactatie > 0 ? aNrLactatie : GetNextNrLactatie(ibTran, aIDAnimal);
  const int order = GetNextOrderField(ibTran, aIDAnimal);
  const int id = NextGeneratorValue(&fC.Statements(), ibTran, "LACTATIE_GEN");
  TDmStatement ins(
      ibTran,
      "INSERT INTO LACTATIE (ID, IDANIMAL, DATALACTATIE, NRLACTATIE, ORDERFIELD, IDMASTEREVENT,\n"
      "TYPEOFMASTEREVENT, ISDIRTY, IDGLOBAL)\nVALUES (:ID, :IDANIMAL, :DATALACTATIE, :NRLACTATIE,\n"
      ":ORDERFIELD, :IDMASTEREVENT, :TYPEOFMASTEREVENT, 1, :IDGLOBAL)");
  ins.Int("ID", id).Int("IDANIMAL", aIDAnimal).Date("DATALACTATIE", start).Int("NRLACTATIE", nr);
  // The kind is forced to 0 when there is no event id, so a kind is not passed on without its
  // event.
  ins.Int("ORDERFIELD", order)
      .Key("IDMASTEREVENT", idMaster)
      .Key("TYPEOFMASTEREVENT", idMaster >= 1 ? kindMaster : 0);
  ins.Text("IDGLOBAL", GetNewIDGLOBAL()).Exec();
  workResult.IDEveniment = id;
  workResult.isNewEvent = true;
  workResult.strResult = "O noua lactatie a fost adaugata pentru acest animal!";
}

// Sets the end date of the open lactation, then repeats its latest milk control on the weaning day
// as the closing control. Without a lactation open before that day it returns and leaves
// workResult untouched.
void TdmLactations::CloseLactatieCurenta(TIB_Transaction& ibTran, int aIDAnimal, TDateTime aDataIntarcare,
                                         TInsertResultRecord& workResult) {
  const TDateTime weaning = DateOf(aDataIntarcare);
  TDmStatement l(
      ibTran,
      "SELECT FIRST 1 *\nFROM LACTATIE\nWHERE IDANIMAL = :IDANIMAL\nAND DATALACTATIE < :DATAINCEPUT\n"
      "AND DATASFARSIT IS NULL");
  // The start must lie strictly before the weaning day: a lactation started on 5 May is not closed
  // by a weaning on 5 May.
  if (!l.Int("IDANIMAL", aIDAnimal).Date("DATAINCEPUT", weaning).Open()) return;
  const int idLactatie = l.I("ID");
  const TDateTime start = l.D("DATALACTATIE");
  l.Close();
  if (weaning > start) {
    TDmStatement(&fC.Statements(), ibTran, "UPDATE LACTATIE SET DATASFARSIT = :DATASFARSIT WHERE ID = :ID")
        .Date("DATASFARSIT", weaning)
        .Int("ID", idLactatie)
        .Exec();
    AddInsertResultText(workResult, "Lactatia curenta a fost inchisa!");
  }

  TDmStatement last(&fC.Statements(), ibTran,
                    "SELECT FIRST 1 LD.*\nFROM LACTATIEDETAILS LD\nJOIN LACTATIE L ON L.ID = LD.IDLACTATIE\n"
                    "WHERE L.ID = :IDLACTATIE\nORDER BY LD.DATAEVENIMENT DESC");
  // A lactation without controls has nothing to copy; it stays closed with no closing control, and
  // that is not an error.
  if (!last.Int("IDLACTATIE", idLactatie).Open()) return;
  // The copy keeps every value of the latest control but its date, keys and flag.
  TDmStatement ins(
      ibTran,
      "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, DATAEVENIMENT, NRCONTROL, SEARA, DIMINEATA,\n"
      "PROCENTPROTEINE, PROCENTGRASIME, CELULESOMATICE, GERMENI, REZERVAT1, REZERVAT2, REZERVAT3,\n"
      "REZERVAT4, CODPROBA, TIMEEVENIMENT, TYPEOFMULSOARE, IDOPERATOR, ISDIRTY, IDGLOBAL)\n"
      "VALUES (:ID, :IDLACTATIE, :DATAEVENIMENT, :NRCONTROL, :SEARA, :DIMINEATA, :PROCENTPROTEINE,\n"
      ":PROCENTGRASIME, :CELULESOMATICE, :GERMENI, :REZERVAT1, :REZERVAT2, :REZERVAT3, :REZERVAT4,\n"
      ":CODPROBA, :TIMEEVENIMENT, :TYPEOFMULSOARE, :IDOPERATOR, 1, :IDGLOBAL)");
  for (const char* column :
       {"NRCONTROL", "SEARA", "DIMINEATA", "PROCENTPROTEINE", "PROCENTGRASIME", "CELULESOMATICE", "GERMENI",
        "REZERVAT1", "REZERVAT2", "REZERVAT3", "REZERVAT4", "CODPROBA", "TIMEEVENIMENT", "TYPEOFMULSOARE"}) {
    // NULL is carried over as NULL, so a value that was not measured does not turn into a measured
    // zero. The other values travel as variants, which spares a case for each column type.
    TIB_Column& source = last.F(column);
    if (source.IsNull())
      ins.Null(column);
    else
      ins.Query().ParamByName(column).SetAsVariant(source.AsVariant());
  }
  // The operator column is required: a control without one gets the logged-in operator.
  const int idOperator = last.I("IDOPERATOR");
  ins.Int("IDOPERATOR", idOperator >= 1 ? idOperator : Session().IDOperatorAUTH());
  // Closed only now, because the column loop and the operator lookup above still read from its
  // current row.
  last.Close();
  ins.Int("ID", NextGeneratorValue(&fC.Statements(), ibTran, "LACTATIEDETAILS_GEN"))
      .Int("IDLACTATIE", idLactatie)
      .Date("DATAEVENIMENT", weaning)
      .Text("IDGLOBAL", GetNewIDGLOBAL())
      .Exec();
}

// The same two deletes run in either transaction; only the handling of commit and failure differs.
// With workTran given, nothing is committed or caught here.
bool TdmLactations::DeleteLactatie(TIB_Transaction* workTran, int aID) {
  auto run = [this, aID](TIB_Transaction& tr) {
    // The controls go first because they point to the lactation through IDLACTATIE; the other
    // order would leave them without a parent or break a foreign key.
    TDmStatement(&fC.Statements(), tr, "DELETE FROM LACTATIEDETAILS WHERE IDLACTATIE = :ID")
        .Int("ID", aID)
        .Exec();
    TDmStatement(&fC.Statements(), tr, "DELETE FROM LACTATIE WHERE ID = :ID").Int("ID", aID).Exec();
  };
  if (workTran) {
    run(*workTran);
    return true;
  }
  TIB_Transaction& tr = fC.ibtrDelete();
  try {
    // A retaining commit or rollback leaves the transaction active, so it may still be running
    // from an earlier delete and is started only when it is not.
    if (!tr.InTransaction()) tr.StartTransaction();
    run(tr);
    tr.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    // Rolled back before the message is shown, so no half-done delete is pending meanwhile.
    // Without a message service, the false result is the only sign of the failure.
    RollbackRetainingIfActive(tr);
    if (IMessageBoxes* m = ShellServices().messages)
      m->ShowErrorMessage(kOperatieImposibila + std::string(e.what()));
    return false;
  }
}

int TdmLactations::GetNextNrLactatie(TIB_Transaction& Tran, int mIDAnimal) {
  try {
    TDmStatement q(&fC.Statements(), Tran,
                   "SELECT MAX(NRLACTATIE) AS NRLACTATIE FROM LACTATIE WHERE IDANIMAL = :IDANIMAL");
    // MAX returns one row even for an animal without lactations, with NULL in it; the first number
    // is 1 because that NULL is read as 0. Gaps are not filled: after 1, 2 and 5 comes 6.
    q.Int("IDANIMAL", mIDAnimal).Open();
    return q.I("NRLACTATIE") + 1;
  } catch (const std::exception& e) {
    RaiseInternal("GetNextNrLactatie", e);
  }
}

int TdmLactations::GetNextNrLactatie(int mIDAnimal) { return GetNextNrLactatie(fC.ibtrRead(), mIDAnimal); }

int TdmLactations::GetNextOrderField(TIB_Transaction& Tran, int mIDAnimal) {
  try {
    TDmStatement a(&fC.Statements(), Tran, "SELECT ID, IDPROPRIETAR FROM ANIMALE WHERE ID = :ID");
    // The order runs over all animals of the owner, not per animal: if the highest value in the
    // herd is 41, this animal's next lactation gets 42 even when it is its first. An animal that
    // is not found is treated as owner 0.
    const int owner = a.Int("ID", mIDAnimal).Open() ? a.I("IDPROPRIETAR") : 0;
    TDmStatement q(
        Tran,
        "SELECT MAX(L.ORDERFIELD) AS ORDERFIELD FROM LACTATIE L JOIN ANIMALE A ON L.IDANIMAL = A.ID "
        "WHERE A.IDPROPRIETAR = :ID");
    q.Int("ID", owner).Open();
    return q.I("ORDERFIELD") + 1;
  } catch (const std::exception& e) {
    RaiseError(e.what());
  }
}

int TdmLactations::GetNextOrderField(int mIDAnimal) { return GetNextOrderField(fC.ibtrRead(), mIDAnimal); }

TLactatieRecord TdmLactations::GetLactatieByDataControl(TIB_Transaction& Tran, int mIDAnimal,
                                                        TDateTime mDataControl) {
  return LactatieByDataControl(Tran, mIDAnimal, mDataControl);
}

// The start day is excluded and the end day included. For a lactation from 1 March to 1 December,
// a control on 1 March is not matched, but those on 2 March and 1 December are, so the closing
// control added at a weaning still finds its lactation.
TLactatieRecord LactatieByDataControl(TIB_Transaction& Tran, int mIDAnimal, TDateTime mDataControl) {
  TLactatieRecord r;
  try {
    TDmStatement q(
        Tran,
        "SELECT *\nFROM LACTATIE L\nWHERE L.IDANIMAL = :IDANIMAL\nAND L.DATALACTATIE < :DATAEVENIMENT\n"
        "AND ((L.DATASFARSIT IS NULL) OR (L.DATASFARSIT >= :DATAEVENIMENT))");
    if (!q.Int("IDANIMAL", mIDAnimal).Date("DATAEVENIMENT", mDataControl).Open()) return r;
    auto f = [&](const char* n) { return q.F(n).AsFloat(); };
    r.ID = q.I("ID");
    r.IDANIMAL = q.I("IDANIMAL");
    r.NRLACTATIE = q.I("NRLACTATIE");
    r.DATALACTATIE = q.D("DATALACTATIE");
    r.DATASFARSIT = q.D("DATASFARSIT");
    r.DAYSLACTATIE = q.I("DAYSLACTATIE");
    r.LAPTETOTAL = f("LAPTETOTAL");
    r.PROCENTPROTEINE = f("PROCENTPROTEINE");
    r.PROCENTGRASIME = f("PROCENTGRASIME");
    r.CANTITATEPROTEINE = f("CANTITATEPROTEINE");
    r.CANTITATEGRASIME = f("CANTITATEGRASIME");
    r.ORDERFIELD = q.I("ORDERFIELD");
    r.IDMASTEREVENT = q.I("IDMASTEREVENT");
    r.TYPEOFMASTEREVENT = q.I("TYPEOFMASTEREVENT");
    r.LAPTETOTAL35 = f("LAPTETOTAL35");
    r.PROCENTPROTEINE35 = f("PROCENTPROTEINE35");
    r.PROCENTGRASIME35 = f("PROCENTGRASIME35");
    r.CANTITATEPROTEINE35 = f("CANTITATEPROTEINE35");
    r.CANTITATEGRASIME35 = f("CANTITATEGRASIME35");
    r.ISDIRTY = q.I("ISDIRTY");
    return r;
  } catch (const std::exception& e) {
    RaiseInternal("GetLactatieByDataControl", e);
  }
}

TDateTime TdmLactations::GetNextDataControlByProprietar(int aID) {
  TDateTime date = 0;
  try {
    TDmStatement q(fC.ibtrRead(),
                   "SELECT FIRST 1 LD.ID, LD.DATAEVENIMENT\nFROM LACTATIEDETAILS LD\n"
                   "JOIN LACTATIE L ON L.ID = LD.IDLACTATIE\nJOIN ANIMALE A ON A.ID = L.IDANIMAL\n"
                   "WHERE A.IDPROPRIETAR = :ID\nORDER BY LD.DATAEVENIMENT DESC");
    if (q.Int("ID", aID).Open()) date = q.D("DATAEVENIMENT");
  } catch (const std::exception& e) {
    RaiseInternal("GetNextDataControlByProprietar", e);
  }
  if (date != 0) {
    const TDateTime now = Now();
    const int step = NrZileLactatie();
    // Steps on from the latest control until the date lies after now. With a step of 24, a control
    // 30 days old takes two steps and lands 18 days ahead. The bound of 1000 steps keeps a very
    // old stored date from looping for long; beyond it the result may still be in the past.
    for (int n = 0; n < 1000 && date <= now; ++n) date += step;
  }
  return date;
}

void TdmLactations::Recalcularelactatii() {
  std::vector<int> ids;
  {
    TDmStatement q(fC.ibtrRead(), "SELECT * FROM LACTATIE");
    // All ids are collected and the reading statement is left behind with its scope before any
    // update starts, so the cursor is not open while the procedure changes rows. The count also
    // sets the gauge's range.
    for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.I("ID"));
  }
  if (ids.empty()) return;
  IProgressWindow* progress = ShellServices().progress;
  if (progress) {
    progress->ShowProgress();
    progress->SetOperation("Recalculare Lactatii...");
    progress->SetGauge(0, static_cast<int>(ids.size()));
  }
  TIB_Transaction& tr = fC.ibtrUpdateLactatii();
  try {
    if (!tr.InTransaction()) tr.StartTransaction();
    // One statement serves the whole loop; only its parameter changes between executions.
    TDmStatement p(&fC.Statements(), tr, "EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(:IDLACTATIE)");
    for (int id : ids) {
      p.Int("IDLACTATIE", id).Exec();
      if (progress) progress->StepIt();
    }
    // There is one commit for the whole run, so a failure at any lactation undoes the
    // recomputation of those before it.
    tr.CommitRetaining();
  } catch (...) {
    // The cleanup catches every exception type, so the progress window does not stay open after a
    // failure; the error is then passed on unchanged.
    RollbackRetainingIfActive(tr);
    if (progress) progress->CloseProgress();
    throw;
  }
  if (progress) progress->CloseProgress();
}

}  // namespace bovaris
