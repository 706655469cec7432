/*
 * Builds the list windows and edit dialogs of five registers on a few shared helpers. A dialog
 * constructor names its table and adds edits bound by column name to dsLocal; the two combo boxes
 * are not bound, so BeforeSave copies their values into the record. A list constructor sets the
 * names, columns and details, and its SetSQLQuery rebuilds a numbered SQL template, puts the
 * current filters into reserved lines and opens the query. CreateModifyForm links a list to its
 * dialog. The line numbers in a template and in the filter calls after it must agree.
 */
#include "desktop/management/partners/partner_windows.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/text/core_functions.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/management/lists/grid_columns.h"
#include "desktop/management/lists/option_controls.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

namespace {

// The edit gets pClient as its Qt parent, so the widget tree deletes it and callers must not
// delete the returned pointer. The binding goes by column name, so aField has to be a column of
// the dataset behind dsLocal.
TDBEdit* AddField(TfrmHBDB_CustomModify* aDialog, QFormLayout* aForm, const char* aLabel, const char* aField,
                  const char* aName) {
  auto* e = new TDBEdit(aDialog->pClient);
  e->setObjectName(QString::fromLatin1(aName));
  e->SetDataSource(aDialog->dsLocal);
  e->SetDataField(aField);
  aForm->addRow(QString::fromUtf8(aLabel), e);
  return e;
}

// addLayout hands the form to clientLayout, which owns it from then on. Call this once per dialog
// and pass the result to each AddField; a second call would append a separate form.
QFormLayout* NewForm(TfrmHBDB_CustomModify* aDialog) {
  auto* form = new QFormLayout();
  aDialog->clientLayout->addLayout(form);
  return form;
}

// The dialog's name field: trimmed, not empty.
bool CheckName(TfrmHBDB_CustomModify* aDialog, QWidget* aEdit, const char* aMessage) {
  // The value comes from the dataset, not from the widget, so the typed text must have reached
  // NAME by the time Validate runs. A name made of blanks counts as empty; the trimming serves the
  // test only and leaves the stored value as it is.
  if (!Trim(aDialog->qLocal().FieldByName("NAME").AsString()).empty()) return true;
  MgShowWarning(aMessage);
  aEdit->setFocus();
  return false;
}

// The filter lines of a text filter over several fields from aFirstLine.
void SetTextFilterLines(TXDataset& q, const std::string& aText, int aOpenLine,
                        const std::vector<std::string>& aFields, int aFirstLine, int aCloseLine) {
  // Blank text turns both brackets off. Otherwise they enclose the whole chain, so that its ORs
  // cannot loosen the conditions before it: status AND (name OR phone) instead of status AND name
  // OR phone.
  const bool on = !Trim(aText).empty();
  SetFilterOpenBracket(&q, on, aOpenLine);
  for (size_t i = 0; i < aFields.size(); ++i) {
    if (i == 0)
      SetFilterLikeAnd(&q, aFields[i], aText, aFirstLine);
    else
      SetFilterLikeOr(&q, aFields[i], aText, aFirstLine + static_cast<int>(i));
  }
  SetFilterCloseBracket(&q, on, aCloseLine);
}

// Rebuilds the statement from nothing, so filter text of an earlier run cannot stay behind. The
// blank lines come first because Set writes to a line by its index; with aCount 27 the valid lines
// are 0 to 26. Lines that aLines leaves out stay blank and serve as slots for the filters.
void SetTemplate(TXDataset& q, const std::vector<std::pair<int, std::string>>& aLines, int aCount) {
  q.SQL().Clear();
  for (int i = 0; i < aCount; ++i) q.SQL().Add("");
  for (const auto& [line, text] : aLines) q.SQL().Set(line, text);
}

}  // namespace

// ---------------------------------------------------------------- partners

