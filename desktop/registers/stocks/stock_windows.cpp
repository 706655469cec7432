/*
 * Shows the stock documents of one family in a list window and edits them in modal dialogs, all
 * steered by the family descriptor. A button goes through Run, which executes a command and
 * redraws from the module, the holder of the current document and position. EditHeader and
 * EditItem open dialogs by the class names in the descriptor, so RegisterStockWindows must have
 * run first. A dialog is constructed, given Setup and then executed, and its record ID travels
 * back when it is accepted. Controls not bound to the record are copied into it by ApplyControls,
 * before the test for changes and again before saving.
 */
#include "desktop/registers/stocks/stock_windows.h"
#include "core/database/name_matching.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_cards.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"
#include "desktop/registers/stocks/bulls.h"
#include "desktop/registers/stocks/feed_daily.h"
#include "desktop/registers/stocks/feed_products.h"
#include "desktop/registers/stocks/feeding_plans.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {
namespace {

// The longest text of the semen positions' bull filter (the widest text a statement binds).
constexpr int kFiltruMaxLength = 8191;

constexpr int kOptionStocMaterialSeminal = 10020;
constexpr int kOptionPretAchizitieMS = 10034;
constexpr int kOptionSyncronize = 10200;

// Purchase prices of semen count as kept when both options are on. The windows ask once, in their
// constructors, so a change of options reaches them when they are next opened.
bool PretAchizitieOnMS() {
  const auto o = CurrentOptions();
  return o->Bool(kOptionStocMaterialSeminal) && o->Bool(kOptionPretAchizitieMS);
}

QString Q(const std::string& aText) { return QString::fromStdString(aText); }

// Without a message service the warning is dropped, and the caller carries on as if it had been
// shown.
void Warn(const std::string& aText) {
  if (auto* m = ShellServices().messages) m->ShowWarningMessage(aText);
}

// Whole numbers are rounded half away from zero, so 2.5 gives 3 and 2.4 gives 2. With decimals
// there are three places and a point whatever the locale, so 2.5 gives 2.500.
std::string Quantity(double aValue, bool aDecimals) {
  if (!aDecimals) return std::to_string(static_cast<long long>(std::llround(aValue)));
  return QString::number(aValue, 'f', 3).toStdString();
}

// Makes an empty read-only grid in which one whole row can be selected. The last column stretches,
// so callers set widths for the earlier ones only. The parent widget owns the grid.
QTableWidget* NewGrid(QWidget* aParent, const QStringList& aHeaders) {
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

// ---- List window ----------------------------------------------------------------------

namespace {

// Runs an action on a double click of the widget it watches.
class TDoubleClickAction : public QObject {
 public:
  // The parent owns the object, so it lives as long as the watched widget when that is passed as
  // parent. Nothing happens until it is installed as an event filter.
  TDoubleClickAction(QObject* aParent, std::function<void()> aAction)
      : QObject(aParent), fAction(std::move(aAction)) {}

 protected:
  // Returning true ends the double click here, so the watched widget does not handle it as well;
  // other events take the normal path.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::MouseButtonDblClick) {
      fAction();
      return true;
    }
    return QObject::eventFilter(aWatched, aEvent);
  }

 private:
  std::function<void()> fAction;
};

}  // namespace

