// TfrmMain: the updater's wizard. Four pages: the database to upgrade, its
// version, the log of the upgrade, and the result. The work is TdmMain's.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace bovaris {

class TdmMain;

// What differs between the updater editions in the wizard: the version the
// chain reaches, the sequence that runs, where its result code lives and
// which codes are failures.
struct TWizardEdition {
  int targetVersion = 0;
  std::function<void()> performSafeUpgrade;
  std::function<int&()> errorCode;
  int successCode = 0;
  std::vector<int> failureCodes;
};

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  enum TPage { pStep1 = 0, pStep2 = 1, pStep3 = 2, pStep4 = 3 };

  explicit TfrmMain(TdmMain& aMain, QWidget* aParent = nullptr);
  TfrmMain(TdmMain& aMain, TWizardEdition aEdition, QWidget* aParent = nullptr);

  // How an error reaches the user (the standard error box by default).
  std::function<void(const std::string&)> showError;
  // The file chosen by the browse button and by "Save Log" (file dialogs by
  // default); an empty text cancels.
  std::function<std::string()> chooseDatabase;
  std::function<std::string()> chooseLogFile;

  int verSelected = 0;
  int verUpgrade = 0;

  // The server field; blank stands for the embedded engine.
  std::string GetServerName() const;
  std::string GetDatabaseName() const;
  std::string GetFullDatabasePath() const;
  void EnableButtons(bool aValue);
  int CurrentPage() const;

  QStackedWidget* pcMain = nullptr;
  QWidget* pStep3Panel = nullptr;
  QWidget* pInfoMasterUpgrade = nullptr;
  QLineEdit* edDB_USER = nullptr;
  QLineEdit* edDB_PASS = nullptr;
  QLineEdit* edDB_SERVER = nullptr;
  QLineEdit* edDB_DATABASE = nullptr;
  QToolButton* btnBrowseDatabase = nullptr;
  QLabel* lDatabaseSelected = nullptr;
  QLabel* lCurentVersion = nullptr;
  QLabel* lUpgradeVersion = nullptr;
  QLabel* lUpdateNeed = nullptr;
  QLabel* lStatus = nullptr;
  QPlainTextEdit* mDebug = nullptr;
  QPushButton* btnSaveLog = nullptr;
  QLabel* lStatusUpdate = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnFwd = nullptr;
  QPushButton* btnExit = nullptr;

 private:
  void btnFwdClick();
  void btnBackClick();
  void pcMainPageChanged(int aPage);
  void edDB_DATABASEChange();
  void edDB_DATABASEButtonClick();
  void btnSaveLogClick();
  void SequenceEnded(int aCode);
  // Runs an action; an error goes to showError.
  bool Guarded(const std::function<void()>& aAction);
  void ShowPage(int aPage);

  TdmMain& fMain;
  TWizardEdition fEdition;
};

}  // namespace bovaris
