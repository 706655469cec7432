/*
 * Shows a running FTP upload as a gauge, a message line and an abandon button, then reports at the
 * end what could not be sent. Each view call hands its work to RunOnObjectThread, so the calls
 * touch the widgets and the error list on the widget's own thread and the list needs no lock. A
 * run begins with SignalStart, which empties the list, and ends with SignalFinish, which raises
 * one warning for everything collected.
 */
#include "desktop/shell/ftp/ftp_upload_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "desktop/shell/backup/backup_windows.h"

namespace bovaris {

namespace {
// The gauge counts in KB so sizes above 2 GB fit.
int Kb(std::int64_t aBytes) { return static_cast<int>(std::min<std::int64_t>(aBytes / 1024, 2147483646)); }
}  // namespace

TfrmThreadFTPSender::TfrmThreadFTPSender(QWidget* aParent)
    : QWidget(aParent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setWindowTitle("&Trimitere copie de siguranta pe FTP...");
  auto* layout = new QVBoxLayout(this);
  fgMain = new QProgressBar(this);
  fgMain->setStyleSheet("QProgressBar::chunk { background: blue; }");
  flMesaj = new QLabel("Mesaj", this);
  flMesaj->setWordWrap(true);
  fbtnAbandon = new QPushButton("Abandon", this);
  layout->addWidget(fgMain);
  layout->addWidget(flMesaj);
  layout->addWidget(fbtnAbandon, 0, Qt::AlignRight);
  resize(380, 130);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect r = screen->geometry();
    // Needs the resize above, since width() and height() are read here: 380 by 130 on a 1920 by
    // 1080 screen lands at 1440, 850.
    move(r.width() - width() - 100, r.height() - height() - 100);
  }
  connect(fbtnAbandon, &QPushButton::clicked, this, [this] { btnAbandonClick(); });
}

void TfrmThreadFTPSender::Setup() {
  fgMain->setMinimum(0);
  fgMain->setValue(0);
  flMesaj->clear();
}

void TfrmThreadFTPSender::btnAbandonClick() {
  // Only sets the thread's stop flag, so the click returns at once; the window stays until
  // CloseProgress.
  if (fSenderThread) fSenderThread->Terminate();
}

void TfrmThreadFTPSender::SignalStart() {
  RunOnObjectThread(this, [this] {
    fErrors.clear();
    if (OnStatusText) OnStatusText("Send FTP");
  });
}

void TfrmThreadFTPSender::ShowProgress() {
  RunOnObjectThread(this, [this] { show(); });
}

void TfrmThreadFTPSender::SetMesajCaption(const std::string& aText) {
  // The text is captured by copy, so the closure does not depend on the caller's string.
  RunOnObjectThread(this, [this, aText] { flMesaj->setText(QString::fromStdString(aText)); });
}

void TfrmThreadFTPSender::SetProgresValues(std::int64_t aMin, std::int64_t aMax, std::int64_t aValue) {
  RunOnObjectThread(this, [this, aMin, aMax, aValue] {
    // Range and value share the KB unit: 5242880 bytes give 0 to 5120.
    fgMain->setRange(Kb(aMin), Kb(aMax));
    fgMain->setValue(Kb(aValue));
  });
}

void TfrmThreadFTPSender::CloseProgress() {
  RunOnObjectThread(this, [this] { hide(); });
}

void TfrmThreadFTPSender::SignalError(const std::string& aText) {
  RunOnObjectThread(this, [this, aText] {
    fErrors.push_back(aText);
    flMesaj->setText(QString::fromStdString(aText));
  });
}

void TfrmThreadFTPSender::SignalFinish() {
  RunOnObjectThread(this, [this] {
    if (OnStatusText) OnStatusText("");
    if (!fErrors.empty() && OnWarning) {
      std::string text = "Copiile de siguranta urmatoare nu au putut fi trimise pe FTP:";
      for (const auto& e : fErrors) text += "\r\n" + e;
      OnWarning(text);
    }
  });
}

}  // namespace bovaris
