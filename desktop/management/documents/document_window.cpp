/*
 * A master and detail window: the current header row in qMain decides which lines fqItems shows
 * and which row fqSingleRecord re-reads for the totals. Loading or scrolling the headers ends in
 * AfterLoadData, which sets the buttons and calls LoadItems; that runs the derived
 * SetSQLQueryItems and then UpdateUI_VALUES. A derived constructor has to call
 * SetupDOCUMENT_TYPEOF, since SetupWindow refuses to go on without a type. Headers are closed,
 * reopened and deleted through dmManagementDB, while a line is deleted through its own dataset.
 * The buttons follow the status in the loaded row, but closing and reopening first ask the
 * database again.
 */
#include "desktop/management/documents/document_window.h"

#include <QHBoxLayout>
#include <QHeaderView>

#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/management/data/dm_management_db.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/management/options/management_options.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

// The sale and acquisition totals of a document row, per VAT letter too.
std::string DocumentTotalsList(const char* aAlias) {
  // Each side gives 3 totals and 5 letters times 3 kinds, so 18 columns, 36 in all. For the alias
  // MI the first is "MI.SALE_TOTAL_VALUE_WITH_VAT, " and a letter column is
  // "MI.ACQ_B_VALUE_NO_VAT, ".
  std::string s;
  for (const char* side : {"SALE", "ACQ"}) {
    for (const char* kind : {"WITH_VAT", "NO_VAT", "VAT"}) s += FormatMsg("%s.%s_TOTAL_VALUE_%s, ", {aAlias, side, kind});
    for (const char* letter : {"A", "B", "C", "D", "E"})
      for (const char* kind : {"WITH_VAT", "NO_VAT", "VAT"})
        s += FormatMsg("%s.%s_%s_VALUE_%s, ", {aAlias, side, letter, kind});
  }
  // The last comma stays in, so a query has to put at least one more column after this list.
  return s;
}

std::string DocumentChangedText(int aStatus) {
  return FormatMsg("Documentul a fost modificat intre timp si se afla in starea %s!",
                   {GetDOCUMENT_STATUSName(aStatus)});
}

