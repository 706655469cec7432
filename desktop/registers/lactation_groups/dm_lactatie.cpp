/*
 * Feeds the lactation window with database rows and writes the order numbers of its list. The free
 * functions build SQL text, display texts and chart points without touching the database, and
 * TdmLactatie puts them to use in its queries. A move in qMain leads to AfterScroll, which reopens
 * the current cow's rows and then calls OnAnimalChanged. The member queries read through trRead,
 * while renumbering writes through tbReordonare and deleting through ibDelete. fReloading silences
 * AfterScroll while the code moves qMain itself. OpenRefresh has to come first, because it gives
 * qMain its SQL and owner.
 */
#include "desktop/registers/lactation_groups/dm_lactatie.h"

#include <cmath>
#include <exception>

#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

// The trimmed copy only decides whether the name is blank; the text shows aNume as it came. With
// the code "A1", the name "Ana" gives "A1(Ana)" and a name of two spaces gives "A1". A blank name
// is emptied by the first erase, and the second then starts at npos + 1, which is 0.
std::string GetFullParinte(const std::string& aCod, const std::string& aNume) {
  std::string nume = aNume;
  nume.erase(0, nume.find_first_not_of(" \t\r\n"));
  nume.erase(nume.find_last_not_of(" \t\r\n") + 1);
  return nume.empty() ? aCod : aCod + "(" + aNume + ")";
}

namespace {

constexpr const char* kCRLF = "\r\n";

// A closed query, a position past the last row, an unknown column and a null all give aDefault, so
// the getters built on this work without a current cow.
int IntegerOr(TIB_Query& aQuery, const char* aField, int aDefault) {
  if (!aQuery.Active() || aQuery.Eof()) return aDefault;
  TIB_Column* column = aQuery.FindField(aField);
  return column && !column->IsNull() ? column->AsInteger() : aDefault;
}

// The query is closed before its parameter changes, so the rows it holds always belong to the
// value set last. Errors from Open reach the caller.
void Reopen(TIB_Query& aQuery, const char* aParam, int aValue) {
  aQuery.Close();
  aQuery.ParamByName(aParam).SetAsInteger(aValue);
  aQuery.Open();
}

// Shared by qMain and qMainByDate, so both take the IDPROPRIETAR parameter. The closing WHERE
// condition is there in every case, which lets each added condition line start with AND.
constexpr const char* kMainColumns =
    "SELECT GA.IDANIMAL, GA.TYPEOF, GA.NUME, GA.COD_ANIMAL, GA.MATRICOL, GA.NUMAR, GA.DATANASTERII,\r\n"
    "GA.DATASTERGERE, GA.IDLACTATIEACTIVA, GA.NRLACTATIE, GA.DATALACTATIE, GA.ORDERFIELD,\r\n"
    "GA.LASTIDLACTATIE, GA.LASTNRLACTATIE, GA.LASTORDERFIELD, GA.DATAMONTEI, GA.CONFIRMARE_GESTATIE\r\n"
    "FROM GETANIMALELACTATIEBYPROPRIETAR(:IDPROPRIETAR) GA\r\n"
    "WHERE GA.IDANIMAL IS NOT NULL";

}  // namespace

// Even indexes sort ascending and odd ones descending, and the second key settles ties in the
// first. For example, alias "GA" and index 3 give "ORDER BY GA.ORDERFIELD DESC, GA.MATRICOL DESC".
std::string GetOrderByClause(const std::string& aAlias, int aIndex) {
  static const char* const kKeys[6][2] = {
      {"MATRICOL ASC", "ORDERFIELD ASC"}, {"MATRICOL DESC", "ORDERFIELD DESC"},
      {"ORDERFIELD ASC", "MATRICOL ASC"}, {"ORDERFIELD DESC", "MATRICOL DESC"},
      {"DATAMONTEI ASC", "MATRICOL ASC"}, {"DATAMONTEI DESC", "MATRICOL DESC"}};
  if (aIndex < 0 || aIndex > 5) return "";
  std::string prefix;
  if (!aAlias.empty()) prefix = aAlias.find('.') == std::string::npos ? aAlias + "." : aAlias;
  return "ORDER BY " + prefix + kKeys[aIndex][0] + ", " + prefix + kKeys[aIndex][1];
}

