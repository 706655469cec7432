// Bases of the management edit dialogs: one row of one table edited through
// the dialog's own remote dataset and posted straight to the farm's server
// (TfrmHBDB_CustomModify), a document line with its master row, a line with
// its product, a document header with its kind and date, and the same shell
// without a dataset (TfrmHBDB_NonAwareModify).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "core/remote_db/remote_db.h"
#include "desktop/cloud_sync/client/management_calls.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

class TfrmBovarisSelectPRODUCT;
class TfrmBovarisSelectDOCUMENT_TYPEOF;

// The bottom panel with "Salvare" and "Abandon"; Enter saves only with the
// management option ENTER_SAVE.
struct TSaveButtons {
  QWidget* pSave;
  QPushButton* btnSave;
  QPushButton* btnCancel;
};
TSaveButtons MakeSaveButtons(QDialog* aDialog);

class TfrmHBDB_CustomModify : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHBDB_CustomModify(QWidget* aParent = nullptr);
  ~TfrmHBDB_CustomModify() override;

  // -1 (or an id with no row): a new row; else that row in edit state.
  void Setup(int aID);
  void SetInterface();
  void SetColors();

  int ResultID() const { return fResultID; }
  int ID() const { return fID; }
  const std::string& FIELD_PK() const { return fFIELD_PK; }
  const std::string& TABLE_NAME() const { return fTABLE_NAME; }
  void SetTABLE_NAME(const std::string& aName) { fTABLE_NAME = aName; }
  std::string GEN_NAME() const { return fGEN_NAME.empty() ? fTABLE_NAME + "_GEN" : fGEN_NAME; }
  void SetGEN_NAME(const std::string& aName) { fGEN_NAME = aName; }
  bool IS_LOADING() const { return fIS_LOADING; }
  bool IS_WORKING() const { return fIS_WORKING; }

  // "Salvare" and "Abandon" as the buttons run them.
  void SaveClicked();
  void CancelClicked();

  TXDataset& qLocal() { return *fqLocal; }
  TDataSource* dsLocal;
  TSaveButtons buttons;
  QWidget* pClient;
  QVBoxLayout* clientLayout;

 protected:
  virtual void InternalSetup();
  virtual void AfterInternalSetup();
  virtual void InitNewRecord();
  virtual void InitEditRecord() {}
  virtual void InternalSetInterface() {}
  virtual bool Validate() { return true; }
  virtual void BeforeSave() {}
  virtual void BeforeCancel() {}
  virtual bool Save();
  virtual bool Cancel();
  void reject() override;
  void SetIS_WORKING(bool aValue) { fIS_WORKING = aValue; }

 private:
  std::unique_ptr<TXDataset> fqLocal;
  int fResultID = 0;
  int fID = -1;
  std::string fFIELD_PK = "ID";
  std::string fTABLE_NAME;
  std::string fGEN_NAME;
  bool fIS_LOADING = true;
  bool fIS_WORKING = false;
};

class TfrmHBDB_CustomItemModify : public TfrmHBDB_CustomModify {
  Q_OBJECT
 public:
  using TfrmHBDB_CustomModify::TfrmHBDB_CustomModify;
  void SetupMaster(int aID, int aIDMASTER);
  int IDMASTER() const { return fIDMASTER; }
  const std::string& MASTER_FIELD() const { return fMASTER_FIELD; }
  void SetMASTER_FIELD(const std::string& aField) { fMASTER_FIELD = aField; }

 protected:
  void InitNewRecord() override;

 private:
  int fIDMASTER = 0;
  std::string fMASTER_FIELD;
};

class TfrmHBDB_CustomProductModify : public TfrmHBDB_CustomItemModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_CustomProductModify(QWidget* aParent = nullptr);
  TfrmBovarisSelectPRODUCT* frmBovarisSelectPRODUCT;

 protected:
  void InternalSetup() override;
  void BeforeSave() override;
};

class TfrmHBDB_CustomDocumentModify : public TfrmHBDB_CustomModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_CustomDocumentModify(QWidget* aParent = nullptr);
  // The document type code; TABLE_NAME becomes its table.
  void SetupDOCUMENT_TYPEOF(TDOCUMENT_TYPEOF aTypeOf);
  std::string DOCUMENT_NAME() const { return GetDocumentTypeName(fTypeOf); }
  TDOCUMENT_TYPEOF DocumentTypeOf() const { return fTypeOf; }

  TfrmBovarisSelectDOCUMENT_TYPEOF* frmBovarisSelectDOCUMENT_TYPEOF;
  QLabel* labelINT_DOC_DATE;
  TnorvaDateEdit* edINT_DOC_DATE;

 protected:
  void InternalSetup() override;
  void InitNewRecord() override;
  void InitEditRecord() override;
  bool Validate() override;
  void BeforeSave() override;

 private:
  TDOCUMENT_TYPEOF fTypeOf = 0;
};

class TfrmHBDB_NonAwareModify : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHBDB_NonAwareModify(QWidget* aParent = nullptr);
  void SaveClicked();
  TSaveButtons buttons;
  QWidget* pClient;
  QVBoxLayout* clientLayout;

 protected:
  virtual bool Validate() { return true; }
};

}  // namespace bovaris
