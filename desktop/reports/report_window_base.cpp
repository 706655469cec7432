/*
 * Lays out the common frame of a report window and gives its descendants a query to fill it from.
 * The constructor builds the bands once, but their texts are lambdas read while printing, so
 * language, title and note can still change until Prepare. Rows come from qMain, which runs in its
 * own transaction trMain: Bind connects both, OpenMain starts the transaction and opens the query,
 * and Reopen repeats that with MainSQL. Descendants read the current row through the Field
 * functions.
 */
#include "desktop/reports/report_window_base.h"

#include "core/text/types.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/reports/report_environment.h"
#include "desktop/reports/report_form.h"

namespace bovaris {

namespace {
TReportFont Small(bool aBold = false) { return TReportFont{"Tahoma", 8, aBold, false}; }

// Inserted text is skipped and not searched again, so a user name that contains the token cannot
// loop. aToken must not be empty. Example: " Printat de : ###S###" with "Ana" gives " Printat de :
// Ana".
std::string ReplaceNoCase(std::string aText, const std::string& aToken, const std::string& aWith) {
  for (size_t p = 0; p + aToken.size() <= aText.size();) {
    bool same = true;
    for (size_t k = 0; k < aToken.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(aText[p + k])) == std::toupper(static_cast<unsigned char>(aToken[k]));
    if (same) {
      aText.replace(p, aToken.size(), aWith);
      p += aWith.size();
    } else {
      ++p;
    }
  }
  return aText;
}
}  // namespace

TRaportMasterReport::TRaportMasterReport() {
  const double w = Width();
  // A report window prints nothing for an empty result.
  report.printIfEmpty = false;
  qrbPageHeader = report.AddBand(TBandKind::PageHeader, "qrbPageHeader", 8);
  qrbPageHeader->AddField("qrlProgram", 0, 1, 120, 4, [] { return ReportEnvironment().programText(); }, Small());
  // Positions count back from the right edge: with a width of 190 the label spans 145 to 163 and
  // the date 164 to 190, and right alignment puts the label next to its value.
  qrbPageHeader->AddField("qrlDate", w - 45, 1, 18, 4, [this] { return Language == TLanguage::En ? "Date:" : "Data:"; },
                          Small(), TTextAlign::Right);
  qrbPageHeader->AddField("qrSYSData", w - 26, 1, 26, 4, [] { return ReportDate(ReportEnvironment().now()); }, Small());
  qrbTitle = report.AddBand(TBandKind::Title, "qrbTitle", 12);
  qrbTitle->AddField("qrlTitle", 0, 1, w, 8, [this] { return ReportTitle; }, TReportFont{"Arial", 14, true, true},
                     TTextAlign::Center);
  qrbDetails = report.AddBand(TBandKind::Detail, "qrbDetails", 5);
  // The operator's note and who printed go on the last page only.
  qrbPageFooterText = report.AddBand(TBandKind::PageFooter, "qrbPageFooterText", 14);
  qrbPageFooterText->AddField("QRLabel1", 0, 1, 30, 4,
                              [this] { return Language == TLanguage::En ? "Operator Note:" : "Nota Personala:"; },
                              Small(true));
  qrbPageFooterText->AddMemo("qrMemoOperatorNote", 31, 1, w - 31, 12, [this] { return mOperatorNote; }, Small());
  qrbPageFooterText->beforePrint = [this] { return cbOperatorNote && report.IsLastPage(); };
  TReportBand* printedBy = report.AddChild(qrbPageFooterText, "qrbPrintedBy", 5);
  printedBy->AddField("qrlPrintedBy", 0, 0.5, 120, 4, [this] {
    const std::string text = Language == TLanguage::En ? " Printed by : ###S###" : " Printat de : ###S###";
    return ReplaceNoCase(text, "###S###", ReportEnvironment().userName());
  }, Small());
  printedBy->beforePrint = [this] { return report.IsLastPage(); };
  // The three bottom bands form a chain of children. This last one has no beforePrint, so the page
  // number also appears where the two above it are suppressed.
  TReportBand* footer = report.AddChild(printedBy, "qrbReportFooter", 6);
  footer->AddRule(0, 0.5, w);
  footer->AddField("qrlPage", w - 40, 1.5, 28, 4, [this] { return Language == TLanguage::En ? "Page:" : "Pagina:"; },
                   Small(), TTextAlign::Right);
  footer->AddLabel("qrlPagina", w - 11, 1.5, 11, 4, "%P", Small(), TTextAlign::Right).pageTokens = true;
  // A closed query counts as zero rows, so Prepare also works before any data is open.
  report.rowCount = [this] { return qMain.Active() ? qMain.RecordCount() : 0; };
  // The engine counts rows from 0 and the dataset from 1, so row 0 is record 1.
  report.setRow = [this](int aRow) { qMain.SetRecNo(aRow + 1); };
}

TRaportMasterReport::~TRaportMasterReport() {
  // An exception leaving a destructor would end the program, so a failed close or commit is
  // swallowed.
  try {
    qMain.Close();
    if (trMain.Active()) trMain.Commit();
  } catch (...) {
  }
}

// The query is closed and the old transaction committed before either is attached to a connection.
// Call this before OpenMain or Reopen, which rely on the attachments.
void TRaportMasterReport::Bind() {
  TdmMain& data = ReportData();
  qMain.Close();
  if (trMain.Active()) trMain.Commit();
  trMain.SetIB_Connection(&data.dbSource());
  qMain.SetIB_Connection(&data.dbSource());
  qMain.SetIB_Transaction(&trMain);
}

void TRaportMasterReport::OpenMain() {
  if (!trMain.Active()) trMain.StartTransaction();
  qMain.Open();
  qMain.RecordCount();
}

// Committing first makes OpenMain start a new transaction for the second read.
void TRaportMasterReport::Reopen() {
  qMain.Close();
  if (trMain.Active()) trMain.Commit();
  qMain.SQL().SetText(MainSQL);
  OpenMain();
}

// A closed query, an unknown column and a NULL all give the empty value, here and in the three
// functions below, so callers cannot tell a NULL number from a real 0.
std::string TRaportMasterReport::Field(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return f && !f->IsNull() ? f->AsString() : std::string();
}
double TRaportMasterReport::FieldFloat(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
int TRaportMasterReport::FieldInt(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
// A result of 0 stands for no date.
TDateTime TRaportMasterReport::FieldDate(const std::string& aName) {
  TField* f = qMain.Active() ? static_cast<TNativeDataSet&>(qMain).FindField(aName) : nullptr;
  return f && !f->IsNull() ? f->AsDateTime() : 0;
}

}  // namespace bovaris