// Index 0 returns two empty lines, meaning no condition, which is not the same as nullopt, meaning
// an unknown index. OpenRefresh relies on that difference to keep its earlier selection.
std::optional<std::pair<std::string, std::string>> GetSelectionLines(int aTypeOfLactatie) {
  switch (aTypeOfLactatie) {
    case 0:
      return std::pair<std::string, std::string>{"", ""};
    case 1:
      return std::pair<std::string, std::string>{"AND GA.IDLACTATIEACTIVA > 0", ""};
    case 2:
      return std::pair<std::string, std::string>{"AND GA.IDLACTATIEACTIVA IS NULL",
                                                 "AND GA.DATASTERGERE IS NULL"};
    case 3:
      return std::pair<std::string, std::string>{"", "AND GA.DATASTERGERE IS NOT NULL"};
    default:
      return std::nullopt;
  }
}

// Empty condition lines stay in the statement as blank lines, which SQL ignores, so the layout is
// the same for every selection.
std::string GetLactatieMainSQL(const std::pair<std::string, std::string>& aLines,
                               const std::string& aOrderBy) {
  return std::string(kMainColumns) + kCRLF + aLines.first + kCRLF + aLines.second + kCRLF + kCRLF + aOrderBy;
}

// Deletion is tested first, so a deleted animal gets its own icon even when it still has an active
// lactation. An ID of 0 or below counts as no lactation.
int GetTypeOfNewLactatie(bool aDeleted, int aIDLactatieActiva) {
  if (aDeleted) return kIconAnimalSters;
  return aIDLactatieActiva >= 1 ? kIconLactatieActiva : kIconFaraLactatie;
}

std::string GetLactatieInfo(TDateTime aDataMontei, const std::string& aConfirmare, TDateTime aNow) {
  if (aDataMontei == 0 || aConfirmare != "G") return "";
  // Both times are cut to whole days before subtracting, so the hour plays no part: a mating at
  // 100.9 seen at 110.1 gives 10 days, where cutting the plain difference of 9.2 would give 9.
  const int days = static_cast<int>(std::floor(aNow) - std::floor(aDataMontei));
  return "G (" + std::to_string(days) + ")";
}

// The order of the names is the measure's index, so a new column belongs at the end and the bound
// of 8 has to grow with it. GetChartValues takes the empty result as a sign not to query.
std::string GetChartMeasureField(int aMeasure) {
  static const char* const kFields[] = {
      "CANTITATE",       "CANTITATEGRASIME", "PROCENTGRASIME", "CANTITATEPROTEINE",
      "PROCENTPROTEINE", "CELULESOMATICE",   "UREE",           "SUBSTANTAUSCATA"};
  return aMeasure >= 0 && aMeasure < 8 ? kFields[aMeasure] : "";
}

std::vector<TChartPoint> BuildMiniChartSeries(const std::vector<double>& aValues) {
  std::vector<TChartPoint> points;
  for (std::size_t i = 0; i < aValues.size(); ++i) points.push_back({static_cast<double>(i), aValues[i]});
  return points;
}

// The extra first point makes the line run level from the lactation's start to the first control.
// A start at 100 with controls (130, 20) and (160, 25) gives (100, 20), (130, 20), (160, 25).
// Without controls there is no value to carry back, so the result is empty.
std::vector<TChartPoint> BuildEvolutieSeries(TDateTime aDataLactatie,
                                             const std::vector<std::pair<TDateTime, double>>& aControls) {
  std::vector<TChartPoint> points;
  if (aControls.empty()) return points;
  points.push_back({aDataLactatie, aControls.front().second});
  for (const auto& [date, value] : aControls) points.push_back({date, value});
  return points;
}

// ---- TdmLactatie --------------------------------------------------------------

