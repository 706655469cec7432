/*
 * Lists feed products with their stock and recipe, and lets the user edit both. The module holds
 * the product rows and the ingredients of the current row. The command object checks rights and
 * state, asks for confirmation, writes, then reloads the module. The window runs each command
 * through Run, which redraws both grids from the module whatever the result. The commands reach
 * the edit dialogs through an interface that the window implements, and the dialogs are opened by
 * registered name, so RegisterFeedProductWindows has to run before any of them is needed.
 */
#include "desktop/registers/stocks/feed_products.h"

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
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/herd_data/stocks/stock_documents.h"
#include "desktop/registers/stocks/stock_document_module.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {
namespace {

// Option number read in HideNoRightPages. When it is off, the stock column and the two stock
// report buttons are hidden.
constexpr int kOptionFuraje = 10021;
// Report numbers handed to the report starter. The first two are started with a product id, the
// recipe report with a recipe id.
constexpr int kRaportStocFuraje = 90;
constexpr int kRaportFisaDepozit = 91;
constexpr int kRaportReteta = 105;
constexpr const char* kNoSelection = "Nu este selectata nici o inregistrare!";
constexpr const char* kHasStock = "Aceasta inregistrare nu poate fi inactivata deoarece are stoc!";
constexpr const char* kConfirmInactivate = "Sunteti sigur ca doriti sa inactivati acesta inregistrare?";
constexpr const char* kConfirmDelete = "Sunteti sigur ca doriti sa stergeti acesta inregistrare?";
constexpr const char* kNoRecipe = "Acest produs nu are definita o reteta!";
constexpr const char* kRecipeValidated = "Acesta reteta este validata!";

QString Q(const std::string& aText) { return QString::fromStdString(aText); }
IMessageBoxes* Messages() { return ShellServices().messages; }
// Always returns false, so a command or a Validate can show the message and refuse in one
// statement: return Warn(...).
bool Warn(const std::string& aText) {
  if (auto* m = Messages()) m->ShowWarningMessage(aText);
  return false;
}
// Without a message service the answer counts as no, so nothing that needs a confirmation goes
// ahead unasked.
bool Confirm(const std::string& aText) {
  auto* m = Messages();
  return m && m->ShowConfirmMessage(aText) == kMessageResultYes;
}
// Formats with three decimals, then drops trailing zeros and a bare point: 2.500 becomes "2.5" and
// 3.000 becomes "3". The loop stops once the point is gone, so 100.000 gives "100" and not "1".
std::string Number3(double aValue) {
  QString t = QString::number(aValue, 'f', 3);
  while (t.contains('.') && (t.endsWith('0') || t.endsWith('.'))) t.chop(1);
  return t.toStdString();
}

}  // namespace

// ---- Module ----------------------------------------------------------------------

TdmProduseFuraje::TdmProduseFuraje(TIB_Connection& aConnection) : fRead(&aConnection) {}

// Ends the read transaction if a load left it open. Exceptions are swallowed because one that
// escapes a destructor would terminate the program.
TdmProduseFuraje::~TdmProduseFuraje() {
  try {
    if (fRead.InTransaction()) fRead.Commit();
  } catch (const std::exception&) {
  }
}

// Reloads all product rows, then makes the row with aLocateID current. aActive is 0 for all
// products, 1 for active and 2 for inactive, the same numbers the window gives its radio buttons.
// If the id is not in the filtered result, no row is current and the ingredient list ends up
// empty.
void TdmProduseFuraje::OpenRefresh(int aActive, int aLocateID) {
  fActive = aActive;
  // The joins are outer joins, so a product with no unit, no stock row or no recipe still appears
  // in the list.
  std::string sql =
      "SELECT P.ID, P.COD, P.DENUMIRE, P.OTHERINFO, P.RATIE, P.STOC_WARNING, P.STOC_OPTIM, P.DATASTERGERE, "
      "UM.UNITATE AS UM, RP.ID AS IDRETETA, RP.ISPUBLISHED, RP.UNIT_WEIGHT, SP.STOC FROM PRODUSE P "
      "LEFT JOIN UNITATIMASURA UM ON UM.ID = P.IDUM LEFT JOIN STOCURI_PRODUSE SP ON SP.IDPRODUS = P.ID "
      "LEFT JOIN RETETE_PRODUSE RP ON RP.IDPRODUS = P.ID";
  if (aActive == 1) sql += " WHERE P.DATASTERGERE IS NULL";
  if (aActive == 2) sql += " WHERE P.DATASTERGERE IS NOT NULL";
  sql += " ORDER BY P.DENUMIRE, P.COD";
  // The transaction of the previous load is closed first, so each full reload reads in a new one.
  // It then stays open for the ingredient and weight queries that follow.
  if (fRead.InTransaction()) fRead.Commit();
  fRead.StartTransaction();
  herdsql::TStatement q(fRead, sql);
  fRows.clear();
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TFeedProductRow r;
    r.id = q.Field("ID").AsInteger();
    r.cod = q.Field("COD").AsString();
    r.denumire = q.Field("DENUMIRE").AsString();
    r.otherInfo = q.Field("OTHERINFO").AsString();
    r.ratie = q.Field("RATIE").AsFloat();
    r.stocWarning = q.Field("STOC_WARNING").AsInteger();
    r.stocOptim = q.Field("STOC_OPTIM").AsInteger();
    // A product is active as long as DATASTERGERE is empty. Inactivating stamps that column, and
    // reactivating goes through the matching call on the same column.
    r.active = q.Field("DATASTERGERE").IsNull();
    r.unitate = q.Field("UM").AsString();
    // Zero stands for "no recipe". Ids above zero are what OpenRefreshItems and the grid's
    // validity icon test for.
    r.idReteta = q.Field("IDRETETA").IsNull() ? 0 : q.Field("IDRETETA").AsInteger();
    r.published = q.Field("ISPUBLISHED").AsInteger() == 1;
    r.unitWeight = q.Field("UNIT_WEIGHT").AsFloat();
    r.stoc = q.Field("STOC").AsFloat();
    fRows.push_back(r);
  }
  q.Close();
  // The old index means nothing for the new rows, so it is reset before the search. The loop runs
  // to the end, so the last row with a matching id wins.
  fCurrent = -1;
  for (std::size_t i = 0; i < fRows.size(); ++i)
    if (fRows[i].id == aLocateID) fCurrent = static_cast<int>(i);
  // Must come after fCurrent is set, because the ingredients are chosen by the current row's
  // recipe.
  OpenRefreshItems();
}

