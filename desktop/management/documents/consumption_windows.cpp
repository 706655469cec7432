/*
 * Creates and lists consumption issues (kind 32) in three ways: by hand through the list and its
 * dialogs, by a quick milk entry for a recent day, and from a closed receipt. Both lists compose
 * their SQL in numbered line slots from the current filters. The milk and receipt paths leave the
 * creation to a server call that returns an id, and an id below 1 is reported as failure. Receipt
 * conversion reads the quantities first, packs the lines as JSON and sends them in one call. The
 * remote database, data module and user are process-wide and have to be set beforehand.
 */
#include "desktop/management/documents/consumption_windows.h"

#include <QFormLayout>

#include "core/text/core_functions.h"
#include "core/text/json_segments.h"
#include "core/text/universal_formats.h"
#include "desktop/management/data/dm_management_db.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/management/documents/entry_windows.h"
#include "desktop/management/helper/mg_helper.h"
#include "desktop/management/lists/grid_columns.h"
#include "desktop/management/options/management_options.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

namespace {
// Numeric keys of one item in the JSON list sent to the server: product, quantity and the receipt
// line it came from. The receiving side has to use the same numbers.
constexpr std::uint16_t kKeyIDPRODUCT = 93;
constexpr std::uint16_t kKeyQTY = 96;
constexpr std::uint16_t kKeyID_ITEM_SOURCE = 108;
}  // namespace

// ---------------------------------------------------------------- dialogs

TfrmHBDB_IESIRI_CONSUMURI_Modify::TfrmHBDB_IESIRI_CONSUMURI_Modify(QWidget* aParent)
    : TfrmHBDB_CustomDocumentModify(aParent) {
  setWindowTitle(QStringLiteral("Document Iesire Consum"));
  SetupDOCUMENT_TYPEOF(32);
}

void TfrmHBDB_IESIRI_CONSUMURI_Modify::InitNewRecord() {
  TfrmHBDB_CustomDocumentModify::InitNewRecord();
  // Written after the base has initialised the record, so this "in progress" text stands whatever
  // number the base put there.
  qLocal().FieldByName("INT_DOC_NUMBER").SetAsString("in lucru");
}

TfrmHBDB_IESIRI_ITEMS_Modify::TfrmHBDB_IESIRI_ITEMS_Modify(QWidget* aParent)
    : TfrmHBDB_CustomProductModify(aParent) {
  SetTABLE_NAME("MANAGEMENT_IESIRI_ITEMS");
  // IDIESIRE ties a line to its document; the list's item query filters on the same column, so the
  // two have to agree.
  SetMASTER_FIELD("IDIESIRE");
  clientLayout->addWidget(new QLabel(QStringLiteral("Cantitate"), pClient));
  edQTY = new TDBEdit(pClient);
  edQTY->setObjectName(QStringLiteral("edQTY"));
  edQTY->SetDataSource(dsLocal);
  edQTY->SetDataField("QTY");
  clientLayout->addWidget(edQTY);
}

bool TfrmHBDB_IESIRI_ITEMS_Modify::Validate() {
  // The check stops at the first failure: the quantity is looked at only once the product has
  // passed.
  return frmBovarisSelectPRODUCT->Validate() && CheckInputPositive(edQTY, QStringLiteral("cantitatea"));
}

void TfrmHBDB_IESIRI_ITEMS_Modify::BeforeSave() {
  TfrmHBDB_CustomProductModify::BeforeSave();
  // This dialog edits QTY, so the VAT columns are computed from it and not from QTY_FAPTIC. They
  // come after the base step so that they use the values it leaves in the row.
  ComputeSaleVATColumnsByQty(qLocal());
}

