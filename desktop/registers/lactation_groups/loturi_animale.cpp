/*
 * Shows the animal groups with the conditions and animals of the current one, and edits groups and
 * conditions in dialogs. Moving in the group query, or reopening it, makes the data module reopen
 * the two dependent queries and then call the window back to update its labels and the conditions
 * panel. Each dialog loads its row through its own query and local transaction, and after an
 * accepted dialog or a deletion the window calls OpenRefresh to read the result. A condition is
 * one row plus separately stored values, and its type decides which value panels are shown, loaded
 * and saved.
 */
#include "desktop/registers/lactation_groups/loturi_animale.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "core/text/core_functions.h"
#include "core/text/types.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/events/lot_conditions.h"
#include "desktop/registers/lactation_groups/groups_common.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

namespace {

// Operator codes in the order the combo lists them, so a position is not a code: position 1 holds
// code 4, and code 2 sits at position 2.
constexpr int kOperatorCodes[] = {1, 4, 2, 5, 3};

// The stored category is the index here plus 1, so "Vaca" is 1 and "Mascul" is 4; reordering the
// list would change the meaning of saved conditions.
const char* const kCategorii[] = {"Vaca", "Vitea Dezvoltare", "Vitea Gestatie", "Mascul"};

// The default covers a closed query, one at its end, an absent field and a NULL, so callers can
// ask for a current ID without checking the query first.
int IntegerOr(TIB_Query& aQuery, const char* aField, int aDefault) {
  if (!aQuery.Active() || aQuery.Eof()) return aDefault;
  TIB_Column* column = aQuery.FindField(aField);
  return column && !column->IsNull() ? column->AsInteger() : aDefault;
}

QToolButton* Button(const QString& aText, QWidget* aParent) {
  auto* button = new QToolButton(aParent);
  button->setText(aText);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumWidth(28);
  return button;
}

// A combo item with its value; the combo's current value (0 when none).
int ComboValue(const QComboBox* aCombo) {
  return aCombo->currentIndex() < 0 ? 0 : aCombo->currentData().toInt();
}

// findData returns -1 for a value that isn't listed, which clears the selection; a type of 0
// therefore shows as an empty combo.
void SelectComboValue(QComboBox* aCombo, int aValue) { aCombo->setCurrentIndex(aCombo->findData(aValue)); }

}  // namespace

// Positions outside 0 to 4, including the -1 of a combo without a selection, give 0, which is no
// operator code.
int OperatorCodeByPosition(int aPosition) {
  return aPosition >= 0 && aPosition < 5 ? kOperatorCodes[aPosition] : 0;
}

int PositionByOperatorCode(int aCode) {
  for (int i = 0; i < 5; ++i)
    if (kOperatorCodes[i] == aCode) return i;
  return -1;
}

std::string AnimaleAsociateCaption(int aCount) { return "Animale Asociate (" + std::to_string(aCount) + ")"; }

// ---- TdmLoturiAnimale ---------------------------------------------------------

TdmLoturiAnimale::TdmLoturiAnimale() : trRead(&dmMain->dbSource()) {
  // One read-only transaction serves all three queries. Read committed lets it see what the
  // dialogs have committed even when it stays open across a plain refresh.
  trRead.SetIsolation(tiCommitted);
  trRead.SetReadOnly(true);
  for (TIB_Query* q : {&qMain, &qGetConditions, &qGetAnimaleAsociate}) {
    q->SetIB_Connection(&dmMain->dbSource());
    q->SetIB_Transaction(&trRead);
  }
  qMain.SQL().SetText("SELECT ID, TYPEOF, NUME FROM LOTURI_ANIMALE ORDER BY TYPEOF, NUME");
  qMain.AddCalculatedField("TYPEOF_STRING", ftString, 40);
  qMain.OnCalcFields = [](TNativeDataSet& aRow) {
    aRow.FieldByName("TYPEOF_STRING").SetAsString(GetTypeOfLotString(aRow.FieldByName("TYPEOF").AsInteger()));
  };
  qGetConditions.SQL().SetText(
      "SELECT C.ID, C.IDLOT, C.TYPEOF, GLACV.IDCONDITION, GLACV.CONDITIONS_VALUES FROM LA_CONDITIONS C\r\n"
      "LEFT JOIN GET_LACV_BY_IDCONDITION(C.ID) GLACV on GLACV.IDCONDITION = C.ID\r\n"
      "WHERE C.IDLOT = :AIDLOT");
  qGetConditions.AddCalculatedField("FULL_INFO", ftString, 200);
  qGetConditions.OnCalcFields = [](TNativeDataSet& aRow) {
    std::string text;
    // The text is computed inside a row callback, so an exception let through here would reach
    // whatever is reading the row; instead the condition stays listed with an empty description.
    try {
      text = GetLotConditionString(aRow.FieldByName("TYPEOF").AsInteger(),
                                   aRow.FieldByName("CONDITIONS_VALUES").AsString());
    } catch (const std::exception&) {
      // A stored value that is not a number describes nothing.
    }
    aRow.FieldByName("FULL_INFO").SetAsString(text);
  };
  qGetAnimaleAsociate.AddCalculatedField("FULLCOD", ftString, 120);
  qGetAnimaleAsociate.OnCalcFields = [](TNativeDataSet& aRow) {
    aRow.FieldByName("FULLCOD").SetAsString(GetFullCodAnimal(aRow));
  };
  // Both opening the group query and moving in it change the current group, so either event
  // reloads the conditions and animals.
  fListener = qMain.AddListener([this](TDataEvent e) {
    if (e == TDataEvent::Scrolled || e == TDataEvent::Opened) AfterScroll();
  });
}

