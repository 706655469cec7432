/*
 * Shows prepared report pages on screen and sends them on to the printer, a PDF, an Excel workbook
 * or a mail. TReportPageView draws one page image at a time; TReportViewer puts buttons, menu and
 * status line around it and leaves the data source to its descendants. TfrmNorvaBasePreview lays
 * out a form that is already set up, while TfrmRaportMaster owns its report and needs Setup before
 * Preview. PDF, print and mail use the pages on display, whereas Excel reads the dataset again.
 * The mail dialogs at the end edit one message or the stored mail settings.
 */
#include "desktop/reports/report_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/exchange/excel_export.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/main_window/text_logs.h"
#include "desktop/reports/report_environment.h"
#include "desktop/reports/report_form.h"
#include "desktop/reports/top_lactations.h"

namespace bovaris {

namespace fs = std::filesystem;

// ---- Headless rules ------------------------------------------------------------------

std::string ReportExportName(const std::string& aFolder, const std::string& aTitle, const std::string& aStamp,
                             const std::string& aExt) {
  std::string folder = aFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // A title with '<' is the unfilled placeholder, and Windows forbids that character in file
  // names, so the stamp stands alone. Folder "/r", title "Top", stamp "S" and ".PDF" give "/r/Top
  // S.PDF"; with the placeholder it is "/r/S.PDF".
  return folder + (aTitle.find('<') != std::string::npos ? aStamp : aTitle + " " + aStamp) + aExt;
}

namespace {
// Returns the folder with a closing slash and creates missing levels. The error codes are not
// read; the second is_directory test decides, so a folder made meanwhile by another program is
// accepted too. aReportWindow picks the language of the message.
std::string EnsureFolder(std::string aFolder, bool aReportWindow) {
  if (!aFolder.empty() && aFolder.back() != '/') aFolder += '/';
  std::error_code ec;
  if (!fs::is_directory(aFolder, ec)) fs::create_directories(aFolder, ec);
  if (!fs::is_directory(aFolder, ec)) {
    if (aReportWindow) throw ENorvaError("Not exist and cannot create folder " + aFolder);
    throw ENorvaError("Folderul " + aFolder + " nu exista si nici nu a putut fi creat!");
  }
  return aFolder;
}
}  // namespace

// PDFs go into a subfolder: "/data" becomes "/data/PDF/". Asking for the name already creates that
// folder and throws when it cannot.
std::string GetPDF_FileName(const std::string& aWritingPath, const std::string& aTitle, bool aReportWindow) {
  std::string base = aWritingPath;
  if (!base.empty() && base.back() != '/') base += '/';
  return ReportExportName(EnsureFolder(base + "PDF/", aReportWindow), aTitle, GetDateTimeStamp(), ".PDF");
}

// Unlike PDFs, workbooks land directly in the writing path.
std::string GetXLS_FileName(const std::string& aWritingPath, const std::string& aTitle, bool aReportWindow) {
  return ReportExportName(EnsureFolder(aWritingPath, aReportWindow), aTitle, GetDateTimeStamp(), ".XLSX");
}

// A page that fits the view is not scrolled along that axis. Otherwise, a page of 1000 in a view
// of 600 allows offsets from -20 to 420: 400 moved by 50 stops at 420, and -10 moved by -30 stops
// at -20.
int ClampDragScroll(int aOffset, int aDelta, int aPage, int aView) {
  if (aPage <= aView) return aOffset;
  constexpr int kMargin = 20;
  // The offset is how far the page's start lies before the view's start.
  const int lowest = -kMargin;                 // start edge 20 pixels inside
  const int highest = aPage - aView + kMargin;  // far edge 20 pixels inside
  return std::clamp(aOffset + aDelta, lowest, highest);
}

// With no pages both numbers are 0, and all four buttons come out disabled.
TPageButtons PageButtons(int aCurrent, int aCount) {
  TPageButtons b;
  b.first = b.prev = aCurrent > 1;
  b.next = b.last = aCurrent < aCount;
  return b;
}

std::string PageLabelText(int aCurrent, int aCount, TLanguage aLanguage) {
  return FormatMsg(aLanguage == TLanguage::En ? " Page %S from %S" : " Pagina %S din %S",
                   {std::to_string(aCurrent), std::to_string(aCount)});
}

// Built on the first call and shared by reference afterwards, so the exports look alike.
const TExcelExportFormats& ReportExcelFormats() {
  static const TExcelExportFormats f = [] {
    TExcelExportFormats formats;
    formats.integerFormat = "#,###,##0";
    formats.realFormat = "#,###,##0.00";
    formats.dateFormat = "dd.mm.yyyy";
    formats.dateTimeFormat = "dd.mm.yyyy h:mm AM/PM";
    formats.sheetName = "Sheet 1";
    // Excel's footer codes: &C centres the text, &P is the page number and &N the number of pages.
    formats.footer = "&CPage &P of &N";
    // Columns as wide as what they show, so no date reads "####".
    formats.fitColumnWidths = true;
    return formats;
  }();
  return f;
}

std::string WritePdfSavedStatus(const std::string& aText) {
  std::string program = fs::path(TNorvaCoreInfo::GetInstance().APPLICATION_EXENAME()).filename().string();
  // Cuts at the first dot, so "Bovaris.exe" gives "Bovaris" and "a.b.exe" gives "a"; a name
  // without a dot stays whole.
  program = program.substr(0, program.find('.'));
  if (program.empty()) program = "Bovaris";
  const std::string folder = GetLocalDataFolder() + "NorvaSoft/" + program + "/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string file = folder + "pdfSaved.txt";
  // A folder that could not be created shows up here as a failed open, which is why the error code
  // above goes unread. An earlier text is replaced.
  std::ofstream out(file, std::ios::trunc);
  if (!out) throw ENorvaError("Cannot create file " + file);
  out << aText;
  return file;
}

// ---- Page view -----------------------------------------------------------------------

TReportPageView::TReportPageView(QWidget* aParent) : QWidget(aParent) {
  setObjectName("QRPreviewMain");
  setMinimumSize(200, 200);
  setCursor(Qt::OpenHandCursor);
  // Without this a plain QWidget would not paint the grey palette colour set below.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(128, 128, 128));
  setPalette(p);
}

// Pages are numbered from 1, and 0 means there are none. An offset of -10 places the page 10
// pixels inside the view.
void TReportPageView::SetPages(const TPageList& aPages) {
  fPages = aPages;
  fCurrent = fPages.Count() > 0 ? 1 : 0;
  fOffset = QPoint(-10, -10);
  if (fFit != TFit::None)
    ApplyFit();
  else
    Render();
  emit pageChanged();
}

// 96 dots per inch over 25.4 mm is about 3.78 dots per mm at 100 %, so a page of 210 by 297 mm
// measures 793 by 1122 pixels.
QSize TReportPageView::PageSizePixels() const {
  const double dotsPerMM = 96.0 / 25.4 * fZoom / 100.0;
  return QSize(static_cast<int>(fPages.widthMM * dotsPerMM), static_cast<int>(fPages.heightMM * dotsPerMM));
}

// The page is drawn once into an image that paintEvent then copies, so scrolling does not render
// it again. fCurrent starts at 1 and the renderer's index at 0.
void TReportPageView::Render() {
  if (fCurrent < 1) {
    fImageStore.reset();
    update();
    return;
  }
  fImageStore = std::make_unique<QImage>(RenderReportPage(fPages, fCurrent - 1, 96.0 / 25.4 * fZoom / 100.0));
  update();
}

// Out-of-range pages are clamped, so the buttons can ask for the current page plus or minus one
// without checking. Nothing is rendered or signalled when the page stays the same.
void TReportPageView::GoTo(int aPage) {
  if (fPages.Count() == 0) return;
  const int page = std::clamp(aPage, 1, fPages.Count());
  if (page == fCurrent) return;
  fCurrent = page;
  Render();
  emit pageChanged();
}

// Leaves fFit alone, so ApplyFit can call it without losing the fit mode. The clamp also catches
// the negative percentage that a view under 40 pixels would produce.
void TReportPageView::ApplyZoom(int aPercent) {
  const int zoom = std::clamp(aPercent, 10, 400);
  fOffset = QPoint(-10, -10);
  if (zoom == fZoom && fImageStore) return;
  fZoom = zoom;
  Render();
}

void TReportPageView::SetZoom(int aPercent) {
  // A fixed zoom ends the fit mode; otherwise the next resize would override it.
  fFit = TFit::None;
  ApplyZoom(aPercent);
}

// Leaves 20 pixels on either side. For a 210 by 297 mm page in a view of 1000 by 700, the width
// gives 960 / 793.7, so 120 %, and the height 660 / 1122.5, so 58 %. Fit to page takes the
// smaller.
void TReportPageView::ApplyFit() {
  if (fPages.widthMM <= 0 || fPages.heightMM <= 0) return;
  const double zw = (width() - 40) / (fPages.widthMM * 96.0 / 25.4);
  const double zh = (height() - 40) / (fPages.heightMM * 96.0 / 25.4);
  ApplyZoom(static_cast<int>((fFit == TFit::Page ? std::min(zw, zh) : zw) * 100));
}

void TReportPageView::ZoomToWidth() {
  fFit = TFit::Width;
  ApplyFit();
}

void TReportPageView::ZoomToPage() {
  fFit = TFit::Page;
  ApplyFit();
}

void TReportPageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!fImageStore) return;
  QPoint at = -fOffset;
  // Along an axis where the page fits, it is centred and the scroll offset is ignored.
  if (fImageStore->width() <= width()) at.setX((width() - fImageStore->width()) / 2);
  if (fImageStore->height() <= height()) at.setY((height() - fImageStore->height()) / 2);
  p.drawImage(at, *fImageStore);
}

