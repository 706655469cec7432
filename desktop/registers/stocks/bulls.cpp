/*
 * Loads, shows and edits the register of bulls, each joined to its animal record and semen stock,
 * together with the matings of the selected bull. TdmTauri runs the SQL and keeps the rows, the
 * current index and the matings in memory. TBullCommands checks rights and preconditions, then
 * changes data through the module or through the dialogs that TfrmTauri supplies as IBullDialogs.
 * TfrmTauri runs each command through Run and redraws its grids from the module's rows. The
 * fFilling flag stops that redraw from being taken for user input. TfrmTauriModify edits a single
 * TAURI row, and the windows become reachable once RegisterBullWindows has run.
 */
#include "desktop/registers/stocks/bulls.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_cards.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/registers/stocks/stock_document_module.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {
namespace {

constexpr int kOptionStocMaterialSeminal = 10020;
constexpr int kOptionPretAchizitieMS = 10034;
constexpr int kRaportMonte = 52;
constexpr int kRaportFisaDepozit = 53;
constexpr int kRaportStoc = 54;
constexpr int kRaportFisaAchizitie = 103;
// The primary animal data dialog and its bull flags.
constexpr const char* kBaseInsertDialog = "TfrmBaseInsert";
// These two values are bits combined with |. Adding a bull passes 1 | 2 = 3, while editing an
// existing animal passes only 1.
constexpr int kBaseInsertTaur = 1;
constexpr int kBaseInsertTaurIA = 2;
constexpr const char* kNoSelection = "Nu este selectata o inregistrare valida!";
constexpr const char* kHasStock = "Aceasta inregistrare nu poate fi inactivata deoarece are stoc!";

QString Q(const std::string& aText) { return QString::fromStdString(aText); }
IMessageBoxes* Messages() { return ShellServices().messages; }
// Returns false whatever happens, so a command can show the reason and stop with a single "return
// Warn(...)".
bool Warn(const std::string& aText) {
  if (auto* m = Messages()) m->ShowWarningMessage(aText);
  return false;
}
// Without a message service the answer is no, so a command that asks first changes nothing when
// the question cannot be shown.
bool Confirm(const std::string& aText) {
  auto* m = Messages();
  return m && m->ShowConfirmMessage(aText) == kMessageResultYes;
}
bool UseStocMaterialSeminal() { return CurrentOptions()->Bool(kOptionStocMaterialSeminal); }

// One sort choice: the text goes into the combo box, while prefix and column are joined into the
// ORDER BY. The prefix is the table alias used in OpenRefresh, A for ANIMALE and T for TAURI.
struct TOrderEntry {
  const char* text;
  const char* prefix;
  const char* column;
};
// The position in this array is the combo box index and also the number saved under
// Tauri/Ordonare. Inserting or moving entries changes what an already saved number selects, so new
// choices belong at the end.
constexpr TOrderEntry kOrders[] = {
    {"Cod Taur (Matricol) Crescator", "A.", "MATRICOL ASC"},
    {"Cod Taur (Matricol) Descrescator", "A.", "MATRICOL DESC"},
    {"Cod Animal (International) Crescator", "A.", "COD_ANIMAL ASC"},
    {"Cod Animal (International) Descrescator", "A.", "COD_ANIMAL DESC"},
    {"Nume Crescator", "A.", "NUME ASC"},
    {"Nume Descrescator", "A.", "NUME DESC"},
    {"Importanta Crescator", "T.", "ORDERINDEX ASC"},
    {"Importanta Descrescator", "T.", "ORDERINDEX DESC"},
};
constexpr int kOrderCount = static_cast<int>(sizeof(kOrders) / sizeof(kOrders[0]));

}  // namespace

// ---- Module ----------------------------------------------------------------------

TdmTauri::TdmTauri(TIB_Connection& aConnection) : fRead(&aConnection), tbReordonare(&aConnection) {
  // The swap and renumber methods end with CommitRetaining, which leaves this transaction open
  // between uses. Read committed isolation lets a later swap still read values that others have
  // committed in the meantime.
  tbReordonare.SetIsolation(tiCommitted);
}

// Ends whichever transactions are still open. Errors are swallowed because an exception leaving a
// destructor would terminate the program.
TdmTauri::~TdmTauri() {
  for (TIB_Transaction* t : {&fRead, &tbReordonare}) {
    try {
      if (t->InTransaction()) t->Commit();
    } catch (const std::exception&) {
    }
  }
}

// Builds the clause from kOrders only, so no outside text reaches the SQL. Index 6 gives "ORDER BY
// T.ORDERINDEX ASC"; a negative index or one past the end falls back to entry 0, MATRICOL
// ascending.
std::string TdmTauri::GetOrderByClause(int aOrder) {
  if (aOrder < 0 || aOrder >= kOrderCount) aOrder = 0;
  return std::string("ORDER BY ") + kOrders[aOrder].prefix + kOrders[aOrder].column;
}

