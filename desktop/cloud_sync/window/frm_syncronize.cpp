/*
 * Shows the progress of a synchronisation and the log of past runs, and lets the user start a run
 * or compare the local data with the server's by checksum. Work done off the main thread never
 * touches the widgets: it queues closures on the application object, and each looks through a
 * QPointer whether the window still exists. The log group being browsed and the replaceable
 * compare function are kept outside the window, so they outlast it. The constructor makes the
 * window the current instance and the destructor withdraws it.
 */
#include "desktop/cloud_sync/window/frm_syncronize.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/logging/log_viewer_helper.h"
#include "core/text/json_segments.h"
#include "desktop/cloud_sync/checksum/server_checksum.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/sync_thread.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/shell/startup/program.h"

namespace bovaris {

namespace {

// Minus one means that no group is being browsed. UpdateNavigation shows the two arrow buttons
// only for values above 0.
int gCurrentLogGroup = -1;
// While this is empty, btnCheckSumClick uses CompareLocalChecksumWithServer.
TChecksumCompare gChecksumCompare;

// Runs the closure on the main thread when the window still exists then.
void QueueToWindow(QPointer<TfrmSyncronize> aWindow, std::function<void(TfrmSyncronize&)> aClosure) {
  // The queued connection defers the closure even when the caller is already on the main thread.
  // The pointer is tested there, where widgets are destroyed, so the window cannot vanish between
  // the test and the call.
  QMetaObject::invokeMethod(
      qApp,
      [aWindow, aClosure = std::move(aClosure)] {
        if (aWindow) aClosure(*aWindow);
      },
      Qt::QueuedConnection);
}

}  // namespace

std::vector<std::string> CompareLocalChecksumWithServer() {
  // Runs on the thread started by btnCheckSumClick. Errors are not caught here; they leave the
  // function and become the message shown to the user.
  const TTerminalInfo info = ProcessTerminalInfo();
  const std::string token = GetTerminalAdminToken();
  const int port = GetClientPortFromServer(info.COD_CLIENT, token);
  // The local tree on an attachment of its own: the main thread keeps its transaction.
  std::unique_ptr<TUniConnection> connection =
      ConnectLike(UniReadTransaction ? UniReadTransaction->DefaultConnection() : nullptr);
  TBS_ChecksumDatabase local;
  {
    // The block destroys the transaction before its connection is closed. It only reads, so it
    // ends with a rollback. If filling the checksum throws, the two owners still go in the right
    // order, transaction first.
    std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(connection.get());
    StartUniTransaction(transaction.get(), true);
    local.FillChecksum(transaction.get());
    RollbackUniTransaction(transaction.get());
  }
  connection->Disconnect();
  std::unique_ptr<TBS_ChecksumDatabase> server = GetChecksumDatabaseFromServer(port, token);
  std::vector<std::string> lines;
  local.CompareChecksum(server.get(), ck_First, &lines, "local", "server");
  return lines;
}

TfrmSyncronize::TfrmSyncronize(QWidget* aParent) : TfrmMasterBovaris("TfrmSyncronize", aParent) {
  setWindowTitle("Sincronizare cu Serverul");
  auto* top = new QWidget(this);
  top->setObjectName("pTop");
  fTitle = new QLabel(top);
  fTitle->setObjectName("labelTITLE");
  fProcesare = new QLabel(top);
  fProcesare->setObjectName("labelProcesare");
  fTable = new QLabel(top);
  fTable->setObjectName("labelTABLE");
  QFont bold = fTitle->font();
  bold.setBold(true);
  fTitle->setFont(bold);
  const auto button = [top](const char* aName, const char* aText) {
    auto* b = new QPushButton(QString::fromUtf8(aText), top);
    b->setObjectName(aName);
    return b;
  };
  fStart = button("btnSyncronizareManualaNew", "Start Sincronizare");
  fCheck = button("btnCheckSum", "Check");
  fClear = button("btnClearLog", "Clear");
  fShowLog = button("btnShowLogInfo", "Afisare informatii log");
  fPrev = button("btnPREV", "<");
  fNext = button("btnNEXT", ">");
  fLogTypeOf = new QComboBox(top);
  fLogTypeOf->setObjectName("cbLogTypeOf");
  fLogTypeOf->addItems({"ultima sincronizare", "ultima sincronizare detaliata"});
  fLogTypeOf->setCurrentIndex(0);
  fMemo = new QPlainTextEdit(this);
  fMemo->setObjectName("memoLOG");
  fMemo->setReadOnly(true);

  auto* labels = new QVBoxLayout;
  labels->addWidget(fTitle);
  labels->addWidget(fProcesare);
  labels->addWidget(fTable);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{fStart, fCheck, fClear, fLogTypeOf, fShowLog, fPrev, fNext})
    buttons->addWidget(w);
  buttons->addStretch();
  auto* topLayout = new QVBoxLayout(top);
  topLayout->addLayout(labels);
  topLayout->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(fMemo, 1);

