/*
 * Lists the RASE table, changes the order and the active state of its rows, and defines the dialog
 * that edits one of them. The module reads through one transaction and writes the order through a
 * second, which it commits itself. Its OpenRefresh remembers the selection and the order, so that
 * each change can reopen the same list. The window passes its radios and combo box to the module
 * by index, so their captions must stay in the module's order. Setup opens the first list, after
 * the constructor has restored the saved choices.
 */
#include "desktop/registers/nomenclatures/rase.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <set>

#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris {

namespace {

// Section under which the window's selection and order are saved and read back.
constexpr const char* kSection = "Rase";

// Runs one statement inside the caller's transaction and leaves starting and committing to the
// caller, so several calls can succeed or fail together. The text is set before aBind runs, since
// the parameters come from it.
void Run(TIB_Transaction& aTransaction, const std::string& aSQL,
         const std::function<void(TIB_Query&)>& aBind) {
  TIB_Query q;
  q.SetIB_Connection(aTransaction.IB_Connection());
  q.SetIB_Transaction(&aTransaction);
  q.SQL().SetText(aSQL);
  aBind(q);
  q.ExecSQL();
}

}  // namespace

// With both transactions read committed, reopening the list in fRead shows what tbReordonare has
// just committed, without restarting fRead.
TdmRase::TdmRase() : fRead(&dmMain->dbSource()), tbReordonare(&dmMain->dbSource()) {
  fRead.SetIsolation(tiCommitted);
  tbReordonare.SetIsolation(tiCommitted);
  fMain.SetIB_Connection(&dmMain->dbSource());
  fMain.SetIB_Transaction(&fRead);
}

// The order changes commit as they are made, so a rollback here discards no finished work. Its
// exceptions must not leave the destructor.
TdmRase::~TdmRase() {
  fMain.Close();
  for (TIB_Transaction* t : {&fRead, &tbReordonare})
    if (t->InTransaction()) {
      try {
        t->Rollback();
      } catch (const std::exception&) {
      }
    }
}

std::string TdmRase::GetOrderByClause(int aIndex) {
  static const char* const kOrders[] = {"DENUMIRE ASC",    "DENUMIRE DESC", "ORDERINDEX ASC",
                                        "ORDERINDEX DESC", "GRUP_RASA ASC", "GRUP_RASA DESC"};
  // The index is the position in cbOrderBy: 3, "Importanta Descrescator", gives "ORDERINDEX DESC".
  // A combo box with no current item passes -1, and the list is then left unordered.
  if (aIndex < 0 || aIndex > 5) return {};
  return kOrders[aIndex];
}

void TdmRase::OpenRefresh(int aActive, int aOrderByIndex, int aLocateID) {
  // Kept so that moves and state changes can reopen the list with the same selection and order.
  fActive = aActive;
  fOrderBy = aOrderByIndex;
  std::string sql =
      "SELECT ID, DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA, ISACTIV, ORDERINDEX, GRUP_RASA,"
      " CASE WHEN ISACTIV = 1 THEN 101 ELSE 102 END AS TYPEVAL FROM RASE";
  // A selection of 0 adds no condition and lists all rows.
  if (aActive == 1) sql += " WHERE ISACTIV = 1";
  if (aActive == 2) sql += " WHERE ISACTIV = 0";
  const std::string order = GetOrderByClause(aOrderByIndex);
  // The ID keeps rows of equal value in one order between reloads.
  if (!order.empty()) sql += " ORDER BY " + order + ", ID";
  fMain.Close();
  fMain.SQL().SetText(sql);
  if (!fRead.InTransaction()) fRead.StartTransaction();
  fMain.Open();
  // An id below 1 leaves the cursor where opening put it.
  if (aLocateID > 0) fMain.Locate("ID", TVariant(aLocateID), 0);
}

int TdmRase::GetID() {
  if (!fMain.Active() || fMain.IsEmpty()) return -1;
  return fMain.FieldByName("ID").AsInteger();
}