// Reloads the whole list and remembers filter and order, which Swap and RenumeroteazaDupaStoc
// reuse for their own reload. aActive is 0 for all bulls, 1 for active and 2 for inactive ones,
// the same numbers as the window's radio button ids. With aIDAnimal at 0 or below nothing is
// selected afterwards.
void TdmTauri::OpenRefresh(int aActive, int aOrder, int aIDAnimal) {
  fActive = aActive;
  fOrder = (aOrder >= 0 && aOrder < kOrderCount) ? aOrder : 0;
  std::string sql =
      "SELECT T.ID, T.IDANIMAL, T.TYPEOF, A.MATRICOL, A.COD_ANIMAL, A.NUME, T.ORDERINDEX, T.OTHER_INFO, "
      "A.RASA_DENUMIRE, T.DATASTERGERE, ST.STOC, ST.ID AS IDSTOC FROM TAURI T "
      "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL LEFT JOIN STOCURI_TAUR ST ON ST.IDTAUR = T.ID";
  if (aActive == 1) sql += " WHERE T.DATASTERGERE IS NULL";
  if (aActive == 2) sql += " WHERE T.DATASTERGERE IS NOT NULL";
  // T.ID breaks ties, so bulls with equal names or importance keep the same relative order on each
  // reload. Swap depends on this, because it picks its partner by list position.
  sql += " " + GetOrderByClause(fOrder) + ", T.ID";
  // Closing the previous read transaction first makes the query run in a new one, which can see
  // what other transactions have committed since the last load.
  if (fRead.InTransaction()) fRead.Commit();
  fRead.StartTransaction();
  herdsql::TStatement q(fRead, sql);
  fRows.clear();
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TBullRow r;
    r.id = q.Field("ID").AsInteger();
    r.idAnimal = q.Field("IDANIMAL").AsInteger();
    r.typeOf = q.Field("TYPEOF").AsInteger();
    r.matricol = q.Field("MATRICOL").AsString();
    r.codAnimal = q.Field("COD_ANIMAL").AsString();
    r.nume = q.Field("NUME").AsString();
    r.orderIndex = q.Field("ORDERINDEX").AsInteger();
    r.otherInfo = q.Field("OTHER_INFO").AsString();
    r.rasa = q.Field("RASA_DENUMIRE").AsString();
    r.active = q.Field("DATASTERGERE").IsNull();
    // Tells a bull without a stock record apart from one whose stock is 0. Both have stoc 0, but
    // the grid leaves the first blank and prints "0" for the second.
    r.hasStock = !q.Field("IDSTOC").IsNull();
    // The cast drops the fraction, so a stored 7.9 becomes 7.
    r.stoc = q.Field("STOC").IsNull() ? 0 : static_cast<int>(q.Field("STOC").AsFloat());
    fRows.push_back(r);
  }
  q.Close();
  fOpen = true;
  // The old index means nothing in the new list, so it is cleared before the search by animal. If
  // several rows carry the same animal, the last one ends up selected.
  fCurrent = -1;
  for (std::size_t i = 0; i < fRows.size(); ++i)
    if (aIDAnimal > 0 && fRows[i].idAnimal == aIDAnimal) fCurrent = static_cast<int>(i);
  // The selection may have changed or vanished, so the matings must be read again to match it.
  OpenRefreshMonte();
}

// Fills fMonte for the current bull, newest mating first. The list is cleared before the ID check,
// so having no selection leaves it empty instead of showing the previous bull's matings.
void TdmTauri::OpenRefreshMonte() {
  fMonte.clear();
  if (GetID() <= 0) return;
  if (!fRead.InTransaction()) fRead.StartTransaction();
  herdsql::TStatement q(
      fRead,
      "SELECT M.ID, M.DATAMONTEI, M.NUMARMONTA, A.MATRICOL, A.COD_ANIMAL, A.NUMAR, A.LOT, A.NUME, "
      "P.DENUMIRE, P.CODEXPLOATATIE FROM MONTE M LEFT JOIN ANIMALE A ON A.ID = M.IDANIMAL "
      "LEFT JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR WHERE M.IDTAUR = :AIDTAUR "
      "ORDER BY M.DATAMONTEI DESC, M.ID DESC");
  q.Int("AIDTAUR", GetID());
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TMatingRow m;
    m.id = q.Field("ID").AsInteger();
    m.fullCod = q.Field("COD_ANIMAL").AsString();
    // A mating without a date gets empty text, since converting a null date would yield a made-up
    // day.
    m.dataMontei = q.Field("DATAMONTEI").IsNull() ? "" : DateToStr(q.Field("DATAMONTEI").AsDateTime());
    m.numarMonta = q.Field("NUMARMONTA").AsInteger();
    m.fullProprietar = q.Field("DENUMIRE").AsString() + " (" + q.Field("CODEXPLOATATIE").AsString() + ")";
    fMonte.push_back(m);
  }
  q.Close();
}

// An index outside the list becomes -1, meaning no selection. The matings are reloaded here too,
// so callers need not keep the two in step.
void TdmTauri::SetCurrent(int aIndex) {
  fCurrent = (aIndex >= 0 && aIndex < static_cast<int>(fRows.size())) ? aIndex : -1;
  OpenRefreshMonte();
}

// Searches by TAURI.ID, unlike OpenRefresh, which selects by IDANIMAL. If the bull is not in the
// loaded list, for instance because the filter excludes it, the current selection stays as it was.
void TdmTauri::Locate(int aID) {
  for (std::size_t i = 0; i < fRows.size(); ++i)
    if (fRows[i].id == aID) return SetCurrent(static_cast<int>(i));
}

