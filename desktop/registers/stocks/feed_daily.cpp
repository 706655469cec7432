/*
 * Lists the feed transformations and the feeding days of a date range, lets the user delete them
 * and records new transformations. Two modules hold the data, each with one read transaction and
 * the index of its current row; a load picks a row, and picking a row reloads the details beneath
 * it. Each window asks its module for a load or a selection and then redraws its grids from the
 * module's vectors. While a window fills its own widgets it raises fFilling, so the change signals
 * this causes do not come back as user actions. Deleting or adding a transformation also marks the
 * feed data kept elsewhere as changed.
 */
#include "desktop/registers/stocks/feed_daily.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/stocks/feeding.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/registers/stocks/stock_document_module.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {
namespace {

constexpr const char* kNoSelection = "Nu este selectata nici o inregistrare!";
constexpr const char* kConfirmDelete = "Sunteti sigur ca doriti sa stergeti acesta inregistrare?";

QString Q(const std::string& aText) { return QString::fromStdString(aText); }
IMessageBoxes* Messages() { return ShellServices().messages; }
// Returns false in every case, so a command can show its refusal and leave in one statement:
// return Warn(...).
bool Warn(const std::string& aText) {
  if (auto* m = Messages()) m->ShowWarningMessage(aText);
  return false;
}
// Without a message service the answer is no, so a delete that cannot be confirmed does not
// happen.
bool Confirm(const std::string& aText) {
  auto* m = Messages();
  return m && m->ShowConfirmMessage(aText) == kMessageResultYes;
}
// Ends the transaction left open by the previous load and begins a new one. A reload must not go
// on in the old one, which under snapshot isolation would not show what was committed since.
void Restart(TIB_Transaction& aTransaction) {
  if (aTransaction.InTransaction()) aTransaction.Commit();
  aTransaction.StartTransaction();
}
// Called after a transformation is added or deleted and after a feeding day is deleted; call it
// only once the change has succeeded.
void FeedChanged() {
  SetProduseFurajeDirty();
  SetControlPanelFurajareDirty();
}
// Rounds to three decimals, then drops the trailing zeros and a bare point: 12.5 becomes "12.500"
// and then "12.5", and 100 becomes "100.000" and then "100". The loop ends as soon as the point is
// gone, so the zeros of the whole part stay.
std::string Qty(double aValue) {
  QString t = QString::number(aValue, 'f', 3);
  while (t.contains('.') && (t.endsWith('0') || t.endsWith('.'))) t.chop(1);
  return t.toStdString();
}
// The grid only displays: cells cannot be edited and one whole row is selected at a time, so the
// current row number can serve as an index into the module's vector.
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
// The row must already exist, so callers set the row count first. The table takes ownership of
// each item and deletes the one it replaces, which lets Show refill the same cells again and
// again.
void Fill(QTableWidget* aGrid, int aRow, const QStringList& aTexts) {
  for (int c = 0; c < aTexts.size(); ++c) aGrid->setItem(aRow, c, new QTableWidgetItem(aTexts[c]));
}
// The two date boxes of a list window: the first day of the month and today.
void DateBoxes(QWidget* aOwner, QHBoxLayout* aRow, TnorvaDateEdit*& aBegin, TnorvaDateEdit*& aEnd) {
  // The boxes are assigned to the window's own members through the reference parameters and have
  // the window as parent, so Qt deletes them with it.
  aBegin = new TnorvaDateEdit(aOwner);
  aEnd = new TnorvaDateEdit(aOwner);
  for (auto* d : {aBegin, aEnd}) {
    d->SetCanNull(false);
    d->setMinimumWidth(120);
  }
  aRow->addWidget(new QLabel(QStringLiteral("Data inceput"), aOwner));
  aRow->addWidget(aBegin);
  aRow->addWidget(new QLabel(QStringLiteral("Data Sfarsit"), aOwner));
  aRow->addWidget(aEnd);
}
// Takes the day from the database server rather than from the workstation clock. With a server
// date of 17 May the range is 1 May to 17 May; on the first of a month both boxes show the same
// day.
void InitialDates(TnorvaDateEdit* aBegin, TnorvaDateEdit* aEnd) {
  const TDateTime today = DateOf(dmMain->GetServerDate());
  const auto parts = DecodeDateTime(today);
  aBegin->SetDate(EncodeDate(parts.year, parts.month, 1));
  aEnd->SetDate(today);
}

}  // namespace