// Loads the ingredients of the current product's recipe and makes the first one current. The old
// list is cleared before the early return, so moving to a product without a recipe cannot leave
// another recipe's ingredients behind.
void TdmProduseFuraje::OpenRefreshItems() {
  fItems.clear();
  fCurrentItem = -1;
  if (GetIDRETETA() <= 0) return;
  if (!fRead.InTransaction()) fRead.StartTransaction();
  herdsql::TStatement q(
      fRead,
      "SELECT RPI.ID, P.DENUMIRE, RPI.QTY FROM RETETE_PRODUSE_ITEMS RPI LEFT JOIN PRODUSE P ON "
      "P.ID = RPI.IDPRODUS WHERE RPI.IDRETETA = :AIDRETETA ORDER BY RPI.ID");
  q.Int("AIDRETETA", GetIDRETETA());
  for (bool more = q.Open(); more && !q.Eof(); q.Next())
    fItems.push_back({q.Field("ID").AsInteger(), q.Field("DENUMIRE").AsString(), q.Field("QTY").AsFloat()});
  q.Close();
  if (!fItems.empty()) fCurrentItem = 0;
}

// Any index outside the rows becomes -1, meaning no current product. Qt also passes -1 when a grid
// loses its current cell. The ingredients are reloaded each time, which puts the ingredient cursor
// back on the first one.
void TdmProduseFuraje::SetCurrent(int aIndex) {
  fCurrent = (aIndex >= 0 && aIndex < static_cast<int>(fRows.size())) ? aIndex : -1;
  OpenRefreshItems();
}

void TdmProduseFuraje::SetCurrentItem(int aIndex) {
  fCurrentItem = (aIndex >= 0 && aIndex < static_cast<int>(fItems.size())) ? aIndex : -1;
}

// Returns -1 when no ingredient is current. The item commands treat any id of zero or less as
// nothing selected.
int TdmProduseFuraje::GetIDITEM() const {
  return fCurrentItem >= 0 ? fItems[static_cast<std::size_t>(fCurrentItem)].id : -1;
}

// Names the action that Reactivare would perform on the current row. It is empty when there is no
// row, and SetInterface then falls back to "Inactivare".
std::string TdmProduseFuraje::GetStergereCaption() const {
  if (!Current()) return {};
  return IsActiv() ? "Inactivare" : "Activare";
}

// Asks the database for the weight on each call instead of using a field of the loaded row. A
// product without a recipe gives 0 without a query.
double TdmProduseFuraje::GreutateReteta() {
  if (!IsReteta()) return 0;
  if (!fRead.InTransaction()) fRead.StartTransaction();
  return GetGreutateReteta(fRead, GetIDRETETA());
}

// ---- Commands ----------------------------------------------------------------------

TFeedProductCommands::TFeedProductCommands(TdmProduseFuraje& aModule, IFeedProductDialogs& aDialogs)
    : fModule(aModule), fDialogs(aDialogs) {}

// A missing right ends the command silently, here and in the other commands, since
// HideNoRightPages has already disabled the button. On success the list is reloaded with the new
// product located.
bool TFeedProductCommands::Add() {
  if (!StockRightsForSession().add) return false;
  const int id = fDialogs.EditProduct(true, -1);
  if (id <= 0) return false;
  fModule.Refresh(id);
  return true;
}

bool TFeedProductCommands::Edit() {
  if (!StockRightsForSession().edit) return false;
  const int id = fModule.GetID();
  if (id <= 0) return Warn(kNoSelection);
  // The dialog returns the saved id, or -1 when it was cancelled, in which case nothing is
  // reloaded.
  const int saved = fDialogs.EditProduct(false, id);
  if (saved <= 0) return false;
  fModule.Refresh(saved);
  return true;
}

// Works in two stages. An active product is only stamped as inactive, while a product that is
// already inactive is deleted from PRODUSE. With all products shown, pressing the button twice on
// the same row therefore first inactivates it and then, after a different question, deletes it.
// Stock above zero blocks both stages.
bool TFeedProductCommands::Sterge() {
  if (!StockRightsForSession().remove) return false;
  const int id = fModule.GetID();
  if (id <= 0) return Warn(kNoSelection);
  if (fModule.GetStoc() > 0) return Warn(kHasStock);
  if (fModule.IsActiv()) {
    if (!Confirm(kConfirmInactivate)) return false;
    dmMain->Deletes().InactiveRecordByDate(id, "PRODUSE", "DATASTERGERE");
    fModule.Refresh(id);
    return true;
  }
  if (!Confirm(kConfirmDelete)) return false;
  dmMain->Deletes().DeleteRecord("PRODUSE", id);
  // The row is gone, so there is no id to locate. ShowProducts then selects the first row, if
  // there is one.
  fModule.Refresh(-1);
  return true;
}