std::string TdmTauri::GetStergereCaption() const {
  if (!fOpen || !Current()) return {};
  return IsActiv() ? "Inactivare" : "Stergere";
}

// Exchanges the ORDERINDEX of the current bull with that of the row aDirection places away in the
// loaded list. With no selection, or at either end of the list, it does nothing. Since the partner
// is the displayed neighbour, it depends on the filter and sort order in force.
void TdmTauri::Swap(int aDirection) {
  const int other = fCurrent + aDirection;
  if (fCurrent < 0 || other < 0 || other >= static_cast<int>(fRows.size())) return;
  const TBullRow& current = fRows[static_cast<std::size_t>(fCurrent)];
  const TBullRow& neighbour = fRows[static_cast<std::size_t>(other)];
  // Copied because current and neighbour are references into fRows, which OpenRefresh clears. They
  // must not be used after the reload, while this ID is still needed by Locate.
  const int id = current.id;
  // The stored values, NULL included, as they are now.
  auto read = [this](int aID, int& aValue) {
    herdsql::TStatement q(tbReordonare, "SELECT ORDERINDEX FROM TAURI WHERE ID = :ID");
    q.Int("ID", aID);
    // The returned flag separates a stored NULL from a real 0. A missing row also counts as having
    // no value.
    const bool found = q.Open() && !q.Eof() && !q.Field("ORDERINDEX").IsNull();
    aValue = found ? q.Field("ORDERINDEX").AsInteger() : 0;
    q.Close();
    return found;
  };
  auto write = [this](int aID, bool aHasValue, int aValue) {
    herdsql::TStatement q(tbReordonare, "UPDATE TAURI SET ORDERINDEX = :V WHERE ID = :ID");
    if (aHasValue)
      q.Int("V", aValue);
    else
      q.Null("V");
    q.Int("ID", aID);
    q.Exec();
  };
  try {
    if (!tbReordonare.InTransaction()) tbReordonare.StartTransaction();
    // Both values are read before either is written; otherwise the second read would return the
    // value just stored. If the current bull has 3 and its neighbour NULL, the current one ends
    // with NULL and the neighbour with 3.
    int mine = 0, theirs = 0;
    const bool hasMine = read(current.id, mine);
    const bool hasTheirs = read(neighbour.id, theirs);
    write(current.id, hasTheirs, theirs);
    write(neighbour.id, hasMine, mine);
    tbReordonare.CommitRetaining();
  } catch (...) {
    // Undoes a first update whose second one failed, so two bulls never end up sharing one value
    // through half a swap. The error then travels on to TBullCommands::Order, which shows it.
    if (tbReordonare.InTransaction()) tbReordonare.RollbackRetaining();
    throw;
  }
  OpenRefresh(fActive, fOrder, -1);
  Locate(id);
}

// Overwrites ORDERINDEX in every TAURI row, inactive bulls and hand-made orderings included. A
// bull with stock records of 4 and 9 gets 9, and one with none gets 0 through COALESCE. The
// selected bull's ID is taken first so it can be found again after the reload.
void TdmTauri::RenumeroteazaDupaStoc() {
  const int id = GetID();
  try {
    if (!tbReordonare.InTransaction()) tbReordonare.StartTransaction();
    herdsql::TStatement q(tbReordonare,
                          "UPDATE TAURI T SET T.ORDERINDEX = COALESCE((SELECT CAST(MAX(ST.STOC) AS INTEGER) "
                          "FROM STOCURI_TAUR ST WHERE ST.IDTAUR = T.ID), 0)");
    q.Exec();
    tbReordonare.CommitRetaining();
  } catch (...) {
    if (tbReordonare.InTransaction()) tbReordonare.RollbackRetaining();
    throw;
  }
  OpenRefresh(fActive, fOrder, -1);
  Locate(id);
}

// ---- Commands ----------------------------------------------------------------------

TBullCommands::TBullCommands(TdmTauri& aModule, IBullDialogs& aDialogs) : fModule(aModule), fDialogs(aDialogs) {}

// Rights are checked inside each command as well as on the buttons, so a command stays guarded
// whatever starts it. EditAnimal answers the new animal's ID, or -1 when cancelled, and the list
// is reloaded with that animal selected.
bool TBullCommands::Add() {
  if (!StockRightsForSession().add) return false;
  const int animal = fDialogs.EditAnimal(true, -1);
  if (animal <= 0) return false;
  fModule.RefreshSelecting(animal);
  return true;
}

// Edits the animal record behind the bull, so it needs IDANIMAL; ModificaInformatii edits the
// TAURI row and works with the bull's own ID.
bool TBullCommands::Edit() {
  if (!StockRightsForSession().edit) return false;
  const int animal = fModule.GetIDAnimal();
  if (animal < 1) return Warn(kNoSelection);
  const int saved = fDialogs.EditAnimal(false, animal);
  if (saved <= 0) return false;
  fModule.RefreshSelecting(animal);
  return true;
}