// ---- Transformations ----------------------------------------------------------------------

TdmTransformariFuraje::TdmTransformariFuraje(TIB_Connection& aConnection) : fRead(&aConnection) {}
// Closes the read transaction if a load left it open. An exception leaving a destructor would end
// the program, so a failing commit is swallowed here.
TdmTransformariFuraje::~TdmTransformariFuraje() {
  try {
    if (fRead.InTransaction()) fRead.Commit();
  } catch (const std::exception&) {
  }
}

// Remembers the range for Refresh, reloads the rows and selects aLocateID, or the first row when
// that ID is not in the range.
void TdmTransformariFuraje::OpenRefresh(int aLocateID, TDateTime aBegin, TDateTime aEnd) {
  fBegin = aBegin;
  fEnd = aEnd;
  Restart(fRead);
  herdsql::TStatement q(
      fRead,
      "SELECT RT.ID, RT.EVENT_DATE, RT.NAME, RT.QTY_RATII FROM RETETE_TRANSFORMARI RT WHERE "
      "RT.EVENT_DATE >= :ADATABEGIN AND RT.EVENT_DATE <= :ADATAEND ORDER BY RT.EVENT_DATE DESC, RT.ID DESC");
  // A TDateTime counts days, so 1/86400 is one second: the end day plus 1 minus a second is
  // 23:59:59 of that day. A transformation recorded at 15:30 on the end day is therefore still
  // listed, whatever time aEnd carries. The beginning is used as given.
  q.DateTime("ADATABEGIN", aBegin).DateTime("ADATAEND", DateOf(aEnd) + 1.0 - 1.0 / 86400.0);
  // From here until fCurrent is set again, the old index may point past the new rows, so GetID
  // must not be called in between.
  fRows.clear();
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TFeedListRow r;
    r.id = q.Field("ID").AsInteger();
    r.date = q.Field("EVENT_DATE").AsDateTime();
    r.text1 = q.Field("NAME").AsString();
    r.qty = q.Field("QTY_RATII").AsInteger();
    fRows.push_back(r);
  }
  q.Close();
  // The order is newest first, so the fallback is the latest transformation. Callers pass -1 when
  // they have no row to find.
  fCurrent = fRows.empty() ? -1 : 0;
  for (std::size_t i = 0; i < fRows.size(); ++i)
    if (fRows[i].id == aLocateID) fCurrent = static_cast<int>(i);
  // Goes through SetCurrent although the index is already right, because that call loads the
  // produced and consumed items.
  SetCurrent(fCurrent);
}

// Reads one side of the current transformation: kind 1 the product made, kind 2 the ingredients
// used. The left joins keep an item in the list even when its product or unit row is not found.
std::vector<TFeedListRow> TdmTransformariFuraje::Items(int aKind) {
  std::vector<TFeedListRow> out;
  // With no current row the answer is an empty list, which is how SetCurrent clears the details.
  if (GetID() <= 0) return out;
  herdsql::TStatement q(
      fRead,
      "SELECT RTI.ID, RTI.QTY, P.DENUMIRE, P.COD, UM.UNITATE FROM RETETE_TRANSFORMARI_ITEMS RTI "
      "LEFT JOIN PRODUSE P ON P.ID = RTI.IDPRODUS LEFT JOIN UNITATIMASURA UM ON UM.ID = P.IDUM "
      "WHERE RTI.IDTRANSFORMARE = :AIDTRANSFORMARE AND RTI.TYPEOF = :ATYPEOF ORDER BY P.DENUMIRE");
  q.Int("AIDTRANSFORMARE", GetID()).Int("ATYPEOF", aKind);
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TFeedListRow r;
    r.id = q.Field("ID").AsInteger();
    r.text1 = q.Field("DENUMIRE").AsString();
    r.text2 = q.Field("COD").AsString();
    r.text3 = q.Field("UNITATE").AsString();
    r.qty = q.Field("QTY").AsFloat();
    out.push_back(r);
  }
  q.Close();
  return out;
}

