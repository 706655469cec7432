/*
 * Loads the default feeding recipe, the group plans and the animals of the current plan into
 * memory, and changes them through commands that check rights, ask or open a dialog, and then
 * reload. The window hands each button click to a command by member pointer and redraws from the
 * module's vectors afterwards, so a grid row and a vector index mean the same plan. The plan
 * dialog edits one ADMINISTRARE_FURAJE row in its own transaction and passes the saved ID back
 * through the modal opener; an ID above zero makes the command reload.
 */
#include "desktop/registers/stocks/feeding_plans.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/events/lot_conditions.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/registers/stocks/feeding_plan_duplicates.h"
#include "desktop/registers/stocks/stock_document_module.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/options/options_binder.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris {
namespace {

constexpr int kOptionAdministrareValidata = 20000;
constexpr const char* kNoSelection = "Nu este selectata nici o inregistrare!";
constexpr const char* kConfirmDelete = "Sunteti sigur ca doriti sa stergeti acesta inregistrare?";
constexpr const char* kNoDefault =
    "Nu ati definit o reteta de furajare care sa fie consumata in mod implicit.";

QString Q(const std::string& aText) { return QString::fromStdString(aText); }
IMessageBoxes* Messages() { return ShellServices().messages; }
// The answer is false in every case, so a command or Validate can show the text and refuse in one
// return statement. Without a message service the refusal is silent.
bool Warn(const std::string& aText) {
  if (auto* m = Messages()) m->ShowWarningMessage(aText);
  return false;
}
// Without a message service the answer is no, so a deletion or a switch of the validated state
// cannot run unconfirmed.
bool Confirm(const std::string& aText) {
  auto* m = Messages();
  return m && m->ShowConfirmMessage(aText) == kMessageResultYes;
}
QTableWidget* Grid(QWidget* aParent, const QStringList& aHeaders) {
  auto* grid = new QTableWidget(0, aHeaders.size(), aParent);
  grid->setHorizontalHeaderLabels(aHeaders);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background: rgb(166,202,240); }"));
  return grid;
}

}  // namespace

// ---- Module and commands ----------------------------------------------------------------------

TdmAdministrareFurajare::TdmAdministrareFurajare(TIB_Connection& aConnection, IFeedingPlanDialogs& aDialogs)
    : fConnection(aConnection), fDialogs(aDialogs), fRead(&aConnection) {}

// The last load leaves the read transaction open, so it is ended here. An error in that commit is
// swallowed, because an exception leaving a destructor would terminate the program.
TdmAdministrareFurajare::~TdmAdministrareFurajare() {
  try {
    if (fRead.InTransaction()) fRead.Commit();
  } catch (const std::exception&) {
  }
}

