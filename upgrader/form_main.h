// TfrmMain: the program upgrader's window. One frame per update target, the
// buttons that check, download and install every target, and the live log.
// The engine's steps run on a worker thread, so the window keeps answering
// while a download or the wait for the download lock lasts.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace bovaris {

class TUpdateManager;
class TLOG_LIVE_VIEW;

// Installing replaces the programs and restarts the services: only root or
// the owner of the programs' folder may. An empty text when the user may,
// else the message that refuses.
std::string InstallRefusal(const std::string& aInstallFolder, unsigned aUserId);
std::string InstallRefusal(const std::string& aInstallFolder);

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* aParent = nullptr);
  ~TfrmMain() override;

  // The targets for the programs installed in the application INI's folder.
  void Setup();
  // The same for the programs installed in aInstallFolder.
  void Setup(const std::string& aInstallFolder);
  void EnableButtons(bool aValue);
  // True while an action runs on the worker.
  bool Busy() const { return fBusy; }

  // How a message and an error reach the user (message boxes by default).
  std::function<void(const std::string&)> showMessage;
  std::function<void(const std::string&)> showError;

  TUpdateManager& Manager() { return *fManager; }
  QWidget* pPanelFrames = nullptr;
  QPushButton* bbtnVerificaVersiune = nullptr;
  QPushButton* bbtnDownloadVersiune = nullptr;
  QPushButton* bbtnActualizareVersiune = nullptr;
  QPlainTextEdit* mDebug = nullptr;

 private:
  void FormCreate();
  // Runs aAction on the worker with the buttons disabled; aDone (main
  // thread) follows it; an error goes to showError. Refused while busy.
  void RunAction(std::function<void()> aAction, std::function<void()> aDone = {});
  void bbtnVerificaVersiuneClick();
  void bbtnDownloadVersiuneClick();
  void bbtnActualizareVersiuneClick();

  std::unique_ptr<TUpdateManager> fManager;
  std::unique_ptr<TLOG_LIVE_VIEW> logLIVE_VIEW;
  QVBoxLayout* fFramesLayout = nullptr;
  std::string fInstallFolder;
  std::thread fWorker;
  std::atomic<bool> fBusy{false};
};

}  // namespace bovaris
