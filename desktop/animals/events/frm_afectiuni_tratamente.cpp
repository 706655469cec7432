/*
 * Shows an animal's afflictions, treatments and boosters as a grid or a tree, and runs the
 * commands that add, edit, delete, complete and print them. Either view reduces its selection to
 * one TRecordINFO, which decides the button states and what the commands act on. A command that
 * changes data opens a dialog or works in the update transaction, then goes through
 * OpenRefreshAfectiuni, which rebuilds the tree, reloads the grid's data and sets the buttons
 * again. Both views read queries owned by fData, which also calls back here when its current row
 * changes.
 */
#include "desktop/animals/events/frm_afectiuni_tratamente.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/captions.h"
#include "desktop/animals/events/event_opener.h"
#include "desktop/animals/events/frm_afectiuni_modify.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/events/health_operations.h"
#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

namespace {

// Used both to test whether the report is available and to start it, so the button state and the
// command stay in step.
constexpr int kRaportAfectiune = 92;
constexpr const char* kNuEsteSelectataAfectiune = "Nu este selectata o Afectiune valida!";

// Packs the record into a tree item by position. InfoOf reads the six values back in this same
// order, so a new or moved value must be changed in both functions.
QVariant InfoData(const TRecordINFO& r) {
  return QVariantList{r.aIDAA, r.aIDAATM, r.aIDAATD, r.aID_M, r.aID_T, r.aTYPEOF};
}

// A null item, or one whose stored list does not have six values, gives a default record, so
// callers can pass the tree's current item without checking it.
TRecordINFO InfoOf(const QTreeWidgetItem* aItem) {
  TRecordINFO r;
  if (!aItem) return r;
  const QVariantList v = aItem->data(0, Qt::UserRole).toList();
  if (v.size() != 6) return r;
  r.aIDAA = v[0].toInt();
  r.aIDAATM = v[1].toInt();
  r.aIDAATD = v[2].toInt();
  r.aID_M = v[3].toInt();
  r.aID_T = v[4].toInt();
  r.aTYPEOF = v[5].toInt();
  return r;
}

// Recurses through the nodes, so the tree may have any depth. A null parent makes top-level items;
// the parent item or the tree owns each item created here.
void AddItems(QTreeWidgetItem* aParent, QTreeWidget* aTree, const std::vector<TAfectiuneTreeNode>& aNodes) {
  for (const TAfectiuneTreeNode& n : aNodes) {
    auto* item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(aTree);
    item->setText(0, QString::fromStdString(n.text));
    item->setData(0, Qt::UserRole, InfoData(n.info));
    AddItems(item, aTree, n.children);
  }
}

// Serves both the treatments query and the booster query. IDAA is looked up first because a query
// may lack that column, and the row then carries 0.
TTratamentNodeRow TratamentRow(TIB_Query& q) {
  TTratamentNodeRow r;
  r.ID = q.FieldByName("ID").AsInteger();
  r.IDAA = q.FindField("IDAA") ? q.FieldByName("IDAA").AsInteger() : 0;
  r.IDTRATAMENT = q.FieldByName("IDTRATAMENT").AsInteger();
  r.IDMEDICAMENT = q.FieldByName("IDMEDICAMENT").AsInteger();
  r.TRATAMENT = q.FieldByName("TRATAMENT").AsString();
  return r;
}

}  // namespace

