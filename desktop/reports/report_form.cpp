/*
 * Builds the common page frame of the reports, ties the main query to it and writes the statements
 * of report procedures. The constructor lays out bands whose callbacks read members later, during
 * Prepare(), so Setup can still change titles and captions. Setup readies the connection, a
 * derived Setup gives qMain its text and calls OpenMain, and Prepare() then walks the open rows
 * through rowCount and setRow. BuildReportStatement and BindReportStatement work apart from the
 * form: the first writes text and parameters, the second puts them on a query.
 */
#include "desktop/reports/report_form.h"

#include <cstdio>

#include "core/database/native_types.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/exchange/herd_reports.h"
#include "desktop/reports/report_environment.h"

namespace bovaris {

// Day 5, month 3 of 2024 gives "05.03.2024". A zero date counts as no date and gives an empty
// text.
std::string ReportDate(TDateTime aDate) {
  if (aDate == 0) return "";
  const TDateTimeParts p = DecodeDateTime(aDate);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
  return buf;
}

TfrmRaportBovarisMaster::TfrmRaportBovarisMaster() {
  ReportTitle = "Raport";
  // 210 mm less two margins of 10 gives 190; right-hand items are placed back from this edge, so
  // the date starts at 190 - 26 = 164.
  const double w = Width();
  qrbPageHeader = report.AddBand(TBandKind::PageHeader, "qrbPageHeader", 8);
  qrbPageHeader->AddField("qrlProgram", 0, 1, 120, 4, [] { return ReportEnvironment().programText(); }, Small());
  qrbPageHeader->AddLabel("qrlDate", w - 45, 1, 18, 4, "Data:", Small(), TTextAlign::Right);
  qrbPageHeader->AddField("qrSYSData", w - 26, 1, 26, 4, [] { return ReportDate(ReportEnvironment().now()); },
                          Small());
  qrbTitle = report.AddBand(TBandKind::Title, "qrbTitle", 20);
  qrbTitle->AddField("qrlTitle", 0, 1, w, 8, [this] { return ReportTitle; }, TReportFont{"Arial", 14, true, true},
                     TTextAlign::Center);
  qrbTitle->AddField("qrlFiltrareTypeOfAnimal", w - 80, 11, 80, 4,
                     [this] { return showFilterCaptions ? qrlFiltrareTypeOfAnimal : std::string(); }, Small(true),
                     TTextAlign::Right);
  qrbTitle->AddField("qrlFiltrareLOT", w - 80, 15, 80, 4,
                     [this] { return showFilterCaptions ? qrlFiltrareLOT : std::string(); }, Small(true),
                     TTextAlign::Right);
  qrbDetails = report.AddBand(TBandKind::Detail, "qrbDetails", 5);
  // The footer line prints as the page footer of every page.
  qrbReportFooter = report.AddBand(TBandKind::PageFooter, "qrbReportFooter", 6);
  qrbReportFooter->AddRule(0, 0.5, w);
  qrbReportFooter->AddField(
      "qrlPrintedBy", 0, 1.5, 120, 4, [] { return " Printat de : " + ReportEnvironment().userName(); }, Small());
  qrbReportFooter->AddLabel("qrlPage", w - 40, 1.5, 40, 4, "Page : %P", Small(), TTextAlign::Right).pageTokens = true;
  report.rowCount = [this] { return qMain.Active() ? qMain.RecordCount() : 0; };
  report.setRow = [this](int aRow) { qMain.SetRecNo(aRow + 1); };
}

// The old width is taken before the orientation changes: on A4 the shift is 277 - 190 = 87 mm. A
// second call returns at once, else the items would move twice. Items of the detail band and of
// child bands are not touched, so a derived form places those itself.
void TfrmRaportBovarisMaster::SetLandscape() {
  if (report.orientation == TOrientation::Landscape) return;
  const double w = Width();
  report.orientation = TOrientation::Landscape;
  const double shift = Width() - w;
  for (TReportBand* band : {qrbPageHeader, qrbTitle, qrbReportFooter})
    for (TBandItem& i : band->items) {
      if (i.name == "qrlProgram" || i.name == "qrlPrintedBy") continue;
      if (i.kind == TItemKind::HLine || i.name == "qrlTitle") i.width += shift;
      else i.left += shift;
    }
}

TfrmRaportBovarisMaster::~TfrmRaportBovarisMaster() {
  // The query is closed before its transaction ends, and errors stop here because an exception
  // leaving a destructor ends the program.
  try {
    qMain.Close();
    if (trMain.Active()) trMain.Commit();
  } catch (...) {
  }
}

// The old query and transaction end before the connection is set again, so a form can be set up
// more than once. ReportData() throws when there is no data module, with the settings already
// copied and qMain closed.
void TfrmRaportBovarisMaster::Setup(const TRaportBovarisRecord& workSettings) {
  workRaportSettings = workSettings;
  qMain.Close();
  if (trMain.Active()) trMain.Commit();
  TdmMain& data = ReportData();
  trMain.SetIB_Connection(&data.dbSource());
  qMain.SetIB_Connection(&data.dbSource());
  qMain.SetIB_Transaction(&trMain);
  switch (workSettings.TypeOfAnimal) {
    case 1: qrlFiltrareTypeOfAnimal = "Filtrare: VACI"; break;
    case 2: qrlFiltrareTypeOfAnimal = "Filtrare: VITELE DEZVOLTARE"; break;
    case 3: qrlFiltrareTypeOfAnimal = "Filtrare: VITELE GESTATIE"; break;
    case 4: qrlFiltrareTypeOfAnimal = "Filtrare: MASCULI"; break;
    case -1: qrlFiltrareTypeOfAnimal = "< Toate Animalele >"; break;
    default: break;
  }
  qrlFiltrareLOT = workSettings.isAllLot ? "< Toate Loturile >" : "LOT:" + workSettings.LOT;
}

// Keeps a transaction that a derived Setup has already started. The count is thrown away: the call
// is there to read the rows, which setRow later picks by number.
void TfrmRaportBovarisMaster::OpenMain() {
  if (!trMain.Active()) trMain.StartTransaction();
  qMain.Open();
  qMain.RecordCount();
}

TPageList TfrmRaportBovarisMaster::Prepare() { return report.Prepare(); }

bool TfrmRaportBovarisMaster::ExportRaportToPDF(const std::string& aFileName) {
  return WriteReportPdf(Prepare(), aFileName, ReportTitle);
}

std::string TfrmRaportBovarisMaster::Field(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return f && !f->IsNull() ? f->AsString() : std::string();
}
double TfrmRaportBovarisMaster::FieldFloat(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
int TfrmRaportBovarisMaster::FieldInt(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
TDateTime TfrmRaportBovarisMaster::FieldDate(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return f && !f->IsNull() ? f->AsDateTime() : 0;
}
bool TfrmRaportBovarisMaster::FieldIsNull(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return !f || f->IsNull();
}

// ---- Statement builder -------------------------------------------------------

namespace {
TReportParam IntParam(const std::string& aName, int aValue) {
  TReportParam p;
  p.name = aName;
  p.i = aValue;
  return p;
}
TReportParam TextParam(const std::string& aName, const std::string& aValue) {
  TReportParam p;
  p.name = aName;
  p.kind = TReportParam::Text;
  p.s = aValue;
  return p;
}
TReportParam DateParam(const std::string& aName, TDateTime aValue) {
  TReportParam p;
  p.name = aName;
  p.kind = TReportParam::Date;
  p.d = aValue;
  return p;
}
}  // namespace

// With alias R, TypeOfRaport 1, IDCLASIFICARE 2 and the first sort "MATRICOL ASC", the order is
// "R.CLASIFICARE2 ASC, R.MATRICOL ASC". The record's values are bound, but procedure, alias and
// sorts go into the text as they stand, so a plan must hold fixed names.
TReportStatement BuildReportStatement(const TRaportBovarisRecord& aRecord, const TReportQueryPlan& aPlan) {
  TReportStatement st;
  const std::string& a = aPlan.alias;
  TTextLines lines;
  std::string from = "FROM " + aPlan.procedure + "(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, :AISSHOWINACTIVE";
  st.params.push_back(IntParam("ATYPEOF", aRecord.TypeOfRaport));
  st.params.push_back(IntParam("AIDMASTER", aRecord.IDMaster));
  st.params.push_back(TextParam("ASTRIMPUT", aRecord.ClasificareString));
  st.params.push_back(IntParam("AISSHOWINACTIVE", aRecord.IsShowInactive));
  // The procedure takes four arguments, or six with the period, so withPeriod must match its
  // declaration.
  if (aPlan.withPeriod) {
    from += ", :ADATABEGIN, :ADATAEND";
    st.params.push_back(DateParam("ADATABEGIN", aRecord.DataBegin));
    st.params.push_back(DateParam("ADATAEND", aRecord.DataEnd));
  }
  lines.Add("SELECT *");
  lines.Add(from + ") " + a);
  if (aPlan.categoryFilter && aRecord.TypeOfAnimal != -1) {
    lines.Add("WHERE " + a + ".TYPEOF = :ATYPEOFANIMAL");
    st.params.push_back(IntParam("ATYPEOFANIMAL", aRecord.TypeOfAnimal));
  }
  if (aPlan.lotFilter) {
    const std::string lot = AddLotFilterSQL(aRecord, lines, a);
    // Without a lot condition the parameter is left out too, since BindReportStatement looks up
    // each one by name.
    if (!lot.empty()) {
      lines.Add(lot);
      st.params.push_back(TextParam(kLotFilterParam, aRecord.LOT));
    }
  }
  std::string order;
  if (aRecord.TypeOfRaport == 0) {
    order = a + ".PROPRIETAR ASC";
  } else {
    // A level outside 1 to 3 falls back to 1; 0 and 4 both sort by CLASIFICARE1.
    const int level = aRecord.IDCLASIFICARE >= 1 && aRecord.IDCLASIFICARE <= 3 ? aRecord.IDCLASIFICARE : 1;
    order = a + ".CLASIFICARE" + std::to_string(level) + " ASC";
  }
  if (aRecord.ordonareRaportIndex >= 0 && aRecord.ordonareRaportIndex < static_cast<int>(aPlan.sorts.size()))
    order += ", " + a + "." + aPlan.sorts[aRecord.ordonareRaportIndex];
  lines.Add("ORDER BY " + order);
  for (int i = 0; i < lines.Count(); ++i) st.sql += (i ? "\n" : "") + lines[i];
  return st;
}

// The text is set before the parameters are looked up, because they come from it. The query is
// left closed for the caller to open.
void BindReportStatement(TIB_Query& aQuery, const TReportStatement& aStatement) {
  aQuery.Close();
  aQuery.SQL().SetText(aStatement.sql);
  for (const TReportParam& p : aStatement.params) {
    TIB_Column& c = aQuery.ParamByName(p.name);
    switch (p.kind) {
      case TReportParam::Integer: c.SetAsInteger(p.i); break;
      case TReportParam::Text: c.SetAsString(p.s); break;
      case TReportParam::Date: c.SetAsDateTime(p.d); break;
    }
  }
}

}  // namespace bovaris