void TReportPageView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    fPress = e->position().toPoint();
    fDragging = true;
  }
}

void TReportPageView::mouseMoveEvent(QMouseEvent* e) {
  // Moves without the left button held are ignored, and so is a drag while no page image exists.
  if (!fDragging || !(e->buttons() & Qt::LeftButton) || !fImageStore) return;
  const QPoint delta = fPress - e->position().toPoint();
  fOffset.setX(ClampDragScroll(fOffset.x(), delta.x(), fImageStore->width(), width()));
  fOffset.setY(ClampDragScroll(fOffset.y(), delta.y(), fImageStore->height(), height()));
  update();
}

// On the last page GoTo clamps the number back, so nothing happens.
void TReportPageView::mouseDoubleClickEvent(QMouseEvent*) { GoTo(fCurrent + 1); }

void TReportPageView::resizeEvent(QResizeEvent*) {
  // A fitted page follows the view's size (also the first layout after opening).
  if (fFit != TFit::None) ApplyFit();
  update();
}

// ---- Viewer ---------------------------------------------------------------------------

namespace {
QToolButton* ToolButton(QWidget* aParent, QLayout* aLayout, const char* aName, const QString& aText,
                        const QString& aHint) {
  auto* b = new QToolButton(aParent);
  b->setObjectName(aName);
  b->setText(aText);
  b->setToolTip(aHint);
  b->setAutoRaise(true);
  aLayout->addWidget(b);
  return b;
}
}  // namespace

