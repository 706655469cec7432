/*
 * Drives the management list windows from opening to closing. Setup reads the user options, then
 * builds the window and opens the dataset; add, edit, delete, filter and F5 all end in LoadData,
 * which rebuilds the query, finds the wanted row again and lets descendants adjust. Direct writes
 * go through ApplyNow, since the dataset does not apply changes by itself. The master-data list
 * marks rows with a deletion time instead of removing them and derives its button states from that
 * mark. The closing functions check whether a document may be closed, reopened or deleted.
 */
#include "desktop/management/lists/hbdb_lists.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>

#include "core/text/core_functions.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/management/edit/hbdb_modify.h"
#include "desktop/management/lists/hbdb_info.h"
#include "desktop/management/options/management_options.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

// One button serves both directions, so its state joins two rights. With every right granted, an
// active row gives edit and "Inactivare" but no delete; an inactivated row gives "Activare" and
// delete but no edit. With no row (aRecordValid and aEditable both false) just add stays on, and
// the caption falls back to "Inactivare".
TMasterDataButtons ComputeMasterDataButtons(bool aCanAdd, bool aCanEdit, bool aCanInactivate,
                                            bool aCanReactivate, bool aCanDelete, bool aRecordValid,
                                            bool aEditable) {
  TMasterDataButtons b;
  b.add = aCanAdd;
  b.edit = aCanEdit && aEditable;
  b.inactivate = (aCanInactivate && aEditable) || (aCanReactivate && aRecordValid && !aEditable);
  // Only an inactivated row can be deleted.
  b.del = aCanDelete && aRecordValid && !aEditable;
  b.inactivateCaption = (!aRecordValid || aEditable) ? "Inactivare" : "Activare";
  return b;
}

// ------------------------------------------------------------------- master

TfrmHBDB_Master::TfrmHBDB_Master(QWidget* aParent) : QWidget(aParent) {}

// Order matters: LoadUserOptions comes before SetupWindow because the data lists run their first
// query inside SetupWindow, and the restored filter values must be in the controls by then.
// objectName has to be set before this call, as it is the key of the saved options.
void TfrmHBDB_Master::Setup() {
  auto& u = TManagementUserOptions::GetInstance();
  u.Setup(ManagementIDUSER, false);
  u.RefreshOptions(objectName().toStdString());
  LoadUserOptions();
  SetupWindow();
  AfterSetup();
}

void TfrmHBDB_Master::closeEvent(QCloseEvent* aEvent) {
  if (!fSaved) {
    // Set before the attempt, so a save that fails is reported once and not tried again on a
    // second close. The window closes even when saving failed.
    fSaved = true;
    try {
      SaveUserOptions();
    } catch (const std::exception& e) {
      MgShowError(e.what());
    }
  }
  QWidget::closeEvent(aEvent);
}

// --------------------------------------------------------------- data aware

TfrmHBDB_DataAware::TfrmHBDB_DataAware(QWidget* aParent) : TfrmHBDB_Master(aParent) {
  fqMain = CreateXDataset(ManagementRemoteDB);
  // Changes are not applied automatically; ApplyNow switches this on just for the length of one
  // write.
  fqMain->SetAutoApply(false);
  dsMain = new TDataSource(fqMain.get(), this);

  auto* main = new QHBoxLayout(this);
  splitter = new QSplitter(this);
  main->addWidget(splitter);
  pLeft = new QWidget(splitter);
  pLeft->setFixedWidth(335);
  auto* left = new QVBoxLayout(pLeft);
  pOperatii = new QGroupBox(QStringLiteral("Operatii"), pLeft);
  auto* ops = new QVBoxLayout(pOperatii);
  bbtnAdd = new QPushButton(QStringLiteral("Adauga"), pOperatii);
  bbtnEdit = new QPushButton(QStringLiteral("Modifica"), pOperatii);
  bbtnDelete = new QPushButton(QStringLiteral("Sterge"), pOperatii);
  for (auto* b : {bbtnAdd, bbtnEdit, bbtnDelete}) ops->addWidget(b);
  pFiltrare = new QGroupBox(QStringLiteral("Filtrare"), pLeft);
  pFiltrare->setCheckable(false);
  filterLayout = new QVBoxLayout(pFiltrare);
  bbtnFilter = new QPushButton(QStringLiteral("Filtreaza (Refresh F5)"), pFiltrare);
  filterLayout->addWidget(bbtnFilter);
  left->addWidget(pOperatii);
  left->addWidget(pFiltrare);
  pGrid = new QWidget(pLeft);
  gridLayout = new QVBoxLayout(pGrid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  left->addWidget(pGrid, 1);
  pClient = new QWidget(splitter);
  clientLayout = new QVBoxLayout(pClient);
  splitter->addWidget(pLeft);
  splitter->addWidget(pClient);
  splitter->setStretchFactor(1, 1);

  connect(bbtnAdd, &QPushButton::clicked, this, [this] { AddClicked(); });
  connect(bbtnEdit, &QPushButton::clicked, this, [this] { EditClicked(); });
  connect(bbtnDelete, &QPushButton::clicked, this, [this] { DeleteClicked(); });
  connect(bbtnFilter, &QPushButton::clicked, this, [this] { FilterClicked(); });
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // F5 acts only while the focus is in this window or one of its children, so several open lists
  // do not react to the same key.
  f5->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f5, &QShortcut::activated, this, [this] { RefreshData(); });
  // Loading moves the current record too. Those moves are ignored here, and AfterLoadData does the
  // work once at the end.
  connect(dsMain, &TDataSource::recordChanged, this, [this] {
    if (!fIS_LOADING) AfterScrollRecord();
  });
}

