// Animal groups: location and manual feeding groups hold the animals that
// point to them; a dynamic feeding group holds the active animals that meet
// all of its conditions. The data module reads the groups, the current
// group's conditions and its animals; the list window, the group dialog and
// the condition dialog sit over it.
#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/frm_master.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace bovaris {

class TDBEdit;
class TDBGrid;
class TDataSource;

inline constexpr const char* kIntroduceDenumirea = "Introduceti Denumirea!";
inline constexpr const char* kSelectatiTipulDeLot = "Selectati tipul de lot!";
inline constexpr const char* kInvalidLot = "Invalid lot!";
inline constexpr const char* kNuSaPututIdentifica = "Nu s-a putut identifica acest cod!";

// The operator combo lists the codes 1, 4, 2, 5, 3: a list position and its
// code, each way (-1 / 0 for anything else).
int OperatorCodeByPosition(int aPosition);
int PositionByOperatorCode(int aCode);
// "Animale Asociate (%D)".
std::string AnimaleAsociateCaption(int aCount);

class TdmLoturiAnimale {
 public:
  TdmLoturiAnimale();
  ~TdmLoturiAnimale();

  // Reopens the list when aForceOpen, else refreshes it; aIDLOCATE below 1
  // reloads the current group's conditions and animals, otherwise locates
  // that group (which reloads them).
  void OpenRefresh(bool aForceOpen, int aIDLOCATE);
  void OpenRefreshConditions();
  void OpenRefreshAnimaleAsociate();
  // IDs of the current rows, -1 when closed or empty.
  int GetID();
  int GetIDANIMAL_ASOCIAT();
  int GetIDCONDITION();
  // The current group is a dynamic feeding group.
  bool IsLotDinamic();
  int AnimaleAsociateCount();

  // Called after the current group changed and its rows were reloaded.
  std::function<void()> OnGroupChanged;

  TIB_Transaction trRead;
  TIB_Query qMain;
  TIB_Query qGetConditions;
  TIB_Query qGetAnimaleAsociate;

 private:
  void AfterScroll();
  int fListener = 0;
  bool fReloading = false;
};

// Group edit dialog: "Denumire" and "Tip Lot".
class TfrmLoturiAnimaleModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmLoturiAnimaleModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  // Remembers the kind, then Setup in insert state.
  void SetupInsert(int aTYPEOF);
  bool Validate() override;
  bool Save() override;

  TDBEdit* edNume = nullptr;
  QComboBox* cbTypeOf = nullptr;
  int fTYPEOF = 0;

 private:
  void ShowTypeOf();
  void TypeOfChosen(int aIndex);
};

// Lays out the value panels of the condition dialog: the listed panels, in
// list order, shown one under the other; the others hidden.
class TPanelUtilityManager {
 public:
  void Setup(QWidget* aMasterPanel);
  void Clear() { fInternalLIST.clear(); }
  void AddPanel(QWidget* aWorkPanel);
  // Returns the height the shown panels take.
  int OrderPanels();
  const std::vector<std::string>& Panels() const { return fInternalLIST; }

 private:
  QPointer<QWidget> fMasterPanel;
  std::vector<std::string> fInternalLIST;
  int fMASTER_HEIGHT = 0;
};
// The process-wide manager, created on first use.
TPanelUtilityManager& PanelUtilityManager();

// Condition dialog: "Tip Conditie" and the value panels of its kind.
class TfrmLA_ConditionModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmLA_ConditionModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  // The group of the new condition, then Setup in insert state; a group of 0
  // or below raises "Invalid lot!".
  void SetupInsert(int aIDLOT);
  bool Save() override;

  // The row's kind and the three controls (the operator as its code, the
  // category 1 to 4).
  int CONDITION_TYPEOF() const;
  void SetCONDITION_TYPEOF(int aValue);
  int ITEM_OPERATOR() const;
  void SetITEM_OPERATOR(int aCode);
  int VALUE_INTEGER() const;
  void SetVALUE_INTEGER(int aValue);
  int ANIMALE_TYPEOF() const;
  void SetANIMALE_TYPEOF(int aValue);

  QComboBox* cbTypeOf = nullptr;
  QWidget* pValues = nullptr;
  QFrame* pITEM_OPERATOR = nullptr;
  QFrame* pVALUE_INTEGER = nullptr;
  QFrame* pAnimaleTYPEOF = nullptr;
  QComboBox* cbOperator = nullptr;
  QSpinBox* seValue = nullptr;
  QComboBox* cbAnimaleTYPEOF = nullptr;
  int fIDLOT = -1;

 private:
  void LayoutPanels();
  void TypeOfChosen(int aIndex);
};

// The groups list window.
class TfrmLoturiAnimale : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmLoturiAnimale();
  ~TfrmLoturiAnimale() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  void SetRecCount();
  // The conditions panel only for a dynamic group.
  void SetInterface();
  TdmLoturiAnimale& Module() { return *dm; }

  void sbtnAdaugaClick();
  void sbtnModificaClick();
  void sbtnStergeClick();
  void sbtnAddConditionClick();
  void sbtnEditConditionClick();
  void sbtnDeleteConditionClick();
  void AnimalDoubleClick();

  std::unique_ptr<TdmLoturiAnimale> dm;
  TDataSource* dsMain = nullptr;
  TDataSource* dsConditions = nullptr;
  TDataSource* dsAnimale = nullptr;
  TDBGrid* ibgMain = nullptr;
  TDBGrid* ibgConditions = nullptr;
  TDBGrid* ibgAnimale = nullptr;
  QToolButton* sbtnAdauga = nullptr;
  QToolButton* sbtnModifica = nullptr;
  QToolButton* sbtnSterge = nullptr;
  QToolButton* sbtnAddCondition = nullptr;
  QToolButton* sbtnEditCondition = nullptr;
  QToolButton* sbtnDeleteCondition = nullptr;
  QFrame* pConditions = nullptr;
  QLabel* lDenumire = nullptr;
  QLabel* lTipLot = nullptr;
  QLabel* lAnimaleAsociate = nullptr;
  QLabel* lRecCount = nullptr;
};

}  // namespace bovaris
