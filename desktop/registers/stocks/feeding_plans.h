// Feeding plans: the default recipe for every active animal, the recipes of
// the feeding groups, the animals each plan feeds and the validated state of
// the administration (option 20000). Headless module and commands
// (TdmAdministrareFurajare), the window TfrmAdministrareFurajare and the plan
// dialog TfrmAdministrareFurajeModify.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/frm_master.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace bovaris {

struct TFeedingPlanRow {
  int id = 0;
  int idReteta = 0;
  std::string reteta;  // the recipe's product
  std::string lot;     // the group's name
  int idLink = 0;
  int typeofLink = 0;
};

struct TFeedingPlanAnimal {
  int id = 0;
  std::string fullCod;
};

class IFeedingPlanDialogs {
 public:
  virtual ~IFeedingPlanDialogs() = default;
  // The plan dialog; answers the saved plan's ID, or -1.
  virtual int EditPlan(int aID, bool aIsDefault) = 0;
};

class TdmAdministrareFurajare {
 public:
  TdmAdministrareFurajare(TIB_Connection& aConnection, IFeedingPlanDialogs& aDialogs);
  ~TdmAdministrareFurajare();

  // Validated state, default plan, other plans (the first one current).
  void OpenRefresh();
  void SetCurrent(int aIndex);

  bool IsValidated() const { return fValidated; }
  int GetIDDEFAULT() const { return fDefaultID; }
  const std::string& DefaultReteta() const { return fDefaultReteta; }
  const std::vector<TFeedingPlanRow>& Plans() const { return fPlans; }
  const std::vector<TFeedingPlanAnimal>& Animals() const { return fAnimals; }
  int CurrentIndex() const { return fCurrent; }
  int GetID() const { return fCurrent >= 0 ? fPlans[static_cast<std::size_t>(fCurrent)].id : -1; }
  int GetIDLINK() const { return fCurrent >= 0 ? fPlans[static_cast<std::size_t>(fCurrent)].idLink : -1; }

  // What the window may offer now: nothing but (in)validation while
  // validated; role below 4 adds and changes, below 3 deletes; the service
  // login all; (in)validation is a change (role below 4).
  struct TRights {
    bool addDefault = false, deleteDefault = false, add = false, edit = false, remove = false,
         validate = false;
  };
  TRights Rights() const;

  // Commands; each answers whether data changed.
  bool AddDefault();
  bool DeleteDefault();
  bool AddPlan();
  bool EditPlan();
  bool DeletePlan();
  bool ValidareInvalidare();

 private:
  void LoadAnimals();
  TIB_Connection& fConnection;
  IFeedingPlanDialogs& fDialogs;
  TIB_Transaction fRead;
  bool fValidated = false;
  int fDefaultID = -1;
  std::string fDefaultReteta;
  std::vector<TFeedingPlanRow> fPlans;
  std::vector<TFeedingPlanAnimal> fAnimals;
  int fCurrent = -1;
};

class TfrmAdministrareFurajeModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmAdministrareFurajeModify(QWidget* aParent = nullptr);
  // Opens the plan aID (insert state when there is none); aIsDefault 1 for
  // the default plan.
  void SetupPlan(int aID, int aIsDefault);
  bool Validate() override;
  bool Save() override;
  bool NeedToSave() override;

  QComboBox* cbReteta = nullptr;
  QComboBox* cbTip = nullptr;
  QComboBox* cbCategorie = nullptr;
  QWidget* pLink = nullptr;

 private:
  void FillGroups(int aSelect);
  void ApplyControls();
  int fIsDefault = 0;
};

class TfrmAdministrareFurajare : public TfrmMasterBovaris, public IFeedingPlanDialogs {
  Q_OBJECT
 public:
  TfrmAdministrareFurajare();
  ~TfrmAdministrareFurajare() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  int EditPlan(int aID, bool aIsDefault) override;
  TdmAdministrareFurajare& Module() { return *fModule; }

  QLabel *lDefault = nullptr, *lAnimale = nullptr;
  QFrame* pStrip = nullptr;
  QPushButton *btnAddDefault = nullptr, *btnDeleteDefault = nullptr, *btnValidare = nullptr;
  QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;
  QTableWidget *gridPlans = nullptr, *gridAnimale = nullptr;

 private:
  void Run(bool (TdmAdministrareFurajare::*aCommand)());
  void Show();
  std::unique_ptr<TdmAdministrareFurajare> fModule;
  bool fFilling = false;
};

void RegisterFeedingPlanWindows();

}  // namespace bovaris
