/*
 * Shows a SQL console dialog whose work is done by a TSqlConsole on the main database. A statement
 * typed in mSQL goes to the console; its rows appear in a grid bound to the console's own query,
 * and its messages and history are copied into text boxes. The transaction belongs to the console,
 * so the buttons are refreshed from it after each statement, commit or rollback, and closing the
 * dialog first asks how an active one should end. OpenExecuteSQL checks the role before it builds
 * the dialog.
 */
#include "desktop/registers/operators/execute_sql.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/exchange/excel_export.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

TfrmExecuteSQL::TfrmExecuteSQL(QWidget* aParent)
    : QDialog(aParent), fConsole(std::make_unique<TSqlConsole>(dmMain->dbSource())) {
  setObjectName(QStringLiteral("TfrmExecuteSQL"));
  setWindowTitle(QStringLiteral("Executa SQL"));
  // Tests or callers can replace this or set it empty; ExportExcel then opens nothing.
  OpenFile = [](const std::string& aPath) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(aPath)));
  };
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  lRecCount = new QLabel(QStringLiteral("[ 0 / 0 ]"), this);
  lRecCount->setObjectName(QStringLiteral("lRecCount"));
  top->addWidget(lRecCount);
  auto button = [this, top](const char* aName, const char* aText) {
    auto* b = new QPushButton(QString::fromUtf8(aText), this);
    b->setObjectName(QString::fromUtf8(aName));
    top->addWidget(b);
    return b;
  };
  bbtnExec = button("bbtnExec", "Exec SQL (F9)");
  bbtnCommit = button("bbtnCommit", "Commit");
  bbtnRollBack = button("bbtnRollBack", "RollBack");
  bbtnExport = button("bbtnExport", "Export Excell");
  top->addStretch(1);
  layout->addLayout(top);

  pcMain = new QTabWidget(this);
  mSQL = new QPlainTextEdit(pcMain);
  mSQL->setObjectName(QStringLiteral("mSQL"));
  // The filter sees F9 before the editor does, see eventFilter.
  mSQL->installEventFilter(this);
  pcMain->addTab(mSQL, QStringLiteral("SQL Statement"));
  // The source points at the query inside fConsole and the grid points at the source. The
  // destructor depends on this chain.
  fSource = new TDataSource(&fConsole->qMain(), this);
  ibgResult = new TDBGrid(fSource, pcMain);
  ibgResult->setObjectName(QStringLiteral("ibgResult"));
  SetupReadOnlyGridView(ibgResult);
  pcMain->addTab(ibgResult, QStringLiteral("SQL Result"));
  mHistory = new QPlainTextEdit(pcMain);
  mHistory->setObjectName(QStringLiteral("mHistory"));
  mHistory->setReadOnly(true);
  pcMain->addTab(mHistory, QStringLiteral("SQL History"));
  auto* indexes = new QWidget(pcMain);
  auto* indexLayout = new QVBoxLayout(indexes);
  bbtnRecomputeIndexes = new QPushButton(QStringLiteral("Recompute All Database Indexes"), indexes);
  bbtnRecomputeIndexes->setObjectName(QStringLiteral("bbtnRecomputeIndexes"));
  bbtnRecomputeCantariri = new QPushButton(QStringLiteral("Recompute Cantariri"), indexes);
  bbtnRecomputeCantariri->setObjectName(QStringLiteral("bbtnRecomputeCantariri"));
  indexLayout->addWidget(bbtnRecomputeIndexes);
  indexLayout->addWidget(bbtnRecomputeCantariri);
  indexLayout->addStretch(1);
  pcMain->addTab(indexes, QStringLiteral("Recompute Index"));
  layout->addWidget(pcMain, 3);
  mMessages = new QPlainTextEdit(this);
  mMessages->setObjectName(QStringLiteral("mMessages"));
  mMessages->setReadOnly(true);
  layout->addWidget(mMessages, 1);
  lStatus = new QLabel(QString::fromStdString("Baza de Date - " + dmMain->dbSource().ConnectString()), this);
  lStatus->setObjectName(QStringLiteral("lStatus"));
  layout->addWidget(lStatus);

  connect(bbtnExec, &QPushButton::clicked, this, [this] { ExecuteSQL(); });
  connect(bbtnCommit, &QPushButton::clicked, this, [this] { Commit(); });
  connect(bbtnRollBack, &QPushButton::clicked, this, [this] { RollBack(); });
  connect(bbtnExport, &QPushButton::clicked, this, [this] { ExportExcel(); });
  connect(bbtnRecomputeIndexes, &QPushButton::clicked, this, [this] { RecomputeIndexes(); });
  connect(bbtnRecomputeCantariri, &QPushButton::clicked, this, [this] { RecomputeCantariri(); });
  // Moving to another row changes only the position, so the counter is refreshed from here too.
  connect(fSource, &TDataSource::recordChanged, this, [this] { ShowState(); });
  pcMain->setCurrentIndex(0);
  ShowState();
  resize(900, 600);
  mSQL->setFocus();
}

