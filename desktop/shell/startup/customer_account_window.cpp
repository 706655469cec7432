/*
 * Shows the customer's details, contracts and invoices in three tabs, and holds a separate dialog
 * for changing an operator's password. The constructor only builds widgets; Setup connects the tab
 * signals and loads the first page, after which each main tab change runs that page's query again
 * through TdmCustomerAccount. The three queries share one read-only transaction that stays open
 * until the data module is destroyed. Opening a document tab copies the current row's PDF to disk
 * and loads it in the viewer. The password dialog validates first, writes second and closes only
 * on success.
 */
#include "desktop/shell/startup/customer_account_window.h"

#include "desktop/shell/framework/message_boxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/shell/startup/customer_account.h"
#include "desktop/shell/startup/operator_password.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

namespace {

// Pairs of INFO_CLIENT column and caption. The constructor names each edit "ed" plus the column
// and FillDetails finds it by the same rule, so a new pair here is enough to add a field.
const char* const kDetailFields[][2] = {
    {"NUME", "Nume"},
    {"TELEFON", "Telefon"},
    {"MOBIL", "Mobil"},
    {"EMAIL", "E-mail"},
    {"INVOICE_EMAIL", "E-mail Contabilitate"},
    {"JUDET", "Judet"},
    {"ORAS", "Oras"},
    {"WEB", "Web"},
    {"CODFISC", "Cod Fiscal"},
    {"REGCOM", "Reg. Com."},
    {"ADRESA", "Adresa"},
    {"PERSOANACONTACT", "Persoana Contact"},
    {"BANCA", "Banca"},
    {"CONT", "Cont"},
    {"CODCLIENT", "Cod Client"},
};

// A column absent from the model is skipped, so the caption lists may name fields that the table
// does not have.
void SetCaption(TDBGrid* aGrid, const std::string& aField, const char* aCaption) {
  const int c = aGrid->Model()->ColumnOfField(aField);
  if (c >= 0) aGrid->Model()->Column(c).caption = aCaption;
}

void HideField(TDBGrid* aGrid, const std::string& aField) {
  const int c = aGrid->Model()->ColumnOfField(aField);
  if (c >= 0) aGrid->HideColumn(c);
}

// Read-only look: the current row in aqua, the value column takes the spare width.
// The icons lead the grid: the field's column shows them.
void SetupRowIcons(TDBGrid* aGrid, const char* aField, const std::map<int, QIcon>& aIcons) {
  SetupStatusGridColumn(aGrid, aField, {});
  aGrid->SetColumnImages(aGrid->ColumnByFieldName(aField), aIcons);
}

// The keys are the raw TYPEOF values for contracts and ISACHITAT values for invoices. The maps are
// built on the first call because the style's icons need a running QApplication; namespace-level
// objects would be built too early.
const std::map<int, QIcon>& Icons(bool aContract) {
  static const std::map<int, QIcon> contracts{
      {0, QApplication::style()->standardIcon(QStyle::SP_FileIcon)},
      {1, QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)},
      {2, QApplication::style()->standardIcon(QStyle::SP_BrowserReload)}};
  static const std::map<int, QIcon> invoices{
      {0, QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)},
      {1, QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton)}};
  return aContract ? contracts : invoices;
}

void SetupAccountGrid(TDBGrid* aGrid) {
  // ID is only hidden, not left out of the query, because ShowDocument reads it to find the row's
  // document.
  HideField(aGrid, "ID");
  aGrid->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
  aGrid->View()->setStyleSheet("QTableView::item:selected { background: aqua; color: black; }");
  // The header needs a real section index, so the stretch is skipped when the value column is
  // absent.
  const int value = aGrid->Model()->ColumnOfField("VALOARECUTVA");
  if (value >= 0) aGrid->View()->horizontalHeader()->setSectionResizeMode(value, QHeaderView::Stretch);
}

}  // namespace

// A code without an icon, such as 5 or -1, gives an empty QIcon rather than an error.
QIcon ContractRowIcon(int aTypeOf) {
  const auto it = Icons(true).find(aTypeOf);
  return it == Icons(true).end() ? QIcon() : it->second;
}

QIcon InvoiceRowIcon(int aIsAchitat) {
  const auto it = Icons(false).find(aIsAchitat);
  return it == Icons(false).end() ? QIcon() : it->second;
}