// The listener goes first so that closing the queries can't trigger another reload, and the
// transaction is committed only once its three queries are closed.
TdmLoturiAnimale::~TdmLoturiAnimale() {
  qMain.RemoveListener(fListener);
  for (TIB_Query* q : {&qGetAnimaleAsociate, &qGetConditions, &qMain}) q->Close();
  if (trRead.Active()) trRead.Commit();
}

// Reloads both dependent queries for the current group, then tells the window. The flag blocks
// re-entry and is cleared on an exception too, since a flag left set would stop all later reloads.
// OnGroupChanged comes last because its receiver reads the count of the reopened animals query.
void TdmLoturiAnimale::AfterScroll() {
  if (fReloading) return;
  fReloading = true;
  try {
    OpenRefreshConditions();
    OpenRefreshAnimaleAsociate();
  } catch (...) {
    fReloading = false;
    throw;
  }
  fReloading = false;
  if (OnGroupChanged) OnGroupChanged();
}

// Reads the groups again, and moves to aIDLOCATE when it is above 0. A forced call also closes the
// query and ends the read transaction; otherwise an open query is refreshed in place. The flag
// mutes the events raised by opening and locating, so the dependent queries are reloaded once, by
// the AfterScroll at the end, and not for each intermediate row.
void TdmLoturiAnimale::OpenRefresh(bool aForceOpen, int aIDLOCATE) {
  fReloading = true;
  try {
    if (aForceOpen || !qMain.Active()) {
      qMain.Close();
      if (trRead.Active()) trRead.Commit();
      qMain.Open();
    } else {
      qMain.Refresh();
    }
    if (aIDLOCATE > 0) qMain.Locate("ID", TVariant(aIDLOCATE), {});
  } catch (...) {
    fReloading = false;
    throw;
  }
  fReloading = false;
  AfterScroll();
}

void TdmLoturiAnimale::OpenRefreshConditions() {
  qGetConditions.Close();
  // Without a current group GetID gives -1, and the query is still opened with that value, so the
  // previous group's conditions don't stay on screen.
  qGetConditions.ParamByName("AIDLOT").SetAsInteger(GetID());
  qGetConditions.Open();
}

void TdmLoturiAnimale::OpenRefreshAnimaleAsociate() {
  if (!qMain.Active()) return;
  qGetAnimaleAsociate.Close();
  // The statement itself is built for the group, not just a parameter, so the query is closed and
  // given new text each time. The FULLCOD field added in the constructor serves every such
  // statement.
  qGetAnimaleAsociate.SQL().SetText(GetSQLAnimaleByLot(trRead, GetID(), false, true));
  qGetAnimaleAsociate.Open();
}

// The ID getters return -1 when there is no current row, which is why callers test for an ID above
// 0.
int TdmLoturiAnimale::GetID() { return IntegerOr(qMain, "ID", -1); }
int TdmLoturiAnimale::GetIDANIMAL_ASOCIAT() { return IntegerOr(qGetAnimaleAsociate, "ID", -1); }
int TdmLoturiAnimale::GetIDCONDITION() { return IntegerOr(qGetConditions, "ID", -1); }
// Type 3 is the kind whose animals are selected by conditions; with no current group the type
// reads as 0 and the answer is false.
bool TdmLoturiAnimale::IsLotDinamic() { return IntegerOr(qMain, "TYPEOF", 0) == 3; }

int TdmLoturiAnimale::AnimaleAsociateCount() {
  return qGetAnimaleAsociate.Active() ? qGetAnimaleAsociate.RecordCount() : 0;
}

// ---- TfrmLoturiAnimaleModify --------------------------------------------------