// Switches the product between active and inactive; the button caption follows through
// GetStergereCaption. Unlike Sterge it never deletes a row. The stock check applies only when
// inactivating, so an inactive product can be reactivated whatever its stock.
bool TFeedProductCommands::Reactivare() {
  if (!StockRightsForSession().remove) return false;
  const int id = fModule.GetID();
  if (id <= 0) return Warn(kNoSelection);
  if (!fModule.IsActiv()) {
    if (!Confirm("Sunteti sigur ca doriti sa Reactivati acest record?")) return false;
    dmMain->Deletes().ActivareRecordByDate(id, "PRODUSE", "DATASTERGERE");
  } else {
    if (fModule.GetStoc() > 0) return Warn(kHasStock);
    if (!Confirm(kConfirmInactivate)) return false;
    dmMain->Deletes().InactiveRecordByDate(id, "PRODUSE", "DATASTERGERE");
  }
  fModule.Refresh(id);
  return true;
}

// Gives the current product a recipe, after which the recipe panel appears for it. A product that
// already has one is refused before the question is asked.
bool TFeedProductCommands::TransformaInReteta() {
  if (!StockRightsForSession().edit) return false;
  const int id = fModule.GetID();
  if (id <= 0) return Warn(kNoSelection);
  if (fModule.IsReteta()) return Warn("Acest produs are deja definita o reteta!");
  if (!Confirm("Sunteti sigur ca doriti ca acest produs sa fie o reteta de furaje?")) return false;
  GetOrCreateRetetaProdus(dmMain->ibtrRead(), id, Session().IDOperatorAUTH());
  fModule.Refresh(id);
  return true;
}

bool TFeedProductCommands::StergeReteta() {
  if (!StockRightsForSession().remove) return false;
  if (!fModule.IsReteta()) return Warn(kNoSelection);
  if (!Confirm(kConfirmDelete)) return false;
  // Deletes the recipe record, not the product. The reload locates the same product, which then
  // shows without the recipe panel.
  dmMain->Deletes().DeleteRecord("RETETE_PRODUSE", fModule.GetIDRETETA());
  fModule.Refresh(fModule.GetID());
  return true;
}

// Rebuilds the product stock through the stock documents, using the shared read, update and delete
// transactions. It needs no selected product.
bool TFeedProductCommands::RecalculareStoc() {
  if (!StockRightsForSession().edit) return false;
  TStockDocuments docs(dmMain->ibtrRead(), dmMain->ibtrUpdate(), dmMain->ibtrDelete(), Messages(),
                       ShellServices().progress);
  docs.RecomputeStocProduse(true);
  // The feeding control panel is marked dirty because stock figures may have changed. The reload
  // below does the same job for this list.
  SetControlPanelFurajareDirty();
  fModule.Refresh(fModule.GetID());
  return true;
}

// Shared gate for adding, changing and deleting ingredients. It checks for a product, then a
// recipe, then that the recipe is not validated, and shows the message for the first check that
// fails. A validated recipe has to be invalidated before its ingredients can change.
bool TFeedProductCommands::RecipeEditable() {
  if (fModule.GetID() <= 0) return Warn(kNoSelection);
  if (!fModule.IsReteta()) return Warn(kNoRecipe);
  if (fModule.IsRetetaValidata()) return Warn(kRecipeValidated);
  return true;
}

// The -1 stands for "no ingredient yet". The recipe id travels separately, so the dialog knows
// which recipe the new row belongs to.
bool TFeedProductCommands::ItemAdd() {
  if (!StockRightsForSession().edit || !RecipeEditable()) return false;
  if (fDialogs.EditIngredient(true, -1, fModule.GetIDRETETA()) <= 0) return false;
  fModule.Refresh(fModule.GetID());
  return true;
}

bool TFeedProductCommands::ItemEdit() {
  if (!StockRightsForSession().edit || !RecipeEditable()) return false;
  const int item = fModule.GetIDITEM();
  if (item <= 0) return Warn(kNoSelection);
  if (fDialogs.EditIngredient(false, item, fModule.GetIDRETETA()) <= 0) return false;
  // A full reload keeps the product but moves the ingredient cursor back to the first row.
  fModule.Refresh(fModule.GetID());
  return true;
}

bool TFeedProductCommands::ItemDelete() {
  if (!StockRightsForSession().edit || !RecipeEditable()) return false;
  const int item = fModule.GetIDITEM();
  if (item <= 0) return Warn(kNoSelection);
  if (!Confirm(kConfirmDelete)) return false;
  dmMain->Deletes().DeleteRecord("RETETE_PRODUSE_ITEMS", item);
  fModule.OpenRefreshItems();
  return true;
}

// Flips the published state of the recipe. The new state is the opposite of the loaded one and
// also picks the question: an unpublished recipe asks about validating and is sent as 1, a
// published one is sent as 0.
bool TFeedProductCommands::ValidareInvalidare() {
  if (!StockRightsForSession().edit) return false;
  if (fModule.GetID() <= 0) return Warn(kNoSelection);
  if (!fModule.IsReteta()) return Warn(kNoRecipe);
  const bool publish = !fModule.IsRetetaValidata();
  if (!Confirm(
          publish
              ? "Sunteti sigur ca doriti sa validati aceasta reteta si sa-mi produca efecte pentru productie?"
              : "Sunteti sigur ca doriti sa invalidati aceasta reteta?"))
    return false;
  // A failure is shown to the user here and not passed on. The list is reloaded on this path too,
  // so it shows the stored state and not the one that was asked for.
  try {
    TIB_Transaction& tr = dmMain->ibtrUpdate();
    if (!tr.InTransaction()) tr.StartTransaction();
    ValidareInvalidareReteta(tr, fModule.GetIDRETETA(), publish ? 1 : 0, Session().IDOperatorAUTH());
  } catch (const std::exception& e) {
    if (auto* m = Messages()) m->ShowErrorMessage(e.what());
    fModule.Refresh(fModule.GetID());
    return false;
  }
  fModule.Refresh(fModule.GetID());
  return true;
}