  connect(fStart, &QPushButton::clicked, this, [this] { btnSyncronizareManualaNewClick(); });
  connect(fCheck, &QPushButton::clicked, this, [this] { btnCheckSumClick(); });
  connect(fClear, &QPushButton::clicked, this, [this] { btnClearLogClick(); });
  connect(fShowLog, &QPushButton::clicked, this, [this] { btnShowLogInfoClick(); });
  connect(fNext, &QPushButton::clicked, this, [this] { btnNEXTClick(); });
  connect(fPrev, &QPushButton::clicked, this, [this] { btnPREVClick(); });
  // The activated signal comes only from a choice made by the user. Setting the index in code, as
  // ReloadSyncronizeUSER_LOG does, therefore leaves the browsed group alone.
  connect(fLogTypeOf, QOverload<int>::of(&QComboBox::activated), this, [this](int) { cbLogTypeOfCloseUp(); });

  // FormCreate: maximised, the three labels empty.
  setWindowState(windowState() | Qt::WindowMaximized);
  fTitle->clear();
  fProcesare->clear();
  fTable->clear();
  // The group may have been left by an earlier window, in which case the arrows are visible from
  // the start.
  UpdateNavigation();
  SetSyncronizeWindowInstance(this);
}

TfrmSyncronize::~TfrmSyncronize() {
  // Another window may have registered itself since, and its entry must not be wiped out.
  if (SyncronizeWindowInstance() == this) SetSyncronizeWindowInstance(nullptr);
}

void TfrmSyncronize::SetChecksumCompare(TChecksumCompare aCompare) { gChecksumCompare = std::move(aCompare); }

int TfrmSyncronize::CurrentLogGroup() { return gCurrentLogGroup; }

void TfrmSyncronize::AddLogLine(const std::string& aText) { fMemo->appendPlainText(QString::fromStdString(aText)); }

void TfrmSyncronize::ClearLog() { fMemo->clear(); }

void TfrmSyncronize::ShowGroup(int aIDGROUP) {
  std::vector<std::string> lines;
  // The lines are read before the old text is cleared, so a failing read leaves the view as it
  // was. The browsed group is not changed here; the callers set it themselves.
  LogViewerHelper().FillLog(lines, aIDGROUP);
  fMemo->clear();
  for (const std::string& line : lines) fMemo->appendPlainText(QString::fromStdString(line));
}

void TfrmSyncronize::UpdateNavigation() {
  fPrev->setVisible(gCurrentLogGroup > 0);
  fNext->setVisible(gCurrentLogGroup > 0);
}

void TfrmSyncronize::ReloadSyncronizeUSER_LOG(int aIDGROUP) {
  fLogTypeOf->setCurrentIndex(0);
  ShowGroup(aIDGROUP);
}

void TfrmSyncronize::ReloadSyncronizeDEBUG_LOG(int aIDGROUP) { ReloadSyncronizeUSER_LOG(aIDGROUP); }

TFeedbackJSON_Callback TfrmSyncronize::ProgressCallback() {
  // The callback may outlive the window, so it holds a guarded pointer instead of this.
  QPointer<TfrmSyncronize> self(this);
  return [self](const std::string& aJSON) {
    // Read here, so a malformed message fails the caller's step.
    const int kind = static_cast<int>(GetSegmentInteger(aJSON, "TYPEOF", true));
    const std::string value = GetSegmentString(aJSON, "VALUE", true);
    // Kind 1 goes to the title label and kind 2 to the table label; other kinds are dropped
    // without an error. The values are copied into the closure, since the JSON text may be gone
    // when it runs.
    QueueToWindow(self, [kind, value](TfrmSyncronize& w) {
      if (kind == 1) w.labelTITLE()->setText(QString::fromStdString(value));
      if (kind == 2) w.labelTABLE()->setText(QString::fromStdString(value));
    });
  };
}