// The tree starts hidden, so the grid is the first view. The buttons are created before any signal
// or callback is connected, because the selection handler uses them.
TfrmAfectiuniTratamente::TfrmAfectiuniTratamente(TdmAnimale& aData, QWidget* aParent)
    : QWidget(aParent), fData(aData) {
  setObjectName(QStringLiteral("frmAfectiuniTratamente"));
  setWindowTitle(QStringLiteral("Afectiuni Tratamente"));
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout();
  // The grid and the memo share this source, so the memo follows the grid's current row.
  auto* source = new TDataSource(&fData.qEventsAfectiuniTratamente, this);
  source->SetReadOnly(true);
  ibgMain = new TDBGrid(source, this);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  SetupReadOnlyGridView(ibgMain);
  left->addWidget(ibgMain, 1);
  tvMain = new QTreeWidget(this);
  tvMain->setObjectName(QStringLiteral("tvMain"));
  tvMain->setHeaderHidden(true);
  tvMain->hide();
  left->addWidget(tvMain, 1);
  left->addWidget(new QLabel(QStringLiteral("  Alte Informatii Afectiune"), this));
  mOtherInfo = new TDBMemo(this);
  mOtherInfo->setObjectName(QStringLiteral("mOtherInfo"));
  mOtherInfo->SetDataSource(source);
  mOtherInfo->SetDataField("OTHER_INFO");
  mOtherInfo->setReadOnly(true);
  mOtherInfo->setMaximumHeight(70);
  left->addWidget(mOtherInfo);
  root->addLayout(left, 1);

  auto* right = new QVBoxLayout();
  // Takes the pointer by reference so that the member itself is filled. The table of actions
  // further down copies these pointers, so it has to come after the last button is created.
  auto button = [&](QPushButton*& aButton, const char* aName, const char* aCaption) {
    aButton = new QPushButton(QString::fromUtf8(aCaption), this);
    aButton->setObjectName(QString::fromUtf8(aName));
    right->addWidget(aButton);
  };
  button(btnAdaugaAfectiune, "btnAdaugaAfectiune", "Adauga Afectiune Noua");
  button(btnAdaugaDataTratament, "btnAdaugaDataTratament", "Adauga Data Tratament");
  button(btnAdaugaTratament, "btnAdaugaTratament", "Adauga Medicament/Tratament");
  button(btnAdaugaRapel, "btnAdaugaRapel", "Adauga Rapel");
  button(btnRapelEfectuat, "btnRapelEfectuat", "Inregistrare Rapel ca Efectuat");
  right->addSpacing(8);
  button(btnModificaAfectiune, "btnModificaAfectiune", "Modifica Afectiune");
  button(btnModificaTratament, "btnModificaTratament", "Modifica Tratament/Medicament");
  button(btnStergeAfectiune, "btnStergeAfectiune", "Sterge Afectiune");
  button(btnStergeTratament, "btnStergeTratament", "Sterge Tratament/Medicament");
  right->addSpacing(8);
  ckArataLoturi = new QCheckBox(QStringLiteral("Arata Loturi pe Raport"), this);
  ckArataLoturi->setObjectName(QStringLiteral("ckArataLoturi"));
  right->addWidget(ckArataLoturi);
  button(btnPrinteazaAfectiune, "btnPrinteazaAfectiune", "Printeaza Afectiune");
  right->addSpacing(8);
  button(btnVizualizare, "btnVizualizare", "Vizualizare Arbore");
  right->addStretch(1);
  root->addLayout(right);

  const std::pair<QPushButton*, void (TfrmAfectiuniTratamente::*)()> actions[] = {
      {btnAdaugaAfectiune, &TfrmAfectiuniTratamente::AdaugaAfectiuneClick},
      {btnAdaugaDataTratament, &TfrmAfectiuniTratamente::AdaugaDataTratamentClick},
      {btnAdaugaTratament, &TfrmAfectiuniTratamente::AdaugaTratamentClick},
      {btnAdaugaRapel, &TfrmAfectiuniTratamente::AdaugaRapelClick},
      {btnRapelEfectuat, &TfrmAfectiuniTratamente::RapelEfectuatClick},
      {btnModificaAfectiune, &TfrmAfectiuniTratamente::ModificaAfectiuneClick},
      {btnModificaTratament, &TfrmAfectiuniTratamente::ModificaTratamentClick},
      {btnStergeAfectiune, &TfrmAfectiuniTratamente::StergeAfectiuneClick},
      {btnStergeTratament, &TfrmAfectiuniTratamente::StergeTratamentClick},
      {btnPrinteazaAfectiune, &TfrmAfectiuniTratamente::PrinteazaAfectiuneClick}};
  // Each command goes through Run for its error handling. The init-capture copies the method
  // pointer into the lambda, which outlives this loop.
  for (const auto& [b, action] : actions)
    connect(b, &QPushButton::clicked, this, [this, action = action] { Run(action); });
  connect(btnVizualizare, &QPushButton::clicked, this, [this] {
    try {
      // A hidden grid means the tree is showing, so 0 goes back to the grid; otherwise 1 opens the
      // tree. isHidden tells an explicit hide, so the answer holds even while the whole page is
      // not on screen.
      SetVizualizareState(ibgMain->isHidden() ? 0 : 1);
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  });
  connect(tvMain, &QTreeWidget::currentItemChanged, this, [this] { AfectiuniAfterScrollEvent(); });
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, [this] {
    // A double click edits the most specific thing the selection allows: the treatment if its
    // button is enabled, otherwise the affliction. With both disabled it does nothing, so the
    // button states also guard this path.
    if (btnModificaTratament->isEnabled())
      Run(&TfrmAfectiuniTratamente::ModificaTratamentClick);
    else if (btnModificaAfectiune->isEnabled())
      Run(&TfrmAfectiuniTratamente::ModificaAfectiuneClick);
  });
  fData.SetAfectiuneFieldsVisible();
  fData.OnAfectiuniScroll = [this] { AfectiuniAfterScrollEvent(); };
}