// Accepts a row number straight from the grid; one outside the list, such as Qt's -1 for no
// current cell, becomes -1. Both item lists are reloaded every time, so they match the current
// row.
void TdmTransformariFuraje::SetCurrent(int aIndex) {
  fCurrent = (aIndex >= 0 && aIndex < static_cast<int>(fRows.size())) ? aIndex : -1;
  if (!fRead.InTransaction()) fRead.StartTransaction();
  fProduced = Items(1);
  fConsumed = Items(2);
}

bool TdmTransformariFuraje::Delete() {
  // The right is tested here as well as on the button, so the command also holds when called
  // without the window. This refusal shows no message.
  if (!StockRightsForSession().remove) return false;
  const int id = GetID();
  if (id <= 0) return Warn(kNoSelection);
  if (!Confirm(kConfirmDelete)) return false;
  // Runs on dmMain's transaction, not on fRead. If it throws, the list is not reloaded and nothing
  // is marked as changed.
  DeleteTransformareFuraje(dmMain->ibtrRead(), id);
  // Restarts fRead, so the list is read in a transaction begun after the deletion. The deleted ID
  // can no longer be found, hence -1 and the first row.
  Refresh(-1);
  FeedChanged();
  return true;
}

// ---- Feeding days ----------------------------------------------------------------------

TdmFurajareAnimale::TdmFurajareAnimale(TIB_Connection& aConnection) : fRead(&aConnection) {}
TdmFurajareAnimale::~TdmFurajareAnimale() {
  try {
    if (fRead.InTransaction()) fRead.Commit();
  } catch (const std::exception&) {
  }
}

// Loads the days oldest first, then selects aLocateID or, failing that, the oldest day. The
// selection sets off the whole chain: SetCurrent, LoadItems, SetCurrentItem, LoadAnimals.
void TdmFurajareAnimale::OpenRefresh(int aLocateID, TDateTime aBegin, TDateTime aEnd) {
  fBegin = aBegin;
  fEnd = aEnd;
  Restart(fRead);
  herdsql::TStatement q(
      fRead,
      "SELECT FE.ID, FE.EVENT_DATE FROM FURAJARE_EFECTIVA FE WHERE FE.EVENT_DATE >= :ADATABEGIN AND "
      "FE.EVENT_DATE <= :ADATAEND ORDER BY FE.EVENT_DATE");
  q.DateTime("ADATABEGIN", aBegin).DateTime("ADATAEND", aEnd);
  fDays.clear();
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TFeedListRow r;
    r.id = q.Field("ID").AsInteger();
    r.date = q.Field("EVENT_DATE").AsDateTime();
    fDays.push_back(r);
  }
  q.Close();
  // The new index stays in a local until SetCurrent stores it; fCurrent still belongs to the
  // previous list, so GetID is not usable before that.
  int at = fDays.empty() ? -1 : 0;
  for (std::size_t i = 0; i < fDays.size(); ++i)
    if (aLocateID > 0 && fDays[i].id == aLocateID) at = static_cast<int>(i);
  SetCurrent(at);
}

void TdmFurajareAnimale::SetCurrent(int aIndex) {
  fCurrent = (aIndex >= 0 && aIndex < static_cast<int>(fDays.size())) ? aIndex : -1;
  LoadItems();
}

// Changes only the recipe within the current day; the days and recipes stay loaded and just the
// animals are read again.
void TdmFurajareAnimale::SetCurrentItem(int aIndex) {
  fCurrentItem = (aIndex >= 0 && aIndex < static_cast<int>(fItems.size())) ? aIndex : -1;
  LoadAnimals();
}

// Loads the recipes fed on the current day. A recipe carries no name of its own in this query: the
// text shown is that of the product it makes, reached through RETETE_PRODUSE.
void TdmFurajareAnimale::LoadItems() {
  fItems.clear();
  if (GetID() > 0) {
    if (!fRead.InTransaction()) fRead.StartTransaction();
    herdsql::TStatement q(
        fRead,
        "SELECT FEI.ID, P.DENUMIRE FROM FURAJARE_EFECTIVA_ITEMS FEI LEFT JOIN RETETE_PRODUSE RP ON "
        "RP.ID = FEI.IDRETETA LEFT JOIN PRODUSE P ON P.ID = RP.IDPRODUS WHERE FEI.IDFURAJARE = "
        ":AIDFURAJARE ORDER BY P.DENUMIRE");
    q.Int("AIDFURAJARE", GetID());
    for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
      TFeedListRow r;
      r.id = q.Field("ID").AsInteger();
      r.text1 = q.Field("DENUMIRE").AsString();
      fItems.push_back(r);
    }
    q.Close();
  }
  // Runs even when there is no day or no recipe. It replaces the index left from the previous day
  // and, through LoadAnimals, empties that day's animals.
  SetCurrentItem(fItems.empty() ? -1 : 0);
}

