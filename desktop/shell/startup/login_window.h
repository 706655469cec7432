// The splash window of the start-up and the login window.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "desktop/shell/startup/login_logic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace bovaris {

class TfrmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmSplash(QWidget* aParent = nullptr);
  QProgressBar* pbMain() const { return fProgress; }
  // One progress run: aSteps steps of aWaitMs each, processing events between.
  void ProgressRun(int aSteps = 25, int aWaitMs = 5);

 private:
  QProgressBar* fProgress = nullptr;
};

// What the login window decides with; the tests and the program fill it.
struct TLoginServices {
  std::vector<TLoginOperator> operators;
  std::string vendorFolder;  // folder of "Vendor.kpe" (the executable's)
  TVendorFileCoding vendorCoding;
  std::function<TDateTime()> now;
  std::string language = "RO";
  // Shows the texts of failed logins (warning for a wrong password and the
  // service login, error for an unknown operator).
  std::function<void(const std::string&)> showWarning;
  std::function<void(const std::string&)> showError;
  // The stored user name of this instance ("Login" section, "UserName").
  std::function<std::string()> readStoredUserName;
  std::function<void(const std::string&)> storeUserName;
};

class TfrmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogin(TLoginServices aServices, QWidget* aParent = nullptr);
  // Captions in the current language.
  void Setup();

  QComboBox* cbUser() const { return fUser; }
  QLineEdit* edPassword() const { return fPassword; }
  QPushButton* btnOk() const { return fOk; }
  QPushButton* btnAbort() const { return fAbort; }
  void btnOkClick();

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;
  void done(int aResult) override;

 private:
  TLoginServices fServices;
  QLabel* fUserLabel = nullptr;
  QLabel* fPasswordLabel = nullptr;
  QComboBox* fUser = nullptr;
  QLineEdit* fPassword = nullptr;
  QPushButton* fOk = nullptr;
  QPushButton* fAbort = nullptr;
};

// The first operator of a database that has none (role 1).
class TfrmFirstOperator : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFirstOperator(std::function<std::string(const TFirstOperator&)> aSave,
                             QWidget* aParent = nullptr);
  TFirstOperator Values() const;
  QLineEdit* Field(const char* aName) const;
  // Checks, saves through the callback; the dialog closes only when saved.
  void Save();
  const std::string& LastMessage() const { return fLastMessage; }

 private:
  std::function<std::string(const TFirstOperator&)> fSave;
  std::string fLastMessage;
};

}  // namespace bovaris
