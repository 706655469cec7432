// The backup windows: the manual backup dialog TfrmBackUp and the automatic
// backup's corner window TfrmAutomaticBackup, thin layers over backup.h.
#pragma once

#include <QDialog>
#include <functional>

#include "desktop/shell/backup/backup.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;

namespace bovaris {

// Runs the closure on the object's thread: at once when already there, else
// queued without waiting (dropped when the object is gone by then).
void RunOnObjectThread(QObject* aObject, const std::function<void()>& aClosure);

class TfrmBackUp : public QDialog, private IBackupMemo {
 public:
  // The connection and the backup folder (with a trailing "/") of the options.
  TfrmBackUp(TDatabaseConnectionInfo aConnection, std::string aBackupFolder, QWidget* aParent = nullptr);

  // Called with the text of an error or of the success (message boxes of the program).
  std::function<void(const std::string&)> OnError;
  std::function<void(const std::string&)> OnInfo;

  void rbManualClick();
  void fisBackupChange();
  void btnBackupClick();
  QLineEdit* fisBackup() const { return ffisBackup; }
  QRadioButton* rbManual() const { return frbManual; }
  QPlainTextEdit* mResult() const { return fmResult; }
  QCheckBox* ckVerbose() const { return fckVerbose; }
  const TManualBackupResult& LastResult() const { return fLast; }

 private:
  void Clear() override;
  void AddLine(const std::string& aText) override;
  void AppendToLastLine(const std::string& aText) override;
  void ProcessMessages() override;

  TDatabaseConnectionInfo fConnection;
  std::string fBackupFolder;
  QLabel* flabelInfoMain;
  QRadioButton* frbAutomat;
  QRadioButton* frbManual;
  QLabel* flabelPath;
  QLineEdit* ffisBackup;
  QCheckBox* fckVerbose;
  QLabel* flabelStare;
  QPlainTextEdit* fmResult;
  QPushButton* fbtnBackup;
  QPushButton* fbtnIesire;
  TManualBackupResult fLast;
};

// The corner window of the automatic backup; also the thread's view. The
// calls of the thread reach the window on its own thread.
class TfrmAutomaticBackup : public QWidget, public IAutomaticBackupView {
 public:
  explicit TfrmAutomaticBackup(QWidget* aParent = nullptr);
  void Setup(const std::string& aLanguage = "RO");
  void SetMainThread(TThreadAutomaticBackup* aThread) { fSenderThread = aThread; }
  void btnIesireClick();

  // The main window's side: status bar panel 1 and the FTP timer.
  std::function<void(const std::string&)> OnStatusText;
  std::function<void()> OnFinish;

  void ShowProgress() override;
  void SignalProgress() override;
  void SignalZip() override;
  void SignalInsertDatabase() override;
  void CloseProgress() override;
  void SignalFinish() override;

  QLabel* lOperatiune() const { return flOperatiune; }
  QLabel* lProgress() const { return flProgress; }

 private:
  QLabel* flOperatiune;
  QLabel* flProgress;
  QPushButton* fbtnIesire;
  TThreadAutomaticBackup* fSenderThread = nullptr;
};

}  // namespace bovaris