// fData is only referenced here and can live longer than the page, so the callback that captures
// this must be dropped. The grid's source is detached from the query too, before QWidget destroys
// the child widgets.
TfrmAfectiuniTratamente::~TfrmAfectiuniTratamente() {
  fData.OnAfectiuniScroll = nullptr;
  ibgMain->Source()->SetDataSet(nullptr);
}

// Commands are started from Qt signals, and an exception must not escape into the event loop. A
// command can therefore simply throw, after undoing its own transaction, and the text is shown
// here.
void TfrmAfectiuniTratamente::Run(void (TfrmAfectiuniTratamente::*aAction)()) {
  try {
    (this->*aAction)();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmAfectiuniTratamente::RefreshInfo() { OpenRefreshAfectiuni(-1, 0); }

// The ID to locate goes to fData alone; the rebuilt tree stands on its first item. The last call
// is needed because BuildTree blocks the tree's signals, so nothing else would set the buttons for
// the tree's new selection.
void TfrmAfectiuniTratamente::OpenRefreshAfectiuni(int aLocateID, int aTypeOfEvent) {
  BuildTree();
  fData.OpenRefreshAfectiuni(aLocateID, aTypeOfEvent);
  AfectiuniAfterScrollEvent();
}

// Copies the afflictions into memory and closes their query before the nodes are built. The
// treatments and the booster of a node are then fetched on demand through the callbacks, which are
// used only during this call and may capture this.
std::vector<TAfectiuneTreeNode> TfrmAfectiuniTratamente::ReadTree() {
  std::vector<TAfectiuneNodeRow> rows;
  const int animal = fData.GetID();
  TIB_Query& a = fData.qEventsAfectiuni;
  a.Close();
  a.ParamByName("AIDANIMAL").SetAsInteger(animal);
  a.Open();
  for (a.First(); !a.Eof(); a.Next()) {
    TAfectiuneNodeRow r;
    r.IDAA = a.FieldByName("IDAA").AsInteger();
    r.TYPEOF = a.FieldByName("TYPEOF").AsInteger();
    r.AFECTIUNE = a.FieldByName("AFECTIUNE").AsString();
    // A missing date becomes 0, which dateText below turns into an empty text instead of a day in
    // 1899.
    r.DATAEVENT = a.FieldByName("DATAEVENT").IsNull() ? 0 : a.FieldByName("DATAEVENT").AsDateTime();
    rows.push_back(std::move(r));
  }
  a.Close();
  TAfectiuneTreeSource source;
  // The query is shared by all the nodes, so its rows are copied out and it is closed before
  // returning. The next call can then set another AIDAA and open it again.
  source.tratamente = [this](int aIDAA) {
    std::vector<TTratamentNodeRow> out;
    TIB_Query& t = fData.qEventsTratamente;
    t.Close();
    t.ParamByName("AIDAA").SetAsInteger(aIDAA);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) out.push_back(TratamentRow(t));
    t.Close();
    return out;
  };
  // Uses just the first row, and returns no value when the ID matches none.
  source.rapel = [this](int aID) -> std::optional<TTratamentNodeRow> {
    TIB_Query& t = fData.qEventRapel;
    t.Close();
    t.ParamByName("AID").SetAsInteger(aID);
    t.Open();
    std::optional<TTratamentNodeRow> r;
    if (!t.IsEmpty()) r = TratamentRow(t);
    t.Close();
    return r;
  };
  source.dateText = [](TDateTime aDate) { return aDate > 0 ? DateToStr(aDate) : std::string(); };
  // The namespace is needed: inside the class, the plain name would find the member BuildTree,
  // which takes no arguments.
  return bovaris::BuildTree(rows, source);
}

void TfrmAfectiuniTratamente::BuildTree() {
  // Clearing the tree and choosing its current item would each fire currentItemChanged and
  // recompute the buttons on a half-built tree. The caller has to update them afterwards, as
  // OpenRefreshAfectiuni does.
  const QSignalBlocker block(tvMain);
  tvMain->clear();
  // With no animal, the ID is below 1 and the tree stays empty.
  if (fData.GetID() >= 1) AddItems(nullptr, tvMain, ReadTree());
  tvMain->expandAll();
  if (tvMain->topLevelItemCount() > 0) tvMain->setCurrentItem(tvMain->topLevelItem(0));
}

// The one place where the selection of either view is read. The tree's own hidden flag chooses the
// view, and a closed or empty grid query gives a default record rather than reading fields with no
// row.
TRecordINFO TfrmAfectiuniTratamente::GetInfoAA_AATM() {
  if (!tvMain->isHidden()) return InfoOf(tvMain->currentItem());
  TRecordINFO r;
  TIB_Query& q = fData.qEventsAfectiuniTratamente;
  if (!q.Active() || q.IsEmpty()) return r;
  r.aIDAA = fData.GetIDAA();
  r.aIDAATM = fData.GetIDAATM();
  r.aIDAATD = fData.GetIDAATD();
  r.aID_M = GetQueryInteger(q, "IDMEDICAMENT");
  r.aID_T = GetQueryInteger(q, "IDTRATAMENT");
  r.aTYPEOF = GetQueryInteger(q, "TYPEOF");
  return r;
}

// A tree with no current item gives -1, unlike the default record of GetInfoAA_AATM, so callers
// test for an ID of at least 1 rather than for one special value.
int TfrmAfectiuniTratamente::GetIDAA() {
  if (!tvMain->isHidden()) return tvMain->currentItem() ? InfoOf(tvMain->currentItem()).aIDAA : -1;
  return fData.GetIDAA();
}

// Runs on each selection change in either view and after each refresh. The treatment buttons
// disappear when they do not apply, while the affliction buttons stay in place, disabled. The
// captions are set again each time because they depend on the kind of entry selected.
void TfrmAfectiuniTratamente::AfectiuniAfterScrollEvent() {
  const TAfectiuniButtons b = AfectiuniButtonsFor(GetInfoAA_AATM(), Session().IDRole(), Session().IsVendor());
  btnModificaAfectiune->setEnabled(b.modificaAfectiune);
  btnStergeAfectiune->setEnabled(b.stergeAfectiune);
  btnModificaTratament->setEnabled(b.modificaTratament);
  btnModificaTratament->setVisible(b.modificaTratament);
  btnStergeTratament->setEnabled(b.stergeTratament);
  btnStergeTratament->setVisible(b.stergeTratament);
  btnModificaAfectiune->setText(QString::fromStdString(TranslateCaption(b.captionModificaAfectiune)));
  btnStergeAfectiune->setText(QString::fromStdString(TranslateCaption(b.captionStergeAfectiune)));
  btnModificaTratament->setText(QString::fromStdString(TranslateCaption(b.captionModificaTratament)));
  btnStergeTratament->setText(QString::fromStdString(TranslateCaption(b.captionStergeTratament)));
}

// Applies the user's rights by disabling buttons, not hiding them. The four edit and delete
// buttons are set again by AfectiuniAfterScrollEvent, from the role and the selection; the others
// keep the state given here.
void TfrmAfectiuniTratamente::HideNoRightPages() {
  const bool change = CanAddChange();
  const bool remove = CanDelete();
  for (QPushButton* b : {btnAdaugaAfectiune, btnAdaugaDataTratament, btnAdaugaTratament, btnAdaugaRapel,
                         btnModificaAfectiune, btnModificaTratament, btnRapelEfectuat})
    b->setEnabled(change);
  btnStergeAfectiune->setEnabled(remove);
  btnStergeTratament->setEnabled(remove);
  btnPrinteazaAfectiune->setEnabled(IsReportAvailable(TReportDispatch::Direct, kRaportAfectiune));
}

void TfrmAfectiuniTratamente::SetInterfaceByLanguage() {
  TranslateWindowCaptions(this);
  // The captions of the edit and delete buttons depend on the selection, so they are computed
  // again after the general translation.
  AfectiuniAfterScrollEvent();
}

// 1 shows the tree and any other value the grid; the button names the view it would switch to.
// Visibility has to change before the refresh, because GetInfoAA_AATM uses it to decide which
// selection the buttons follow.
void TfrmAfectiuniTratamente::SetVizualizareState(int Value) {
  ibgMain->setVisible(Value != 1);
  tvMain->setVisible(Value == 1);
  btnVizualizare->setText(
      QString::fromStdString(TranslateCaption(Value != 1 ? "Vizualizare Arbore" : "Vizualizare Grid")));
  OpenRefreshAfectiuni(0, 255);
}

// ---- commands ------------------------------------------------------------------

// With no animal shown an entry would belong to none.
bool TfrmAfectiuniTratamente::HasAnimal() {
  if (fData.GetID() >= 1) return true;
  ShowWarningMessage("Selectati un animal!");
  return false;
}

void TfrmAfectiuniTratamente::AdaugaAfectiuneClick() {
  if (!HasAnimal()) return;
  TfrmAnimalAfectiuniModify dialog(this);
  dialog.SetTYPEOF(kAfectiune);
  const int id = OpenEventDialog(dialog, fData.GetID(), dssInsert, -1);
  // A negative result means there is no entry to go to, so the view and its selection are left
  // alone. The other dialog commands follow the same rule.
  if (id >= 0) OpenRefreshAfectiuni(id, kAfectiune);
}

void TfrmAfectiuniTratamente::AdaugaDataTratamentClick() {
  const TRecordINFO info = GetInfoAA_AATM();
  // A booster is no affliction entry; a date goes under the main affliction
  // of the selected entry.
  int parent = GetIDAA();
  if (parent >= 1 && info.aTYPEOF != kRapel) {
    TIB_Query q;
    AttachQuery(q, dmMain->ibtrRead());
    // Keeps the entries two levels deep. If entry 12 has IDPARENT 7, the new date goes under 7; if
    // 7 itself is selected, its IDPARENT is null and COALESCE gives 7. The IDANIMAL condition
    // makes an entry of another animal return no row, which ends in the warning below.
    q.SQL().SetText(
        "SELECT COALESCE(IDPARENT, ID) AS IDMAIN FROM ANIMALE_AFECTIUNI\nWHERE ID = :ID\nAND IDANIMAL = "
        ":IDANIMAL");
    q.ParamByName("ID").SetAsInteger(parent);
    q.ParamByName("IDANIMAL").SetAsInteger(fData.GetID());
    q.Open();
    parent = q.IsEmpty() ? -1 : q.FieldByName("IDMAIN").AsInteger();
    q.Close();
  } else {
    parent = -1;
  }
  if (parent < 1) {
    ShowWarningMessage(kNuEsteSelectataAfectiune);
    return;
  }
  TfrmAnimalAfectiuniModify dialog(this);
  dialog.SetTYPEOF(kDataTratament);
  dialog.SetIDPARENT(parent);
  const int id = OpenEventDialog(dialog, fData.GetID(), dssInsert, -1);
  if (id >= 0) OpenRefreshAfectiuni(id, kDataTratament);
}

void TfrmAfectiuniTratamente::AdaugaTratamentClick() {
  const TRecordINFO info = GetInfoAA_AATM();
  // Treatments can be added under an affliction or a treatment date only. A booster or a
  // kDataControl entry is refused even though it may carry an ID.
  if (info.aIDAA <= 0 || (info.aTYPEOF != kAfectiune && info.aTYPEOF != kDataTratament)) {
    ShowWarningMessage(kNuEsteSelectataAfectiune);
    return;
  }
  TfrmAnimalAfectiuniTM_Modify dialog(this);
  dialog.SetIDAA(info.aIDAA);
  const int id = OpenEventDialog(dialog, fData.GetID(), dssInsert, -1);
  if (id >= 0) OpenRefreshAfectiuni(id, kTratamentDat);
}

void TfrmAfectiuniTratamente::AdaugaRapelClick() {
  if (!HasAnimal()) return;
  TfrmAATODO_Modify dialog(this);
  const int id = OpenEventDialog(dialog, fData.GetID(), dssInsert, -1);
  if (id >= 0) OpenRefreshAfectiuni(id, kRapel);
}

void TfrmAfectiuniTratamente::ModificaAfectiuneClick() {
  const TRecordINFO info = GetInfoAA_AATM();
  if (info.aIDAA < 1) return;
  int id = -1;
  // These three kinds share one dialog, which is told the kind before it opens. Boosters have
  // their own dialog, and any other kind is ignored without a message.
  if (info.aTYPEOF == kAfectiune || info.aTYPEOF == kDataTratament || info.aTYPEOF == kDataControl) {
    TfrmAnimalAfectiuniModify dialog(this);
    dialog.SetTYPEOF(info.aTYPEOF);
    id = OpenEventDialog(dialog, fData.GetID(), dssEdit, info.aIDAA);
  } else if (info.aTYPEOF == kRapel) {
    TfrmAATODO_Modify dialog(this);
    id = OpenEventDialog(dialog, fData.GetID(), dssEdit, info.aIDAA);
  } else {
    return;
  }
  if (id >= 0) OpenRefreshAfectiuni(id, info.aTYPEOF);
}

void TfrmAfectiuniTratamente::ModificaTratamentClick() {
  const TRecordINFO info = GetInfoAA_AATM();
  if (info.aIDAATM < 1) return;
  TfrmAnimalAfectiuniTM_Modify dialog(this);
  const int id = OpenEventDialog(dialog, fData.GetID(), dssEdit, info.aIDAATM);
  if (id >= 0) OpenRefreshAfectiuni(id, kTratamentDat);
}

// Joins the update transaction if one is already active, otherwise starts it. On failure the work
// is rolled back and the view reloaded, so it shows what is really stored, before the exception
// goes on to Run for its message.
void TfrmAfectiuniTratamente::DeleteEntry(int aID, int aTypeOf) {
  TIB_Transaction& tr = dmMain->ibtrUpdate();
  try {
    if (!tr.InTransaction()) tr.StartTransaction();
    dmMain->Health().DeleteAfectiuneTratamentByType(tr, aID, aTypeOf);
    tr.CommitRetaining();
  } catch (...) {
    RollbackRetainingIfActive(tr);
    OpenRefreshAfectiuni(-1, 0);
    throw;
  }
  OpenRefreshAfectiuni(-1, 0);
}

void TfrmAfectiuniTratamente::StergeAfectiuneClick() {
  // The record decides the ID, the kind and the question together, so the user confirms exactly
  // what is deleted. No value, or an ID below 1, ends the command before anything is asked.
  const std::optional<TAfectiuneDelete> d = AfectiuneDeleteFor(GetInfoAA_AATM());
  if (!d || d->id < 1) return;
  if (ShowConfirmMessage(d->question) != kMessageResultYes) return;
  DeleteEntry(d->id, d->typeOf);
}

void TfrmAfectiuniTratamente::StergeTratamentClick() {
  const TRecordINFO info = GetInfoAA_AATM();
  if (info.aIDAATM <= 0) return;
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acest tratament asociat animalului?") !=
      kMessageResultYes)
    return;
  DeleteEntry(info.aIDAATM, kTratamentDat);
}

