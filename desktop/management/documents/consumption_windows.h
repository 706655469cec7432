// Consumption exits (milk to calves and employees among them), the small
// dialogs of a milk quantity and of a consumption made from a receipt, and
// the read-only list of closed receipts whose services are not all consumed.
#pragma once

#include <QDoubleSpinBox>
#include <functional>

#include "desktop/management/documents/document_window.h"
#include "desktop/management/lists/hbdb_info.h"
#include "desktop/management/products/mg_product.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

class TfrmHBDB_IESIRI_CONSUMURI_Modify : public TfrmHBDB_CustomDocumentModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_IESIRI_CONSUMURI_Modify(QWidget* aParent = nullptr);

 protected:
  void InitNewRecord() override;
};

class TfrmHBDB_IESIRI_ITEMS_Modify : public TfrmHBDB_CustomProductModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_IESIRI_ITEMS_Modify(QWidget* aParent = nullptr);
  TDBEdit* edQTY;

 protected:
  bool Validate() override;
  void BeforeSave() override;
};

class TfrmHBDB_IESIRI_CONSUMURI_ITEM_Modify : public TfrmHBDB_IESIRI_ITEMS_Modify {
  Q_OBJECT
 public:
  using TfrmHBDB_IESIRI_ITEMS_Modify::TfrmHBDB_IESIRI_ITEMS_Modify;
};

// "Cantitate Lapte": a positive quantity, read by the caller after OK.
class TfrmHBDB_InputLapte_QTY : public TfrmHBDB_InputData {
  Q_OBJECT
 public:
  explicit TfrmHBDB_InputLapte_QTY(QWidget* aParent = nullptr);
  QDoubleSpinBox* edQTY_FAPTIC;

 protected:
  bool Validate() override;
};

// "Consum la Receptie": the kind and the date of a consumption from a receipt.
class TfrmHBDB_IesireConsumReceptieModify : public TfrmHBDB_NonAwareModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_IesireConsumReceptieModify(QWidget* aParent = nullptr);
  ~TfrmHBDB_IesireConsumReceptieModify() override;
  void SetupIDDOCUMENT_TYPEOF(int aID);
  int GetIDDOCUMENT_TYPEOF();
  TDateTime GetDOCUMENT_DATE();

  TfrmBovarisSelectDOCUMENT_TYPEOF* frmBovarisSelectDOCUMENT_TYPEOF;
  TnorvaDateEdit* edINT_DOC_DATE;

 private:
  // One row standing in for the dialog's in-memory table (read, never written back).
  std::unique_ptr<TXDataset> qLocal;
  TDataSource* dsLocal;
};

class TfrmHBDB_IESIRI_CONSUMURI : public TfrmHBDB_Document {
  Q_OBJECT
 public:
  explicit TfrmHBDB_IESIRI_CONSUMURI(QWidget* aParent = nullptr);
  // Milk to calves (kind 17) or employees (kind 16), today plus the offset.
  void AddConsumLapte(int aKind, int aDayOffset, TDateTime aToday = Today());

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  std::unique_ptr<TfrmHBDB_CustomItemModify> CreateModifyItemForm() override;
  void SetSQLQuery() override;
  void SetSQLQueryItems() override;
};

class TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED : public TfrmHBDB_Document {
  Q_OBJECT
 public:
  explicit TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED(QWidget* aParent = nullptr);
  void AddIesireConsumClicked(bool aRemainingOnly);

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override { return nullptr; }
  std::unique_ptr<TfrmHBDB_CustomItemModify> CreateModifyItemForm() override { return nullptr; }
  void SetSQLQuery() override;
  void SetSQLQueryItems() override;
  void CalcFields(TNativeDataSet& aDataSet) override;
  void SetupWindow() override;
};

// The milk commands of the production and consumption lists: the milk
// product (and, for production, its price) must be set in the options; the
// quantity is asked; the server makes the document, which becomes current.
void AddMilkDocument(TfrmHBDB_Document* aWindow, int aDayOffset, TDateTime aToday,
                     const std::function<int(TDateTime, double)>& aServer, bool aNeedsPrice);

}  // namespace bovaris