TfrmHBDB_Document::TfrmHBDB_Document(QWidget* aParent) : TfrmHBDB_DataAware(aParent) {
  pLeft->setFixedWidth(560);
  bbtnCloseDocument = new QPushButton(QStringLiteral("Inchide Document"), pOperatii);
  bbtnCloseDocument->setObjectName(QStringLiteral("bbtnCloseDocument"));
  pOperatii->layout()->addWidget(bbtnCloseDocument);

  frmFilterText = new TfrmBovarisFilterRecordsByText(pFiltrare);
  frmFilterText->labelInfoColumns->setText(QStringLiteral("include: numar document"));
  frmFilterStatus = new TfrmBovarisFilterRecordsByStatus(pFiltrare);
  frmFilterStatus->cbStatus->setCurrentIndex(0);
  frmFilterDate = new TfrmBovarisFilterRecordsByDate(pFiltrare);
  filterLayout->insertWidget(0, frmFilterText);
  filterLayout->insertWidget(1, frmFilterStatus);
  filterLayout->insertWidget(2, frmFilterDate);

  gtvMain = new TDBGrid(dsMain, pGrid);
  gtvMain->setObjectName(QStringLiteral("gtvMain"));
  gridLayout->addWidget(gtvMain);
  pmGridMain = new QMenu(this);
  pmGridMain->addAction(QStringLiteral("Restaureaza Afisarea Implicita"), this, [this] { RestoreMainLayout(); });
  gtvMain->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(gtvMain->View(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmGridMain->exec(gtvMain->View()->viewport()->mapToGlobal(p)); });
  // A double click does not pass through the button, so the button's state is checked here to keep
  // a closed document from being opened for editing.
  connect(gtvMain->View(), &QAbstractItemView::doubleClicked, this, [this] {
    if (bbtnEdit->isEnabled()) EditClicked();
  });

  // The lines, their buttons and the document's totals.
  fqItems = CreateXDataset(ManagementRemoteDB);
  // Changes to the lines are not applied by themselves; DeleteItemClicked switches this on just
  // for its own deletion.
  fqItems->SetAutoApply(false);
  fqSingleRecord = CreateXDataset(ManagementRemoteDB);
  fqSingleRecord->SetAutoApply(false);
  dsItems = new TDataSource(fqItems.get(), this);
  dsSingleRecord = new TDataSource(fqSingleRecord.get(), this);

  pItemButtons = new QWidget(pClient);
  auto* top = new QHBoxLayout(pItemButtons);
  bbtnAddItem = new QPushButton(QStringLiteral("Adauga"), pItemButtons);
  bbtnEditItem = new QPushButton(QStringLiteral("Modifica"), pItemButtons);
  bbtnDeleteItem = new QPushButton(QStringLiteral("Sterge"), pItemButtons);
  bbtnAddItem->setObjectName(QStringLiteral("bbtnAddItem"));
  bbtnEditItem->setObjectName(QStringLiteral("bbtnEditItem"));
  bbtnDeleteItem->setObjectName(QStringLiteral("bbtnDeleteItem"));
  for (auto* b : {bbtnAddItem, bbtnEditItem, bbtnDeleteItem}) top->addWidget(b);
  top->addStretch();
  labelValoareAchizitie = new QLabel(QStringLiteral("Valoare Achizitie"), pItemButtons);
  dbValoareAchizitie = new QLabel(pItemButtons);
  dbValoareAchizitie->setObjectName(QStringLiteral("dbValoareAchizitie"));
  dbValoareAchizitie->setMinimumWidth(110);
  labelValoareGestiune = new QLabel(QStringLiteral("Valoare Gestiune"), pItemButtons);
  labelValoareGestiune->setObjectName(QStringLiteral("labelValoareGestiune"));
  dbValoareGestiune = new QLabel(pItemButtons);
  dbValoareGestiune->setObjectName(QStringLiteral("dbValoareGestiune"));
  dbValoareGestiune->setMinimumWidth(110);
  for (QWidget* w : std::initializer_list<QWidget*>{labelValoareAchizitie, dbValoareAchizitie, labelValoareGestiune,
                                                    dbValoareGestiune})
    top->addWidget(w);
  clientLayout->addWidget(pItemButtons);
  auto* body = new QHBoxLayout();
  gtvItems = new TDBGrid(dsItems, pClient);
  gtvItems->setObjectName(QStringLiteral("gtvItems"));
  pDetails = new QWidget(pClient);
  pDetails->setMaximumWidth(1);  // narrower than 21 pixels: shrunk to 1
  body->addWidget(gtvItems, 1);
  body->addWidget(pDetails);
  clientLayout->addLayout(body, 1);
  pmGridItems = new QMenu(this);
  pmGridItems->addAction(QStringLiteral("Restaureaza Afisarea Implicita"), this, [this] { RestoreItemsLayout(); });
  gtvItems->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(gtvItems->View(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmGridItems->exec(gtvItems->View()->viewport()->mapToGlobal(p)); });
  connect(gtvItems->View(), &QAbstractItemView::doubleClicked, this, [this] {
    if (bbtnEditItem->isEnabled()) EditItemClicked();
  });

  // Nothing is loaded yet, so the commands start disabled; AfterLoadData enables them according to
  // the first current row.
  for (auto* b : {bbtnAdd, bbtnEdit, bbtnDelete, bbtnCloseDocument}) b->setEnabled(false);
  UpdateItemButtons();
  connect(bbtnCloseDocument, &QPushButton::clicked, this, [this] { CloseDocumentClicked(); });
  connect(bbtnAddItem, &QPushButton::clicked, this, [this] { AddItemClicked(); });
  connect(bbtnEditItem, &QPushButton::clicked, this, [this] { EditItemClicked(); });
  connect(bbtnDeleteItem, &QPushButton::clicked, this, [this] { DeleteItemClicked(); });

  frmFilterText->Setup([this] { FilterChanged(); });
  frmFilterStatus->SetupAsDOCUMENT([this] { FilterChanged(); });
  frmFilterDate->Setup(dselLAST_7, [this] { FilterChanged(); });
  qMain().AddCalculatedField("EVENT_CLOSED_STATUS", ftInteger);
  // The lambda calls the virtual CalcFields when rows are calculated, so a derived override takes
  // part although this is set in the base constructor.
  qMain().OnCalcFields = [this](TNativeDataSet& ds) { CalcFields(ds); };
}