// IDFEI refers to the recipe's row within the day, so the animals listed are those fed that recipe
// on that day, not all animals ever given it.
void TdmFurajareAnimale::LoadAnimals() {
  fAnimals.clear();
  // Placed after the clear, so having no current recipe leaves an empty list rather than the
  // previous animals.
  if (GetIDITEM() <= 0) return;
  if (!fRead.InTransaction()) fRead.StartTransaction();
  herdsql::TStatement q(
      fRead,
      "SELECT A.ID, A.COD_ANIMAL, A.MATRICOL, A.NUMAR FROM FURAJARE_EFECTIVA_ANIMALE FEA LEFT JOIN "
      "ANIMALE A ON A.ID = FEA.IDANIMAL WHERE FEA.IDFEI = :AIDFEI ORDER BY A.COD_ANIMAL");
  q.Int("AIDFEI", GetIDITEM());
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    TFeedListRow r;
    r.id = q.Field("ID").AsInteger();
    r.text1 = q.Field("COD_ANIMAL").AsString();
    r.text2 = q.Field("MATRICOL").AsString();
    r.text3 = q.Field("NUMAR").AsString();
    fAnimals.push_back(r);
  }
  q.Close();
}

// Follows the same order as the transformations: right, selection, confirmation, deletion, then
// the reload and the change marks. True is returned only when the deletion went through.
bool TdmFurajareAnimale::Delete() {
  if (!StockRightsForSession().remove) return false;
  const int id = GetID();
  if (id <= 0) return Warn(kNoSelection);
  if (!Confirm(kConfirmDelete)) return false;
  DeleteFurajareEfectiva(dmMain->ibtrRead(), id);
  Refresh(-1);
  FeedChanged();
  return true;
}

// ---- Input window of a transformation ----------------------------------------------------------------