TfrmLoturiAnimaleModify::TfrmLoturiAnimaleModify(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("frmLoturiAnimaleModify"));
  edNume = new TDBEdit(pClient);
  edNume->setObjectName(QStringLiteral("edNume"));
  edNume->setMaxLength(30);
  edNume->SetDataSource(dsLocal);
  edNume->SetDataField("NUME");
  cbTypeOf = new QComboBox(pClient);
  cbTypeOf->setObjectName(QStringLiteral("cbTypeOf"));
  // Each item carries its type number as data, so the combo's value can be stored in TYPEOF
  // directly, whatever the item's position.
  for (int kind = 1; kind <= 3; ++kind)
    cbTypeOf->addItem(QString::fromStdString(GetTypeOfLotString(kind)), kind);
  cbTypeOf->setCurrentIndex(-1);
  // The activated signal fires only for a choice made by the user, so setting the combo from the
  // row in ShowTypeOf doesn't write back into the row.
  connect(cbTypeOf, &QComboBox::activated, this, &TfrmLoturiAnimaleModify::TypeOfChosen);
  ClientForm()->addRow(QStringLiteral("Denumire"), edNume);
  ClientForm()->addRow(QStringLiteral("Tip Lot"), cbTypeOf);
  resize(380, 150);
}

// Opens the row for editing, or starts a new one. An edit whose ID finds no row also becomes an
// insert, and fInternalState is changed to match because the type combo below depends on it. A
// type preset in fTYPEOF is applied to new rows only.
void TfrmLoturiAnimaleModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.Close();
  qLocal.SQL().SetText("SELECT * FROM LOTURI_ANIMALE WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.GeneratorLinks().SetText("ID=LOTURI_ANIMALE_GEN");
  qLocal.Open();
  if (fInternalState == dssEdit && !qLocal.Eof()) {
    qLocal.Edit();
  } else {
    fInternalState = dssInsert;
    qLocal.Insert();
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    if (fTYPEOF > 0) qLocal.FieldByName("TYPEOF").SetAsInteger(fTYPEOF);
  }
  ShowTypeOf();
  // The type can be picked only while the group is new; an existing group keeps the one it was
  // stored with.
  cbTypeOf->setEnabled(fInternalState == dssInsert);
}

void TfrmLoturiAnimaleModify::SetupInsert(int aTYPEOF) {
  // The type has to be set before Setup, which copies it into the new row; 0 or less leaves the
  // choice to the user.
  fTYPEOF = aTYPEOF;
  Setup(dssInsert, -1);
}

void TfrmLoturiAnimaleModify::ShowTypeOf() {
  const TIB_Column& typeOf = qLocal.FieldByName("TYPEOF");
  // A NULL type is passed on as 0, which no item carries, so a new group starts with nothing
  // selected.
  SelectComboValue(cbTypeOf, typeOf.IsNull() ? 0 : typeOf.AsInteger());
}

void TfrmLoturiAnimaleModify::TypeOfChosen(int /*aIndex*/) {
  if (!dsLocal->EnsureEditing()) return;
  qLocal.FieldByName("TYPEOF").SetAsInteger(ComboValue(cbTypeOf));
}

// Stops at the first problem, warns and puts the focus on the control concerned. A name made only
// of blanks counts as missing, and so does a type that is NULL or below 1.
bool TfrmLoturiAnimaleModify::Validate() {
  if (Trim(qLocal.FieldByName("NUME").AsString()).empty()) {
    ShowWarningMessage(kIntroduceDenumirea);
    edNume->setFocus();
    return false;
  }
  const TIB_Column& typeOf = qLocal.FieldByName("TYPEOF");
  if (typeOf.IsNull() || typeOf.AsInteger() < 1) {
    ShowWarningMessage(kSelectatiTipulDeLot);
    cbTypeOf->setFocus();
    return false;
  }
  return true;
}

bool TfrmLoturiAnimaleModify::Save() {
  return SavePosted();
}

// ---- TPanelUtilityManager -----------------------------------------------------

void TPanelUtilityManager::Setup(QWidget* aMasterPanel) {
  // Starts a new arrangement: the list of panels is emptied along with the change of master, so
  // names from an earlier use don't carry over.
  fMasterPanel = aMasterPanel;
  fInternalLIST.clear();
}

void TPanelUtilityManager::AddPanel(QWidget* aWorkPanel) {
  if (!aWorkPanel) return;
  // Panels are remembered by object name and not by pointer, so each needs a distinct name set
  // beforehand; a null panel or a repeated name is ignored.
  const std::string name = aWorkPanel->objectName().toStdString();
  for (const std::string& listed : fInternalLIST)
    if (listed == name) return;
  fInternalLIST.push_back(name);
}