bool TBullCommands::ModificaInformatii() {
  if (!StockRightsForSession().edit) return false;
  const int id = fModule.GetID();
  if (id < 1) return Warn(kNoSelection);
  if (fDialogs.EditTaur(id) <= 0) return false;
  // The reload alone does not settle which bull is selected when several share an animal, so the
  // edited one is located by its own ID.
  fModule.Refresh();
  fModule.Locate(id);
  return true;
}

// Takes a bull out of use by means of the DATASTERGERE column, leaving the row in the table. The
// checks run from right to selection to stock to state, and the question comes last, so the user
// is asked only when the action can go ahead. A bull with stock above 0 is refused with a warning,
// an already inactive one silently.
bool TBullCommands::Inactivare() {
  if (!StockRightsForSession().remove) return false;
  const int id = fModule.GetID();
  if (id < 1) return Warn(kNoSelection);
  if (fModule.GetStoc() > 0) return Warn(kHasStock);
  if (!fModule.IsActiv()) return false;
  if (!Confirm("Sunteti sigur ca doriti sa inactivati acest record?")) return false;
  dmMain->Deletes().InactiveRecordByDate(id, "TAURI", "DATASTERGERE");
  fModule.Refresh();
  return true;
}

// The reverse of Inactivare, under the same remove right. Stock plays no part here; the only state
// check is that the bull is inactive.
bool TBullCommands::Reactivare() {
  if (!StockRightsForSession().remove) return false;
  const int id = fModule.GetID();
  if (id < 1) return Warn(kNoSelection);
  if (fModule.IsActiv()) return false;
  if (!Confirm("Sunteti sigur ca doriti sa Reactivati acest record?")) return false;
  dmMain->Deletes().ActivareRecordByDate(id, "TAURI", "DATASTERGERE");
  fModule.Refresh();
  return true;
}

// Shared body of MutaSus and MutaJos, which differ only in the module method passed in. Swap
// rethrows after its rollback, and the exception is turned into a message here because Qt does not
// support exceptions leaving a slot.
bool TBullCommands::Order(void (TdmTauri::*aChange)()) {
  if (!StockRightsForSession().edit) return false;
  if (fModule.GetID() < 1) return Warn(kNoSelection);
  try {
    (fModule.*aChange)();
  } catch (const std::exception& e) {
    if (auto* m = Messages()) m->ShowErrorMessage(e.what());
    return false;
  }
  return true;
}

bool TBullCommands::MutaSus() { return Order(&TdmTauri::MoveRecordUp); }
bool TBullCommands::MutaJos() { return Order(&TdmTauri::MoveRecordDown); }

// Does not go through Order because it needs no selected bull: the renumbering covers the whole
// table.
bool TBullCommands::Reordonare() {
  if (!StockRightsForSession().edit) return false;
  try {
    fModule.RenumeroteazaDupaStoc();
  } catch (const std::exception& e) {
    if (auto* m = Messages()) m->ShowErrorMessage(e.what());
    return false;
  }
  return true;
}

// Passes true as the third argument, where the window's Setup passes false for its recomputation
// on opening. The reload afterwards brings the new STOC values into the list.
bool TBullCommands::RecalculareStoc() {
  if (!StockRightsForSession().edit) return false;
  RecomputeStocTauri(dmMain->ibtrRead(), dmMain->ibtrUpdate(), true, ShellServices().progress);
  fModule.Refresh();
  return true;
}

// ---- List window ----------------------------------------------------------------------

namespace {
// Builds a read-only grid with whole-row single selection, so the current row always stands for
// one record and changes go through the commands.
QTableWidget* Grid(QWidget* aParent, const QStringList& aHeaders) {
  auto* grid = new QTableWidget(0, aHeaders.size(), aParent);
  grid->setHorizontalHeaderLabels(aHeaders);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background: rgb(166,202,240); }"));
  return grid;
}
// Must equal the position of "Stoc" in the header list given to Grid. It is used both to fill the
// column and to hide it, so adding a column before it means changing this number.
constexpr int kStocColumn = 5;
}  // namespace