// Has three answers: 1 active, 0 inactive and -1 for no row, which SetRecCount tells apart.
int TdmRase::IsActiv() {
  if (!fMain.Active() || fMain.IsEmpty()) return -1;
  return fMain.FieldByName("ISACTIV").AsInteger();
}

// Exchanges the ORDERINDEX of the current row with that of its neighbour in the list as displayed.
// With A at 10 above B at 20 in ascending order, moving A down gives A 20 and B 10, and the reload
// shows B first. The neighbour depends on the selection and the order in force, and the row
// changes place on screen only when the list is sorted by ORDERINDEX.
void TdmRase::Move(bool aDown) {
  if (!fMain.Active() || fMain.IsEmpty()) return;
  const int recNo = fMain.RecNo();
  // The last row cannot go down nor the first up; RecNo counts from 1.
  if (aDown ? recNo >= fMain.RecordCount() : recNo <= 1) return;
  const int id = GetID();
  const TVariant order = fMain.FieldByName("ORDERINDEX").AsVariant();
  // Steps onto the neighbour to read its values, which moves the visible cursor too. The reload at
  // the end, located on id, brings it back.
  fMain.SetRecNo(aDown ? recNo + 1 : recNo - 1);
  const int otherID = GetID();
  const TVariant otherOrder = fMain.FieldByName("ORDERINDEX").AsVariant();
  try {
    if (!tbReordonare.InTransaction()) tbReordonare.StartTransaction();
    const std::string update = "UPDATE RASE SET ORDERINDEX = :ORDERINDEX, ISDIRTY = 1 WHERE ID = :AID";
    // The first update gives the moved row the neighbour's value and the second the reverse. Both
    // values were read beforehand, so the first update cannot spoil the second.
    Run(tbReordonare, update, [&](TIB_Query& q) {
      q.ParamByName("ORDERINDEX").SetAsVariant(otherOrder);
      q.ParamByName("AID").SetAsInteger(id);
    });
    Run(tbReordonare, update, [&](TIB_Query& q) {
      q.ParamByName("ORDERINDEX").SetAsVariant(order);
      q.ParamByName("AID").SetAsInteger(otherID);
    });
    // Commits both halves of the exchange at once and keeps the transaction open, which is why its
    // start is conditional.
    tbReordonare.CommitRetaining();
  } catch (const std::exception&) {
    RollbackRetainingIfActive(tbReordonare);
    // The cursor still stands on the neighbour, so the list is reloaded before the error goes on
    // to the caller, where the window shows it.
    OpenRefresh(fActive, fOrderBy, id);
    throw;
  }
  OpenRefresh(fActive, fOrderBy, id);
}

void TdmRase::MoveRecordDown() { Move(true); }
void TdmRase::MoveRecordUp() { Move(false); }

// Sets each breed's ORDERINDEX to its NRUSED from GET_RASE_USED: a breed with 120 gets 120 and one
// with 8 gets 8, so the most used comes first in descending order. Breeds the query does not
// return keep their value.
void TdmRase::RenumeroteazaDupaNumarAnimale() {
  const int id = GetID();
  try {
    if (!tbReordonare.InTransaction()) tbReordonare.StartTransaction();
    TIB_Query used;
    used.SetIB_Connection(&dmMain->dbSource());
    // Reading in the writing transaction puts the counts and the updates in one unit of work.
    used.SetIB_Transaction(&tbReordonare);
    used.SQL().SetText("SELECT IDRASA, NRUSED FROM GET_RASE_USED ORDER BY NRUSED DESC");
    used.Open();
    for (; !used.Eof(); used.Next()) {
      const int idRasa = used.FieldByName("IDRASA").AsInteger();
      // Usage rows without a positive breed id have no row to update.
      if (idRasa <= 0) continue;
      const int nrUsed = used.FieldByName("NRUSED").AsInteger();
      Run(tbReordonare, "UPDATE RASE SET ORDERINDEX = :NRUSED, ISDIRTY = 1 WHERE ID = :AID",
          [&](TIB_Query& q) {
            q.ParamByName("NRUSED").SetAsInteger(nrUsed);
            q.ParamByName("AID").SetAsInteger(idRasa);
          });
    }
    used.Close();
    // One commit for the whole loop, so a failure part of the way leaves no mixture of old and new
    // values.
    tbReordonare.CommitRetaining();
  } catch (const std::exception&) {
    // The query was declared inside the try block, so it is already destroyed when the rollback
    // runs.
    RollbackRetainingIfActive(tbReordonare);
    OpenRefresh(fActive, fOrderBy, id);
    throw;
  }
  OpenRefresh(fActive, fOrderBy, id);
}

