// The banded engine: layout into pages, the same pages on every device.
#include <gtest/gtest.h>

#include <QPrinter>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "db/fresh_farm_db.h"
#include "desktop/reports/report_engine.h"
#include "desktop/reports/tests/report_test_support.h"

namespace bovaris {
namespace {

using testing::PdfPageCount;
using testing::PdfText;
using testing::TempDir;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& aText, const std::string& aWhat) {
  int n = 0;
  for (size_t p = aText.find(aWhat); p != std::string::npos; p = aText.find(aWhat, p + 1)) ++n;
  return n;
}

// Page borders leave no mark in the result, so two lists that break at different rows can still
// join to the same string. Compare Count() as well when the paging matters.
std::string Joined(const TPageList& aList) {
  std::string out;
  for (int p = 0; p < aList.Count(); ++p)
    for (const std::string& t : aList.Texts(p)) out += t + "\n";
  return out;
}

// A small grouped report over rows (group, name).
struct TGroupedReport {
  // The callbacks set in the constructor capture this and read rows when they run. Rows can
  // therefore be filled after construction, but the object must stay where it was built: a copy's
  // callbacks would still point at the first one.
  std::vector<std::pair<std::string, std::string>> rows;
  int row = 0;
  bool isPrinted = false;
  bool printOnce = true;
  TBandReport r;
  TReportBand* columnHeader = nullptr;

  TGroupedReport() {
    r.rowCount = [this] { return static_cast<int>(rows.size()); };
    r.setRow = [this](int i) { row = i; };
    // Runs at the start of each preparation. Without it isPrinted would stay true after the first
    // one, and a second Prepare() would print no column heading at all.
    r.beforePrepare = [this] { isPrinted = false; };
    TReportBand* ph = r.AddBand(TBandKind::PageHeader, "qrbPageHeader", 8);
    ph->AddLabel("qrlProgram", 0, 0, 100, 5, "Program 8");
    // With pageTokens set, %P becomes the page number and %N the page total. The total is known
    // only when all rows are laid out, so this text cannot be final while the first page is being
    // filled.
    ph->AddLabel("qrlPage", 150, 0, 40, 5, "Pagina %P din %N", {}, TTextAlign::Right).pageTokens = true;
    TReportBand* title = r.AddBand(TBandKind::Title, "qrbTitle", 12);
    title->AddLabel("qrlTitle", 0, 0, 190, 8, "Raport Proba", {"Arial", 14, true, true}, TTextAlign::Center);
    TReportBand* gh = r.AddBand(TBandKind::GroupHeader, "qrgGrup", 7);
    // Reads the current row, so setRow must already have moved to the first row of the new group
    // when this header prints; otherwise it would show the name of the group before.
    gh->AddField("qrlGrup", 0, 1, 100, 5, [this] { return "Grup " + rows[row].first; });
    columnHeader = r.AddChild(gh, "qrcbHeader", 6);
    columnHeader->AddLabel("h", 0, 0, 60, 5, "Coloana Nume");
    // Returning false suppresses the band. With the groups A and B and printOnce set, the first
    // call returns true and raises the flag, and the second returns false. With printOnce cleared,
    // both calls return true.
    columnHeader->beforePrint = [this] {
      if (!printOnce) return true;
      if (isPrinted) return false;
      isPrinted = true;
      return true;
    };
    r.AddGroup(gh, [this] { return rows[row].first; });
    TReportBand* d = r.AddBand(TBandKind::Detail, "qrbDetails", 5);
    d->AddField("nr", 0, 0, 10, 5, [this] { return std::to_string(r.DetailNumber()); });
    d->AddField("nume", 12, 0, 80, 5, [this] { return rows[row].second; });
  }
};

class ReportEngine : public ::testing::Test {
 protected:
  // Fonts and text measuring in Qt need an application object, so it has to exist before a test
  // body prepares a report.
  void SetUp() override { EnsureApplication(); }
  TempDir dir{"report_engine"};
};

TEST_F(ReportEngine, SameDataGivesSamePagesAndPdfTextTwice) {
  TGroupedReport g;
  // Rows 0 to 59 form group A and 60 to 119 group B. At 5 mm a row the details alone take 600 mm,
  // about two A4 sheets in portrait, so the report has to break pages.
  for (int i = 0; i < 120; ++i) g.rows.push_back({i < 60 ? "A" : "B", "Animal " + std::to_string(i)});
  const TPageList first = g.r.Prepare();
  const TPageList second = g.r.Prepare();
  ASSERT_GT(first.Count(), 1);
  EXPECT_EQ(first.Count(), second.Count());
  // Preparing twice from one object shows that no state is left over: row position, print-once
  // flag and page numbers must all start afresh.
  EXPECT_EQ(Joined(first), Joined(second));
  ASSERT_TRUE(WriteReportPdf(first, dir.File("a.pdf"), "Raport Proba"));
  ASSERT_TRUE(WriteReportPdf(second, dir.File("b.pdf"), "Raport Proba"));
  EXPECT_EQ(PdfText(dir.File("a.pdf")), PdfText(dir.File("b.pdf")));
  EXPECT_EQ(PdfPageCount(dir.File("a.pdf")), first.Count());
  // The count is known on page 1.
  EXPECT_NE(PdfText(dir.File("a.pdf")).find("Pagina 1 din " + std::to_string(first.Count())), std::string::npos);
  testing::SavePdfFirstPage(dir.File("a.pdf"), "report_engine_grouped");
}

TEST_F(ReportEngine, PrinterToFileGivesTheTextOfThePdf) {
  TGroupedReport g;
  for (int i = 0; i < 70; ++i) g.rows.push_back({"A", "Vaca " + std::to_string(i)});
  const TPageList list = g.r.Prepare();
  ASSERT_TRUE(WriteReportPdf(list, dir.File("w.pdf"), "t"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.File("p.pdf")));
  // The same page list goes through both outputs, so a difference in text or page count can come
  // only from the drawing side and not from the layout.
  ASSERT_TRUE(PrintReport(list, printer));
  EXPECT_EQ(PdfText(dir.File("p.pdf")), PdfText(dir.File("w.pdf")));
  EXPECT_EQ(PdfPageCount(dir.File("p.pdf")), list.Count());
}

TEST_F(ReportEngine, HeaderPrintedOnceOverTwoGroupsAndAgainAfterSecondPreparation) {
  TGroupedReport g;
  g.rows = {{"A", "x1"}, {"A", "x2"}, {"B", "y1"}};
  std::string text = Joined(g.r.Prepare());
  EXPECT_EQ(Count(text, "Coloana Nume"), 1);
  EXPECT_EQ(Count(text, "Grup "), 2);
  text = Joined(g.r.Prepare());
  EXPECT_EQ(Count(text, "Coloana Nume"), 1) << "the flag is cleared on each preparation";
  // The callback reads printOnce at print time, so changing it after construction takes effect:
  // one heading for A and one for B.
  g.printOnce = false;
  EXPECT_EQ(Count(Joined(g.r.Prepare()), "Coloana Nume"), 2);
}

// A one-line field longer than its column is cut and ends with "…"; it never
// prints over the next column.
TEST_F(ReportEngine, OneLineFieldsStayInTheirColumn) {
  TBandReport r;
  r.rowCount = [] { return 1; };
  TReportBand* d = r.AddBand(TBandKind::Detail, "d", 5);
  // The text is far wider than 20 mm, and the next field starts at exactly 20 mm, so an overrun
  // would land on it.
  d->AddField("lung", 0, 0, 20, 4, [] { return std::string("Asociatia Crescatorilor de Bovine"); });
  d->AddField("scurt", 20, 0, 20, 4, [] { return std::string("Vaca"); });
  const TPageList list = r.Prepare();
  ASSERT_EQ(list.Count(), 1);
  const std::vector<std::string> texts = list.Texts(0);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("Asociatia", 0), 0u) << texts[0];
  // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes are
  // compared.
  EXPECT_EQ(texts[0].substr(texts[0].size() - 3), "\xE2\x80\xA6") << texts[0];
  // Measured in the default font, because the field was added without one. The extra 0.05 mm
  // allows for rounding in the measurement.
  EXPECT_LE(TextWidthMM(TReportFont{}, texts[0]), 20.05);
  EXPECT_EQ(texts[1], "Vaca") << "what fits stays whole";
}