// Hides every direct frame of the master, then shows the listed ones in the order they were added.
// The height starts at 1 and grows by each panel's size hint plus 1, so two panels of 24 give 1 +
// 25 + 25 = 51. Without a master it returns 1.
int TPanelUtilityManager::OrderPanels() {
  fMASTER_HEIGHT = 1;
  if (!fMasterPanel) return fMASTER_HEIGHT;
  auto* layout = qobject_cast<QVBoxLayout*>(fMasterPanel->layout());
  const auto children = fMasterPanel->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
  for (QFrame* child : children) {
    child->hide();
    if (layout) layout->removeWidget(child);
  }
  for (const std::string& name : fInternalLIST) {
    for (QFrame* child : children) {
      if (child->objectName().toStdString() != name) continue;
      // The last layout item is the stretch added by the condition dialog, so inserting at count -
      // 1 keeps the panels above it: the first goes to index 0, the second to index 1.
      if (layout) layout->insertWidget(layout->count() - 1, child);
      child->show();
      fMASTER_HEIGHT += child->sizeHint().height() + 1;
    }
  }
  return fMASTER_HEIGHT;
}

// A single manager is shared by all callers, so each must call Setup with its own master before
// adding panels.
TPanelUtilityManager& PanelUtilityManager() {
  static TPanelUtilityManager manager;
  return manager;
}

// ---- TfrmLA_ConditionModify ---------------------------------------------------

namespace {

// Wraps a control with its caption in a named, initially hidden frame. The control is created
// without a parent and is handed to the frame here, which then owns and deletes it.
QFrame* ValuePanel(const char* aName, const QString& aCaption, QWidget* aControl, QWidget* aParent) {
  auto* panel = new QFrame(aParent);
  panel->setObjectName(QString::fromLatin1(aName));
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(aCaption, panel);
  label->setMinimumWidth(90);
  layout->addWidget(label);
  aControl->setParent(panel);
  layout->addWidget(aControl, 1);
  panel->hide();
  return panel;
}

}  // namespace

TfrmLA_ConditionModify::TfrmLA_ConditionModify(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("frmLA_ConditionModify"));
  cbTypeOf = new QComboBox(pClient);
  cbTypeOf->setObjectName(QStringLiteral("cbTypeOf"));
  cbTypeOf->addItem(QStringLiteral("Varsta in zile"), kConditionVarsta);
  cbTypeOf->addItem(QStringLiteral("Tip Animal"), kConditionTipAnimal);
  cbTypeOf->setCurrentIndex(-1);
  connect(cbTypeOf, &QComboBox::activated, this, &TfrmLA_ConditionModify::TypeOfChosen);
  ClientForm()->addRow(QStringLiteral("Tip Conditie"), cbTypeOf);

  pValues = new QWidget(pClient);
  pValues->setObjectName(QStringLiteral("pValues"));
  auto* valuesLayout = new QVBoxLayout(pValues);
  valuesLayout->setContentsMargins(0, 0, 0, 0);
  // This stretch must stay the last item of the layout, because OrderPanels inserts the panels
  // just before it.
  valuesLayout->addStretch(1);
  cbOperator = new QComboBox();
  cbOperator->setObjectName(QStringLiteral("cbOperator"));
  // Filled straight from kOperatorCodes, so a combo position can be turned into a code and back by
  // the two conversion functions.
  for (int code : kOperatorCodes)
    cbOperator->addItem(QString::fromStdString(GetItemOperatorString(code)), code);
  cbOperator->setCurrentIndex(0);
  seValue = new QSpinBox();
  seValue->setObjectName(QStringLiteral("seValue"));
  seValue->setRange(0, 100000);
  seValue->setSuffix(QStringLiteral(" zile"));
  cbAnimaleTYPEOF = new QComboBox();
  cbAnimaleTYPEOF->setObjectName(QStringLiteral("cbAnimaleTYPEOF"));
  for (int i = 0; i < 4; ++i) cbAnimaleTYPEOF->addItem(QString::fromUtf8(kCategorii[i]), i + 1);
  cbAnimaleTYPEOF->setCurrentIndex(0);
  pITEM_OPERATOR = ValuePanel("pITEM_OPERATOR", QStringLiteral("Operator"), cbOperator, pValues);
  pVALUE_INTEGER = ValuePanel("pVALUE_INTEGER", QStringLiteral("Valoare"), seValue, pValues);
  pAnimaleTYPEOF = ValuePanel("pAnimaleTYPEOF", QStringLiteral("Categoria"), cbAnimaleTYPEOF, pValues);
  ClientForm()->addRow(pValues);
  PanelUtilityManager().Setup(pValues);
  setMinimumWidth(360);
  resize(380, 120);
}