void TfrmSyncronize::SyncronizeProgress(const std::string& aJSON) { ProgressCallback()(aJSON); }

void TfrmSyncronize::WriteFeedBackMessage(int /*aKind*/, const std::string& aMessage) { AddLogLine(aMessage); }

void TfrmSyncronize::btnSyncronizareManualaNewClick() {
  ClearSincronizareLog();
  StartSyncronizareProcess(true);
}

void TfrmSyncronize::btnClearLogClick() {
  // The clearing waits its turn in the event queue, behind closures posted earlier.
  QueueToWindow(QPointer<TfrmSyncronize>(this), [](TfrmSyncronize& w) { w.ClearLog(); });
}

void TfrmSyncronize::btnShowLogInfoClick() {
  if (fLogTypeOf->currentIndex() != 0) return;
  gCurrentLogGroup = LogViewerHelper().GetLAST_IDGROUP();
  ShowGroup(gCurrentLogGroup);
  UpdateNavigation();
}

void TfrmSyncronize::btnNEXTClick() {
  // A result of 0 or less means that there is no later group, and the view stays where it is. The
  // new group is stored only after it has been shown, so an error while loading leaves the
  // position unchanged.
  const int next = LogViewerHelper().GetNEXT_IDGROUP(gCurrentLogGroup);
  if (next > 0) {
    ShowGroup(next);
    gCurrentLogGroup = next;
  }
  UpdateNavigation();
}

void TfrmSyncronize::btnPREVClick() {
  const int prev = LogViewerHelper().GetPREV_IDGROUP(gCurrentLogGroup);
  if (prev > 0) {
    ShowGroup(prev);
    gCurrentLogGroup = prev;
  }
  UpdateNavigation();
}

void TfrmSyncronize::cbLogTypeOfCloseUp() {
  // Choosing another kind of log ends the browsing and hides the arrows; the text already in the
  // memo stays.
  gCurrentLogGroup = -1;
  UpdateNavigation();
}

void TfrmSyncronize::btnCheckSumClick() {
  // The flag is read and written only on the main thread, so it needs no lock. It is cleared by
  // the queued closure at the end, which keeps two comparisons from running for the same window.
  if (fCheckSumRunning) return;
  fMemo->clear();
  fCheckSumRunning = true;
  fCheck->setEnabled(false);
  fProcesare->setText("Verificare checksum local si server...");
  // The function is copied before the thread starts, so a later SetChecksumCompare does not affect
  // a comparison already going.
  TChecksumCompare compare = gChecksumCompare ? gChecksumCompare : TChecksumCompare(CompareLocalChecksumWithServer);
  QPointer<TfrmSyncronize> self(this);
  // Off the main thread; the result (lines or error) comes back through the queue.
  std::thread([self, compare] {
    std::vector<std::string> lines;
    std::string error;
    // Everything must be caught here, because an exception that leaves a thread's function ends
    // the whole program.
    try {
      lines = compare();
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "Eroare necunoscuta la verificarea checksum!";
    }
    QMetaObject::invokeMethod(
        qApp,
        [self, lines, error] {
          if (self) {
            self->fCheckSumRunning = false;
            self->fCheck->setEnabled(true);
            self->fProcesare->clear();
            if (error.empty()) {
              std::string text;
              // The lines are joined with line breaks and added as one text: "a" and "b" become
              // "a\nb", with no break at the start.
              for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
              self->AddLogLine(text);
            }
          }
          // This stands outside the window check, so an error is shown even when the window was
          // closed meanwhile, while result lines are then discarded.
          if (!error.empty()) ShowErrorMessage(error);
        },
        Qt::QueuedConnection);
  }).detach();
}

void RegisterSyncronizeWindow() {
  // The factory makes the window without a parent, and the caller receives a plain pointer to it.
  WindowFactories().Register("TfrmSyncronize", []() -> TfrmMaster* { return new TfrmSyncronize(); });
}

}  // namespace bovaris