TdmCustomerAccount::TdmCustomerAccount(TIB_Connection& aConnection)
    : fConnection(aConnection), fRead(CreateTransaction(aConnection)) {
  // This module only reads; password changes go through the connection given to the other dialog.
  fRead->SetReadOnly(true);
  fMain = CreateQuery(*fRead);
  fMain->SQL().SetText("SELECT * FROM INFO_CLIENT");
  fContracte = CreateQuery(*fRead);
  fContracte->SQL().SetText("SELECT * FROM CONTRACTE ORDER BY NUMAR");
  fContracte->AddCalculatedField("TYPEOF_CONTRACT", ftString, 30);
  // Runs per row to fill the text column. A NULL TYPEOF is passed as -1, which ContractTypeText
  // turns into an empty text; passing 0 would label the row a single-payment purchase.
  fContracte->OnCalcFields = [](TNativeDataSet& ds) {
    ds.FieldByName("TYPEOF_CONTRACT")
        .SetAsString(
            ContractTypeText(ds.FieldByName("TYPEOF").IsNull() ? -1 : ds.FieldByName("TYPEOF").AsInteger(),
                             ds.FieldByName("NUMAR_TRANSE").AsInteger()));
  };
  fFacturi = CreateQuery(*fRead);
  fFacturi->SQL().SetText("SELECT * FROM CONTRACTE_FACTURI ORDER BY DATAFACTURA, SERIE, NUMAR");
  fFacturi->AddCalculatedField("IS_ACHITAT", ftString, 10);
  // A NULL ISACHITAT is passed as 0 and so reads "Nu", the same as an unpaid invoice.
  fFacturi->OnCalcFields = [](TNativeDataSet& ds) {
    ds.FieldByName("IS_ACHITAT")
        .SetAsString(IsAchitatText(
            ds.FieldByName("ISACHITAT").IsNull() ? 0 : ds.FieldByName("ISACHITAT").AsInteger()));
  };
}

// The queries are closed before the transaction they read in is committed. Without any opened page
// there is no transaction to end.
TdmCustomerAccount::~TdmCustomerAccount() {
  for (TIB_Query* q : {fMain.get(), fContracte.get(), fFacturi.get()}) q->Close();
  if (fRead->InTransaction()) fRead->Commit();
}

namespace {

// Closing first makes Open run the SELECT again. The transaction is started only when none is
// active, since the other two queries may still be open in it; it is not ended here.
void Reopen(TIB_Transaction& aTransaction, TIB_Query& aQuery) {
  aQuery.Close();
  if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
  aQuery.Open();
}

}  // namespace

void TdmCustomerAccount::OpenRefreshInfo() { Reopen(*fRead, *fMain); }
void TdmCustomerAccount::OpenRefreshContracte() { Reopen(*fRead, *fContracte); }
void TdmCustomerAccount::OpenRefreshFacturi() { Reopen(*fRead, *fFacturi); }

TfrmCustomerAccount::TfrmCustomerAccount(TIB_Connection& aConnection, std::string aDocumentsFolder,
                                         QWidget* aParent)
    : QWidget(aParent),
      fData(std::make_unique<TdmCustomerAccount>(aConnection)),
      fDocumentsFolder(std::move(aDocumentsFolder)) {
  setObjectName("frmCustomerAccount");
  setWindowTitle("Cont Client");
  auto* layout = new QVBoxLayout(this);
  fMain = new QTabWidget(this);
  fMain->setObjectName("pcMain");
  layout->addWidget(fMain);

  auto* details = new QWidget(fMain);
  auto* form = new QFormLayout(details);
  // The edits stay blank until FillDetails runs, and being read-only they never feed anything
  // back.
  for (const auto& [field, caption] : kDetailFields) {
    auto* e = new QLineEdit(details);
    e->setObjectName(QString("ed") + field);
    e->setReadOnly(true);
    form->addRow(caption, e);
  }
  fMain->addTab(details, "Detalii Cont Client");

  // Builds the shared layout of the contract and invoice pages: the grid above, and below it an
  // information tab and a PDF tab. The pointer parameters are references to members, so each call
  // fills that page's own set. The order of the inner tabs matters: the PDF viewer must be index
  // 1, which the change handlers test for.
  auto makePage = [&](const char* aGridName, TIB_Query& aQuery, TDataSource*& aSource, TDBGrid*& aGrid,
                      QTabWidget*& aTabs, const char* aTabsName, const char* aInfo, const char* aView,
                      QPdfDocument*& aDoc, QPdfView*& aPdf) {
    auto* page = new QWidget(fMain);
    auto* v = new QVBoxLayout(page);
    aSource = new TDataSource(&aQuery, this);
    aSource->SetReadOnly(true);
    aGrid = new TDBGrid(aSource, page);
    aGrid->setObjectName(aGridName);
    aGrid->SetReadOnly(true);
    v->addWidget(aGrid, 1);
    aTabs = new QTabWidget(page);
    aTabs->setObjectName(aTabsName);
    aTabs->addTab(new QLabel(page), aInfo);
    aDoc = new QPdfDocument(this);
    aPdf = new QPdfView(page);
    aPdf->setDocument(aDoc);
    aTabs->addTab(aPdf, aView);
    v->addWidget(aTabs, 1);
    return page;
  };
  fMain->addTab(
      makePage("ibgContracte", fData->qContracte(), fSourceContracte, fGridContracte, fContracte,
               "pcContracte", "Informatii Contract", "Vizualizare Contract", fDocContract, fViewContract),
      "Contracte");
  fMain->addTab(makePage("ibgFacturi", fData->qFacturi(), fSourceFacturi, fGridFacturi, fFacturi, "pcFacturi",
                         "Informatii Factura", "Vizualizare Factura", fDocFactura, fViewFactura),
                "Facturi");
  // The indexes are set before Setup connects the signals, so building the window runs no query.
  fMain->setCurrentIndex(0);
  fContracte->setCurrentIndex(0);
  fFacturi->setCurrentIndex(0);
  resize(900, 600);
}

