/*
 * Supplies the control panel window from two databases: the main one, reached through dmMain, and
 * a separate SQLite log that is opened on demand. Owner and feed rows are read in one go and
 * handed out as callbacks with an ID and a position, while the working list stays open in
 * qGetListaAnimale on its own transaction, trLista. Animals are added through dmMain, so the list
 * query has to be reopened before it shows them: AddByMatricol does that itself, ImportLista
 * leaves it to the caller.
 */
#include "desktop/shell/control_panel/dm_control_panel.h"

#include <xlsxwriter.h>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "core/logging/syncronize_log.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/exchange/utilities_excel.h"

namespace bovaris {

namespace {

// The left joins keep a list row even when its animal or owner is missing; those columns are then
// null. The window looks fields up by these names, so a renamed column loses its caption and is
// hidden.
const char* const kListaSQL =
    "SELECT LA.ID, LA.IDANIMAL, A.NUME, A.MATRICOL, A.LOT, A.COD_ANIMAL, A.NUMAR, P.DENUMIRE, "
    "P.CODEXPLOATATIE\n"
    "FROM LOT_OPERATIONS_ANIMALE LA\n"
    "LEFT JOIN ANIMALE A ON A.ID = LA.IDANIMAL\n"
    "LEFT JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR\n"
    "ORDER BY P.DENUMIRE, A.COD_ANIMAL, A.MATRICOL";

// The last millisecond of the day, so that a <= comparison takes in the whole end day: the 5th at
// 10:00 becomes the 5th at 23:59:59.999.
TDateTime EndOfDay(TDateTime aDate) { return DateOf(aDate) + EncodeTime(23, 59, 59, 999); }

// Runs aSQL on a read transaction of the main data module and hands each row's
// first column to aRow.
void EachID(const std::string& aSQL, const std::function<void(int aID, int aIndex)>& aRow) {
  TIB_Transaction tr(&dmMain->dbSource());
  TIB_Query q;
  q.SetIB_Connection(&dmMain->dbSource());
  q.SetIB_Transaction(&tr);
  q.SQL().SetText(aSQL);
  // The IDs are gathered first, and the query closed and committed, before aRow runs; a callback
  // doing its own database work therefore meets no open cursor of this function.
  std::vector<int> ids;
  for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.Fields()[0].AsInteger());
  q.Close();
  tr.Commit();
  int index = 0;
  for (int id : ids)
    if (aRow) aRow(id, ++index);
}

}  // namespace

TdmControlPanel::TdmControlPanel(QObject* aParent) : TdmMasterBovaris(aParent), trLista(&dmMain->dbSource()) {
  qGetListaAnimale.SetIB_Connection(&dmMain->dbSource());
  qGetListaAnimale.SetIB_Transaction(&trLista);
  qGetListaAnimale.SQL().SetText(kListaSQL);
  AddComponent(&qGetListaAnimale);
  dbLite.SetDefaultTransaction(&ibTranLite);
  qGetInfoGeneral.SetConnection(&dbLite);
  qGetInfoGeneral.SetTransaction(&ibTranLite);
}

TdmControlPanel::~TdmControlPanel() {
  // An exception leaving a destructor would end the program, so errors while closing are dropped
  // here.
  try {
    qGetListaAnimale.Close();
    if (trLista.InTransaction()) trLista.Commit();
    CloseDatabaseInternalOperations();
  } catch (...) {
  }
}