TdmLactatie::TdmLactatie()
    : trRead(&dmMain->dbSource()), tbReordonare(&dmMain->dbSource()), ibDelete(&dmMain->dbSource()) {
  for (TIB_Transaction* t : {&trRead, &tbReordonare, &ibDelete}) t->SetIsolation(tiCommitted);
  trRead.SetReadOnly(true);
  // All seven queries share trRead, so committing it in OpenRefresh or ReloadOn ends the read
  // transaction for every one of them, not just for qMain.
  for (TIB_Query* q : {&qMain, &qMainByDate, &qLactatie, &qLactatieDetails, &qLactatieDetailsChart,
                       &qLactatii, &qDetaliiBaza}) {
    q->SetIB_Connection(&dmMain->dbSource());
    q->SetIB_Transaction(&trRead);
  }
  // This list has its own fixed conditions and order, so RenumeroteazaDupaData does not depend on
  // the selection or sorting shown in qMain. Lactations that start on the same date are ordered by
  // MATRICOL.
  qMainByDate.SQL().SetText(std::string(kMainColumns) + kCRLF +
                            "AND GA.IDLACTATIEACTIVA > 0 AND GA.DATASTERGERE IS NULL" + kCRLF +
                            "ORDER BY GA.DATALACTATIE, GA.MATRICOL");
  qLactatie.SQL().SetText("SELECT * FROM LACTATIE WHERE ID = :IDLACTATIE");
  // The same controls are read twice in opposite orders: newest first here, oldest first in the
  // chart query below, because the chart values must run forward in time.
  qLactatieDetails.SQL().SetText(
      "SELECT * FROM LACTATIEDETAILS LS WHERE LS.IDLACTATIE = :ID ORDER BY LS.DATAEVENIMENT DESC");
  qLactatieDetailsChart.SQL().SetText(
      "SELECT * FROM LACTATIEDETAILS LS WHERE LS.IDLACTATIE = :ID ORDER BY LS.DATAEVENIMENT");
  qLactatii.SQL().SetText("SELECT * FROM LACTATIE WHERE IDANIMAL = :IDANIMAL ORDER BY DATALACTATIE");
  // The parents come through LEFT JOIN, so an animal whose mother or father is not found still
  // returns its row, with null parent columns. The owner is an inner join, so an animal without
  // one returns no row.
  qDetaliiBaza.SQL().SetText(
      "SELECT A.*, P.DENUMIRE AS PROPRIETAR, P.CODEXPLOATATIE,\r\n"
      "AM.COD_ANIMAL AS AM_COD_ANIMAL, AM.NUME AS AM_NUME,\r\n"
      "ANIT.COD_ANIMAL AS ANIT_COD_ANIMAL, ANIT.NUME AS ANIT_NUME\r\n"
      "FROM ANIMALE A\r\n"
      "JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR\r\n"
      "LEFT JOIN ANIMALE AM ON AM.IDGLOBAL = A.IDGLOBAL_MAMA\r\n"
      "LEFT JOIN ANIMALE ANIT ON ANIT.IDGLOBAL = A.IDGLOBAL_TATA\r\n"
      "WHERE A.ID = :ID");
  qDetaliiBaza.AddCalculatedField("FULLPROPRIETAR", ftString, 200);
  qDetaliiBaza.AddCalculatedField("STRINGANIMALTYPE", ftString, 40);
  qDetaliiBaza.AddCalculatedField("DATANASTERII_VARSTA", ftString, 60);
  qDetaliiBaza.AddCalculatedField("FULLMAMA", ftString, 80);
  qDetaliiBaza.AddCalculatedField("FULLTATA", ftString, 80);
  qDetaliiBaza.OnCalcFields = [](TNativeDataSet& aRow) {
    aRow.FieldByName("FULLPROPRIETAR")
        .SetAsString(aRow.FieldByName("PROPRIETAR").AsString() + " (" +
                     aRow.FieldByName("CODEXPLOATATIE").AsString() + ")");
    const TField& kind = aRow.FieldByName("TYPEOF");
    aRow.FieldByName("STRINGANIMALTYPE")
        .SetAsString(kind.IsNull() ? "" : GetTypeOfAnimalString(kind.AsInteger()));
    const TField& born = aRow.FieldByName("DATANASTERII");
    aRow.FieldByName("DATANASTERII_VARSTA")
        .SetAsString(born.IsNull() ? "" : GetDataNasteriiVarstaString(std::floor(born.AsDateTime())));
    aRow.FieldByName("FULLMAMA")
        .SetAsString(GetFullParinte(aRow.FieldByName("AM_COD_ANIMAL").AsString(),
                                    aRow.FieldByName("AM_NUME").AsString()));
    aRow.FieldByName("FULLTATA")
        .SetAsString(GetFullParinte(aRow.FieldByName("ANIT_COD_ANIMAL").AsString(),
                                    aRow.FieldByName("ANIT_NUME").AsString()));
  };

  // These fields are not in the SQL; the handler below fills them for a row from its other
  // columns. They have to be declared here, or FieldByName would have nothing to write to.
  qMain.AddCalculatedField("FULLCOD", ftString, 120);
  qMain.AddCalculatedField("TYPEOFNEW", ftInteger);
  qMain.AddCalculatedField("INFO", ftString, 20);
  qMain.OnCalcFields = [](TNativeDataSet& aRow) {
    aRow.FieldByName("FULLCOD").SetAsString(GetFullCodAnimal(aRow));
    const TField& activa = aRow.FieldByName("IDLACTATIEACTIVA");
    aRow.FieldByName("TYPEOFNEW")
        .SetAsInteger(GetTypeOfNewLactatie(!aRow.FieldByName("DATASTERGERE").IsNull(),
                                           activa.IsNull() ? 0 : activa.AsInteger()));
    // A null mating date is passed on as 0, the value GetLactatieInfo reads as no mating, so INFO
    // stays empty.
    const TField& montei = aRow.FieldByName("DATAMONTEI");
    aRow.FieldByName("INFO").SetAsString(GetLactatieInfo(montei.IsNull() ? 0 : montei.AsDateTime(),
                                                         aRow.FieldByName("CONFIRMARE_GESTATIE").AsString(),
                                                         Now()));
  };
  qLactatieDetails.AddCalculatedField("TYPEOFMULSOARESTRING", ftString, 20);
  qLactatieDetails.AddCalculatedField("TMSS", ftString, 2);
  qLactatieDetails.OnCalcFields = [](TNativeDataSet& aRow) {
    // A null is treated as 0, and any value other than 1 or 2 leaves both the long and the short
    // text empty.
    const TField& kind = aRow.FieldByName("TYPEOFMULSOARE");
    const int value = kind.IsNull() ? 0 : kind.AsInteger();
    aRow.FieldByName("TYPEOFMULSOARESTRING")
        .SetAsString(value == 1   ? "SEARA"
                     : value == 2 ? "DIMINEATA"
                                  : "");
    aRow.FieldByName("TMSS").SetAsString(value == 1 ? "S" : value == 2 ? "D" : "");
  };
  // Opening qMain counts as a change of cow just like scrolling, so the detail queries are filled
  // for the first row too. The returned handle is kept for the destructor.
  fListener = qMain.AddListener([this](TDataEvent e) {
    if (e == TDataEvent::Scrolled || e == TDataEvent::Opened) AfterScroll();
  });
}