// Builds the controls and restores the saved choices before connecting signals, so restoring them
// triggers neither a reload nor a new save. The module must exist before the commands, which keep
// a reference to it; the window passes itself as their source of dialogs. No bulls are loaded
// until Setup.
TfrmTauri::TfrmTauri() : TfrmMasterBovaris("TfrmTauri") {
  setWindowTitle(QStringLiteral("Tauri"));
  fModule = std::make_unique<TdmTauri>(dmMain->dbSource());
  fCommands = std::make_unique<TBullCommands>(*fModule, *this);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  btnAdd = new QPushButton(QStringLiteral("Adauga Taur"), this);
  btnEdit = new QPushButton(QStringLiteral("Modifica Taur"), this);
  btnInformatii = new QPushButton(QStringLiteral("Modifica Informatii"), this);
  btnInactivare = new QPushButton(QStringLiteral("Inactivare"), this);
  btnReactivare = new QPushButton(QStringLiteral("Reactivare"), this);
  btnRecalculare = new QPushButton(QStringLiteral("Recalculare Stoc"), this);
  for (auto* b : {btnAdd, btnEdit, btnInformatii, btnInactivare, btnReactivare, btnRecalculare})
    top->addWidget(b);
  top->addStretch();
  layout->addLayout(top);
  auto* reports = new QHBoxLayout;
  btnRaportMonte = new QPushButton(QStringLiteral("Raport Monte"), this);
  btnFisaDepozit = new QPushButton(QStringLiteral("Fisa Depozit"), this);
  btnRaportStoc = new QPushButton(QStringLiteral("Raport Stoc"), this);
  btnFisaAchizitie = new QPushButton(QStringLiteral("Fisa Depozit Achizitie"), this);
  for (auto* b : {btnRaportMonte, btnFisaDepozit, btnRaportStoc, btnFisaAchizitie}) reports->addWidget(b);
  reports->addStretch();
  lStocCaption = new QLabel(QStringLiteral("Stoc:"), this);
  lStoc = new QLabel(this);
  reports->addWidget(lStocCaption);
  reports->addWidget(lStoc);
  layout->addLayout(reports);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto* selection = new QHBoxLayout;
  selection->addWidget(new QLabel(QStringLiteral("  Selectie   "), left));
  rbToti = new QRadioButton(QStringLiteral("Toti"), left);
  rbActivi = new QRadioButton(QStringLiteral("Activi"), left);
  rbInactivi = new QRadioButton(QStringLiteral("Inactivi"), left);
  auto* group = new QButtonGroup(this);
  int index = 0;
  for (auto* r : {rbToti, rbActivi, rbInactivi}) {
    // The ids 0, 1 and 2 follow the order of this list and are saved as they are. They must match
    // the aActive values of OpenRefresh and the results of Selection.
    group->addButton(r, index++);
    selection->addWidget(r);
  }
  QSettings settings;
  // Anything other than 0 or 2, a missing setting included, selects the active bulls.
  const int stored = settings.value(QStringLiteral("Tauri/Selectie"), 1).toInt();
  (stored == 0 ? rbToti : stored == 2 ? rbInactivi : rbActivi)->setChecked(true);
  selection->addStretch();
  leftLayout->addLayout(selection);
  auto* order = new QHBoxLayout;
  order->addWidget(new QLabel(QStringLiteral("Ordonare dupa:"), left));
  cbOrdonare = new QComboBox(left);
  for (const auto& o : kOrders) cbOrdonare->addItem(QString::fromLatin1(o.text));
  // A saved number may not fit the current list, so it is clamped: with eight choices, 12 becomes
  // 7 and -1 becomes 0.
  cbOrdonare->setCurrentIndex(std::clamp(settings.value(QStringLiteral("Tauri/Ordonare"), 0).toInt(), 0,
                                         kOrderCount - 1));
  order->addWidget(cbOrdonare, 1);
  leftLayout->addLayout(order);
  auto* moves = new QHBoxLayout;
  btnSus = new QPushButton(QStringLiteral("Muta in Sus"), left);
  btnJos = new QPushButton(QStringLiteral("Muta in Jos"), left);
  btnReordonare = new QPushButton(QStringLiteral("Reordonare Importanta dupa stoc (cel mai mare stoc primul)"), left);
  for (auto* b : {btnSus, btnJos, btnReordonare}) moves->addWidget(b);
  moves->addStretch();
  lPosition = new QLabel(QStringLiteral("[0/0]"), left);
  moves->addWidget(lPosition);
  leftLayout->addLayout(moves);
  gridTauri = Grid(left, {"_", ".", "Matricol", "Cod Animal", "Nume", "Stoc", "Importanta"});
  gridTauri->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* renumber = new QAction(QStringLiteral("Reordonare Importanta dupa stoc (cel mai mare stoc primul)"), gridTauri);
  gridTauri->addAction(renumber);
  leftLayout->addWidget(gridTauri, 1);
  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  lMonte = new QLabel(QStringLiteral("    Monte Efectuate:0"), right);
  rightLayout->addWidget(lMonte);
  gridMonte = Grid(right, {"Cod Animal", "Data Montei", "Nr Monta", "Proprietar"});
  gridMonte->horizontalHeader()->setStretchLastSection(true);
  rightLayout->addWidget(gridMonte, 1);
  splitter->addWidget(left);
  splitter->addWidget(right);
  const int width = settings.value(QStringLiteral("Tauri/LatimeStanga"), 620).toInt();
  // Splits the initial window width of 1100. The default of 620 on the left leaves 480 for the
  // matings.
  splitter->setSizes({width, 1100 - width});
  layout->addWidget(splitter, 1);
  resize(1100, 600);

  connect(btnAdd, &QPushButton::clicked, this, [this] { Run(&TBullCommands::Add); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { Run(&TBullCommands::Edit); });
  // A double click reaches the grid even when the button is disabled, so the button's state is
  // checked to apply the same rights. The context menu action below does likewise.
  connect(gridTauri, &QTableWidget::cellDoubleClicked, this, [this] {
    if (btnEdit->isEnabled()) Run(&TBullCommands::Edit);
  });
  connect(btnInformatii, &QPushButton::clicked, this, [this] { Run(&TBullCommands::ModificaInformatii); });
  connect(btnInactivare, &QPushButton::clicked, this, [this] { Run(&TBullCommands::Inactivare); });
  connect(btnReactivare, &QPushButton::clicked, this, [this] { Run(&TBullCommands::Reactivare); });
  connect(btnSus, &QPushButton::clicked, this, [this] { Run(&TBullCommands::MutaSus); });
  connect(btnJos, &QPushButton::clicked, this, [this] { Run(&TBullCommands::MutaJos); });
  connect(btnReordonare, &QPushButton::clicked, this, [this] { Run(&TBullCommands::Reordonare); });
  connect(renumber, &QAction::triggered, this, [this] {
    if (btnReordonare->isEnabled()) Run(&TBullCommands::Reordonare);
  });
  connect(btnRecalculare, &QPushButton::clicked, this, [this] { Run(&TBullCommands::RecalculareStoc); });
  connect(btnRaportMonte, &QPushButton::clicked, this, [this] {
    if (auto* s = ReportStarter()) s->StartReportByID(kRaportMonte, fModule->GetID());
  });
  for (auto [button, report] : {std::pair{btnFisaDepozit, kRaportFisaDepozit}, std::pair{btnRaportStoc, kRaportStoc},
                                std::pair{btnFisaAchizitie, kRaportFisaAchizitie}}) {
    // The init capture is needed because C++17 does not allow a lambda to capture a structured
    // binding by name. It also gives each button its own copy of the report number.
    connect(button, &QPushButton::clicked, this, [this, r = report] {
      if (auto* s = ReportStarter()) s->StartReportAditionalOptions(r, fModule->GetID(), true);
    });
  }
  // idClicked is emitted for user clicks only, not for setChecked, so this handler needs no
  // fFilling test, unlike the combo box handler.
  connect(group, &QButtonGroup::idClicked, this, [this](int aId) {
    QSettings().setValue(QStringLiteral("Tauri/Selectie"), aId);
    Refresh();
  });
  connect(cbOrdonare, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (fFilling) return;
    QSettings().setValue(QStringLiteral("Tauri/Ordonare"), aIndex);
    Refresh();
  });
  connect(splitter, &QSplitter::splitterMoved, this, [splitter] {
    QSettings().setValue(QStringLiteral("Tauri/LatimeStanga"), splitter->sizes().value(0));
  });
  // Moving to another row selects that bull in the module and redraws only the matings and labels.
  // Changes made by ShowBulls itself are ignored, since half-filled rows would otherwise overwrite
  // the module's selection.
  connect(gridTauri, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (fFilling) return;
    fModule->SetCurrent(aRow);
    SetInterface();
  });
}