// Reloads everything in a new read transaction. One begun after the dialog's commit sees the saved
// row whatever isolation level fRead uses, while the old one might still show the former state.
// The new transaction stays open for LoadAnimals.
void TdmAdministrareFurajare::OpenRefresh() {
  if (fRead.InTransaction()) fRead.Commit();
  fRead.StartTransaction();
  fValidated = GetOptionValueAsBoolean(fRead, kOptionAdministrareValidata);
  fDefaultID = -1;
  fDefaultReteta.clear();
  {
    // The recipe's name is reached over two joins, from plan to recipe to product. LEFT JOIN keeps
    // the default plan in the result even when its recipe or product is missing, so fDefaultID is
    // still set and no second default can be added.
    herdsql::TStatement q(
        fRead,
        "SELECT AF.ID, AF.IDRETETA, P.DENUMIRE FROM ADMINISTRARE_FURAJE AF LEFT JOIN RETETE_PRODUSE "
        "RP ON RP.ID = AF.IDRETETA LEFT JOIN PRODUSE P ON P.ID = RP.IDPRODUS WHERE AF.ISDEFAULT = 1 "
        "AND AF.DATASTERGERE IS NULL");
    if (q.Open() && !q.Eof()) {
      fDefaultID = q.Field("ID").AsInteger();
      fDefaultReteta = q.Field("DENUMIRE").AsString();
    }
    q.Close();
  }
  fPlans.clear();
  // ISDEFAULT NULL has to be named beside 0: in SQL a comparison of NULL with 0 is not true, so
  // such plans would appear neither here nor as the default.
  herdsql::TStatement q(
      fRead,
      "SELECT AF.ID, AF.IDRETETA, P.DENUMIRE, LA.NUME AS LOT_ANIMAL, AF.IDLINK, AF.TYPEOF_LINK FROM "
      "ADMINISTRARE_FURAJE AF LEFT JOIN RETETE_PRODUSE RP ON RP.ID = AF.IDRETETA LEFT JOIN PRODUSE P "
      "ON P.ID = RP.IDPRODUS LEFT JOIN LOTURI_ANIMALE LA ON LA.ID = AF.IDLINK WHERE ((AF.ISDEFAULT = "
      "0) OR (AF.ISDEFAULT IS NULL)) AND AF.DATASTERGERE IS NULL ORDER BY AF.ID");
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TFeedingPlanRow r;
    r.id = q.Field("ID").AsInteger();
    r.idReteta = q.Field("IDRETETA").AsInteger();
    r.reteta = q.Field("DENUMIRE").AsString();
    r.lot = q.Field("LOT_ANIMAL").AsString();
    // NULL becomes 0, which LoadAnimals reads as no group, so the plan stays in the list with no
    // animals.
    r.idLink = q.Field("IDLINK").IsNull() ? 0 : q.Field("IDLINK").AsInteger();
    r.typeofLink = q.Field("TYPEOF_LINK").AsInteger();
    fPlans.push_back(r);
  }
  q.Close();
  // Comes after fPlans is filled, since it checks the index against the size and loads the animals
  // of that plan. The former selection is not restored: after a reload the first plan is current,
  // or none (-1) when the list is empty.
  SetCurrent(fPlans.empty() ? -1 : 0);
}

// An index outside the list becomes -1, so GetID and GetIDLINK need to test only for a negative
// value before they index fPlans. With three plans, 2 is kept, while 3 and -5 both give -1.
void TdmAdministrareFurajare::SetCurrent(int aIndex) {
  fCurrent = (aIndex >= 0 && aIndex < static_cast<int>(fPlans.size())) ? aIndex : -1;
  LoadAnimals();
}

void TdmAdministrareFurajare::LoadAnimals() {
  // Cleared before the early return, so a plan without a group, or no plan at all, does not go on
  // showing the animals of the plan selected before.
  fAnimals.clear();
  if (GetID() <= 0 || GetIDLINK() <= 0) return;
  // A change of row reads on in the transaction OpenRefresh left open; a new one starts only if
  // none is running.
  if (!fRead.InTransaction()) fRead.StartTransaction();
  herdsql::TStatement q(fRead, GetSQLAnimaleByLot(fRead, GetIDLINK(), false, true));
  for (bool more = q.Open(); more && !q.Eof(); q.Next())
    fAnimals.push_back({q.Field("ID").AsInteger(), GetFullCodAnimal(q.Query())});
  q.Close();
}

// While the administration is validated only validate can be true, which freezes the plans until
// it is switched off. Adding and deleting the default exclude each other: with fDefaultID 7 it can
// be deleted but not added, with -1 it is the other way round, each still subject to the session's
// rights.
TdmAdministrareFurajare::TRights TdmAdministrareFurajare::Rights() const {
  const TStockRights r = StockRightsForSession();
  TRights out;
  out.validate = r.edit;
  if (fValidated) return out;
  out.addDefault = r.add && fDefaultID <= 0;
  out.deleteDefault = r.remove && fDefaultID > 0;
  out.add = r.add;
  out.edit = r.edit;
  out.remove = r.remove;
  return out;
}