// Read from the row and not from the combo; it gives 0 while the type is NULL or the field isn't
// there. The cast is needed because the lookup is called from a const method.
int TfrmLA_ConditionModify::CONDITION_TYPEOF() const {
  const TIB_Column* typeOf = const_cast<TIB_Query&>(qLocal).FindField("TYPEOF");
  return typeOf && !typeOf->IsNull() ? typeOf->AsInteger() : 0;
}
void TfrmLA_ConditionModify::SetCONDITION_TYPEOF(int aValue) {
  if (!dsLocal->EnsureEditing()) return;
  qLocal.FieldByName("TYPEOF").SetAsInteger(aValue);
}
int TfrmLA_ConditionModify::ITEM_OPERATOR() const {
  return OperatorCodeByPosition(cbOperator->currentIndex());
}
void TfrmLA_ConditionModify::SetITEM_OPERATOR(int aCode) {
  // A code that isn't in the table gives position -1, and the combo then keeps its current
  // operator.
  const int position = PositionByOperatorCode(aCode);
  if (position >= 0) cbOperator->setCurrentIndex(position);
}
int TfrmLA_ConditionModify::VALUE_INTEGER() const { return seValue->value(); }
void TfrmLA_ConditionModify::SetVALUE_INTEGER(int aValue) { seValue->setValue(aValue); }
int TfrmLA_ConditionModify::ANIMALE_TYPEOF() const { return cbAnimaleTYPEOF->currentIndex() + 1; }
// Values outside 1 to 4 are ignored, so the selection already there stays.
void TfrmLA_ConditionModify::SetANIMALE_TYPEOF(int aValue) {
  if (aValue >= 1 && aValue <= 4) cbAnimaleTYPEOF->setCurrentIndex(aValue - 1);
}

// Picks the value panels by the type in the row: operator and days for an age condition, the
// category for an animal type, none otherwise. Which panels end up hidden also steers Setup and
// Save, so a new condition type needs its panels added here.
void TfrmLA_ConditionModify::LayoutPanels() {
  TPanelUtilityManager& manager = PanelUtilityManager();
  manager.Setup(pValues);
  switch (CONDITION_TYPEOF()) {
    case kConditionVarsta:
      manager.AddPanel(pITEM_OPERATOR);
      manager.AddPanel(pVALUE_INTEGER);
      break;
    case kConditionTipAnimal:
      manager.AddPanel(pAnimaleTYPEOF);
      break;
    default:
      break;
  }
  manager.OrderPanels();
  adjustSize();
}

void TfrmLA_ConditionModify::TypeOfChosen(int /*aIndex*/) {
  // The type has to reach the row first, since LayoutPanels reads it from there.
  SetCONDITION_TYPEOF(ComboValue(cbTypeOf));
  LayoutPanels();
}

