// The windows that show prepared reports: the program's preview
// (TfrmNorvaBasePreview), the report window base (TfrmRaportMaster) with the
// top-lactations window, the spreadsheet export progress window and the two
// mail dialogs. Each keeps its own pages and page count.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "desktop/reports/mail.h"
#include "desktop/reports/report_engine.h"
#include "desktop/reports/report_window_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace bovaris {

class TfrmRaportBovarisMaster;
class TNativeDataSet;

// ---- Headless rules of the viewers -------------------------------------------------

// "<folder><title> <stamp><ext>", or the stamp alone when the title holds "<".
std::string ReportExportName(const std::string& aFolder, const std::string& aTitle, const std::string& aStamp,
                             const std::string& aExt);
// The PDF name under "<writing path>PDF/" (created when missing; an error names the folder).
std::string GetPDF_FileName(const std::string& aWritingPath, const std::string& aTitle, bool aReportWindow = false);
// The workbook name in the writing folder, ".XLSX".
std::string GetXLS_FileName(const std::string& aWritingPath, const std::string& aTitle, bool aReportWindow = false);
// One axis of a page drag: the new offset of a page of size aPage shown in a
// view of size aView, moved by aDelta; a page no larger than the view does
// not move, and an edge stops 20 pixels inside the view.
int ClampDragScroll(int aOffset, int aDelta, int aPage, int aView);
struct TPageButtons {
  bool first = false, prev = false, next = false, last = false;
};
TPageButtons PageButtons(int aCurrent, int aCount);
std::string PageLabelText(int aCurrent, int aCount, TLanguage aLanguage);
// The spreadsheet formats of the report exports.
struct TExcelExportFormats;
const TExcelExportFormats& ReportExcelFormats();
// Writes the status text to "pdfSaved.txt" of "<local data>NorvaSoft/<program>/"; the file name.
std::string WritePdfSavedStatus(const std::string& aText);

// ---- The page view --------------------------------------------------------------------

class TReportPageView : public QWidget {
  Q_OBJECT
 public:
  explicit TReportPageView(QWidget* aParent = nullptr);
  void SetPages(const TPageList& aPages);
  const TPageList& Pages() const { return fPages; }
  int CurrentPage() const { return fCurrent; }  // 1-based, 0 without pages
  int PageCount() const { return fPages.Count(); }
  void GoTo(int aPage);
  // Fit to the page's width or whole page: kept while the view changes size.
  enum class TFit { None, Width, Page };
  void ZoomToWidth();
  void ZoomToPage();
  // A fixed zoom: the view no longer follows its size.
  void SetZoom(int aPercent);
  int Zoom() const { return fZoom; }
  TFit Fit() const { return fFit; }
  QPoint Offset() const { return fOffset; }
  QSize PageSizePixels() const;

 signals:
  void pageChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void Render();
  void ApplyZoom(int aPercent);
  void ApplyFit();
  TPageList fPages;
  int fCurrent = 0;
  int fZoom = 100;
  TFit fFit = TFit::Width;
  QPoint fOffset;
  QPoint fPress;
  bool fDragging = false;
  QImage* fImage = nullptr;
  std::unique_ptr<QImage> fImageStore;
};

// ---- Preview and report window -------------------------------------------------------------

// The tool bar, page view, save menu and status bar shared by the preview and
// the report window.
class TReportViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TReportViewer(TLanguage aLanguage, QWidget* aParent = nullptr);
  ~TReportViewer() override;
  TReportPageView* QRPreviewMain = nullptr;
  QToolButton *imgbtnFirst = nullptr, *imgbtnPrev = nullptr, *imgbtnNext = nullptr, *imgbtnLast = nullptr;
  QToolButton *imgbtnZoomToFit = nullptr, *imgbtnZoomToPage = nullptr, *imgbtnZoom100 = nullptr;
  QToolButton *imgbtnPrint = nullptr, *imgbtnPrintSetup = nullptr, *imgSave = nullptr, *sbClose = nullptr;
  QPushButton* bCancel = nullptr;
  QMenu* pmSave = nullptr;
  QLabel* pLabel = nullptr;
  QLabel* pPrinterExist = nullptr;
  QProgressBar* gpMain = nullptr;

  std::string fWritingPath;
  std::string varReportTitle;
  TMailData fMailData;
  // The hidden debug panel (Ctrl+Alt+D): "S" shows the query text kept in MainSQL.
  bool DebugMode = false;
  QPlainTextEdit* DebugMemo = nullptr;
  QPlainTextEdit* mParams = nullptr;

  void ShowPages(const TPageList& aPages);
  // Lays the report out with the progress bar following its rows.
  TPageList PrepareWithProgress(TBandReport& aReport);
  void UpdatePageLabel();
  virtual bool SaveToExcel();
  virtual std::string SaveToPDF();
  virtual void SendReportBy_eMail();
  virtual void SetMailData();
  virtual void ShowMailOptions();
  bool HasPrinter() const;
  // Prints the pages on the kept printer, as "Setari Printare" left it.
  void Print();
  // "Setari Printare": the print settings dialog on the kept printer.
  void PrintSetup();
  QPrinter& Printer();
  // Runs a save-menu command by its name ("miSaveToExcell", ...), showing errors.
  void RunCommand(const std::string& aName);

 protected:
  virtual TNativeDataSet* DataSet() = 0;
  virtual bool IsReportWindow() const { return false; }
  // The query text the debug panel shows (the preview keeps none).
  virtual std::string MainSQLText() const { return ""; }
  void keyPressEvent(QKeyEvent* aEvent) override;
  QWidget* fCenter = nullptr;  // where descendants add their side panel
  TLanguage fLanguage;
  std::unique_ptr<QPrinter> fPrinter;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
};