TEST_F(ReportEngine, MemoBreaksAcrossAPage) {
  TBandReport r;
  r.rowCount = [] { return 1; };
  std::string longText;
  for (int i = 0; i < 400; ++i) longText += "cuvant" + std::to_string(i) + " ";
  TReportBand* d = r.AddBand(TBandKind::Detail, "d", 5);
  d->AddMemo("memo", 0, 0, 60, 5, [&] { return longText; });
  const TPageList list = r.Prepare();
  ASSERT_GE(list.Count(), 2);
  const std::string all = Joined(list);
  for (int i : {0, 200, 399}) EXPECT_NE(all.find("cuvant" + std::to_string(i) + " "), std::string::npos) << i;
  // No line is wider than the memo and no word is lost or repeated.
  EXPECT_EQ(Count(all, "cuvant"), 400);
  for (int p = 0; p < list.Count(); ++p)
    for (const TPageElement& e : list.pages[p].elements) {
      // The memo has to be split where the printable area ends, above the bottom margin; 0.01 mm
      // absorbs floating-point error.
      EXPECT_LE(e.rect.bottom(), list.heightMM - r.margin + 0.01);
      for (const std::string& line : e.lines) EXPECT_LE(TextWidthMM(e.font, line), 60.01) << line;
    }
}

