// The operator identification dialog (who the data entered from now on
// belong to), the owner's billing details and the program user's password
// change.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

#include "desktop/shell/framework/frm_custom_modify.h"

namespace bovaris {

class TIB_Connection;

class TfrmAutentificareOperator : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAutentificareOperator(QWidget* aParent = nullptr);
  // Reopens the active operators and chooses the session's current one.
  void Setup();
  void btnOkClick();

  QComboBox* cbOperator = nullptr;
  QLabel* lOperatorAutorizat = nullptr;
  QLabel* labelInfoMain = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnAbort = nullptr;
};

class TfrmProprietariDetailsModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmProprietariDetailsModify(QWidget* aParent = nullptr);
  // aID: the owner's ID. Without a details row the owner gets a new one.
  void Setup(int aTypeOf, int aID) override;
  bool Save() override;
  void ckIsPFClick();

  QCheckBox* ckIsPF = nullptr;
  QWidget* pPersoanaFizica = nullptr;
  QWidget* pPersoanaJuridica = nullptr;
};

// The program user's password (USERS_OPTIONS kind 5): the stored verifier,
// the checks of a change and its save as a new salted verifier.
class TModifyPasswordLogic {
 public:
  explicit TModifyPasswordLogic(TIB_Connection& aConnection) : fConnection(aConnection) {}
  // The stored verifier of the user; nothing when the user has no row.
  std::optional<std::string> LoadStored(int aIDUser);
  // The first failed check's warning, empty when the change may be saved.
  std::string Validate(const std::optional<std::string>& aStored, const std::string& aOld,
                       const std::string& aNew, const std::string& aConfirm) const;
  // Raises "Nu sa putut localiza Operatorul in baza de date!" without a row.
  void Save(int aIDUser, const std::string& aNew);

 private:
  TIB_Connection& fConnection;
};

class TfrmModifyPassword : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmModifyPassword(QWidget* aParent = nullptr);
  void sbtnSaveClick();

  QLineEdit* edOldPass = nullptr;
  QLineEdit* edField1 = nullptr;
  QLineEdit* edField2 = nullptr;

 private:
  std::optional<std::string> fOldPass;
};

}  // namespace bovaris
