// Bases of the management list windows: any list (TfrmHBDB_Master), a list
// over one remote dataset with add, edit, delete, filters and refresh
// (TfrmHBDB_DataAware), and a master-data list whose rows are inactivated
// and reactivated rather than deleted (TfrmHBDB_MasterData).
#pragma once

#include <QByteArray>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>

#include "core/remote_db/remote_db.h"
#include "desktop/management/lists/filter_frames.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

class TfrmHBDB_CustomModify;

// The buttons of a master-data list for its flags and current row.
struct TMasterDataButtons {
  bool add = false, edit = false, inactivate = false, del = false;
  const char* inactivateCaption = "Inactivare";
};
TMasterDataButtons ComputeMasterDataButtons(bool aCanAdd, bool aCanEdit, bool aCanInactivate,
                                            bool aCanReactivate, bool aCanDelete, bool aRecordValid,
                                            bool aEditable);

class TfrmHBDB_Master : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmHBDB_Master(QWidget* aParent = nullptr);
  // Once, by the window's opener: the user options of this window, then
  // LoadUserOptions, SetupWindow and AfterSetup.
  void Setup();

 protected:
  virtual void SetupWindow() {}
  virtual void AfterSetup() {}
  virtual void LoadUserOptions() {}
  virtual void SaveUserOptions() {}
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  bool fSaved = false;
};

class TfrmHBDB_DataAware : public TfrmHBDB_Master {
  Q_OBJECT
 public:
  explicit TfrmHBDB_DataAware(QWidget* aParent = nullptr);
  ~TfrmHBDB_DataAware() override;

  const std::string FIELD_PK = "ID";
  const std::string FIELD_IDUSER_DELETED = "IDUSER_DELETED";
  const std::string FIELD_EVENT_DELETED = "EVENT_DELETED";
  std::string TABLE_NAME;
  int RECORD_ID();
  bool IS_RECORD_VALID() { return RECORD_ID() > 0; }
  bool IS_LOADING() const { return fIS_LOADING; }
  int INCLUDED_ID = -1;

  // Shows a row made elsewhere.
  void LocateDocument(int aID);
  // The window's edit dialog; "Modify form not provided!" when there is none.
  std::unique_ptr<TfrmHBDB_CustomModify> GetModifyForm();

  // The commands ("Adauga", "Modifica", "Sterge", "Filtreaza (Refresh F5)").
  void AddClicked();
  void EditClicked();
  void DeleteClicked();
  void FilterClicked() { RefreshData(); }

  TXDataset& qMain() { return *fqMain; }
  TDataSource* dsMain;
  QWidget* pLeft;
  QGroupBox* pOperatii;
  QGroupBox* pFiltrare;
  QVBoxLayout* filterLayout;
  QPushButton* bbtnAdd;
  QPushButton* bbtnEdit;
  QPushButton* bbtnDelete;
  QPushButton* bbtnFilter;
  QWidget* pGrid;
  QVBoxLayout* gridLayout;
  QSplitter* splitter;
  QWidget* pClient;
  QVBoxLayout* clientLayout;

 protected:
  virtual std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() = 0;
  virtual void RefreshData();
  virtual void FilterChanged() { RefreshData(); }
  virtual int AddRecord();
  virtual bool EditRecord(int aID);
  virtual void DeleteRecord(int aID);
  virtual bool CanDeleteRecord(int /*aID*/) { return true; }
  // Writes the window's filter lines into the query template and opens it.
  virtual void SetSQLQuery() = 0;
  virtual void LoadData(int aID);
  virtual bool LocateRecord(int aID);
  virtual void AfterLoadData() {}
  virtual void AfterScrollRecord() {}
  void SetupWindow() override;
  // Runs a write with automatic apply on; on a failure the apply goes off and
  // the list is refreshed before the error is shown.
  void ApplyNow(const std::function<void()>& aWrite);

 private:
  std::unique_ptr<TXDataset> fqMain;
  bool fIS_LOADING = false;
};

class TfrmHBDB_MasterData : public TfrmHBDB_DataAware {
  Q_OBJECT
 public:
  explicit TfrmHBDB_MasterData(QWidget* aParent = nullptr);

  std::string MASTER_NAME;
  bool CAN_ADD = true, CAN_EDIT = true, CAN_INACTIVATE = true, CAN_REACTIVATE = true, CAN_DELETE = true;
  bool IS_EDITABLE_RECORD();

  // "Inactivare" / "Activare".
  void InactivareClicked();
  // "Restaureaza Afisarea Implicita".
  void RestoreDefaultLayout();

  QPushButton* bbtnInactivare;
  TfrmBovarisFilterRecordsByText* frmFilterText;
  TfrmBovarisFilterRecordsByStatus* frmFilterStatus;
  TDBGrid* gtvMain;
  QLabel* labelINFO_MASTER_DATA;
  QWidget* pDetails;

 protected:
  virtual void CalcFields(TNativeDataSet& aDataSet);
  void SetupWindow() override;
  void LoadUserOptions() override;
  void SaveUserOptions() override;
  void AfterLoadData() override;
  void AfterScrollRecord() override;
  void UpdateButtons();

 private:
  QByteArray fGridStream;
};

// 0 close, 1 reopen, 2 delete.
enum TDocumentOperation : int { docopCLOSE = 0, docopREOPEN = 1, docopDELETE = 2 };
// The query that finds what blocks an operation ("" when none does).
std::string GetDocumentValidationSQL(int aTypeOf, int aOperation, int aID);
// True when the operation may go on; else the blocking rows were shown.
bool ValidateDocumentOperation(int aTypeOf, int aOperation, int aID);

}  // namespace bovaris