TfrmStockDocuments::TfrmStockDocuments(const TStockFamilyDescriptor& aFamily)
    : TfrmMasterBovaris(aFamily.windowType), fFamily(aFamily) {
  setWindowTitle(Q(aFamily.caption));
  SetPlacementSection(aFamily.placementSection);
  // The module comes first because the commands take a reference to it, and to this window, when
  // they are built.
  fModule = std::make_unique<TdmStockDocuments>(aFamily, dmMain->dbSource());
  fCommands = std::make_unique<TStockDocumentCommands>(*fModule, *this);
  const bool inventory = aFamily.IsInventory();

  auto* layout = new QVBoxLayout(this);
  auto* dates = new QHBoxLayout;
  deBegin = new TnorvaDateEdit(this);
  deEnd = new TnorvaDateEdit(this);
  deBegin->SetCanNull(false);
  deEnd->SetCanNull(false);
  deBegin->setMinimumWidth(120);
  deEnd->setMinimumWidth(120);
  dates->addWidget(new QLabel(QStringLiteral("Data inceput"), this));
  dates->addWidget(deBegin);
  dates->addWidget(new QLabel(QStringLiteral("Data Sfarsit"), this));
  dates->addWidget(deEnd);
  dates->addStretch();
  lPosition = new QLabel(QStringLiteral("[0/0]"), this);
  dates->addWidget(lPosition);
  layout->addLayout(dates);

  pButtons = new QWidget(this);
  pButtons->setObjectName(QStringLiteral("pButtons"));
  auto* buttons = new QHBoxLayout(pButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  btnAdd = new QPushButton(QStringLiteral("Adauga"), pButtons);
  btnEdit = new QPushButton(QStringLiteral("Modifica"), pButtons);
  btnDelete = new QPushButton(QStringLiteral("Sterge"), pButtons);
  btnReopen = new QPushButton(QStringLiteral("Redeschide"), pButtons);
  btnClose = new QPushButton(Q(aFamily.CloseCaption()), pButtons);
  btnReport = new QPushButton(QStringLiteral("Vizualizare Raport"), pButtons);
  btnReport->setEnabled(false);
  for (auto* b : {btnAdd, btnEdit, btnDelete, btnReopen, btnClose, btnReport}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addWidget(pButtons);
  if (aFamily.family == TStockFamily::Semen && inventory)
    // A double click on the panel of "Inchide Inventar" deletes, as "Sterge".
    pButtons->installEventFilter(new TDoubleClickAction(pButtons, [this] {
      // The state of the button stands for the right to delete, so a double click cannot do what
      // the button refuses.
      if (btnDelete->isEnabled()) Run(&TStockDocumentCommands::Delete);
    }));
  lBlocked = new QLabel(this);
  lBlocked->setWordWrap(true);
  lBlocked->hide();
  layout->addWidget(lBlocked);

  const bool exit = aFamily.shape == TStockDocumentShape::Exit;
  // Receipts alone have a fourth column, the supplier; ShowDocuments decides by the column count
  // whether to fill it.
  gridDocuments = NewGrid(this, inventory ? QStringList{"_", "Data Inventar", "Nr Inventar"}
                                : exit    ? QStringList{"_", "Data Document", "Nr Document"}
                                          : QStringList{"_", "Data factura", "Nr factura", "Furnizor"});
  gridDocuments->setColumnWidth(0, 24);
  gridDocuments->setColumnWidth(1, 120);
  gridDocuments->setColumnWidth(2, 120);
  layout->addWidget(gridDocuments, 2);
  lDetails = new QLabel(this);
  layout->addWidget(lDetails);

  auto* itemButtons = new QHBoxLayout;
  // Positions of an inventory come from the selection in its header dialog, so there is no add or
  // delete here. btnItemAdd and btnItemDelete are not created in that case and have to be tested
  // before use.
  if (inventory) {
    btnItemEdit = new QPushButton(QStringLiteral("Modifica Articol"), this);
    itemButtons->addWidget(btnItemEdit);
  } else {
    btnItemAdd = new QPushButton(QStringLiteral("Adauga"), this);
    btnItemEdit = new QPushButton(QStringLiteral("Modifica"), this);
    btnItemDelete = new QPushButton(QStringLiteral("Sterge"), this);
    for (auto* b : {btnItemAdd, btnItemEdit, btnItemDelete}) itemButtons->addWidget(b);
  }
  itemButtons->addStretch();
  lItemPosition = new QLabel(QStringLiteral("[0/0]"), this);
  itemButtons->addWidget(lItemPosition);
  layout->addLayout(itemButtons);
  const QString article = Q(aFamily.family == TStockFamily::Semen      ? "Taur"
                            : aFamily.family == TStockFamily::Medicine ? "Medicament"
                                                                       : "Produs");
  // Whatever the family, column 0 is the article, column 1 the first quantity and the last column
  // the unit or price. ShowItems relies on this layout.
  gridItems = NewGrid(this, inventory ? QStringList{article, "Cant Scriptic", "Cant Faptic", "UM"}
                                      : QStringList{article, "Cantitate", "Unitate"});
  gridItems->setColumnWidth(0, 300);
  layout->addWidget(gridItems, 2);
  if (aFamily.family == TStockFamily::Semen) {
    // Straws have no unit: the last column holds the purchase price, shown
    // only when purchase prices of semen are kept.
    const int last = gridItems->columnCount() - 1;
    gridItems->setHorizontalHeaderItem(last, new QTableWidgetItem(QStringLiteral("Pret Achizitie")));
    gridItems->setColumnHidden(last, !PretAchizitieOnMS());
  }
  lTotals = new QLabel(this);
  layout->addWidget(lTotals);
  resize(760, 560);

  connect(btnAdd, &QPushButton::clicked, this, [this] { Run(&TStockDocumentCommands::New); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { Run(&TStockDocumentCommands::EditHeader); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Run(&TStockDocumentCommands::Delete); });
  connect(btnReopen, &QPushButton::clicked, this, [this] { Run(&TStockDocumentCommands::Reopen); });
  connect(btnClose, &QPushButton::clicked, this, [this] { Run(&TStockDocumentCommands::Close); });
  // A double click takes the same route as the edit button and respects its enabled state, which
  // carries the user's right.
  connect(gridDocuments, &QTableWidget::cellDoubleClicked, this, [this] {
    if (btnEdit->isEnabled()) Run(&TStockDocumentCommands::EditHeader);
  });
  if (btnItemAdd)
    connect(btnItemAdd, &QPushButton::clicked, this, [this] { Run(&TStockDocumentCommands::ItemAdd); });
  connect(btnItemEdit, &QPushButton::clicked, this, [this] { Run(&TStockDocumentCommands::ItemEdit); });
  if (btnItemDelete)
    connect(btnItemDelete, &QPushButton::clicked, this, [this] { Run(&TStockDocumentCommands::ItemDelete); });
  // For medicine and feed receipts and for exits a double click on a position does nothing; those
  // are edited by the button.
  if (inventory || aFamily.family == TStockFamily::Semen)
    connect(gridItems, &QTableWidget::cellDoubleClicked, this, [this] {
      if (btnItemEdit->isEnabled()) Run(&TStockDocumentCommands::ItemEdit);
    });
  // The signal also comes when ShowDocuments fills the grid, and fFilling holds it back then, or
  // the module's current row would be overwritten halfway through. The module must move before
  // ShowItems, which reads the positions of its current document.
  connect(gridDocuments, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (fFilling) return;
    fModule->SetCurrent(aRow);
    ShowItems();
    FollowState();
  });
  connect(gridItems, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (fFilling) return;
    fModule->SetCurrentItem(aRow);
    // Rows count from 0, so row 2 of 5 shows as [3/5], and no current row, -1, shows as 0.
    lItemPosition->setText(QStringLiteral("[%1/%2]").arg(aRow + 1).arg(fModule->Items().size()));
  });
  // Reloads the list for the new range and passes the current ID, so that the module can stay on
  // the same document. The guard keeps Setup from running a query for each date it sets.
  auto reload = [this] {
    if (!fFilling) {
      fModule->OpenRefresh(fModule->GetID(), deBegin->Date(), deEnd->Date());
      ShowDocuments();
    }
  };
  // Listens for a change of text, so a typed date reloads the list just as a picked one does.
  connect(deBegin, &QComboBox::currentTextChanged, this, reload);
  connect(deEnd, &QComboBox::currentTextChanged, this, reload);
}

TfrmStockDocuments::~TfrmStockDocuments() = default;

// Opens with the range from the first of the month to today by the server's clock: on 17 May at
// 14:30 it runs from 1 May to 17 May. Both dates are set under fFilling and the list is then
// loaded once, with -1 because there is no document to return to.
void TfrmStockDocuments::Setup() {
  TfrmMasterBovaris::Setup();
  const TDateTime today = DateOf(dmMain->GetServerDate());
  const auto parts = DecodeDateTime(today);
  fFilling = true;
  deBegin->SetDate(EncodeDate(parts.year, parts.month, 1));
  deEnd->SetDate(today);
  fFilling = false;
  fModule->OpenRefresh(-1, deBegin->Date(), deEnd->Date());
  ShowDocuments();
}

// Sets the buttons that depend on rights alone; closing and reopening also depend on the current
// document and are left to FollowState. A reason against new documents overrides the right to add,
// so it must be tested after the rights are applied, and its text is shown above the list.
void TfrmStockDocuments::HideNoRightPages() {
  const TStockRights r = StockRightsForSession();
  btnAdd->setEnabled(r.add);
  btnEdit->setEnabled(r.edit);
  btnDelete->setEnabled(r.remove);
  // Two of the three are null in an inventory window.
  for (auto* b : {btnItemAdd, btnItemEdit, btnItemDelete})
    if (b) b->setEnabled(r.items);
  const std::string blocked = fCommands->NewBlockedReason();
  if (!blocked.empty()) {
    btnAdd->setEnabled(false);
    lBlocked->setText(Q(blocked));
    lBlocked->show();
  }
}

// Reloads the rows under the ID that is current now, then redraws the grids from the module.
void TfrmStockDocuments::Refresh() {
  fModule->Refresh(fModule->GetID());
  ShowDocuments();
}

// Common route for the command buttons and the double clicks. A command that answers true causes a
// full redraw of the list; on false the document rows stay and just the positions, details and
// totals are drawn again. FollowState comes last, as the command may have changed whether the
// document is open.
void TfrmStockDocuments::Run(bool (TStockDocumentCommands::*aCommand)()) {
  const bool changed = ((*fCommands).*aCommand)();
  if (changed) {
    ShowDocuments();
  } else {
    ShowItems();
  }
  FollowState();
}

// Rebuilds the document grid from the module's rows. The signals raised by filling and by
// setCurrentCell are ignored through fFilling, so the positions are drawn once, by the call at the
// end.
void TfrmStockDocuments::ShowDocuments() {
  fFilling = true;
  const auto& rows = fModule->Rows();
  gridDocuments->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    // The open / closed image of the row.
    auto* icon = new QTableWidgetItem(
        style()->standardIcon(r.IsOpen() ? QStyle::SP_FileIcon : QStyle::SP_DialogApplyButton), QString());
    icon->setToolTip(r.IsOpen() ? QStringLiteral("Deschis") : QStringLiteral("Inchis"));
    gridDocuments->setItem(i, 0, icon);
    gridDocuments->setItem(i, 1, new QTableWidgetItem(Q(DisplayDateText(r.date))));
    gridDocuments->setItem(i, 2, new QTableWidgetItem(Q(r.number)));
    if (gridDocuments->columnCount() > 3) gridDocuments->setItem(i, 3, new QTableWidgetItem(Q(r.supplier)));
  }
  // With rows but no current one the first is taken. An empty list leaves the index at -1, which
  // clears the current cell.
  if (fModule->CurrentIndex() < 0 && !rows.empty()) fModule->SetCurrent(0);
  gridDocuments->setCurrentCell(fModule->CurrentIndex(), 0);
  fFilling = false;
  ShowItems();
  FollowState();
}