TfrmHBDB_PartnerModify::TfrmHBDB_PartnerModify(const char* aCaption, const char* aTable, QWidget* aParent)
    : TfrmHBDB_CustomModify(aParent) {
  setWindowTitle(QString::fromUtf8(aCaption));
  // Besides the caption, the table is all that differs between supplier and client, so each column
  // bound below must exist in both SUPPLIERS and CLIENTS. Rows appear on the form in the order of
  // the AddField calls.
  SetTABLE_NAME(aTable);
  QFormLayout* f = NewForm(this);
  edNAME = AddField(this, f, "Nume", "NAME", "edNAME");
  edLAST_NAME = AddField(this, f, "Nume Persoana Contact", "LAST_NAME", "edLAST_NAME");
  edFIRST_NAME = AddField(this, f, "Prenume Persoana Contact", "FIRST_NAME", "edFIRST_NAME");
  edPHONE = AddField(this, f, "Telefon", "PHONE", "edPHONE");
  edVAT_NUMBER = AddField(this, f, "Cod Fiscal", "VAT_NUMBER", "edVAT_NUMBER");
  edTRADE_REGISTER_NUMBER =
      AddField(this, f, "Registrul Comertului", "TRADE_REGISTER_NUMBER", "edTRADE_REGISTER_NUMBER");
  edBANK_NAME = AddField(this, f, "Banca", "BANK_NAME", "edBANK_NAME");
  edBANK_ACCOUNT = AddField(this, f, "Cont Banca", "BANK_ACCOUNT", "edBANK_ACCOUNT");
  edEMAIL = AddField(this, f, "Email", "EMAIL", "edEMAIL");
  edINVOICE_EMAIL = AddField(this, f, "Email contabilitate", "INVOICE_EMAIL", "edINVOICE_EMAIL");
  edOTHER_INFO = AddField(this, f, "Alte Informatii", "OTHER_INFO", "edOTHER_INFO");
}

// The base setup runs first and the focus moves last, so that typing starts in the name.
void TfrmHBDB_PartnerModify::AfterInternalSetup() {
  TfrmHBDB_CustomModify::AfterInternalSetup();
  edNAME->setFocus();
}

bool TfrmHBDB_PartnerModify::Validate() { return CheckName(this, edNAME, "Introduceti Numele!"); }

// -------------------------------------------------------------------- VAT

TfrmHBDB_VAT_Modify::TfrmHBDB_VAT_Modify(QWidget* aParent) : TfrmHBDB_CustomModify(aParent) {
  setWindowTitle(QStringLiteral("Cota TVA"));
  SetTABLE_NAME("VAT_RATES");
  QFormLayout* f = NewForm(this);
  cbVAT_LETTER = new QComboBox(pClient);
  cbVAT_LETTER->setObjectName(QStringLiteral("cbVAT_LETTER"));
  for (const char* l : {"A", "B", "C", "D", "E"}) cbVAT_LETTER->addItem(QString::fromLatin1(l));
  // Adding the first item to an empty QComboBox selects it, so the selection is cleared here.
  // Otherwise a new record would start with A chosen, and Validate could not tell that the user
  // had picked nothing.
  cbVAT_LETTER->setCurrentIndex(-1);
  f->addRow(QStringLiteral("Litera asociata cotei de TVA"), cbVAT_LETTER);
  edVAT_PERCENT = AddField(this, f, "Valoarea cotei de TVA", "VAT_PERCENT", "edVAT_PERCENT");
}

void TfrmHBDB_VAT_Modify::AfterInternalSetup() {
  TfrmHBDB_CustomModify::AfterInternalSetup();
  cbVAT_LETTER->setFocus();
}

void TfrmHBDB_VAT_Modify::InitNewRecord() {
  TfrmHBDB_CustomModify::InitNewRecord();
  // The dialog offers no control for IS_DEFAULT, so a new rate gets its value here and starts as
  // not default.
  qLocal().FieldByName("IS_DEFAULT").SetAsInteger(0);
}

void TfrmHBDB_VAT_Modify::InitEditRecord() {
  // findText gives the position of the item, so B selects index 1. An empty letter, or one outside
  // A to E, gives -1, which clears the selection and makes Validate ask for a letter. The trimming
  // matters because the match is exact: a stored letter padded with blanks would not be found.
  cbVAT_LETTER->setCurrentIndex(
      cbVAT_LETTER->findText(QString::fromStdString(Trim(qLocal().FieldByName("VAT_LETTER").AsString()))));
}

