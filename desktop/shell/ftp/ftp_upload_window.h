// TfrmThreadFTPSender: the corner window of the FTP upload, and the upload
// thread's view. The thread's calls reach the window on its own thread, so
// the owner never blocks that thread while the upload runs.
#pragma once

#include <QWidget>
#include <functional>

#include "desktop/shell/ftp/ftp_upload.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace bovaris {

class TfrmThreadFTPSender : public QWidget, public IFtpSenderView {
 public:
  explicit TfrmThreadFTPSender(QWidget* aParent = nullptr);
  void Setup();
  void SetMainThread(TThreadBackupFTP* aThread) { fSenderThread = aThread; }
  void btnAbandonClick();

  // The main window's status bar panel 1, and the program's warning box
  // (shown at the end when some archive could not be sent).
  std::function<void(const std::string&)> OnStatusText;
  std::function<void(const std::string&)> OnWarning;

  void SignalStart() override;
  void ShowProgress() override;
  void SetMesajCaption(const std::string& aText) override;
  void SetProgresValues(std::int64_t aMin, std::int64_t aMax, std::int64_t aValue) override;
  void CloseProgress() override;
  void SignalError(const std::string& aText) override;
  void SignalFinish() override;

  QLabel* lMesaj() const { return flMesaj; }
  QProgressBar* gMain() const { return fgMain; }

 private:
  QProgressBar* fgMain;
  QLabel* flMesaj;
  QPushButton* fbtnAbandon;
  TThreadBackupFTP* fSenderThread = nullptr;
  std::vector<std::string> fErrors;
};

}  // namespace bovaris
