// The UDF copier's window: the two folders, a progress bar, the progress
// lines and a status bar. Creating it copies the libraries.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>
#include <functional>
#include <string>

#include "udf_copier/module_copier.h"

namespace bovaris {

class TfrmMain : public QWidget {
 public:
  // aShowMessage shows a failure to the user (a message box unless replaced).
  explicit TfrmMain(std::function<void(const std::string&)> aShowMessage = {}, QWidget* aParent = nullptr);

  void SetInstallPath(const std::string& aValue);
  void SetFirebirdPath(const std::string& aValue);
  const std::string& InstallPath() const { return fCopier.InstallPath; }
  const std::string& FirebirdPath() const { return fCopier.FirebirdPath; }

  // The folders of the program and of the configured Firebird root.
  void FillFilesPath();
  // Copies both libraries; true when both were copied.
  bool btnCopyFilesClick();
  bool Succeeded() const { return fSucceeded; }

  QLabel* lInstallPath;
  QLabel* lFirebirdPath;
  QPushButton* btnCopyFiles;
  QProgressBar* gpMain;
  QPlainTextEdit* memo;
  QStatusBar* sbMain;

 private:
  std::function<void(const std::string&)> fShowMessage;
  TModuleCopier fCopier;
  bool fSucceeded = false;
};

}  // namespace bovaris