TfrmTauri::~TfrmTauri() = default;

int TfrmTauri::Selection() const { return rbToti->isChecked() ? 0 : rbInactivi->isChecked() ? 2 : 1; }

// Stocks are recomputed before the list is read, so the STOC column shows the updated figures from
// the start.
void TfrmTauri::Setup() {
  TfrmMasterBovaris::Setup();
  RecomputeStocTauri(dmMain->ibtrRead(), dmMain->ibtrUpdate(), false, ShellServices().progress);
  fModule->OpenRefresh(Selection(), cbOrdonare->currentIndex(), -1);
  ShowBulls();
}

// Rights decide whether a button is enabled, options whether it is visible. Hiding the stock
// column and the stock controls together keeps the window consistent when semen stock is not in
// use.
void TfrmTauri::HideNoRightPages() {
  const TStockRights r = StockRightsForSession();
  btnAdd->setEnabled(r.add);
  for (auto* b : {btnEdit, btnInformatii, btnSus, btnJos, btnReordonare, btnRecalculare}) b->setEnabled(r.edit);
  btnInactivare->setEnabled(r.remove);
  btnReactivare->setEnabled(r.remove);
  const bool stocks = UseStocMaterialSeminal();
  for (QWidget* w : std::initializer_list<QWidget*>{btnFisaDepozit, btnRaportStoc, btnRecalculare, lStocCaption, lStoc})
    w->setVisible(stocks);
  // Needs both options: the purchase sheet stays hidden when stock is in use but the purchase
  // price option is off.
  btnFisaAchizitie->setVisible(stocks && CurrentOptions()->Bool(kOptionPretAchizitieMS));
  gridTauri->setColumnHidden(kStocColumn, !stocks);
  // Each report is looked up under the same dispatch kind that its click handler uses, so a button
  // is enabled only if its report can be started that way.
  btnRaportMonte->setEnabled(IsReportAvailable(TReportDispatch::ByID, kRaportMonte));
  btnFisaDepozit->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportFisaDepozit));
  btnRaportStoc->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportStoc));
  btnFisaAchizitie->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportFisaAchizitie));
}

// Carries the selection over by animal ID, because row numbers shift when the filter or order
// changes.
void TfrmTauri::Refresh() {
  fModule->OpenRefresh(Selection(), cbOrdonare->currentIndex(), fModule->GetIDAnimal());
  ShowBulls();
}

// Redraws whatever the command returned. The commands reload the module themselves, so a cancelled
// one just shows the rows already in memory.
void TfrmTauri::Run(bool (TBullCommands::*aCommand)()) {
  ((*fCommands).*aCommand)();
  ShowBulls();
}