// ---- List window ----------------------------------------------------------------------

namespace {
// Both grids share this setup: single whole-row selection and no editing in cells, so changes go
// through the dialogs. The number of headers sets the number of columns, and the rows are added
// when data is shown.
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
}  // namespace

TfrmProduseFuraje::TfrmProduseFuraje() : TfrmMasterBovaris("TfrmProduseFuraje") {
  setWindowTitle(QStringLiteral("Produse Furaje"));
  fModule = std::make_unique<TdmProduseFuraje>(dmMain->dbSource());
  // The window passes itself as the dialog provider. The commands keep references to the module
  // and the window, so both must outlive any command call.
  fCommands = std::make_unique<TFeedProductCommands>(*fModule, *this);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  btnAdd = new QPushButton(QStringLiteral("Adauga Furaj"), this);
  btnEdit = new QPushButton(QStringLiteral("Modifica Furaj"), this);
  btnDelete = new QPushButton(QStringLiteral("Sterge Furaj"), this);
  btnReactivare = new QPushButton(QStringLiteral("Inactivare"), this);
  btnTransforma = new QPushButton(QStringLiteral("Transforma in Reteta"), this);
  btnStergeReteta = new QPushButton(QStringLiteral("Sterge Reteta"), this);
  for (auto* b : {btnAdd, btnEdit, btnDelete, btnReactivare, btnTransforma, btnStergeReteta})
    top->addWidget(b);
  top->addStretch();
  layout->addLayout(top);
  auto* second = new QHBoxLayout;
  second->addWidget(new QLabel(QStringLiteral("Selectie"), this));
  rbToate = new QRadioButton(QStringLiteral("Toate"), this);
  rbActive = new QRadioButton(QStringLiteral("Active"), this);
  rbInactive = new QRadioButton(QStringLiteral("Inactive"), this);
  // The ids 0, 1 and 2 follow the order of this loop and are used directly as the filter for
  // OpenRefresh and as the saved setting. Reordering the buttons would change what a stored
  // setting means.
  auto* group = new QButtonGroup(this);
  int index = 0;
  for (auto* r : {rbToate, rbActive, rbInactive}) {
    group->addButton(r, index++);
    second->addWidget(r);
  }
  // Restores the last filter. A missing setting, or any value other than 1 or 2, selects all
  // products. No data is loaded here; Setup does that.
  const int stored = QSettings().value(QStringLiteral("ProduseFuraje/Selectie"), 0).toInt();
  (stored == 1 ? rbActive : stored == 2 ? rbInactive : rbToate)->setChecked(true);
  btnRecalculare = new QPushButton(QStringLiteral("Recalculare Stoc"), this);
  btnFisaDepozit = new QPushButton(QStringLiteral("Fisa Depozit"), this);
  btnRaportStoc = new QPushButton(QStringLiteral("Raport Stoc"), this);
  second->addStretch();
  for (auto* b : {btnRecalculare, btnFisaDepozit, btnRaportStoc}) second->addWidget(b);
  lPosition = new QLabel(QStringLiteral("[0/0]"), this);
  second->addWidget(lPosition);
  layout->addLayout(second);
  gridProduse = Grid(this, {"A", "Cod", "Denumire", "R Valid", "Cantitate Productie", "Stoc", "UM",
                            "Ratie Conversie", "Stoc Atentionare", "Stoc Optim"});
  gridProduse->setColumnWidth(0, 24);
  gridProduse->setColumnWidth(2, 220);
  gridProduse->setColumnWidth(3, 50);
  layout->addWidget(gridProduse, 3);
  pReteta = new QWidget(this);
  auto* recipe = new QVBoxLayout(pReteta);
  recipe->setContentsMargins(0, 0, 0, 0);
  auto* recipeButtons = new QHBoxLayout;
  btnItemAdd = new QPushButton(QStringLiteral("Adauga"), pReteta);
  btnItemEdit = new QPushButton(QStringLiteral("Modifica"), pReteta);
  btnItemDelete = new QPushButton(QStringLiteral("Sterge"), pReteta);
  btnValideaza = new QPushButton(QStringLiteral("Valideaza Reteta"), pReteta);
  btnRaportReteta = new QPushButton(QStringLiteral("Raport Reteta"), pReteta);
  for (auto* b : {btnItemAdd, btnItemEdit, btnItemDelete, btnValideaza, btnRaportReteta})
    recipeButtons->addWidget(b);
  recipeButtons->addStretch();
  lReteta = new QLabel(pReteta);
  recipeButtons->addWidget(lReteta);
  recipe->addLayout(recipeButtons);
  gridReteta = Grid(pReteta, {"Produs", "Cantitate"});
  gridReteta->horizontalHeader()->setStretchLastSection(true);
  gridReteta->setColumnWidth(0, 300);
  recipe->addWidget(gridReteta);
  layout->addWidget(pReteta, 2);
  resize(1000, 600);

  connect(btnAdd, &QPushButton::clicked, this, [this] { Run(&TFeedProductCommands::Add); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { Run(&TFeedProductCommands::Edit); });
  // A disabled button does not stop double clicks in the grid, so its state is checked by hand.
  connect(gridProduse, &QTableWidget::cellDoubleClicked, this, [this] {
    if (btnEdit->isEnabled()) Run(&TFeedProductCommands::Edit);
  });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Run(&TFeedProductCommands::Sterge); });
  connect(btnReactivare, &QPushButton::clicked, this, [this] { Run(&TFeedProductCommands::Reactivare); });
  connect(btnTransforma, &QPushButton::clicked, this,
          [this] { Run(&TFeedProductCommands::TransformaInReteta); });
  connect(btnStergeReteta, &QPushButton::clicked, this, [this] { Run(&TFeedProductCommands::StergeReteta); });
  connect(btnRecalculare, &QPushButton::clicked, this,
          [this] { Run(&TFeedProductCommands::RecalculareStoc); });
  connect(btnItemAdd, &QPushButton::clicked, this, [this] { Run(&TFeedProductCommands::ItemAdd); });
  connect(btnItemEdit, &QPushButton::clicked, this, [this] { Run(&TFeedProductCommands::ItemEdit); });
  connect(gridReteta, &QTableWidget::cellDoubleClicked, this,
          [this] { Run(&TFeedProductCommands::ItemEdit); });
  connect(btnItemDelete, &QPushButton::clicked, this, [this] { Run(&TFeedProductCommands::ItemDelete); });
  connect(btnValideaza, &QPushButton::clicked, this,
          [this] { Run(&TFeedProductCommands::ValidareInvalidare); });
  // Each report button does nothing if no report starter is available.
  connect(btnFisaDepozit, &QPushButton::clicked, this, [this] {
    if (auto* s = ReportStarter()) s->StartReportAditionalOptions(kRaportFisaDepozit, fModule->GetID(), true);
  });
  connect(btnRaportStoc, &QPushButton::clicked, this, [this] {
    if (auto* s = ReportStarter()) s->StartReportAditionalOptions(kRaportStocFuraje, fModule->GetID(), true);
  });
  connect(btnRaportReteta, &QPushButton::clicked, this, [this] {
    if (auto* s = ReportStarter())
      s->StartReportAditionalOptions(kRaportReteta, fModule->GetIDRETETA(), false);
  });
  // Saves the choice and reloads. The current product stays selected if it passes the new filter;
  // otherwise ShowProducts falls back to the first row.
  connect(group, &QButtonGroup::idClicked, this, [this](int aId) {
    QSettings().setValue(QStringLiteral("ProduseFuraje/Selectie"), aId);
    fModule->OpenRefresh(aId, fModule->GetID());
    ShowProducts();
  });
  // Selecting a product loads its ingredients and redraws the lower part of the window. While the
  // grid is being filled the signal is ignored, or the fill would move the module's current row
  // and query the database.
  connect(gridProduse, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (fFilling) return;
    fModule->SetCurrent(aRow);
    SetInterface();
  });
  connect(gridReteta, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (!fFilling) fModule->SetCurrentItem(aRow);
  });
}

