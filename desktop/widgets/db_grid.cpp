/*
 * Keeps a table view and a dataset on the same row, and draws sums in a second one-row table under
 * the view. A row chosen in the view goes to the dataset through SyncDataSetFromCurrent, and a
 * move of the dataset comes back through SyncCurrentFromDataSet; both share fSyncing, so one
 * cannot set off the other. Dataset rows count from 1 and view rows from 0. Columns are passed
 * around as model indexes, while the footer is laid out in the order seen on screen, so it is
 * rebuilt when a section is moved, resized, hidden or shown. The free functions at the end combine
 * these calls into ready list styles.
 */
#include "desktop/widgets/db_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/settings/core_info.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris {

// ---------------------------------------------------------------- the view

TDBTableView::TDBTableView(TDBGrid* grid) : QTableView(grid), fGrid(grid) {}

// The base class paints first, so the text lies over the empty background. The painter opens on
// the viewport, since a scroll area's contents are drawn there and not on the widget itself.
void TDBTableView::paintEvent(QPaintEvent* e) {
  QTableView::paintEvent(e);
  if (model() && model()->rowCount() == 0 && !fEmptyText.isEmpty()) {
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, fEmptyText);
  }
}

// Keys are offered in a fixed order: dataset moves and Cancel, then OnSearchKey, then the table's
// own handling. Escape therefore cancels an edited row first, and reaches the search as character
// 27 only when there is no edit or insert to cancel. While a cell editor is open, both Escape and
// the search are left alone.
void TDBTableView::keyPressEvent(QKeyEvent* e) {
  TNativeDataSet* ds = fGrid->Model()->DataSet();
  if (ds && ds->Active()) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    try {
      if (ctrl && e->key() == Qt::Key_End) {
        ds->Last();  // reads every row, as the last row needs
        e->accept();
        return;
      }
      if (ctrl && e->key() == Qt::Key_Home) {
        ds->First();
        e->accept();
        return;
      }
      if (e->key() == Qt::Key_Escape && (ds->State() == dsEdit || ds->State() == dsInsert) &&
          state() != QAbstractItemView::EditingState) {
        ds->Cancel();
        e->accept();
        return;
      }
    } catch (const std::exception& error) {
      // an edited row that cannot be posted, a lost connection
      ShowDialog(TDialogKind::Error, QString::fromStdString(error.what()), this);
      // The failed key is consumed too; otherwise the table would still act on it and could move
      // its current cell after the dataset refused.
      e->accept();
      return;
    }
  }
  // Backspace, Escape and Enter are passed as 8, 27 and 13, other keys as the one printable
  // character they typed. A key that yields no character, such as an arrow, leaves key null and
  // goes on to the table, as does a key for which OnSearchKey returns false.
  if (OnSearchKey && state() != QAbstractItemView::EditingState) {
    QChar key;
    if (e->key() == Qt::Key_Backspace)
      key = QChar(8);
    else if (e->key() == Qt::Key_Escape)
      key = QChar(27);
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
      key = QChar(13);
    else if (e->text().size() == 1 && e->text().at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier))
      key = e->text().at(0);
    if (!key.isNull() && OnSearchKey(key)) {
      e->accept();
      return;
    }
  }
  QTableView::keyPressEvent(e);
}

// ---------------------------------------------------------------- footer

QString TFooterSummary::Text() const {
  if (displayFormat.isEmpty()) return QString::fromStdString(FloatToStrDot(value));
  return QString::fromStdString(FormatFloat(displayFormat.toStdString(), value));
}

// ---------------------------------------------------------------- the grid

