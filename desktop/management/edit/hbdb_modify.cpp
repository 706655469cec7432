/*
 * Drives an edit dialog from opening to closing: Setup loads one row by key into the dialog's own
 * dataset and puts it in edit or insert state, then SaveClicked validates, fills the remaining
 * fields and posts it. Dialog, data source and virtual hooks all work on that single current row.
 * The overrides of InternalSetup, InitNewRecord and BeforeSave here call their base first, so each
 * level adds its fields to those already set. Table name, master field and document type have to
 * be set before Setup, because loading the row already uses them.
 */
#include "desktop/management/edit/hbdb_modify.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include "core/text/core_functions.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/management/options/management_options.h"
#include "desktop/management/products/mg_product.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

TSaveButtons MakeSaveButtons(QDialog* aDialog) {
  TSaveButtons b;
  b.pSave = new QWidget(aDialog);
  b.pSave->setObjectName(QStringLiteral("pSave"));
  auto* l = new QHBoxLayout(b.pSave);
  l->addStretch();
  b.btnSave = new QPushButton(QStringLiteral("Salvare"), b.pSave);
  b.btnSave->setObjectName(QStringLiteral("btnSave"));
  b.btnCancel = new QPushButton(QStringLiteral("Abandon"), b.pSave);
  b.btnCancel->setObjectName(QStringLiteral("btnCancel"));
  l->addWidget(b.btnSave);
  l->addWidget(b.btnCancel);
  // Enter presses "Salvare" only with the option; otherwise no button takes it.
  const bool enterSaves = GetManagementOptions().ENTER_SAVE();
  // Push buttons inside a QDialog start as auto-default, and Qt would let one of them take Enter
  // even with setDefault(false), so the flag is cleared on both.
  b.btnCancel->setAutoDefault(false);
  b.btnSave->setAutoDefault(false);
  b.btnSave->setDefault(enterSaves);
  return b;
}

namespace {
// A dialog's window and panels.
QWidget* MakeClient(QDialog* aDialog, QVBoxLayout*& aClientLayout, const TSaveButtons& aButtons) {
  aDialog->setWindowTitle(QStringLiteral("Bovaris Remote DB"));
  auto* l = new QVBoxLayout(aDialog);
  auto* client = new QWidget(aDialog);
  client->setObjectName(QStringLiteral("pClient"));
  aClientLayout = new QVBoxLayout(client);
  l->addWidget(client, 1);
  l->addWidget(aButtons.pSave);
  return client;
}
}  // namespace

// -------------------------------------------------------------- custom modify