TfrmInsertTransformare::TfrmInsertTransformare(QWidget* aParent) : QDialog(aParent) {
  setWindowTitle(QStringLiteral("Adauga Transformare Reteta"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cbReteta = new QComboBox(this);
  cbReteta->setMaxVisibleItems(12);
  seRatii = new QSpinBox(this);
  seRatii->setRange(1, 9999);
  seRatii->setValue(1);
  form->addRow(QStringLiteral("Reteta"), cbReteta);
  form->addRow(QStringLiteral("Ratii produse"), seRatii);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnSalvare = new QPushButton(QStringLiteral("Salvare"), this);
  btnAbandon = new QPushButton(QStringLiteral("Abandon"), this);
  buttons->addWidget(btnSalvare);
  buttons->addWidget(btnAbandon);
  layout->addLayout(buttons);
  // The button calls Salvare instead of accept, so the dialog closes with OK only after the record
  // was written.
  connect(btnSalvare, &QPushButton::clicked, this, [this] { Salvare(); });
  connect(btnAbandon, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 130);
}

// Call before showing the dialog; it fills the recipe box, which is empty until then.
void TfrmInsertTransformare::Setup() {
  cbReteta->clear();
  // A short transaction of its own, committed as soon as the list is read, so none stays open
  // while the user is choosing.
  TIB_Transaction tr(&dmMain->dbSource());
  tr.StartTransaction();
  herdsql::TStatement q(
      tr,
      "SELECT RP.ID AS IDRETETA, P.COD, P.DENUMIRE FROM PRODUSE P JOIN RETETE_PRODUSE RP ON "
      "RP.IDPRODUS = P.ID WHERE RP.ISPUBLISHED = 1 ORDER BY P.DENUMIRE");
  for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
    const std::string cod = Trim(q.Field("COD").AsString());
    // The item's data is the recipe's ID, not the product's, and Salvare hands it on as such. A
    // product "Amestec" with code "A7" shows as "Amestec (A7)"; with a blank code the brackets are
    // left out.
    cbReteta->addItem(Q(q.Field("DENUMIRE").AsString() + (cod.empty() ? "" : " (" + cod + ")")),
                      q.Field("IDRETETA").AsInteger());
  }
  q.Close();
  tr.Commit();
  // Qt makes the first added item current by itself. Clearing that forces a deliberate choice,
  // which Salvare checks.
  cbReteta->setCurrentIndex(-1);
}

void TfrmInsertTransformare::Salvare() {
  if (cbReteta->currentIndex() < 0 || cbReteta->currentText().trimmed().isEmpty()) {
    cbReteta->setFocus();
    Warn("Selectati reteta!");
    return;
  }
  // The text is tested because value() answers a number even while the field is empty, and that
  // number would be recorded unnoticed.
  if (seRatii->text().trimmed().isEmpty()) {
    seRatii->setFocus();
    Warn("Introduceti numarul de ratii pe care vreti sa le produceti!");
    return;
  }
  try {
    // On an exception the dialog stays open with the user's choices, and fResultID keeps its
    // value; accept is reached only after a successful insert, so an accepted dialog carries the
    // new ID.
    fResultID = InsertTransformareReteta(dmMain->ibtrRead(), cbReteta->currentData().toInt(),
                                         seRatii->value(), Session().IDOperatorAUTH());
  } catch (const std::exception& e) {
    Warn(std::string(kDateleNuAuFostSalvate) + "\r\n" + e.what());
    return;
  }
  accept();
}

// ---- Transformations window ----------------------------------------------------------------------

TfrmTransformariFuraje::TfrmTransformariFuraje() : TfrmMasterBovaris("TfrmTransformariFuraje") {
  setWindowTitle(QStringLiteral("Transformari Furaje"));
  // Kept where the feed inventories keep theirs.
  SetPlacementSection("Inventar Produse");
  fModule = std::make_unique<TdmTransformariFuraje>(dmMain->dbSource());
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  DateBoxes(this, top, deBegin, deEnd);
  top->addStretch();
  lPosition = new QLabel(QStringLiteral("[0/0]"), this);
  top->addWidget(lPosition);
  layout->addLayout(top);
  auto* buttons = new QHBoxLayout;
  btnAdd = new QPushButton(QStringLiteral("Adauga"), this);
  btnDelete = new QPushButton(QStringLiteral("Sterge"), this);
  btnReport = new QPushButton(QStringLiteral("Vizualizare Raport"), this);
  btnReport->setEnabled(false);
  for (auto* b : {btnAdd, btnDelete, btnReport}) buttons->addWidget(b);
  buttons->addStretch();
  lDataTransformare = new QLabel(this);
  buttons->addWidget(lDataTransformare);
  layout->addLayout(buttons);
  gridTransformari = Grid(this, {"Data Document", "Reteta", "Numar Ratii"});
  gridTransformari->setColumnWidth(0, 120);
  gridTransformari->setColumnWidth(1, 300);
  layout->addWidget(gridTransformari, 2);
  layout->addWidget(new QLabel(QStringLiteral("  Furaj Produs"), this));
  gridProdus = Grid(this, {"Produs", "Cod", "Cantitate", "Um"});
  gridProdus->setColumnWidth(0, 300);
  layout->addWidget(gridProdus, 1);
  layout->addWidget(new QLabel(QStringLiteral("  Materii Prime"), this));
  gridMateriiPrime = Grid(this, {"Produs", "Cod", "Cantitate", "Um"});
  gridMateriiPrime->setColumnWidth(0, 300);
  layout->addWidget(gridMateriiPrime, 2);
  resize(760, 600);
  // Checks the right again, then reloads with the new ID. The new transformation becomes current
  // if it falls within the dates shown; otherwise the first row does. A cancelled dialog leaves
  // the list untouched.
  connect(btnAdd, &QPushButton::clicked, this, [this] {
    if (!StockRightsForSession().add) return;
    TfrmInsertTransformare dialog(this);
    dialog.Setup();
    if (dialog.exec() != QDialog::Accepted) return;
    fModule->Refresh(dialog.GetResultID());
    FeedChanged();
    Show();
  });
  connect(btnDelete, &QPushButton::clicked, this, [this] {
    fModule->Delete();
    Show();
  });
  // Show sets the current cell itself, which raises this signal; without the guard it would select
  // and redraw again from inside the redraw.
  connect(gridTransformari, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (fFilling) return;
    fModule->SetCurrent(aRow);
    Show();
  });
  // Either date reloads the list with both, keeping the current transformation selected if it is
  // still in the range.
  auto reload = [this] {
    if (fFilling) return;
    fModule->OpenRefresh(fModule->GetID(), deBegin->Date(), deEnd->Date());
    Show();
  };
  connect(deBegin, &QComboBox::currentTextChanged, this, reload);
  connect(deEnd, &QComboBox::currentTextChanged, this, reload);
}

