/*
 * Wraps the FTP core in Qt windows. A modal dialog turns the chosen transfer into a number, a
 * long-lived window owns the core, logs its conversation and relays its progress, and a
 * short-lived download window is attached to the core for one operation at a time. Cancelling a
 * download only sets a flag on the core. FTPMaster creates the owning window on first use and
 * gives the core its folders and its source of FTP settings.
 */
#include "desktop/shell/ftp/data_exchange.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/shell/main_window/text_logs.h"

namespace bovaris {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// QProgressBar counts in int, so larger values are cut: 3000000000 becomes 2147483646, and a
// negative value becomes 0.
int Clamp(std::int64_t v) {
  return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(v, 0), 2147483646));
}
}  // namespace

// ---- Chooser -------------------------------------------------------------------

int GetTipSelectie(bool aExportWeb, bool aImportXML_Local, bool aImportWeb, bool aImportDataSnap) {
  if (aExportWeb) return 11;
  if (aImportXML_Local) return 3;
  if (aImportWeb) return 2;
  if (aImportDataSnap) return 1;
  return 0;
}

TfrmImportExportXML::TfrmImportExportXML(QWidget* aParent) : QDialog(aParent) {
  setWindowTitle("Import sau Export ?");
  auto* layout = new QVBoxLayout(this);
  frbExportWeb = new QRadioButton("Export catre Server Web", this);
  frbImportXML_Local = new QRadioButton("Import din fisier XML (local)", this);
  frbImportWeb = new QRadioButton("Import de pe Server Web", this);
  frbImportDataSnap = new QRadioButton("Import de pe Server Specializat", this);
  // The buttons share one parent, which makes them mutually exclusive. None is checked at the
  // start, so OK can be pressed with no choice made.
  for (QRadioButton* b : {frbExportWeb, frbImportXML_Local, frbImportWeb, frbImportDataSnap})
    layout->addWidget(b);
  auto* buttons = new QHBoxLayout;
  fbtnOk = new QPushButton("OK", this);
  fbtnCancel = new QPushButton("Abandon", this);
  buttons->addStretch();
  buttons->addWidget(fbtnOk);
  buttons->addWidget(fbtnCancel);
  layout->addLayout(buttons);
  connect(fbtnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(fbtnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

int TfrmImportExportXML::GetTipSelectie() const {
  // The namespace qualifier is needed: inside the class the plain name finds this member, which
  // takes no arguments.
  return bovaris::GetTipSelectie(frbExportWeb->isChecked(), frbImportXML_Local->isChecked(),
                                 frbImportWeb->isChecked(), frbImportDataSnap->isChecked());
}

void TfrmImportExportXML::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)
    btnOkClick();
  else if (aEvent->key() == Qt::Key_Escape)
    btnCancelClick();
  else
    QDialog::keyPressEvent(aEvent);
}

int SelectImportExportXML(QWidget* aParent, const std::function<void(TfrmImportExportXML&)>& aOnShown) {
  TfrmImportExportXML dialog(aParent);
  // The zero timer fires only once exec runs its event loop, when the dialog is already shown.
  // With the dialog as its context, the call is dropped if the dialog is gone by then.
  if (aOnShown) QTimer::singleShot(0, &dialog, [&dialog, aOnShown] { aOnShown(dialog); });
  // OK without a checked button gives 0, which callers must tell apart from -1 for a cancelled
  // dialog.
  return dialog.exec() == QDialog::Accepted ? dialog.GetTipSelectie() : -1;
}

// ---- Download window ---------------------------------------------------------------

TfrmDownload::TfrmDownload(QWidget* aParent) : QDialog(aParent) {
  setWindowTitle("Download");
  auto* layout = new QVBoxLayout(this);
  flOperatie = new QLabel("Operatia dureaza timp...", this);
  flMesaj = new QLabel("Operatia dureaza timp...", this);
  fclpbMain = new QProgressBar(this);
  fbtnAbandon = new QPushButton("Abandon", this);
  layout->addWidget(flOperatie);
  layout->addWidget(flMesaj);
  layout->addWidget(fclpbMain);
  layout->addWidget(fbtnAbandon, 0, Qt::AlignRight);
  resize(380, 150);
  connect(fbtnAbandon, &QPushButton::clicked, this, [this] { btnAbandonClick(); });
}

void TfrmDownload::btnAbandonClick() {
  // The window stays open; the transfer ends when the core notices the flag. Before Setup there is
  // no core and the click does nothing.
  if (fSender) fSender->isAbort = true;
}

void TfrmDownload::Show(const std::string& aOperation, const std::string& aMessage) {
  flOperatie->setText(Q(aOperation));
  flMesaj->setText(Q(aMessage));
  // An empty range shows a busy bar until SetProgress learns the total.
  fclpbMain->setRange(0, 0);
  show();
}

void TfrmDownload::SetProgress(std::int64_t aDone, std::int64_t aTotal) {
  if (aTotal > 0) {
    // Counting in kilobytes keeps large files within int: 1310720 of 5242880 bytes shows as 1280
    // of 5120. An unknown total (0 or less) leaves the bar as it was.
    fclpbMain->setRange(0, Clamp(aTotal / 1024));
    fclpbMain->setValue(Clamp(aDone / 1024));
  }
}

void TfrmDownload::Hide() { hide(); }
// Handles waiting events, so that a click on "Abandon" gets through while a download keeps this
// thread busy.
void TfrmDownload::ProcessMessages() { QApplication::processEvents(); }

// ---- FTP window ----------------------------------------------------------------

TfrmFTPMaster::TfrmFTPMaster(IFtpMasterProgress* aProgress, IMessageBoxes* aMessages, QWidget* aParent)
    : QWidget(aParent), fProgress(aProgress), fCore(std::make_unique<TFtpMaster>(this, aMessages)) {
  setWindowTitle("frmFTPMaster");
  auto* layout = new QVBoxLayout(this);
  fckShowDebug = new QCheckBox("Arata informatii debug", this);
  fmDebug = new QPlainTextEdit(this);
  fmDebug->setReadOnly(true);
  layout->addWidget(fckShowDebug);
  layout->addWidget(fmDebug);
  resize(480, 320);
  // The core was built in the initialiser list with this window as its progress receiver, before
  // the check box and the memo existed.
  fCore->DownloadHost = DownloadHostFromSettings();
  // The FTP conversation while "Arata informatii debug" is checked.
  fCore->SetConversation([this](bool aSent, const std::string& aLine) {
    // Tested for every line, so ticking or clearing the box takes effect in the middle of a
    // conversation.
    if (!fckShowDebug->isChecked()) return;
    if (aSent) {
      fmDebug->appendPlainText(Q("Send " + Trim(aLine)));
    } else {
      fmDebug->appendPlainText("Response");
      fmDebug->appendPlainText(Q(aLine));
    }
  });
}

bool TfrmFTPMaster::RunDownload(const std::function<bool(TFtpMaster&)>& aOperation) {
  TfrmDownload window(this);
  window.Setup(fCore.get());
  fCore->DownloadView = &window;
  // The core holds a plain pointer to a window on this stack. Declared after the window, the guard
  // is destroyed before it and clears the pointer even when the operation throws.
  struct Reset {
    TFtpMaster& core;
    ~Reset() { core.DownloadView = nullptr; }
  } reset{*fCore};
  return aOperation(*fCore);
}

void TfrmFTPMaster::ShowProgress() {
  if (fProgress) fProgress->ShowProgress();
}

void TfrmFTPMaster::SetStep(const std::string& aOperation, const std::string& aMessage) {
  // The memo gets the step whether or not there is a progress box to forward it to.
  if (fckShowDebug->isChecked()) fmDebug->appendPlainText(Q(aOperation + ": " + aMessage));
  if (fProgress) fProgress->SetStep(aOperation, aMessage);
}

void TfrmFTPMaster::SetGauge(std::int64_t aPosition, std::int64_t aMaximum) {
  if (fProgress) fProgress->SetGauge(aPosition, aMaximum);
}

void TfrmFTPMaster::CloseProgress() {
  if (fProgress) fProgress->CloseProgress();
}

TfrmFTPMaster& FTPMaster(IFtpMasterProgress* aProgress, IMessageBoxes* aMessages) {
  // The initialiser runs once, so only the first call's arguments count. The call that passes the
  // progress and message boxes has to come before any call without them, including one through
  // ProgramXmlSender.
  static TfrmFTPMaster* window = [&] {
    auto* w = new TfrmFTPMaster(aProgress, aMessages);  // lives for the whole run
    // The writing folders of the main window; the exports go to the backup FTP.
    const TWritingPaths paths = MainWritingPaths(GetLocalDataFolder(), "");
    w->Core().WritingPath = paths.main;
    w->Core().WritingPathImport = paths.import;
    w->Core().WritingPathExport = paths.exportPath;
    // The options are read each time the core asks for the record, so changed FTP settings apply
    // without rebuilding the window.
    w->Core().XmlFtpRecord = [] { return FTPRecordFromOptions(*CurrentOptions()); };
    return w;
  }();
  return *window;
}

}  // namespace bovaris