// Redraws positions, details, totals and counters for the module's current document. It restores
// the current position under fFilling, so that the grid's signal does not write back into the
// module.
void TfrmStockDocuments::ShowItems() {
  fFilling = true;
  const auto& items = fModule->Items();
  const bool inventory = fFamily.IsInventory();
  // The decimals of the rows follow the family, while those of the totals follow the decimalTotals
  // flag of the descriptor.
  const bool decimals = fFamily.family == TStockFamily::Medicine || fFamily.family == TStockFamily::Feed;
  gridItems->setRowCount(static_cast<int>(items.size()));
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const auto& r = items[static_cast<std::size_t>(i)];
    gridItems->setItem(i, 0, new QTableWidgetItem(Q(r.article)));
    gridItems->setItem(i, 1, new QTableWidgetItem(Q(Quantity(r.quantity, decimals))));
    if (inventory) gridItems->setItem(i, 2, new QTableWidgetItem(Q(Quantity(r.counted, decimals))));
    // Semen shows its price with two decimals in the last column, 12.5 as 12.50. The column is
    // filled even while it is hidden.
    const QString last = fFamily.family == TStockFamily::Semen ? QString::number(r.price, 'f', 2) : Q(r.unit);
    gridItems->setItem(i, gridItems->columnCount() - 1, new QTableWidgetItem(last));
  }
  gridItems->setCurrentCell(fModule->CurrentItemIndex(), 0);
  fFilling = false;
  const auto* doc = fModule->Current();
  // An open document has no closing date to show, so the text stays empty instead of formatting an
  // unset date.
  const std::string closed = doc && !doc->IsOpen() ? DisplayDateText(doc->closedAt) : "";
  if (!doc) {
    lDetails->clear();
  } else if (inventory) {
    lDetails->setText(
        Q("Data Inventar: " + DisplayDateText(doc->date) + "   Nr Inventar: " + doc->number +
          "   Data Inchidere: " + closed +
          (fFamily.inventoryRemarks ? "   Alte Informatii: " + doc->otherInfo : std::string())));
  } else if (fFamily.shape == TStockDocumentShape::Exit) {
    lDetails->setText(Q("Observatii: " + doc->otherInfo + "   Data Document: " + DisplayDateText(doc->date) +
                        "   Nr Document: " + doc->number + "   Data Inchidere: " + closed));
  } else {
    lDetails->setText(Q("Furnizor: " + doc->supplier + "   Data Factura: " + DisplayDateText(doc->date) +
                        "   Nr Factura: " + doc->number + "   Data Inchidere: " + closed));
  }
  if (inventory) {
    lTotals->setText(
        Q("Cantitate Scriptica: " + Quantity(fModule->GetCantitateScripticaItems(), fFamily.decimalTotals) +
          "   Cantitate Fizica: " + Quantity(fModule->GetCantitateFapticaItems(), fFamily.decimalTotals)));
  } else {
    lTotals->setText(Q("Cantitate Totala: " + Quantity(fModule->GetCantitateItems(), fFamily.decimalTotals)));
  }
  // The module's indexes start at 0 and are -1 without a current row, so an empty list reads [0/0]
  // and the first of twelve documents [1/12].
  lPosition->setText(QStringLiteral("[%1/%2]").arg(fModule->CurrentIndex() + 1).arg(fModule->Rows().size()));
  lItemPosition->setText(QStringLiteral("[%1/%2]").arg(fModule->CurrentItemIndex() + 1).arg(items.size()));
}

// Closing and reopening exclude each other: an open document can be closed, a closed one reopened,
// each with its own right. Without a current document both buttons are off.
void TfrmStockDocuments::FollowState() {
  const TStockRights r = StockRightsForSession();
  const auto* doc = fModule->Current();
  btnClose->setEnabled(doc && doc->IsOpen() && r.close);
  btnReopen->setEnabled(doc && !doc->IsOpen() && r.reopen);
}

// Opens the header dialog named in the descriptor and returns the record's ID, or -1 when it was
// cancelled or no result came back. args.id goes in as the record to edit; RunDialog replaces it
// on acceptance, which is how the ID of a new document gets here.
int TfrmStockDocuments::EditHeader(bool aInsert, int aID) {
  TModalOpenArgs args;
  args.id = aID;
  args.edit = !aInsert;
  args.parent = this;
  const auto result = ModalOpeners().Open(fFamily.headerDialog, args);
  return result && *result == QDialog::Accepted ? args.id : -1;
}

int TfrmStockDocuments::EditItem(bool aInsert, int aID, int aParentID) {
  TModalOpenArgs args;
  args.id = aID;
  // The parent ID travels in the general argument. The receipt and exit position dialog takes it
  // for new rows; the inventory position dialog reads the parent from its own record.
  args.argument = aParentID;
  args.edit = !aInsert;
  args.parent = this;
  const auto result = ModalOpeners().Open(fFamily.itemDialog, args);
  return result && *result == QDialog::Accepted ? args.id : -1;
}

// ---- Receipt header ----------------------------------------------------------------------

TfrmStockReceiptModify::TfrmStockReceiptModify(const TStockFamilyDescriptor& aFamily, QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent), fFamily(aFamily) {
  // The number is bound to the record through the data source. Date and supplier are not, and
  // reach it through ApplyControls.
  edNumar = new TDBEdit(pClient);
  edNumar->setObjectName(QStringLiteral("edNumar"));
  edNumar->SetDataSource(dsLocal);
  edNumar->SetDataField("NRFACTURA");
  deData = new TnorvaDateEdit(pClient);
  deData->setMinimumWidth(120);
  deData->SetCanNull(false);
  deData->SetMaxDate(EncodeDate(2100, 12, 31));
  if (aFamily.family == TStockFamily::Semen)
    deData->Error = QStringLiteral("Date or Time invalid. Please check imput!");
  else
    deData->Error = QStringLiteral("Data sau Timp invalid. Verificati va rog ce a-ti introdus!");
  cbFurnizor = new QComboBox(pClient);
  cbFurnizor->setEditable(false);
  cbFurnizor->setMaxVisibleItems(12);
  btnAddFurnizor = new QPushButton(QStringLiteral("+"), pClient);
  btnAddFurnizor->setFixedWidth(28);
  // The button is off when the supplier dialog has not been built, so that it cannot lead nowhere.
  btnAddFurnizor->setEnabled(IsQuickAddBuilt(kFurnizoriModify));
  auto* supplierRow = new QWidget(pClient);
  auto* h = new QHBoxLayout(supplierRow);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(cbFurnizor, 1);
  h->addWidget(btnAddFurnizor);
  ClientForm()->addRow(QStringLiteral("Numar Factura"), edNumar);
  ClientForm()->addRow(QStringLiteral("Data Factura"), deData);
  ClientForm()->addRow(QStringLiteral("Furnizor"), supplierRow);
  // The list is read again because the new supplier is not in it yet. If the ID is still not
  // found, findData gives -1 and the maximum with 0 selects the blank entry.
  connect(btnAddFurnizor, &QPushButton::clicked, this, [this] {
    int id = -1;
    if (AddFurnizor(id)) {
      FillSuppliers();
      cbFurnizor->setCurrentIndex(std::max(0, cbFurnizor->findData(id)));
    }
  });
  resize(420, 200);
}