TfrmCustomerAccount::~TfrmCustomerAccount() = default;

// Null for a field outside kDetailFields, because only those get an edit.
QLineEdit* TfrmCustomerAccount::DetailEdit(const std::string& aField) const {
  return findChild<QLineEdit*>(QString::fromStdString("ed" + aField));
}

// Meant to be called once after construction, since a second call would connect the handlers again
// and run each of them twice per change. The first page is loaded by hand because its tab is
// already current and sends no change signal.
void TfrmCustomerAccount::Setup() {
  connect(fMain, &QTabWidget::currentChanged, this, &TfrmCustomerAccount::pcMainChange);
  connect(fContracte, &QTabWidget::currentChanged, this, &TfrmCustomerAccount::pcContracteChange);
  connect(fFacturi, &QTabWidget::currentChanged, this, &TfrmCustomerAccount::pcFacturiChange);
  pcMainChange(fMain->currentIndex());
}

void TfrmCustomerAccount::FillDetails() {
  TIB_Query& q = fData->qMain();
  for (const auto& [field, caption] : kDetailFields) {
    // An empty table, an absent column and a NULL value all clear the edit, so no text from an
    // earlier load remains.
    TIB_Column* c = q.Eof() ? nullptr : q.FindField(field);
    DetailEdit(field)->setText(c && !c->IsNull() ? QString::fromStdString(c->AsString()) : QString());
  }
}

// The case numbers are the positions in which the constructor added the tabs, so reordering the
// tabs means reordering the cases. Captions, hidden columns and icons are applied again after each
// reopen.
void TfrmCustomerAccount::pcMainChange(int aIndex) {
  switch (aIndex) {
    case 0:
      fData->OpenRefreshInfo();
      FillDetails();
      break;
    case 1:
      fData->OpenRefreshContracte();
      SetCaption(fGridContracte, "NUMAR", "Numar Contract");
      SetCaption(fGridContracte, "DATADOCUMENT", "Data Contract");
      SetCaption(fGridContracte, "DATASTERGERE", "Data Anularii");
      SetCaption(fGridContracte, "VALOARECUTVA", "Valoare cu TVA");
      HideField(fGridContracte, "SAVED_FILE");
      SetupAccountGrid(fGridContracte);
      // The icon is chosen from the raw TYPEOF code, while the text form is in the calculated
      // TYPEOF_CONTRACT column.
      SetupRowIcons(fGridContracte, "TYPEOF", Icons(true));
      break;
    case 2:
      fData->OpenRefreshFacturi();
      SetCaption(fGridFacturi, "SERIE", "Serie");
      SetCaption(fGridFacturi, "NUMAR", "Numar");
      SetCaption(fGridFacturi, "DATAFACTURA", "Data Factura");
      SetCaption(fGridFacturi, "DATASCADENTA", "Data Scadenta");
      SetCaption(fGridFacturi, "DATASTERGERE", "Data Anularii");
      SetCaption(fGridFacturi, "VALOARECUTVA", "Valoare cu TVA");
      SetCaption(fGridFacturi, "COTA_TVA", "Cota TVA");
      // These columns come along with SELECT * and are hidden one by one, so a column added to the
      // table would show up in the grid unless it is named here.
      for (const char* hidden : {"SAVED_FILE", "NUMAR_TRANSA", "ISFACTURAFINALA", "ISCHITANTA", "INCASAT",
                                 "SERIECHITANTA", "NUMARCHITANTA", "DATACHITANTA", "MONTHS_FACTURATED",
                                 "DATAEXPIRARE", "IDFACTURA_ORIGINAL", "REC_VERSION", "ISDIRTY"})
        HideField(fGridFacturi, hidden);
      SetupAccountGrid(fGridFacturi);
      SetupRowIcons(fGridFacturi, "ISACHITAT", Icons(false));
      break;
    default:
      break;
  }
}

