/*
 * Supplier receipts, type 1, and production entries, type 4, share the tables MANAGEMENT_INTRARI
 * and MANAGEMENT_INTRARI_ITEMS. The list windows fill numbered lines of a query template with the
 * filters, and the dialogs edit one record in qLocal. On saving, Validate checks the input and the
 * BeforeSave chain completes the record: the sale VAT is copied to the acquisition side, a receipt
 * may put its own VAT back, and the value columns are computed last. Changing that order would
 * save values that do not match the quantities, prices or VAT of the line.
 */
#include "desktop/management/documents/entry_windows.h"

#include <QFormLayout>

#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/management/data/dm_management_db.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/management/documents/consumption_windows.h"
#include "desktop/management/helper/mg_helper.h"
#include "desktop/management/lists/grid_columns.h"
#include "desktop/management/lists/option_controls.h"
#include "desktop/management/options/management_options.h"
#include "desktop/management/partners/partner_windows.h"
#include "desktop/management/products/mg_product.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

namespace {

// Also used for text such as the document series and number, so nothing here limits the input to
// digits. The parent owns the returned editor.
TDBEdit* NumberEdit(QWidget* aParent, TDataSource* aSource, const char* aField, const char* aName) {
  auto* e = new TDBEdit(aParent);
  e->setObjectName(QString::fromLatin1(aName));
  e->SetDataSource(aSource);
  e->SetDataField(aField);
  return e;
}

}  // namespace

// --------------------------------------------------------- receipt header

TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify::TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify(QWidget* aParent)
    : TfrmHBDB_CustomDocumentModify(aParent) {
  setWindowTitle(QStringLiteral("Receptie Furnizor"));
  // The same number appears in the list window's constructor and in its type filter; a header
  // saved with another type would not show up in that list.
  SetupDOCUMENT_TYPEOF(1);
  labelINT_DOC_DATE->setText(QStringLiteral("Data de Gestiune"));
  auto* form = new QFormLayout();
  // The document type and the supplier's date are not bound to dsLocal, unlike the series and the
  // number. The two Init methods load them and BeforeSave writes them back, so a new unbound
  // control needs both steps too.
  cbEXT_DOC_TYPEOF = new QComboBox(pClient);
  cbEXT_DOC_TYPEOF->setObjectName(QStringLiteral("cbEXT_DOC_TYPEOF"));
  FillComboEXT_DOC_TYPEOF(cbEXT_DOC_TYPEOF, 0);
  form->addRow(QStringLiteral("Tipul Documentului"), cbEXT_DOC_TYPEOF);
  frmBovarisSelectSupplier = new TfrmBovarisSelectFurnizor(pClient);
  bbtnAddSupplier = new QPushButton(QStringLiteral("+"), pClient);
  bbtnAddSupplier->setObjectName(QStringLiteral("bbtnAddSupplier"));
  auto* supplierRow = new QHBoxLayout();
  supplierRow->addWidget(frmBovarisSelectSupplier, 1);
  supplierRow->addWidget(bbtnAddSupplier);
  edEXT_DOC_DATE = new TnorvaDateEdit(pClient);
  edEXT_DOC_DATE->setObjectName(QStringLiteral("edEXT_DOC_DATE"));
  // The user may leave this date empty; BeforeSave then fills it in.
  edEXT_DOC_DATE->SetCanNull(true);
  form->addRow(QStringLiteral("Data Documentului"), edEXT_DOC_DATE);
  edEXT_DOC_SERIE = NumberEdit(pClient, dsLocal, "EXT_DOC_SERIE", "edEXT_DOC_SERIE");
  form->addRow(QStringLiteral("Seria Documentului"), edEXT_DOC_SERIE);
  edEXT_DOC_NUMBER = NumberEdit(pClient, dsLocal, "EXT_DOC_NUMBER", "edEXT_DOC_NUMBER");
  form->addRow(QStringLiteral("Numarul Documentului"), edEXT_DOC_NUMBER);
  // The supplier row is added before the form, so it stands above the document fields although it
  // is built in the middle of them.
  clientLayout->addLayout(supplierRow);
  clientLayout->addLayout(form);
  connect(bbtnAddSupplier, &QPushButton::clicked, this, [this] { AddSupplierClicked(); });
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify::InternalSetup() {
  TfrmHBDB_CustomDocumentModify::InternalSetup();
  // The supplier goes straight to IDSUPPLIER through the data source, which is why BeforeSave does
  // not copy it.
  frmBovarisSelectSupplier->Setup(dsLocal, "IDSUPPLIER");
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify::InitNewRecord() {
  TfrmHBDB_CustomDocumentModify::InitNewRecord();
  qLocal().FieldByName("IDDOCUMENT_TYPEOF").SetAsInteger(1);
  // A new document carries the text "in lucru", meaning in progress, in place of an internal
  // number.
  qLocal().FieldByName("INT_DOC_NUMBER").SetAsString("in lucru");
  qLocal().FieldByName("EXT_DOC_NUMBER").SetAsString("");
  edEXT_DOC_DATE->SetDate(Today());
  // Clears the empty mark, since BeforeSave looks at DataNull and not at the date shown.
  edEXT_DOC_DATE->SetDataNull(false);
  SelectComboItemByID(cbEXT_DOC_TYPEOF, 1);
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify::InitEditRecord() {
  TfrmHBDB_CustomDocumentModify::InitEditRecord();
  TField& ext = qLocal().FieldByName("EXT_DOC_DATE");
  // A null date leaves the editor as it was built, so there is no attempt to show a date that does
  // not exist.
  if (!ext.IsNull()) edEXT_DOC_DATE->SetDate(ext.AsDateTime());
  SelectComboItemByID(cbEXT_DOC_TYPEOF, qLocal().FieldByName("EXT_DOC_TYPEOF").AsInteger());
}

// The supplier is the one field checked here; a missing date or document type is replaced by
// BeforeSave and does not block saving.
bool TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify::Validate() { return frmBovarisSelectSupplier->Validate(); }

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify::BeforeSave() {
  TfrmHBDB_CustomDocumentModify::BeforeSave();
  // The supplier's date is required by the table: today when left empty.
  qLocal().FieldByName("EXT_DOC_DATE")
      .SetAsDateTime(edEXT_DOC_DATE->DataNull() ? Today() : DateOf(edEXT_DOC_DATE->Date()));
  // A negative id from the combo, as when nothing is selected, is stored as 0, so the column never
  // receives a negative type.
  qLocal().FieldByName("EXT_DOC_TYPEOF").SetAsInteger(std::max(0, GetSelectedItemID(cbEXT_DOC_TYPEOF)));
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify::AddSupplierClicked() {
  try {
    const int id = TMG_Helper::AddSomething<TfrmHBDB_FURNIZORI_Modify>();
    // An id not above zero means that no supplier was added, and the current choice stays.
    if (id <= 0) return;
    // The selector's list is read again before the new id is written, so the supplier is already
    // among its rows when the field changes.
    frmBovarisSelectSupplier->InternalRefresh();
    // The record must be in edit mode before a field is set from code.
    dsLocal->EnsureEditing();
    qLocal().FieldByName("IDSUPPLIER").SetAsInteger(id);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

// ------------------------------------------------------ production header

TfrmHBDB_INTRARI_PRODUCTIE_Modify::TfrmHBDB_INTRARI_PRODUCTIE_Modify(QWidget* aParent)
    : TfrmHBDB_CustomDocumentModify(aParent) {
  setWindowTitle(QStringLiteral("Intrari Productie"));
  // Type 4 matches the production list's constructor and its type filter.
  SetupDOCUMENT_TYPEOF(4);
}

void TfrmHBDB_INTRARI_PRODUCTIE_Modify::InitNewRecord() {
  TfrmHBDB_CustomDocumentModify::InitNewRecord();
  // Production has no supplier document behind it, so the external type is 0 and the external
  // number is empty.
  qLocal().FieldByName("EXT_DOC_TYPEOF").SetAsInteger(0);
  qLocal().FieldByName("EXT_DOC_NUMBER").SetAsString("");
  qLocal().FieldByName("INT_DOC_NUMBER").SetAsString("in lucru");
}

void TfrmHBDB_INTRARI_PRODUCTIE_Modify::BeforeSave() {
  TfrmHBDB_CustomDocumentModify::BeforeSave();
  // The dialog has no separate external date, but the production list filters by EXT_DOC_DATE.
  // Copying the day of the internal date lets the document appear in the period the user expects.
  qLocal().FieldByName("EXT_DOC_DATE").SetAsDateTime(DateOf(edINT_DOC_DATE->Date()));
}

// ------------------------------------------------------------ entry lines

TfrmHBDB_INTRARI_ITEMS_Modify::TfrmHBDB_INTRARI_ITEMS_Modify(QWidget* aParent)
    : TfrmHBDB_CustomProductModify(aParent) {
  SetTABLE_NAME("MANAGEMENT_INTRARI_ITEMS");
  // IDINTRARE ties a line to its header; SetEntryItemsQuery selects the lines by the same column.
  SetMASTER_FIELD("IDINTRARE");
}

// Puts the label above its editor, in the order of the calls. A caller passes aLabelOut when it
// needs the label later, as the receipt line does to hide it together with the physical quantity.
TDBEdit* TfrmHBDB_INTRARI_ITEMS_Modify::AddNumberEdit(const char* aLabel, const char* aField, const char* aName,
                                                      QLabel** aLabelOut) {
  auto* label = new QLabel(QString::fromUtf8(aLabel), pClient);
  clientLayout->addWidget(label);
  TDBEdit* e = NumberEdit(pClient, dsLocal, aField, aName);
  clientLayout->addWidget(e);
  if (aLabelOut) *aLabelOut = label;
  return e;
}

// The derived line dialogs call this first and then add their own checks on quantity and price.
bool TfrmHBDB_INTRARI_ITEMS_Modify::Validate() { return frmBovarisSelectPRODUCT->Validate(); }

void TfrmHBDB_INTRARI_ITEMS_Modify::BeforeSave() {
  TfrmHBDB_CustomProductModify::BeforeSave();
  TXDataset& q = qLocal();
  // By default goods are bought at the VAT at which they are sold, so all three VAT columns are
  // copied together, after the base class has finished with the record. A receipt with another
  // acquisition VAT has to write its values after this, or they are lost.
  q.FieldByName("ACQ_IDVAT").SetAsInteger(q.FieldByName("SALE_IDVAT").AsInteger());
  q.FieldByName("ACQ_VAT_PERCENT").SetAsFloat(q.FieldByName("SALE_VAT_PERCENT").AsFloat());
  q.FieldByName("ACQ_VAT_LETTER").SetAsString(q.FieldByName("SALE_VAT_LETTER").AsString());
}

TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify::TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify(
    QWidget* aParent)
    : TfrmHBDB_INTRARI_ITEMS_Modify(aParent) {
  setWindowTitle(QStringLiteral("Receptie Produs"));
  edQTY_SCRIPTIC = AddNumberEdit("Cantitate Document", "QTY_SCRIPTIC", "edQTY_SCRIPTIC");
  edACQ_PRICE_NO_VAT = AddNumberEdit("Pret Intrare", "ACQ_PRICE_NO_VAT", "edACQ_PRICE_NO_VAT");
  // Shown only when the delivered quantity differs from the one on the document; otherwise
  // BeforeSave fills it in.
  edQTY_FAPTIC = AddNumberEdit("Cantitate Fizica", "QTY_FAPTIC", "edQTY_FAPTIC", &labelQTY_FAPTIC);
  ckDIFF = new QCheckBox(QStringLiteral("Exista Diferente la receptie (cant fizica difera de cant document)"), pClient);
  ckIS_FREE = new QCheckBox(QStringLiteral("Gratuit"), pClient);
  ckCOTA_ACQ = new QCheckBox(QStringLiteral("Produsul este receptionat la o alta cota decat cea de la iesire"), pClient);
  ckDIFF->setObjectName(QStringLiteral("ckDIFF"));
  ckIS_FREE->setObjectName(QStringLiteral("ckIS_FREE"));
  ckCOTA_ACQ->setObjectName(QStringLiteral("ckCOTA_ACQ"));
  for (auto* c : {ckDIFF, ckIS_FREE, ckCOTA_ACQ}) clientLayout->addWidget(c);
  frmBovarisSelectVAT = new TfrmBovarisSelectVAT(pClient);
  frmBovarisSelectVAT->labelSELECT->setText(QStringLiteral("Cota TVA Achizitie"));
  clientLayout->addWidget(frmBovarisSelectVAT);
  // The clicked signal comes from the user and not from setChecked, so InitEditRecord can set the
  // boxes without running these handlers.
  connect(ckDIFF, &QCheckBox::clicked, this, [this] { SetInterface(); });
  connect(ckCOTA_ACQ, &QCheckBox::clicked, this, [this] { SetInterface(); });
  connect(ckIS_FREE, &QCheckBox::clicked, this, [this](bool aOn) {
    if (aOn) {
      dsLocal->EnsureEditing();
      // The price becomes zero as soon as the box is ticked. Unticking does not bring the old
      // price back, so the user has to type one before Validate lets the line through.
      qLocal().FieldByName("ACQ_PRICE_NO_VAT").SetAsFloat(0);
    }
    SetInterface();
  });
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify::InternalSetup() {
  TfrmHBDB_INTRARI_ITEMS_Modify::InternalSetup();
  // The selector is tied to ACQ_IDVAT, a field the parent's BeforeSave overwrites; the BeforeSave
  // of this class takes that into account.
  frmBovarisSelectVAT->Setup(dsLocal, "ACQ_IDVAT");
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify::InitEditRecord() {
  TfrmHBDB_INTRARI_ITEMS_Modify::InitEditRecord();
  const TXDataset& q = qLocal();
  // Two of the boxes are not stored but worked out from the saved line: this one is ticked when
  // the two VAT ids differ.
  ckCOTA_ACQ->setChecked(q.FieldByName("ACQ_IDVAT").AsInteger() != q.FieldByName("SALE_IDVAT").AsInteger());
  // The tolerance keeps rounding from counting as a difference: 10 against 10.0005 leaves the box
  // clear, 10 against 9.5 ticks it.
  ckDIFF->setChecked(std::abs(q.FieldByName("QTY_FAPTIC").AsFloat() - q.FieldByName("QTY_SCRIPTIC").AsFloat()) > 0.001);
  ckIS_FREE->setChecked(q.FieldByName("IS_FREE").AsInteger() != 0);
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify::InternalSetInterface() {
  // A hidden field may still hold an old value; that does no harm, since BeforeSave replaces the
  // physical quantity and the acquisition VAT when their boxes are clear.
  labelQTY_FAPTIC->setVisible(ckDIFF->isChecked());
  edQTY_FAPTIC->setVisible(ckDIFF->isChecked());
  edACQ_PRICE_NO_VAT->setEnabled(!ckIS_FREE->isChecked());
  frmBovarisSelectVAT->setVisible(ckCOTA_ACQ->isChecked());
}

bool TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify::Validate() {
  // The product first, as every line dialog checks it (a line without one
  // would be refused only by the database).
  if (!TfrmHBDB_INTRARI_ITEMS_Modify::Validate()) return false;
  if (!CheckInputPositive(edQTY_SCRIPTIC, QStringLiteral("cantitatea document"))) return false;
  // The physical quantity may be zero, unlike the document quantity: 10 on the document and 0
  // delivered is accepted as a difference. With the box clear the field is hidden and is not
  // checked.
  if (ckDIFF->isChecked() && !CheckInputNotNegative(edQTY_FAPTIC, QStringLiteral("cantitatea fizica"))) return false;
  // A free line is saved with price zero, so the check for a positive price has to be skipped for
  // it.
  if (!ckIS_FREE->isChecked() && !CheckInputPositive(edACQ_PRICE_NO_VAT, QStringLiteral("pretul de achizitie")))
    return false;
  return true;
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify::BeforeSave() {
  TXDataset& q = qLocal();
  const bool otherVat = ckCOTA_ACQ->isChecked();
  // The chosen VAT is read before the parent's BeforeSave, which copies the sale VAT into the
  // field the selector is tied to. Read afterwards, the selector could already show the sale VAT.
  const int acqVat = frmBovarisSelectVAT->ID_SELECTED();
  const double acqPercent = frmBovarisSelectVAT->VAT_PERCENT();
  const std::string acqLetter = frmBovarisSelectVAT->VAT_LETTER();
  TfrmHBDB_INTRARI_ITEMS_Modify::BeforeSave();
  // Without a declared difference the delivered quantity equals the document quantity, even if a
  // number was typed before the box was cleared.
  if (!ckDIFF->isChecked()) q.FieldByName("QTY_FAPTIC").SetAsFloat(q.FieldByName("QTY_SCRIPTIC").AsFloat());
  q.FieldByName("IS_FREE").SetAsInteger(ckIS_FREE->isChecked() ? 1 : 0);
  if (ckIS_FREE->isChecked()) q.FieldByName("ACQ_PRICE_NO_VAT").SetAsFloat(0);
  // Puts the user's choice back over the copy. With sale VAT id 2 and chosen id 3, the parent sets
  // ACQ_IDVAT to 2 and this makes it 3 again, with the matching percent and letter.
  if (otherVat) {
    q.FieldByName("ACQ_IDVAT").SetAsInteger(acqVat);
    q.FieldByName("ACQ_VAT_PERCENT").SetAsFloat(acqPercent);
    q.FieldByName("ACQ_VAT_LETTER").SetAsString(acqLetter);
  }
  // The value columns are computed last, when quantity, price and both VAT sets have their final
  // values. A change to one of those fields below this point would leave the totals out of step.
  ComputeSaleVATColumns(q);
  ComputeAcquisitionVATColumns(q);
}

TfrmHBDB_INTRARI_PRODUCTIE_ITEMS_Modify::TfrmHBDB_INTRARI_PRODUCTIE_ITEMS_Modify(QWidget* aParent)
    : TfrmHBDB_INTRARI_ITEMS_Modify(aParent) {
  setWindowTitle(QStringLiteral("Articol Productie"));
  // Production has a single quantity; BeforeSave copies it into the physical one.
  edQTY_SCRIPTIC = AddNumberEdit("Cantitate", "QTY_SCRIPTIC", "edQTY_SCRIPTIC");
  edACQ_PRICE_NO_VAT = AddNumberEdit("Pret Intrare", "ACQ_PRICE_NO_VAT", "edACQ_PRICE_NO_VAT");
}

void TfrmHBDB_INTRARI_PRODUCTIE_ITEMS_Modify::InitNewRecord() {
  TfrmHBDB_INTRARI_ITEMS_Modify::InitNewRecord();
  const TManagementOptions& o = GetManagementOptions();
  // A new line starts with the milk product and price from the options; both are only proposals,
  // which the user can change before saving.
  qLocal().FieldByName("IDPRODUCT").SetAsInteger(o.ID_LAPTE_DEFAULT());
  qLocal().FieldByName("ACQ_PRICE_NO_VAT").SetAsFloat(o.PRICE_LAPTE_DEFAULT());
}

bool TfrmHBDB_INTRARI_PRODUCTIE_ITEMS_Modify::Validate() {
  // The checks stop at the first failure, so the user is told about one field at a time, the
  // product first.
  return TfrmHBDB_INTRARI_ITEMS_Modify::Validate() && CheckInputPositive(edQTY_SCRIPTIC, QStringLiteral("cantitatea")) &&
         CheckInputPositive(edACQ_PRICE_NO_VAT, QStringLiteral("pretul"));
}

void TfrmHBDB_INTRARI_PRODUCTIE_ITEMS_Modify::BeforeSave() {
  TfrmHBDB_INTRARI_ITEMS_Modify::BeforeSave();
  TXDataset& q = qLocal();
  // The production grid shows QTY_FAPTIC while the dialog edits QTY_SCRIPTIC; without this copy
  // the typed quantity would not appear in the list.
  q.FieldByName("QTY_FAPTIC").SetAsFloat(q.FieldByName("QTY_SCRIPTIC").AsFloat());
  ComputeSaleVATColumns(q);
  ComputeAcquisitionVATColumns(q);
}

// ------------------------------------------------------------------ lists

void AddEntryInfoFields(TXDataset& aMain) {
  // Declares the two text columns that CalcEntryInfoFields fills for each row. The two functions
  // belong together: a window that calls one needs the other as well, and this one before its
  // query is opened.
  aMain.AddCalculatedField("FULL_EXT_INFO", ftString, 100);
  aMain.AddCalculatedField("FULL_INT_INFO", ftString, 100);
}

void CalcEntryInfoFields(TNativeDataSet& d) {
  // The header query must select the type, series and number of the external document and the
  // series, number and date of the internal one, because the texts are put together from these
  // columns.
  d.FieldByName("FULL_EXT_INFO")
      .SetAsString(GetFullExtDocInfo(d.FieldByName("EXT_DOC_TYPEOF").AsInteger(), d.FieldByName("EXT_DOC_SERIE").AsString(),
                                     d.FieldByName("EXT_DOC_NUMBER").AsString()));
  d.FieldByName("FULL_INT_INFO")
      .SetAsString(GetFullIntDocInfo(d.FieldByName("INT_DOC_SERIE").AsString(), d.FieldByName("INT_DOC_NUMBER").AsString(),
                                     d.FieldByName("INT_DOC_DATE").AsDateTime()));
}

void SetEntryItemsQuery(TfrmHBDB_Document& aWindow, TXDataset& aItems, int aRecordID) {
  (void)aWindow;
  aItems.Close();
  aItems.SQL().Clear();
  const std::vector<std::string> lines = {
      "SELECT MII.ID, MII.IDINTRARE, MII.IDPRODUCT, MII.NAME, MII.PRODUCT_TYPEOF, MII.IDUM, MII.UNITATE_MASURA,",
      "MII.SALE_IDVAT, MII.SALE_VAT_PERCENT, MII.SALE_VAT_LETTER, MII.IS_FREE,",
      "MII.TYPEOF_DOCUMENT_SOURCE, MII.ID_DOCUMENT_SOURCE, MII.ID_ITEM_SOURCE,",
      "MII.QTY_SCRIPTIC, MII.QTY_FAPTIC,",
      "MII.SALE_PRICE_TYPEOF, MII.SALE_PRICE_WITH_VAT, MII.SALE_PRICE_NO_VAT,",
      DocumentTotalsList("MII"),
      "MII.ACQ_IDVAT, MII.ACQ_VAT_PERCENT, MII.ACQ_VAT_LETTER, MII.ACQ_PRICE_NO_VAT,",
      "MII.EVENT_CREATED, MII.IDUSER_CREATED",
      "FROM MANAGEMENT_INTRARI_ITEMS MII",
      "", "", "", "", "", "",
      "",  // 15: the document
      "ORDER BY MII.ID"};
  for (const auto& l : lines) aItems.SQL().Add(l);
  // For document 42 the line reads "WHERE MII.IDINTRARE = 42".
  aItems.SQL().Set(15, FormatMsg("WHERE MII.IDINTRARE = %d", {std::to_string(aRecordID)}));
  aItems.Open();
}

namespace {
// The captions tell the document quantity from the delivered one, which can differ on a receipt.
// The sale columns are listed as well; SetupWindow hides them when the options ignore the sale
// price.
const TColumnList kEntryItemColumns = {{"NAME", "Produs"},
                                       {"UNITATE_MASURA", "UM"},
                                       {"QTY_SCRIPTIC", "Cantitate Doc"},
                                       {"QTY_FAPTIC", "Cantitate Fiz"},
                                       {"ACQ_PRICE_NO_VAT", "Pret Achizitie"},
                                       {"ACQ_TOTAL_VALUE_NO_VAT", "Valoare Achizitie"},
                                       {"ACQ_VAT_PERCENT", "TVA Ach"},
                                       {"SALE_PRICE_WITH_VAT", "Pret Gestiune"},
                                       {"SALE_TOTAL_VALUE_WITH_VAT", "Valoare Gestiune"},
                                       {"SALE_VAT_PERCENT", "TVA Gest"}};
}  // namespace

TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI::TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI(QWidget* aParent)
    : TfrmHBDB_Document(aParent) {
  // The saved filters are stored under this name, so changing it makes users lose their stored
  // text and status.
  setObjectName(QStringLiteral("frmHBDB_INTRARI_RECEPTIE_FURNIZORI"));
  SetupDOCUMENT_TYPEOF(1);
  // Has to come before the first query, because the grid below shows the two calculated columns.
  AddEntryInfoFields(qMain());
  SetGridColumns(gtvMain, {{"SUPPLIER", "Furnizor"},
                           {"EXT_DOC_DATE", "Data Doc"},
                           {"FULL_EXT_INFO", "Document Extern"},
                           {"FULL_INT_INFO", "Document Intern"},
                           {"INDEX_ANAF", "Index ANAF"}});
  SetGridColumns(gtvItems, kEntryItemColumns);
  pmGridMain->addSeparator();
  // Both entries start a consumption from the current receipt: the first from the whole document,
  // the second only from what is left of it.
  pmGridMain->addAction(QStringLiteral("Adauga documentul ca Iesire Consum"), this,
                        [this] { AddIesireConsumClicked(false); });
  pmGridMain->addAction(QStringLiteral("Adauga Iesire Consum din ce a ramas (document deschis)"), this,
                        [this] { AddIesireConsumClicked(true); });
  pmGridMain->addSeparator();
  pmGridMain->addAction(QStringLiteral("Vezi PDF ANAF"), this, [this] { ShowPDFClicked(); });
}

std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_Modify>();
}

std::unique_ptr<TfrmHBDB_CustomItemModify> TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI::CreateModifyItemForm() {
  return std::make_unique<TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify>();
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI::CalcFields(TNativeDataSet& aDataSet) {
  // The base class fills the lock column; leaving this call out would show closed receipts as
  // open.
  TfrmHBDB_Document::CalcFields(aDataSet);
  CalcEntryInfoFields(aDataSet);
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  q.SQL().Clear();
  // Each part of the query has a fixed line, so a filter that is not in use leaves its line blank
  // and the positions of the others do not move. An index of 44 or more would need a longer
  // template.
  for (int i = 0; i < 44; ++i) q.SQL().Add("");
  q.SQL().Set(0, "SELECT MI.ID, MI.TYPEOF, MI.IDDOCUMENT_TYPEOF, MI.IDSUPPLIER, MI.EVENT_CLOSED, MI.IDUSER_CLOSED,");
  q.SQL().Set(1, "MI.EVENT_COMPUTED, MI.EXT_DOC_TYPEOF, MI.EXT_DOC_DATE, MI.EXT_DOC_SERIE, MI.EXT_DOC_NUMBER,");
  q.SQL().Set(2, "MI.OTHER_INFO, S.NAME AS SUPPLIER, MI.INT_DOC_DATE, MI.INT_DOC_SERIE, MI.INT_DOC_NUMBER,");
  q.SQL().Set(3, DocumentTotalsList("MI"));
  q.SQL().Set(4, "MI.EVENT_CREATED, MI.IDUSER_CREATED, MI.EVENT_DELETED, MI.IDUSER_DELETED,");
  q.SQL().Set(5, "DT.NAME AS DOC_TYPEOF, MIA.IDADI, ADI.INDEX_ANAF, ADI.DATAEVENT_ANAF,");
  q.SQL().Set(6, "ADI.DOCUMENT_NUMBER, ADI.DOCUMENT_DATE, ADI.DOCUMENT_XML, ADI.DOCUMENT_PDF");
  q.SQL().Set(13, "FROM MANAGEMENT_INTRARI MI");
  q.SQL().Set(14, "LEFT JOIN DOCUMENTS_TYPEOF DT ON DT.ID = MI.IDDOCUMENT_TYPEOF");
  q.SQL().Set(15, "LEFT JOIN SUPPLIERS S ON S.ID = MI.IDSUPPLIER");
  // The left joins keep receipts without a supplier or an ANAF document in the list; their
  // INDEX_ANAF is null, which ShowPDFClicked uses to tell them apart.
  q.SQL().Set(16, "LEFT JOIN MANAGEMENT_INTRARI_ANAF MIA ON MIA.IDINTRARE = MI.ID");
  q.SQL().Set(17, "LEFT JOIN ANAF_DOCUMENTS_INBOUND ADI ON ADI.ID = MIA.IDADI");
  q.SQL().Set(21, "WHERE ");
  q.SQL().Set(22, "(MI.ID IS NOT NULL");
  q.SQL().Set(23, GetSQL_TYPEOF_Filter(1, "MI"));
  q.SQL().Set(24, frmFilterStatus->GetSQL_FILTER_DOCUMENT("MI"));
  // The period applies to the supplier's date, although the rows are sorted by the internal one.
  q.SQL().Set(25, frmFilterDate->GetSQL_FILTER("MI", "EXT_DOC_DATE"));
  const std::string text = frmFilterText->FILTER_TEXT();
  // Both brackets depend on the same test, so they are written or left out as a pair. Inside them
  // the columns are joined with OR: a text found in the supplier's name or in one of the numbers
  // is enough, while the status and date filters still apply.
  SetFilterOpenBracket(&q, !Trim(text).empty(), 30);
  SetFilterLikeAnd(&q, "S.NAME", text, 31);
  SetFilterLikeOr(&q, "MI.EXT_DOC_NUMBER", text, 32);
  SetFilterLikeOr(&q, "MI.INT_DOC_NUMBER", text, 33);
  SetFilterLikeOr(&q, "ADI.INDEX_ANAF", text, 34);
  SetFilterCloseBracket(&q, !Trim(text).empty(), 38);
  q.SQL().Set(39, ")");
  // Lets the document in INCLUDED_ID into the list even when the filters exclude it, as after it
  // has just been closed under a filter for open ones.
  SetFilterOrID(&q, "MI", INCLUDED_ID, 40);
  q.SQL().Set(43, "ORDER BY MI.INT_DOC_DATE, MI.INT_DOC_SERIE, MI.INT_DOC_NUMBER");
  q.Open();
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI::SetSQLQueryItems() { SetEntryItemsQuery(*this, qItems(), RECORD_ID()); }

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI::AddIesireConsumClicked(bool aRemainingOnly) {
  const int id = RECORD_ID();
  if (id <= 0) return MgShowInformation(kNuEsteSelectata);
  try {
    // The flag goes on unchanged: false takes the whole receipt, true only the part not yet
    // consumed. This list is not refreshed afterwards.
    TMG_Helper::AddIesireConsumFromIntrare(id, aRemainingOnly);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

void TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI::ShowPDFClicked() {
  if (RECORD_ID() <= 0) return MgShowInformation(kNuEsteSelectata);
  // The two cases have different messages: without an index the receipt did not come from ANAF and
  // will have no PDF, while with an index and no PDF the user can try again later.
  if (Trim(qMain().FieldByName("INDEX_ANAF").AsString()).empty())
    return MgShowWarning("Acest document nu provine din sistemul ANAF!");
  // The text comes from the row already loaded, so a PDF stored since then is seen only after the
  // list is refreshed.
  const std::string pdf = Trim(qMain().FieldByName("DOCUMENT_PDF").AsString());
  if (pdf.empty())
    return MgShowWarning(
        "Acest document provine din sistemul ANAF dar nu are inca PDF-ul extras!\r\nVa rugam incercati din nou mai "
        "tarziu.");
  try {
    TMG_Helper::ShowPDF(pdf);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

TfrmHBDB_INTRARI_PRODUCTIE::TfrmHBDB_INTRARI_PRODUCTIE(QWidget* aParent) : TfrmHBDB_Document(aParent) {
  setObjectName(QStringLiteral("frmHBDB_INTRARI_PRODUCTIE"));
  SetupDOCUMENT_TYPEOF(4);
  // Plain columns are enough here, so this window needs neither the calculated texts nor an
  // override of CalcFields.
  SetGridColumns(gtvMain, {{"DOC_TYPEOF", "Tip Document"},
                           {"INT_DOC_DATE", "Data Doc"},
                           {"INT_DOC_SERIE", "Serie Doc"},
                           {"INT_DOC_NUMBER", "Numar Doc"}});
  // There is one quantity column because the line dialog saves both quantities equal.
  SetGridColumns(gtvItems, {{"NAME", "Produs"},
                            {"UNITATE_MASURA", "UM"},
                            {"QTY_FAPTIC", "Cantitate"},
                            {"ACQ_PRICE_NO_VAT", "Pret Achizitie"},
                            {"ACQ_TOTAL_VALUE_NO_VAT", "Valoare Achizitie"},
                            {"ACQ_VAT_PERCENT", "TVA Ach"},
                            {"SALE_PRICE_WITH_VAT", "Pret Gestiune"},
                            {"SALE_TOTAL_VALUE_WITH_VAT", "Valoare Gestiune"},
                            {"SALE_VAT_PERCENT", "TVA Gest"}});
  pmGridMain->addSeparator();
  // The offsets count days from today: 0 is today, -1 yesterday and -2 the day before.
  pmGridMain->addAction(QStringLiteral("Adauga productie lapte Azi"), this, [this] { AddProductieLapte(0); });
  pmGridMain->addAction(QStringLiteral("Adauga productie lapte Ieri"), this, [this] { AddProductieLapte(-1); });
  pmGridMain->addAction(QStringLiteral("Adauga productie lapte Alaltaieri"), this,
                        [this] { AddProductieLapte(-2); });
}

std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_INTRARI_PRODUCTIE::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_INTRARI_PRODUCTIE_Modify>();
}

std::unique_ptr<TfrmHBDB_CustomItemModify> TfrmHBDB_INTRARI_PRODUCTIE::CreateModifyItemForm() {
  return std::make_unique<TfrmHBDB_INTRARI_PRODUCTIE_ITEMS_Modify>();
}

void TfrmHBDB_INTRARI_PRODUCTIE::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  q.SQL().Clear();
  // The same scheme as for receipts with 36 lines and its own positions, so an index cannot be
  // carried over from the other query.
  for (int i = 0; i < 36; ++i) q.SQL().Add("");
  q.SQL().Set(0, "SELECT MI.ID, MI.TYPEOF, MI.IDDOCUMENT_TYPEOF, MI.IDSUPPLIER, MI.EVENT_CLOSED, MI.IDUSER_CLOSED,");
  q.SQL().Set(1, "MI.EVENT_COMPUTED, MI.EXT_DOC_TYPEOF, MI.EXT_DOC_DATE, MI.EXT_DOC_SERIE, MI.EXT_DOC_NUMBER,");
  q.SQL().Set(2, "MI.OTHER_INFO, MI.INT_DOC_DATE, MI.INT_DOC_SERIE, MI.INT_DOC_NUMBER,");
  q.SQL().Set(3, DocumentTotalsList("MI"));
  q.SQL().Set(4, "MI.EVENT_CREATED, MI.IDUSER_CREATED, MI.EVENT_DELETED, MI.IDUSER_DELETED,");
  q.SQL().Set(5, "DT.NAME AS DOC_TYPEOF");
  q.SQL().Set(9, "FROM MANAGEMENT_INTRARI MI");
  q.SQL().Set(10, "LEFT JOIN DOCUMENTS_TYPEOF DT ON DT.ID = MI.IDDOCUMENT_TYPEOF");
  q.SQL().Set(13, "WHERE ");
  q.SQL().Set(14, "(MI.ID IS NOT NULL");
  q.SQL().Set(15, GetSQL_TYPEOF_Filter(4, "MI"));
  q.SQL().Set(16, frmFilterStatus->GetSQL_FILTER_DOCUMENT("MI"));
  // Works for production because the header dialog saves the internal date in EXT_DOC_DATE too.
  q.SQL().Set(17, frmFilterDate->GetSQL_FILTER("MI", "EXT_DOC_DATE"));
  const std::string text = frmFilterText->FILTER_TEXT();
  SetFilterOpenBracket(&q, !Trim(text).empty(), 18);
  SetFilterLikeAnd(&q, "MI.EXT_DOC_NUMBER", text, 19);
  SetFilterLikeOr(&q, "MI.INT_DOC_NUMBER", text, 20);
  SetFilterCloseBracket(&q, !Trim(text).empty(), 29);
  q.SQL().Set(30, ")");
  SetFilterOrID(&q, "MI", INCLUDED_ID, 32);
  q.SQL().Set(35, "ORDER BY MI.INT_DOC_DATE, MI.INT_DOC_SERIE, MI.INT_DOC_NUMBER");
  q.Open();
}

void TfrmHBDB_INTRARI_PRODUCTIE::SetSQLQueryItems() { SetEntryItemsQuery(*this, qItems(), RECORD_ID()); }

void TfrmHBDB_INTRARI_PRODUCTIE::AddProductieLapte(int aDayOffset, TDateTime aToday) {
  try {
    // AddMilkDocument checks the options and asks for the quantity before it calls the lambda with
    // the date and that quantity. The lambda reads product and price from the options at that
    // moment, and the last argument, true, makes the price a requirement because it is sent to the
    // server.
    AddMilkDocument(this, aDayOffset, aToday, [](TDateTime aDate, double aQty) {
      const TManagementOptions& o = GetManagementOptions();
      return dmManagementDB->AddDocumentProductieLapte_OnServer(aDate, o.ID_LAPTE_DEFAULT(), aQty,
                                                                o.PRICE_LAPTE_DEFAULT(), ManagementIDUSER);
    }, true);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

}  // namespace bovaris