bool TfrmHBDB_VAT_Modify::Validate() {
  // With nothing selected currentText is empty. The letter is tested first; once it is present,
  // the percent check alone decides the result.
  if (cbVAT_LETTER->currentText().trimmed().isEmpty()) {
    MgShowWarning("Selectati litera!");
    cbVAT_LETTER->setFocus();
    return false;
  }
  return CheckInputNotNegative(edVAT_PERCENT, QStringLiteral("procentul TVA"));
}

void TfrmHBDB_VAT_Modify::BeforeSave() {
  TfrmHBDB_CustomModify::BeforeSave();
  // The combo box has no data binding, so this copy is what brings the chosen letter into the
  // record. Without it the choice would be lost.
  qLocal().FieldByName("VAT_LETTER").SetAsString(cbVAT_LETTER->currentText().trimmed().toStdString());
}

// ------------------------------------------------------------------ units

TfrmHBDB_UM_Modify::TfrmHBDB_UM_Modify(QWidget* aParent) : TfrmHBDB_CustomModify(aParent) {
  setWindowTitle(QStringLiteral("Unitate de Masura"));
  SetTABLE_NAME("UNITS_OF_MEASURE");
  QFormLayout* f = NewForm(this);
  edNAME = AddField(this, f, "Nume", "NAME", "edNAME");
  edOTHER_INFO = AddField(this, f, "Alte Informatii", "OTHER_INFO", "edOTHER_INFO");
}

void TfrmHBDB_UM_Modify::AfterInternalSetup() {
  TfrmHBDB_CustomModify::AfterInternalSetup();
  edNAME->setFocus();
}

bool TfrmHBDB_UM_Modify::Validate() { return CheckName(this, edNAME, "Introduceti numele!"); }

// --------------------------------------------------------- document kinds

TfrmHBDB_DOCUMENTS_TYPEOF_Modify::TfrmHBDB_DOCUMENTS_TYPEOF_Modify(QWidget* aParent)
    : TfrmHBDB_CustomModify(aParent) {
  setWindowTitle(QStringLiteral("Tipuri Documente"));
  SetTABLE_NAME("DOCUMENTS_TYPEOF");
  QFormLayout* f = NewForm(this);
  edNAME = AddField(this, f, "Nume", "NAME", "edNAME");
  edOTHER_INFO = AddField(this, f, "Alte Informatii", "OTHER_INFO", "edOTHER_INFO");
  cbTYPEOF = new QComboBox(pClient);
  cbTYPEOF->setObjectName(QStringLiteral("cbTYPEOF"));
  cbTYPEOF->setMaxVisibleItems(15);
  f->addRow(QStringLiteral("Tip document"), cbTYPEOF);
}

void TfrmHBDB_DOCUMENTS_TYPEOF_Modify::AfterInternalSetup() {
  TfrmHBDB_CustomModify::AfterInternalSetup();
  edNAME->setFocus();
}

void TfrmHBDB_DOCUMENTS_TYPEOF_Modify::InitNewRecord() {
  TfrmHBDB_CustomModify::InitNewRecord();
  // The kind is read after the base step, so a value which that step puts into the new record is
  // the one passed to the combo box.
  FillComboDocumentType(cbTYPEOF, qLocal().FieldByName("TYPEOF").AsInteger());
}

void TfrmHBDB_DOCUMENTS_TYPEOF_Modify::InitEditRecord() {
  FillComboDocumentType(cbTYPEOF, qLocal().FieldByName("TYPEOF").AsInteger());
}

bool TfrmHBDB_DOCUMENTS_TYPEOF_Modify::Validate() {
  if (!CheckName(this, edNAME, "Introduceti Numele!")) return false;
  // A kind needs an ID above 0; zero or less counts as nothing chosen. As the name was tested
  // before, the user gets one warning at a time.
  if (GetSelectedItemID(cbTYPEOF) > 0) return true;
  MgShowWarning("Selectati tipul de document!");
  cbTYPEOF->setFocus();
  return false;
}