// Turns a planned booster into a treatment given: it adds an affliction entry and the medicine or
// treatment on the booster's date, then deletes the plan. All three steps are in one transaction,
// so a failure leaves the booster planned and adds nothing.
void TfrmAfectiuniTratamente::RapelEfectuatClick() {
  if (!CanAddChange()) return;
  const TRecordINFO info = GetInfoAA_AATM();
  if (info.aTYPEOF != kRapel || info.aIDAATD < 1) return;
  TIB_Query& r = fData.qEventRapel;
  r.Close();
  r.ParamByName("AID").SetAsInteger(info.aIDAATD);
  r.Open();
  if (r.IsEmpty()) {
    r.Close();
    return;
  }
  const TDateTime data = r.FieldByName("DATAEVENT").AsDateTime();
  // Now includes the time of day. At 45000.4 a booster dated 45000.0, today at midnight, is
  // accepted, while 45001.0, tomorrow, is refused.
  if (data > Now()) {
    r.Close();
    ShowWarningMessage("Data rapelului selectat este din viitor!");
    return;
  }
  const int idAnimal = r.FieldByName("IDANIMAL").AsInteger();
  const int idAfectiune = r.FieldByName("IDAFECTIUNE").AsInteger();
  const int idMedicament = r.FieldByName("IDMEDICAMENT").AsInteger();
  // A medicine takes precedence. IDMEDICAMENT 5 is passed on as kind 1 with item 5; with
  // IDMEDICAMENT 0 and IDTRATAMENT 9 it is kind 0 with item 9.
  const bool medicament = idMedicament > 0;
  const int item = medicament ? idMedicament : r.FieldByName("IDTRATAMENT").AsInteger();
  // The booster's own quantity, solution and mode.
  const double cantitate = r.FieldByName("CANTITATE").AsFloat();
  const double procent = r.FieldByName("PROCENTSOLUTIE").AsFloat();
  const std::string mod = r.FieldByName("MODADMINISTRARE").AsString();
  // Everything needed has been copied into locals by now. The query must be free again, since the
  // refresh at the end reuses it for the tree's boosters.
  r.Close();
  const std::string cod = fData.GetCOD_ANIMAL();
  TIB_Transaction& tr = dmMain->ibtrUpdate();
  int idAA = -1;
  try {
    RestartTransaction(tr);
    THealthOperations& health = dmMain->Health();
    // The medicine call below is not given this new ID. It receives the same animal, date and
    // affliction instead, so these arguments have to stay equal in both calls.
    idAA = health.AddAfectiuneByAnimal(tr, idAnimal, data, idAfectiune, cod, nullptr).IDEveniment;
    health.AddMedicamentByAnimal(tr, idAnimal, data, idAfectiune, medicament ? 1 : 0, item, mod, procent,
                                 cantitate, cod, nullptr);
    health.DeleteAfectiuneTratamentByType(tr, info.aIDAATD, kRapel);
    CommitRetainingIfActive(tr);
  } catch (...) {
    RollbackRetainingIfActive(tr);
    throw;
  }
  OpenRefreshAfectiuni(idAA, kRapel);
  ShowInfoMessage("Operatie incheiata cu succes!");
}

void TfrmAfectiuniTratamente::PrinteazaAfectiuneClick() {
  if (!IsReportAvailable(TReportDispatch::Direct, kRaportAfectiune)) return;
  const TRecordINFO info = GetInfoAA_AATM();
  // Only an affliction's first row, and never a booster, names an affliction entry.
  if ((tvMain->isHidden() && fData.GetISFIRSTRECORD() >= 2) || info.aTYPEOF == kRapel) {
    ShowWarningMessage(kNuEsteSelectataAfectiune);
    return;
  }
  const int idAA = GetIDAA();
  if (idAA <= 0) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  TRaportBovarisRecord settings;
  // The report receives the entry first and the animal second; both are plain integers, so
  // swapping them would go unnoticed by the compiler.
  settings.ValueInteger1 = idAA;
  settings.ValueInteger2 = fData.GetID();
  settings.ValueBoolean1 = ckArataLoturi->isChecked();
  settings.isShowAllAfections = false;
  ReportStarter()->StartReportWithSettings(kRaportAfectiune, settings);
}

}  // namespace bovaris
