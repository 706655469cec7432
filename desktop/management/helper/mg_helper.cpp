/*
 * Opens the management module's lists, row dialogs and PDF files. Apart from the plain window
 * opener, the entries start with DO_OPTIONS_SETUP, which needs dmManagementDB to be set already,
 * connects it and then sets up the options between two hooks that show and remove a status window.
 * List windows are built by CreateWindow into QPointer variables, so a closed window reads as null
 * and the next request builds a new one. ShowPDF brings the file to a local path first and builds
 * a view only when it has one.
 */
#include "desktop/management/helper/mg_helper.h"

#include <QApplication>
#include <QPdfDocument>
#include <QPdfView>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/management/data/dm_management_db.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/management/options/management_options.h"

namespace bovaris {

namespace {
// The remote-status window while the options load the first time.
QPointer<TfrmRemoteStatus>& RemoteStatusWindow() {
  // Shared by the two option hooks, which capture nothing; the QPointer turns null when the window
  // is deleted.
  static QPointer<TfrmRemoteStatus> w;
  return w;
}
}  // namespace

QPointer<QWidget> TMG_Helper::LastPDFView;

TManagementWindows& MainManagementWindows() {
  static TManagementWindows windows;
  return windows;
}

void TMG_Helper::DO_OPTIONS_SETUP() {
  if (!dmManagementDB) RaiseError("Eroare Tehnica!\r\nConexiunea nu a fost initializata corect.");
  dmManagementDB->Setup(ProcessTerminalInfo(), false);
  dmManagementDB->ConnectBovarisRemoteDB(false);
  TManagementOptions& options = GetManagementOptions();
  options.BEFORE_INIT = [] {
    auto& w = RemoteStatusWindow();
    if (!w) {
      w = new TfrmRemoteStatus();
      w->Setup();
    }
    w->show();
    // The set-up does not return to the event loop, so the window gets its chance to be painted
    // here.
    QApplication::processEvents();
  };
  options.AFTER_INIT = [] {
    // Deleting null does nothing, so this also holds when no status window was made.
    delete RemoteStatusWindow().data();
    QApplication::processEvents();
  };
  options.Setup(ManagementRemoteDB, false);
}

void TMG_Helper::CreateWindow(QPointer<TfrmHBDB_Master>& aWindow,
                              const std::function<TfrmHBDB_Master*()>& aNew) {
  TfrmHBDB_Master* w = aNew();
  w->setAttribute(Qt::WA_DeleteOnClose);
  try {
    w->Setup();
  } catch (...) {
    // A window that could not be set up is not kept.
    delete w;
    throw;
  }
  // Set only after Setup has succeeded: a failed window leaves the variable null and the next
  // request tries again.
  aWindow = w;
}

int TMG_Helper::AddSomething(const std::function<std::unique_ptr<TfrmHBDB_CustomModify>()>& aCreate) {
  DO_OPTIONS_SETUP();
  std::unique_ptr<TfrmHBDB_CustomModify> d = aCreate();
  d->Setup(-1);
  if (d->exec() != QDialog::Accepted) return -1;
  return d->ResultID();
}

// ------------------------------------------------------------------ PDF view

TfrmHBDB_PDF_VIEW::TfrmHBDB_PDF_VIEW(QWidget* aParent) : TfrmHBDB_BASE_INFO(aParent) {
  setWindowTitle(QStringLiteral("Vizualizare PDF"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* view = new QPdfView(pClient);
  view->setObjectName(QStringLiteral("edgeBrowserMain"));
  // The document is a child of the view and is freed with it.
  view->setDocument(new QPdfDocument(view));
  view->setPageMode(QPdfView::PageMode::MultiPage);
  edgeBrowserMain = view;
  clientLayout->addWidget(view, 1);
  resize(952, 600);
}

void TfrmHBDB_PDF_VIEW::Navigate(const std::string& aLocalPath) {
  fPath = aLocalPath;
  auto* view = static_cast<QPdfView*>(edgeBrowserMain);
  view->document()->load(QString::fromStdString(aLocalPath));
}

void TMG_Helper::ShowPDF(const std::string& aSERVER_FILE_NAME) {
  DO_OPTIONS_SETUP();
  // A file the server cannot deliver (refused or not a file) gives no path.
  std::string local;
  try {
    local = dmManagementDB->GetFileFromDiskFromServer(aSERVER_FILE_NAME, true);
  } catch (const std::exception&) {
    local.clear();
  }
  if (local.empty()) return MgShowWarning("Fisierul nu a putut fi adus pentru vizualizare!");
  auto* w = new TfrmHBDB_PDF_VIEW();
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->Setup();
  w->Navigate(local);
  w->show();
  // Each call opens its own view; this pointer follows the newest and turns null once that one is
  // closed.
  LastPDFView = w;
}

}  // namespace bovaris