// Returns true only when the change was made and the list reloaded; the window clears its
// selection on that answer.
bool TdmRase::SetActiv(const std::vector<int>& aSelectedIDs, bool aActiv) {
  const char* question = aActiv ? kIntrebareReactivare : kIntrebareInactivareRecord;
  // With no or one selected row the current row is used, so the command works without an explicit
  // selection.
  if (aSelectedIDs.size() < 2) {
    const int id = GetID();
    if (id < 1) {
      ShowWarningMessage(kNuEsteSelectataValida);
      return false;
    }
    if (ShowConfirmMessage(question) != kMessageResultYes) return false;
    if (aActiv)
      DmDeletes().ActivareRecordByInteger(id, "RASE", "ISACTIV");
    else
      DmDeletes().InactiveRecordByInteger(id, "RASE", "ISACTIV");
    OpenRefresh(fActive, fOrderBy, id);
    return true;
  }
  // One question covers the whole selection.
  if (ShowConfirmMessage(question) != kMessageResultYes) return false;
  for (int id : aSelectedIDs) {
    if (aActiv)
      DmDeletes().ActivareRecordByInteger(id, "RASE", "ISACTIV");
    else
      DmDeletes().InactiveRecordByInteger(id, "RASE", "ISACTIV");
  }
  // No single row stands for the group, so the list is not positioned on any.
  OpenRefresh(fActive, fOrderBy, -1);
  return true;
}