TfrmHBDB_Document::~TfrmHBDB_Document() {
  // The grids before the datasets they show.
  delete gtvItems;
  // The data sources are children of this window, and Qt would delete them only after the
  // unique_ptr members had freed the datasets they point to. Deleting them here keeps the order
  // right and also removes them from the list of children.
  delete dsItems;
  delete dsSingleRecord;
}

void TfrmHBDB_Document::SetupDOCUMENT_TYPEOF(TDOCUMENT_TYPEOF aTypeOf) {
  // Type and table name are set together because the server operations use the first and the
  // direct reads of the header row use the second.
  fTypeOf = aTypeOf;
  TABLE_NAME = GetDocumentTableName(aTypeOf);
}

int TfrmHBDB_Document::ITEM_ID() {
  // The value -1 means no line; the callers take anything not above zero as nothing selected.
  if (!fqItems->Active()) return -1;
  return GetXDatasetInteger(*fqItems, ITEM_FIELD_PK);
}

int TfrmHBDB_Document::DOCUMENT_STATUS() {
  if (!qMain().Active() || qMain().IsEmpty()) return doc_statusNONE;
  // This is the status as last loaded into the list, which may be behind the database;
  // CloseDocumentClicked therefore does not rely on it alone.
  return GetDocumentStatusFromDataset(qMain());
}

bool TfrmHBDB_Document::IS_EDITABLE_DOCUMENT() { return IS_RECORD_VALID() && DOCUMENT_STATUS() == doc_statusOPEN; }

void TfrmHBDB_Document::CalcFields(TNativeDataSet& aDataSet) {
  TField* closed = aDataSet.FindField("EVENT_CLOSED");
  // The result is an index into the icons given in SetupWindow: a null EVENT_CLOSED gives 0, the
  // empty icon, and a filled one gives 1, the lock.
  aDataSet.FieldByName("EVENT_CLOSED_STATUS").SetAsInteger(closed && !closed->IsNull() ? 1 : 0);
}

QAction* TfrmHBDB_Document::MainMenuAction(const QString& aCaption) const {
  for (QAction* a : pmGridMain->actions())
    if (a->text() == aCaption) return a;
  return nullptr;
}