TfrmHBDB_InputLapte_QTY::TfrmHBDB_InputLapte_QTY(QWidget* aParent) : TfrmHBDB_InputData(aParent) {
  setWindowTitle(QStringLiteral("Cantitate Lapte"));
  clientLayout->addWidget(new QLabel(QStringLiteral("Cantitate Lapte"), pClient));
  edQTY_FAPTIC = new QDoubleSpinBox(pClient);
  edQTY_FAPTIC->setObjectName(QStringLiteral("edQTY_FAPTIC"));
  edQTY_FAPTIC->setDecimals(3);
  // Qt's default maximum is 99.99, so larger quantities could not be entered without this line.
  // The minimum stays at Qt's default of 0, which leaves zero for Validate to refuse.
  edQTY_FAPTIC->setMaximum(999999);
  edQTY_FAPTIC->setGroupSeparatorShown(true);
  clientLayout->addWidget(edQTY_FAPTIC);
}

bool TfrmHBDB_InputLapte_QTY::Validate() { return CheckInputPositive(edQTY_FAPTIC, QStringLiteral("cantitatea")); }

TfrmHBDB_IesireConsumReceptieModify::TfrmHBDB_IesireConsumReceptieModify(QWidget* aParent)
    : TfrmHBDB_NonAwareModify(aParent) {
  setWindowTitle(QStringLiteral("Consum la Receptie"));
  qLocal = CreateXDataset(ManagementRemoteDB);
  // The row edited here belongs to no stored table, so its changes are kept from being applied
  // automatically.
  qLocal->SetAutoApply(false);
  // RDB$DATABASE holds exactly one row in Firebird, so this yields a single row to edit. The cast
  // gives the NULL an integer type, which the document kind selector binds to.
  qLocal->SQL().Add("SELECT CAST(NULL AS INTEGER) AS IDDOCUMENT_TYPEOF FROM RDB$DATABASE");
  qLocal->Open();
  dsLocal = new TDataSource(qLocal.get(), this);
  frmBovarisSelectDOCUMENT_TYPEOF = new TfrmBovarisSelectDOCUMENT_TYPEOF(pClient);
  clientLayout->addWidget(frmBovarisSelectDOCUMENT_TYPEOF);
  clientLayout->addWidget(new QLabel(QStringLiteral("Data Documentului"), pClient));
  edINT_DOC_DATE = new TnorvaDateEdit(pClient);
  edINT_DOC_DATE->setObjectName(QStringLiteral("edINT_DOC_DATE"));
  clientLayout->addWidget(edINT_DOC_DATE);
  frmBovarisSelectDOCUMENT_TYPEOF->SetupDOC_TYPEOF(32);
  frmBovarisSelectDOCUMENT_TYPEOF->Setup(dsLocal, "IDDOCUMENT_TYPEOF");
  edINT_DOC_DATE->SetDate(Today());
  edINT_DOC_DATE->SetDataNull(false);
}

TfrmHBDB_IesireConsumReceptieModify::~TfrmHBDB_IesireConsumReceptieModify() {
  // Tears down from user to source: controls first, then the data source they are bound to, and
  // lastly the dataset, a member released after this body. Left to Qt's parent clean-up, the
  // controls and the source would outlive the dataset they point to.
  delete pClient;
  delete dsLocal;
}

void TfrmHBDB_IesireConsumReceptieModify::SetupIDDOCUMENT_TYPEOF(int aID) {
  // The row has to be in edit state before its field is written.
  dsLocal->EnsureEditing();
  qLocal->FieldByName("IDDOCUMENT_TYPEOF").SetAsInteger(aID);
}

int TfrmHBDB_IesireConsumReceptieModify::GetIDDOCUMENT_TYPEOF() {
  return qLocal->FieldByName("IDDOCUMENT_TYPEOF").AsInteger();
}

// Drops the time of day, so the document carries a whole date.
TDateTime TfrmHBDB_IesireConsumReceptieModify::GetDOCUMENT_DATE() { return DateOf(edINT_DOC_DATE->Date()); }

// ------------------------------------------------------------ milk