// Tests the right itself, so the rule holds even when the call does not come from an enabled
// button. The -1 asks the dialog for a new plan; an answer of 0 or less means nothing was saved,
// and the reload is skipped.
bool TdmAdministrareFurajare::AddDefault() {
  if (!Rights().addDefault) return false;
  if (fDialogs.EditPlan(-1, true) <= 0) return false;
  OpenRefresh();
  return true;
}

bool TdmAdministrareFurajare::DeleteDefault() {
  if (!Rights().deleteDefault) return false;
  if (!Confirm(kConfirmDelete)) return false;
  // The queries of OpenRefresh leave out rows with DATASTERGERE set, which is how the inactivated
  // plan disappears. The reload also sets fDefaultID back to -1 and so makes adding a default
  // possible again.
  dmMain->Deletes().InactiveRecordByDate(fDefaultID, "ADMINISTRARE_FURAJE", "DATASTERGERE");
  OpenRefresh();
  return true;
}

bool TdmAdministrareFurajare::AddPlan() {
  if (!Rights().add) return false;
  if (fDialogs.EditPlan(-1, false) <= 0) return false;
  OpenRefresh();
  return true;
}

// The right is tested before the selection, so a user without it gets no warning about a missing
// selection. The same order holds in DeletePlan.
bool TdmAdministrareFurajare::EditPlan() {
  if (!Rights().edit) return false;
  if (GetID() <= 0) return Warn(kNoSelection);
  if (fDialogs.EditPlan(GetID(), false) <= 0) return false;
  OpenRefresh();
  return true;
}

bool TdmAdministrareFurajare::DeletePlan() {
  if (!Rights().remove) return false;
  if (GetID() <= 0) return Warn(kNoSelection);
  if (!Confirm(kConfirmDelete)) return false;
  dmMain->Deletes().InactiveRecordByDate(GetID(), "ADMINISTRARE_FURAJE", "DATASTERGERE");
  OpenRefresh();
  return true;
}

// Switches the validated state in either direction and asks a different question for each. A
// default plan must exist first, because the automatic administration needs a recipe to fall back
// on.
bool TdmAdministrareFurajare::ValidareInvalidare() {
  if (!Rights().validate) return false;
  if (fDefaultID <= 0)
    return Warn(
        "Nu se poate valida adminstrarea automata de furaje, deoarece nu ati definit o reteta implicita!");
  if (!Confirm(fValidated ? "Sunteti sigur ca doriti intreruperea administrarii de furaje in mod automat?"
                          : "Sunteti sigur ca doriti pornirea administrarii de furaje in mod automat?"))
    return false;
  // Written through the connection and not through fRead. OpenRefresh then reads the option back,
  // so fValidated is taken from the stored value and is not flipped by hand.
  SaveOptionValueAsBoolean(fConnection, kOptionAdministrareValidata, !fValidated);
  OpenRefresh();
  return true;
}

// ---- Plan dialog ----------------------------------------------------------------------

TfrmAdministrareFurajeModify::TfrmAdministrareFurajeModify(QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent) {
  cbReteta = new QComboBox(pClient);
  cbReteta->setMaxVisibleItems(12);
  ClientForm()->addRow(QStringLiteral("Reteta Furaj"), cbReteta);
  // Type and group share one container, so SetupPlan can hide both with a single call for the
  // default plan.
  pLink = new QWidget(pClient);
  auto* form = new QFormLayout(pLink);
  form->setContentsMargins(0, 0, 0, 0);
  cbTip = new QComboBox(pLink);
  // The item data carries the number that goes into TYPEOF_LINK and that FillGroups compares with
  // LOTURI_ANIMALE.TYPEOF; the visible text is never parsed. Only the kinds 2 and 3 can be chosen.
  cbTip->addItem(Q(GetTypeOfLotString(2)), 2);
  cbTip->addItem(Q(GetTypeOfLotString(3)), 3);
  cbCategorie = new QComboBox(pLink);
  cbCategorie->setMaxVisibleItems(12);
  form->addRow(QStringLiteral("Tipul de asociere"), cbTip);
  form->addRow(QStringLiteral("Categorie"), cbCategorie);
  ClientForm()->addRow(pLink);
  // Another type brings another list of groups, so the group chosen before is dropped and none is
  // selected.
  connect(cbTip, &QComboBox::currentIndexChanged, this, [this] { FillGroups(-1); });
  resize(440, 200);
}