// Copies the module's rows into the grid and then restores the module's selection. Grid row i must
// be fRows[i], since the selection handler hands the row number straight to SetCurrent; sorting
// inside the widget would break that link.
void TfrmTauri::ShowBulls() {
  fFilling = true;
  const auto& rows = fModule->Rows();
  gridTauri->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    // The state and the kind of mating in words a farmer reads.
    auto* state = new QTableWidgetItem(r.active ? QStringLiteral("Activ") : QStringLiteral("Inactiv"));
    state->setForeground(r.active ? QColor(0x1E, 0x7B, 0x34) : QColor(0xB0, 0x20, 0x20));
    gridTauri->setItem(i, 0, state);
    auto* kind = new QTableWidgetItem(r.typeOf == 0 ? QStringLiteral("IA") : QStringLiteral("MN"));
    kind->setToolTip(r.typeOf == 0 ? QStringLiteral("Insamantare artificiala") : QStringLiteral("Monta naturala"));
    gridTauri->setItem(i, 1, kind);
    gridTauri->setItem(i, 2, new QTableWidgetItem(Q(r.matricol)));
    gridTauri->setItem(i, 3, new QTableWidgetItem(Q(r.codAnimal)));
    gridTauri->setItem(i, 4, new QTableWidgetItem(Q(r.nume)));
    auto* stock = new QTableWidgetItem(r.hasStock ? QString::number(r.stoc) : QString());
    stock->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridTauri->setItem(i, kStocColumn, stock);
    gridTauri->setItem(i, 6, new QTableWidgetItem(QString::number(r.orderIndex)));
  }
  gridTauri->resizeColumnsToContents();
  gridTauri->setColumnWidth(4, std::max(160, gridTauri->columnWidth(4)));
  // With no current bull the index is -1, which leaves the grid without a current cell.
  gridTauri->setCurrentCell(fModule->CurrentIndex(), 2);
  // Cleared before SetInterface, which raises and clears the same flag itself. Because the flag is
  // not a counter, calling SetInterface during the filling would end the protection early.
  fFilling = false;
  SetInterface();
}

void TfrmTauri::SetInterface() {
  fFilling = true;
  // The index counts from 0 and the label from 1, so index 2 of 10 rows reads [3/10] and no
  // selection reads [0/10].
  lPosition->setText(QStringLiteral("[%1/%2]").arg(fModule->CurrentIndex() + 1).arg(fModule->Rows().size()));
  const std::string caption = fModule->GetStergereCaption();
  // Inactivare acts on active bulls only, so the "Stergere" caption of an inactive bull and the
  // empty one are both shown as "Inactivare".
  btnInactivare->setText(Q(caption.empty() || caption == "Stergere" ? "Inactivare" : caption));
  btnReactivare->setVisible(fModule->Current() && !fModule->IsActiv());
  lStoc->setText(QString::number(fModule->GetStoc()));
  const auto& monte = fModule->Monte();
  lMonte->setText(QStringLiteral("    Monte Efectuate:%1").arg(monte.size()));
  gridMonte->setRowCount(static_cast<int>(monte.size()));
  for (int i = 0; i < static_cast<int>(monte.size()); ++i) {
    const auto& m = monte[static_cast<std::size_t>(i)];
    gridMonte->setItem(i, 0, new QTableWidgetItem(Q(m.fullCod)));
    gridMonte->setItem(i, 1, new QTableWidgetItem(Q(m.dataMontei)));
    gridMonte->setItem(i, 2, new QTableWidgetItem(QString::number(m.numarMonta)));
    gridMonte->setItem(i, 3, new QTableWidgetItem(Q(m.fullProprietar)));
  }
  fFilling = false;
}

// args.id works both ways: it carries the animal in and is read back as the result after
// acceptance. A missing result or a rejected dialog gives -1, which the commands treat as nothing
// saved.
int TfrmTauri::EditAnimal(bool aInsert, int aIDAnimal) {
  TModalOpenArgs args;
  args.id = aIDAnimal;
  args.edit = !aInsert;
  args.argument = kBaseInsertTaur | (aInsert ? kBaseInsertTaurIA : 0);
  args.parent = this;
  const auto result = ModalOpeners().Open(kBaseInsertDialog, args);
  return result && *result == QDialog::Accepted ? args.id : -1;
}

int TfrmTauri::EditTaur(int aID) {
  TModalOpenArgs args;
  args.id = aID;
  args.edit = true;
  args.parent = this;
  const auto result = ModalOpeners().Open(kTauriModify, args);
  return result && *result == QDialog::Accepted ? args.id : -1;
}

// ---- Bull dialog ----------------------------------------------------------------------