TdmLactatie::~TdmLactatie() {
  // The listener captures this, so it goes before anything is closed. The queries are then closed
  // before the transactions they run in are ended, and work that was not committed is rolled back.
  qMain.RemoveListener(fListener);
  for (TIB_Query* q : {&qMain, &qMainByDate, &qLactatie, &qLactatieDetails, &qLactatieDetailsChart,
                       &qLactatii, &qDetaliiBaza})
    q->Close();
  for (TIB_Transaction* t : {&trRead, &tbReordonare, &ibDelete})
    if (t->Active()) t->Rollback();
}

// While fReloading is set nothing happens, and whoever set it calls this once at the end if
// needed. A failed query does not stop OnAnimalChanged, so the window still learns of the new cow.
// qLactatii is not reopened here; OpenRefreshLactatii does that on request.
void TdmLactatie::AfterScroll() {
  if (fReloading) return;
  try {
    Reopen(qDetaliiBaza, "ID", GetIDAnimal());
    OpenRefreshLactatieDetails();
  } catch (const std::exception&) {
    // The panels keep what they could load.
  }
  if (OnAnimalChanged) OnAnimalChanged();
}

void TdmLactatie::OpenRefresh(int aTypeOfLactatie, int mOrderByIndex, int aLocateID) {
  // An unknown selection index keeps the previous one. fTypeOfLactatie therefore holds only
  // indexes that GetSelectionLines accepts, starting from 1, which is what makes the dereference
  // below valid.
  if (GetSelectionLines(aTypeOfLactatie)) fTypeOfLactatie = aTypeOfLactatie;
  fOrderBy = mOrderByIndex;
  // Opening and locating would each trigger AfterScroll and reload the panels for rows that are
  // passed over. They are muted, and one call at the end serves the final row.
  fReloading = true;
  try {
    qMain.Close();
    if (trRead.Active()) trRead.Commit();
    qMain.SQL().SetText(
        GetLactatieMainSQL(*GetSelectionLines(fTypeOfLactatie), GetOrderByClause("GA", fOrderBy)));
    qMain.ParamByName("IDPROPRIETAR").SetAsInteger(Session().Values().idProprietar);
    qMain.Open();
    if (aLocateID > 0) qMain.Locate("IDANIMAL", TVariant(aLocateID), {});
  } catch (...) {
    // If the flag stayed set after a failure, scrolling would no longer refresh the panels.
    fReloading = false;
    throw;
  }
  fReloading = false;
  AfterScroll();
}