void TfrmHBDB_Document::SetupWindow() {
  TfrmHBDB_DataAware::SetupWindow();
  // A derived class that has not called SetupDOCUMENT_TYPEOF stops here, before a query or a
  // server call could run with type 0.
  if (fTypeOf == 0) RaiseError("Invalid DOCUMENT_TYPEOF!");
  fqItems->SetKeyFields(ITEM_FIELD_PK);
  SetupReadOnlyGridView(gtvMain);
  HideGridColumn(gtvMain, FIELD_PK);
  HideGridColumn(gtvMain, FIELD_EVENT_DELETED);
  QPixmap lock(12, 12);
  lock.fill(QColor(0x40, 0x60, 0xa0));
  SetupStatusGridColumn(gtvMain, "EVENT_CLOSED_STATUS", {QIcon(), QIcon(lock)});
  if (GetManagementOptions().IGNORE_SALE_PRICE()) {
    labelValoareGestiune->setVisible(false);
    dbValoareGestiune->setVisible(false);
    for (const char* f :
         {"SALE_PRICE_WITH_VAT", "SALE_TOTAL_VALUE_WITH_VAT", "SALE_TOTAL_VALUE_VAT", "SALE_VAT_PERCENT"})
      HideGridColumn(gtvItems, f);
    // Clearing the column name also leaves out the footer sum below and empties the total in
    // UpdateUI_VALUES, so this has to come before the footers are added.
    fCOLUMN_SALE.clear();
  }
  SetupReadOnlyGridView(gtvItems);
  HideGridColumn(gtvItems, "ID");
  if (!fCOLUMN_ACQ.empty()) gtvItems->AddFooterSum(fCOLUMN_ACQ, QString::fromStdString(GetFloatFormat5()));
  if (!fCOLUMN_SALE.empty()) gtvItems->AddFooterSum(fCOLUMN_SALE, QString::fromStdString(GetFloatFormat2()));
  const QString caption =
      QStringLiteral("DOCUMENTE - %1").arg(QString::fromStdString(DOCUMENT_NAME()).toUpper());
  setWindowTitle(caption);
  // The default layouts are taken after the columns have been hidden, so restoring a layout does
  // not bring the hidden columns back.
  fGridStreamMain = gtvMain->View()->horizontalHeader()->saveState();
  fGridStreamItems = gtvItems->View()->horizontalHeader()->saveState();
  UpdateUI_VALUES();
}

void TfrmHBDB_Document::RestoreMainLayout() {
  if (!fGridStreamMain.isEmpty()) gtvMain->View()->horizontalHeader()->restoreState(fGridStreamMain);
}

void TfrmHBDB_Document::RestoreItemsLayout() {
  if (!fGridStreamItems.isEmpty()) gtvItems->View()->horizontalHeader()->restoreState(fGridStreamItems);
}

void TfrmHBDB_Document::LoadUserOptions() {
  auto& u = TManagementUserOptions::GetInstance();
  // Options are stored under the window's object name, so each derived window needs its own, set
  // before this runs. Option 200 holds the filter text and 201 the status; the date filter is not
  // kept.
  u.RefreshOptions(objectName().toStdString());
  frmFilterText->SetFILTER_TEXT(u.GetUserOptionManagementValue(200));
  const std::string status = u.GetUserOptionManagementValue(201);
  // With no stored status the filter keeps the first entry chosen in the constructor.
  if (!status.empty()) frmFilterStatus->SetSTATUS(OptionTextAsInteger(status));
}

void TfrmHBDB_Document::SaveUserOptions() {
  auto& u = TManagementUserOptions::GetInstance();
  u.RefreshOptions(objectName().toStdString());
  u.SaveOptionValue(200, objectName().toStdString(), frmFilterText->FILTER_TEXT());
  u.SaveOptionValue(201, objectName().toStdString(), std::to_string(frmFilterStatus->STATUS()));
}

void TfrmHBDB_Document::AfterLoadData() {
  // CalcFields tolerates a missing EVENT_CLOSED and would show such rows without a lock, so a
  // header query that forgets the column is stopped here.
  if (!qMain().FindField("EVENT_CLOSED"))
    RaiseError(FormatMsg("Nu este instantiat campul %s!", {std::string("EVENT_CLOSED")}));
  UpdateDocumentButtons();
  LoadItems(-1);
  UpdateItemButtons();
}

// Each move to another header therefore runs the lines query and the totals query again.
void TfrmHBDB_Document::AfterScrollRecord() { AfterLoadData(); }

void TfrmHBDB_Document::UpdateDocumentButtons() {
  const bool valid = IS_RECORD_VALID();
  // This goes through the virtual GetIS_EDITABLE_RECORD, so a derived window can narrow editing
  // and deletion; closing asks only for a valid record, because the same button reopens a closed
  // document.
  const bool editable = IS_EDITABLE_RECORD();
  bbtnAdd->setEnabled(CAN_ADD);
  bbtnEdit->setEnabled(CAN_EDIT && editable);
  bbtnCloseDocument->setEnabled(CAN_CLOSE && valid);
  // Only an open document can be deleted.
  bbtnDelete->setEnabled(CAN_DELETE && valid && editable);
  bbtnCloseDocument->setText(!valid || DOCUMENT_STATUS() == doc_statusOPEN ? QStringLiteral("Inchide Document")
                                                                           : QStringLiteral("Redeschide Document"));
}