// The base runs first, as the lines below read fID and fInternalState. Suppliers are filled before
// the record is opened, because an edited receipt then picks its supplier out of the list.
void TfrmStockReceiptModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  FillSuppliers();
  qLocal.SQL().SetText("SELECT * FROM " + fFamily.headerTable + " WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  // Ties the ID of a new row to the header generator; Save reads that ID back once the row is
  // posted.
  qLocal.GeneratorLinks().SetText("ID=" + fFamily.headerGenerator);
  qLocal.Open();
  if (fInternalState == dssEdit) {
    qLocal.Edit();
    deData->SetDate(qLocal.FieldByName("DATAFACTURA").AsDateTime());
    // A null supplier becomes -1, the value kept by the blank entry at index 0. A supplier that is
    // no longer listed also ends on the blank entry, and Validate then asks for a choice.
    const int supplier =
        qLocal.FieldByName("IDFURNIZOR").IsNull() ? -1 : qLocal.FieldByName("IDFURNIZOR").AsInteger();
    cbFurnizor->setCurrentIndex(std::max(0, cbFurnizor->findData(supplier)));
  } else {
    qLocal.Insert();
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    deData->SetDate(DateOf(dmMain->GetServerDate()));
  }
}

void TfrmStockReceiptModify::FillSuppliers() {
  cbFurnizor->clear();
  // The blank entry with -1 stands for no supplier and must stay first, since index 0 is used as
  // the fallback elsewhere.
  cbFurnizor->addItem(QString(), -1);
  herdsql::TStatement q(ibtLocal, "SELECT ID, DENUMIRE FROM FURNIZORI ORDER BY DENUMIRE");
  for (bool more = q.Open(); more && !q.Eof(); q.Next())
    cbFurnizor->addItem(Q(q.Field("DENUMIRE").AsString()), q.Field("ID").AsInteger());
  q.Close();
}

// Copies date and supplier into the record, but just where they differ, so an untouched dialog
// does not change it. Outside edit and insert the record takes no values, hence the early return.
void TfrmStockReceiptModify::ApplyControls() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return;
  // The time of day is cut off, and 0 stands for an empty box, which leaves the stored date as it
  // is.
  const TDateTime date = deData->DataNull() ? 0 : DateOf(deData->Date());
  auto& fDate = qLocal.FieldByName("DATAFACTURA");
  if (date > 0 && (fDate.IsNull() || fDate.AsDateTime() != date)) fDate.SetAsDateTime(date);
  // The blank entry gives -1, and an empty combo box has no data and gives 0; both are below 1 and
  // clear the field.
  const int supplier = cbFurnizor->currentData().toInt();
  auto& fSupplier = qLocal.FieldByName("IDFURNIZOR");
  if (supplier < 1) {
    if (!fSupplier.IsNull()) fSupplier.Clear();
  } else if (fSupplier.IsNull() || fSupplier.AsInteger() != supplier) {
    fSupplier.SetAsInteger(supplier);
  }
}

// The copy has to come first: the base knows the record but not the unbound controls, so a change
// of date or supplier alone would go unnoticed.
bool TfrmStockReceiptModify::NeedToSave() {
  ApplyControls();
  return TfrmCustomModifyBovaris::NeedToSave();
}

// Tests supplier, date and number in turn and stops at the first one missing, with the focus on
// its control. Spaces alone do not count as a number.
bool TfrmStockReceiptModify::Validate() {
  if (cbFurnizor->currentText().isEmpty()) {
    Warn("Selectati Furnizorul!");
    cbFurnizor->setFocus();
    return false;
  }
  if (deData->DataNull()) {
    Warn("Introduceti Data!");
    deData->setFocus();
    return false;
  }
  if (edNumar->text().trimmed().isEmpty()) {
    Warn("Introduceti Numarul!");
    edNumar->setFocus();
    return false;
  }
  return true;
}

// Returns false when there is nothing in edit. The ID is read after Post, when the row is
// complete, and CommitRetaining makes it permanent while the transaction stays usable. A failure
// is logged and thrown on to the caller.
bool TfrmStockReceiptModify::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  try {
    ApplyControls();
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
    throw;
  }
}

// ---- Exit header ----------------------------------------------------------------------

TfrmStockExitModify::TfrmStockExitModify(const TStockFamilyDescriptor& aFamily, QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent), fFamily(aFamily) {
  // Of the three controls the date alone is unbound, so it is all that ApplyControls has to carry
  // over.
  deData = new TnorvaDateEdit(pClient);
  deData->setMinimumWidth(120);
  deData->SetCanNull(false);
  edNumar = new TDBEdit(pClient);
  edNumar->SetDataSource(dsLocal);
  edNumar->SetDataField("NRDOCUMENT");
  memoObservatii = new TDBMemo(pClient);
  memoObservatii->SetDataSource(dsLocal);
  memoObservatii->SetDataField("OBSERVATII");
  ClientForm()->addRow(QStringLiteral("Data"), deData);
  ClientForm()->addRow(QStringLiteral("Numar"), edNumar);
  ClientForm()->addRow(QStringLiteral("Observatii"), memoObservatii);
  resize(420, 260);
}

// Follows the receipt header: base first, then the record by ID, then edit or insert. A new exit
// starts with today's date from the server, without the time.
void TfrmStockExitModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM " + fFamily.headerTable + " WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.GeneratorLinks().SetText("ID=" + fFamily.headerGenerator);
  qLocal.Open();
  if (fInternalState == dssEdit) {
    qLocal.Edit();
    deData->SetDate(qLocal.FieldByName("DATAIESIRE").AsDateTime());
  } else {
    qLocal.Insert();
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    deData->SetDate(DateOf(dmMain->GetServerDate()));
  }
}

// An empty date leaves the stored one alone, and an equal one is not written again, so opening the
// dialog does not by itself change the record.
void TfrmStockExitModify::ApplyControls() {
  if ((qLocal.State() != dssEdit && qLocal.State() != dssInsert) || deData->DataNull()) return;
  auto& field = qLocal.FieldByName("DATAIESIRE");
  const TDateTime date = DateOf(deData->Date());
  if (field.IsNull() || field.AsDateTime() != date) field.SetAsDateTime(date);
}

// Brings the date into the record before the base looks for changes.
bool TfrmStockExitModify::NeedToSave() {
  ApplyControls();
  return TfrmCustomModifyBovaris::NeedToSave();
}

// Requires date and number; the remark may stay empty.
bool TfrmStockExitModify::Validate() {
  if (deData->DataNull()) {
    Warn("Introduceti Data!");
    deData->setFocus();
    return false;
  }
  if (edNumar->text().trimmed().isEmpty()) {
    Warn("Introduceti Numarul!");
    edNumar->setFocus();
    return false;
  }
  return true;
}

// Posts, takes over the ID and commits in that order, as for receipts; errors are logged and
// passed on.
bool TfrmStockExitModify::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  try {
    ApplyControls();
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
    throw;
  }
}

// ---- Receipt position ----------------------------------------------------------------------