void TdmLactatie::OpenRefreshLactatieDetails() {
  const int id = GetIDLactatie();
  Reopen(qLactatie, "IDLACTATIE", id);
  Reopen(qLactatieDetails, "ID", id);
}

void TdmLactatie::OpenRefreshLactatii() { Reopen(qLactatii, "IDANIMAL", GetIDAnimal()); }

// A closed list gets the same warning as a value that is not found.
bool TdmLactatie::SearchByField(const std::string& aValue) {
  if (qMain.Active() && qMain.Locate("MATRICOL", TVariant(aValue), {})) return true;
  ShowWarningMessage(kCautareFaraSucces);
  return false;
}

int TdmLactatie::GetIDAnimal() { return IntegerOr(qMain, "IDANIMAL", -1); }
int TdmLactatie::GetIDLactatieActiva() { return IntegerOr(qMain, "IDLACTATIEACTIVA", -1); }
// The fallback lets the details and the chart show the last lactation of a cow that has no active
// one.
int TdmLactatie::GetIDLactatie() {
  const int active = GetIDLactatieActiva();
  return active > 0 ? active : IntegerOr(qMain, "LASTIDLACTATIE", -1);
}
TDateTime TdmLactatie::GetDataLactatie() {
  if (!qMain.Active() || qMain.Eof() || qMain.FieldByName("DATALACTATIE").IsNull()) return 0;
  return std::floor(qMain.FieldByName("DATALACTATIE").AsDateTime());
}
int TdmLactatie::GetIDLactatieDetails() { return IntegerOr(qLactatieDetails, "ID", -1); }
// Reads the current row of qLactatii, so it gives -1 until OpenRefreshLactatii has opened that
// query.
int TdmLactatie::GetIDLactatieDetailsEvents() { return IntegerOr(qLactatii, "ID", -1); }

// Runs in tbReordonare and does not commit. It is meant to be called from the work passed to
// Reorder, which starts the transaction and ends it.
void TdmLactatie::SetOrderField(int aIDLactatie, int aValue) {
  auto q = CreateQuery(tbReordonare);
  q->SQL().SetText("UPDATE LACTATIE SET ORDERFIELD = :ORDERFIELD WHERE ID = :ID");
  q->ParamByName("ORDERFIELD").SetAsInteger(aValue);
  q->ParamByName("ID").SetAsInteger(aIDLactatie);
  q->ExecSQL();
}

// Reopens qMain with the SQL and owner left by the last OpenRefresh. The row is found again by its
// active lactation and not by the animal, so an ID of 0 or below skips the search.
void TdmLactatie::ReloadOn(int aIDLactatie) {
  fReloading = true;
  try {
    qMain.Close();
    if (trRead.Active()) trRead.Commit();
    qMain.Open();
    if (aIDLactatie > 0) qMain.Locate("IDLACTATIEACTIVA", TVariant(aIDLactatie), loCaseInsensitive);
  } catch (...) {
    fReloading = false;
    throw;
  }
  fReloading = false;
  AfterScroll();
}

// The flag is up during aWork because the work may walk through qMain. The commit comes before the
// reload, so the reopened list reads the new numbers.
void TdmLactatie::Reorder(int aLocateLactatie, const std::function<void()>& aWork) {
  fReloading = true;
  try {
    if (!tbReordonare.Active()) tbReordonare.StartTransaction();
    aWork();
    tbReordonare.Commit();
  } catch (...) {
    if (tbReordonare.Active()) tbReordonare.Rollback();
    fReloading = false;
    // After the rollback the list is reloaded as well, so it shows the numbers that are really
    // stored, and only then does the error go on to the caller.
    ReloadOn(aLocateLactatie);
    throw;
  }
  fReloading = false;
  ReloadOn(aLocateLactatie);
}

void TdmLactatie::Renumeroteaza() {
  if (!qMain.Active()) return;
  fReloading = true;
  qMain.First();
  fReloading = false;
  const int remembered = GetIDLactatieActiva();
  // Numbers follow the order in which the list is shown and cover only the rows of the current
  // selection. Rows without an active lactation are passed over and use up no number: lactations
  // 12, none, 15 become 1 for 12 and 2 for 15.
  Reorder(remembered, [this] {
    int counter = 1;
    for (qMain.First(); !qMain.Eof(); qMain.Next()) {
      const int id = GetIDLactatieActiva();
      if (id > 0) SetOrderField(id, counter++);
    }
  });
}