TfrmHBDB_DataAware::~TfrmHBDB_DataAware() {
  // Both deletes are explicit because fqMain, a member, is destroyed before the QWidget base
  // deletes its children. Left to the base, the data source would outlive the dataset whose raw
  // pointer it was given.
  delete splitter;  // the grids and controls before the dataset
  delete dsMain;
}

int TfrmHBDB_DataAware::RECORD_ID() {
  // A closed dataset gives -1, which IS_RECORD_VALID and the click handlers treat as no selection,
  // and LoadData as nothing to locate.
  if (!fqMain->Active()) return -1;
  return GetXDatasetInteger(*fqMain, FIELD_PK);
}

void TfrmHBDB_DataAware::SetupWindow() {
  // The filter panel only when a descendant put a filter frame in it.
  pFiltrare->setVisible(filterLayout->count() > 1);
  fqMain->SetKeyFields(FIELD_PK);
  LoadData(-1);
}

// Reopens the list and puts the cursor on aID when it is above 0; -1 skips the search. The id may
// be absent from the filtered result: LocateRecord's answer is not checked and the load still
// counts as done.
void TfrmHBDB_DataAware::LoadData(int aID) {
  fIS_LOADING = true;
  try {
    SetSQLQuery();
    if (aID > 0) LocateRecord(aID);
    AfterLoadData();
  } catch (...) {
    // The flag must drop on failure as well, otherwise scrolling would stop updating the window
    // for good. The error goes on to the caller.
    fIS_LOADING = false;
    throw;
  }
  fIS_LOADING = false;
}

bool TfrmHBDB_DataAware::LocateRecord(int aID) { return fqMain->Locate(FIELD_PK, TVariant(aID), 0); }

// The id is read before LoadData replaces the query, so the user stays on the same row after a
// refresh.
void TfrmHBDB_DataAware::RefreshData() { LoadData(RECORD_ID()); }

void TfrmHBDB_DataAware::LocateDocument(int aID) {
  // Set before the load, so that SetSQLQuery already finds the id when it builds the query.
  INCLUDED_ID = aID;
  LoadData(aID);
}

std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_DataAware::GetModifyForm() {
  auto f = CreateModifyForm();
  if (!f) RaiseError("Modify form not provided!");
  return f;
}

// Returns -1 when the dialog is cancelled, and AddClicked then leaves the list as it is. If the
// dialog is accepted with ResultID 57, INCLUDED_ID becomes 57 and AddClicked reloads the list and
// looks for row 57.
int TfrmHBDB_DataAware::AddRecord() {
  auto f = GetModifyForm();
  f->Setup(-1);
  if (f->exec() != QDialog::Accepted) return -1;
  INCLUDED_ID = f->ResultID();
  return INCLUDED_ID;
}

bool TfrmHBDB_DataAware::EditRecord(int aID) {
  auto f = GetModifyForm();
  f->Setup(aID);
  return f->exec() == QDialog::Accepted;
}