void TfrmHBDB_DOCUMENTS_TYPEOF_Modify::BeforeSave() {
  TfrmHBDB_CustomModify::BeforeSave();
  // Stores the ID of the chosen entry, not its text. The list turns the number back into a name in
  // CalcFields.
  qLocal().FieldByName("TYPEOF").SetAsInteger(GetSelectedItemID(cbTYPEOF));
}

// ------------------------------------------------------------------- lists

TfrmHBDB_PartnerList::TfrmHBDB_PartnerList(const char* aObjectName, const char* aMasterName,
                                           const char* aTable, QWidget* aParent)
    : TfrmHBDB_MasterData(aParent) {
  setObjectName(QString::fromLatin1(aObjectName));
  MASTER_NAME = aMasterName;
  TABLE_NAME = aTable;
}

void TfrmHBDB_PartnerList::AddDetails(const std::vector<std::pair<std::string, std::string>>& aFields) {
  // The upper limit on the width is lifted before the minimum is set, so a smaller maximum from
  // earlier cannot clash with the 260.
  pDetails->setMaximumWidth(QWIDGETSIZE_MAX);
  pDetails->setMinimumWidth(260);
  // A QWidget accepts one layout, so AddDetails may run only once per window. The layout and the
  // edits belong to pDetails.
  detailsLayout = new QFormLayout(pDetails);
  for (const auto& [caption, field] : aFields) {
    auto* e = new TDBEdit(pDetails);
    e->setObjectName(QString::fromStdString("db" + field));
    e->SetDataSource(dsMain);
    e->SetDataField(field);
    // Read-only is set on the widget and on its data link, since the panel only shows the current
    // row; changes go through the edit dialog.
    e->setReadOnly(true);
    e->DataLink().SetReadOnly(true);
    detailsLayout->addRow(QString::fromStdString(caption), e);
  }
}

namespace {
// Caption and column pairs shared by suppliers and clients. AddDetails binds by column name, so
// each column here must stay in the SELECT lists of both queries.
const std::vector<std::pair<std::string, std::string>> kPartnerDetails = {
    {"Alte Informatii", "OTHER_INFO"}, {"Telefon", "PHONE"},       {"Registrul Comertului", "TRADE_REGISTER_NUMBER"},
    {"Cod Fiscal", "VAT_NUMBER"},      {"Banca", "BANK_NAME"},     {"Cont Banca", "BANK_ACCOUNT"},
    {"Email", "EMAIL"},                {"Email contabilitate", "INVOICE_EMAIL"}};
const char* const kPartnerHint = "include: nume, cod fiscal, telefon, email, contact";
}  // namespace

TfrmHBDB_FURNIZORI::TfrmHBDB_FURNIZORI(QWidget* aParent)
    : TfrmHBDB_PartnerList("frmHBDB_FURNIZORI", "Furnizori", "SUPPLIERS", aParent) {
  frmFilterText->labelInfoColumns->setText(QString::fromLatin1(kPartnerHint));
  SetGridColumns(gtvMain, {{"NAME", "Nume"},
                           {"LAST_NAME", "Nume Persoana de Contact"},
                           {"FIRST_NAME", "Prenume Persoana de Contact"},
                           {"PHONE", "Telefon"},
                           {"VAT_NUMBER", "Cod Fiscal"},
                           {"TRADE_REGISTER_NUMBER", "Registrul Comertului"}});
  AddDetails(kPartnerDetails);
}

// The dialog is made without a Qt parent, so the returned unique_ptr is its sole owner.
std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_FURNIZORI::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_FURNIZORI_Modify>();
}