void AddMilkDocument(TfrmHBDB_Document* aWindow, int aDayOffset, TDateTime aToday,
                     const std::function<int(TDateTime, double)>& aServer, bool aNeedsPrice) {
  const TManagementOptions& o = GetManagementOptions();
  // The options are checked before the dialog opens, so nobody types a quantity that could not be
  // saved. The error is raised to the caller, which has to catch it.
  if (o.ID_LAPTE_DEFAULT() < 1)
    RaiseError(
        "Nu aveti definit corect produsul \"productie lapte\" in optiunile programului de management!");
  // Applies only to callers that ask for a price; consumption passes false. Written as a negated
  // comparison, it also refuses a price that is not a number.
  if (aNeedsPrice && !(o.PRICE_LAPTE_DEFAULT() > 0))
    RaiseError(
        "Nu aveti definit corect pretul implicit pentru produsul \"productie lapte\" in optiunile programului de "
        "management!");
  // The offset counts whole days from midnight: -1 on 10 March at 14:30 gives 9 March at 00:00.
  const TDateTime date = DateOf(aToday) + aDayOffset;
  TfrmHBDB_InputLapte_QTY d;
  d.Setup();
  if (d.exec() != QDialog::Accepted) return;
  const int id = aServer(date, d.edQTY_FAPTIC->value());
  // Set before LocateDocument, because the list query admits this id past its filters. A document
  // dated two days ago can then be found even when the date filter would hide it.
  aWindow->INCLUDED_ID = id;
  if (id < 1) return MgShowWarning("Operatia nu a reusit!");
  MgShowInformation("Operatie realizata cu succes.");
  aWindow->LocateDocument(id);
}

// ------------------------------------------------------------------ lists

TfrmHBDB_IESIRI_CONSUMURI::TfrmHBDB_IESIRI_CONSUMURI(QWidget* aParent) : TfrmHBDB_Document(aParent) {
  setObjectName(QStringLiteral("frmHBDB_IESIRI_CONSUMURI"));
  SetupDOCUMENT_TYPEOF(32);
  SetGridColumns(gtvMain, {{"DOC_TYPEOF", "Tip Document"},
                           {"INT_DOC_DATE", "Data Doc"},
                           {"INT_DOC_SERIE", "Serie Doc"},
                           {"INT_DOC_NUMBER", "Numar Doc"}});
  SetGridColumns(gtvItems, {{"NAME", "Produs"},
                            {"UNITATE_MASURA", "UM"},
                            {"QTY", "Cantitate"},
                            {"SALE_PRICE_WITH_VAT", "Pret Gestiune"},
                            {"SALE_TOTAL_VALUE_WITH_VAT", "Valoare Gestiune"},
                            {"SALE_TOTAL_VALUE_VAT", "TVA Gestiune"}});
  pmGridMain->addSeparator();
  const std::vector<std::pair<const char*, int>> days = {{"Azi", 0}, {"Ieri", -1}, {"Alaltaieri", -2}};
  // The offset is copied into each action under a new name: the loop variable is gone by the time
  // the menu is used, and C++17 does not allow a structured binding to be captured directly. Kind
  // 17 is the calves' milk, kind 16 the employees'.
  for (const auto& [day, offset] : days)
    pmGridMain->addAction(QStringLiteral("Consum Lapte Vitei %1").arg(day), this,
                          [this, offset = offset] { AddConsumLapte(17, offset); });
  pmGridMain->addSeparator();
  for (const auto& [day, offset] : days)
    pmGridMain->addAction(QStringLiteral("Consum Lapte Angajati %1").arg(day), this,
                          [this, offset = offset] { AddConsumLapte(16, offset); });
}

std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_IESIRI_CONSUMURI::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_IESIRI_CONSUMURI_Modify>();
}

std::unique_ptr<TfrmHBDB_CustomItemModify> TfrmHBDB_IESIRI_CONSUMURI::CreateModifyItemForm() {
  return std::make_unique<TfrmHBDB_IESIRI_CONSUMURI_ITEM_Modify>();
}