class TfrmNorvaBasePreview : public TReportViewer {
  Q_OBJECT
 public:
  TfrmNorvaBasePreview(std::shared_ptr<TfrmRaportBovarisMaster> aForm, const std::string& aTitle,
                       QWidget* aParent = nullptr);
  std::shared_ptr<TfrmRaportBovarisMaster> Form() const { return fForm; }

 protected:
  TNativeDataSet* DataSet() override;

 private:
  std::shared_ptr<TfrmRaportBovarisMaster> fForm;
};

class TfrmRaportMaster : public TReportViewer {
  Q_OBJECT
 public:
  TfrmRaportMaster(std::unique_ptr<TRaportMasterReport> aReport, const std::string& aReportIniSection,
                   QWidget* aParent = nullptr);
  ~TfrmRaportMaster() override;
  // Restores the kept note, runs the report's Setup and previews it.
  virtual void Setup();
  void Preview();
  // The narrow bar of the options panel: opens it, or closes it and previews
  // again when the query or the note's check box changed.
  void ToggleOptions();
  bool IsOptionsOpen() const;
  TRaportMasterReport& Report() { return *fReport; }
  int pToolsMin = 40, pToolsMax = 300;
  bool ForcePreview = false;
  int previews = 0;  // how many times the report was prepared
  QPlainTextEdit* mOperatorNote = nullptr;
  QCheckBox* cbOperatorNote = nullptr;
  QWidget* pRigth = nullptr;
  QToolButton* pRigthBar = nullptr;

 protected:
  TNativeDataSet* DataSet() override;
  bool IsReportWindow() const override { return true; }
  std::string MainSQLText() const override { return fReport->MainSQL; }
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  std::string Section() const;
  std::unique_ptr<TRaportMasterReport> fReport;
  std::string fSection;
};

// TfrmRaportTopLactatii: the top-lactations report window.
class TfrmRaportTopLactatii : public TfrmRaportMaster {
  Q_OBJECT
 public:
  explicit TfrmRaportTopLactatii(const TRaportCustomData& aData, QWidget* aParent = nullptr);
};

class TfrmProgressExportXLS : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProgressExportXLS(QWidget* aParent = nullptr);
  void Setup(int maxRecords);
  void StepIt();
  QProgressBar* gMain = nullptr;
  QLabel* lInfoProgress = nullptr;
};

// ---- Mail ---------------------------------------------------------------------------------

class TfrmSendMail : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSendMail(QWidget* aParent = nullptr);
  void SetMailData(const TMailData& aData);
  // The send button; false (the error shown) when sending failed.
  bool Send();
  QLineEdit *edHost, *edPort, *edUserName, *edPassword, *edFrom, *edTo, *edCC, *edBCC, *edSubject, *edAttach;
  QPlainTextEdit* mBody;
  QCheckBox *ckAuth, *ckTLS;
  QPushButton* btnSend;
  QLabel* lWait;

 private:
  TMailData fData;
};

class TfrmSendMailOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSendMailOptions(QWidget* aParent = nullptr);
  void Setup(int Value);
  void Edit();
  bool Save();
  void Cancel();
  // The two provider presets.
  void Preset(const std::string& aHost);
  QLineEdit *edHost, *edPort, *edFrom, *edUserName, *edPassword, *edTo, *edCC, *edBCC;
  QPlainTextEdit* mSignature;
  QCheckBox *ckAuth, *ckTLS;
  QPushButton *btnEdit, *btnSave, *btnCancel, *btnGmail, *btnOutlook;

 private:
  void SetEditing(bool aEditing);
  TMailSettings Read() const;
  void Show(const TMailSettings& aSettings);
  int fKind = 1;
  bool fEditing = false;
  TMailSettings fLoaded;
};

}  // namespace bovaris