TfrmStockReceiptItemModify::TfrmStockReceiptItemModify(const TStockFamilyDescriptor& aFamily, int aParentID,
                                                       QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent), fFamily(aFamily), fParentID(aParentID) {
  // This dialog serves the positions of receipts and exits. Controls that a family or shape does
  // not need are not created, so later methods must test the pointer or the family before using
  // them.
  const bool semen = aFamily.family == TStockFamily::Semen;
  fPriceInUse = semen && PretAchizitieOnMS();
  if (semen) {
    cbOrdonare = new QComboBox(pClient);
    cbOrdonare->addItems({"Cod Animal (International) Crescator", "Cod Animal (International) Descrescator",
                          "Nume Crescator", "Nume Descrescator"});
    // The order chosen at the last save.
    cbOrdonare->setCurrentIndex(
        std::clamp(QSettings().value(QStringLiteral("IntrariMaterialSeminalItem/Ordonare"), 0).toInt(), 0, 3));
    edFiltru = new QLineEdit(pClient);
    edFiltru->setMaxLength(kFiltruMaxLength);
    // The button reloads at once, without waiting for the pause in typing.
    btnFiltrare = new QPushButton(QStringLiteral("Filtrare"), pClient);
    auto* filterRow = new QWidget(pClient);
    auto* h = new QHBoxLayout(filterRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edFiltru);
    h->addWidget(btnFiltrare);
    ClientForm()->addRow(QStringLiteral("Ordonare dupa:"), cbOrdonare);
    ClientForm()->addRow(QStringLiteral("Filtrare"), filterRow);
    // Each keystroke starts the 1.5 seconds anew, so typing at 0, 0.5 and 1 second leads to one
    // query at 2.5 seconds instead of three.
    tFilter.setSingleShot(true);
    tFilter.setInterval(1500);
    connect(&tFilter, &QTimer::timeout, this, [this] { ReloadArticles(); });
    connect(edFiltru, &QLineEdit::textEdited, this, [this] { tFilter.start(); });
    connect(btnFiltrare, &QPushButton::clicked, this, [this] { ReloadArticles(); });
    // Connected after the saved order was restored above: at that moment cbArticle did not exist
    // yet, and ReloadArticles uses it.
    connect(cbOrdonare, &QComboBox::currentIndexChanged, this, [this] { ReloadArticles(); });
  }
  cbArticle = new QComboBox(pClient);
  cbArticle->setMaxVisibleItems(12);
  edCantitate = new TDBEdit(pClient);
  edCantitate->setObjectName(QStringLiteral("edCantitate"));
  edCantitate->SetDataSource(dsLocal);
  edCantitate->SetDataField("CANTITATE");
  lStoc = new QLabel(pClient);
  // "+": a new bull or feed product through its quick-add dialog.
  const char* quickAdd = semen                                  ? kTauriModify
                         : aFamily.family == TStockFamily::Feed ? kProduseFurajeModify
                                                                : nullptr;
  auto* articleRow = new QWidget(pClient);
  auto* ah = new QHBoxLayout(articleRow);
  ah->setContentsMargins(0, 0, 0, 0);
  ah->addWidget(cbArticle, 1);
  // Medicines have no quick-add dialog, so they get no button and btnAddArticle is not created.
  if (quickAdd) {
    btnAddArticle = new QPushButton(QStringLiteral("+"), articleRow);
    btnAddArticle->setFixedWidth(28);
    btnAddArticle->setEnabled(IsQuickAddBuilt(quickAdd));
    ah->addWidget(btnAddArticle);
    connect(btnAddArticle, &QPushButton::clicked, this, [this, semen] {
      int id = -1;
      if (!(semen ? AddTaur(id) : AddProdusFuraj(id))) return;
      // A filter left in place could hide the new bull. Clearing it by code does not raise
      // textEdited, so the reload is called directly.
      if (edFiltru) edFiltru->clear();
      ReloadArticles();
      // The new product may still be missing from the list, for example when recipes are left out;
      // the selection then stays as the reload made it.
      const int at = cbArticle->findData(id);
      if (at >= 0) cbArticle->setCurrentIndex(at);
    });
  }
  ClientForm()->addRow(Q(semen                                      ? "Taur"
                         : aFamily.family == TStockFamily::Medicine ? "Medicament"
                                                                    : "Produs"),
                       articleRow);
  ClientForm()->addRow(QStringLiteral("Cantitate"), edCantitate);
  ClientForm()->addRow(QStringLiteral("Stoc Existent"), lStoc);
  if (semen) {
    // The box is there on every semen receipt; fPriceInUse decides whether Validate insists on a
    // price.
    edPret = new TDBEdit(pClient);
    edPret->SetDataSource(dsLocal);
    edPret->SetDataField("PRET_ACHIZITIE");
    ClientForm()->addRow(QStringLiteral("Pret Achizitie"), edPret);
  } else if (aFamily.family == TStockFamily::Medicine) {
    edLot = new TDBEdit(pClient);
    edLot->SetDataSource(dsLocal);
    edLot->SetDataField("LOT");
    edLot->setMaxLength(20);
    deExpirare = new TnorvaDateEdit(pClient);
    deExpirare->setMinimumWidth(120);
    deExpirare->SetCanNull(false);
    deExpirare->Error = QStringLiteral("Date or Time invalid. Please check imput!");
    ClientForm()->addRow(QStringLiteral("Lot"), edLot);
    ClientForm()->addRow(QStringLiteral("Data Expirare"), deExpirare);
  }
  // Exits do not get this choice. The setting is restored before the signal is connected, so that
  // it does not start a reload, and it is stored again at each click, whether or not the position
  // is saved.
  if (aFamily.family == TStockFamily::Feed && aFamily.shape == TStockDocumentShape::Receipt) {
    cbFaraRetete = new QCheckBox(QStringLiteral("Arata doar produsele care nu sunt de tip Reteta"), pClient);
    cbFaraRetete->setChecked(
        QSettings().value(QStringLiteral("IntrariProduseFurajeItem/FaraRetete"), false).toBool());
    ClientForm()->addRow(cbFaraRetete);
    connect(cbFaraRetete, &QCheckBox::toggled, this, [this](bool aOn) {
      QSettings().setValue(QStringLiteral("IntrariProduseFurajeItem/FaraRetete"), aOn);
      ReloadArticles();
    });
  }
  connect(cbArticle, &QComboBox::currentIndexChanged, this, [this] { ShowStock(); });
  resize(480, semen ? 260 : 240);
}