TfrmTransformariFuraje::~TfrmTransformariFuraje() = default;

void TfrmTransformariFuraje::Setup() {
  TfrmMasterBovaris::Setup();
  // Setting the two dates would otherwise start a reload for each, the first with a range only
  // half set. The single load follows once both are in place.
  fFilling = true;
  InitialDates(deBegin, deEnd);
  fFilling = false;
  fModule->OpenRefresh(-1, deBegin->Date(), deEnd->Date());
  Show();
}

// Only the look of the buttons is decided here; the add handler and the module's Delete test the
// rights themselves.
void TfrmTransformariFuraje::HideNoRightPages() {
  const TStockRights r = StockRightsForSession();
  btnAdd->setEnabled(r.add);
  btnDelete->setEnabled(r.remove);
}

// Reuses the range of the last OpenRefresh, which Setup provides. Before Setup both dates are 0.
void TfrmTransformariFuraje::Refresh() {
  fModule->Refresh(fModule->GetID());
  Show();
}

// Redraws everything from the module and reads nothing from the database, so the module must be up
// to date first. The flag covers the whole fill, since changing the row count can also move the
// current cell.
void TfrmTransformariFuraje::Show() {
  fFilling = true;
  const auto& rows = fModule->Rows();
  gridTransformari->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    Fill(gridTransformari, i,
         {Q(DisplayDateText(r.date)), Q(r.text1), QString::number(static_cast<int>(r.qty))});
  }
  // An index of -1, for an empty list, leaves the grid without a current cell.
  gridTransformari->setCurrentCell(fModule->CurrentIndex(), 0);
  for (auto [grid, items] :
       {std::pair{gridProdus, &fModule->Produced()}, std::pair{gridMateriiPrime, &fModule->Consumed()}}) {
    grid->setRowCount(static_cast<int>(items->size()));
    for (int i = 0; i < static_cast<int>(items->size()); ++i) {
      const auto& r = (*items)[static_cast<std::size_t>(i)];
      Fill(grid, i, {Q(r.text1), Q(r.text2), Q(Qty(r.qty)), Q(r.text3)});
    }
  }
  const int at = fModule->CurrentIndex();
  lDataTransformare->setText(
      at >= 0 ? Q("Data Transformare: " + DisplayDateText(rows[static_cast<std::size_t>(at)].date))
              : QString());
  // The index counts from 0 and the label from 1: index 2 of 12 rows gives "[3/12]", and an empty
  // list gives "[0/0]" because its index is -1.
  lPosition->setText(QStringLiteral("[%1/%2]").arg(at + 1).arg(rows.size()));
  fFilling = false;
}

// ---- Feeding window ----------------------------------------------------------------------