// The id is not used: the row removed is the dataset's current one. A caller must therefore have
// the cursor on the intended row, as DeleteClicked does by taking its id from that same row.
void TfrmHBDB_DataAware::DeleteRecord(int /*aID*/) {
  ApplyNow([this] { fqMain->Delete(); });
}

void TfrmHBDB_DataAware::ApplyNow(const std::function<void()>& aWrite) {
  fqMain->SetAutoApply(true);
  try {
    aWrite();
  } catch (const std::exception& e) {
    fqMain->SetAutoApply(false);
    // The message is copied first because the refresh below may raise an error of its own. That
    // second error is dropped, so the user sees why the write failed and not why the reload did.
    const std::string text = e.what();
    try {
      RefreshData();
    } catch (...) {
    }
    MgShowError(text);
    return;
  }
  // Automatic apply goes off before the reload, so the refresh runs in the normal mode of the
  // list.
  fqMain->SetAutoApply(false);
  RefreshData();
}

// Errors stop here and become a message, since an exception must not travel out of a Qt signal
// handler. EditClicked does the same.
void TfrmHBDB_DataAware::AddClicked() {
  try {
    const int id = AddRecord();
    if (id > 0) LoadData(id);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

void TfrmHBDB_DataAware::EditClicked() {
  const int id = RECORD_ID();
  if (id <= 0) return MgShowInformation(kNuEsteSelectata);
  try {
    if (EditRecord(id)) LoadData(id);
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

void TfrmHBDB_DataAware::DeleteClicked() {
  const int id = RECORD_ID();
  if (id <= 0) return MgShowInformation(kNuEsteSelectata);
  // CanDeleteRecord is asked before the confirmation, so a descendant can refuse without the user
  // having confirmed for nothing.
  if (!CanDeleteRecord(id)) return;
  if (!MgAskConfirmation("Sunteti sigur ca doriti sa stergeti acesta inregistrare?")) return;
  DeleteRecord(id);
}

// -------------------------------------------------------------- master data

TfrmHBDB_MasterData::TfrmHBDB_MasterData(QWidget* aParent) : TfrmHBDB_DataAware(aParent) {
  bbtnInactivare = new QPushButton(QStringLiteral("Inactivare"), pOperatii);
  pOperatii->layout()->addWidget(bbtnInactivare);
  frmFilterText = new TfrmBovarisFilterRecordsByText(pFiltrare);
  frmFilterText->labelInfoColumns->setText(QStringLiteral("include: nume"));
  frmFilterStatus = new TfrmBovarisFilterRecordsByStatus(pFiltrare);
  // Inserted at 0 and 1, the two frames sit above the filter button that the base constructor
  // already placed in this layout.
  filterLayout->insertWidget(0, frmFilterText);
  filterLayout->insertWidget(1, frmFilterStatus);
  gtvMain = new TDBGrid(dsMain, pGrid);
  gtvMain->setObjectName(QStringLiteral("gtvMain"));
  gridLayout->addWidget(gtvMain);
  // The list fills the window: the grid panel leaves the left column.
  pGrid->setParent(pClient);
  auto* header = new QWidget(pClient);
  auto* hl = new QHBoxLayout(header);
  labelINFO_MASTER_DATA = new QLabel(header);
  labelINFO_MASTER_DATA->setObjectName(QStringLiteral("labelINFO_MASTER_DATA"));
  hl->addWidget(labelINFO_MASTER_DATA);
  pDetails = new QWidget(pClient);
  pDetails->setMaximumWidth(1);  // narrower than 21 pixels: shrunk to 1
  auto* body = new QHBoxLayout();
  body->addWidget(pGrid, 1);
  body->addWidget(pDetails);
  clientLayout->addWidget(header);
  clientLayout->addLayout(body, 1);
  // All four stay disabled until the first load, when AfterLoadData calls UpdateButtons and sets
  // them from the rights and the current row.
  for (auto* b : {bbtnAdd, bbtnEdit, bbtnDelete, bbtnInactivare}) b->setEnabled(false);
  qMain().AddCalculatedField("EVENT_DELETED_STATUS", ftInteger);
  // The lambda calls the virtual CalcFields, so a descendant's override takes part without
  // registering its own handler.
  qMain().OnCalcFields = [this](TNativeDataSet& ds) { CalcFields(ds); };
  connect(bbtnInactivare, &QPushButton::clicked, this, [this] { InactivareClicked(); });
  connect(gtvMain->View(), &QAbstractItemView::doubleClicked, this, [this] {
    // A double click follows the state of the edit button, so it opens nothing on an inactivated
    // row or without the edit right.
    if (bbtnEdit->isEnabled()) EditClicked();
  });
  gtvMain->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(gtvMain->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Restaureaza Afisarea Implicita"), this,
                   [this] { RestoreDefaultLayout(); });
    menu.exec(gtvMain->View()->viewport()->mapToGlobal(p));
  });
}

// A row is editable when it exists and EVENT_DELETED is null. A missing field counts as not
// editable.
bool TfrmHBDB_MasterData::IS_EDITABLE_RECORD() {
  if (!IS_RECORD_VALID()) return false;
  TField* f = qMain().FindField(FIELD_EVENT_DELETED);
  return f && f->IsNull();
}

// Turns the deletion time into a number for the status column: 1 when EVENT_DELETED holds a value,
// 0 when it is null or the field is absent. It reads the dataset it is handed, not qMain.
void TfrmHBDB_MasterData::CalcFields(TNativeDataSet& aDataSet) {
  TField* deleted = aDataSet.FindField(FIELD_EVENT_DELETED);
  aDataSet.FieldByName("EVENT_DELETED_STATUS").SetAsInteger(deleted && !deleted->IsNull() ? 1 : 0);
}

void TfrmHBDB_MasterData::SetupWindow() {
  // The base runs first because it opens the query; the grid is configured after that, against a
  // loaded dataset.
  TfrmHBDB_DataAware::SetupWindow();
  SetupReadOnlyGridView(gtvMain);
  HideGridColumn(gtvMain, FIELD_PK);
  HideGridColumn(gtvMain, FIELD_EVENT_DELETED);
  QPixmap dot(12, 12);
  dot.fill(Qt::darkGray);
  SetupStatusGridColumn(gtvMain, "EVENT_DELETED_STATUS", {QIcon(dot)});
  // Taken after the key and deletion columns are hidden, so RestoreDefaultLayout brings back the
  // default layout with them still hidden.
  fGridStream = gtvMain->View()->horizontalHeader()->saveState();
  const QString caption =
      QStringLiteral("MASTER DATA - %1").arg(QString::fromStdString(MASTER_NAME).toUpper());
  setWindowTitle(caption);
  labelINFO_MASTER_DATA->setText(caption);
  // The filter callbacks are handed over after the first load, which has already used the values
  // restored by LoadUserOptions. From here on a filter change goes through FilterChanged to
  // RefreshData.
  frmFilterText->Setup([this] { FilterChanged(); });
  frmFilterStatus->SetupAsMDATA([this] { FilterChanged(); });
}

void TfrmHBDB_MasterData::RestoreDefaultLayout() {
  if (!fGridStream.isEmpty()) gtvMain->View()->horizontalHeader()->restoreState(fGridStream);
}

void TfrmHBDB_MasterData::LoadUserOptions() {
  TfrmHBDB_DataAware::LoadUserOptions();
  auto& u = TManagementUserOptions::GetInstance();
  // The options object is shared by all windows and holds the rows of the last sender asked for,
  // so this window's rows are requested again before reading.
  u.RefreshOptions(objectName().toStdString());
  frmFilterText->SetFILTER_TEXT(u.GetUserOptionManagementValue(200));
  const std::string status = u.GetUserOptionManagementValue(201);
  // With nothing saved, the status frame keeps its own initial choice instead of being forced to a
  // number.
  if (!status.empty()) frmFilterStatus->SetSTATUS(OptionTextAsInteger(status));
}

void TfrmHBDB_MasterData::SaveUserOptions() {
  auto& u = TManagementUserOptions::GetInstance();
  u.RefreshOptions(objectName().toStdString());
  // Tags 200 (text) and 201 (status) must match those in LoadUserOptions. They also have to stay
  // above 100, since RefreshOptions reads no lower tags.
  u.SaveOptionValue(200, objectName().toStdString(), frmFilterText->FILTER_TEXT());
  u.SaveOptionValue(201, objectName().toStdString(), std::to_string(frmFilterStatus->STATUS()));
}

void TfrmHBDB_MasterData::AfterLoadData() {
  // The inactivation logic depends on this column, so a query that leaves it out fails at load
  // with the field's name.
  if (!qMain().FindField(FIELD_EVENT_DELETED))
    RaiseError(FormatMsg("Nu este instantiat campul %s!", {FIELD_EVENT_DELETED}));
  UpdateButtons();
}

void TfrmHBDB_MasterData::AfterScrollRecord() { UpdateButtons(); }

// Runs after each load and each scroll, so the buttons match the current row. IS_EDITABLE_RECORD
// is false when there is no row, which ComputeMasterDataButtons tells apart from an inactivated
// one through the valid flag.
void TfrmHBDB_MasterData::UpdateButtons() {
  const bool valid = IS_RECORD_VALID();
  const TMasterDataButtons b = ComputeMasterDataButtons(CAN_ADD, CAN_EDIT, CAN_INACTIVATE, CAN_REACTIVATE,
                                                        CAN_DELETE, valid, IS_EDITABLE_RECORD());
  bbtnAdd->setEnabled(b.add);
  bbtnEdit->setEnabled(b.edit);
  bbtnInactivare->setEnabled(b.inactivate);
  bbtnDelete->setEnabled(b.del);
  bbtnInactivare->setText(QString::fromUtf8(b.inactivateCaption));
}

void TfrmHBDB_MasterData::InactivareClicked() {
  const int id = RECORD_ID();
  if (id <= 0) return MgShowInformation(kNuEsteSelectata);
  // Read once before the question and captured by the write, so the action done is the one the
  // user confirmed.
  const bool active = IS_EDITABLE_RECORD();
  if (!MgAskConfirmation(active ? "Sunteti sigur ca doriti sa inactivati acesta inregistrare?"
                                : "Sunteti sigur ca doriti sa reactivati acesta inregistrare?"))
    return;
  // Stored before ApplyNow, whose refresh runs SetSQLQuery; the changed row's id is known there
  // even if the row no longer fits the status filter.
  INCLUDED_ID = id;
  ApplyNow([this, active] {
    qMain().Edit();
    // User and time are written together and cleared together. A null EVENT_DELETED is what makes
    // the row active again.
    if (active) {
      qMain().FieldByName(FIELD_IDUSER_DELETED).SetAsInteger(ManagementIDUSER);
      qMain().FieldByName(FIELD_EVENT_DELETED).SetAsDateTime(Now());
    } else {
      qMain().FieldByName(FIELD_IDUSER_DELETED).Clear();
      qMain().FieldByName(FIELD_EVENT_DELETED).Clear();
    }
    qMain().Post();
  });
}

// ------------------------------------------------------ document validation

std::string GetDocumentValidationSQL(int aTypeOf, int aOperation, int aID) {
  if (aTypeOf >= 1 && aTypeOf <= 4 && (aOperation == docopREOPEN || aOperation == docopDELETE))
    return FormatMsg("SELECT * FROM GET_M_INTRARE_ALLOCATIONS(%d)", {std::to_string(aID)});
  if (aTypeOf >= 30 && aTypeOf <= 34 && aOperation == docopCLOSE)
    return FormatMsg("SELECT * FROM GET_WRONG_LINES_M_IESIRE_SOURCE(%d)", {std::to_string(aID)});
  return "";
}

bool ValidateDocumentOperation(int aTypeOf, int aOperation, int aID) {
  const std::string sql = GetDocumentValidationSQL(aTypeOf, aOperation, aID);
  // Without a query the operation passes at once and no window is opened.
  if (sql.empty()) return true;
  // The last branch can stand for delete because a query exists only for close, reopen and delete.
  const char* message =
      aOperation == docopCLOSE ? "Documentul nu poate fi inchis. Corectati liniile de mai jos."
      : aOperation == docopREOPEN
          ? "Documentul nu poate fi redeschis cat timp exista consumuri inchise generate din el."
          : "Documentul nu poate fi sters cat timp exista consumuri inchise generate din el. "
            "Consumurile deschise se sterg automat.";
  // Rows found mean the operation is blocked, hence the negation: an empty result returns true.
  return !TfrmHBDB_DATASET_VIEW::ShowIfNotEmpty("Validare document", message, sql);
}

}  // namespace bovaris
