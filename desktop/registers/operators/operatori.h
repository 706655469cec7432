// Authorized operators: the list (soft delete; reactivation only after 45
// whole days; every command for the role "Administrator - Manager" alone),
// the operator dialog (passwords stored as the digest the login compares,
// never shown or read back) and the owners an operator may see.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

#include "desktop/registers/nomenclatures/nomenclature_dialog.h"
#include "desktop/registers/nomenclatures/nomenclature_window.h"

namespace bovaris {

TNomenclatureDef OperatoriDef();
// The user name of this installation's cloud account (its operator keeps
// its e-mail).
std::string CloudAccountUserName();
// Another operator than aOwnID has the authorization code, without regard to
// case (the duplicate check on the query layer's read transaction).
bool ExistsCodAutorizare(const std::string& aCod, int aOwnID);

class TdmOperatoriMaster : public TdmNomenclature {
 public:
  TdmOperatoriMaster();
  // True when more than 45 whole days lie between aToday and the current
  // operator's inactivation day (given in aDataStergere, without its time).
  bool IsReactivare(TDateTime& aDataStergere, TDateTime aToday = 0);
  // Refuses an operator inactivated 45 days ago or less.
  bool Reactivate() override;
  // The owners the current operator may see.
  TIB_Query& qGetOperatoriProprietari() { return fOwners; }
  void OpenRefreshProprietari();

 private:
  TIB_Transaction fOwnersRead;
  TIB_Query fOwners;
};

class TfrmOperatoriMaster : public TfrmNomenclature {
  Q_OBJECT
 public:
  TfrmOperatoriMaster();
  ~TfrmOperatoriMaster() override;
  void HideNoRightPages() override;
  TdmOperatoriMaster& Operatori() { return static_cast<TdmOperatoriMaster&>(Module()); }
  // The owners grid and its button only for an operator restricted to them.
  void SetInterfaceByOperator();

  TDBGrid* ibgProprietari = nullptr;
  QPushButton* bbtnProprietari = nullptr;

 private:
  TDataSource* fOwnersSource = nullptr;
};

class TfrmOperatorModify : public TfrmNomenclatureModify {
  Q_OBJECT
 public:
  explicit TfrmOperatorModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  // A typed password alone needs saving too.
  bool NeedToSave() override;

  QComboBox* cbRole = nullptr;
  QLineEdit* edParola = nullptr;
  QLineEdit* edRepetareParola = nullptr;
};

class TfrmOperatoriProprietariModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmOperatoriProprietariModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool NeedToSave() override { return true; }
  bool Save() override;
  // ">" / "<": the selected owner; ">>" / "<<": all.
  void MoveSelected(bool aInclude);
  void MoveAll(bool aInclude);

  QListWidget* lbNeinclusi = nullptr;
  QListWidget* lbInclusi = nullptr;
  QProgressBar* pbProgres = nullptr;
  int fIDOPERATOR = -1;
};

}  // namespace bovaris
