// The small windows of the management module: the modal input dialog base
// and its scan-list chooser, the info-window base with the remote-status
// window, and the result-set viewer with its export to a text file.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/remote_db/remote_db.h"
#include "desktop/management/edit/hbdb_modify.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

class TfrmHBDB_InputData : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHBDB_InputData(QWidget* aParent = nullptr);
  void Setup();
  void SaveClicked();
  TSaveButtons buttons;
  QWidget* pClient;
  QVBoxLayout* clientLayout;

 protected:
  virtual void InternalSetup() {}
  virtual void AfterSetup() {}
  // False in this base: a descendant decides when the dialog may close with OK.
  virtual bool Validate() { return false; }
};

class TfrmHBDB_SelectionScanListe : public TfrmHBDB_InputData {
  Q_OBJECT
 public:
  explicit TfrmHBDB_SelectionScanListe(QWidget* aParent = nullptr);
  ~TfrmHBDB_SelectionScanListe() override;
  TXDataset& qMain() { return *fqMain; }
  // The chosen list (after OK).
  int ID();
  TDBGrid* grid;

 protected:
  void InternalSetup() override;
  bool Validate() override;

 private:
  std::unique_ptr<TXDataset> fqMain;
  TDataSource* fSource;
};

class TfrmHBDB_BASE_INFO : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHBDB_BASE_INFO(QWidget* aParent = nullptr);
  ~TfrmHBDB_BASE_INFO() override;
  void Setup() { InternalSetup(); }
  TXDataset& qLocal() { return *fqLocal; }
  TDataSource* dsLocal;
  QWidget* pClient;
  QVBoxLayout* clientLayout;
  QWidget* pBottom;
  QPushButton* btnClose;

 protected:
  virtual void InternalSetup() {}
  virtual void AfterClose() {}
  void reject() override;

 private:
  std::unique_ptr<TXDataset> fqLocal;
};

class TfrmRemoteStatus : public TfrmHBDB_BASE_INFO {
  Q_OBJECT
 public:
  explicit TfrmRemoteStatus(QWidget* aParent = nullptr);
  QLabel* labelINFO_TOP;
  QPushButton* btnRetry;
};

class TfrmHBDB_DATASET_VIEW : public TfrmHBDB_BASE_INFO {
  Q_OBJECT
 public:
  explicit TfrmHBDB_DATASET_VIEW(QWidget* aParent = nullptr);
  // Shows the rows of the statement modally with the caption and message;
  // false (and nothing shown) when it gives no row.
  static bool ShowIfNotEmpty(const std::string& aCaption, const std::string& aMessage,
                             const std::string& aSQL);
  // Chooses the file of "Salveaza TXT" ("" to give up); a save dialog that
  // asks before overwriting unless a test replaces it.
  static std::function<std::string(QWidget*)> ChooseFileName;
  // Runs instead of the modal loop when set (tests look at the open view).
  static std::function<void(TfrmHBDB_DATASET_VIEW&)> OnShowModal;

  void LoadSQL(const std::string& aSQL);
  // "Salveaza TXT".
  void SaveTXTClicked();
  // The text file's lines: caption, message, an empty line, the field names
  // and the rows, tab-separated.
  std::vector<std::string> TextLines();

  QLabel* labelMESSAGE;
  TDBGrid* grid;
  QPushButton* btnSaveTXT;
};

// Writes the lines (each ended by CR LF) in UTF-8 with a byte-order mark.
void SaveLinesUtf8Bom(const std::vector<std::string>& aLines, const std::string& aFileName);

}  // namespace bovaris
