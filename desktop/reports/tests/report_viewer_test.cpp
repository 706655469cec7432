// Rules of the preview and report windows: export names and folders, page
// buttons, dragging, the spreadsheet export read back with openpyxl.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "desktop/reports/report_forms.h"
#include "desktop/reports/report_windows.h"
#include "desktop/reports/tests/reports_fixture.h"
#include "desktop/shell/main_window/text_logs.h"

namespace bovaris::testing {
namespace {

// Checks the naming, paging and dragging rules as plain function calls, then drives real preview
// windows over reports built in a test database. The window tests share one path: rows go in by
// SQL, a form is set up from a TRaportBovarisRecord, a TfrmNorvaBasePreview is built around the
// form, and its buttons or export methods are called. What comes out is judged from the widgets or
// by reading the written file back with pdftotext, pdfinfo or openpyxl. Callbacks replaced in the
// shared ReportEnvironment() stay in force until the fixture's TearDown resets them.
TEST(ReportViewerRules, ExportNamesUseTheStampAloneForTitlesWithLessThan) {
  EXPECT_EQ(ReportExportName("/x/", "Raport", "2024_3_4_9_5_7", ".PDF"), "/x/Raport 2024_3_4_9_5_7.PDF");
  // The folder has no closing slash here and still gets exactly one. A '<' anywhere in the title
  // drops the whole title, not just the sign, so "a<b" below leaves "s.PDF".
  EXPECT_EQ(ReportExportName("/x", "< Toate Animalele >", "2024_3_4_9_5_7", ".XLSX"), "/x/2024_3_4_9_5_7.XLSX");
  EXPECT_EQ(ReportExportName("/x/", "a<b", "s", ".PDF"), "/x/s.PDF");
}

TEST(ReportViewerRules, FoldersAreCreatedOrTheErrorNamesThem) {
  TempDir dir("viewer_rules");
  const std::string pdf = GetPDF_FileName(dir.Path(), "Reteta");
  // rfind from position 0 can match only at the start, so this is a prefix test. What follows the
  // blank is left open; the ending is compared on its own.
  EXPECT_EQ(pdf.rfind(dir.Path() + "/PDF/Reteta ", 0), 0u) << pdf;
  EXPECT_EQ(pdf.substr(pdf.size() - 4), ".PDF");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/PDF"));
  const std::string xls = GetXLS_FileName(dir.Path() + "/", "Reteta");
  EXPECT_EQ(xls.substr(xls.size() - 5), ".XLSX");
  // A file stands where the folder should be: it cannot be created.
  std::ofstream(dir.File("blocked")) << "x";
  try {
    // A regular file as parent stops the creation even for a user with full rights, which a
    // read-only folder would not. FAIL() is reached only when nothing was thrown.
    GetPDF_FileName(dir.File("blocked"), "Reteta");
    FAIL();
  } catch (const ENorvaError& e) {
    EXPECT_EQ(std::string(e.what()), "Folderul " + dir.File("blocked") + "/PDF/ nu exista si nici nu a putut fi creat!");
  }
  try {
    // With true as third argument the error is in English and names the given folder itself, with
    // a slash added.
    GetXLS_FileName(dir.File("blocked/sub"), "Reteta", true);
    FAIL();
  } catch (const ENorvaError& e) {
    EXPECT_EQ(std::string(e.what()), "Not exist and cannot create folder " + dir.File("blocked/sub") + "/");
  }
}

TEST(ReportViewerRules, PageButtonsAndLabel) {
  // Two flags describe four buttons: first also stands for prev, next also for last. On page 2 of
  // 3 all four are on; a report without pages (0 of 0) has all four off.
  struct Case {
    int current, count;
    bool first, next;
  } cases[] = {{1, 1, false, false}, {1, 3, false, true}, {2, 3, true, true}, {3, 3, true, false}, {0, 0, false, false}};
  for (const Case& c : cases) {
    const TPageButtons b = PageButtons(c.current, c.count);
    EXPECT_EQ(b.first, c.first);
    EXPECT_EQ(b.prev, c.first);
    EXPECT_EQ(b.next, c.next);
    EXPECT_EQ(b.last, c.next);
  }
  EXPECT_EQ(PageLabelText(1, 1, TLanguage::Ro), " Pagina 1 din 1");
  EXPECT_EQ(PageLabelText(2, 5, TLanguage::En), " Page 2 from 5");
}

// The arguments are the present scroll, the movement, the page size and the view size. The result
// stays between -20 and page - view + 20: for 1200 in 1000 that is 220, so 150 + 500 = 650 comes
// back as 220, and -20 - 1 comes back as -20.
TEST(ReportViewerRules, DragStopsTwentyPixelsInside) {
  EXPECT_EQ(ClampDragScroll(0, 50, 800, 1000), 0) << "a page smaller than the view does not move";
  EXPECT_EQ(ClampDragScroll(0, 50, 1200, 1000), 50);
  EXPECT_EQ(ClampDragScroll(0, -50, 1200, 1000), -20);
  EXPECT_EQ(ClampDragScroll(150, 500, 1200, 1000), 220);
  EXPECT_EQ(ClampDragScroll(-20, -1, 1200, 1000), -20);
}

class ReportViewer : public ReportsFixture {
 protected:
  // A recipe of aItems products: 60 fill two pages.
  std::shared_ptr<TfrmRaportRetetaFuraj> Recipe(int aItems) {
    // The IDs are fixed, so this can run once per test database; a second call would insert the
    // same ones again.
    Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (7, 'Furaj 7')");
    Exec("INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, ISPUBLISHED, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, IDGLOBAL) "
         "VALUES (7, 7, 1, 1, 1, 'r7')");
    // Products start at ID 101 to stay clear of product 7, the recipe's own product.
    for (int i = 1; i <= aItems; ++i) {
      Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (" + N(100 + i) + ", 'Produs " + N(i) + "')");
      Exec("INSERT INTO RETETE_PRODUSE_ITEMS (ID, IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, "
           "IDGLOBAL) VALUES (" + N(i) + ", 7, " + N(100 + i) + ", 1, 1, 1, 'i" + N(i) + "')");
    }
    auto f = std::make_shared<TfrmRaportRetetaFuraj>();
    TRaportBovarisRecord r;
    // ValueInteger1 carries the recipe's ID, and Setup has to run before a preview is built around
    // the form.
    r.ValueInteger1 = 7;
    f->Setup(r);
    return f;
  }
  // The zoom that fits the page's width in the view.
  static int WidthZoom(TReportPageView& aView) {
    // 210 mm at 96 dots per inch are 793.7 pixels, and 40 pixels of the view stay free. A view
    // 1000 wide gives 960 / 793.7, cut down to 120 percent.
    return static_cast<int>((aView.width() - 40) / (210 * 96.0 / 25.4) * 100);
  }
};

// The preview opens at the page's width once it has its size, and follows the
// window's size until the user picks a zoom of his own.
TEST_F(ReportViewer, PreviewFitsThePageWidthAndFollowsTheWindowUntilTheUserZooms) {
  TfrmNorvaBasePreview w(Recipe(3), "Raport");
  // The window is a local variable; if closing deleted it, its destructor would run a second time
  // at the end of the scope.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.resize(1000, 760);
  w.show();
  // The resize and layout events must be delivered before sizes are read, otherwise the view still
  // has its earlier width.
  QApplication::processEvents();
  TReportPageView& view = *w.QRPreviewMain;
  EXPECT_GT(view.width(), 800);
  EXPECT_EQ(view.Zoom(), WidthZoom(view)) << "opened at the page's width, not at the first layout's size";
  // An absolute bound beside the formula: a view just over 800 wide already gives 95, so a zoom
  // computed from a tiny early layout fails here.
  EXPECT_GT(view.Zoom(), 90);
  ASSERT_TRUE(w.grab().save(QString::fromStdString(ScreenshotFolder() + "/TfrmNorvaBasePreview_width.png")));
  w.resize(1300, 900);
  QApplication::processEvents();
  EXPECT_EQ(view.Zoom(), WidthZoom(view)) << "a larger window, a larger page";
  w.imgbtnZoomToPage->click();
  // The whole-page zoom has no formula here; it is kept to compare with the zoom after the next
  // resize.
  const int wholePage = view.Zoom();
  EXPECT_LT(wholePage, WidthZoom(view));
  EXPECT_EQ(view.Fit(), TReportPageView::TFit::Page);
  // Only the height changes, from 900 to 700, so a smaller zoom shows that the page fit reacts to
  // height.
  w.resize(1300, 700);
  QApplication::processEvents();
  EXPECT_LT(view.Zoom(), wholePage) << "a lower window, the whole page smaller";
  w.imgbtnZoom100->click();
  w.resize(1000, 760);
  QApplication::processEvents();
  EXPECT_EQ(view.Zoom(), 100) << "the user's zoom stays";
  w.imgbtnZoomToFit->click();
  EXPECT_EQ(view.Zoom(), WidthZoom(view)) << "\"Zoom sa incapa latimea paginii\"";
}

TEST_F(ReportViewer, ProgressFollowsTheRowsToTheEnd) {
  TfrmNorvaBasePreview w(Recipe(5), "Raport");
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  // The window is never shown: building it already prepares the report, one step of the bar for
  // each of the five recipe rows.
  EXPECT_EQ(w.gpMain->maximum(), 5);
  EXPECT_EQ(w.gpMain->value(), 5);
}

// "Setari Printare" keeps its choices for "Printare": here the PDF printer,
// one page of two and two copies.
TEST_F(ReportViewer, PrintSettingsReachThePrinter) {
  // Makes the preview find a printer whatever the machine has; it is set before the window is
  // built.
  ReportEnvironment().hasPrinter = [] { return true; };
  TfrmNorvaBasePreview w(Recipe(60), "Raport");
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_EQ(w.QRPreviewMain->PageCount(), 2);
  const std::string file = OutFile("printed.pdf");
  bool seen = false;
  // The click on the setup button blocks in the dialog's own event loop, so the dialog can only be
  // handled from a timer started beforehand. An ASSERT in the lambda leaves just the lambda, and
  // seen tells the test body that the dialog was reached.
  QTimer::singleShot(50, [&] {
    auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    seen = true;
    // The choices travel in the printer object, so dialog and preview must share the same one.
    EXPECT_EQ(d->printer(), &w.Printer()) << "the preview's own printer";
    // As a user sets them in the dialog.
    auto* printers = d->findChild<QComboBox*>("printers");
    ASSERT_NE(printers, nullptr);
    // findText gives -1 when no entry has this text, for example because it is translated; the
    // last entry is taken then.
    printers->setCurrentIndex(printers->findText("Print to File (PDF)", Qt::MatchContains) >= 0
                                  ? printers->findText("Print to File (PDF)", Qt::MatchContains)
                                  : printers->count() - 1);
    if (auto* name = d->findChild<QLineEdit*>("filename")) name->setText(QString::fromStdString(file));
    auto* range = d->findChild<QRadioButton*>("printRange");
    ASSERT_NE(range, nullptr);
    range->setChecked(true);
    d->findChild<QSpinBox*>("from")->setValue(2);
    d->findChild<QSpinBox*>("to")->setValue(2);
    d->findChild<QSpinBox*>("copies")->setValue(2);
    d->accept();
  });
  w.imgbtnPrintSetup->click();
  ASSERT_TRUE(seen);
  EXPECT_EQ(w.Printer().outputFileName().toStdString(), file);
  w.imgbtnPrint->click();
  ASSERT_TRUE(std::filesystem::exists(file));
  // One page in two copies makes two pages in the file. The full report printed once would also
  // have two, so the texts below decide which page it was: the title is missing and product 60 is
  // there.
  EXPECT_EQ(PdfPageCount(file), 2) << "page 2, twice";
  const std::string text = PdfText(file);
  EXPECT_EQ(text.find("Reteta Furaj - Furaj 7"), std::string::npos) << "the title is on page 1\n" << text;
  EXPECT_NE(text.find("Produs 60"), std::string::npos) << text;
}

TEST_F(ReportViewer, SpreadsheetOfTheReportRowsReadsBackWithItsFormats) {
  Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (1, 'Furaj')");
  Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (2, 'Porumb')");
  Exec("INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, ISPUBLISHED, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, IDGLOBAL) "
       "VALUES (7, 1, 1, 1, 1, 'r7')");
  Exec("INSERT INTO RETETE_PRODUSE_ITEMS (ID, IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, "
       "IDGLOBAL) VALUES (1, 7, 2, 1234.5, 1, 1, 'i1')");
  auto form = std::make_shared<TfrmRaportRetetaFuraj>();
  TRaportBovarisRecord r;
  r.ValueInteger1 = 7;
  r.ValueInteger2 = 2;
  form->Setup(r);
  std::string opened;
  // Takes the path of the finished workbook instead of opening it in a program.
  ReportEnvironment().openFile = [&](const std::string& f) { opened = f; };
  TfrmNorvaBasePreview w(form, "Raport");
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_TRUE(w.SaveToExcel());
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.substr(opened.size() - 5), ".XLSX");
  const std::string script = out.File("read.py");
  // Each cell is printed as value@format and the cells of a row are joined by '|', so one search
  // can check a value together with its format.
  std::ofstream(script) << "import openpyxl, sys\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "ws = wb.active\n"
                           "print(ws.title)\n"
                           "for row in ws.iter_rows():\n"
                           "    print('|'.join('%s@%s' % (c.value, c.number_format) for c in row))\n";
  const std::string text = RunOutput("/usr/bin/python3 '" + script + "' '" + opened + "'");
  EXPECT_NE(text.find("Sheet 1"), std::string::npos) << text;
  EXPECT_NE(text.find("DENUMIRE@General"), std::string::npos) << text;
  EXPECT_NE(text.find("Porumb"), std::string::npos) << text;
  EXPECT_NE(text.find("1234.5@#,###,##0.00"), std::string::npos) << text;
  // The closing '|' matters: without it the two-decimal format, which starts with the same signs,
  // would match too.
  EXPECT_NE(text.find("@#,###,##0|"), std::string::npos) << "integers" << text;
  // The PDF of the preview, then the status file.
  const std::string pdf = w.SaveToPDF();
  // The label's text is also what goes into the status file next.
  EXPECT_EQ(w.pPrinterExist->text().toStdString(), "PDF salvat in " + pdf);
  EXPECT_NE(PdfText(pdf).find("Reteta Furaj - Furaj"), std::string::npos);
  const std::string status = WritePdfSavedStatus(w.pPrinterExist->text().toStdString());
  std::ifstream in(status);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole file is compared, so it may hold nothing beyond the message, not even a line end.
  EXPECT_EQ(saved, "PDF salvat in " + pdf);
  EXPECT_EQ(status.find(HerdTestRoot()), 0u) << "under the test's data root";
}

// Report 19's rows in a workbook: dates in the report's date format and every
// column wide enough for what it shows (no "####").
TEST_F(ReportViewer, SpreadsheetDatesInTheirFormatAndColumnsAsWideAsTheirContent) {
  Owner(501, "Ferma cu un nume destul de lung", "RO501");
  Animal(1, 501, 1);
  // An insemination falls due 19 days after the heat, so this one is due at now + 1, inside the
  // report's period from now - 1 to now + 6.
  Heat(1, 18);
  auto form = std::make_shared<TfrmRaportEvCurenteByProprietari>();
  TRaportBovarisRecord r;
  r.ValueInteger1 = 200;
  r.DataBegin = now - 1;
  r.DataEnd = now + 6;
  r.IsInsamantari = true;
  r.isAllLot = true;
  Exec("UPDATE PROPRIETARI SET ISCHECKRAPORT = 1 WHERE ID = 501");
  form->Setup(r);
  std::string opened;
  ReportEnvironment().openFile = [&](const std::string& f) { opened = f; };
  TfrmNorvaBasePreview w(form, "Evenimente Curente");
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_TRUE(w.SaveToExcel());
  const std::string script = out.File("widths.py");
  // Prints one line per column: heading, format, value and width. Exactly two rows are read
  // because each column is unpacked into a heading and one data cell.
  std::ofstream(script) << "import openpyxl, sys\n"
                           "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                           "for col in ws.iter_cols(min_row=1, max_row=2):\n"
                           "    head, cell = col\n"
                           "    w = ws.column_dimensions[head.column_letter].width\n"
                           "    print('%s|%s|%s|%s' % (head.value, cell.number_format, cell.value, w))\n";
  const std::string text = RunOutput("/usr/bin/python3 '" + script + "' '" + opened + "'");
  std::map<std::string, std::vector<std::string>> columns;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> parts;
    std::istringstream cells(line);
    for (std::string part; std::getline(cells, part, '|');) parts.push_back(part);
    // A '|' or a line break inside a value would change the number of parts and shift the fields
    // used below.
    ASSERT_EQ(parts.size(), 4u) << line;
    columns[parts[0]] = parts;
  }
  // operator[] would add an empty entry for a missing heading, and reading its field 1 would then
  // run past the end.
  ASSERT_TRUE(columns.count("DATAEVENT")) << text;
  EXPECT_EQ(columns["DATAEVENT"][1], "dd.mm.yyyy") << text;
  // The date takes 10 characters, and one more is asked for.
  EXPECT_GE(std::stod(columns["DATAEVENT"][3]), 11.0) << "room for dd.mm.yyyy";
  EXPECT_GE(std::stod(columns["PROPRIETAR"][3]), std::string("Ferma cu un nume destul de lung").size()) << text;
  for (const auto& [name, c] : columns)
    EXPECT_GE(std::stod(c[3]), static_cast<double>(name.size())) << name << " " << text;
}