void TfrmLA_ConditionModify::Setup(int aTypeOf, int aID) {
  // A new condition must belong to a group, so fIDLOT has to be set before an insert; the check
  // comes before any transaction or query is touched.
  if (aTypeOf == dssInsert && fIDLOT <= 0) throw eNorvaBusinessException(kInvalidLot);
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.Close();
  qLocal.SQL().SetText("SELECT * FROM LA_CONDITIONS WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.GeneratorLinks().SetText("ID=LA_CONDITIONS_GEN");
  qLocal.Open();
  if (fInternalState == dssEdit && !qLocal.Eof()) {
    qLocal.Edit();
  } else {
    // An edit whose row no longer exists lands here as well and becomes a new condition of fIDLOT,
    // so the opener sets that field for edits too.
    fInternalState = dssInsert;
    qLocal.Insert();
    qLocal.FieldByName("IDLOT").SetAsInteger(fIDLOT);
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  }
  SelectComboValue(cbTypeOf, CONDITION_TYPEOF());
  // The panels must be arranged before the values are loaded, because only the shown ones are read
  // below.
  LayoutPanels();
  if (fInternalState == dssEdit) {
    const int id = qLocal.FieldByName("ID").AsInteger();
    // isHidden tells whether a panel was itself hidden. isVisible wouldn't do, as it is false for
    // every panel until the dialog is on screen.
    if (!pITEM_OPERATOR->isHidden()) SetITEM_OPERATOR(GetConditionValueInteger(ibtLocal, id, kValueOperator));
    if (!pVALUE_INTEGER->isHidden()) SetVALUE_INTEGER(GetConditionValueInteger(ibtLocal, id, kValueZile));
    if (!pAnimaleTYPEOF->isHidden())
      SetANIMALE_TYPEOF(GetConditionValueInteger(ibtLocal, id, kValueTipAnimal));
  }
}

void TfrmLA_ConditionModify::SetupInsert(int aIDLOT) {
  fIDLOT = aIDLOT;
  Setup(dssInsert, -1);
}

// Posts the condition row, then stores the values of the shown panels under its ID, and commits
// them together. For an age condition with the second operator and 365 days, that writes code 4
// and 365. It returns true or throws; a failure is logged and passed on before anything is
// committed.
bool TfrmLA_ConditionModify::Save() {
  try {
    if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Post();
    // Read after Post so that the ID is that of the posted row; the values are keyed by it and the
    // opener can get it as the result.
    const int id = qLocal.FieldByName("ID").AsInteger();
    fResultID = id;
    if (!pITEM_OPERATOR->isHidden()) SetConditionValueInteger(ibtLocal, id, kValueOperator, ITEM_OPERATOR());
    if (!pVALUE_INTEGER->isHidden()) SetConditionValueInteger(ibtLocal, id, kValueZile, VALUE_INTEGER());
    if (!pAnimaleTYPEOF->isHidden())
      SetConditionValueInteger(ibtLocal, id, kValueTipAnimal, ANIMALE_TYPEOF());
    ibtLocal.CommitRetaining();
  } catch (const std::exception& e) {
    if (IMessageBoxes* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
    throw;
  }
  return true;
}

// ---- TfrmLoturiAnimale --------------------------------------------------------

TfrmLoturiAnimale::TfrmLoturiAnimale() : TfrmMasterBovaris("TfrmLoturiAnimale") {
  setObjectName(QStringLiteral("frmLoturiAnimale"));
  setWindowTitle(QStringLiteral("Loturi Animale"));
  // The data module comes first because the three sources are built on its queries.
  dm = std::make_unique<TdmLoturiAnimale>();
  dsMain = new TDataSource(&dm->qMain, this);
  dsConditions = new TDataSource(&dm->qGetConditions, this);
  dsAnimale = new TDataSource(&dm->qGetAnimaleAsociate, this);

  auto* root = new QHBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  root->addWidget(splitter);

  // The groups.
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  ibgMain = new TDBGrid(dsMain, left);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  // Automatic columns are off so that the grid shows just the two added below; ID and the numeric
  // TYPEOF stay out of sight.
  ibgMain->Model()->SetAutoColumns(false);
  ibgMain->Model()->AddColumn(Column("TYPEOF_STRING", QStringLiteral("Tip Lot"), 130));
  ibgMain->Model()->AddColumn(Column("NUME", QStringLiteral("Nume"), 180));
  SetupReadOnlyGridView(ibgMain);
  ibgMain->View()->setColumnWidth(0, 150);
  ibgMain->View()->horizontalHeader()->setStretchLastSection(true);
  leftLayout->addWidget(ibgMain, 1);
  auto* buttons = new QHBoxLayout();
  sbtnAdauga = Button(QStringLiteral("Adauga"), left);
  sbtnModifica = Button(QStringLiteral("Modifica"), left);
  sbtnSterge = Button(QStringLiteral("Sterge"), left);
  lRecCount = new QLabel(left);
  for (QWidget* w : {static_cast<QWidget*>(sbtnAdauga), static_cast<QWidget*>(sbtnModifica),
                     static_cast<QWidget*>(sbtnSterge)})
    buttons->addWidget(w);
  buttons->addStretch(1);
  buttons->addWidget(lRecCount);
  leftLayout->addLayout(buttons);

  // The current group: its name, kind, conditions and animals.
  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  auto* form = new QFormLayout();
  lDenumire = new QLabel(right);
  lTipLot = new QLabel(right);
  form->addRow(QStringLiteral("Denumire"), lDenumire);
  form->addRow(QStringLiteral("Tip Lot"), lTipLot);
  rightLayout->addLayout(form);

  pConditions = new QFrame(right);
  pConditions->setObjectName(QStringLiteral("pConditions"));
  pConditions->setFrameShape(QFrame::StyledPanel);
  auto* condLayout = new QVBoxLayout(pConditions);
  auto* condHeader = new QHBoxLayout();
  condHeader->addWidget(new QLabel(QStringLiteral(" conditii de selectie (animale active)"), pConditions), 1);
  sbtnAddCondition = Button(QStringLiteral("+"), pConditions);
  sbtnEditCondition = Button(QStringLiteral("-"), pConditions);
  sbtnDeleteCondition = Button(QStringLiteral("X"), pConditions);
  condHeader->addWidget(sbtnAddCondition);
  condHeader->addWidget(sbtnEditCondition);
  condHeader->addWidget(sbtnDeleteCondition);
  condLayout->addLayout(condHeader);
  ibgConditions = new TDBGrid(dsConditions, pConditions);
  ibgConditions->setObjectName(QStringLiteral("ibgConditions"));
  ibgConditions->Model()->SetAutoColumns(false);
  ibgConditions->Model()->AddColumn(Column("FULL_INFO", QStringLiteral("Conditie"), 320));
  SetupReadOnlyGridView(ibgConditions);
  ibgConditions->View()->horizontalHeader()->setStretchLastSection(true);
  condLayout->addWidget(ibgConditions);
  rightLayout->addWidget(pConditions);

  lAnimaleAsociate = new QLabel(QString::fromStdString(AnimaleAsociateCaption(0)), right);
  rightLayout->addWidget(lAnimaleAsociate);
  ibgAnimale = new TDBGrid(dsAnimale, right);
  ibgAnimale->setObjectName(QStringLiteral("ibgAnimale"));
  ibgAnimale->Model()->SetAutoColumns(false);
  ibgAnimale->Model()->AddColumn(Column("FULLCOD", QStringLiteral("Identificare"), 320));
  SetupReadOnlyGridView(ibgAnimale);
  ibgAnimale->View()->horizontalHeader()->setStretchLastSection(true);
  rightLayout->addWidget(ibgAnimale, 1);
  splitter->setStretchFactor(1, 1);

  connect(sbtnAdauga, &QToolButton::clicked, this, &TfrmLoturiAnimale::sbtnAdaugaClick);
  connect(sbtnModifica, &QToolButton::clicked, this, &TfrmLoturiAnimale::sbtnModificaClick);
  connect(sbtnSterge, &QToolButton::clicked, this, &TfrmLoturiAnimale::sbtnStergeClick);
  connect(sbtnAddCondition, &QToolButton::clicked, this, &TfrmLoturiAnimale::sbtnAddConditionClick);
  connect(sbtnEditCondition, &QToolButton::clicked, this, &TfrmLoturiAnimale::sbtnEditConditionClick);
  connect(sbtnDeleteCondition, &QToolButton::clicked, this, &TfrmLoturiAnimale::sbtnDeleteConditionClick);
  // A double click calls the handler directly, even while the button is disabled, so the handler
  // has to check the button's state itself.
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, &TfrmLoturiAnimale::sbtnModificaClick);
  connect(ibgAnimale->View(), &QAbstractItemView::doubleClicked, this, &TfrmLoturiAnimale::AnimalDoubleClick);
  // Runs after the conditions and animals have been reloaded, so the labels and counts match the
  // group now current.
  dm->OnGroupChanged = [this] {
    SetRecCount();
    SetInterface();
  };
  resize(900, 520);
}

TfrmLoturiAnimale::~TfrmLoturiAnimale() {
  // The callback holds a pointer to this window and the data module outlives this body, so it is
  // cut before the widgets it writes to are deleted.
  dm->OnGroupChanged = nullptr;
  // The sources go before the queries they watch.
  delete ibgMain;
  delete ibgConditions;
  delete ibgAnimale;
  // The grids are gone by now, so no view is left on a source when it goes. Deleting a child also
  // removes it from its Qt parent, which therefore won't delete it again.
  delete dsMain;
  delete dsConditions;
  delete dsAnimale;
}

void TfrmLoturiAnimale::Setup() {
  TfrmMasterBovaris::Setup();
  dm->OpenRefresh(true, -1);
}

// The button states set here are also what the click handlers test. Adding a condition counts as
// editing the group and follows canEdit, while removing one follows canDelete.
void TfrmLoturiAnimale::HideNoRightPages() {
  const TGroupRights rights = CurrentGroupRights();
  sbtnAdauga->setEnabled(rights.canAdd);
  sbtnModifica->setEnabled(rights.canEdit);
  sbtnSterge->setEnabled(rights.canDelete);
  sbtnAddCondition->setEnabled(rights.canEdit);
  sbtnEditCondition->setEnabled(rights.canEdit);
  sbtnDeleteCondition->setEnabled(rights.canDelete);
}

void TfrmLoturiAnimale::Refresh() { dm->OpenRefresh(false, -1); }

void TfrmLoturiAnimale::SetRecCount() {
  const int total = dm->qMain.Active() ? dm->qMain.RecordCount() : 0;
  // An empty or closed list shows position 0 of 0, without asking the query for a row number.
  const int position = total > 0 ? dm->qMain.RecNo() : 0;
  lRecCount->setText(QString::fromStdString(FormatProgress(position, total)));
  lAnimaleAsociate->setText(QString::fromStdString(AnimaleAsociateCaption(dm->AnimaleAsociateCount())));
  // With no current group the labels are cleared, and the fields aren't read at all.
  const bool any = dm->GetID() > 0;
  lDenumire->setText(any ? QString::fromStdString(dm->qMain.FieldByName("NUME").AsString()) : QString());
  lTipLot->setText(any ? QString::fromStdString(dm->qMain.FieldByName("TYPEOF_STRING").AsString())
                       : QString());
}

void TfrmLoturiAnimale::SetInterface() { pConditions->setVisible(dm->IsLotDinamic()); }

void TfrmLoturiAnimale::sbtnAdaugaClick() {
  if (!sbtnAdauga->isEnabled()) return;
  TfrmLoturiAnimaleModify dialog(this);
  dialog.Setup(dssInsert, -1);
  // The new group's ID is passed on so that the reopened list lands on it.
  if (RunGroupDialog(dialog) == QDialog::Accepted) dm->OpenRefresh(true, dialog.GetResultID());
}

void TfrmLoturiAnimale::sbtnModificaClick() {
  if (!sbtnModifica->isEnabled()) return;
  const int id = dm->GetID();
  if (id <= 0) {
    ShowWarningMessage(kNuEsteSelectataNiciO);
    return;
  }
  TfrmLoturiAnimaleModify dialog(this);
  dialog.Setup(dssEdit, id);
  if (RunGroupDialog(dialog) == QDialog::Accepted) dm->OpenRefresh(true, id);
}

void TfrmLoturiAnimale::sbtnStergeClick() {
  if (!sbtnSterge->isEnabled()) return;
  const int id = dm->GetID();
  if (id <= 0) {
    ShowWarningMessage(kNuEsteSelectataNiciO);
    return;
  }
  if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return;
  DmDeletes().DeleteRecord("LOTURI_ANIMALE", id);
  // The deleted group can't be located again, so -1 leaves the position to the reopened query.
  dm->OpenRefresh(true, -1);
}

void TfrmLoturiAnimale::sbtnAddConditionClick() {
  if (!sbtnAddCondition->isEnabled()) return;
  const int id = dm->GetID();
  if (id <= 0) {
    ShowWarningMessage(kNuEsteSelectataNiciO);
    return;
  }
  TfrmLA_ConditionModify dialog(this);
  dialog.SetupInsert(id);
  // The list of groups hasn't changed, so a plain refresh is enough; it still ends in AfterScroll,
  // which reloads the conditions and the animals they select.
  if (RunGroupDialog(dialog) == QDialog::Accepted) dm->OpenRefresh(false, -1);
}

void TfrmLoturiAnimale::sbtnEditConditionClick() {
  if (!sbtnEditCondition->isEnabled()) return;
  // This is the current row of the conditions grid, not the group; the group's ID is handed over
  // separately below.
  const int id = dm->GetIDCONDITION();
  if (id <= 0) {
    ShowWarningMessage(kNuEsteSelectataNiciO);
    return;
  }
  TfrmLA_ConditionModify dialog(this);
  dialog.fIDLOT = dm->GetID();
  dialog.Setup(dssEdit, id);
  if (RunGroupDialog(dialog) == QDialog::Accepted) dm->OpenRefresh(false, -1);
}

void TfrmLoturiAnimale::sbtnDeleteConditionClick() {
  if (!sbtnDeleteCondition->isEnabled()) return;
  const int id = dm->GetIDCONDITION();
  if (id <= 0) {
    ShowWarningMessage(kNuEsteSelectataNiciO);
    return;
  }
  if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return;
  DmDeletes().DeleteRecord("LA_CONDITIONS", id);
  // Removing a condition can change which animals belong to the group, and the refresh rebuilds
  // that list too.
  dm->OpenRefresh(false, -1);
}

void TfrmLoturiAnimale::AnimalDoubleClick() {
  const int id = dm->GetIDANIMAL_ASOCIAT();
  if (id <= 0) {
    ShowWarningMessage(kNuEsteSelectataNiciO);
    return;
  }
  TAnimalRecord animal;
  // The record is looked up afresh by ID in the main module's read transaction, and an ID of 0 or
  // less afterwards is taken as not found.
  dmMain->GetAnimalByParam(dmMain->ibtrRead(), 1, animal, std::to_string(id));
  if (animal.ID <= 0) {
    ShowWarningMessage(kNuSaPututIdentifica);
    return;
  }
  // Without a registered navigation the double click ends here with no effect.
  if (IAnimalNavigation* navigation = AnimalNavigation()) navigation->GoToAnimal(animal);
}

}  // namespace bovaris