TfrmTauriModify::TfrmTauriModify(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  // Creates an edit bound to one field of dsLocal, so its text reaches the record without extra
  // code. The two radio buttons have no such binding, which is why ApplyControls exists.
  auto edit = [this](const char* aField) {
    auto* e = new TDBEdit(pClient);
    e->SetDataSource(dsLocal);
    e->SetDataField(aField);
    return e;
  };
  edAlteInformatii = edit("OTHER_INFO");
  edImportanta = edit("ORDERINDEX");
  auto* kind = new QWidget(pClient);
  auto* h = new QHBoxLayout(kind);
  h->setContentsMargins(0, 0, 0, 0);
  rbInsamantare = new QRadioButton(QStringLiteral("Insamantare Artificiala"), kind);
  rbMonta = new QRadioButton(QStringLiteral("Monta Naturala"), kind);
  h->addWidget(rbInsamantare);
  h->addWidget(rbMonta);
  ClientForm()->addRow(QStringLiteral("Alte Informatii"), edAlteInformatii);
  ClientForm()->addRow(QStringLiteral("Importanta"), edImportanta);
  ClientForm()->addRow(QStringLiteral("Tip"), kind);
  resize(440, 180);
}

// The base Setup has to run first, because fID and fInternalState are read right after it. Editing
// opens the existing row; any other state starts a new one with a new IDGLOBAL and TYPEOF 0. The
// radio button is set last, once TYPEOF holds its value. TYPEOF 1 selects natural mating, and
// other values select artificial insemination.
void TfrmTauriModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM TAURI WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.GeneratorLinks().SetText("ID=TAURI_GEN");
  qLocal.Open();
  if (fInternalState == dssEdit) {
    qLocal.Edit();
  } else {
    qLocal.Insert();
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    qLocal.FieldByName("TYPEOF").SetAsInteger(0);
  }
  (qLocal.FieldByName("TYPEOF").AsInteger() == 1 ? rbMonta : rbInsamantare)->setChecked(true);
}

// Copies the radio choice into TYPEOF, but only when it differs or the field is null. Writing an
// equal value could mark an untouched record as changed. Outside edit and insert states the field
// cannot be written, so nothing happens.
void TfrmTauriModify::ApplyControls() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return;
  const int kind = rbMonta->isChecked() ? 1 : 0;
  auto& field = qLocal.FieldByName("TYPEOF");
  if (field.IsNull() || field.AsInteger() != kind) field.SetAsInteger(kind);
}

// The radio choice is applied first; otherwise changing only the mating type would not count as a
// change.
bool TfrmTauriModify::NeedToSave() {
  ApplyControls();
  return TfrmCustomModifyBovaris::NeedToSave();
}

// Posts the row, reads its ID for the caller and then commits. A failure is logged and rethrown,
// so the caller learns of it and true is returned only after the commit.
bool TfrmTauriModify::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  try {
    ApplyControls();
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    if (auto* m = Messages()) m->WriteErrorLogFile(e.what());
    throw;
  }
}

bool TfrmTauriModify::Cancel() {
  try {
    // An error while dropping the pending edit is swallowed so that the base class Cancel still
    // runs and the dialog can close.
    if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Cancel();
  } catch (const std::exception&) {
  }
  return TfrmCustomModifyBovaris::Cancel();
}

// ---- Quick add ----------------------------------------------------------------------

namespace {

// A new bull from other windows: the primary animal data dialog in bull
// mode, answering the bull's TAURI.ID rather than the animal's.
class TBullQuickAdd : public TfrmCustomModify {
 public:
  // Opens the other dialog in place of showing itself, then looks up the bull by the animal ID
  // that came back. If the animal has no TAURI row, fResultID becomes -1 and the result is
  // Rejected, so an accepted result always comes with a valid bull ID.
  int exec() override {
    TModalOpenArgs args;
    args.argument = kBaseInsertTaur | kBaseInsertTaurIA;
    args.parent = parentWidget();
    const auto result = ModalOpeners().Open(kBaseInsertDialog, args);
    if (!result || *result != QDialog::Accepted || args.id <= 0) return QDialog::Rejected;
    TIB_Transaction& tr = dmMain->ibtrRead();
    if (!tr.InTransaction()) tr.StartTransaction();
    herdsql::TStatement q(tr, "SELECT ID FROM TAURI WHERE IDANIMAL = :AIDANIMAL");
    q.Int("AIDANIMAL", args.id);
    fResultID = q.Open() && !q.Eof() ? q.Field("ID").AsInteger() : -1;
    q.Close();
    return fResultID > 0 ? QDialog::Accepted : QDialog::Rejected;
  }
};

}  // namespace

// ---- Registration ----------------------------------------------------------------------

void RegisterBullWindows() {
  WindowFactories().Register("TfrmTauri", []() -> TfrmMaster* { return new TfrmTauri(); });
  // The dialog lives on the stack for one call, so its result must be copied out before it is
  // destroyed. a.id is replaced only on acceptance, and TfrmTauri::EditTaur reads the saved ID
  // from there.
  ModalOpeners().Register(kTauriModify, [](TModalOpenArgs& a) {
    TfrmTauriModify dialog(a.parent);
    dialog.Setup(a.edit ? dssEdit : dssInsert, a.id);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) a.id = dialog.GetResultID();
    return result;
  });
  TQuickAddDialog quick;
  quick.create = [](int) -> std::unique_ptr<TfrmCustomModify> { return std::make_unique<TBullQuickAdd>(); };
  // Left empty because TBullQuickAdd prepares its arguments inside exec.
  quick.setupInsert = [](TfrmCustomModify&, int) {};
  RegisterQuickAddDialog(kTauriModify, std::move(quick));
}

}  // namespace bovaris