TEST_F(ReportEngine, ChildOfSuppressedBandDecidesForItself) {
  TBandReport r;
  r.rowCount = [] { return 2; };
  int row = 0;
  r.setRow = [&](int i) { row = i; };
  TReportBand* d = r.AddBand(TBandKind::Detail, "d", 5);
  d->AddField("v", 0, 0, 50, 5, [&] { return "detaliu" + std::to_string(row); });
  // Row 0 suppresses the detail band and row 1 prints it. The child has no beforePrint of its own,
  // so it must appear for both rows.
  d->beforePrint = [&] { return row == 1; };
  TReportBand* c = r.AddChild(d, "c", 5);
  c->AddField("v", 0, 0, 50, 5, [&] { return "copil" + std::to_string(row); });
  const std::string text = Joined(r.Prepare());
  EXPECT_EQ(text.find("detaliu0"), std::string::npos);
  EXPECT_NE(text.find("detaliu1"), std::string::npos);
  EXPECT_NE(text.find("copil0"), std::string::npos);
  EXPECT_NE(text.find("copil1"), std::string::npos);
}

TEST_F(ReportEngine, LastPageDecisionsComeAfterLayout) {
  TGroupedReport g;
  // 150 rows of 5 mm take 750 mm, more than two A4 sheets in portrait (594 mm), which gives a
  // first, a middle and a last page.
  for (int i = 0; i < 150; ++i) g.rows.push_back({"A", "r" + std::to_string(i)});
  TReportBand* f = g.r.AddBand(TBandKind::PageFooter, "qrbReportFooter", 6);
  f->AddLabel("qrlPage", 150, 0, 40, 5, "Pagina: %P", {}, TTextAlign::Right).pageTokens = true;
  TReportBand* printed = g.r.AddChild(f, "qrbPrintedBy", 6);
  printed->AddLabel("qrlPrintedBy", 0, 0, 100, 5, " Printat de : Ion");
  // The answer depends on the total number of pages, so the footer child can be decided only after
  // the rows are laid out. Asked earlier, it could not tell a full page from the last one.
  printed->beforePrint = [&] { return g.r.IsLastPage(); };
  const TPageList list = g.r.Prepare();
  ASSERT_GE(list.Count(), 3);
  for (int p = 0; p < list.Count(); ++p) {
    std::string page;
    for (const std::string& t : list.Texts(p)) page += t + "\n";
    // Compares two truth values: the text must be on the last page and must be missing from each
    // page before it.
    EXPECT_EQ(page.find("Printat de") != std::string::npos, p == list.Count() - 1) << p;
    EXPECT_NE(page.find("Pagina: " + std::to_string(p + 1)), std::string::npos);
  }
}

TEST_F(ReportEngine, EmptyReportPrintsHeaderAndTitleUnlessTold) {
  TGroupedReport g;
  // There are no rows, so the group and detail callbacks must not run: they index rows[row], and
  // rows[0] does not exist here.
  TPageList list = g.r.Prepare();
  ASSERT_EQ(list.Count(), 1);
  const std::string text = Joined(list);
  EXPECT_NE(text.find("Program 8"), std::string::npos);
  EXPECT_NE(text.find("Raport Proba"), std::string::npos);
  g.r.printIfEmpty = false;
  EXPECT_EQ(g.r.Prepare().Count(), 0);
}

TEST_F(ReportEngine, PaperSizesAndOrientation) {
  struct Case {
    TPaperSize paper;
    TOrientation o;
    double w, h;
  } cases[] = {{TPaperSize::A4, TOrientation::Portrait, 210, 297},
               {TPaperSize::A4, TOrientation::Landscape, 297, 210},
               {TPaperSize::A5, TOrientation::Portrait, 148, 210}};
  for (const Case& c : cases) {
    TBandReport r;
    r.paper = c.paper;
    r.orientation = c.o;
    r.AddBand(TBandKind::Title, "t", 10)->AddLabel("x", 0, 0, 50, 5, "Titlu");
    const TPageList list = r.Prepare();
    EXPECT_DOUBLE_EQ(list.widthMM, c.w);
    EXPECT_DOUBLE_EQ(list.heightMM, c.h);
    ASSERT_TRUE(WriteReportPdf(list, dir.File("s.pdf"), "t"));
    const std::string info = testing::RunOutput("pdfinfo '" + dir.File("s.pdf") + "'");
    const auto p = info.find("Page size:");
    ASSERT_NE(p, std::string::npos);
    // Skips the ten characters of "Page size:". The stream then reads the width, the letter x
    // between the numbers, and the height.
    std::istringstream in(info.substr(p + 10));
    double wpt = 0, hpt = 0;
    std::string x;
    in >> wpt >> x >> hpt;
    // PDF sizes are in points, 72 to the inch: 595 pt * 25.4 / 72 is about 209.9 mm. The tolerance
    // of 1 mm covers sizes rounded to whole points.
    EXPECT_NEAR(wpt * 25.4 / 72, c.w, 1.0);
    EXPECT_NEAR(hpt * 25.4 / 72, c.h, 1.0);
  }
}

}  // namespace
}  // namespace bovaris