TfrmProduseFuraje::~TfrmProduseFuraje() = default;

int TfrmProduseFuraje::Selection() const {
  return rbActive->isChecked() ? 1 : rbInactive->isChecked() ? 2 : 0;
}

// First load of the window. No product is located, so ShowProducts selects the first one.
void TfrmProduseFuraje::Setup() {
  TfrmMasterBovaris::Setup();
  fModule->OpenRefresh(Selection(), -1);
  ShowProducts();
}

// Sets what depends on the operator's rights, the options and the available reports, not on the
// current row. Disabling buttons is only the visible half, as the commands check the rights again.
void TfrmProduseFuraje::HideNoRightPages() {
  const TStockRights r = StockRightsForSession();
  btnAdd->setEnabled(r.add);
  btnEdit->setEnabled(r.edit);
  btnDelete->setEnabled(r.remove);
  btnReactivare->setEnabled(r.remove);
  btnStergeReteta->setEnabled(r.remove);
  for (auto* b : {btnTransforma, btnRecalculare, btnItemAdd, btnItemEdit, btnItemDelete, btnValideaza})
    b->setEnabled(r.edit);
  const bool feed = CurrentOptions()->Bool(kOptionFuraje);
  btnFisaDepozit->setVisible(feed);
  btnRaportStoc->setVisible(feed);
  // Column 5 is the stock column in the header list; this index has to follow if columns are added
  // before it.
  gridProduse->setColumnHidden(5, !feed);
  btnFisaDepozit->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportFisaDepozit));
  btnRaportStoc->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportStocFuraje));
  btnRaportReteta->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportReteta));
}

void TfrmProduseFuraje::Refresh() {
  fModule->Refresh(fModule->GetID());
  ShowProducts();
}

// Runs a command given as a member pointer and ignores its result. The redraw is unconditional
// because a command can reload the module and still return false, as ValidareInvalidare does after
// an error.
void TfrmProduseFuraje::Run(bool (TFeedProductCommands::*aCommand)()) {
  ((*fCommands).*aCommand)();
  ShowProducts();
}

