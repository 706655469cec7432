// Entry documents: supplier receipts (with their e-invoice and the
// consumptions made from them) and production entries (the day's milk), with
// their header and line dialogs.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

#include "desktop/management/documents/document_window.h"
#include "desktop/management/lists/selection_frames.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

// ---------------------------------------------------------------- dialogs

class TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify : public TfrmHBDB_CustomDocumentModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify(QWidget* aParent = nullptr);
  QComboBox* cbEXT_DOC_TYPEOF;
  TfrmBovarisSelectFurnizor* frmBovarisSelectSupplier;
  QPushButton* bbtnAddSupplier;
  TnorvaDateEdit* edEXT_DOC_DATE;
  TDBEdit* edEXT_DOC_SERIE;
  TDBEdit* edEXT_DOC_NUMBER;
  // The button next to the supplier: a new supplier chosen at once.
  void AddSupplierClicked();

 protected:
  void InternalSetup() override;
  void InitNewRecord() override;
  void InitEditRecord() override;
  bool Validate() override;
  void BeforeSave() override;
};

class TfrmHBDB_INTRARI_PRODUCTIE_Modify : public TfrmHBDB_CustomDocumentModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_INTRARI_PRODUCTIE_Modify(QWidget* aParent = nullptr);

 protected:
  void InitNewRecord() override;
  void BeforeSave() override;
};

// A line of an entry: the product, and the acquisition VAT of its sale VAT.
class TfrmHBDB_INTRARI_ITEMS_Modify : public TfrmHBDB_CustomProductModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_INTRARI_ITEMS_Modify(QWidget* aParent = nullptr);

 protected:
  bool Validate() override;
  void BeforeSave() override;
  TDBEdit* AddNumberEdit(const char* aLabel, const char* aField, const char* aName, QLabel** aLabelOut = nullptr);
};

class TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify : public TfrmHBDB_INTRARI_ITEMS_Modify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify(QWidget* aParent = nullptr);
  TDBEdit* edQTY_SCRIPTIC;
  TDBEdit* edACQ_PRICE_NO_VAT;
  QLabel* labelQTY_FAPTIC;
  TDBEdit* edQTY_FAPTIC;
  QCheckBox* ckDIFF;
  QCheckBox* ckIS_FREE;
  QCheckBox* ckCOTA_ACQ;
  TfrmBovarisSelectVAT* frmBovarisSelectVAT;

 protected:
  void InternalSetup() override;
  void InitEditRecord() override;
  void InternalSetInterface() override;
  bool Validate() override;
  void BeforeSave() override;
};

class TfrmHBDB_INTRARI_PRODUCTIE_ITEMS_Modify : public TfrmHBDB_INTRARI_ITEMS_Modify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_INTRARI_PRODUCTIE_ITEMS_Modify(QWidget* aParent = nullptr);
  TDBEdit* edQTY_SCRIPTIC;
  TDBEdit* edACQ_PRICE_NO_VAT;

 protected:
  void InitNewRecord() override;
  bool Validate() override;
  void BeforeSave() override;
};

// ------------------------------------------------------------------ lists

// The receipts' calculated texts of the supplier's and the internal document.
void AddEntryInfoFields(TXDataset& aMain);
void CalcEntryInfoFields(TNativeDataSet& aDataSet);

class TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI : public TfrmHBDB_Document {
  Q_OBJECT
 public:
  explicit TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI(QWidget* aParent = nullptr);
  // The header grid's commands.
  void AddIesireConsumClicked(bool aRemainingOnly);
  void ShowPDFClicked();

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  std::unique_ptr<TfrmHBDB_CustomItemModify> CreateModifyItemForm() override;
  void SetSQLQuery() override;
  void SetSQLQueryItems() override;
  void CalcFields(TNativeDataSet& aDataSet) override;
};

class TfrmHBDB_INTRARI_PRODUCTIE : public TfrmHBDB_Document {
  Q_OBJECT
 public:
  explicit TfrmHBDB_INTRARI_PRODUCTIE(QWidget* aParent = nullptr);
  // "Adauga productie lapte Azi" (0), "Ieri" (-1), "Alaltaieri" (-2).
  void AddProductieLapte(int aDayOffset, TDateTime aToday = Today());

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  std::unique_ptr<TfrmHBDB_CustomItemModify> CreateModifyItemForm() override;
  void SetSQLQuery() override;
  void SetSQLQueryItems() override;
};

// The lines of an entry (both lists).
void SetEntryItemsQuery(TfrmHBDB_Document& aWindow, TXDataset& aItems, int aRecordID);

}  // namespace bovaris