void TdmLactatie::RenumeroteazaDupaData() {
  if (!qMain.Active()) return;
  const int remembered = GetIDLactatieActiva();
  Reorder(remembered, [this] {
    // The walk goes through qMainByDate, so qMain keeps its position and the current lactation can
    // be found again after the reload.
    Reopen(qMainByDate, "IDPROPRIETAR", Session().Values().idProprietar);
    int counter = 1;
    for (qMainByDate.First(); !qMainByDate.Eof(); qMainByDate.Next()) {
      const int id = IntegerOr(qMainByDate, "IDLACTATIEACTIVA", -1);
      if (id > 0) SetOrderField(id, counter++);
    }
    qMainByDate.Close();
  });
}

// Looks at the neighbouring row in the shown order, notes its lactation and order number, returns
// to the starting row and then swaps the two numbers. With 4 here and 5 on the neighbour, the
// neighbour gets 4 and this row 5; no other row is touched.
void TdmLactatie::Move(bool aUp) {
  if (!qMain.Active() || qMain.Eof()) return;
  const int idA = GetIDLactatieActiva();
  const int orderA = IntegerOr(qMain, "ORDERFIELD", 0);
  const int recNo = qMain.RecNo();
  fReloading = true;
  aUp ? qMain.Prior() : qMain.Next();
  // Both ends are caught here: a step down from the last row ends in Eof, and a step up from the
  // first leaves RecNo unchanged.
  const bool moved = !qMain.Eof() && qMain.RecNo() != recNo;
  const int idB = moved ? GetIDLactatieActiva() : -1;
  const int orderB = moved ? IntegerOr(qMain, "ORDERFIELD", 0) : 0;
  qMain.SetRecNo(recNo);
  fReloading = false;
  // The first row has nothing above it, the last nothing below.
  if (!moved || orderA <= 0 || orderB <= 0) {
    ReloadOn(idA);
    return;
  }
  Reorder(idA, [&] {
    if (idB > 0) SetOrderField(idB, orderA);
    if (idA > 0) SetOrderField(idA, orderB);
  });
}

void TdmLactatie::MutaInSus() { Move(true); }
void TdmLactatie::MutaInJos() { Move(false); }

bool TdmLactatie::DeleteLactatieDetails(int aID) {
  try {
    if (!ibDelete.Active()) ibDelete.StartTransaction();
    int idLactatie = -1;
    {
      // The lactation has to be read before the control is deleted, because afterwards no row is
      // left that names it. The block ends the query's life before the delete runs.
      auto q = CreateQuery(ibDelete);
      q->SQL().SetText("SELECT IDLACTATIE FROM LACTATIEDETAILS WHERE ID = :ID");
      q->ParamByName("ID").SetAsInteger(aID);
      q->Open();
      if (!q->Eof()) idLactatie = q->FieldByName("IDLACTATIE").AsInteger();
    }
    DmDeletes().DeleteRecord(ibDelete, "LACTATIEDETAILS", aID);
    // Shares the transaction with the delete, so a control never disappears without its lactation
    // being recomputed: both are committed together or both rolled back.
    RecomputeLactatieDetails(ibDelete, idLactatie);
    ibDelete.Commit();
    return true;
  } catch (const std::exception& e) {
    if (ibDelete.Active()) ibDelete.Rollback();
    ShowErrorMessage(e.what());
    return false;
  }
}

std::vector<double> TdmLactatie::GetChartValues(int aMeasure) {
  std::vector<double> values;
  const std::string field = GetChartMeasureField(aMeasure);
  if (field.empty()) return values;
  Reopen(qLactatieDetailsChart, "ID", GetIDLactatie());
  for (qLactatieDetailsChart.First(); !qLactatieDetailsChart.Eof(); qLactatieDetailsChart.Next()) {
    const TIB_Column& column = qLactatieDetailsChart.FieldByName(field);
    // A null counts as 0 and is not left out, so there is one value per control and positions stay
    // in step with the controls.
    values.push_back(column.IsNull() ? 0 : column.AsFloat());
  }
  return values;
}

}  // namespace bovaris