TDBGrid::TDBGrid(TDataSource* source, QWidget* parent)
    : QWidget(parent),
      fSource(source),
      fModel(new TDataSetModel(source, this)),
      fView(new TDBTableView(this)),
      fFooter(nullptr) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(fView);
  // The model must be set before the connections below: setModel gives the view a new selection
  // model, and a connection made to the earlier one would never fire. It also lets the view handle
  // modelReset before the grid does, so the current row is restored after the view has cleared it.
  fView->setModel(fModel);
  fView->verticalHeader()->setDefaultSectionSize(fView->fontMetrics().height() + 6);
  fView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fView->verticalHeader()->setMinimumWidth(18);
  fView->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  fView->horizontalHeader()->setMinimumSectionSize(16);
  fView->setAlternatingRowColors(false);
  fView->setWordWrap(false);

  connect(fView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { SyncDataSetFromCurrent(current); });
  connect(fModel, &QAbstractItemModel::modelReset, this, [this] {
    SyncFooterGeometry();
    SyncCurrentFromDataSet();
  });
  if (source) {
    connect(source, &TDataSource::recordChanged, this, [this] { SyncCurrentFromDataSet(); });
    connect(source, &TDataSource::dataChanged, this, [this] {
      if (fFooterVisible) RecomputeFooter();
    });
  }
  connect(fView->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { SyncFooterGeometry(); });
  connect(fView->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { SyncFooterGeometry(); });
  connect(fView->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowHeaderMenu(pos); });
  // The dataset may already be open and standing on a row, in which case no signal is due to bring
  // the view there.
  SyncCurrentFromDataSet();
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::CreateFooter() {
  // made with the first sum: most grids have none
  fFooter = new QTableWidget(this);
  layout()->addWidget(fFooter);
  fFooter->setRowCount(1);
  fFooter->setVerticalHeaderLabels({QString()});
  fFooter->horizontalHeader()->hide();
  fFooter->verticalHeader()->setFixedWidth(0);
  fFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fFooter->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fFooter->setSelectionMode(QAbstractItemView::NoSelection);
  fFooter->setFocusPolicy(Qt::NoFocus);
  fFooter->setFixedHeight(fView->fontMetrics().height() + 10);
  // The footer has no visible scroll bar of its own, but its hidden one still holds the offset, so
  // copying the value keeps the sums under their columns.
  connect(fView->horizontalScrollBar(), &QScrollBar::valueChanged, fFooter->horizontalScrollBar(),
          &QScrollBar::setValue);
}