void TdmControlPanel::OpenRefreshProprietari() {
  try {
    EachID(
        "SELECT *\nFROM PROPRIETARI P\nWHERE P.DATASTERGERE IS NULL\nAND P.ISCHECKRAPORT = 1\nORDER BY "
        "P.DENUMIRE",
        CreatePanelProprietar);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TdmControlPanel::OpenRefreshFuraje() {
  try {
    EachID(
        "SELECT AF.ID AS IDADMINISTRARE, AF.IDRETETA\n, RP.IDPRODUS\nFROM ADMINISTRARE_FURAJE AF\n"
        "LEFT JOIN RETETE_PRODUSE RP ON RP.ID = AF.IDRETETA\nWHERE AF.DATASTERGERE IS NULL\n"
        "ORDER BY AF.ISDEFAULT DESC",
        CreatePanelFurajare);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TdmControlPanel::OpenRefreshListaAnimale() {
  qGetListaAnimale.Close();
  // Ending the transaction makes the reopened query read in a new one, so it can see rows
  // committed since the last opening.
  if (trLista.InTransaction()) trLista.Commit();
  qGetListaAnimale.Open();
}

int TdmControlPanel::GetIDANIMAL_LOT() {
  if (!qGetListaAnimale.Active() || qGetListaAnimale.IsEmpty()) return -1;
  return qGetListaAnimale.FieldByName("IDANIMAL").AsInteger();
}

int TdmControlPanel::ListCount() { return qGetListaAnimale.Active() ? qGetListaAnimale.RecordCount() : 0; }

TAddByMatricol TdmControlPanel::AddByMatricol(const std::string& aMatricol) {
  if (Trim(aMatricol).empty()) return TAddByMatricol::Empty;
  TAnimalRecord animal;
  TIB_Transaction& read = dmMain->ibtrRead();
  dmMain->GetAnimalByMatricol(read, Trim(aMatricol), animal);
  if (animal.ID <= 0) return TAddByMatricol::NotFound;
  dmMain->AdaugaAnimalToOperatieLot(animal.ID);
  OpenRefreshListaAnimale();
  return TAddByMatricol::Added;
}

TListaImportResult TdmControlPanel::ImportLista(const TXLSFile& aFile,
                                                const std::function<void(int, int)>& aProgress) {
  TListaImportResult r;
  // The checks run before the first row is added, so a workbook with a wrong header changes
  // nothing. Titles are compared trimmed and in upper case: " cod animal " is accepted.
  if (aFile.SheetCount() < 1 || aFile.RowCount(0) < 1 || aFile.ColCount(0) < 1) {
    r.warning = "Fisierul nu contine informatii valide!";
    return r;
  }
  if (UpperCase(Trim(aFile.Cell(0, 0, 0))) != "COD ANIMAL") {
    r.warning = "Prima Coloana trebuie sa contina campul COD ANIMAL!";
    return r;
  }
  if (UpperCase(Trim(aFile.Cell(0, 0, 1))) != "MATRICOL") {
    r.warning = "A doua Coloana trebuie sa contina campul MATRICOL!";
    return r;
  }
  r.valid = true;
  const int rows = aFile.RowCount(0);
  const int cols = aFile.ColCount(0);
  for (int row = 1; row < rows; ++row) {
    bool empty = true;
    for (int c = 0; c < cols && empty; ++c) empty = Trim(aFile.Cell(0, row, c)).empty();
    if (empty) break;
    ++r.lines;
    int id = 0;
    const std::string cod = Trim(aFile.Cell(0, row, 0));
    // The animal code goes first; column B is tried only when the code is blank or not found. A
    // row where both fail is counted in errors and the reading goes on.
    bool found = !cod.empty() && dmMain->existCodAnimal(cod, false, id);
    if (!found) {
      const std::string matricol = Trim(aFile.Cell(0, row, 1));
      found = !matricol.empty() && dmMain->existMatricol(matricol, false, id);
    }
    if (found && id > 0)
      dmMain->AdaugaAnimalToOperatieLot(id);
    else
      ++r.errors;
    // With 5 rows in the sheet, header included, the calls run from (2, 6) to (5, 6).
    if (aProgress) aProgress(row + 1, rows + 1);
  }
  return r;
}

void TdmControlPanel::WriteListaTemplate(const std::string& aFile) {
  lxw_workbook* workbook = workbook_new(aFile.c_str());
  if (!workbook) throw ENorvaError("Fisierul " + aFile + " nu poate fi scris!");
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Import");
  worksheet_write_string(sheet, 0, 0, "COD ANIMAL", nullptr);
  worksheet_write_string(sheet, 0, 1, "MATRICOL", nullptr);
  // The library writes the file only in workbook_close, so a path that cannot be written may show
  // up only here. The call also frees the workbook, hence no release afterwards.
  if (workbook_close(workbook) != LXW_NO_ERROR)
    throw ENorvaError("Fisierul " + aFile + " nu poate fi scris!");
}

std::string TdmControlPanel::LogFile() {
  return dmMain->logInternalOperations().GetSQLITE_DatabaseFullPath();
}

// Takes the end before the beginning, the reverse of MarkDeleteInternalOperations. Both have the
// same type, so the compiler does not notice a swap.
void TdmControlPanel::OpenRefreshInternalOperations(bool aShowDeleted, TDateTime aEnd, TDateTime aBegin) {
  CloseDatabaseInternalOperations();
  SetupSQLiteConnection(dbLite, LogFile());
  dbLite.Connect();
  // The table exists even before the first entry is written.
  dmMain->logInternalOperations().Setup();
  qGetInfoGeneral.SQL().SetText(
      std::string("SELECT * \nFROM INTERNAL_OPERATIONS\nWHERE DATA_EVENT >= :ABEGINDATE\n") +
      "AND DATA_EVENT <= :AENDDATE\n" + (aShowDeleted ? "" : "AND ((ISDELETED IS NULL) OR (ISDELETED = 0))"));
  qGetInfoGeneral.ParamByName("ABEGINDATE").SetAsDateTime(DateOf(aBegin));
  qGetInfoGeneral.ParamByName("AENDDATE").SetAsDateTime(EndOfDay(aEnd));
  qGetInfoGeneral.Open();
}

void TdmControlPanel::MarkDeleteInternalOperations(TDateTime aBegin, TDateTime aEnd) {
  // The log may not be open at this point, for instance after a failed refresh, so the connection
  // is made here if needed.
  if (!dbLite.Connected()) {
    SetupSQLiteConnection(dbLite, LogFile());
    dbLite.Connect();
  }
  TUniQuery q;
  q.SetConnection(&dbLite);
  q.SetTransaction(&ibtrWrite);
  q.SQL().SetText(
      "UPDATE INTERNAL_OPERATIONS\nSET ISDELETED = 1\nWHERE DATA_EVENT >= :ABEGINDATE\nAND DATA_EVENT <= "
      ":AENDDATE");
  try {
    if (!ibtrWrite.Active()) ibtrWrite.StartTransaction();
    q.ParamByName("ABEGINDATE").SetAsDateTime(DateOf(aBegin));
    q.ParamByName("AENDDATE").SetAsDateTime(EndOfDay(aEnd));
    q.ExecSQL();
    ibtrWrite.Commit();
  } catch (...) {
    if (ibtrWrite.Active()) ibtrWrite.Rollback();
    throw;
  }
}

// Each step after the query checks its state, so this can be called with nothing open. The query
// goes first because it reads through ibTranLite, and the connection last because both
// transactions run on it. A write still unfinished is dropped, not committed.
void TdmControlPanel::CloseDatabaseInternalOperations() {
  qGetInfoGeneral.Close();
  if (ibTranLite.Active()) ibTranLite.Commit();
  if (ibtrWrite.Active()) ibtrWrite.Rollback();
  if (dbLite.Connected()) dbLite.Disconnect();
}

}  // namespace bovaris