// Copies the module's rows into the grid, then sets the grid's cursor from the module. fFilling
// stays set throughout so that the selection signal does not feed back into the module. The grid
// owns the items it is given and deletes those they replace.
void TfrmProduseFuraje::ShowProducts() {
  fFilling = true;
  const auto& rows = fModule->Rows();
  gridProduse->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    auto* active = new QTableWidgetItem(
        style()->standardIcon(r.active ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton),
        QString());
    gridProduse->setItem(i, 0, active);
    gridProduse->setItem(i, 1, new QTableWidgetItem(Q(r.cod)));
    gridProduse->setItem(i, 2, new QTableWidgetItem(Q(r.denumire)));
    // The validity cell has an icon only for products with a recipe, yes or no by its published
    // state. It stays blank for the others.
    auto* valid = new QTableWidgetItem();
    if (r.idReteta > 0)
      valid->setIcon(
          style()->standardIcon(r.published ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
    gridProduse->setItem(i, 3, valid);
    gridProduse->setItem(i, 4, new QTableWidgetItem(Q(Number3(r.unitWeight))));
    auto* stock = new QTableWidgetItem(QString::number(r.stoc, 'f', 2));
    stock->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridProduse->setItem(i, 5, stock);
    gridProduse->setItem(i, 6, new QTableWidgetItem(Q(r.unitate)));
    gridProduse->setItem(i, 7, new QTableWidgetItem(Q(Number3(r.ratie))));
    gridProduse->setItem(i, 8, new QTableWidgetItem(QString::number(r.stocWarning)));
    gridProduse->setItem(i, 9, new QTableWidgetItem(QString::number(r.stocOptim)));
  }
  gridProduse->resizeColumnsToContents();
  // Fitting to contents may shrink the name column, so 220 pixels is kept as a minimum: a fitted
  // width of 180 becomes 220, while 300 stays 300.
  gridProduse->setColumnWidth(2, std::max(220, gridProduse->columnWidth(2)));
  // Selects the first row when the module has none, for example after a deletion. With an empty
  // list the index stays -1 and the next call leaves the grid without a current cell.
  if (fModule->CurrentIndex() < 0 && !rows.empty()) fModule->SetCurrent(0);
  gridProduse->setCurrentCell(fModule->CurrentIndex(), 2);
  // Released before SetInterface, which sets and clears the same flag itself. The flag is not
  // counted, so calling SetInterface during the fill would lift the guard too early.
  fFilling = false;
  SetInterface();
}

// Redraws everything that depends on the current product: position, captions, recipe panel and
// ingredients. It is called after a fill and after each change of row.
void TfrmProduseFuraje::SetInterface() {
  fFilling = true;
  // The index counts from 0 and is shown from 1, so index 4 of 12 rows gives "[5/12]". With no
  // rows, -1 gives "[0/0]".
  lPosition->setText(QStringLiteral("[%1/%2]").arg(fModule->CurrentIndex() + 1).arg(fModule->Rows().size()));
  btnReactivare->setText(
      Q(fModule->GetStergereCaption().empty() ? "Inactivare" : fModule->GetStergereCaption()));
  pReteta->setVisible(fModule->IsReteta());
  const auto& items = fModule->Items();
  gridReteta->setRowCount(static_cast<int>(items.size()));
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    gridReteta->setItem(i, 0, new QTableWidgetItem(Q(items[static_cast<std::size_t>(i)].produs)));
    gridReteta->setItem(i, 1, new QTableWidgetItem(Q(Number3(items[static_cast<std::size_t>(i)].qty))));
  }
  gridReteta->setCurrentCell(fModule->CurrentItemIndex(), 0);
  if (fModule->IsReteta()) {
    lReteta->setText(Q("reteta produce " + Number3(fModule->GreutateReteta()) + " kg "));
    btnValideaza->setText(fModule->IsRetetaValidata() ? QStringLiteral("Invalideaza Reteta")
                                                      : QStringLiteral("Valideaza Reteta"));
  }
  fFilling = false;
}

// Opens the product dialog by its registered name. The opener writes the saved id back into
// args.id on acceptance, which is how a new product's id gets here. Cancelling, or getting no
// result from the opener, gives -1.
int TfrmProduseFuraje::EditProduct(bool aInsert, int aID) {
  TModalOpenArgs args;
  args.id = aID;
  args.edit = !aInsert;
  args.parent = this;
  const auto result = ModalOpeners().Open("TfrmProduseFurajeModify", args);
  return result && *result == QDialog::Accepted ? args.id : -1;
}

int TfrmProduseFuraje::EditIngredient(bool aInsert, int aID, int aIDReteta) {
  TModalOpenArgs args;
  args.id = aID;
  // The recipe id goes in the general argument field, and the registered opener hands it to
  // SetupRETETA.
  args.argument = aIDReteta;
  args.edit = !aInsert;
  args.parent = this;
  const auto result = ModalOpeners().Open("TfrmRetetaProdusModify", args);
  return result && *result == QDialog::Accepted ? args.id : -1;
}

// ---- Product dialog ----------------------------------------------------------------------