TfrmHBDB_CustomModify::TfrmHBDB_CustomModify(QWidget* aParent) : QDialog(aParent) {
  buttons = MakeSaveButtons(this);
  pClient = MakeClient(this, clientLayout, buttons);
  fqLocal = CreateXDatasetAutoApply(ManagementRemoteDB);
  dsLocal = new TDataSource(fqLocal.get(), this);
  connect(buttons.btnSave, &QPushButton::clicked, this, [this] { SaveClicked(); });
  connect(buttons.btnCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

// fqLocal is a member, so it is destroyed before the QDialog base deletes its child widgets.
// Children left to Qt would outlive the dataset; deleting them here also detaches them from the
// dialog, so Qt does not delete them again.
TfrmHBDB_CustomModify::~TfrmHBDB_CustomModify() {
  // The controls and the data source go before the dataset they show.
  delete pClient;
  delete dsLocal;
}

// IS_LOADING stays true through all the hooks called here and turns false only at the end, so
// handlers can tell values being loaded from changes by the user.
void TfrmHBDB_CustomModify::Setup(int aID) {
  if (fTABLE_NAME.empty()) RaiseError("Invalid TABLE_NAME");
  fID = aID;
  fqLocal->SetKeyFields(fFIELD_PK);
  InternalSetup();
  AfterInternalSetup();
  SetInterface();
  fIS_LOADING = false;
}

// The row decides the mode, not the id: 12 gives "WHERE ID = 12" and edits the row if it is found,
// while -1 matches nothing and leads to Insert. The Init hooks run after Edit or Insert because
// they may write fields.
void TfrmHBDB_CustomModify::InternalSetup() {
  fqLocal->Close();
  fqLocal->SQL().Clear();
  fqLocal->SQL().Add(
      FormatMsg("SELECT * FROM %s WHERE %s = %d", {fTABLE_NAME, fFIELD_PK, std::to_string(fID)}));
  fqLocal->Open();
  if (!fqLocal->IsEmpty()) {
    fqLocal->Edit();
    InitEditRecord();
  } else {
    fqLocal->Insert();
    InitNewRecord();
  }
}

void TfrmHBDB_CustomModify::AfterInternalSetup() { SetColors(); }

// Runs for inserts only, so editing a row keeps its original creation time and user.
void TfrmHBDB_CustomModify::InitNewRecord() {
  fqLocal->FieldByName("EVENT_CREATED").SetAsDateTime(Now());
  fqLocal->FieldByName("IDUSER_CREATED").SetAsInteger(ManagementIDUSER);
}

void TfrmHBDB_CustomModify::SetInterface() {
  InternalSetInterface();
  SetColors();
}

void TfrmHBDB_CustomModify::SetColors() { UpdateFormInputColors(this); }

// BeforeSave runs while the row is still in edit or insert state, so overrides can write fields.
// ResultID is read after Post and therefore stays 0 until a save succeeds.
bool TfrmHBDB_CustomModify::Save() {
  BeforeSave();
  // A new row without a key takes the next value of the table's generator.
  if (fqLocal->State() == dsInsert) {
    // The generator is asked only now, so an abandoned dialog uses up no key. A nonzero key
    // already set by a derived dialog is kept.
    TField& key = fqLocal->FieldByName(fFIELD_PK);
    if (key.IsNull() || key.AsInteger() == 0)
      key.SetAsInteger(GetRemoteGeneratorValue(fqLocal->Database(), GEN_NAME(), 1));
  }
  fqLocal->Post();
  fResultID = fqLocal->FieldByName(fFIELD_PK).AsInteger();
  return true;
}

bool TfrmHBDB_CustomModify::Cancel() {
  BeforeCancel();
  if (fqLocal->State() == dsEdit || fqLocal->State() == dsInsert) fqLocal->Cancel();
  return true;
}

// The pending edit goes into the row first, so the checks see what is on screen. If a check fails
// or Save throws, the dialog stays open with the entered data.
void TfrmHBDB_CustomModify::SaveClicked() {
  dsLocal->UpdateRecord();  // the pending edit of the focused control
  if (!CheckFormDates(this) || !Validate()) return;
  try {
    if (Save()) accept();
  } catch (const std::exception& e) {
    MgShowWarning(std::string("Datele NU au fost salvate!!!") + "\r\n" + e.what());
  }
}

void TfrmHBDB_CustomModify::CancelClicked() {
  Cancel();
  QDialog::reject();
}

// Qt calls reject for Esc and for closing the window, so these also cancel the row. CancelClicked
// then names QDialog::reject explicitly; a plain reject() would come back here endlessly.
void TfrmHBDB_CustomModify::reject() { CancelClicked(); }

// ----------------------------------------------------------------- lines

void TfrmHBDB_CustomItemModify::SetupMaster(int aID, int aIDMASTER) {
  // The master id is stored first because Setup may call InitNewRecord, which writes it into the
  // new line.
  fIDMASTER = aIDMASTER;
  Setup(aID);
}

void TfrmHBDB_CustomItemModify::InitNewRecord() {
  TfrmHBDB_CustomModify::InitNewRecord();
  qLocal().FieldByName(fMASTER_FIELD).SetAsInteger(fIDMASTER);
}

TfrmHBDB_CustomProductModify::TfrmHBDB_CustomProductModify(QWidget* aParent)
    : TfrmHBDB_CustomItemModify(aParent) {
  setWindowTitle(QStringLiteral("Produs"));
  frmBovarisSelectPRODUCT = new TfrmBovarisSelectPRODUCT(pClient);
  clientLayout->addWidget(frmBovarisSelectPRODUCT);
}

// The product frame is attached only after the base has opened the dataset and placed it on its
// row.
void TfrmHBDB_CustomProductModify::InternalSetup() {
  TfrmHBDB_CustomItemModify::InternalSetup();
  frmBovarisSelectPRODUCT->Setup(dsLocal, "IDPRODUCT");
}

// Applies to new and edited lines alike: saving an old line just to change its quantity also
// rewrites its name, unit, VAT and sale prices from the frame.
void TfrmHBDB_CustomProductModify::BeforeSave() {
  TfrmHBDB_CustomItemModify::BeforeSave();
  // The line keeps the product as the frame shows it now.
  const TfrmBovarisSelectPRODUCT& p = *frmBovarisSelectPRODUCT;
  TXDataset& q = qLocal();
  q.FieldByName("NAME").SetAsString(p.NAME());
  q.FieldByName("PRODUCT_TYPEOF").SetAsInteger(p.PRODUCT_TYPEOF());
  q.FieldByName("IDUM").SetAsInteger(p.IDUM());
  q.FieldByName("UNITATE_MASURA").SetAsString(p.UNITATE_MASURA());
  q.FieldByName("SALE_IDVAT").SetAsInteger(p.IDVAT());
  q.FieldByName("SALE_VAT_PERCENT").SetAsFloat(p.VAT_PERCENT());
  q.FieldByName("SALE_VAT_LETTER").SetAsString(p.VAT_LETTER());
  q.FieldByName("SALE_PRICE_TYPEOF").SetAsInteger(p.PRICE_TYPEOF());
  q.FieldByName("SALE_PRICE_WITH_VAT").SetAsFloat(p.PRICE_WITH_VAT());
  q.FieldByName("SALE_PRICE_NO_VAT").SetAsFloat(p.PRICE_NO_VAT());
}

// --------------------------------------------------------------- headers

TfrmHBDB_CustomDocumentModify::TfrmHBDB_CustomDocumentModify(QWidget* aParent)
    : TfrmHBDB_CustomModify(aParent) {
  frmBovarisSelectDOCUMENT_TYPEOF = new TfrmBovarisSelectDOCUMENT_TYPEOF(pClient);
  clientLayout->addWidget(frmBovarisSelectDOCUMENT_TYPEOF);
  labelINT_DOC_DATE = new QLabel(QStringLiteral("Data Documentului"), pClient);
  clientLayout->addWidget(labelINT_DOC_DATE);
  edINT_DOC_DATE = new TnorvaDateEdit(pClient);
  edINT_DOC_DATE->setObjectName(QStringLiteral("edINT_DOC_DATE"));
  clientLayout->addWidget(edINT_DOC_DATE);
}

// Call before Setup, which rejects an empty table name.
void TfrmHBDB_CustomDocumentModify::SetupDOCUMENT_TYPEOF(TDOCUMENT_TYPEOF aTypeOf) {
  fTypeOf = aTypeOf;
  SetTABLE_NAME(GetDocumentTableName(aTypeOf));
}

void TfrmHBDB_CustomDocumentModify::InternalSetup() {
  TfrmHBDB_CustomModify::InternalSetup();
  frmBovarisSelectDOCUMENT_TYPEOF->SetupDOC_TYPEOF(fTypeOf);
  frmBovarisSelectDOCUMENT_TYPEOF->Setup(dsLocal, "IDDOCUMENT_TYPEOF");
}

void TfrmHBDB_CustomDocumentModify::InitNewRecord() {
  TfrmHBDB_CustomModify::InitNewRecord();
  // Today shown as a value, not as the empty edit's placeholder.
  edINT_DOC_DATE->SetDate(Today());
  edINT_DOC_DATE->SetDataNull(false);
  qLocal().FieldByName("TYPEOF").SetAsInteger(fTypeOf);
}

// The date edit is not bound to the dataset, so its value is copied in here and written back in
// BeforeSave.
void TfrmHBDB_CustomDocumentModify::InitEditRecord() {
  TField& d = qLocal().FieldByName("INT_DOC_DATE");
  if (!d.IsNull()) edINT_DOC_DATE->SetDate(d.AsDateTime());
}

bool TfrmHBDB_CustomDocumentModify::Validate() {
  if (!frmBovarisSelectDOCUMENT_TYPEOF->Validate()) return false;
  // The comparison is strict: a date value of 0 or 10 is refused, 11 passes.
  if (edINT_DOC_DATE->DataNull() || !(edINT_DOC_DATE->Date() > 10)) {
    MgShowWarning("Selectati o data valida!");
    edINT_DOC_DATE->setFocus();
    return false;
  }
  return true;
}

void TfrmHBDB_CustomDocumentModify::BeforeSave() {
  TfrmHBDB_CustomModify::BeforeSave();
  // DateOf drops the time of day, so only the calendar day is stored.
  qLocal().FieldByName("INT_DOC_DATE").SetAsDateTime(DateOf(edINT_DOC_DATE->Date()));
}

// ------------------------------------------------------------- non-aware

TfrmHBDB_NonAwareModify::TfrmHBDB_NonAwareModify(QWidget* aParent) : QDialog(aParent) {
  buttons = MakeSaveButtons(this);
  pClient = MakeClient(this, clientLayout, buttons);
  connect(buttons.btnSave, &QPushButton::clicked, this, [this] { SaveClicked(); });
  connect(buttons.btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmHBDB_NonAwareModify::SaveClicked() {
  // Taking the focus away makes the active control finish its edit before the checks; there is no
  // data source here to do it.
  if (focusWidget()) focusWidget()->clearFocus();
  if (CheckFormDates(this) && Validate()) accept();
}

}  // namespace bovaris