void TfrmAdministrareFurajeModify::FillGroups(int aSelect) {
  cbCategorie->clear();
  const int kind = cbTip->currentIndex() >= 0 ? cbTip->currentData().toInt() : 0;
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  herdsql::TStatement q(ibtLocal,
                        "SELECT ID, NUME FROM LOTURI_ANIMALE WHERE TYPEOF = :ATYPEOF ORDER BY NUME");
  q.Int("ATYPEOF", kind);
  for (bool more = q.Open(); more && !q.Eof(); q.Next())
    cbCategorie->addItem(Q(q.Field("NUME").AsString()), q.Field("ID").AsInteger());
  q.Close();
  // A QComboBox selects the first item added to it when it was empty, so the selection has to be
  // set explicitly. For -1, or an ID not in the list, findData gives -1 and no group is selected.
  cbCategorie->setCurrentIndex(cbCategorie->findData(aSelect));
}

// Fills the recipe list, looks the ID up to choose between edit and insert, then opens the row and
// sets the controls from it. An ID of -1 matches no row and so leads to an insert. It has to run
// before the dialog is shown.
void TfrmAdministrareFurajeModify::SetupPlan(int aID, int aIsDefault) {
  fIsDefault = aIsDefault;
  RestartTransaction(ibtLocal);
  cbReteta->clear();
  {
    herdsql::TStatement q(
        ibtLocal,
        "SELECT RP.ID, P.DENUMIRE FROM RETETE_PRODUSE RP LEFT JOIN PRODUSE P ON P.ID = RP.IDPRODUS "
        "WHERE RP.ISPUBLISHED = 1 ORDER BY P.DENUMIRE");
    for (bool more = q.Open(); more && !q.Eof(); q.Next())
      cbReteta->addItem(Q(q.Field("DENUMIRE").AsString()), q.Field("ID").AsInteger());
    q.Close();
  }
  bool exists = false;
  {
    herdsql::TStatement q(ibtLocal, "SELECT ID FROM ADMINISTRARE_FURAJE WHERE ID = :ID");
    q.Int("ID", aID);
    exists = q.Open() && !q.Eof();
    q.Close();
  }
  TfrmCustomModifyBovaris::Setup(exists ? dssEdit : dssInsert, aID);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM ADMINISTRARE_FURAJE WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(aID);
  // Ties ID to its generator, so a new plan gets its number without further code; Save reads it
  // from the row after posting.
  qLocal.GeneratorLinks().SetText("ID=ADMINISTRARE_FURAJE_GEN");
  qLocal.Open();
  // Setting the type would otherwise fire the handler that calls FillGroups(-1). With signals
  // blocked, FillGroups is called directly, after the type is set because it reads the type, and
  // with the group stored in the plan.
  cbTip->blockSignals(true);
  if (exists) {
    qLocal.Edit();
    // The combo holds published recipes only. If the plan's recipe is no longer among them,
    // findData gives -1, nothing is selected, and Validate asks for a recipe before the plan can
    // be saved.
    cbReteta->setCurrentIndex(cbReteta->findData(qLocal.FieldByName("IDRETETA").AsInteger()));
    const int kind = qLocal.FieldByName("TYPEOF_LINK").AsInteger();
    if (kind == 2 || kind == 3) cbTip->setCurrentIndex(cbTip->findData(kind));
    FillGroups(qLocal.FieldByName("IDLINK").IsNull() ? -1 : qLocal.FieldByName("IDLINK").AsInteger());
  } else {
    qLocal.Insert();
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    qLocal.FieldByName("ISDEFAULT").SetAsInteger(aIsDefault);
    qLocal.FieldByName("INSERT_TIMESTAMP").SetAsDateTime(Now());
    cbReteta->setCurrentIndex(-1);
    cbTip->setCurrentIndex(0);
    FillGroups(-1);
  }
  cbTip->blockSignals(false);
  pLink->setVisible(aIsDefault == 0);
}