TfrmProduseFurajeModify::TfrmProduseFurajeModify(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  // Creates an edit bound to a column of the dialog's local record, so these fields need no
  // copying in ApplyControls. The unit combo box is not bound and does.
  auto edit = [this](const char* aField) {
    auto* e = new TDBEdit(pClient);
    e->SetDataSource(dsLocal);
    e->SetDataField(aField);
    return e;
  };
  edNume = edit("DENUMIRE");
  edCod = edit("COD");
  edAlteInformatii = edit("OTHERINFO");
  edRatie = edit("RATIE");
  edStocAtentionare = edit("STOC_WARNING");
  edStocOptim = edit("STOC_OPTIM");
  cbUnitate = new QComboBox(pClient);
  cbUnitate->setMaxVisibleItems(12);
  btnAddUnitate = new QPushButton(QStringLiteral("+"), pClient);
  btnAddUnitate->setFixedWidth(28);
  btnAddUnitate->setEnabled(IsQuickAddBuilt(kUnitatiMasuraModify));
  auto* unitRow = new QWidget(pClient);
  auto* h = new QHBoxLayout(unitRow);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(cbUnitate, 1);
  h->addWidget(btnAddUnitate);
  ClientForm()->addRow(QStringLiteral("Nume"), edNume);
  ClientForm()->addRow(QStringLiteral("Cod"), edCod);
  ClientForm()->addRow(QStringLiteral("Alte Informatii"), edAlteInformatii);
  ClientForm()->addRow(QStringLiteral("Unitate de Masura"), unitRow);
  ClientForm()->addRow(QStringLiteral("Ratie in Kg"), edRatie);
  ClientForm()->addRow(QStringLiteral("Stoc Atentionare"), edStocAtentionare);
  ClientForm()->addRow(QStringLiteral("Stoc Optim"), edStocOptim);
  // A unit added from here is selected at once by refilling the list with its new id.
  connect(btnAddUnitate, &QPushButton::clicked, this, [this] {
    int id = -1;
    if (AddUnitateMasura(id)) FillUnits(id);
  });
  resize(440, 300);
}

// Reloads the units and selects one. aSelect is a unit id, -2 for the kilogram, or -1 for no
// selection. An id that is not in the list also leaves nothing selected.
void TfrmProduseFurajeModify::FillUnits(int aSelect) {
  cbUnitate->clear();
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  herdsql::TStatement q(ibtLocal, "SELECT ID, UNITATE, IDGLOBAL FROM UNITATIMASURA ORDER BY UNITATE");
  int kg = -1;
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    cbUnitate->addItem(Q(q.Field("UNITATE").AsString()), q.Field("ID").AsInteger());
    // The kilogram is recognised by its IDGLOBAL, not by its displayed name, and its position is
    // remembered while the list is filled.
    if (q.Field("IDGLOBAL").AsString() == "UM_KG_GENERIC_12345") kg = cbUnitate->count() - 1;
  }
  q.Close();
  const int at = cbUnitate->findData(aSelect);
  // With -2, findData finds no such id, so the remembered position is used. If the kilogram sits
  // at position 3, that entry is selected; if it was never found, kg is still -1 and nothing is.
  cbUnitate->setCurrentIndex(at >= 0 ? at : (aSelect == -2 ? kg : -1));
}

// Opens one product for editing or starts a new one. The base Setup goes first, since fID and
// fInternalState are used below.
void TfrmProduseFurajeModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM PRODUSE WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  // Ties ID to its generator before the query is opened, so a new row gets its key there. Save
  // reads that key back after posting.
  qLocal.GeneratorLinks().SetText("ID=PRODUSE_GEN");
  qLocal.Open();
  if (fInternalState == dssEdit) {
    qLocal.Edit();
    FillUnits(qLocal.FieldByName("IDUM").IsNull() ? -1 : qLocal.FieldByName("IDUM").AsInteger());
  } else {
    qLocal.Insert();
    // A new product starts with its own global id, a ratio of 1 and the kilogram as unit, so the
    // ratio and unit checks in Validate pass without further input.
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    qLocal.FieldByName("RATIE").SetAsFloat(1);
    FillUnits(-2);  // the kilogram
  }
}

// Copies the chosen unit into the record, which must be in edit or insert state. The field is
// written only when it differs, so opening and closing the dialog does not touch it.
void TfrmProduseFurajeModify::ApplyControls() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return;
  auto& unit = qLocal.FieldByName("IDUM");
  if (cbUnitate->currentIndex() < 0) {
    if (!unit.IsNull()) unit.Clear();
  } else if (unit.IsNull() || unit.AsInteger() != cbUnitate->currentData().toInt()) {
    unit.SetAsInteger(cbUnitate->currentData().toInt());
  }
}

bool TfrmProduseFurajeModify::NeedToSave() {
  // The combo box is copied first; otherwise the base check, which works without it, could not see
  // a changed unit.
  ApplyControls();
  return TfrmCustomModifyBovaris::NeedToSave();
}

bool TfrmProduseFurajeModify::Validate() {
  if (edNume->text().trimmed().isEmpty()) {
    edNume->setFocus();
    return Warn("Introduceti Numele!");
  }
  if (cbUnitate->currentIndex() < 0) {
    cbUnitate->setFocus();
    return Warn("Introduceti unitatea de masura!");
  }
  bool ok = false;
  const double ratie = edRatie->text().trimmed().toDouble(&ok);
  // The ratio is cut to a whole number before the test, so 1.5 passes as 1 and 0.5 is refused as
  // 0. Text that is not a number is refused as well.
  if (!ok || static_cast<int>(ratie) <= 0) {
    edRatie->setFocus();
    return Warn("Introduceti conversia ratiei in Kg (cate Kg reprezinta aceasta unitate)!");
  }
  return true;
}