void TfrmHBDB_IESIRI_CONSUMURI::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  q.SQL().Clear();
  // Reserves 36 empty lines so that each part of the statement has a fixed index. Filters write
  // into their own slot, and a slot left unused stays blank. A new clause needs a free index below
  // 36 that keeps the order of the SQL.
  for (int i = 0; i < 36; ++i) q.SQL().Add("");
  const std::string totals = DocumentTotalsList("MI");
  q.SQL().Set(0, "SELECT MI.ID, MI.TYPEOF, MI.IDDOCUMENT_TYPEOF, MI.IDCLIENT, MI.EVENT_CLOSED, MI.IDUSER_CLOSED,");
  q.SQL().Set(1, "MI.EVENT_COMPUTED, MI.OTHER_INFO, MI.INT_DOC_DATE, MI.INT_DOC_SERIE, MI.INT_DOC_NUMBER,");
  q.SQL().Set(2, totals);
  q.SQL().Set(3, "MI.EVENT_CREATED, MI.IDUSER_CREATED, MI.EVENT_DELETED, MI.IDUSER_DELETED,");
  q.SQL().Set(4, "DT.NAME AS DOC_TYPEOF");
  q.SQL().Set(9, "FROM MANAGEMENT_IESIRI MI");
  q.SQL().Set(10, "LEFT JOIN DOCUMENTS_TYPEOF DT ON DT.ID = MI.IDDOCUMENT_TYPEOF");
  q.SQL().Set(13, "WHERE ");
  // A condition true for every stored row, giving the optional filters after it something to
  // attach to with AND. The bracket opened here is closed in slot 30.
  q.SQL().Set(14, "(MI.ID IS NOT NULL");
  q.SQL().Set(15, GetSQL_TYPEOF_Filter(32, "MI"));
  q.SQL().Set(16, frmFilterStatus->GetSQL_FILTER_DOCUMENT("MI"));
  q.SQL().Set(17, frmFilterDate->GetSQL_FILTER("MI", "INT_DOC_DATE"));
  const std::string text = frmFilterText->FILTER_TEXT();
  // Opening and closing must depend on the same test, or the statement ends up with unbalanced
  // brackets. Text made only of spaces counts as no filter.
  SetFilterOpenBracket(&q, !Trim(text).empty(), 18);
  SetFilterLikeAnd(&q, "MI.INT_DOC_NUMBER", text, 19);
  SetFilterCloseBracket(&q, !Trim(text).empty(), 29);
  q.SQL().Set(30, ")");
  // Placed after the bracket closed in slot 30, so the row with INCLUDED_ID is listed even if it
  // fails the kind, status, date or text filter.
  SetFilterOrID(&q, "MI", INCLUDED_ID, 32);
  q.SQL().Set(35, "ORDER BY MI.INT_DOC_DATE, MI.INT_DOC_SERIE, MI.INT_DOC_NUMBER");
  q.Open();
}

void TfrmHBDB_IESIRI_CONSUMURI::SetSQLQueryItems() {
  const std::string totals = DocumentTotalsList("MII");
  // Index 15 is the last blank line, right before ORDER BY at 16; it receives the WHERE clause
  // with the selected document's id in place of %d. Adding or removing a line above means changing
  // that index too.
  OpenItemsTemplate({"SELECT MII.ID, MII.IDIESIRE, MII.IDPRODUCT, MII.NAME, MII.PRODUCT_TYPEOF, MII.IDUM,",
                     "MII.UNITATE_MASURA, MII.SALE_IDVAT, MII.SALE_VAT_PERCENT, MII.SALE_VAT_LETTER, MII.QTY,",
                     "MII.SALE_PRICE_TYPEOF, MII.SALE_PRICE_WITH_VAT, MII.SALE_PRICE_NO_VAT,", totals,
                     "MII.EVENT_CREATED, MII.IDUSER_CREATED", "FROM MANAGEMENT_IESIRI_ITEMS MII", "", "", "", "",
                     "", "", "", "", "", "", "ORDER BY MII.ID"},
                    15, "WHERE MII.IDIESIRE = %d");
}