void TfrmHBDB_Document::UpdateItemButtons() {
  // The line buttons depend on the open status alone; neither the CAN_ flags nor
  // GetIS_EDITABLE_RECORD affect them.
  const bool editable = qMain().Active() && IS_EDITABLE_DOCUMENT();
  for (auto* b : {bbtnAddItem, bbtnEditItem, bbtnDeleteItem}) b->setEnabled(editable);
}

void TfrmHBDB_Document::OpenItemsTemplate(const std::vector<std::string>& aLines, int aIdLine,
                                          const std::string& aIdFormat) {
  TXDataset& q = *fqItems;
  q.Close();
  q.SQL().Clear();
  for (const std::string& l : aLines) q.SQL().Add(l);
  // The line at aIdLine, counted from zero, must already be in aLines, because it is replaced and
  // not inserted. With the format "WHERE X = %d" and document 42 it becomes "WHERE X = 42".
  q.SQL().Set(aIdLine, FormatMsg(aIdFormat, {std::to_string(RECORD_ID())}));
  q.Open();
}

void TfrmHBDB_Document::LoadItems(int aID) {
  // The query comes first, since the line can be located only in the new rows. An aID not above
  // zero asks for no particular line, and a line that is not found is not an error.
  SetSQLQueryItems();
  if (aID > 0) LocateItem(aID);
  AfterLoadItems();
  UpdateUI_VALUES();
}

bool TfrmHBDB_Document::LocateItem(int aID) { return fqItems->Locate(ITEM_FIELD_PK, TVariant(aID), 0); }

void TfrmHBDB_Document::AfterLoadItems() { UpdateItemButtons(); }

void TfrmHBDB_Document::UpdateUI_VALUES() {
  // SetupWindow calls this as well as LoadItems; without a table name there is nothing to read.
  if (TABLE_NAME.empty()) return;
  TXDataset& q = *fqSingleRecord;
  q.Close();
  q.SQL().Clear();
  // The header row is read again because saving a line can change the totals in the database while
  // the row in qMain stays as it was loaded.
  q.SQL().Add(FormatMsg("SELECT * FROM %s WHERE %s = %d", {TABLE_NAME, FIELD_PK, std::to_string(RECORD_ID())}));
  q.Open();
  const auto show = [&q](QLabel* aLabel, const std::string& aColumn, const std::string& aMask) {
    // An unset column name, a missing row, an absent column and a null value all empty the label,
    // so the totals of the previous document never remain on screen.
    TField* f = aColumn.empty() || q.IsEmpty() ? nullptr : q.FindField(aColumn);
    aLabel->setText(f && !f->IsNull() ? QString::fromStdString(FormatFloatMask(aMask, f->AsFloat())) : QString());
  };
  show(dbValoareAchizitie, fCOLUMN_ACQ, GetFloatFormat5());
  show(dbValoareGestiune, fCOLUMN_SALE, GetFloatFormat2());
}

std::unique_ptr<TfrmHBDB_CustomItemModify> TfrmHBDB_Document::GetModifyItemForm() {
  auto f = CreateModifyItemForm();
  // A read-only window returns null from CreateModifyItemForm; the click handlers turn this error
  // into a message.
  if (!f) RaiseError("Modify item form not provided!");
  return f;
}

int TfrmHBDB_Document::AddItem(int aIDDOCUMENT) {
  auto f = GetModifyItemForm();
  // The id -1 asks for a new line under the given document, while EditItem passes a real line id.
  // A cancelled dialog gives -1, and AddItemClicked then reloads nothing.
  f->SetupMaster(-1, aIDDOCUMENT);
  if (f->exec() != QDialog::Accepted) return -1;
  return f->ResultID();
}