// Copies the choices into the open row, and does nothing unless the row is in edit or insert
// state. A field is written only when its value differs, so opening and closing the dialog
// unchanged does not by itself modify the row.
void TfrmAdministrareFurajeModify::ApplyControls() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return;
  auto setInt = [this](const char* aField, int aValue, bool aNull) {
    auto& f = qLocal.FieldByName(aField);
    if (aNull) {
      if (!f.IsNull()) f.Clear();
    } else if (f.IsNull() || f.AsInteger() != aValue) {
      f.SetAsInteger(aValue);
    }
  };
  // Without a chosen recipe the field keeps its value instead of being cleared; Validate refuses
  // that case before a save.
  if (cbReteta->currentIndex() >= 0) setInt("IDRETETA", cbReteta->currentData().toInt(), false);
  if (fIsDefault == 0) {
    // A plan without a group keeps no group (NULL) and feeds no animal.
    setInt("IDLINK", cbCategorie->currentData().toInt(), cbCategorie->currentIndex() < 0);
    setInt("TYPEOF_LINK", cbTip->currentData().toInt(), cbTip->currentIndex() < 0);
  }
}

bool TfrmAdministrareFurajeModify::NeedToSave() {
  // The combos are not bound to the dataset, so their choices must reach it first; otherwise the
  // base class would judge the row without them.
  ApplyControls();
  return TfrmCustomModifyBovaris::NeedToSave();
}

bool TfrmAdministrareFurajeModify::Validate() {
  if (cbReteta->currentIndex() < 0 || cbReteta->currentText().trimmed().isEmpty()) {
    cbReteta->setFocus();
    return Warn("Selectati Reteta!");
  }
  // The default plan has no group, so a check on the pair of recipe and group does not apply to
  // it.
  if (fIsDefault == 1) return true;
  // Deleted plans count too.
  const bool duplicate =
      ExistPlanDuplicate(ibtLocal, cbReteta->currentData().toInt(),
                         cbCategorie->currentIndex() >= 0 ? cbCategorie->currentData().toInt() : -1,
                         qLocal.FieldByName("ID").IsNull() ? -1 : qLocal.FieldByName("ID").AsInteger());
  if (duplicate) {
    cbReteta->setFocus();
    return Warn("Aceasta reteta exista deja la acest tip de asociere!");
  }
  return true;
}

bool TfrmAdministrareFurajeModify::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  try {
    ApplyControls();
    qLocal.FieldByName("UPDATE_TIMESTAMP").SetAsDateTime(Now());
    qLocal.Post();
    // Read after Post, when the row has its final ID. The opener returns this value as the plan's
    // ID, and the command takes it as the sign that data changed.
    fResultID = qLocal.FieldByName("ID").AsInteger();
    // Makes the row visible to the module's own read transaction while ibtLocal and the open
    // dataset stay usable.
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    if (auto* m = Messages()) m->WriteErrorLogFile(e.what());
    // Passed on after logging, so a failed save reaches the caller as an exception and is not
    // confused with the plain false returned when the row is not open for editing.
    throw;
  }
}

// ---- Window ----------------------------------------------------------------------

