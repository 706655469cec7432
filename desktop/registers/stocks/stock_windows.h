// The windows of the stock documents: one list window and four dialogs
// (receipt header, receipt position, inventory header, inventory position),
// each shaped by the family descriptor it is given.
#pragma once

#include <QTimer>
#include <memory>

#include "desktop/registers/stocks/stock_document_module.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/frm_master.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace bovaris {

class TDBEdit;
class TDBMemo;
class TnorvaDateEdit;

class TfrmStockDocuments : public TfrmMasterBovaris, public IStockDocumentDialogs {
  Q_OBJECT
 public:
  explicit TfrmStockDocuments(const TStockFamilyDescriptor& aFamily);
  ~TfrmStockDocuments() override;

  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;

  int EditHeader(bool aInsert, int aID) override;
  int EditItem(bool aInsert, int aID, int aParentID) override;

  TdmStockDocuments& Module() { return *fModule; }
  TStockDocumentCommands& Commands() { return *fCommands; }

  TnorvaDateEdit* deBegin = nullptr;
  TnorvaDateEdit* deEnd = nullptr;
  QTableWidget* gridDocuments = nullptr;
  QTableWidget* gridItems = nullptr;
  QLabel* lPosition = nullptr;
  QLabel* lItemPosition = nullptr;
  QLabel* lDetails = nullptr;
  QLabel* lTotals = nullptr;
  QWidget* pButtons = nullptr;  // the panel of the document buttons
  QLabel* lBlocked = nullptr;
  QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnReopen = nullptr,
              *btnClose = nullptr, *btnReport = nullptr;
  QPushButton *btnItemAdd = nullptr, *btnItemEdit = nullptr, *btnItemDelete = nullptr;

 private:
  void ShowDocuments();
  void ShowItems();
  void FollowState();
  void Run(bool (TStockDocumentCommands::*aCommand)());
  const TStockFamilyDescriptor& fFamily;
  std::unique_ptr<TdmStockDocuments> fModule;
  std::unique_ptr<TStockDocumentCommands> fCommands;
  bool fFilling = false;
};

// Receipt header: invoice number, date and supplier.
class TfrmStockReceiptModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmStockReceiptModify(const TStockFamilyDescriptor& aFamily, QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool NeedToSave() override;

  TDBEdit* edNumar = nullptr;
  TnorvaDateEdit* deData = nullptr;
  QComboBox* cbFurnizor = nullptr;
  QPushButton* btnAddFurnizor = nullptr;

 private:
  void FillSuppliers();
  void ApplyControls();
  const TStockFamilyDescriptor& fFamily;
};

// Exit header: date, number and remark.
class TfrmStockExitModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmStockExitModify(const TStockFamilyDescriptor& aFamily, QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool NeedToSave() override;

  TnorvaDateEdit* deData = nullptr;
  TDBEdit* edNumar = nullptr;
  TDBMemo* memoObservatii = nullptr;

 private:
  void ApplyControls();
  const TStockFamilyDescriptor& fFamily;
};

// Receipt position: the article, quantity, current stock and the family's extras.
class TfrmStockReceiptItemModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  TfrmStockReceiptItemModify(const TStockFamilyDescriptor& aFamily, int aParentID,
                             QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool NeedToSave() override;
  // Reloads the article list (filter and order of the semen dialog).
  void ReloadArticles();

  QComboBox* cbArticle = nullptr;
  TDBEdit* edCantitate = nullptr;
  QLabel* lStoc = nullptr;
  QLineEdit* edFiltru = nullptr;
  QComboBox* cbOrdonare = nullptr;
  QPushButton* btnFiltrare = nullptr;
  TDBEdit* edPret = nullptr;
  TDBEdit* edLot = nullptr;
  QCheckBox* cbFaraRetete = nullptr;
  QPushButton* btnAddArticle = nullptr;
  TnorvaDateEdit* deExpirare = nullptr;
  QTimer tFilter;

 private:
  void ApplyControls();
  void ShowStock();
  const TStockFamilyDescriptor& fFamily;
  int fParentID;
  std::vector<double> fStocks;
  bool fPriceInUse = false;
};

// Inventory header: number, date, notes and the two article lists.
class TfrmStockInventoryModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmStockInventoryModify(const TStockFamilyDescriptor& aFamily, QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Save() override;
  bool NeedToSave() override;

  // Moves the selected entry (or all) to the other side.
  void MoveSelected(bool aToRight);
  void MoveAll(bool aToRight);

  QLabel* lNumar = nullptr;
  QLabel* lData = nullptr;
  QPlainTextEdit* memoInfo = nullptr;
  QListWidget* lbLeft = nullptr;
  QListWidget* lbRight = nullptr;
  QProgressBar* pbProgres = nullptr;
  QPushButton *btnRight = nullptr, *btnLeft = nullptr, *btnAllRight = nullptr, *btnAllLeft = nullptr;

 private:
  const TStockFamilyDescriptor& fFamily;
  int fIDInventar = -1;
  int fNumber = 0;
  TDateTime fDate = 0;
};

// Inventory position: the article (read-only), book and counted quantity.
class TfrmStockInventoryItemModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmStockInventoryItemModify(const TStockFamilyDescriptor& aFamily, QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;

  QLabel* lArticle = nullptr;
  TDBEdit* edScriptic = nullptr;
  TDBEdit* edFaptic = nullptr;
  TDBEdit* edPret = nullptr;

 private:
  const TStockFamilyDescriptor& fFamily;
  bool fPriceInUse = false;
};

// Registers the list windows and dialogs of the stock documents.
void RegisterStockWindows();

}  // namespace bovaris