// Refills the article list and, in step with it, fStocks: entry i of one belongs to entry i of the
// other, so both are cleared and filled together. Signals are blocked meanwhile, since ShowStock
// would otherwise run on a half-filled list, and it is called once at the end. Bulls start again
// at the first match; medicines and feed go back to the article that was selected.
void TfrmStockReceiptItemModify::ReloadArticles() {
  const int keep = cbArticle->currentData().isValid() ? cbArticle->currentData().toInt() : -1;
  cbArticle->blockSignals(true);
  cbArticle->clear();
  fStocks.clear();
  // The query needs a running transaction, and a reload can come long after Setup.
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  std::string sql;
  if (fFamily.family == TStockFamily::Semen) {
    // The order of these texts must match the entries of cbOrdonare, whose index picks one. The
    // clamp turns -1, no selection, into the first.
    static const char* kOrder[] = {"COD_ANIMAL ASC", "COD_ANIMAL DESC", "NUME ASC", "NUME DESC"};
    const int order = std::clamp(cbOrdonare->currentIndex(), 0, 3);
    sql =
        "SELECT ID, COALESCE(COD_ANIMAL, '') || CASE WHEN COALESCE(NUME, '') = '' THEN '' ELSE ' (' || NUME "
        "|| "
        "')' END AS FULLCOD, STOC FROM GETTAURI(0) WHERE ID > 0";
    // The filter searches the name, not the animal code. Both sides are folded to upper case, so
    // the case typed does not matter, and CONTAINING finds the text anywhere in the name.
    const bool filtered = !edFiltru->text().isEmpty();
    // The text as typed: as wide as the box takes (a text longer than a name matches nothing).
    if (filtered) sql += " AND " + SqlFoldedUpper("NUME") + " CONTAINING " + SqlFoldedUpperParam("FILTRU");
    // A sort order cannot be bound as a parameter, so it is taken from the fixed table above and
    // no typed text enters the statement.
    sql += std::string(" ORDER BY ") + kOrder[order];
    herdsql::TStatement q(ibtLocal, sql);
    // Bound under the same condition that put the parameter into the text; without a filter there
    // is no FILTRU to bind.
    if (filtered) q.Str("FILTRU", edFiltru->text().toStdString());
    for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
      cbArticle->addItem(Q(q.Field("FULLCOD").AsString()), q.Field("ID").AsInteger());
      fStocks.push_back(q.Field("STOC").AsFloat());
    }
    q.Close();
    cbArticle->setCurrentIndex(cbArticle->count() > 0 ? 0 : -1);
  } else {
    if (fFamily.family == TStockFamily::Feed) {
      sql =
          "SELECT P.ID, COALESCE(P.DENUMIRE, '') || CASE WHEN TRIM(COALESCE(P.COD, '')) = '' THEN '' ELSE ' "
          "(' || "
          "P.COD || ')' END AS FULLCOD, COALESCE(SP.STOC, 0) AS STOC FROM PRODUSE P "
          "LEFT JOIN STOCURI_PRODUSE SP ON SP.IDPRODUS = P.ID";
      // The inner IS NOT NULL matters: a single null in a NOT IN list makes the test unknown for
      // products that match nothing, and the list would come back empty.
      if (cbFaraRetete && cbFaraRetete->isChecked())
        sql += " WHERE P.ID NOT IN (SELECT IDPRODUS FROM RETETE_PRODUSE WHERE IDPRODUS IS NOT NULL)";
      sql += " ORDER BY P.DENUMIRE";
    } else {
      sql =
          "SELECT ID, COALESCE(DENUMIRE, '') || ' (' || COALESCE(COD, '') || '), (' || COALESCE(SIMBOL, '') "
          "|| "
          "')' AS FULLCOD, STOC FROM GETMEDICAMENTE(0) WHERE ID > 0 ORDER BY DENUMIRE";
    }
    herdsql::TStatement q(ibtLocal, sql);
    for (bool more = q.Open(); more && !q.Eof(); q.Next()) {
      cbArticle->addItem(Q(q.Field("FULLCOD").AsString()), q.Field("ID").AsInteger());
      fStocks.push_back(q.Field("STOC").AsFloat());
    }
    q.Close();
    // If the former article is gone from the list nothing is selected, so the user has to choose
    // instead of getting another article unnoticed.
    const int at = cbArticle->findData(keep);
    cbArticle->setCurrentIndex(at >= 0 ? at : -1);
  }
  cbArticle->blockSignals(false);
  ShowStock();
}

// Shows the stock kept for the selected entry, or nothing when there is no selection or no stock
// was read for it. Semen is shown as a whole number, the others with three decimals.
void TfrmStockReceiptItemModify::ShowStock() {
  const int i = cbArticle->currentIndex();
  lStoc->setText(
      i >= 0 && i < static_cast<int>(fStocks.size())
          ? Q(Quantity(fStocks[static_cast<std::size_t>(i)], fFamily.family != TStockFamily::Semen))
          : QString());
}

// Opens the position and brings its article into the list. The parent key is written just for a
// new row; an existing one stays with its document.
void TfrmStockReceiptItemModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM " + fFamily.itemTable + " WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.GeneratorLinks().SetText("ID=" + fFamily.itemGenerator);
  qLocal.Open();
  int article = -1;
  if (fInternalState == dssEdit) {
    qLocal.Edit();
    article = qLocal.FieldByName(fFamily.articleKey).AsInteger();
    if (deExpirare && !qLocal.FieldByName("DATAEXPIRARE").IsNull())
      deExpirare->SetDate(qLocal.FieldByName("DATAEXPIRARE").AsDateTime());
  } else {
    qLocal.Insert();
    qLocal.FieldByName(fFamily.parentKey).SetAsInteger(fParentID);
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    if (deExpirare) deExpirare->SetDate(DateOf(dmMain->GetServerDate()));
  }
  // A nameless entry carries the article ID into ReloadArticles, which reads the current data as
  // the selection to keep. Without it an edited medicine or product would be forgotten when the
  // list is cleared. Signals are blocked because the stocks are not loaded yet.
  cbArticle->blockSignals(true);
  cbArticle->addItem(QString(), article);
  cbArticle->setCurrentIndex(0);
  cbArticle->blockSignals(false);
  ReloadArticles();
  // An edited position selects its own article, or nothing if that is not listed. A new semen
  // position starts on the first bull, while the other families start empty to force a choice.
  const int at = cbArticle->findData(article);
  cbArticle->setCurrentIndex(fInternalState == dssEdit ? at
                                                       : (fFamily.family == TStockFamily::Semen ? 0 : -1));
}

// Carries the article and, for medicines, the expiry date into the record where they differ.
// Without a selected article the stored key is kept rather than cleared; Validate is what refuses
// the missing choice.
void TfrmStockReceiptItemModify::ApplyControls() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return;
  const int article = cbArticle->currentIndex() >= 0 ? cbArticle->currentData().toInt() : -1;
  auto& key = qLocal.FieldByName(fFamily.articleKey);
  if (article >= 1 && (key.IsNull() || key.AsInteger() != article)) key.SetAsInteger(article);
  if (deExpirare && !deExpirare->DataNull()) {
    auto& f = qLocal.FieldByName("DATAEXPIRARE");
    const TDateTime d = DateOf(deExpirare->Date());
    if (f.IsNull() || f.AsDateTime() != d) f.SetAsDateTime(d);
  }
}

// Copies the unbound controls first, so that a new article or expiry date alone is noticed as a
// change.
bool TfrmStockReceiptItemModify::NeedToSave() {
  ApplyControls();
  return TfrmCustomModifyBovaris::NeedToSave();
}

// Asks for article, quantity and, when semen prices are kept, the price, stopping at the first one
// missing. The tests look for empty text, so a typed 0 counts as filled in.
bool TfrmStockReceiptItemModify::Validate() {
  const bool semen = fFamily.family == TStockFamily::Semen;
  if (cbArticle->currentIndex() < 0 || cbArticle->currentText().isEmpty()) {
    Warn(semen                                      ? "Selectati Taurul!"
         : fFamily.family == TStockFamily::Medicine ? "Selectati Medicamentul!"
                                                    : "Selectati Produsul!");
    cbArticle->setFocus();
    return false;
  }
  if (edCantitate->text().trimmed().isEmpty()) {
    Warn("Introduceti Cantitatea!");
    edCantitate->setFocus();
    return false;
  }
  if (fPriceInUse && edPret->text().trimmed().isEmpty()) {
    Warn("Introduceti Pretul de Achizitie!");
    edPret->setFocus();
    return false;
  }
  return true;
}

// Posts and commits like the header dialogs and returns false outside edit or insert.
bool TfrmStockReceiptItemModify::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  try {
    ApplyControls();
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    ibtLocal.CommitRetaining();
    // Stored after the commit, so a cancelled or failed dialog leaves the remembered order
    // unchanged. The other families have no cbOrdonare.
    if (cbOrdonare) QSettings().setValue(QStringLiteral("IntrariMaterialSeminalItem/Ordonare"), cbOrdonare->currentIndex());
    return true;
  } catch (const std::exception& e) {
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
    throw;
  }
}

// ---- Inventory header ----------------------------------------------------------------------

