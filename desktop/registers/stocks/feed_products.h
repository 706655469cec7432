// Feed products with their stock and recipes: the headless list module and
// commands (TdmProduseFuraje, TFeedProductCommands), the list window
// TfrmProduseFuraje and the product and ingredient dialogs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/frm_master.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace bovaris {

class TDBEdit;

struct TFeedProductRow {
  int id = 0;
  std::string cod, denumire, otherInfo, unitate;
  double ratie = 0;
  int stocWarning = 0, stocOptim = 0;
  bool active = true;
  int idReteta = 0;
  bool published = false;
  double unitWeight = 0;
  double stoc = 0;
};

struct TRecipeItemRow {
  int id = 0;
  std::string produs;
  double qty = 0;
};

// Selection of the list: 0 all, 1 active, 2 inactive.
class TdmProduseFuraje {
 public:
  explicit TdmProduseFuraje(TIB_Connection& aConnection);
  ~TdmProduseFuraje();

  void OpenRefresh(int aActive, int aLocateID);
  void Refresh(int aLocateID) { OpenRefresh(fActive, aLocateID); }
  void OpenRefreshItems();
  void SetCurrent(int aIndex);
  void SetCurrentItem(int aIndex);

  const std::vector<TFeedProductRow>& Rows() const { return fRows; }
  const std::vector<TRecipeItemRow>& Items() const { return fItems; }
  int CurrentIndex() const { return fCurrent; }
  int CurrentItemIndex() const { return fCurrentItem; }
  const TFeedProductRow* Current() const {
    return fCurrent >= 0 ? &fRows[static_cast<std::size_t>(fCurrent)] : nullptr;
  }

  int GetID() const { return Current() ? Current()->id : -1; }
  int GetIDITEM() const;
  int GetIDRETETA() const { return Current() && Current()->idReteta > 0 ? Current()->idReteta : -1; }
  // The stock as a whole number (below 1 counts as none).
  int GetStoc() const { return Current() ? static_cast<int>(Current()->stoc) : 0; }
  bool IsActiv() const { return Current() && Current()->active; }
  bool IsReteta() const { return GetIDRETETA() > 0; }
  bool IsRetetaValidata() const { return Current() && Current()->published; }
  std::string GetStergereCaption() const;
  // Weight in kg of one unit of the current recipe.
  double GreutateReteta();

 private:
  TIB_Transaction fRead;
  std::vector<TFeedProductRow> fRows;
  std::vector<TRecipeItemRow> fItems;
  int fCurrent = -1, fCurrentItem = -1, fActive = 0;
};

class IFeedProductDialogs {
 public:
  virtual ~IFeedProductDialogs() = default;
  // Each answers the saved row's ID, or -1.
  virtual int EditProduct(bool aInsert, int aID) = 0;
  virtual int EditIngredient(bool aInsert, int aID, int aIDReteta) = 0;
};

// The list window's commands; rights: role below 4 adds and changes
// (recipes and the stock recompute included), below 3 inactivates, deletes
// and reactivates; the service login all. Each answers whether data changed.
class TFeedProductCommands {
 public:
  TFeedProductCommands(TdmProduseFuraje& aModule, IFeedProductDialogs& aDialogs);
  bool Add();
  bool Edit();
  bool Sterge();
  bool Reactivare();
  bool TransformaInReteta();
  bool StergeReteta();
  bool RecalculareStoc();
  bool ItemAdd();
  bool ItemEdit();
  bool ItemDelete();
  // "Valideaza Reteta" / "Invalideaza Reteta".
  bool ValidareInvalidare();

 private:
  bool RecipeEditable();
  TdmProduseFuraje& fModule;
  IFeedProductDialogs& fDialogs;
};

class TfrmProduseFuraje : public TfrmMasterBovaris, public IFeedProductDialogs {
  Q_OBJECT
 public:
  TfrmProduseFuraje();
  ~TfrmProduseFuraje() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  int EditProduct(bool aInsert, int aID) override;
  int EditIngredient(bool aInsert, int aID, int aIDReteta) override;

  TdmProduseFuraje& Module() { return *fModule; }

  QTableWidget* gridProduse = nullptr;
  QTableWidget* gridReteta = nullptr;
  QWidget* pReteta = nullptr;
  QLabel* lReteta = nullptr;
  QLabel* lPosition = nullptr;
  QRadioButton *rbToate = nullptr, *rbActive = nullptr, *rbInactive = nullptr;
  QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnReactivare = nullptr,
              *btnTransforma = nullptr, *btnStergeReteta = nullptr, *btnRecalculare = nullptr,
              *btnFisaDepozit = nullptr, *btnRaportStoc = nullptr;
  QPushButton *btnItemAdd = nullptr, *btnItemEdit = nullptr, *btnItemDelete = nullptr,
              *btnValideaza = nullptr, *btnRaportReteta = nullptr;

 private:
  int Selection() const;
  void Run(bool (TFeedProductCommands::*aCommand)());
  void ShowProducts();
  void SetInterface();
  std::unique_ptr<TdmProduseFuraje> fModule;
  std::unique_ptr<TFeedProductCommands> fCommands;
  bool fFilling = false;
};

class TfrmProduseFurajeModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmProduseFurajeModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool NeedToSave() override;

  TDBEdit *edNume = nullptr, *edCod = nullptr, *edAlteInformatii = nullptr, *edRatie = nullptr,
          *edStocAtentionare = nullptr, *edStocOptim = nullptr;
  QComboBox* cbUnitate = nullptr;
  QPushButton* btnAddUnitate = nullptr;

 private:
  void FillUnits(int aSelect);
  void ApplyControls();
};

class TfrmRetetaProdusModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmRetetaProdusModify(QWidget* aParent = nullptr);
  void SetupRETETA(int aIDReteta) { fIDReteta = aIDReteta; }
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool NeedToSave() override;

  QComboBox* cbProdus = nullptr;
  TDBEdit* edCantitate = nullptr;

 private:
  void ApplyControls();
  int fIDReteta = -1;
};

// Registers the products window and its dialogs (also for the quick-add
// opener of feed products).
void RegisterFeedProductWindows();

}  // namespace bovaris