TfrmRase::TfrmRase() : TfrmMasterBovaris("TfrmRase"), fModule(std::make_unique<TdmRase>()) {
  setObjectName(QStringLiteral("TfrmRase"));
  setWindowTitle(QStringLiteral("Rase"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel(QStringLiteral("  Selectie Rase  "), this));
  auto* group = new QButtonGroup(this);
  int index = 0;
  for (const char* text : {"Toate", "Active", "Inactive"}) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), this);
    group->addButton(radio, index++);
    top->addWidget(radio);
    rgActive.push_back(radio);
  }
  // Without a saved value the default 1 checks "Active".
  rgActive[static_cast<std::size_t>(ReadWindowValue(kSection, "Selectie", 1).toInt() % 3)]->setChecked(true);
  top->addSpacing(20);
  top->addWidget(new QLabel(QStringLiteral("Ordonare dupa:"), this));
  cbOrderBy = new QComboBox(this);
  cbOrderBy->setObjectName(QStringLiteral("cbOrderBy"));
  // The items must keep the order of kOrders in GetOrderByClause, as only the index is passed on
  // and saved.
  for (const char* text : {"Nume Crescator", "Nume Descrescator", "Importanta Crescator",
                           "Importanta Descrescator", "Grupare Crescator", "Grupare Descrescator"})
    cbOrderBy->addItem(QString::fromUtf8(text));
  // Done before the signal is connected, so restoring the order neither saves it again nor
  // reloads.
  cbOrderBy->setCurrentIndex(ReadWindowValue(kSection, "OrderBy", 0).toInt());
  top->addWidget(cbOrderBy);
  auto tool = [this, top](const char* aName, const char* aText, const char* aHint) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromUtf8(aName));
    b->setText(QString::fromUtf8(aText));
    b->setToolTip(QString::fromUtf8(aHint));
    top->addWidget(b);
    return b;
  };
  sbMoveUp = tool("sbMoveUp", "▲", "Muta in Sus");
  sbMoveDown = tool("sbMoveDown", "▼", "Muta in Jos");
  sbReorderByNrAnimale = tool("sbReorderByNrAnimale", "#",
                              "Reordonare Importanta dupa numar de animale (cele mai multe primul)");
  top->addStretch(1);
  layout->addLayout(top);

  auto* middle = new QSplitter(this);
  fSource = new TDataSource(&fModule->qMain(), this);
  ibgMain = new TDBGrid(fSource, middle);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  SetupReadOnlyGridView(ibgMain);
  // Several rows can be selected for inactivating or reactivating them together.
  ibgMain->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Lets eventFilter catch Escape before the view handles it.
  ibgMain->View()->installEventFilter(this);
  TDataSetModel* model = ibgMain->Model();
  model->SetAutoColumns(false);
  // TYPEVAL has to stay first, since the state images are attached to column 0 below.
  const std::vector<TGridColumnDef> columns = {{"TYPEVAL", "_", 19},
                                               {"GRUP_RASA", "Grup Rasa", 30},
                                               {"DENUMIRE", "Rasa", 0},
                                               {"COD_RASA", "Cod Rasa", 55},
                                               {"SIMBOL_RASA", "Simbol Rasa", 66},
                                               {"TULPINA", "Tulpina", 45},
                                               {"ORDERINDEX", "Importanta", 58}};
  for (const TGridColumnDef& c : columns) {
    TGridColumn column;
    column.fieldName = c.field;
    column.caption = QString::fromStdString(c.caption);
    column.width = c.width;
    const int i = model->AddColumn(column);
    if (c.width > 0)
      ibgMain->View()->setColumnWidth(i, c.width);
    else
      ibgMain->View()->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Stretch);
  }
  ibgMain->SetColumnImages(0, RowStateIcons());
  auto* panel = new QWidget(middle);
  auto* details = new QFormLayout(panel);
  lRecCount = new QLabel(QStringLiteral("[ 0 / 0 ]"), panel);
  lRecCount->setObjectName(QStringLiteral("lRecCount"));
  details->addRow(lRecCount);
  for (const TGridColumnDef& d : std::vector<TGridColumnDef>{{"DENUMIRE", "Nume"},
                                                             {"COD_RASA", "Cod"},
                                                             {"SIMBOL_RASA", "Simbol"},
                                                             {"TULPINA", "Tulpina"},
                                                             {"ORDERINDEX", "Importanta"}}) {
    auto* value = new QLabel(panel);
    details->addRow(QString::fromStdString(d.caption), value);
    fDetailValues.emplace_back(d.field, value);
  }
  middle->addWidget(ibgMain);
  middle->addWidget(panel);
  middle->setStretchFactor(0, 3);
  layout->addWidget(middle, 1);
  auto* buttons = new QHBoxLayout();
  auto button = [this, buttons](const char* aName, const char* aText) {
    auto* b = new QPushButton(QString::fromUtf8(aText), this);
    b->setObjectName(QString::fromUtf8(aName));
    buttons->addWidget(b);
    return b;
  };
  bbtnEdit = button("bbtnEdit", "Modifica");
  bbtnInactivare = button("bbtnInactivare", "Inactivare");
  bbtnReactivare = button("bbtnReactivare", "Reactivare");
  buttons->addStretch(1);
  layout->addLayout(buttons);

  // Reports clicks only, so checking the saved radio above does not reload.
  connect(group, &QButtonGroup::idClicked, this, [this](int aIndex) {
    SaveWindowValue(kSection, "Selectie", aIndex);
    Reload(fModule->GetID());
  });
  connect(cbOrderBy, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    SaveWindowValue(kSection, "OrderBy", aIndex);
    // Until Setup has opened the list a change of order is only saved.
    if (fModule->qMain().Active()) Reload(fModule->GetID());
  });
  connect(bbtnEdit, &QPushButton::clicked, this, [this] {
    // Without the edit right the handler stops here, before a dialog can be opened.
    if (!bbtnEdit->isEnabled()) return;
    TModalOpenArgs args;
    args.id = fModule->GetID();
    if (args.id < 1) {
      ShowWarningMessage(kNuEsteSelectataValida);
      return;
    }
    args.edit = true;
    const auto result = ModalOpeners().Open("TfrmRaseModify", args);
    // Reloads only when the dialog answers 1; an empty result or another answer leaves the list as
    // it is.
    if (result && *result == 1) Reload(args.id);
  });
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, [this] { bbtnEdit->click(); });
  // The ids are collected before SetActiv reloads the rows. A refused question keeps the
  // selection, so the user can try again.
  connect(bbtnInactivare, &QPushButton::clicked, this, [this] {
    if (fModule->SetActiv(SelectedIDs(), false)) ibgMain->View()->clearSelection();
  });
  connect(bbtnReactivare, &QPushButton::clicked, this, [this] {
    if (fModule->SetActiv(SelectedIDs(), true)) ibgMain->View()->clearSelection();
  });
  // Wraps a module method for use as a click handler. The module rethrows after its rollback, and
  // an exception must not travel through Qt's signal delivery, so it is caught here and shown.
  auto guarded = [this](void (TdmRase::*aMove)()) {
    return [this, aMove] {
      try {
        (fModule.get()->*aMove)();
      } catch (const std::exception& e) {
        ShowErrorMessage(e.what());
      }
    };
  };
  connect(sbMoveUp, &QToolButton::clicked, this, guarded(&TdmRase::MoveRecordUp));
  connect(sbMoveDown, &QToolButton::clicked, this, guarded(&TdmRase::MoveRecordDown));
  connect(sbReorderByNrAnimale, &QToolButton::clicked, this,
          guarded(&TdmRase::RenumeroteazaDupaNumarAnimale));
  // The moves and SetActiv reopen the list inside the module without going through Reload; the
  // labels follow them by this signal.
  connect(fSource, &TDataSource::recordChanged, this, [this] { SetRecCount(); });
  resize(860, 480);
}