TfrmFurajareAnimale::TfrmFurajareAnimale() : TfrmMasterBovaris("TfrmFurajareAnimale") {
  setWindowTitle(QStringLiteral("Furajare Animale"));
  fModule = std::make_unique<TdmFurajareAnimale>(dmMain->dbSource());
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  DateBoxes(this, top, deBegin, deEnd);
  top->addStretch();
  btnAdd = new QPushButton(QStringLiteral("Adauga"), this);
  btnEdit = new QPushButton(QStringLiteral("Modifica"), this);
  btnDelete = new QPushButton(QStringLiteral("Sterge"), this);
  // Days are recorded by the control panel and never edited.
  btnAdd->setEnabled(false);
  btnEdit->setEnabled(false);
  for (auto* b : {btnAdd, btnEdit, btnDelete}) top->addWidget(b);
  layout->addLayout(top);
  auto* grids = new QHBoxLayout;
  gridZile = Grid(this, {"Data"});
  gridZile->setMaximumWidth(160);
  grids->addWidget(gridZile);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("Retete furajate"), this));
  gridRetete = Grid(this, {"Reteta"});
  right->addWidget(gridRetete, 1);
  right->addWidget(new QLabel(QStringLiteral("Animale furajate aferente retetei selectate"), this));
  gridAnimale = Grid(this, {"Cod Animal", "Matricol", "Cod Ferma"});
  gridAnimale->setColumnWidth(0, 160);
  gridAnimale->setColumnWidth(1, 140);
  right->addWidget(gridAnimale, 2);
  grids->addLayout(right, 1);
  layout->addLayout(grids);
  resize(760, 520);
  // Delete returns early when refused or cancelled; Show then simply redraws the unchanged data.
  connect(btnDelete, &QPushButton::clicked, this, [this] {
    fModule->Delete();
    Show();
  });
  // A new day changes the recipes too, so the whole window is redrawn.
  connect(gridZile, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (fFilling) return;
    fModule->SetCurrent(aRow);
    Show();
  });
  // A new recipe changes only the animals, so the day and recipe grids are left alone.
  connect(gridRetete, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (fFilling) return;
    fModule->SetCurrentItem(aRow);
    ShowAnimals();
  });
  auto reload = [this] {
    if (fFilling) return;
    fModule->OpenRefresh(fModule->GetID(), deBegin->Date(), deEnd->Date());
    Show();
  };
  connect(deBegin, &QComboBox::currentTextChanged, this, reload);
  connect(deEnd, &QComboBox::currentTextChanged, this, reload);
}

TfrmFurajareAnimale::~TfrmFurajareAnimale() = default;

void TfrmFurajareAnimale::Setup() {
  TfrmMasterBovaris::Setup();
  // Holds back the reload handler while the dates are set, as in the transformations window.
  fFilling = true;
  InitialDates(deBegin, deEnd);
  fFilling = false;
  fModule->OpenRefresh(-1, deBegin->Date(), deEnd->Date());
  Show();
}

void TfrmFurajareAnimale::HideNoRightPages() { btnDelete->setEnabled(StockRightsForSession().remove); }

void TfrmFurajareAnimale::Refresh() {
  fModule->Refresh(fModule->GetID());
  Show();
}

// Fills the days and recipes under the flag, because both grids react to a change of their current
// cell, and restores the module's two selections.
void TfrmFurajareAnimale::Show() {
  fFilling = true;
  const auto& days = fModule->Days();
  gridZile->setRowCount(static_cast<int>(days.size()));
  for (int i = 0; i < static_cast<int>(days.size()); ++i)
    Fill(gridZile, i, {Q(DisplayDateText(days[static_cast<std::size_t>(i)].date))});
  gridZile->setCurrentCell(fModule->CurrentIndex(), 0);
  const auto& items = fModule->Items();
  gridRetete->setRowCount(static_cast<int>(items.size()));
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    Fill(gridRetete, i, {Q(items[static_cast<std::size_t>(i)].text1)});
  gridRetete->setCurrentCell(fModule->CurrentItemIndex(), 0);
  fFilling = false;
  // Can run after the flag is lowered: no handler is connected to the animals' grid.
  ShowAnimals();
}

void TfrmFurajareAnimale::ShowAnimals() {
  const auto& animals = fModule->Animals();
  gridAnimale->setRowCount(static_cast<int>(animals.size()));
  for (int i = 0; i < static_cast<int>(animals.size()); ++i) {
    const auto& a = animals[static_cast<std::size_t>(i)];
    Fill(gridAnimale, i, {Q(a.text1), Q(a.text2), Q(a.text3)});
  }
}

// Makes both windows available by class name. Each factory call builds a new window and keeps no
// pointer to it, so its lifetime is the caller's concern.
void RegisterFeedDailyWindows() {
  WindowFactories().Register("TfrmTransformariFuraje",
                             []() -> TfrmMaster* { return new TfrmTransformariFuraje(); });
  WindowFactories().Register("TfrmFurajareAnimale",
                             []() -> TfrmMaster* { return new TfrmFurajareAnimale(); });
}

}  // namespace bovaris
