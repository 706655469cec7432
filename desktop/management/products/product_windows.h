// The products of the management module: their list, the editor of one
// product over the price model, and the items of inbound e-invoices not yet
// linked to a product (created as products or linked on the farm's server).
#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

#include "core/text/norva_tables.h"
#include "desktop/management/edit/hbdb_modify.h"
#include "desktop/management/lists/hbdb_lists.h"
#include "desktop/management/lists/selection_frames.h"
#include "desktop/management/products/mg_product.h"
#include "desktop/management/products/product_price_model.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

// Declares the windows in which products are listed and edited and in which suppliers' invoice
// items are taken over. The list window supplies its own query and obtains its editor through
// CreateModifyForm, typed as the base modify form. The editor keeps its price model beside the
// price and discount controls and takes part in the base form's set-up, validation and saving by
// overriding its hooks. The supplier window derives from a different base and holds two datasets
// of its own, each with a data source to go with it.
class TfrmHBDB_PRODUSE_Modify : public TfrmHBDB_CustomModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_PRODUSE_Modify(QWidget* aParent = nullptr);
  ~TfrmHBDB_PRODUSE_Modify() override;

  TProductPriceModel prices;
  QWidget* pPRICES_MAIN;
  QWidget* pBASE_INFO;
  QWidget* pOTHER_INFO;
  QComboBox* cbPRICE_TYPEOF;
  QLabel* labelPRICE;
  QDoubleSpinBox* edPRICE;
  QLabel* labelPRICE_RESULT_CAPTION;
  QLabel* labelPRICE_RESULT;
  QComboBox* cbDISCOUNT_TYPEOF;
  QLabel* labelDISCOUNT;
  QDoubleSpinBox* edDISCOUNT;
  QLabel* labelDISCOUNT_RESULT_CAPTION;
  QLabel* labelDISCOUNT_RESULT;
  QLabel* labelD_PRICE;
  QDoubleSpinBox* edD_PRICE;
  QLabel* labelD_PRICE_RESULT_CAPTION;
  QLabel* labelD_PRICE_RESULT;
  TDBEdit* edSKU;
  TDBEdit* edNAME;
  QComboBox* cbPRODUCT_TYPEOF;
  QComboBox* cbPRODUCT_CATEGORY;
  TfrmBovarisSelectUM* frmBovarisSelectUM;
  TfrmBovarisSelectVAT* frmBovarisSelectVAT;
  TDBEdit* edOTHER_INFO;
  TDBEdit* edSTOC_WARNING;
  TDBEdit* edSTOC_OPTIM;
  TfrmBovarisSelectFurnizor* frmBovarisSelectFurnizor;

  // The double click on the managed price's counterpart.
  void labelPRICE_RESULTDblClick();

 protected:
  void InternalSetup() override;
  void AfterInternalSetup() override;
  void InitNewRecord() override;
  void InitEditRecord() override;
  void InternalSetInterface() override;
  bool Validate() override;
  void BeforeSave() override;
  // Qt calls this only for objects on which the form was installed as a filter; returning true
  // stops the event there, false lets it go on to the widget.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void FillCombos();
  void RefreshCaptions();
  void RefreshUnitVisibility();
  void ShowPrices();
  bool fShowing = false;
};

class TfrmHBDB_PRODUSE : public TfrmHBDB_MasterData {
  Q_OBJECT
 public:
  explicit TfrmHBDB_PRODUSE(QWidget* aParent = nullptr);
  QWidget* pRapoarte;
  QPushButton* bbtnFisaDepozit;
  QPushButton* bbtnEvolutieStoc;

 protected:
  // The caller owns the editor and destroys it through the base type.
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  void SetSQLQuery() override;
  void SetupWindow() override;
  void CalcFields(TNativeDataSet& aDataSet) override;
};

class TfrmHBDB_PRODUCTS_SUPPLIERS : public TfrmHBDB_Master {
  Q_OBJECT
 public:
  explicit TfrmHBDB_PRODUCTS_SUPPLIERS(QWidget* aParent = nullptr);
  ~TfrmHBDB_PRODUCTS_SUPPLIERS() override;
  int GetID();
  void Reload();
  // "Adauga Articol ca si Marfa" / "... Servicii".
  void AddProductClicked(TPRODUCT_TYPEOF aType);
  // "Asociaza Articol".
  void AssociateClicked();

  // Hands out a reference without a null check, so call it only once fqMain is set, and don't keep
  // the reference longer than the window.
  TXDataset& qMain() { return *fqMain; }
  TDBGrid* gtvMain;
  TfrmBovarisSelectPRODUCT* frmBovarisSelectPRODUCT;
  QPushButton* bbtnReload;
  QPushButton* bbtnAddMarfa;
  QPushButton* bbtnAddServicii;
  QPushButton* bbtnAssociate;

 protected:
  void SetupWindow() override;

 private:
  // Both datasets belong to the window and are destroyed with its members, before the QWidget base
  // deletes its child widgets.
  std::unique_ptr<TXDataset> fqMain;
  std::unique_ptr<TXDataset> fdxPRODUCT;
  TDataSource* dsMain;
  TDataSource* dsPRODUCT;
};

}  // namespace bovaris