// The grid is deleted before its source, and the source before fModule destroys the query. As Qt
// children they would otherwise outlive that query.
TfrmRase::~TfrmRase() {
  delete ibgMain;
  ibgMain = nullptr;
  delete fSource;
  fSource = nullptr;
}

// The index is what OpenRefresh takes as aActive: 0 all, 1 active, 2 inactive.
int TfrmRase::Selection() const {
  for (std::size_t i = 0; i < rgActive.size(); ++i)
    if (rgActive[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

void TfrmRase::Setup() {
  TfrmMasterBovaris::Setup();
  Reload(-1);
}

// Reads the selection and the order from the controls each time, so callers only say which row to
// stand on; -1 names none.
void TfrmRase::Reload(int aLocateID) {
  fModule->OpenRefresh(Selection(), cbOrderBy->currentIndex(), aLocateID);
  SetRecCount();
}

void TfrmRase::HideNoRightPages() {
  const TRegisterRights rights = CurrentRegisterRights();
  bbtnEdit->setEnabled(rights.canEdit);
  bbtnInactivare->setEnabled(rights.canDelete);
  // Reactivating needs the delete right, the same as inactivating.
  bbtnReactivare->setEnabled(rights.canDelete);
  // The moves write the synchronised importance: they change data.
  sbMoveUp->setEnabled(rights.canEdit);
  sbMoveDown->setEnabled(rights.canEdit);
  sbReorderByNrAnimale->setEnabled(rights.canEdit);
}

std::vector<int> TfrmRase::SelectedIDs() const {
  // The selection model answers one index per cell, so a selected row comes up once per column.
  // The set reduces these to one entry and puts the rows in ascending order.
  std::set<int> rows;
  for (const QModelIndex& index : ibgMain->View()->selectionModel()->selectedIndexes())
    rows.insert(index.row());
  std::vector<int> ids;
  // ID is not among the grid's columns, so it is asked of the model by field name.
  for (int row : rows) ids.push_back(ibgMain->Model()->Value(row, "ID").AsInteger());
  return ids;
}

void TfrmRase::SetRecCount() {
  TIB_Query& q = fModule->qMain();
  const int count = q.Active() ? q.RecordCount() : 0;
  lRecCount->setText(QString::fromStdString(FormatProgress(count == 0 ? 0 : q.RecNo(), count)));
  const int activ = fModule->IsActiv();
  // An active row shows only "Inactivare" and an inactive one only "Reactivare"; with no row the
  // answer is -1 and both stay visible. The current row decides, even when several are selected.
  bbtnInactivare->setVisible(activ != 0);
  bbtnReactivare->setVisible(activ != 1);
  for (auto& [field, label] : fDetailValues) {
    // An empty list, or a field the query lacks, blanks the label, so no value of an earlier row
    // remains.
    TIB_Column* column = count > 0 ? q.FindField(field) : nullptr;
    label->setText(column ? DisplayText(column->AsVariant(), column->DataType()) : QString());
  }
}

bool TfrmRase::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == ibgMain->View() && aEvent->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape) {
    ibgMain->View()->clearSelection();
    // Consumes the key, so Escape in the grid only clears the selection and the view does not
    // process it further.
    return true;
  }
  return TfrmMasterBovaris::eventFilter(aWatched, aEvent);
}

// Describes the dialog that "Modifica" opens; dialogClass has to match the name passed to
// ModalOpeners there. Only the group and the importance can be changed, the other four fields
// being read-only.
TDialogDef RaseModifyDef() {
  TDialogDef d;
  d.dialogClass = "TfrmRaseModify";
  d.table = "RASE";
  d.editOnly = true;
  TDialogFieldDef cod{"ibedCod", "Cod", "COD_RASA"};
  cod.readOnly = true;
  cod.requiredText = "Introduceti codul!";
  TDialogFieldDef denumire{"ibedDenumire", "Denumire Rasa", "DENUMIRE"};
  denumire.readOnly = true;
  denumire.requiredText = "Introduceti Denumirea!";
  TDialogFieldDef simbol{"ibedSimbol", "Simbol", "SIMBOL_RASA"};
  simbol.readOnly = true;
  simbol.requiredText = "Introduceti Simbolul Rasei!";
  TDialogFieldDef tulpina{"ibedTulpina", "Tulpina", "TULPINA"};
  tulpina.readOnly = true;
  TDialogFieldDef grup{"ibedGrupRasa", "Grup Rasa", "GRUP_RASA"};
  TDialogFieldDef importanta{"ibedImportanta", "Importanta", "ORDERINDEX"};
  d.fields = {cod, denumire, simbol, tulpina, grup, importanta};
  // Refers to fields by their control names, so renaming one means changing it here too. The order
  // differs from that of the fields: name first, then code, then symbol.
  d.checkOrder = {"ibedDenumire", "ibedCod", "ibedSimbol"};
  return d;
}

// Disables the controls of the four read-only fields as well, so they cannot take the focus. The
// names must be those given in RaseModifyDef.
TfrmRaseModify::TfrmRaseModify(QWidget* aParent) : TfrmNomenclatureModify(RaseModifyDef(), 0, aParent) {
  for (const char* name : {"ibedCod", "ibedDenumire", "ibedSimbol", "ibedTulpina"})
    Control(name)->setEnabled(false);
}

}  // namespace bovaris