// Posts and commits the record. The id is read after Post and kept for the caller. Errors are
// logged and thrown again, so the caller still has to handle them.
bool TfrmProduseFurajeModify::Save() {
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

// ---- Ingredient dialog ----------------------------------------------------------------------

TfrmRetetaProdusModify::TfrmRetetaProdusModify(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  cbProdus = new QComboBox(pClient);
  cbProdus->setMaxVisibleItems(12);
  edCantitate = new TDBEdit(pClient);
  edCantitate->SetDataSource(dsLocal);
  edCantitate->SetDataField("QTY");
  ClientForm()->addRow(QStringLiteral("Produs"), cbProdus);
  ClientForm()->addRow(QStringLiteral("Cantitate"), edCantitate);
  resize(440, 160);
}

// Fills the product list, then opens one ingredient or starts a new one. For a new one the recipe
// id must already be set through SetupRETETA, because it is written into the row here.
void TfrmRetetaProdusModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  cbProdus->clear();
  {
    herdsql::TStatement q(
        ibtLocal,
        "SELECT P.ID, P.DENUMIRE, P.COD FROM PRODUSE P LEFT JOIN UNITATIMASURA UM ON UM.ID = P.IDUM "
        "ORDER BY P.DENUMIRE");
    for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
      // The code is added only when it is not blank: name "Orz" with code "12" shows as "Orz
      // (12)", and with a blank code as "Orz".
      const std::string cod = Trim(q.Field("COD").AsString());
      cbProdus->addItem(Q(q.Field("DENUMIRE").AsString() + (cod.empty() ? "" : " (" + cod + ")")),
                        q.Field("ID").AsInteger());
    }
    q.Close();
  }
  qLocal.SQL().SetText("SELECT * FROM RETETE_PRODUSE_ITEMS WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.GeneratorLinks().SetText("ID=RETETE_PRODUSE_ITEMS_GEN");
  qLocal.Open();
  if (fInternalState == dssEdit) {
    qLocal.Edit();
    // An existing ingredient supplies its own recipe id, replacing whatever was set before.
    // Validate needs it later.
    fIDReteta = qLocal.FieldByName("IDRETETA").AsInteger();
    cbProdus->setCurrentIndex(cbProdus->findData(qLocal.FieldByName("IDPRODUS").AsInteger()));
  } else {
    qLocal.Insert();
    qLocal.FieldByName("IDRETETA").SetAsInteger(fIDReteta);
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    qLocal.FieldByName("IDOPERATOR_INSERT").SetAsInteger(Session().IDOperatorAUTH());
    qLocal.FieldByName("INSERT_TIMESTAMP").SetAsDateTime(Now());
    cbProdus->setCurrentIndex(-1);
  }
}

// Copies the chosen product into the record only when it differs. With nothing selected the field
// is left as it is, and Validate refuses that case before saving.
void TfrmRetetaProdusModify::ApplyControls() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return;
  auto& produs = qLocal.FieldByName("IDPRODUS");
  if (cbProdus->currentIndex() >= 0 &&
      (produs.IsNull() || produs.AsInteger() != cbProdus->currentData().toInt()))
    produs.SetAsInteger(cbProdus->currentData().toInt());
}

bool TfrmRetetaProdusModify::NeedToSave() {
  ApplyControls();
  return TfrmCustomModifyBovaris::NeedToSave();
}

bool TfrmRetetaProdusModify::Validate() {
  if (cbProdus->currentIndex() < 0 || cbProdus->currentText().trimmed().isEmpty()) {
    cbProdus->setFocus();
    return Warn("Selectati Produsul!");
  }
  if (edCantitate->text().trimmed().isEmpty()) {
    edCantitate->setFocus();
    return Warn("Introduceti cantitatea!");
  }
  // ValidareProdusReteta signals a refused product by throwing. The text is shown to the user and
  // the dialog does not accept the input.
  try {
    ValidareProdusReteta(ibtLocal, fIDReteta, cbProdus->currentData().toInt());
  } catch (const std::exception& e) {
    if (auto* m = Messages()) m->ShowErrorMessage(e.what());
    return false;
  }
  return true;
}

bool TfrmRetetaProdusModify::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  try {
    ApplyControls();
    // The update stamp is written on every save, so a new ingredient carries both the insert stamp
    // from Setup and this one.
    qLocal.FieldByName("IDOPERATOR_UPDATE").SetAsInteger(Session().IDOperatorAUTH());
    qLocal.FieldByName("UPDATE_TIMESTAMP").SetAsDateTime(Now());
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    if (auto* m = Messages()) m->WriteErrorLogFile(e.what());
    throw;
  }
}

// ---- Registration ----------------------------------------------------------------------

void RegisterFeedProductWindows() {
  WindowFactories().Register("TfrmProduseFuraje", []() -> TfrmMaster* { return new TfrmProduseFuraje(); });
  // The dialog lives only for this call. The saved id is copied into the arguments on acceptance,
  // and a cancelled dialog leaves them unchanged.
  ModalOpeners().Register("TfrmProduseFurajeModify", [](TModalOpenArgs& a) {
    TfrmProduseFurajeModify dialog(a.parent);
    dialog.Setup(a.edit ? dssEdit : dssInsert, a.id);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) a.id = dialog.GetResultID();
    return result;
  });
  ModalOpeners().Register("TfrmRetetaProdusModify", [](TModalOpenArgs& a) {
    TfrmRetetaProdusModify dialog(a.parent);
    // Has to come before Setup, which writes the recipe id into a new ingredient.
    dialog.SetupRETETA(a.argument);
    dialog.Setup(a.edit ? dssEdit : dssInsert, a.id);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) a.id = dialog.GetResultID();
    return result;
  });
  // Offers the same product dialog for quick adding from other places. Here it is created without
  // a parent, and the caller owns it.
  TQuickAddDialog quick;
  quick.create = [](int) -> std::unique_ptr<TfrmCustomModify> {
    return std::make_unique<TfrmProduseFurajeModify>();
  };
  RegisterQuickAddDialog(kProduseFurajeModify, std::move(quick));
}

}  // namespace bovaris
