// The stock document window of the management module: document headers on
// the left, the current document's lines with its totals on the right, the
// open / closed / computed status with closing and reopening through the
// farm's server, the server's deletion and the checks that keep consumptions
// and the receipts they take from consistent.
#pragma once

#include <QByteArray>
#include <QLabel>
#include <QMenu>

#include "desktop/management/edit/hbdb_modify.h"
#include "desktop/management/lists/filter_frames.h"
#include "desktop/management/lists/hbdb_lists.h"

namespace bovaris {

class TfrmHBDB_Document : public TfrmHBDB_DataAware {
  Q_OBJECT
 public:
  explicit TfrmHBDB_Document(QWidget* aParent = nullptr);
  ~TfrmHBDB_Document() override;

  std::string ITEM_FIELD_PK = "ID";
  int ITEM_ID();
  std::string DOCUMENT_NAME() const { return GetDocumentTypeName(fTypeOf); }
  TDOCUMENT_TYPEOF DOCUMENT_TYPEOF() const { return fTypeOf; }
  int DOCUMENT_STATUS();
  bool IS_EDITABLE_DOCUMENT();
  bool IS_EDITABLE_RECORD() { return GetIS_EDITABLE_RECORD(); }
  bool CAN_ADD = true, CAN_EDIT = true, CAN_CLOSE = true, CAN_DELETE = true;

  // The window's commands as their buttons run them.
  void CloseDocumentClicked();
  void AddItemClicked();
  void EditItemClicked();
  void DeleteItemClicked();
  void RestoreMainLayout();
  void RestoreItemsLayout();
  void UpdateUI_VALUES();
  // The pop-up entry of the headers' grid with the caption (null when none).
  QAction* MainMenuAction(const QString& aCaption) const;

  TXDataset& qItems() { return *fqItems; }
  TXDataset& qSingleRecord() { return *fqSingleRecord; }
  TDataSource* dsItems;
  TDataSource* dsSingleRecord;
  QPushButton* bbtnCloseDocument;
  TfrmBovarisFilterRecordsByText* frmFilterText;
  TfrmBovarisFilterRecordsByStatus* frmFilterStatus;
  TfrmBovarisFilterRecordsByDate* frmFilterDate;
  TDBGrid* gtvMain;
  TDBGrid* gtvItems;
  QWidget* pItemButtons;
  QPushButton* bbtnAddItem;
  QPushButton* bbtnEditItem;
  QPushButton* bbtnDeleteItem;
  QLabel* labelValoareAchizitie;
  QLabel* dbValoareAchizitie;
  QLabel* labelValoareGestiune;
  QLabel* dbValoareGestiune;
  QWidget* pDetails;
  QMenu* pmGridMain;
  QMenu* pmGridItems;

 protected:
  void SetupDOCUMENT_TYPEOF(TDOCUMENT_TYPEOF aTypeOf);
  virtual bool GetIS_EDITABLE_RECORD() { return IS_EDITABLE_DOCUMENT(); }
  virtual void CalcFields(TNativeDataSet& aDataSet);
  virtual std::unique_ptr<TfrmHBDB_CustomItemModify> CreateModifyItemForm() = 0;
  virtual int AddItem(int aIDDOCUMENT);
  virtual bool EditItem(int aID);
  virtual void SetSQLQueryItems() = 0;
  virtual void LoadItems(int aID);
  virtual bool LocateItem(int aID);
  virtual void AfterLoadItems();

  void SetupWindow() override;
  void LoadUserOptions() override;
  void SaveUserOptions() override;
  void DeleteRecord(int aID) override;
  bool CanDeleteRecord(int aID) override;
  void AfterLoadData() override;
  void AfterScrollRecord() override;

  std::unique_ptr<TfrmHBDB_CustomItemModify> GetModifyItemForm();
  void UpdateDocumentButtons();
  void UpdateItemButtons();
  // The lines query of the item template with the document's id on its line.
  void OpenItemsTemplate(const std::vector<std::string>& aLines, int aIdLine, const std::string& aIdFormat);

  std::string fCOLUMN_ACQ = "ACQ_TOTAL_VALUE_NO_VAT";
  std::string fCOLUMN_SALE = "SALE_TOTAL_VALUE_WITH_VAT";

 private:
  std::unique_ptr<TXDataset> fqItems;
  std::unique_ptr<TXDataset> fqSingleRecord;
  QByteArray fGridStreamMain, fGridStreamItems;
  TDOCUMENT_TYPEOF fTypeOf = 0;
};

// The sale and acquisition totals of a document row, each VAT letter too,
// as a select list of the alias ending with ", ".
std::string DocumentTotalsList(const char* aAlias);
// The status name ("Deschis", "Inchis", "Calculat") in the changed-meanwhile warning.
std::string DocumentChangedText(int aStatus);

}  // namespace bovaris
