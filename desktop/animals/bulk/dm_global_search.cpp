/*
 * Builds the global search query and serves its result to the grid, the Excel export, the
 * navigation and the operations list. DoSearch appends conditions to a fixed SELECT and binds
 * their texts; the other methods work on the rows of qSearch it leaves open. ExportData repeats
 * the search in qExport, so writing the file does not move the row selected in qSearch. DoSearch
 * and AddAllToGroup show their own errors, while ExportData and AddSelectedToGroup let them pass
 * to the caller.
 */
#include "desktop/animals/bulk/dm_global_search.h"
#include "core/database/name_matching.h"

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/exchange/excel_export.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/shared_lookups.h"

namespace bovaris {

namespace {
// The last line holds for any animal row and is there so that conditions can simply be appended
// with AND. The left joins keep animals whose owner or classification is not found.
const std::vector<std::string> kSearchLines = {
    "SELECT A.ID AS IDANIMAL, A.MATRICOL, A.COD_ANIMAL, A.NUME, A.NUMAR, A.TYPEOF, A.DATANASTERII, A.DATASTERGERE",
    "       , A.IDPROPRIETAR, P.DENUMIRE AS PROPRIETAR, P.CODEXPLOATATIE, P.DATASTERGERE AS PROPRIETARDATASTERGERE",
    "       , P.IDCLASIFICARE1, P.IDCLASIFICARE2, P.IDCLASIFICARE3",
    "       , C1.DENUMIRE AS CLASIFICARE1, C2.DENUMIRE AS CLASIFICARE2, C3.DENUMIRE AS CLASIFICARE3",
    "FROM ANIMALE A",
    "LEFT JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR",
    "LEFT JOIN CLASIFICARE C1 ON C1.ID = P.IDCLASIFICARE1",
    "LEFT JOIN CLASIFICARE C2 ON C2.ID = P.IDCLASIFICARE2",
    "LEFT JOIN CLASIFICARE C3 ON C3.ID = P.IDCLASIFICARE3",
    "LEFT JOIN LOCALITATI L ON L.ID = P.IDLOCALITATE",
    "WHERE A.ID IS NOT NULL"};

// Both queries need these fields, since ShownColumns names them for the grid and for the export.
// An owner "Ferma Noua" with code "RO12" becomes "Ferma Noua (RO12)".
void AddCalc(TIB_Query& q) {
  q.AddCalculatedField("TYPEOFSTRING", ftString, 20);
  q.AddCalculatedField("PROPRIETARFULLNAME", ftString, 165);
  q.OnCalcFields = [](TNativeDataSet& d) {
    d.FieldByName("TYPEOFSTRING").SetAsString(GetTypeOfAnimalString(d.FieldByName("TYPEOF").AsInteger()));
    d.FieldByName("PROPRIETARFULLNAME")
        .SetAsString(d.FieldByName("PROPRIETAR").AsString() + " (" + d.FieldByName("CODEXPLOATATIE").AsString() +
                     ")");
  };
}
}  // namespace

TdmGlobalSearch::TdmGlobalSearch(QObject* aParent) : TdmMasterBovaris(aParent) {
  for (TIB_Query* q : {&qSearch, &qExport}) {
    // dmMain has to exist before this module is created.
    q->SetIB_Connection(&dmMain->dbSource());
    AddComponent(q);
    AddCalc(*q);
  }
}

void TdmGlobalSearch::DoSearch(const TGlobalSearchCriteria& c) {
  try {
    qSearch.Close();
    // Works on a copy, so the conditions of one search do not reach the next.
    std::vector<std::string> lines = kSearchLines;
    std::vector<std::pair<std::string, std::string>> params;
    // Adds the condition now and keeps its value for later, because a parameter can be bound only
    // once the SQL that names it is set.
    auto contains = [&](bool aUse, const char* aColumn, const char* aParam, const std::string& aText) {
      if (!aUse) return;
      lines.push_back("AND " + SqlFoldedUpper(aColumn) + " LIKE " + SqlFoldedUpperParam(aParam) +
                      " ESCAPE '\\'");
      // "38" is bound as "%38%" and finds "3879" and "1238". In "5_1" the underscore is escaped,
      // so it matches only itself. An empty text gives "%%", which any non-null text matches.
      params.emplace_back(aParam, "%" + EscapeLike(aText) + "%");
    };
    contains(c.useMatricol, "A.MATRICOL", "MATRICOL", c.matricol);
    contains(c.useCodAnimal, "A.COD_ANIMAL", "COD_ANIMAL", c.codAnimal);
    contains(c.useNumar, "A.NUMAR", "NUMAR", c.numar);
    contains(c.useNume, "A.NUME", "NUME", c.nume);
    // Index 0 means all categories and adds nothing. The value is a checked integer, so it can
    // stand in the SQL text directly.
    if (c.useCategorie && c.categorie >= 1 && c.categorie <= 4)
      lines.push_back("AND A.TYPEOF = " + std::to_string(c.categorie));
    // An animal is active while its DATASTERGERE is null; state 0 adds no condition.
    if (c.useStare && c.stare == 1) lines.push_back("AND A.DATASTERGERE IS NULL");
    if (c.useStare && c.stare == 2) lines.push_back("AND A.DATASTERGERE IS NOT NULL");
    SetSQLLines(qSearch, lines);
    for (const auto& [name, value] : params) qSearch.ParamByName(name).SetAsString(value);
    qSearch.Open();
    SetFieldsVisible();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// With two levels the entries become CLASIFICARE1=TRUE, CLASIFICARE2=TRUE and CLASIFICARE3=FALSE.
// An entry already present is replaced, so repeated searches do not pile up duplicates.
void TdmGlobalSearch::SetFieldsVisible() {
  const int levels = animal_options::NrClasificari();
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "CLASIFICARE" + std::to_string(n);
    const std::string entry = name + (levels >= n ? "=TRUE" : "=FALSE");
    TTextLines& list = qSearch.FieldsVisible();
    bool found = false;
    // The name is compared together with its "=", so a longer name that merely begins the same is
    // not taken for it.
    for (int i = 0; i < list.Count() && !found; ++i)
      if (list[i].rfind(name + "=", 0) == 0) {
        list.Set(i, entry);
        found = true;
      }
    if (!found) list.Add(entry);
  }
}

// The window orders its grid by this list and ExportData writes the same columns, so a change here
// shows in both. The field names must exist in kSearchLines or among the calculated fields.
std::vector<std::pair<std::string, std::string>> TdmGlobalSearch::ShownColumns() const {
  std::vector<std::pair<std::string, std::string>> c = {
      {"TYPEOFSTRING", "Tip Animal"}, {"MATRICOL", "Matricol"},          {"COD_ANIMAL", "Cod Animal"},
      {"NUME", "Nume"},               {"NUMAR", "Cod Ferma"},            {"DATANASTERII", "Data Nasterii"},
      {"DATASTERGERE", "Data Stergere"}, {"PROPRIETARFULLNAME", "Proprietar"}};
  const int levels = animal_options::NrClasificari();
  for (int n = 1; n <= 3 && n <= levels; ++n)
    c.emplace_back("CLASIFICARE" + std::to_string(n), "Clasificare " + std::to_string(n));
  return c;
}

bool TdmGlobalSearch::IsAnimalSelected() { return GetIDANIMAL() > 0; }

// 0 stands for no animal: the query is closed or empty. IsAnimalSelected and AddSelectedToGroup
// rely on it.
int TdmGlobalSearch::GetIDANIMAL() {
  return qSearch.Active() && !qSearch.IsEmpty() ? qSearch.FieldByName("IDANIMAL").AsInteger() : 0;
}

void TdmGlobalSearch::GoAnimal() {
  if (!IsAnimalSelected()) {
    ShowWarningMessage("Selectati un animal!");
    return;
  }
  // The animal is read in a short transaction of its own, committed before the navigation opens
  // windows and runs their queries.
  TIB_Transaction read(&dmMain->dbSource());
  read.StartTransaction();
  TAnimalRecord animal;
  DmLookups().GetAnimalByParam(read, 1, animal, std::to_string(GetIDANIMAL()));
  read.Commit();
  if (IAnimalNavigation* nav = AnimalNavigation()) nav->GoToAnimal(animal);
}

std::string TdmGlobalSearch::ExportData(const std::string& aExportFolder) {
  // The window takes the empty name as nothing exported and stays silent.
  if (!qSearch.Active()) return {};
  qExport.Close();
  qExport.SQL().SetText(qSearch.SQL().Text());
  // A parameter exists only if its criterion was checked, hence the test. The copied values
  // already carry their wildcards and escapes and must not be wrapped again.
  for (const char* p : {"MATRICOL", "COD_ANIMAL", "NUMAR", "NUME"})
    if (qSearch.FindParam(p)) qExport.ParamByName(p).SetAsString(qSearch.ParamByName(p).AsString());
  qExport.Open();
  // The name is joined on directly, so the folder has to end with a separator.
  const std::string file = aExportFolder + GetDateTimeStamp() + ".XLSX";
  std::vector<TExcelColumn> columns;
  for (const auto& [field, label] : ShownColumns()) columns.push_back({field, label});
  TExcelExportFormats formats;
  formats.sheetName = "Sheet 1";
  formats.integerFormat = "#,###,##0";
  formats.realFormat = "#,###,##0.00";
  formats.currencyFormat = "###,##0.00";
  formats.fitColumnWidths = true;
  IProgressWindow* progress = ShellServices().progress;
  // The shell may offer no progress window; the export then runs without one.
  if (progress) {
    progress->ShowProgress();
    progress->SetGauge(0, qExport.RecordCount());
  }
  try {
    ExportDataSetToExcel(qExport, columns, file, formats, [progress](int, int) {
      if (progress) progress->StepIt();
    });
  } catch (...) {
    // Closes the progress window and the query before the error goes on to the caller, which shows
    // it.
    if (progress) progress->CloseProgress();
    qExport.Close();
    throw;
  }
  if (progress) progress->CloseProgress();
  qExport.Close();
  return file;
}

void TdmGlobalSearch::AddSelectedToGroup() {
  const int id = GetIDANIMAL();
  if (id < 1) return;
  dmMain->ManyAnimals().Operations().AdaugaAnimalToOperatieLot(id);
  WindowRegistry().NotifyChanged(kControlPanelListaAnimaleType);
}

// The loop moves qSearch itself, the same cursor that GoAnimal and AddSelectedToGroup read.
void TdmGlobalSearch::AddAllToGroup() {
  if (!qSearch.Active()) return;
  IProgressWindow* progress = ShellServices().progress;
  if (progress) {
    progress->ShowProgress();
    progress->SetOperation("Adaugare multipla animale la lista de operatii...");
    progress->SetGauge(0, qSearch.RecordCount());
  }
  try {
    qSearch.First();
    while (!qSearch.Eof()) {
      const int id = qSearch.FieldByName("IDANIMAL").AsInteger();
      if (id > 0) dmMain->ManyAnimals().Operations().AdaugaAnimalToOperatieLot(id);
      if (progress) progress->StepIt();
      qSearch.Next();
    }
  } catch (const std::exception& e) {
    // Animals may already have been added before the one that failed, so the list is announced as
    // changed here too.
    WindowRegistry().NotifyChanged(kControlPanelListaAnimaleType);
    if (progress) progress->CloseProgress();
    ShowErrorMessage(e.what());
    return;
  }
  WindowRegistry().NotifyChanged(kControlPanelListaAnimaleType);
  if (progress) progress->CloseProgress();
}

}  // namespace bovaris