void TDBGrid::SetReadOnly(bool value) {
  fModel->SetReadOnly(value);
  fView->setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
  // A grid that only shows rows selects whole rows; an editing grid, cells.
  fView->setSelectionBehavior(value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// Brings the view to the dataset's row: RecNo 5 selects row 4. A RecNo below 1 means there is no
// row to show, and the selection is left as it is. The current column is kept, or column 0 is
// taken when nothing was current.
void TDBGrid::SyncCurrentFromDataSet() {
  if (fSyncing) return;
  TNativeDataSet* ds = fModel->DataSet();
  if (!ds || !ds->Active() || ds->RecNo() < 1) return;
  const int row = ds->RecNo() - 1;
  if (row >= fModel->rowCount()) return;  // the model catches up on the same event
  // setCurrentIndex emits currentRowChanged at once; with the flag set, SyncDataSetFromCurrent
  // returns without moving the dataset.
  fSyncing = true;
  const QModelIndex cur = fView->currentIndex();
  if (!cur.isValid() || cur.row() != row) {
    const int column = cur.isValid() ? cur.column() : 0;
    fView->setCurrentIndex(fModel->index(row, std::max(0, column)));
  }
  fModel->headerDataChanged(Qt::Vertical, 0, std::max(0, fModel->rowCount() - 1));
  fSyncing = false;
}

// Moves the dataset to the row chosen in the view, row 4 becoming RecNo 5. Nothing is done when
// the dataset already stands there, so a change of column within a row does not disturb a row
// being edited.
void TDBGrid::SyncDataSetFromCurrent(const QModelIndex& current) {
  if (fSyncing || !current.isValid()) return;
  TNativeDataSet* ds = fModel->DataSet();
  if (!ds || !ds->Active() || ds->RecNo() == current.row() + 1) return;
  fSyncing = true;
  try {
    ds->SetRecNo(current.row() + 1);
  } catch (const std::exception& error) {
    // the edited row could not be posted: the grid goes back to it
    fSyncing = false;
    // The flag has to be cleared before this point: SyncCurrentFromDataSet returns at once while
    // it is set, and the view would stay on a row the dataset never reached.
    ShowDialog(TDialogKind::Error, QString::fromStdString(error.what()), this);
    SyncCurrentFromDataSet();
    return;
  }
  fSyncing = false;
  fModel->headerDataChanged(Qt::Vertical, 0, std::max(0, fModel->rowCount() - 1));
}

int TDBGrid::ColumnByFieldName(const std::string& fieldName, bool raiseIfMissing) const {
  const int c = fModel->ColumnOfField(fieldName);
  if (c < 0 && raiseIfMissing) RaiseError(FormatMsg("Column not found for field %S!", {fieldName}));
  return c;
}

int TDBGrid::AddStatusColumn(const std::string& fieldName, const std::vector<QIcon>& images) {
  TGridColumn c;
  c.fieldName = fieldName;
  c.caption = QString::fromStdString(fieldName);
  const int column = fModel->AddColumn(c);
  SetupStatusColumn(column, images);
  return column;
}

// Only the first image is used, and it is stored under the value 1; a column with several values
// needs SetColumnImages, which replaces the whole map. A column out of range, including the -1 of
// a failed lookup, is ignored.
void TDBGrid::SetupStatusColumn(int column, const std::vector<QIcon>& images) {
  if (column < 0 || column >= fModel->ColumnCount()) return;
  TGridColumn& c = fModel->Column(column);
  c.isStatus = true;
  c.width = 20;
  c.headerHint = QStringLiteral("Stare");
  c.images.clear();
  if (!images.empty()) c.images[1] = images.front();
  fView->setColumnWidth(column, 20);
  emit fModel->headerDataChanged(Qt::Horizontal, column, column);
  if (fModel->rowCount() > 0)
    emit fModel->dataChanged(fModel->index(0, column), fModel->index(fModel->rowCount() - 1, column));
}

void TDBGrid::SetColumnImages(int column, const std::map<int, QIcon>& images) {
  if (column < 0 || column >= fModel->ColumnCount()) return;
  TGridColumn& c = fModel->Column(column);
  c.isStatus = true;
  c.images = images;
  // With no rows the last index would be built from row -1, so the signal is sent only when there
  // are cells to repaint.
  if (fModel->rowCount() > 0)
    emit fModel->dataChanged(fModel->index(0, column), fModel->index(fModel->rowCount() - 1, column));
}

TFooterSummary* TDBGrid::FooterSummaryByFieldName(const std::string& fieldName) {
  for (auto& s : fSummaries)
    if (SameText(s->fieldName, fieldName)) return s.get();
  return nullptr;
}

// A field without a column is ignored, and the footer is not created for it. A second call for the
// same field keeps the first display format but still recomputes the sums.
void TDBGrid::AddFooterSum(const std::string& fieldName, const QString& displayFormat) {
  if (ColumnByFieldName(fieldName) < 0) return;
  if (!fFooter) CreateFooter();
  fFooterVisible = true;
  fFooter->show();
  if (!FooterSummaryByFieldName(fieldName)) {
    auto s = std::make_unique<TFooterSummary>();
    s->fieldName = fieldName;
    s->displayFormat = displayFormat;
    fSummaries.push_back(std::move(s));
  }
  RecomputeFooter();
}

// Rows are fetched before they are counted, because the loop sees fetched rows only. Each value
// starts again from 0, so a closed dataset or a missing field gives 0 and not the old sum. Nulls
// are skipped: 10, null and 2.5 give 12.5. This runs on each dataChanged of the source while the
// footer is visible, so its cost grows with the row count.
void TDBGrid::RecomputeFooter() {
  if (fSummaries.empty()) return;
  fModel->FetchAll();
  TNativeDataSet* ds = fModel->DataSet();
  for (auto& s : fSummaries) {
    s->value = 0;
    if (!ds || !ds->Active()) continue;
    const TField* f = ds->FindField(s->fieldName);
    if (!f) continue;
    const int n = ds->FetchedRecordCount();
    for (int r = 1; r <= n; ++r) {
      const TVariant v = ds->ValueAt(r, f->Index());
      if (!v.IsNull()) s->value += v.AsFloat();
    }
  }
  SyncFooterGeometry();
}

// The sum is matched by field name and not by index, so two columns bound to the same field both
// show it.
QString TDBGrid::FooterText(int column) const {
  if (column < 0 || column >= fModel->ColumnCount()) return {};
  for (const auto& s : fSummaries)
    if (SameText(s->fieldName, fModel->Column(column).fieldName)) return s->Text();
  return {};
}

// fFooterVisible is set only after CreateFooter, so this test also guarantees that fFooter exists.
// Footer column 0 is the leftmost column on screen: if model column 2 was dragged there,
// logicalIndex(0) is 2 and its text, width and hidden state are used. setItem takes ownership of
// the new item and deletes the one it replaces.
void TDBGrid::SyncFooterGeometry() {
  if (!fFooterVisible) return;
  const int n = fModel->ColumnCount();
  fFooter->setColumnCount(n);
  auto* header = fView->horizontalHeader();
  // the footer follows the view's visual order and widths
  for (int visual = 0; visual < n; ++visual) {
    const int logical = header->logicalIndex(visual);
    auto* item = new QTableWidgetItem(FooterText(logical));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fFooter->setItem(0, visual, item);
    fFooter->setColumnWidth(visual, header->sectionSize(logical));
    fFooter->setColumnHidden(visual, header->isSectionHidden(logical));
  }
  fFooter->verticalHeader()->setFixedWidth(
      fView->verticalHeader()->isVisible() ? fView->verticalHeader()->width() : 0);
}

// The state is kept twice, in the model's column and in the view; ColumnHidden reads the view,
// while SetupReadOnlyGridView applies the model's flag, so both must change together.
void TDBGrid::HideColumn(int column) {
  if (column < 0 || column >= fModel->ColumnCount()) return;
  fModel->Column(column).visible = false;
  fView->setColumnHidden(column, true);
  SyncFooterGeometry();
}

void TDBGrid::ShowColumn(int column) {
  if (column < 0 || column >= fModel->ColumnCount()) return;
  fModel->Column(column).visible = true;
  fView->setColumnHidden(column, false);
  SyncFooterGeometry();
}

bool TDBGrid::ColumnHidden(int column) const { return fView->isColumnHidden(column); }

bool TDBGrid::InCustomization(int column) const {
  return column >= 0 && column < fModel->ColumnCount() && fModel->Column(column).inCustomization;
}

// moveSection works with positions on screen, so the model index is translated first. The index
// itself does not change, and column numbers held elsewhere stay valid.
void TDBGrid::MoveColumnTo(int column, int place) {
  auto* header = fView->horizontalHeader();
  header->moveSection(header->visualIndex(column), place);
}

void TDBGrid::ShowHeaderMenu(const QPoint& pos) {
  if (!fQuickCustomization) return;
  QMenu menu(this);
  for (int c = 0; c < fModel->ColumnCount(); ++c) {
    if (!fModel->Column(c).inCustomization) continue;
    QAction* a = menu.addAction(fModel->Column(c).caption.isEmpty()
                                    ? QString::fromStdString(fModel->Column(c).fieldName)
                                    : fModel->Column(c).caption);
    a->setCheckable(true);
    // The check mark is set before toggled is connected, so filling the menu does not itself show
    // or hide a column.
    a->setChecked(!ColumnHidden(c));
    connect(a, &QAction::toggled, this, [this, c](bool on) { on ? ShowColumn(c) : HideColumn(c); });
  }
  menu.exec(fView->horizontalHeader()->mapToGlobal(pos));
}

// ---------------------------------------------------------------- styles

void SetupReadOnlyGridView(TDBGrid* grid) {
  if (!grid) return;
  grid->SetQuickCustomization(true);
  grid->View()->horizontalHeader()->setSectionsMovable(true);
  grid->SetReadOnly(true);
  grid->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->View()->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->View()->verticalHeader()->show();
  grid->View()->SetEmptyText(QStringLiteral("Nu exista inregistrari"));
  // columns the dataset marks invisible stay hidden
  for (int c = 0; c < grid->Model()->ColumnCount(); ++c)
    if (!grid->Model()->Column(c).visible) grid->View()->setColumnHidden(c, true);
}

// Clearing inCustomization takes the column out of the header menu. ShowColumn can still show it
// from code, but does not put it back in the menu.
void HideGridDBColumn(TDBGrid* grid, int column) {
  if (!grid || column < 0 || column >= grid->Model()->ColumnCount()) return;
  grid->HideColumn(column);
  grid->Model()->Column(column).inCustomization = false;
}

void HideGridColumn(TDBGrid* grid, const std::string& fieldName) {
  if (!grid) return;
  const int c = grid->ColumnByFieldName(fieldName);
  if (c >= 0) HideGridDBColumn(grid, c);
}

void HideGridColumnIf(TDBGrid* grid, const std::string& fieldName, bool flag) {
  if (flag) HideGridColumn(grid, fieldName);
}

// The caption is cleared after the column is set up, because AddStatusColumn fills it with the
// field name. The header signal at the end is needed for the same reason: the one sent during
// setup came before the caption was emptied.
void SetupStatusGridColumn(TDBGrid* grid, const std::string& fieldName, const std::vector<QIcon>& images) {
  if (!grid) return;
  int c = grid->ColumnByFieldName(fieldName);
  if (c < 0)
    c = grid->AddStatusColumn(fieldName, images);
  else
    grid->SetupStatusColumn(c, images);
  grid->Model()->Column(c).caption.clear();
  grid->ShowColumn(c);
  grid->MoveColumnTo(c, 0);
  emit grid->Model()->headerDataChanged(Qt::Horizontal, c, c);
}

}  // namespace bovaris
