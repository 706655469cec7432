// The data-exchange windows: the hidden FTP window TfrmFTPMaster (holding the
// FTP and download core of ftp_window.h), the download window TfrmDownload,
// and the import/export chooser TfrmImportExportXML.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "desktop/shell/ftp/ftp_window.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace bovaris {

// ---- Import/export chooser --------------------------------------------------

// The choice of the chooser's radio buttons, the first checked deciding:
// export to the web server 11, local XML 3, web import 2, the specialised
// server 1, none 0.
int GetTipSelectie(bool aExportWeb, bool aImportXML_Local, bool aImportWeb, bool aImportDataSnap);

class TfrmImportExportXML : public QDialog {
 public:
  explicit TfrmImportExportXML(QWidget* aParent = nullptr);
  int GetTipSelectie() const;
  void btnOkClick() { accept(); }
  void btnCancelClick() { reject(); }
  QRadioButton* rbExportWeb() const { return frbExportWeb; }
  QRadioButton* rbImportXML_Local() const { return frbImportXML_Local; }
  QRadioButton* rbImportWeb() const { return frbImportWeb; }
  QRadioButton* rbImportDataSnap() const { return frbImportDataSnap; }

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;

 private:
  QRadioButton* frbExportWeb;
  QRadioButton* frbImportXML_Local;
  QRadioButton* frbImportWeb;
  QRadioButton* frbImportDataSnap;
  QPushButton* fbtnOk;
  QPushButton* fbtnCancel;
};

// Shows the chooser modally: the choice after OK, else -1. A test may pass a
// hook that acts on the dialog once it is shown.
int SelectImportExportXML(QWidget* aParent = nullptr,
                          const std::function<void(TfrmImportExportXML&)>& aOnShown = {});

// ---- Download window --------------------------------------------------------------

class TfrmDownload : public QDialog, public IDownloadView {
 public:
  explicit TfrmDownload(QWidget* aParent = nullptr);
  // The core whose isAbort "Abandon" sets.
  void Setup(TFtpMaster* aSender) { fSender = aSender; }
  void btnAbandonClick();

  void Show(const std::string& aOperation, const std::string& aMessage) override;
  void SetProgress(std::int64_t aDone, std::int64_t aTotal) override;
  void Hide() override;
  void ProcessMessages() override;

  QLabel* lOperatie() const { return flOperatie; }
  QLabel* lMesaj() const { return flMesaj; }
  QProgressBar* clpbMain() const { return fclpbMain; }

 private:
  QProgressBar* fclpbMain;
  QLabel* flOperatie;
  QLabel* flMesaj;
  QPushButton* fbtnAbandon;
  TFtpMaster* fSender = nullptr;
};

// ---- The FTP window -------------------------------------------------------------

// Never shown in the program: it holds the FTP core, forwards its progress to
// the main window's progress box, and keeps the FTP conversation memo.
class TfrmFTPMaster : public QWidget, public IFtpMasterProgress {
 public:
  // aProgress: the main window's progress box (may be null).
  TfrmFTPMaster(IFtpMasterProgress* aProgress, IMessageBoxes* aMessages, QWidget* aParent = nullptr);
  TFtpMaster& Core() { return *fCore; }
  IFtpTester& Tester() { return *fCore; }
  // HTTP downloads with the download window (created for each operation).
  bool RunDownload(const std::function<bool(TFtpMaster&)>& aOperation);

  QPlainTextEdit* mDebug() const { return fmDebug; }
  QCheckBox* ckShowDebug() const { return fckShowDebug; }

  // The progress of the core, forwarded to the main window's box.
  void ShowProgress() override;
  void SetStep(const std::string& aOperation, const std::string& aMessage) override;
  void SetGauge(std::int64_t aPosition, std::int64_t aMaximum) override;
  void CloseProgress() override;

 private:
  IFtpMasterProgress* fProgress;
  std::unique_ptr<TFtpMaster> fCore;
  QPlainTextEdit* fmDebug;
  QCheckBox* fckShowDebug;
};

// The program's one FTP window, created on first use and kept for the run,
// with the writing folders of the main window.
TfrmFTPMaster& FTPMaster(IFtpMasterProgress* aProgress = nullptr, IMessageBoxes* aMessages = nullptr);
// Where the XML exports of the nomenclatures go: the FTP window's sender.
inline IXmlFileSender& ProgramXmlSender() { return FTPMaster().Core(); }

}  // namespace bovaris