bool TfrmHBDB_Document::EditItem(int aID) {
  auto f = GetModifyItemForm();
  f->SetupMaster(aID, RECORD_ID());
  return f->exec() == QDialog::Accepted;
}

void TfrmHBDB_Document::AddItemClicked() {
  if (RECORD_ID() <= 0) return MgShowInformation("Nu este selectat nici un document!");
  try {
    const int id = AddItem(RECORD_ID());
    if (id > 0) LoadItems(id);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

void TfrmHBDB_Document::EditItemClicked() {
  const int id = ITEM_ID();
  if (id <= 0) return MgShowInformation(kNuEsteSelectata);
  try {
    if (EditItem(id)) LoadItems(id);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

void TfrmHBDB_Document::DeleteItemClicked() {
  if (ITEM_ID() <= 0) return MgShowInformation(kNuEsteSelectata);
  if (!MgAskConfirmation("Sunteti sigur ca doriti sa stergeti acesta inregistrare?")) return;
  try {
    // The deletion has to reach the database at once, so applying is switched on for this call and
    // off again on both ways out.
    fqItems->SetAutoApply(true);
    try {
      fqItems->Delete();
    } catch (...) {
      fqItems->SetAutoApply(false);
      // After a failure the lines are read again so that the grid shows what the database really
      // holds; the error then goes on to the outer handler.
      LoadItems(-1);
      throw;
    }
    fqItems->SetAutoApply(false);
    // The argument is read before the lines are queried again, so it is the line the dataset moved
    // to after the deletion, and the selection stays near the deleted one.
    LoadItems(ITEM_ID());
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

bool TfrmHBDB_Document::CanDeleteRecord(int aID) { return ValidateDocumentOperation(fTypeOf, docopDELETE, aID); }

void TfrmHBDB_Document::DeleteRecord(int aID) {
  try {
    if (dmManagementDB->DeleteDocumentOnServer(fTypeOf, aID, ManagementIDUSER)) RefreshData();
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

void TfrmHBDB_Document::CloseDocumentClicked() {
  const int id = RECORD_ID();
  if (id <= 0) return MgShowInformation(kNuEsteSelectata);
  try {
    // The direction comes from what the user sees in the list, as the button's caption does, and
    // is then compared with the database.
    const bool closing = IS_EDITABLE_DOCUMENT();
    // The status as the database holds it now: another workstation may have
    // changed it since the list was read.
    const int now = GetDocumentStatusFromServer(ManagementRemoteDB, TABLE_NAME, id);
    // If the list shows open but another user has closed the document, now is closed, so the
    // warning names that status and nothing is changed. A computed document is neither open nor
    // closed and also ends here.
    if (closing ? now != doc_statusOPEN : now != doc_statusCLOSED) {
      MgShowWarning(DocumentChangedText(now));
      RefreshData();
      return;
    }
    if (!ValidateDocumentOperation(fTypeOf, closing ? docopCLOSE : docopREOPEN, id)) return;
    if (!MgAskConfirmation(closing ? "Sunteti sigur ca doriti sa inchideti acest document?"
                                   : "Sunteti sigur ca doriti sa redeschideti acest document si sa modificati stocul?"))
      return;
    // The document no longer matches a filter on its old status after the operation; INCLUDED_ID
    // keeps it in the refreshed list.
    INCLUDED_ID = id;
    const bool done = closing ? dmManagementDB->CloseDocumentOnServer(fTypeOf, id, ManagementIDUSER)
                              : dmManagementDB->ReopenDocumentOnServer(fTypeOf, id, ManagementIDUSER);
    RefreshData();
    // A refusal without an error is not reported as a success.
    if (done)
      MgShowInformation("Operatie realizata cu succes.");
    else
      MgShowWarning("Operatia nu a reusit!");
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

}  // namespace bovaris
