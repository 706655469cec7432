/*
 * Keeps one progress dialog in gProgress and lets data code drive it through TProgressWindow. The
 * text, gauge and step calls do nothing while no dialog exists. Showing and stepping run pending
 * events, so the dialog repaints during long work on the main thread.
 */
#include "desktop/shell/framework/frm_progress.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace bovaris {

namespace {
// Becomes null by itself when the dialog is deleted, so a dialog the user closed is created anew
// by the next ShowProgress.
QPointer<TfrmProgress> gProgress;
}  // namespace

TfrmProgress::TfrmProgress(QWidget* aParent)
    : QDialog(aParent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmProgress"));
  setWindowTitle(QStringLiteral("Operatie in desfasurare..."));
  auto* layout = new QVBoxLayout(this);
  lMesaj = new QLabel(QStringLiteral("Operatia dureaza timp..."), this);
  lMesaj->setObjectName(QStringLiteral("lMesaj"));
  lMesaj->setAlignment(Qt::AlignCenter);
  lOperatie = new QLabel(QStringLiteral("Operatia dureaza timp..."), this);
  lOperatie->setObjectName(QStringLiteral("lOperatie"));
  lOperatie->setAlignment(Qt::AlignCenter);
  gMain = new QProgressBar(this);
  gMain->setObjectName(QStringLiteral("gMain"));
  gMain->setRange(0, 100);
  gMain->setValue(0);
  gMain->setTextVisible(true);
  gMain->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
  layout->addWidget(lMesaj);
  layout->addWidget(lOperatie);
  layout->addWidget(gMain);
  setMinimumWidth(420);
}

void TfrmProgress::StepIt() {
  if (gMain->value() < gMain->maximum()) gMain->setValue(gMain->value() + 1);
  QCoreApplication::processEvents();
}

TfrmProgress* frmProgress() { return gProgress.data(); }

TfrmProgress* ShowProgress() {
  if (!gProgress) {
    gProgress = new TfrmProgress(QApplication::activeWindow());
    gProgress->setAttribute(Qt::WA_DeleteOnClose);
  }
  gProgress->show();
  gProgress->raise();
  QCoreApplication::processEvents();
  // Read again after processEvents, since an event may have closed the dialog; the result can be
  // null.
  return gProgress.data();
}

void CloseProgress() {
  if (gProgress) gProgress->close();
  // Deletion on close is deferred, so the pointer is cleared here to make an immediate
  // ShowProgress create a new dialog.
  gProgress = nullptr;
}

void TProgressWindow::ShowProgress() { bovaris::ShowProgress(); }

void TProgressWindow::SetOperation(const std::string& aText) {
  if (TfrmProgress* window = frmProgress()) window->lOperatie->setText(QString::fromStdString(aText));
}

void TProgressWindow::SetGauge(int aPosition, int aMaximum) {
  if (TfrmProgress* window = frmProgress()) {
    // The maximum goes first, because QProgressBar ignores a value outside its range. Position 12
    // of 10 shows 10, and a maximum of 0 or less gives Qt's busy indicator.
    window->gMain->setMaximum(std::max(aMaximum, 0));
    window->gMain->setValue(std::clamp(aPosition, 0, std::max(aMaximum, 0)));
  }
}

void TProgressWindow::StepIt() {
  if (TfrmProgress* window = frmProgress()) window->StepIt();
}

void TProgressWindow::CloseProgress() { bovaris::CloseProgress(); }

}  // namespace bovaris
