// The customer account window (read-only customer details, contracts and
// invoices with their PDF documents) and the operator password dialog.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QWidget>
#include <memory>
#include <string>

class QLineEdit;
class QPdfDocument;
class QPdfView;
class QTabWidget;

namespace bovaris {

class TIB_Connection;
class TIB_Query;
class TIB_Transaction;
class TDataSource;
class TDBGrid;

// The account's three queries on the program's connection.
// The row icons of the account grids: a contract by TYPEOF (0 single
// purchase, 1 instalments, 2 subscription), an invoice by ISACHITAT.
QIcon ContractRowIcon(int aTypeOf);
QIcon InvoiceRowIcon(int aIsAchitat);

class TdmCustomerAccount {
 public:
  explicit TdmCustomerAccount(TIB_Connection& aConnection);
  ~TdmCustomerAccount();

  TIB_Connection& Connection() const { return fConnection; }
  TIB_Query& qMain() { return *fMain; }
  TIB_Query& qContracte() { return *fContracte; }
  TIB_Query& qFacturi() { return *fFacturi; }
  // Close, then open.
  void OpenRefreshInfo();
  void OpenRefreshContracte();
  void OpenRefreshFacturi();

 private:
  TIB_Connection& fConnection;
  std::unique_ptr<TIB_Transaction> fRead;
  std::unique_ptr<TIB_Query> fMain;
  std::unique_ptr<TIB_Query> fContracte;
  std::unique_ptr<TIB_Query> fFacturi;
};

class TfrmCustomerAccount : public QWidget {
  Q_OBJECT
 public:
  TfrmCustomerAccount(TIB_Connection& aConnection, std::string aDocumentsFolder, QWidget* aParent = nullptr);
  ~TfrmCustomerAccount() override;

  void Setup();
  TdmCustomerAccount& Data() { return *fData; }
  QTabWidget* pcMain() const { return fMain; }
  QTabWidget* pcContracte() const { return fContracte; }
  QTabWidget* pcFacturi() const { return fFacturi; }
  TDBGrid* ibgContracte() const { return fGridContracte; }
  TDBGrid* ibgFacturi() const { return fGridFacturi; }
  QLineEdit* DetailEdit(const std::string& aField) const;
  // The file shown in a viewer, empty when it shows nothing.
  const std::string& ShownContract() const { return fShownContract; }
  const std::string& ShownFactura() const { return fShownFactura; }

 private:
  void pcMainChange(int aIndex);
  void pcContracteChange(int aIndex);
  void pcFacturiChange(int aIndex);
  void FillDetails();

  std::unique_ptr<TdmCustomerAccount> fData;
  std::string fDocumentsFolder;
  QTabWidget* fMain = nullptr;
  QTabWidget* fContracte = nullptr;
  QTabWidget* fFacturi = nullptr;
  TDataSource* fSourceContracte = nullptr;
  TDataSource* fSourceFacturi = nullptr;
  TDBGrid* fGridContracte = nullptr;
  TDBGrid* fGridFacturi = nullptr;
  QPdfDocument* fDocContract = nullptr;
  QPdfDocument* fDocFactura = nullptr;
  QPdfView* fViewContract = nullptr;
  QPdfView* fViewFactura = nullptr;
  std::string fShownContract;
  std::string fShownFactura;
};

// "Modificare Parola": the logged-in operator changes his own password.
class TfrmModifyPasswordOperator : public QDialog {
  Q_OBJECT
 public:
  TfrmModifyPasswordOperator(TIB_Connection& aConnection, int aIDOperator, const std::string& aOperatorName,
                             QWidget* aParent = nullptr);
  QLineEdit* edOldPass() const { return fOld; }
  QLineEdit* edField1() const { return fNew; }
  QLineEdit* edField2() const { return fConfirm; }
  // Validate, then SaveUserPass; OK when both succeed. Returns the text shown.
  std::string sbSaveClick();

 private:
  TIB_Connection& fConnection;
  int fIDOperator;
  QLineEdit* fOld = nullptr;
  QLineEdit* fNew = nullptr;
  QLineEdit* fConfirm = nullptr;
};

}  // namespace bovaris