TfrmStockInventoryModify::TfrmStockInventoryModify(const TStockFamilyDescriptor& aFamily, QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent), fFamily(aFamily) {
  // Nothing here is bound to a record: number and date are plain labels, and Save passes the
  // remark and the chosen IDs to the inventory functions.
  const bool semen = aFamily.family == TStockFamily::Semen;
  const bool feed = aFamily.family == TStockFamily::Feed;
  lNumar = new QLabel(pClient);
  lData = new QLabel(pClient);
  memoInfo = new QPlainTextEdit(pClient);
  memoInfo->setMaximumHeight(60);
  ClientForm()->addRow(QStringLiteral("Numar Inventar"), lNumar);
  ClientForm()->addRow(QStringLiteral("Data Deschidere Inventar"), lData);
  // Without remarks the box is hidden but still exists, since Setup and Save use it in either
  // case; a remark already stored passes through unchanged.
  if (aFamily.inventoryRemarks)
    ClientForm()->addRow(QStringLiteral("Alte Informatii"), memoInfo);
  else
    memoInfo->hide();
  auto* lists = new QWidget(pClient);
  auto* h = new QHBoxLayout(lists);
  h->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Q(semen  ? "Tauri neinclusi pe inventar"
                               : feed ? "Furaje neincluse pe inventar"
                                      : "Medicamente neincluse pe inventar"),
                             lists));
  lbLeft = new QListWidget(lists);
  // The lists sort themselves by text, so an article moved across lands in its alphabetical place
  // and not at the end.
  lbLeft->setSortingEnabled(true);
  left->addWidget(lbLeft);
  auto* middle = new QVBoxLayout;
  btnRight = new QPushButton(QStringLiteral(">"), lists);
  btnLeft = new QPushButton(QStringLiteral("<"), lists);
  btnAllRight = new QPushButton(QStringLiteral(">>"), lists);
  btnAllLeft = new QPushButton(QStringLiteral("<<"), lists);
  middle->addStretch();
  for (auto* b : {btnRight, btnLeft, btnAllRight, btnAllLeft}) {
    b->setFixedWidth(40);
    middle->addWidget(b);
  }
  middle->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(Q(semen  ? "Tauri inclusi pe inventar"
                                : feed ? "Furaje incluse pe inventar"
                                       : "Medicamente incluse pe inventar"),
                              lists));
  lbRight = new QListWidget(lists);
  lbRight->setSortingEnabled(true);
  right->addWidget(lbRight);
  h->addLayout(left);
  h->addLayout(middle);
  h->addLayout(right);
  ClientForm()->addRow(lists);
  auto* text = new QLabel(
      Q(semen
            ? "Prin apararea butonului \"Salvare\" se va deschide inventarul cu numarul si data afisata.\n\n"
              "Inventarul se va deschide pentru taurii din partea dreapta, si va avea Cantitatea Fizica "
              "egala cu "
              "Cantitatea Scriptica!"
            : std::string("Prin apararea butonului \"Salvare\" se va deschide inventarul cu numarul si data "
                          "afisata.\nInventarul se va deschide pentru ") +
                  (feed ? "produsele" : "medicamentele") +
                  " din partea dreapta, si va avea Cantitatea Fizica egala cu Cantitatea Scriptica!"),
      pClient);
  text->setWordWrap(true);
  ClientForm()->addRow(text);
  pbProgres = new QProgressBar(pClient);
  ClientForm()->addRow(QStringLiteral("Progres:"), pbProgres);
  // The flag gives the direction, true towards the inventory. Double clicks use the same method,
  // from the left list to the right and back.
  connect(btnRight, &QPushButton::clicked, this, [this] { MoveSelected(true); });
  connect(btnLeft, &QPushButton::clicked, this, [this] { MoveSelected(false); });
  connect(btnAllRight, &QPushButton::clicked, this, [this] { MoveAll(true); });
  connect(btnAllLeft, &QPushButton::clicked, this, [this] { MoveAll(false); });
  connect(lbLeft, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(true); });
  connect(lbRight, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(false); });
  resize(720, 560);
}

// Loads number, date and remark of an existing inventory, or proposes them for a new one, and
// splits the articles between the two lists.
void TfrmStockInventoryModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  // With -1 no inventory line joins in the candidates query, so a new inventory finds no article
  // already on it.
  fIDInventar = fInternalState == dssEdit ? aID : -1;
  if (fInternalState == dssEdit) {
    herdsql::TStatement q(
        ibtLocal, "SELECT NRINVENTAR, DATABEGIN, OTHER_INFO FROM " + fFamily.headerTable + " WHERE ID = :ID");
    q.Int("ID", aID);
    if (q.Open() && !q.Eof()) {
      fNumber = q.Field("NRINVENTAR").AsInteger();
      fDate = q.Field("DATABEGIN").AsDateTime();
      memoInfo->setPlainText(Q(q.Field("OTHER_INFO").AsString()));
    }
    q.Close();
  } else {
    // The number is for display: Save does not hand it to the function that creates the inventory.
    fNumber = NextInventoryNumber(ibtLocal, fFamily);
    fDate = DateOf(dmMain->GetServerDate());
  }
  lNumar->setText(QString::number(fNumber));
  lData->setText(Q(DisplayDateText(fDate)));
  lbLeft->clear();
  lbRight->clear();
  for (const auto& c : LoadInventoryCandidates(ibtLocal, fFamily, fIDInventar)) {
    auto* item = new QListWidgetItem(Q(c.text));
    // The ID travels with the list entry, so it survives sorting and moving, and Save collects it
    // from the right list.
    item->setData(Qt::UserRole, c.id);
    (c.onInventory ? lbRight : lbLeft)->addItem(item);
  }
}

// Moves one entry, and does so just when it is both current and selected, as a list can have a
// current row that is not highlighted.
void TfrmStockInventoryModify::MoveSelected(bool aToRight) {
  QListWidget* from = aToRight ? lbLeft : lbRight;
  QListWidget* to = aToRight ? lbRight : lbLeft;
  const int row = from->currentRow();
  if (row < 0 || !from->currentItem() || !from->currentItem()->isSelected()) return;
  // takeItem gives up ownership and addItem takes it over, so the entry must not be deleted in
  // between.
  to->addItem(from->takeItem(row));
  // Selects the neighbour, so that repeated clicks move one entry after another. Taking row 4 of
  // five leaves four entries, and min(4, 3) selects the new last one.
  if (from->count() > 0) from->setCurrentRow(std::min(row, from->count() - 1));
}

// Takes the first entry until none is left; counting an index upwards would skip entries, because
// the rest move up after each removal.
void TfrmStockInventoryModify::MoveAll(bool aToRight) {
  QListWidget* from = aToRight ? lbLeft : lbRight;
  QListWidget* to = aToRight ? lbRight : lbLeft;
  while (from->count() > 0) to->addItem(from->takeItem(0));
}

// Edit and insert always count as changed, because the lists and the remark are not part of a
// record the base could compare.
bool TfrmStockInventoryModify::NeedToSave() {
  return fInternalState == dssInsert || fInternalState == dssEdit;
}