TfrmAdministrareFurajare::TfrmAdministrareFurajare() : TfrmMasterBovaris("TfrmAdministrareFurajare") {
  setWindowTitle(QStringLiteral("Administrare Furajare"));
  // The window itself is the module's dialog provider, so commands open dialogs through EditPlan
  // and the module needs no widget code.
  fModule = std::make_unique<TdmAdministrareFurajare>(dmMain->dbSource(), *this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("Reteta implicita pentru toate animalele active din toata baza de date"), this));
  auto* top = new QHBoxLayout;
  lDefault = new QLabel(this);
  pStrip = new QFrame(this);
  pStrip->setFixedSize(24, 18);
  pStrip->setAutoFillBackground(true);
  btnAddDefault = new QPushButton(QStringLiteral("Adauga"), this);
  btnDeleteDefault = new QPushButton(QStringLiteral("Sterge"), this);
  btnValidare = new QPushButton(QStringLiteral("Validare Administrare"), this);
  top->addWidget(lDefault, 1);
  top->addWidget(pStrip);
  for (auto* b : {btnAddDefault, btnDeleteDefault, btnValidare}) top->addWidget(b);
  layout->addLayout(top);
  layout->addWidget(new QLabel(QStringLiteral("    lista cu retete, separate de reteta implicita"), this));
  auto* buttons = new QHBoxLayout;
  btnAdd = new QPushButton(QStringLiteral("Adauga"), this);
  btnEdit = new QPushButton(QStringLiteral("Modifica"), this);
  btnDelete = new QPushButton(QStringLiteral("Sterge"), this);
  for (auto* b : {btnAdd, btnEdit, btnDelete}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);
  gridPlans = Grid(this, {"Tip Administrare", "Lot Animale", "Denumire"});
  gridPlans->setColumnWidth(0, 160);
  gridPlans->setColumnWidth(1, 200);
  layout->addWidget(gridPlans, 2);
  lAnimale = new QLabel(this);
  layout->addWidget(lAnimale);
  gridAnimale = Grid(this, {"Identificare"});
  layout->addWidget(gridAnimale, 2);
  resize(720, 560);
  connect(btnAddDefault, &QPushButton::clicked, this, [this] { Run(&TdmAdministrareFurajare::AddDefault); });
  connect(btnDeleteDefault, &QPushButton::clicked, this,
          [this] { Run(&TdmAdministrareFurajare::DeleteDefault); });
  connect(btnValidare, &QPushButton::clicked, this,
          [this] { Run(&TdmAdministrareFurajare::ValidareInvalidare); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { Run(&TdmAdministrareFurajare::AddPlan); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { Run(&TdmAdministrareFurajare::EditPlan); });
  connect(gridPlans, &QTableWidget::cellDoubleClicked, this, [this] {
    // A double click does not pass through the button, so the button's state is checked here to
    // keep both ways in under the same rights.
    if (btnEdit->isEnabled()) Run(&TdmAdministrareFurajare::EditPlan);
  });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Run(&TdmAdministrareFurajare::DeletePlan); });
  // A double click on an animal goes to it in the animal register.
  connect(gridAnimale, &QTableWidget::cellDoubleClicked, this, [this](int aRow) {
    const auto& animals = fModule->Animals();
    if (aRow < 0 || aRow >= static_cast<int>(animals.size())) return;
    // The list keeps only an ID and a code for each animal, so the full record is read by ID
    // before the jump. Nothing happens when no navigation is registered or the record comes back
    // without a positive ID.
    IAnimalNavigation* navigation = AnimalNavigation();
    if (!navigation) return;
    TAnimalRecord animal;
    dmMain->GetAnimalByParam(dmMain->ibtrRead(), 1, animal,
                             std::to_string(animals[static_cast<std::size_t>(aRow)].id));
    if (animal.ID > 0) navigation->GoToAnimal(animal);
  });
  connect(gridPlans, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    // Show changes the current cell while it fills the grid, which raises this signal again.
    // Without the flag that would reload the animals and call Show from within itself.
    if (fFilling) return;
    fModule->SetCurrent(aRow);
    Show();
  });
}

TfrmAdministrareFurajare::~TfrmAdministrareFurajare() = default;

void TfrmAdministrareFurajare::Setup() {
  fModule->OpenRefresh();
  TfrmMasterBovaris::Setup();
  Show();
}