void TfrmHBDB_IESIRI_CONSUMURI::AddConsumLapte(int aKind, int aDayOffset, TDateTime aToday) {
  // Runs from a menu action, and Qt does not support exceptions leaving a handler, so option
  // errors and server failures end here as a message box.
  try {
    AddMilkDocument(
        this, aDayOffset, aToday,
        [aKind](TDateTime aDate, double aQty) {
          return dmManagementDB->AddDocumentConsumLapte_OnServer(aKind, GetManagementOptions().ID_LAPTE_DEFAULT(),
                                                                 ManagementIDUSER, aQty, aDate);
        },
        false);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED::TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED(QWidget* aParent)
    : TfrmHBDB_Document(aParent) {
  setObjectName(QStringLiteral("frmHBDB_INTRARI_SERVICES_NOT_CONSUMED"));
  setWindowTitle(QStringLiteral("Intrari cu servicii neconsumate"));
  SetupDOCUMENT_TYPEOF(1);
  // The list is for looking and converting only: adding, editing, closing and deleting are
  // switched off, and the matching buttons are hidden below.
  CAN_ADD = CAN_EDIT = CAN_CLOSE = CAN_DELETE = false;
  pOperatii->setVisible(false);
  pItemButtons->setVisible(true);
  for (auto* b : {bbtnAddItem, bbtnEditItem, bbtnDeleteItem}) b->setVisible(false);
  frmFilterStatus->setVisible(false);
  // The grid shows FULL_EXT_INFO and FULL_INT_INFO, which the main query does not select. They
  // have to come from the entry fields added here and filled in by CalcFields.
  AddEntryInfoFields(qMain());
  SetGridColumns(gtvMain, {{"SUPPLIER", "Furnizor"},
                           {"EXT_DOC_DATE", "Data Doc"},
                           {"FULL_EXT_INFO", "Document Extern"},
                           {"FULL_INT_INFO", "Document Intern"},
                           {"ACQ_TOTAL_VALUE_NO_VAT", "Valoare Achizitie"}});
  SetGridColumns(gtvItems, {{"NAME", "Produs"},
                            {"UNITATE_MASURA", "UM"},
                            {"QTY_SCRIPTIC", "Cantitate Doc"},
                            {"QTY_FAPTIC", "Cantitate Fiz"},
                            {"QTY_REMAINING", "Ramas de consumat"},
                            {"ACQ_PRICE_NO_VAT", "Pret Achizitie"},
                            {"ACQ_TOTAL_VALUE_NO_VAT", "Valoare Achizitie"},
                            {"ACQ_VAT_PERCENT", "TVA Ach"},
                            {"SALE_PRICE_WITH_VAT", "Pret Gestiune"},
                            {"SALE_TOTAL_VALUE_WITH_VAT", "Valoare Gestiune"},
                            {"SALE_VAT_PERCENT", "TVA Gest"}});
  pmGridMain->addSeparator();
  pmGridMain->addAction(QStringLiteral("Adauga documentul ca Iesire Consum"), this,
                        [this] { AddIesireConsumClicked(false); });
  pmGridMain->addAction(QStringLiteral("Adauga Iesire Consum din ce a ramas (document deschis)"), this,
                        [this] { AddIesireConsumClicked(true); });
}

void TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED::SetupWindow() {
  TfrmHBDB_Document::SetupWindow();
  // Set again after the base step, so this title stands whatever the base has put there.
  setWindowTitle(QStringLiteral("Intrari cu servicii neconsumate"));
}

void TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED::CalcFields(TNativeDataSet& aDataSet) {
  TfrmHBDB_Document::CalcFields(aDataSet);
  CalcEntryInfoFields(aDataSet);
}

void TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  q.SQL().Clear();
  for (int i = 0; i < 13; ++i) q.SQL().Add("");
  q.SQL().Set(0, "SELECT MI.ID, MI.TYPEOF, MI.IDDOCUMENT_TYPEOF, MI.DOC_TYPEOF, MI.IDSUPPLIER, MI.SUPPLIER,");
  q.SQL().Set(1, "MI.EVENT_COMPUTED, MI.EXT_DOC_TYPEOF, MI.EXT_DOC_DATE, MI.EXT_DOC_SERIE, MI.EXT_DOC_NUMBER,");
  q.SQL().Set(2, "MI.INT_DOC_DATE, MI.INT_DOC_SERIE, MI.INT_DOC_NUMBER, MI.OTHER_INFO, MI.EVENT_CLOSED,");
  q.SQL().Set(3, "MI.ACQ_TOTAL_VALUE_NO_VAT, MI.ACQ_TOTAL_VALUE_WITH_VAT, MI.SALE_TOTAL_VALUE_WITH_VAT");
  q.SQL().Set(4, "FROM GET_M_INTRARI_NOT_CONSUMED MI");
  q.SQL().Set(5, "WHERE (MI.ID IS NOT NULL)");
  q.SQL().Set(6, frmFilterDate->GetSQL_FILTER("MI", "EXT_DOC_DATE"));
  const std::string text = frmFilterText->FILTER_TEXT();
  // The supplier and the two number matches are alternatives joined by OR, so they need a bracket
  // of their own. Without it AND would bind tighter, and a match on a number would get past the
  // date filter.
  SetFilterOpenBracket(&q, !Trim(text).empty(), 7);
  SetFilterLikeAnd(&q, "MI.SUPPLIER", text, 8);
  SetFilterLikeOr(&q, "MI.EXT_DOC_NUMBER", text, 9);
  SetFilterLikeOr(&q, "MI.INT_DOC_NUMBER", text, 10);
  SetFilterCloseBracket(&q, !Trim(text).empty(), 11);
  q.SQL().Set(12, "ORDER BY MI.INT_DOC_DATE, MI.INT_DOC_SERIE, MI.INT_DOC_NUMBER");
  q.Open();
}

void TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED::SetSQLQueryItems() {
  // The receipt id is an argument of the selectable procedure and not a WHERE condition, so the
  // template replaces the FROM line at index 1.
  OpenItemsTemplate({"SELECT MII.*", ""}, 1, "FROM GET_M_IITEMS_WITH_REMAINING(%d) MII");
}

void TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED::AddIesireConsumClicked(bool aRemainingOnly) {
  const int id = RECORD_ID();
  if (id <= 0) return MgShowInformation(kNuEsteSelectata);
  try {
    // A result of 0 or less means refused, cancelled or failed, so the list is reloaded only when
    // a document was created.
    if (TMG_Helper::AddIesireConsumFromIntrare(id, aRemainingOnly) > 0) RefreshData();
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

// ------------------------------------------------- consumption from a receipt


int TMG_Helper::AddIesireConsumFromIntrare(int aIDINTRARE, bool isRemainingOnly) {
  DO_OPTIONS_SETUP();
  auto q = CreateXDataset(ManagementRemoteDB);
  q->SQL().Add("SELECT EVENT_CLOSED FROM MANAGEMENT_INTRARI WHERE ID = :AID");
  q->ParamByName("AID").SetAsInteger(aIDINTRARE);
  q->Open();
  // An id that finds no receipt is treated like one still open: both stop here with the same
  // warning and return 0.
  if (q->IsEmpty() || q->FieldByName("EVENT_CLOSED").IsNull()) {
    MgShowWarning("Documentul nu este inchis! Consumul se poate genera doar dintr-o receptie inchisa.");
    return 0;
  }
  q->Close();
  // A full conversion issues the whole document quantity, so it is refused once anything has been
  // used. With 10 received and 4 already consumed it would issue 10 again, whereas the
  // remaining-only way takes the 6 left. The rows already used are shown to the user as the
  // reason.
  if (!isRemainingOnly) {
    const std::string used = FormatMsg("SELECT * FROM GET_M_INTRARE_REMAINING(%d, 0) WHERE QTY_USED > 0",
                                       {std::to_string(aIDINTRARE)});
    if (TfrmHBDB_DATASET_VIEW::ShowIfNotEmpty(
            "Ce a ramas de consumat",
            "Din acest document s-a consumat deja. Folositi optiunea \"Adauga Iesire Consum din ce a ramas\".",
            used))
      return 0;
  }
  TfrmHBDB_IesireConsumReceptieModify d;
  // Kind 18 is only preselected; the kind and date sent to the server are read back from the
  // dialog after it is accepted.
  d.SetupIDDOCUMENT_TYPEOF(18);
  if (d.exec() != QDialog::Accepted) return 0;

  // The query object is reused, and without clearing, the new SELECT would be appended to the
  // earlier one.
  q->SQL().Clear();
  q->SQL().Add("SELECT ID, IDPRODUCT, QTY_SCRIPTIC, QTY_REMAINING FROM GET_M_IITEMS_WITH_REMAINING(:AID)");
  q->ParamByName("AID").SetAsInteger(aIDINTRARE);
  q->Open();
  std::string items = "[]";
  bool any = false;
  for (q->First(); !q->Eof(); q->Next()) {
    const double qty = q->FieldByName(isRemainingOnly ? "QTY_REMAINING" : "QTY_SCRIPTIC").AsFloat();
    // Skips lines used up, including tiny floating-point leftovers: 0.00005 is dropped, while
    // 0.001 is kept.
    if (!(qty > 0.0001)) continue;
    std::string item = "{}";
    // Each helper returns the changed text, so the result has to be assigned back or the segment
    // is lost.
    item = SetSegmentIntegerByKey(item, kKeyIDPRODUCT, q->FieldByName("IDPRODUCT").AsInteger());
    item = SetSegmentFloatByKey(item, kKeyQTY, qty);
    // The id of the receipt line, not of the product, so two lines with the same product remain
    // distinct sources.
    item = SetSegmentIntegerByKey(item, kKeyID_ITEM_SOURCE, q->FieldByName("ID").AsInteger());
    items = AddJSONObjectToArray(items, item);
    any = true;
  }
  // Stops before the server call, so a receipt with nothing left does not produce a document
  // without lines.
  if (!any) {
    MgShowWarning("Nu a ramas nicio cantitate de consumat din acest document!");
    return 0;
  }
  // The receipt's id goes along with the items, linking the new document to its source. The last
  // flag is true for a full conversion and false for the remaining-only one, which the menu offers
  // as an open document.
  const int id = dmManagementDB->AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(
      d.GetIDDOCUMENT_TYPEOF(), d.GetDOCUMENT_DATE(), "", "", ManagementIDUSER, items, aIDINTRARE,
      !isRemainingOnly);
  if (id <= 0) {
    // The server made nothing: said, not left silent.
    MgShowWarning("Operatia nu a reusit!");
    return id;
  }
  if (!isRemainingOnly) {
    MgShowInformation("Operatie realizata cu succes.");
  } else {
    // The remaining-only way brings up the consumption list on the new document, so the user can
    // carry on with it there; a full conversion only reports success.
    auto* w = ShowHBDB_Window<TfrmHBDB_IESIRI_CONSUMURI>(MainManagementWindows().frmHBDB_IESIRI_CONSUMURI);
    w->LocateDocument(id);
  }
  return id;
}

}  // namespace bovaris