TEST_F(ReportViewer, ExportFolderIsThePdfFolderOfTheOptions) {
  // The fixture has put its own folder function in place; the reset brings back the one that reads
  // the options.
  ResetReportEnvironment();
  const std::string fallback = ReportEnvironment().writingPathPDF();
  EXPECT_EQ(fallback, GetLocalDataFolder() + "NorvaSoft/Bovaris/");
  {
    // The inner block ends the life of this QSettings, which writes the value out before the
    // folder is asked for again.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "NorvaSoft", "Bovaris");
    s.setValue("Instalare1/Options/edPDFWritingPath_Text", QString::fromStdString(out.Path() + "/rapoarte"));
  }
  // The stored folder has no closing slash; the function adds it.
  EXPECT_EQ(ReportEnvironment().writingPathPDF(), out.Path() + "/rapoarte/");
}

TEST_F(ReportViewer, EachPreviewKeepsItsOwnPageCount) {
  for (int r : {7, 8}) {
    Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (" + N(r) + ", 'Furaj " + N(r) + "')");
    Exec("INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, ISPUBLISHED, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, IDGLOBAL) "
         "VALUES (" + N(r) + ", " + N(r) + ", 1, 1, 1, 'r" + N(r) + "')");
  }
  for (int i = 1; i <= 90; ++i) {
    Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (" + N(100 + i) + ", 'Produs " + N(i) + "')");
    // Item 1 goes to recipe 8 and the other 89 to recipe 7, which gives one report of a single
    // page and one of several.
    Exec("INSERT INTO RETETE_PRODUSE_ITEMS (ID, IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, "
         "IDGLOBAL) VALUES (" + N(i) + ", " + (i == 1 ? "8" : "7") + ", " + N(100 + i) + ", 1, 1, 1, 'i" + N(i) + "')");
  }
  auto form = [&](int aRecipe) {
    auto f = std::make_shared<TfrmRaportRetetaFuraj>();
    TRaportBovarisRecord r;
    r.ValueInteger1 = aRecipe;
    f->Setup(r);
    return f;
  };
  TfrmNorvaBasePreview longer(form(7), "Raport");
  longer.setAttribute(Qt::WA_DeleteOnClose, false);
  // Built while the first window is still open: a page count shared between previews would now be
  // overwritten with 1, and the first label would show it.
  TfrmNorvaBasePreview shorter(form(8), "Raport");
  shorter.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(longer.pLabel->text().toStdString(), PageLabelText(1, longer.QRPreviewMain->PageCount(), TLanguage::Ro));
  EXPECT_GE(longer.QRPreviewMain->PageCount(), 2);
  EXPECT_EQ(shorter.pLabel->text(), " Pagina 1 din 1");
  longer.imgbtnLast->click();
  EXPECT_EQ(longer.QRPreviewMain->CurrentPage(), longer.QRPreviewMain->PageCount());
  EXPECT_FALSE(longer.imgbtnNext->isEnabled());
  EXPECT_TRUE(longer.imgbtnFirst->isEnabled());
  EXPECT_EQ(shorter.pLabel->text(), " Pagina 1 din 1") << "the other window keeps its own count";
}

}  // namespace
}  // namespace bovaris::testing