void TfrmAdministrareFurajare::HideNoRightPages() {
  // One snapshot of the rights serves all the buttons, and Show calls this last so they follow the
  // state after each command. The strip is green while validated and red otherwise.
  const auto r = fModule->Rights();
  btnValidare->setText(fModule->IsValidated() ? QStringLiteral("Invalidare Administrare")
                                              : QStringLiteral("Validare Administrare"));
  QPalette palette = pStrip->palette();
  palette.setColor(QPalette::Window, fModule->IsValidated() ? QColor(0, 128, 0) : QColor(255, 0, 0));
  pStrip->setPalette(palette);
  btnAddDefault->setEnabled(r.addDefault);
  btnDeleteDefault->setEnabled(r.deleteDefault);
  btnAdd->setEnabled(r.add);
  btnEdit->setEnabled(r.edit);
  btnDelete->setEnabled(r.remove);
  btnValidare->setEnabled(r.validate);
}

void TfrmAdministrareFurajare::Refresh() {
  fModule->OpenRefresh();
  Show();
}

// The command's answer is not needed: Show redraws from the module's memory, which a refused or
// cancelled command leaves as it was.
void TfrmAdministrareFurajare::Run(bool (TdmAdministrareFurajare::*aCommand)()) {
  ((*fModule).*aCommand)();
  Show();
}

void TfrmAdministrareFurajare::Show() {
  fFilling = true;
  lDefault->setText(Q(fModule->GetIDDEFAULT() > 0 ? fModule->DefaultReteta() : kNoDefault));
  const auto& plans = fModule->Plans();
  gridPlans->setRowCount(static_cast<int>(plans.size()));
  for (int i = 0; i < static_cast<int>(plans.size()); ++i) {
    const auto& p = plans[static_cast<std::size_t>(i)];
    gridPlans->setItem(i, 0, new QTableWidgetItem(Q(GetTypeOfLotString(p.typeofLink))));
    gridPlans->setItem(i, 1, new QTableWidgetItem(Q(p.lot)));
    gridPlans->setItem(i, 2, new QTableWidgetItem(Q(p.reteta)));
  }
  // Plan index and grid row are equal because the rows were filled in vector order. With no plans
  // the index is -1, which leaves no current cell.
  gridPlans->setCurrentCell(fModule->CurrentIndex(), 0);
  const auto& animals = fModule->Animals();
  gridAnimale->setRowCount(static_cast<int>(animals.size()));
  for (int i = 0; i < static_cast<int>(animals.size()); ++i)
    gridAnimale->setItem(i, 0, new QTableWidgetItem(Q(animals[static_cast<std::size_t>(i)].fullCod)));
  lAnimale->setText(QStringLiteral("    animale asociate acestei liste (%1)").arg(animals.size()));
  fFilling = false;
  HideNoRightPages();
}

// The same args.id carries the plan's ID in and the saved ID out. It counts only after an accepted
// dialog; a cancelled one, or an opener that gives no result, answers -1.
int TfrmAdministrareFurajare::EditPlan(int aID, bool aIsDefault) {
  TModalOpenArgs args;
  args.id = aID;
  args.argument = aIsDefault ? 1 : 0;
  args.parent = this;
  const auto result = ModalOpeners().Open("TfrmAdministrareFurajeModify", args);
  return result && *result == QDialog::Accepted ? args.id : -1;
}

void RegisterFeedingPlanWindows() {
  WindowFactories().Register("TfrmAdministrareFurajare",
                             []() -> TfrmMaster* { return new TfrmAdministrareFurajare(); });
  ModalOpeners().Register("TfrmAdministrareFurajeModify", [](TModalOpenArgs& a) {
    TfrmAdministrareFurajeModify dialog(a.parent);
    dialog.SetupPlan(a.id, a.argument);
    const int result = dialog.exec();
    // On cancel a.id keeps the ID it came with, which is why EditPlan looks at the result before
    // using it.
    if (result == QDialog::Accepted) a.id = dialog.GetResultID();
    return result;
  });
}

}  // namespace bovaris