void TfrmHBDB_FURNIZORI::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  SetTemplate(q,
              {{0, "SELECT S.ID, S.NAME, S.OTHER_INFO, S.PHONE, S.FIRST_NAME, S.LAST_NAME, S.VAT_NUMBER,"},
               {1, "S.VAT_TYPEOF, S.TRADE_REGISTER_NUMBER, S.BANK_ACCOUNT, S.BANK_NAME, S.EMAIL, S.INVOICE_EMAIL,"},
               {2, "S.IDCOUNTRY_CITIES, S.ADDRESS, S.CITY, S.COUNTRY,"},
               {3, "S.EVENT_CREATED, S.IDUSER_CREATED, S.EVENT_DELETED, S.IDUSER_DELETED"},
               {4, "FROM SUPPLIERS S"},
               {9, "WHERE "},
               {10, "(S.ID IS NOT NULL"},
               {22, ")"},
               {26, "ORDER BY S.NAME"}},
              27);
  q.SQL().Set(11, frmFilterStatus->GetSQL_FILTER_MDATA("S"));
  SetTextFilterLines(q, frmFilterText->FILTER_TEXT(), 12,
                     {"S.NAME", "S.OTHER_INFO", "S.VAT_NUMBER", "S.PHONE", "S.EMAIL", "S.FIRST_NAME", "S.LAST_NAME"},
                     13, 20);
  SetFilterOrID(&q, "S", INCLUDED_ID, 25);
  q.Open();
}

TfrmHBDB_CLIENTI::TfrmHBDB_CLIENTI(QWidget* aParent)
    : TfrmHBDB_PartnerList("frmHBDB_CLIENTI", "Clienti", "CLIENTS", aParent) {
  frmFilterText->labelInfoColumns->setText(QString::fromLatin1(kPartnerHint));
  SetGridColumns(gtvMain, {{"NAME", "Nume"},
                           {"PHONE", "Telefon"},
                           {"FIRST_NAME", "Prenume"},
                           {"LAST_NAME", "Nume"},
                           {"VAT_NUMBER", "CUI"},
                           {"VAT_TYPEOF", "Tip Cod Fiscal"},
                           {"EMAIL", "Email"}});
  AddDetails(kPartnerDetails);
}

std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_CLIENTI::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_CLIENTI_Modify>();
}

void TfrmHBDB_CLIENTI::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  SetTemplate(q,
              {{0, "SELECT C.ID, C.NAME, C.OTHER_INFO, C.PHONE, C.FIRST_NAME, C.LAST_NAME, C.VAT_NUMBER,"},
               {1, "C.VAT_TYPEOF, C.TRADE_REGISTER_NUMBER, C.BANK_ACCOUNT, C.BANK_NAME, C.EMAIL, C.INVOICE_EMAIL,"},
               {2, "C.BILLING_IDCOUNTRY_CITIES, C.BILLING_ADDRESS, C.BILLING_CITY, C.BILLING_COUNTRY,"},
               {3, "C.SHIPPING_IDCOUNTRY_CITIES, C.SHIPPING_ADDRESS, C.SHIPPING_CITY, C.SHIPPING_COUNTRY,"},
               {4, "C.EVENT_CREATED, C.IDUSER_CREATED, C.EVENT_DELETED, C.IDUSER_DELETED"},
               {5, "FROM CLIENTS C"},
               {9, "WHERE "},
               {10, "(C.ID IS NOT NULL"},
               {23, ")"},
               {26, "ORDER BY C.NAME"}},
              27);
  q.SQL().Set(11, frmFilterStatus->GetSQL_FILTER_MDATA("C"));
  SetTextFilterLines(q, frmFilterText->FILTER_TEXT(), 12,
                     {"C.NAME", "C.OTHER_INFO", "C.VAT_NUMBER", "C.PHONE", "C.EMAIL", "C.FIRST_NAME", "C.LAST_NAME"},
                     13, 20);
  SetFilterOrID(&q, "C", INCLUDED_ID, 25);
  q.Open();
}

TfrmHBDB_VAT::TfrmHBDB_VAT(QWidget* aParent) : TfrmHBDB_PartnerList("frmHBDB_VAT", "Cote TVA", "VAT_RATES", aParent) {
  SetGridColumns(gtvMain, {{"VAT_LETTER", "Litera cotei de TVA"}, {"VAT_PERCENT", "Procent TVA"}});
  // SetSQLQuery does not read the text filter here, so the box is hidden.
  frmFilterText->setVisible(false);
}

std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_VAT::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_VAT_Modify>();
}