namespace {

// Clears the viewer, then shows the current row's document when it has one.
std::string ShowDocument(TIB_Connection& aConnection, TIB_Query& aQuery, TCustomerDocument aKind,
                         const std::string& aFolder, QPdfDocument* aDoc) {
  // The old document is closed before its file can be replaced on disk, and the viewer stays blank
  // if the steps below find nothing or throw.
  aDoc->close();
  // The query is inactive until its page has been opened once, and an empty result has no current
  // row to read.
  if (!aQuery.Active() || aQuery.Eof()) return {};
  // ID selects the database row, while NUMAR only goes into the file name: ID 12 with NUMAR 7 is
  // saved as "contract_7.pdf" or "factura_7.pdf".
  const std::string path = SaveCustomerDocument(aConnection, aKind, aQuery.FieldByName("ID").AsInteger(),
                                                aQuery.FieldByName("NUMAR").AsInteger(), aFolder);
  if (!path.empty()) aDoc->load(QString::fromStdString(path));
  return path;
}

}  // namespace

// Index 1 is the viewer tab. The document is fetched at the moment that tab is opened, for the row
// current in the grid then. fShownContract becomes empty when the row has no document.
void TfrmCustomerAccount::pcContracteChange(int aIndex) {
  if (aIndex != 1) return;
  fShownContract = ShowDocument(fData->Connection(), fData->qContracte(), TCustomerDocument::Contract,
                                fDocumentsFolder, fDocContract);
}

// Works like pcContracteChange, with the invoice query, file prefix and viewer.
void TfrmCustomerAccount::pcFacturiChange(int aIndex) {
  if (aIndex != 1) return;
  fShownFactura = ShowDocument(fData->Connection(), fData->qFacturi(), TCustomerDocument::Factura,
                               fDocumentsFolder, fDocFactura);
}

TfrmModifyPasswordOperator::TfrmModifyPasswordOperator(TIB_Connection& aConnection, int aIDOperator,
                                                       const std::string& aOperatorName, QWidget* aParent)
    : QDialog(aParent), fConnection(aConnection), fIDOperator(aIDOperator) {
  setObjectName("frmModifyPasswordOperator");
  setWindowTitle("Modificare Parola");
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(QString::fromStdString(aOperatorName), this);
  name->setObjectName("lOperator");
  layout->addWidget(name);
  auto* form = new QFormLayout();
  // Gives each password edit its object name and masks what is typed.
  auto edit = [&](const char* aName) {
    auto* e = new QLineEdit(this);
    e->setObjectName(aName);
    e->setEchoMode(QLineEdit::Password);
    return e;
  };
  fOld = edit("edOldPass");
  fNew = edit("edField1");
  fConfirm = edit("edField2");
  form->addRow("Parola Veche", fOld);
  form->addRow("Parola Noua", fNew);
  form->addRow("Confirmare Parola", fConfirm);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* save = new QPushButton("Salvare", this);
  save->setObjectName("sbSave");
  auto* cancel = new QPushButton("Renunta", this);
  cancel->setObjectName("sbCancel");
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, [this] { sbSaveClick(); });
  // Cancelling closes the dialog without touching the database, since only sbSaveClick writes.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the same text that the user is shown, whether warning, error or success. After a refusal
// or an exception the dialog stays open with the typed values, so the user can correct them and
// try again.
std::string TfrmModifyPasswordOperator::sbSaveClick() {
  try {
    const TPasswordCheck check =
        ValidateOperatorPasswordChange(fConnection, fIDOperator, fOld->text().toStdString(),
                                       fNew->text().toStdString(), fConfirm->text().toStdString());
    if (!check.ok) {
      // The check names the field at fault; anything other than Old or New leads to the
      // confirmation edit. Focus is set after the message has been shown.
      QLineEdit* focus = check.focus == TPasswordField::Old   ? fOld
                         : check.focus == TPasswordField::New ? fNew
                                                              : fConfirm;
      ShowWarningMessage(check.message);
      focus->setFocus();
      return check.message;
    }
    // Reached only when the check passed. It is inside the try block, so a failed write shows the
    // error and skips the success message and accept.
    SaveOperatorPassword(fConnection, fIDOperator, fNew->text().toStdString());
  } catch (const std::exception& e) {
    // The operator row is missing, or the database refused: nothing is written.
    ShowErrorMessage(e.what());
    return e.what();
  }
  const std::string done = "Parola modificata cu succes!";
  ShowInfoMessage(done);
  accept();
  return done;
}

}  // namespace bovaris