// fConsole is destroyed right after this body, while Qt deletes child widgets later, in the base
// destructor. Without these deletes the grid and the source would outlive the query they point at.
// The grid goes first because it uses the source.
TfrmExecuteSQL::~TfrmExecuteSQL() {
  delete ibgResult;
  ibgResult = nullptr;
  delete fSource;
  fSource = nullptr;
}

// Static, so that the role can be checked before a dialog exists.
bool TfrmExecuteSQL::IsAllowed() {
  const TSessionValues s = Session().Values();
  return s.isVendor || s.idRole == 1 || s.idRole == 2;
}

// Commit and RollBack are enabled only while a transaction is active, and the counter is visible
// only while the query is open.
void TfrmExecuteSQL::ShowState() {
  bbtnCommit->setEnabled(fConsole->InTransaction());
  bbtnRollBack->setEnabled(fConsole->InTransaction());
  TIB_Query& q = fConsole->qMain();
  lRecCount->setVisible(q.Active());
  if (q.Active()) {
    const int count = q.RecordCount();
    // An empty result passes position 0 instead of asking for RecNo(). On the third of 12 rows the
    // values passed are 3 and 12.
    lRecCount->setText(QString::fromStdString(FormatProgress(count == 0 ? 0 : q.RecNo(), count)));
  }
}

// Both boxes are emptied and filled again from the console's full lists, so repeated calls do not
// double the lines.
void TfrmExecuteSQL::ShowMessages() {
  mMessages->clear();
  for (const std::string& line : fConsole->Messages())
    mMessages->appendPlainText(QString::fromStdString(line));
  mHistory->clear();
  for (const std::string& line : fConsole->History()) mHistory->appendPlainText(QString::fromStdString(line));
}

// Only a successful SELECT switches to the result tab. After a failure or another kind of
// statement the current tab stays, and the messages below tell the outcome.
void TfrmExecuteSQL::ExecuteSQL() {
  const std::string text = mSQL->toPlainText().toStdString();
  const bool ok = fConsole->ExecuteSQL(text);
  if (ok && IsSelect(text)) {
    ibgResult->Model()->SetAutoColumns(true);
    pcMain->setCurrentWidget(ibgResult);
  }
  ShowMessages();
  ShowState();
}

void TfrmExecuteSQL::Commit() {
  fConsole->Commit();
  ShowState();
}

void TfrmExecuteSQL::RollBack() {
  fConsole->RollBack();
  ShowState();
}