void TfrmHBDB_VAT::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  // A shorter template of 14 lines: 11 takes the status filter and 12 stays blank. No OR
  // conditions are added, so the WHERE needs no outer bracket.
  SetTemplate(q,
              {{0, "SELECT V.ID, V.VAT_LETTER, V.VAT_PERCENT, V.IS_DEFAULT,"},
               {1, "V.EVENT_CREATED, V.IDUSER_CREATED, V.EVENT_DELETED, V.IDUSER_DELETED"},
               {2, "FROM VAT_RATES V"},
               {10, "WHERE V.ID IS NOT NULL"},
               {13, "ORDER BY V.VAT_LETTER"}},
              14);
  q.SQL().Set(11, frmFilterStatus->GetSQL_FILTER_MDATA("V"));
  q.Open();
}

TfrmHBDB_UM::TfrmHBDB_UM(QWidget* aParent)
    : TfrmHBDB_PartnerList("frmHBDB_UM", "Unitati de Masura", "UNITS_OF_MEASURE", aParent) {
  SetGridColumns(gtvMain, {{"NAME", "Nume"}, {"OTHER_INFO", "Alte Informatii"}});
}

std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_UM::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_UM_Modify>();
}

void TfrmHBDB_UM::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  SetTemplate(q,
              {{0, "SELECT U.ID, U.NAME, U.OTHER_INFO,"},
               {1, "U.EVENT_CREATED, U.IDUSER_CREATED, U.EVENT_DELETED, U.IDUSER_DELETED"},
               {2, "FROM UNITS_OF_MEASURE U"},
               {10, "WHERE U.ID IS NOT NULL"},
               {16, "ORDER BY U.NAME"}},
              17);
  q.SQL().Set(11, frmFilterStatus->GetSQL_FILTER_MDATA("U"));
  SetTextFilterLines(q, frmFilterText->FILTER_TEXT(), 12, {"U.NAME"}, 13, 15);
  q.Open();
}

TfrmHBDB_DOCUMENTS_TYPEOF::TfrmHBDB_DOCUMENTS_TYPEOF(QWidget* aParent)
    : TfrmHBDB_PartnerList("frmHBDB_DOCUMENTS_TYPEOF", "Tipuri de Documente", "DOCUMENTS_TYPEOF", aParent) {
  // No table column backs this field. The dataset has to know it because the grid names it as a
  // column and CalcFields writes to it.
  qMain().AddCalculatedField("TYPEOF_STRING", ftString, 50);
  SetGridColumns(gtvMain,
                 {{"NAME", "Document"}, {"OTHER_INFO", "Alte Informatii"}, {"TYPEOF_STRING", "Tip Document"}});
}

std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_DOCUMENTS_TYPEOF::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_DOCUMENTS_TYPEOF_Modify>();
}

void TfrmHBDB_DOCUMENTS_TYPEOF::CalcFields(TNativeDataSet& aDataSet) {
  TfrmHBDB_MasterData::CalcFields(aDataSet);
  // Works from the number in TYPEOF, so the SELECT must keep D.TYPEOF even though the grid shows
  // only the name.
  aDataSet.FieldByName("TYPEOF_STRING")
      .SetAsString(GetDocumentTypeName(static_cast<TDOCUMENT_TYPEOF>(aDataSet.FieldByName("TYPEOF").AsInteger())));
}

void TfrmHBDB_DOCUMENTS_TYPEOF::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  SetTemplate(q,
              {{0, "SELECT D.ID, D.NAME, D.OTHER_INFO, D.TYPEOF,"},
               {1, "D.EVENT_CREATED, D.IDUSER_CREATED, D.EVENT_DELETED, D.IDUSER_DELETED"},
               {2, "FROM DOCUMENTS_TYPEOF D"},
               {9, "WHERE "},
               {10, "(D.ID IS NOT NULL"},
               {20, ")"},
               {26, "ORDER BY D.ID"}},
              27);
  q.SQL().Set(11, frmFilterStatus->GetSQL_FILTER_MDATA("D"));
  SetTextFilterLines(q, frmFilterText->FILTER_TEXT(), 12, {"D.NAME", "D.OTHER_INFO"}, 13, 19);
  SetFilterOrID(&q, "D", INCLUDED_ID, 25);
  q.Open();
}

}  // namespace bovaris