TReportViewer::TReportViewer(TLanguage aLanguage, QWidget* aParent) : QWidget(aParent), fLanguage(aLanguage) {
  // The viewer deletes itself on closing, so it must be created with new and not used after
  // close().
  setAttribute(Qt::WA_DeleteOnClose);
  const bool ro = aLanguage == TLanguage::Ro;
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QHBoxLayout;
  v->addLayout(bar);
  imgbtnFirst = ToolButton(this, bar, "imgbtnFirst", "|<", ro ? "Prima Pagina" : "First Page");
  imgbtnPrev = ToolButton(this, bar, "imgbtnPrev", "<", ro ? "Pagina Precedenta" : "Previous Page");
  imgbtnNext = ToolButton(this, bar, "imgbtnNext", ">", ro ? "Pagina Urmatoare" : "Next Page");
  imgbtnLast = ToolButton(this, bar, "imgbtnLast", ">|", ro ? "Ultima Pagina" : "Last Page");
  imgbtnZoomToFit = ToolButton(this, bar, "imgbtnZoomToFit", "Latime", ro ? "Zoom sa incapa latimea paginii" : "Zoom to Fit");
  imgbtnZoomToPage = ToolButton(this, bar, "imgbtnZoomToPage", "Pagina", ro ? "Zoom sa incapa toata pagina" : "Zoom to Page");
  imgbtnZoom100 = ToolButton(this, bar, "imgbtnZoom100", "100 %", ro ? "Zoom la 100 %" : "Zoom to 100 %");
  imgbtnPrint = ToolButton(this, bar, "imgbtnPrint", "Printare", ro ? "Printare Raport" : "Print Report");
  imgbtnPrintSetup = ToolButton(this, bar, "imgbtnPrintSetup", "Setari", ro ? "Setari Printare" : "Print Setup");
  imgSave = ToolButton(this, bar, "imgSave", "Salvare...", "");
  bar->addStretch();
  bCancel = new QPushButton(ro ? "Inchidere" : "Close", this);
  bCancel->setObjectName("bCancel");
  bar->addWidget(bCancel);
  sbClose = ToolButton(this, bar, "sbClose", "X", ro ? "Inchidere Raport" : "Close the Report");
  pmSave = new QMenu(this);
  pmSave->setObjectName("pmSave");
  // The three arrays run in parallel, and an empty name marks the separator. The names double as
  // object names and as the commands that RunCommand compares, so both places must change
  // together.
  const char* names[] = {"miSaveToExcell", "miSaveToPDF", "miSendbyeMail", "", "miOptions"};
  const char* ros[] = {"Salvare in Excell", "Salvare in PDF", "Trimitere prin eMail", "", "Optiuni"};
  const char* ens[] = {"Save To Excell", "Save To PDF", "Send by eMail", "", "Options"};
  for (int i = 0; i < 5; ++i) {
    if (!*names[i]) {
      pmSave->addSeparator();
      continue;
    }
    QAction* a = pmSave->addAction(ro ? ros[i] : ens[i]);
    a->setObjectName(names[i]);
    // The lambda outlives this loop, so it keeps its own copy of the name.
    const std::string name = names[i];
    connect(a, &QAction::triggered, this, [this, name] { RunCommand(name); });
  }
  fCenter = new QWidget(this);
  // TfrmRaportMaster adds its option panel to this layout and relies on its being a QHBoxLayout.
  auto* h = new QHBoxLayout(fCenter);
  h->setContentsMargins(0, 0, 0, 0);
  QRPreviewMain = new TReportPageView(fCenter);
  h->addWidget(QRPreviewMain, 1);
  DebugMemo = new QPlainTextEdit(fCenter);
  DebugMemo->setObjectName("DebugMemo");
  mParams = new QPlainTextEdit(fCenter);
  mParams->setObjectName("mParams");
  for (QPlainTextEdit* m : {DebugMemo, mParams}) {
    m->setReadOnly(true);
    m->setVisible(false);
    m->setFixedWidth(220);
    h->addWidget(m);
  }
  v->addWidget(fCenter, 1);
  auto* status = new QHBoxLayout;
  gpMain = new QProgressBar(this);
  gpMain->setMaximumWidth(150);
  gpMain->setValue(0);
  pLabel = new QLabel(this);
  pLabel->setObjectName("pLabel");
  pLabel->setMinimumWidth(160);
  pPrinterExist = new QLabel(this);
  pPrinterExist->setObjectName("pPrinterExist");
  // A QLabel has no double-click signal, so eventFilter watches for it.
  pPrinterExist->installEventFilter(this);
  status->addWidget(gpMain);
  status->addWidget(pLabel);
  status->addWidget(pPrinterExist, 1);
  v->addLayout(status);

  connect(imgbtnFirst, &QToolButton::clicked, this, [this] { QRPreviewMain->GoTo(1); });
  connect(imgbtnPrev, &QToolButton::clicked, this, [this] { QRPreviewMain->GoTo(QRPreviewMain->CurrentPage() - 1); });
  connect(imgbtnNext, &QToolButton::clicked, this, [this] { QRPreviewMain->GoTo(QRPreviewMain->CurrentPage() + 1); });
  connect(imgbtnLast, &QToolButton::clicked, this, [this] { QRPreviewMain->GoTo(QRPreviewMain->PageCount()); });
  connect(imgbtnZoom100, &QToolButton::clicked, this, [this] { QRPreviewMain->SetZoom(100); });
  // Each button does what its caption and hint say.
  connect(imgbtnZoomToFit, &QToolButton::clicked, this, [this] { QRPreviewMain->ZoomToWidth(); });
  connect(imgbtnZoomToPage, &QToolButton::clicked, this, [this] { QRPreviewMain->ZoomToPage(); });
  connect(imgbtnPrint, &QToolButton::clicked, this, [this] { Print(); });
  connect(imgbtnPrintSetup, &QToolButton::clicked, this, [this] { PrintSetup(); });
  connect(imgSave, &QToolButton::clicked, this, [this] { pmSave->popup(QCursor::pos()); });
  connect(bCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(sbClose, &QToolButton::clicked, this, &QWidget::close);
  connect(QRPreviewMain, &TReportPageView::pageChanged, this, [this] { UpdatePageLabel(); });
  fWritingPath = ReportEnvironment().writingPathPDF();
  const bool printer = HasPrinter();
  pPrinterExist->setText(QString::fromStdString(
      printer ? (ro ? " Printare OK " : " Printing Ok ")
              : (ro ? " Nu este instalata nici o imprimanta ... nu se poate printa !!! "
                    : " No printer installed ... cannot print !!! ")));
  resize(1000, 760);
}

TReportViewer::~TReportViewer() = default;

// Ctrl+Alt+D switches the debug panes on and off. While they are on, S shows the SQL text; other
// keys go to the base class.
void TReportViewer::keyPressEvent(QKeyEvent* aEvent) {
  const bool ctrlAlt = (aEvent->modifiers() & Qt::ControlModifier) && (aEvent->modifiers() & Qt::AltModifier);
  if (ctrlAlt && aEvent->key() == Qt::Key_D) {
    DebugMode = !DebugMode;
    DebugMemo->setPlainText("Press: S = SQL, P = Params");
    DebugMemo->setVisible(DebugMode);
    mParams->setVisible(DebugMode);
    return;
  }
  if (DebugMode && aEvent->key() == Qt::Key_S) {
    DebugMemo->setPlainText(QString::fromStdString(MainSQLText()));
    return;
  }
  QWidget::keyPressEvent(aEvent);
}

bool TReportViewer::HasPrinter() const { return ReportEnvironment().hasPrinter(); }

// Created on first use and then kept, so what the user picks in PrintSetup still applies when
// Print runs.
QPrinter& TReportViewer::Printer() {
  if (!fPrinter) fPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *fPrinter;
}

void TReportViewer::PrintSetup() {
  if (!HasPrinter()) return;
  QPrintDialog dialog(&Printer(), this);
  dialog.setObjectName("PrintSetupDialog");
  // The upper limit is held at 1 or more, so an empty report still gives a valid page range.
  dialog.setMinMax(1, std::max(1, QRPreviewMain->PageCount()));
  dialog.exec();
}

// Prints at once, without a dialog, using the kept printer. The log lines need a message service
// and are skipped when there is none.
void TReportViewer::Print() {
  if (!HasPrinter()) return;
  if (ShellServices().messages) ShellServices().messages->WriteDebugLogFile("Inceput Raport Print:" + varReportTitle);
  PrintReport(QRPreviewMain->Pages(), Printer());
  if (ShellServices().messages) ShellServices().messages->WriteDebugLogFile("Sfarsit Raport Print:" + varReportTitle);
}

void TReportViewer::ShowPages(const TPageList& aPages) {
  QRPreviewMain->SetPages(aPages);
  UpdatePageLabel();
}

// The callback captures this viewer, while the report may belong to a shared form that outlives
// it. It is therefore removed on both the normal and the failing path; otherwise a later Prepare
// could call into a deleted window.
TPageList TReportViewer::PrepareWithProgress(TBandReport& aReport) {
  gpMain->setValue(0);
  aReport.onRow = [this](int aDone, int aCount) {
    // The maximum is at least 1 because QProgressBar shows a busy animation when its range is 0 to
    // 0.
    gpMain->setMaximum(std::max(1, aCount));
    gpMain->setValue(aDone);
  };
  TPageList pages;
  try {
    pages = aReport.Prepare();
  } catch (...) {
    aReport.onRow = nullptr;
    throw;
  }
  aReport.onRow = nullptr;
  // An empty report is prepared all the same.
  gpMain->setValue(gpMain->maximum());
  return pages;
}

void TReportViewer::UpdatePageLabel() {
  const int current = QRPreviewMain->CurrentPage(), count = QRPreviewMain->PageCount();
  pLabel->setText(QString::fromStdString(PageLabelText(current, count, fLanguage)));
  const TPageButtons b = PageButtons(current, count);
  imgbtnFirst->setEnabled(b.first);
  imgbtnPrev->setEnabled(b.prev);
  imgbtnNext->setEnabled(b.next);
  imgbtnLast->setEnabled(b.last);
}

// Returns false, without a message, when there is no dataset or it is closed. Errors while writing
// come out as exceptions, which RunCommand displays when the menu started the export.
bool TReportViewer::SaveToExcel() {
  TNativeDataSet* data = DataSet();
  if (!data || !data->Active()) return false;
  const std::string file = GetXLS_FileName(fWritingPath, varReportTitle, IsReportWindow());
  TfrmProgressExportXLS progress(this);
  progress.Setup(data->RecordCount());
  progress.show();
  ExportDataSetToExcel(*data, ExcelColumnsOf(*data, nullptr, nullptr), file, ReportExcelFormats(),
                       [&progress](int, int) { progress.StepIt(); });
  progress.close();
  ReportEnvironment().openFile(file);
  return true;
}

// Writes the pages already on display, so the file matches the screen and no query runs. The
// status label then names the file, and a double click on that label opens its text.
std::string TReportViewer::SaveToPDF() {
  const std::string file = GetPDF_FileName(fWritingPath, varReportTitle, IsReportWindow());
  if (!WriteReportPdf(QRPreviewMain->Pages(), file, varReportTitle))
    throw ENorvaError("Cannot write file " + file);
  pPrinterExist->setText(QString::fromStdString("PDF salvat in " + file));
  return file;
}

void TReportViewer::SetMailData() {
  // The PDF is written first, as the mail needs its path; if that throws, no settings are read.
  const std::string pdf = SaveToPDF();
  std::optional<TMailSettings> settings;
  // Without a data module the settings stay empty and are passed on like that. The transaction is
  // committed only if the read left it active.
  if (TdmMain* d = ReportEnvironment().data()) {
    TIB_Transaction read(&d->dbSource());
    settings = ReadMailSettings(read, 1);
    if (read.Active()) read.Commit();
  }
  fMailData = ReportMailData(settings, varReportTitle, pdf, IsReportWindow());
}

void TReportViewer::SendReportBy_eMail() {
  TfrmSendMail dialog(this);
  SetMailData();
  dialog.SetMailData(fMailData);
  dialog.exec();
}

void TReportViewer::ShowMailOptions() {
  TfrmSendMailOptions dialog(this);
  // The same number as in SetMailData, so the dialog edits the settings that the mail is filled
  // from.
  dialog.Setup(1);
  dialog.exec();
}

// The menu actions end here. Exceptions are turned into a message because they must not travel
// through Qt's event loop.
void TReportViewer::RunCommand(const std::string& aName) {
  try {
    if (aName == "miSaveToExcell") SaveToExcel();
    if (aName == "miSaveToPDF") SaveToPDF();
    if (aName == "miSendbyeMail") SendReportBy_eMail();
    if (aName == "miOptions") ShowMailOptions();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

bool TReportViewer::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == pPrinterExist && aEvent->type() == QEvent::MouseButtonDblClick) {
    try {
      ReportEnvironment().openFile(WritePdfSavedStatus(pPrinterExist->text().toStdString()));
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
    // The double click counts as handled even when opening the file failed.
    return true;
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// ---- Preview ----------------------------------------------------------------------------

TfrmNorvaBasePreview::TfrmNorvaBasePreview(std::shared_ptr<TfrmRaportBovarisMaster> aForm, const std::string& aTitle,
                                           QWidget* aParent)
    : TReportViewer(TLanguage::Ro, aParent), fForm(std::move(aForm)) {
  // The form must be set up already, because its pages are laid out right here. aTitle goes into
  // file names and the mail, while the window caption prefers the form's own title.
  setObjectName("TfrmNorvaBasePreview");
  varReportTitle = aTitle;
  setWindowTitle(QString::fromStdString(fForm ? fForm->ReportTitle : aTitle));
  if (fForm) ShowPages(PrepareWithProgress(fForm->report));
}

// fForm shares ownership of the form, so this pointer holds as long as the window does.
TNativeDataSet* TfrmNorvaBasePreview::DataSet() { return fForm ? &fForm->qMain : nullptr; }

// ---- Report window ------------------------------------------------------------------------

TfrmRaportMaster::TfrmRaportMaster(std::unique_ptr<TRaportMasterReport> aReport, const std::string& aReportIniSection,
                                   QWidget* aParent)
    : TReportViewer(aReport ? aReport->Language : TLanguage::Ro, aParent),
      fReport(std::move(aReport)),
      fSection(aReportIniSection) {
  // The base class is initialised first, so it can still read the language from aReport before the
  // pointer moves into fReport.
  setObjectName("TfrmRaportMaster");
  pRigthBar = new QToolButton(fCenter);
  pRigthBar->setObjectName("pRigthBar");
  pRigthBar->setText("<");
  pRigthBar->setFixedWidth(14);
  pRigthBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  pRigth = new QWidget(fCenter);
  pRigth->setObjectName("pRigth");
  auto* pv = new QVBoxLayout(pRigth);
  mOperatorNote = new QPlainTextEdit(pRigth);
  mOperatorNote->setObjectName("mOperatorNote");
  cbOperatorNote = new QCheckBox("Arata acest text in partea de jos a Raportului", pRigth);
  cbOperatorNote->setObjectName("cbOperatorNote");
  QFont small = cbOperatorNote->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  cbOperatorNote->setFont(small);
  pv->addWidget(mOperatorNote, 1);
  pv->addWidget(cbOperatorNote);
  auto* h = static_cast<QHBoxLayout*>(fCenter->layout());
  h->addWidget(pRigthBar);
  h->addWidget(pRigth);
  // The 14 pixels taken off are the width of the bar beside the panel, so both together fill
  // pToolsMin.
  pRigth->setFixedWidth(pToolsMin - 14);
  pRigth->setVisible(false);
  connect(pRigthBar, &QToolButton::clicked, this, [this] { ToggleOptions(); });
  connect(cbOperatorNote, &QCheckBox::clicked, this, [this] { ForcePreview = true; });
  // Closing stays blocked through these buttons until Setup has finished.
  bCancel->setEnabled(false);
  sbClose->setEnabled(false);
}

TfrmRaportMaster::~TfrmRaportMaster() = default;

// QSettings reads "/" as a nested group, so each program instance keeps its own values. The
// environment's now function serves as the test for whether an environment is set; without one the
// plain section name is used.
std::string TfrmRaportMaster::Section() const { return ReportEnvironment().now ? CurrentOptions()->instance + "/" + fSection : fSection; }

// Restores what closeEvent saved and then lets the report open its query. The title is taken
// afterwards, since the report's Setup may fill it in.
void TfrmRaportMaster::Setup() {
  QSettings s(QSettings::IniFormat, QSettings::UserScope, "NorvaSoft", "Bovaris");
  s.beginGroup(QString::fromStdString(Section()));
  cbOperatorNote->setChecked(s.value("cbOperatorNote.Checked", false).toBool());
  mOperatorNote->setPlainText(s.value("mOperatorNote.Lines", "").toString());
  s.endGroup();
  gpMain->setValue(0);
  fReport->Setup();
  gpMain->setMaximum(std::max(1, fReport->qMain.Active() ? fReport->qMain.RecordCount() : 0));
  gpMain->setValue(gpMain->maximum());
  bCancel->setEnabled(true);
  sbClose->setEnabled(true);
  varReportTitle = fReport->ReportTitle;
  setWindowTitle(QString::fromStdString(fReport->ReportTitle));
}

void TfrmRaportMaster::Preview() {
  if (QString::fromStdString(fReport->ReportTitle).compare("< Here fill the Title !!! >", Qt::CaseInsensitive) == 0) ShowErrorMessage("Must fill the default title!");
  // The bands read the report's own copies while printing, so tick box and note must be handed
  // over before Prepare. The placeholder title brings up a message but does not stop the preview.
  fReport->cbOperatorNote = cbOperatorNote->isChecked();
  fReport->mOperatorNote = mOperatorNote->toPlainText().toStdString();
  ShowPages(fReport->Prepare());
  ++previews;
}

bool TfrmRaportMaster::IsOptionsOpen() const { return pRigth->isVisible(); }

void TfrmRaportMaster::ToggleOptions() {
  if (!IsOptionsOpen()) {
    pRigth->setFixedWidth(pToolsMax - 14);
    pRigth->setVisible(true);
    // Remembers the SQL at the moment of opening, for the comparison made when the panel closes.
    fReport->MainSQL = fReport->qMain.SQL().Text();
    return;
  }
  pRigth->setVisible(false);
  const bool changed = fReport->qMain.SQL().Text() != fReport->MainSQL;
  if (changed || ForcePreview) {
    try {
      // A failed reopening is logged as a warning and the preview still runs; with the query
      // closed, the report counts zero rows.
      fReport->Reopen();
    } catch (const std::exception& e) {
      LogWarningMessage(e.what(), Session().IsVendor());
    }
    // Used up by this run, so closing the panel again does not repeat the preview until the tick
    // box is clicked once more.
    ForcePreview = false;
    Preview();
    QRPreviewMain->GoTo(1);
    bCancel->setEnabled(true);
    sbClose->setEnabled(true);
  }
}

TNativeDataSet* TfrmRaportMaster::DataSet() { return &fReport->qMain; }

// Uses the same section and keys as Setup. The values must be read here, because WA_DeleteOnClose
// destroys the widgets after the close is accepted.
void TfrmRaportMaster::closeEvent(QCloseEvent* aEvent) {
  QSettings s(QSettings::IniFormat, QSettings::UserScope, "NorvaSoft", "Bovaris");
  s.beginGroup(QString::fromStdString(Section()));
  s.setValue("cbOperatorNote.Checked", cbOperatorNote->isChecked());
  s.setValue("mOperatorNote.Lines", mOperatorNote->toPlainText());
  s.endGroup();
  aEvent->accept();
}

// The lambda finishes the report before the base constructor runs, which needs the language for
// its captions. The report gets its own copy of the data, so aData need not outlive this call.
TfrmRaportTopLactatii::TfrmRaportTopLactatii(const TRaportCustomData& aData, QWidget* aParent)
    : TfrmRaportMaster(
          [&] {
            auto r = std::make_unique<TRaportTopLactatii>();
            r->Language = TLanguage::Ro;
            r->internalCustomData = aData;
            return r;
          }(),
          "RaportTopLactatii", aParent) {
  setObjectName("TfrmRaportTopLactatii");
}

// ---- Export progress -----------------------------------------------------------------------

TfrmProgressExportXLS::TfrmProgressExportXLS(QWidget* aParent) : QDialog(aParent) {
  setObjectName("TfrmProgressExportXLS");
  setWindowTitle("Operatie in desfasurare...");
  // The hints ask for a title bar without a close button, so the user is not offered a way to
  // close the dialog in the middle of an export.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  auto* v = new QVBoxLayout(this);
  gMain = new QProgressBar(this);
  lInfoProgress = new QLabel("Initializare...", this);
  v->addWidget(gMain);
  v->addWidget(lInfoProgress);
  resize(360, 90);
}

void TfrmProgressExportXLS::Setup(int maxRecords) {
  gMain->setMaximum(std::max(0, maxRecords));
  gMain->setValue(0);
}

void TfrmProgressExportXLS::StepIt() {
  // Stops at the maximum, so further steps cannot push the counter past the total: with 3 records,
  // a fourth call still shows 3 / 3.
  gMain->setValue(std::min(gMain->value() + 1, gMain->maximum()));
  lInfoProgress->setText(QString::fromStdString(
      FormatMsg("Inregistrare [%D / %D]", {std::to_string(gMain->value()), std::to_string(gMain->maximum())})));
  // The export holds the interface thread, so the dialog repaints only if events are handled here.
  QApplication::processEvents();
}

// ---- Mail dialogs -------------------------------------------------------------------------------

namespace {
// The object name matters beyond styling: TfrmSendMailOptions::Save finds the field to focus by
// it.
QLineEdit* NewEdit(QWidget* aParent, QFormLayout* aForm, const char* aName, const char* aCaption) {
  auto* e = new QLineEdit(aParent);
  e->setObjectName(aName);
  aForm->addRow(aCaption, e);
  return e;
}
}  // namespace

TfrmSendMail::TfrmSendMail(QWidget* aParent) : QDialog(aParent) {
  setObjectName("TfrmSendMail");
  setWindowTitle("Trimitere Email");
  auto* v = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  v->addLayout(f);
  edHost = NewEdit(this, f, "edHost", "Server SMTP");
  edPort = NewEdit(this, f, "edPort", "Port");
  edPort->setText("587");
  ckAuth = new QCheckBox("Serverul necesita autentificare", this);
  f->addRow("", ckAuth);
  edUserName = NewEdit(this, f, "edUserName", "Utilizator");
  edPassword = NewEdit(this, f, "edPassword", "Parola");
  edPassword->setEchoMode(QLineEdit::Password);
  ckTLS = new QCheckBox("Foloseste TLS-SSL", this);
  f->addRow("", ckTLS);
  edFrom = NewEdit(this, f, "edFrom", "Expeditor");
  edTo = NewEdit(this, f, "edTo", "Catre");
  edCC = NewEdit(this, f, "edCC", "CC");
  edBCC = NewEdit(this, f, "edBCC", "BCC");
  edSubject = NewEdit(this, f, "edSubject", "Subiect");
  edAttach = NewEdit(this, f, "edAttach", "Atasament");
  mBody = new QPlainTextEdit(this);
  mBody->setObjectName("mBody");
  f->addRow("Mesaj", mBody);
  auto* h = new QHBoxLayout;
  lWait = new QLabel("Asteptati va rog...", this);
  lWait->setVisible(false);
  btnSend = new QPushButton("Trimite", this);
  btnSend->setObjectName("btnSend");
  h->addWidget(lWait);
  h->addStretch();
  h->addWidget(btnSend);
  v->addLayout(h);
  connect(btnSend, &QPushButton::clicked, this, [this] { Send(); });
  resize(560, 620);
}

void TfrmSendMail::SetMailData(const TMailData& aData) {
  fData = aData;
  // Empty values are skipped, so a field keeps what it already shows. The port follows the same
  // idea: the 587 from the constructor stays unless a positive number is given.
  auto put = [](QLineEdit* e, const std::string& v) {
    if (!v.empty()) e->setText(QString::fromStdString(v));
  };
  put(edHost, aData.SMTPHost);
  put(edUserName, aData.UserName);
  put(edPassword, aData.Password);
  put(edFrom, aData.From);
  put(edTo, aData.MailTo);
  put(edCC, aData.MailCC);
  put(edBCC, aData.MailBCC);
  put(edSubject, aData.Subject);
  put(edAttach, aData.fAttach);
  if (!aData.Body.empty()) mBody->setPlainText(QString::fromStdString(aData.Body));
  if (aData.Port > 0) edPort->setText(QString::number(aData.Port));
  ckAuth->setChecked(aData.isAUTH);
  ckTLS->setChecked(aData.isTLS_SSL);
  // Comes after the body is set, because the signature is added to the text then in the edit
  // field.
  if (!aData.Signature.empty())
    mBody->setPlainText(QString::fromStdString(BodyWithSignature(mBody->toPlainText().toStdString(), aData.Signature)));
}

bool TfrmSendMail::Send() {
  // Starts from the data given to SetMailData, so parts without a field of their own are kept. The
  // port travels separately as the typed text.
  TMailData d = fData;
  d.SMTPHost = edHost->text().toStdString();
  d.isAUTH = ckAuth->isChecked();
  d.isTLS_SSL = ckTLS->isChecked();
  d.UserName = edUserName->text().toStdString();
  d.Password = edPassword->text().toStdString();
  d.From = edFrom->text().toStdString();
  d.MailTo = edTo->text().toStdString();
  d.MailCC = edCC->text().toStdString();
  d.MailBCC = edBCC->text().toStdString();
  d.Subject = edSubject->text().toStdString();
  d.fAttach = edAttach->text().toStdString();
  d.Body = mBody->toPlainText().toStdString();
  // Disabled before events are handled below, so a second click cannot start another send. Both
  // outcomes enable it again.
  btnSend->setEnabled(false);
  lWait->setVisible(true);
  QApplication::processEvents();
  try {
    SendReportMail(d, edPort->text().toStdString(), ReportEnvironment().now(), ReportEnvironment().mailCAFile());
  } catch (const std::exception& e) {
    // After a failure the dialog stays open with its entries, so the user can correct them and
    // retry.
    btnSend->setEnabled(true);
    lWait->setVisible(false);
    ShowErrorMessage(e.what());
    return false;
  }
  btnSend->setEnabled(true);
  lWait->setVisible(false);
  accept();
  return true;
}

TfrmSendMailOptions::TfrmSendMailOptions(QWidget* aParent) : QDialog(aParent) {
  setObjectName("TfrmSendMailOptions");
  setWindowTitle("Optiuni Email");
  auto* v = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  v->addLayout(f);
  edHost = NewEdit(this, f, "edHost", "Server SMTP");
  edPort = NewEdit(this, f, "edPort", "Port");
  edFrom = NewEdit(this, f, "edFrom", "Email Expeditor");
  edUserName = NewEdit(this, f, "edUserName", "Nume Utilizator");
  edPassword = NewEdit(this, f, "edPassword", "Parola");
  edPassword->setEchoMode(QLineEdit::Password);
  ckAuth = new QCheckBox("Serverul necesita autentificare", this);
  f->addRow("", ckAuth);
  ckTLS = new QCheckBox("Foloseste TLS-SSL", this);
  f->addRow("", ckTLS);
  edTo = NewEdit(this, f, "edTo", "Destinatari");
  edCC = NewEdit(this, f, "edCC", "CC");
  edBCC = NewEdit(this, f, "edBCC", "BCC");
  mSignature = new QPlainTextEdit(this);
  mSignature->setObjectName("mSignature");
  f->addRow("Semnatura", mSignature);
  auto* h = new QHBoxLayout;
  btnGmail = new QPushButton("Setari Gmail", this);
  btnOutlook = new QPushButton("Setari Outlook", this);
  btnEdit = new QPushButton("Modificare", this);
  btnSave = new QPushButton("Salvare", this);
  btnCancel = new QPushButton("Anulare", this);
  for (QPushButton* b : {btnGmail, btnOutlook, btnEdit, btnSave, btnCancel}) h->addWidget(b);
  v->addLayout(h);
  connect(btnEdit, &QPushButton::clicked, this, [this] { Edit(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(btnGmail, &QPushButton::clicked, this, [this] { Preset("smtp.gmail.com"); });
  connect(btnOutlook, &QPushButton::clicked, this, [this] { Preset("smtp.office365.com"); });
  SetEditing(false);
  resize(520, 520);
}

// Either the fields with Save and Cancel are usable or the Edit button is, never both. The preset
// buttons stay enabled, as they switch to editing themselves.
void TfrmSendMailOptions::SetEditing(bool aEditing) {
  fEditing = aEditing;
  btnEdit->setEnabled(!aEditing);
  btnSave->setEnabled(aEditing);
  btnCancel->setEnabled(aEditing);
  for (QWidget* w : std::initializer_list<QWidget*>{edHost, edPort, edFrom, edUserName, edPassword, edTo, edCC, edBCC,
                                                    mSignature, ckAuth, ckTLS})
    w->setEnabled(aEditing);
}

void TfrmSendMailOptions::Show(const TMailSettings& s) {
  edHost->setText(QString::fromStdString(s.host));
  // Port 0 means none and shows as an empty field, which Read turns back into 0.
  edPort->setText(s.port > 0 ? QString::number(s.port) : QString());
  edFrom->setText(QString::fromStdString(s.from));
  edUserName->setText(QString::fromStdString(s.userName));
  edPassword->setText(QString::fromStdString(s.password));
  ckAuth->setChecked(s.auth);
  ckTLS->setChecked(s.tls);
  edTo->setText(QString::fromStdString(s.to));
  edCC->setText(QString::fromStdString(s.cc));
  edBCC->setText(QString::fromStdString(s.bcc));
  mSignature->setPlainText(QString::fromStdString(s.signature));
}

TMailSettings TfrmSendMailOptions::Read() const {
  TMailSettings s;
  s.host = edHost->text().toStdString();
  bool ok = false;
  // Spaces around the number are accepted: " 587 " gives 587, while "abc" or an empty field gives
  // 0.
  s.port = edPort->text().trimmed().toInt(&ok);
  if (!ok) s.port = 0;
  s.from = edFrom->text().toStdString();
  s.userName = edUserName->text().toStdString();
  s.password = edPassword->text().toStdString();
  s.auth = ckAuth->isChecked();
  s.tls = ckTLS->isChecked();
  s.to = edTo->text().toStdString();
  s.cc = edCC->text().toStdString();
  s.bcc = edBCC->text().toStdString();
  s.signature = mSignature->toPlainText().toStdString();
  return s;
}

// Value selects the stored set and is remembered for Save. If there is no data module or nothing
// is stored, fLoaded keeps its previous content and is shown.
void TfrmSendMailOptions::Setup(int Value) {
  fKind = Value;
  if (TdmMain* d = ReportEnvironment().data()) {
    TIB_Transaction read(&d->dbSource());
    if (auto s = ReadMailSettings(read, fKind)) fLoaded = *s;
    if (read.Active()) read.Commit();
  }
  Show(fLoaded);
  SetEditing(false);
}

void TfrmSendMailOptions::Edit() { SetEditing(true); }

// Checks first, then writes in a transaction of its own. Both a failed check and a failed write
// return false and leave the dialog in editing mode with the entries intact.
bool TfrmSendMailOptions::Save() {
  const TMailSettings s = Read();
  std::string field;
  const std::string problem = ValidateMailSettings(s, &field);
  if (!problem.empty()) {
    ShowWarningMessage(problem);
    // The validator reports the field by object name; a name that matches no widget leaves the
    // focus where it is.
    if (QWidget* w = findChild<QWidget*>(QString::fromStdString(field))) w->setFocus();
    return false;
  }
  TdmMain& d = ReportData();
  TIB_Transaction write(&d.dbSource());
  try {
    WriteMailSettings(write, fKind, s);
    write.Commit();
  } catch (const std::exception& e) {
    // The write may have failed before the transaction became active, so that is tested before
    // rolling back.
    if (write.Active()) write.Rollback();
    ShowErrorMessage(e.what());
    return false;
  }
  // Updated only after the commit, so Cancel goes back to what was stored and not to a failed
  // attempt.
  fLoaded = s;
  SetEditing(false);
  return true;
}

void TfrmSendMailOptions::Cancel() {
  Show(fLoaded);
  SetEditing(false);
}

// Fills in the fields without storing anything: the user still has to save, and Cancel brings the
// loaded values back. Editing is switched on first so that Save is available. User name and
// password are left as they are.
void TfrmSendMailOptions::Preset(const std::string& aHost) {
  if (!fEditing) Edit();
  edHost->setText(QString::fromStdString(aHost));
  edPort->setText("587");
  ckAuth->setChecked(true);
  ckTLS->setChecked(true);
}

}  // namespace bovaris