// Collects the IDs on the right and creates the inventory or replaces the selection of the
// existing one, then commits. Any other state returns false and writes nothing; errors are logged
// and thrown on.
bool TfrmStockInventoryModify::Save() {
  std::vector<int> selected;
  for (int i = 0; i < lbRight->count(); ++i) selected.push_back(lbRight->item(i)->data(Qt::UserRole).toInt());
  const std::string info = memoInfo->toPlainText().toStdString();
  const int op = Session().IDOperatorAUTH();
  // Handed to the inventory functions to report progress. Without processEvents the bar would not
  // be repainted until the work is over, since it runs on the interface's own thread.
  auto step = [this] {
    pbProgres->setValue(pbProgres->value() + 1);
    QCoreApplication::processEvents();
  };
  pbProgres->setValue(0);
  try {
    if (fInternalState == dssInsert) {
      pbProgres->setMaximum(static_cast<int>(selected.size()));
      // Semen stocks are brought up to date and committed in transactions of their own before the
      // inventory is created. The tests on InTransaction are there because a transaction may not
      // be running when the call returns.
      if (fFamily.recomputeSemen) {
        TIB_Transaction read(&dmMain->dbSource()), update(&dmMain->dbSource());
        RecomputeStocTauri(read, update, false, ShellServices().progress);
        if (update.InTransaction()) update.Commit();
        if (read.InTransaction()) read.Commit();
      }
      // A semen inventory may be created through a server instead of the local database; that call
      // gets no date, while the local one takes the date shown in the dialog.
      fResultID = UsesSemenInventoryServer(fFamily)
                      ? CreateInventoryThroughServer(ibtLocal, fFamily, *SemenInventoryServer(), op, info,
                                                     selected, step)
                      : CreateInventory(ibtLocal, fFamily, op, fDate, info, selected, step);
    } else if (fInternalState == dssEdit) {
      // Saving a selection again allows two steps for each article, so 10 articles give a maximum
      // of 20, against 10 for a new inventory.
      pbProgres->setMaximum(static_cast<int>(selected.size()) * 2);
      SaveInventorySelection(ibtLocal, fFamily, op, fIDInventar, info, selected, step);
      fResultID = fIDInventar;
    } else {
      return false;
    }
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
    throw;
  }
}

// ---- Inventory position ----------------------------------------------------------------------

TfrmStockInventoryItemModify::TfrmStockInventoryItemModify(const TStockFamilyDescriptor& aFamily,
                                                           QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent), fFamily(aFamily) {
  // With prices off edPret is not created, so it may be touched only where fPriceInUse is true.
  fPriceInUse = aFamily.family == TStockFamily::Semen && PretAchizitieOnMS();
  lArticle = new QLabel(pClient);
  edScriptic = new TDBEdit(pClient);
  edScriptic->SetDataSource(dsLocal);
  edScriptic->SetDataField("SCRIPTIC");
  // The book quantity is shown for comparison; the count, and the price where kept, are what the
  // user enters.
  edScriptic->setEnabled(false);
  edFaptic = new TDBEdit(pClient);
  edFaptic->setObjectName(QStringLiteral("edFaptic"));
  edFaptic->SetDataSource(dsLocal);
  edFaptic->SetDataField("FAPTIC");
  ClientForm()->addRow(Q(aFamily.family == TStockFamily::Semen      ? "Taur"
                         : aFamily.family == TStockFamily::Medicine ? "Medicament"
                                                                    : "Produs"),
                       lArticle);
  ClientForm()->addRow(QStringLiteral("Scriptic"), edScriptic);
  ClientForm()->addRow(QStringLiteral("Faptic"), edFaptic);
  if (fPriceInUse) {
    edPret = new TDBEdit(pClient);
    edPret->SetDataSource(dsLocal);
    edPret->SetDataField("PRET_ACHIZITIE");
    ClientForm()->addRow(QStringLiteral("Pret Achizitie"), edPret);
  }
  resize(440, 200);
}

// Opens the position for editing whatever aTypeOf says, as inventory positions are created from
// the header's selection. For the same reason no generator is linked.
void TfrmStockInventoryItemModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM " + fFamily.itemTable + " WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.Open();
  qLocal.Edit();
  std::string sql = fFamily.itemsSQL;
  // Narrows the family's query to one row, to get the article's text without a second query to
  // maintain. WHERE II.IDINVENTAR = :IDPARENT becomes WHERE II.ID = :IDITEM AND II.IDINVENTAR =
  // :IDPARENT. The searched text must be present, or replace throws for a position out of range.
  sql.replace(sql.find("WHERE II."), std::string("WHERE II.").size(), "WHERE II.ID = :IDITEM AND II.");
  herdsql::TStatement q(ibtLocal, sql);
  q.Int("IDITEM", aID).Int("IDPARENT", qLocal.FieldByName(fFamily.parentKey).AsInteger());
  if (q.Open() && !q.Eof()) lArticle->setText(Q(q.Field("ARTICLE").AsString()));
  q.Close();
  edFaptic->setFocus();
}

// The count is required; the price is asked for on a surplus alone, when straws are found that the
// books do not have.
bool TfrmStockInventoryItemModify::Validate() {
  if (edFaptic->text().trimmed().isEmpty()) {
    Warn("Introduceti Cantitatea!");
    edFaptic->setFocus();
    return false;
  }
  if (fPriceInUse) {
    const double faptic = edFaptic->text().toDouble();
    const double scriptic = qLocal.FieldByName("SCRIPTIC").AsFloat();
    // With 10 in the books a count of 12 needs a price, while 10 or 8 does not. A count below 1
    // never does, and text that is not a number is read as 0.
    if (faptic >= 1 && faptic > scriptic && edPret->text().trimmed().isEmpty()) {
      Warn("Introduceti Pretul de Achizitie!");
      edPret->setFocus();
      return false;
    }
  }
  return true;
}

// All the inputs are bound to the record, so nothing has to be copied first and SavePosted can do
// the rest.
bool TfrmStockInventoryItemModify::Save() {
  if (qLocal.State() != dssEdit) return false;
  return SavePosted();
}

// ---- Registration ----------------------------------------------------------------------

namespace {

// Runs one dialog from construction to result. The arguments go to the constructor in the order
// given, with the parent widget last, so each dialog's constructor must end with it. The ID is
// taken over before the dialog goes out of scope, and on a cancel the caller's ID stays as it was.
template <typename TDialog, typename... TArgs>
int RunDialog(TModalOpenArgs& aArgs, TArgs&&... aArgsForDialog) {
  TDialog dialog(std::forward<TArgs>(aArgsForDialog)..., aArgs.parent);
  dialog.Setup(aArgs.edit ? dssEdit : dssInsert, aArgs.id);
  const int result = dialog.exec();
  if (result == QDialog::Accepted) aArgs.id = dialog.GetResultID();
  return result;
}

}  // namespace

// Registers the stock windows and dialogs under the class names in the descriptors, which are the
// names used later to open them. It has to run before the first of them is requested.
void RegisterStockWindows() {
  RegisterBullWindows();
  RegisterFeedProductWindows();
  RegisterFeedDailyWindows();
  RegisterFeedingPlanWindows();
  for (const TStockFamilyDescriptor* family : AllStockFamilies()) {
    // The functions registered below keep this reference long after the loop. That works because
    // the descriptors are statics; a local copy would be gone by then.
    const TStockFamilyDescriptor& f = *family;
    WindowFactories().Register(f.windowType, [&f]() -> TfrmMaster* { return new TfrmStockDocuments(f); });
    if (f.IsInventory()) {
      ModalOpeners().Register(f.headerDialog,
                              [&f](TModalOpenArgs& a) { return RunDialog<TfrmStockInventoryModify>(a, f); });
      ModalOpeners().Register(
          f.itemDialog, [&f](TModalOpenArgs& a) { return RunDialog<TfrmStockInventoryItemModify>(a, f); });
    } else {
      if (f.shape == TStockDocumentShape::Exit)
        ModalOpeners().Register(f.headerDialog,
                                [&f](TModalOpenArgs& a) { return RunDialog<TfrmStockExitModify>(a, f); });
      else
        ModalOpeners().Register(f.headerDialog,
                                [&f](TModalOpenArgs& a) { return RunDialog<TfrmStockReceiptModify>(a, f); });
      // Receipts and exits share this position dialog, and a.argument is the parent document's ID
      // that EditItem put there.
      ModalOpeners().Register(f.itemDialog, [&f](TModalOpenArgs& a) {
        return RunDialog<TfrmStockReceiptItemModify>(a, f, a.argument);
      });
    }
  }
}

}  // namespace bovaris