// Works on the rows of the open query, and opens the file only after the whole export has
// succeeded. A failure closes the progress window and is passed on to the caller.
std::string TfrmExecuteSQL::ExportExcel() {
  TIB_Query& q = fConsole->qMain();
  if (!q.Active()) return {};
  const std::string path = GetNewExcelFileName();
  // The progress service may be absent, so each use of it is guarded.
  IProgressWindow* progress = ShellServices().progress;
  const int total = q.RecordCount();
  if (progress) {
    progress->ShowProgress();
    progress->SetGauge(0, total);
  }
  try {
    // Bold captions, widths from the data, "." decimals and "," thousands.
    TExcelExportFormats formats;
    formats.sheetName = "Sheet 1";
    // Excel's footer codes: centred text with the page number and the number of pages.
    formats.footer = "&CPage &P of &N";
    formats.dateFormat = "dd/mm/yyyy";
    formats.dateTimeFormat = "dd/mm/yyyy h:mm AM/PM";
    formats.integerFormat = "#,###,##0";
    // With these formats 1234567 is shown as 1,234,567 in an integer column and 1234567.5 as
    // 1,234,567.50 in a real one.
    formats.realFormat = "#,###,##0.00";
    formats.currencyFormat = "###,##0.00";
    formats.fitColumnWidths = true;
    ExportDataSetToExcel(q, ExcelColumnsOf(q, nullptr, nullptr), path, formats, [progress](int, int) {
      if (progress) progress->StepIt();
    });
  } catch (...) {
    if (progress) progress->CloseProgress();
    throw;
  }
  if (progress) progress->CloseProgress();
  if (OpenFile) OpenFile(path);
  return path;
}

void TfrmExecuteSQL::RecomputeIndexes() {
  lStatus->clear();
  if (ShowConfirmMessage("This operation will recompute all indexes from the database.\r\nAre you sure?") !=
      kMessageResultYes)
    return;
  fConsole->RecomputeIndexes([this](const std::string& aStatus) {
    lStatus->setText(QString::fromStdString(aStatus));
    // The work runs inside this call, so the event loop must be run by hand for the new status to
    // be painted.
    QCoreApplication::processEvents();
  });
  ShowMessages();
}

// Unlike ExportExcel, this shows a failure in a message box and does not pass it on.
void TfrmExecuteSQL::RecomputeCantariri() {
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa recalculati toate cantaririle din baza de date?") !=
      kMessageResultYes)
    return;
  IProgressWindow* progress = ShellServices().progress;
  bool shown = false;
  try {
    fConsole->RecomputeCantariri([progress, &shown](int aStep, int aTotal) {
      if (!progress) return;
      // The total is known only from the first step, so the progress window opens there. When
      // there are no steps it is never opened, and "shown" keeps it from being closed.
      if (!shown) {
        progress->ShowProgress();
        progress->SetOperation("Recalculare Cantariri...");
        progress->SetGauge(0, aTotal);
        shown = true;
      }
      (void)aStep;
      progress->StepIt();
    });
  } catch (const std::exception& e) {
    if (shown) progress->CloseProgress();
    ShowErrorMessage(e.what());
    return;
  }
  if (shown) progress->CloseProgress();
}

// Answers whether the dialog may close. Yes commits and No rolls back, and both let it close.
bool TfrmExecuteSQL::AskToEndTransaction() {
  if (!fConsole->InTransaction()) return true;
  const int answer = ShowConfirmOrCloseMessage("Tranzactia este activa. Commit ?");
  if (answer == kMessageResultYes)
    Commit();
  else if (answer == kMessageResultNo)
    RollBack();
  else
    return false;  // the question closed without an answer: the console stays
  return true;
}

// QDialog::closeEvent calls reject() on a visible dialog, which asks again. By then the
// transaction has ended, so the user sees one question.
void TfrmExecuteSQL::closeEvent(QCloseEvent* aEvent) {
  if (!AskToEndTransaction()) {
    aEvent->ignore();
    return;
  }
  QDialog::closeEvent(aEvent);
}

// Escape arrives here without a close event, so the question is needed here as well.
void TfrmExecuteSQL::reject() {
  if (!AskToEndTransaction()) return;
  QDialog::reject();
}

bool TfrmExecuteSQL::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == mSQL && aEvent->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_F9) {
    ExecuteSQL();
    // The key is consumed, so the editor does not handle it too.
    return true;
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

// A refused role gets the same result as a cancelled dialog, and no console is created for it.
int OpenExecuteSQL(QWidget* aParent) {
  if (!TfrmExecuteSQL::IsAllowed()) {
    ShowWarningMessage(kConsolaSqlInterzisa);
    return QDialog::Rejected;
  }
  TfrmExecuteSQL dialog(aParent);
  return RunRegisterDialog(dialog);
}

}  // namespace bovaris
