/*
 * Shows the window that copies two libraries from the install folder into the UDF folder of
 * Firebird. The path setters keep the copier and the labels in step, and the button runs both
 * copies in the GUI thread, sending results to the bar, the memo, the status bar and the message
 * function.
 */
#include "udf_copier/form_main.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QThread>
#include <QVBoxLayout>

namespace bovaris {

TfrmMain::TfrmMain(std::function<void(const std::string&)> aShowMessage, QWidget* aParent)
    : QWidget(aParent), fShowMessage(std::move(aShowMessage)) {
  setWindowTitle("Module Copier");
  resize(406, 164);
  auto* layout = new QVBoxLayout(this);
  lInstallPath = new QLabel(this);
  lFirebirdPath = new QLabel(this);
  btnCopyFiles = new QPushButton("Copy Files", this);
  gpMain = new QProgressBar(this);
  gpMain->setRange(0, 2);
  gpMain->setTextVisible(true);
  memo = new QPlainTextEdit(this);
  memo->setReadOnly(true);
  sbMain = new QStatusBar(this);
  auto* row = new QHBoxLayout;
  row->addWidget(gpMain, 1);
  row->addWidget(btnCopyFiles);
  layout->addWidget(lInstallPath);
  layout->addWidget(lFirebirdPath);
  layout->addLayout(row);
  layout->addWidget(memo, 1);
  layout->addWidget(sbMain);
  // A message function given by the caller takes the place of the modal dialog, which would wait
  // for a user.
  if (!fShowMessage) {
    fShowMessage = [this](const std::string& text) {
      QMessageBox::warning(this, windowTitle(), QString::fromStdString(text));
    };
  }
  fCopier.OnLine = [this](const std::string& line) { memo->appendPlainText(QString::fromStdString(line)); };
  QObject::connect(btnCopyFiles, &QPushButton::clicked, this, [this] { btnCopyFilesClick(); });
}

void TfrmMain::SetInstallPath(const std::string& aValue) {
  fCopier.InstallPath = aValue;
  lInstallPath->setText(QString::fromStdString(aValue));
}

void TfrmMain::SetFirebirdPath(const std::string& aValue) {
  fCopier.FirebirdPath = aValue;
  lFirebirdPath->setText(QString::fromStdString(aValue));
}

void TfrmMain::FillFilesPath() {
  SetInstallPath(TModuleCopier::ProgramFolder());
  SetFirebirdPath(TModuleCopier::ConfiguredFirebirdRoot());
}

bool TfrmMain::btnCopyFilesClick() {
  gpMain->setValue(1);
  bool all = true;
  int index = 0;
  for (const char* library : {kFreeAdhocUDF, kNorvaSoftUDF}) {
    // The paths are joined as they stand, so both must end with a slash: "/opt/fb/" becomes
    // "/opt/fb/UDF/" plus the library name.
    const TModuleCopyResult r =
        fCopier.CopyFileNew(fCopier.InstallPath + library, fCopier.FirebirdPath + "UDF/" + library);
    if (r.ok) {
      // Only successes move the bar: from 1 to its maximum of 2 with the first one, whichever
      // library that is. It stays at 1 when both fail.
      gpMain->setValue(index == 0 ? gpMain->value() + 1 : gpMain->maximum());
      // The loop holds the GUI thread, so the new bar value is painted only if events are handled
      // here.
      QApplication::processEvents();
      QThread::msleep(100);
    } else {
      all = false;
      sbMain->showMessage(QString::fromStdString(CopyStatusText(r)));
      for (const auto& e : r.errors) {
        std::string line = e;
        // Error texts use a carriage return between their parts; spaces keep each error on one
        // memo line.
        for (char& c : line)
          if (c == '\r') c = ' ';
        memo->appendPlainText(QString::fromStdString(line));
      }
      fShowMessage(CopyFailedText(r));
    }
    ++index;
  }
  // A failure does not stop the loop, so this is true only when both libraries were copied.
  fSucceeded = all;
  return all;
}

}  // namespace bovaris
