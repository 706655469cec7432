/*
 * Presents a dataset's fetched rows to Qt views as a table and writes edited cells back through
 * the data source. Signals from the source lead either to Rebuild, which resolves columns and
 * resets the model, or to SyncRows, which adjusts the row count and repaints. Both rely on fRows,
 * the number of rows announced to the views, and on fFieldsGeneration, which tells whether the
 * column indexes still fit the dataset's fields. Model rows count from 0 and dataset records from
 * 1, so calls into the dataset add 1.
 */
#include "desktop/widgets/dataset_model.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "core/database/ib_obj_components.h"
#include "core/settings/core_info.h"

namespace bovaris {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QDate ToQDate(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  return QDate(p.year, p.month, p.day);
}

QDateTime ToQDateTime(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

bool IsDateType(TFieldType type) { return type == ftDate; }
bool IsTimeType(TFieldType type) { return type == ftTime; }

}  // namespace

QString DisplayText(const TVariant& value, TFieldType type) {
  if (value.IsNull()) return {};
  switch (StorageOf(type)) {
    case TStorageKind::DateTime: {
      const TDateTime v = value.AsDateTime();
      if (IsDateType(type)) return Q(FormatDateTime("dd.mm.yyyy", v));
      if (IsTimeType(type)) return Q(FormatDateTime("hh:nn:ss", v));
      // A date-time without a fraction has no time of day, so only the date is shown: 45000.0
      // gives a date alone, while 45000.5 also gives 12:00:00. A value at exactly midnight
      // therefore shows no time.
      if (v == std::floor(v)) return Q(FormatDateTime("dd.mm.yyyy", v));
      return Q(FormatDateTime("dd.mm.yyyy hh:nn:ss", v));
    }
    case TStorageKind::Float:
    case TStorageKind::Scaled:
      return Q(FloatToStrDot(value.AsFloat()));
    case TStorageKind::Bytes:
      return QStringLiteral("(BLOB)");
    default:
      return Q(value.AsString());
  }
}

QVariant ToQVariant(const TVariant& value, TFieldType type) {
  if (value.IsNull()) return {};
  switch (StorageOf(type)) {
    case TStorageKind::Int:
      // Passed as a 64-bit integer so that large IDs are not cut short.
      return QVariant::fromValue<qlonglong>(value.AsInt64());
    case TStorageKind::Bool:
      return value.AsBoolean();
    case TStorageKind::Float:
    case TStorageKind::Scaled:
      return value.AsFloat();
    case TStorageKind::DateTime:
      if (IsDateType(type)) return ToQDate(value.AsDateTime());
      // Time fields come here too and reach the view as a full date and time.
      return ToQDateTime(value.AsDateTime());
    case TStorageKind::Bytes: {
      const TBytes b = value.AsBytes();
      // This QByteArray constructor copies the bytes, so the result stays valid after the local
      // buffer is gone.
      return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }
    default:
      return Q(value.AsString());
  }
}

TVariant FromQVariant(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return TVariant();
  switch (value.typeId()) {
    case QMetaType::Bool:
      return TVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
      // The narrower integer types are widened to one 64-bit form. Types without a case here, such
      // as an unsigned 64-bit integer, go through as text.
      return TVariant(static_cast<long long>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      return TVariant(value.toDouble());
    case QMetaType::QDate: {
      const QDate d = value.toDate();
      return TVariant::FromDateTime(EncodeDate(d.year(), d.month(), d.day()));
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      const QDate d = dt.date();
      const QTime t = dt.time();
      return TVariant::FromDateTime(
          EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()));
    }
    default:
      return TVariant(value.toString().toStdString());
  }
}

// For an opened or closed dataset the source emits opened or closed first, so Rebuild has settled
// columns and rows before SyncRows runs for the signals that follow. A change of one field
// repaints just the current row. Having the model as context object ends the connections when it
// is destroyed.
TDataSetModel::TDataSetModel(TDataSource* source, QObject* parent)
    : QAbstractTableModel(parent), fSource(source) {
  if (!source) return;
  connect(source, &TDataSource::opened, this, [this] { Rebuild(); });
  connect(source, &TDataSource::closed, this, [this] { Rebuild(); });
  connect(source, &TDataSource::dataChanged, this, [this] { SyncRows(); });
  connect(source, &TDataSource::recordChanged, this, [this] { SyncRows(); });
  connect(source, &TDataSource::fieldChanged, this, [this] {
    TNativeDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    const int row = ds->RecNo() - 1;
    if (row >= 0 && row < fRows) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  });
  Rebuild();
}

void TDataSetModel::BuildAutoColumns() {
  TNativeDataSet* ds = DataSet();
  if (!ds || !ds->Active()) return;
  // columns added by hand stay, after the fields' own; a field's column
  // keeps its settings when the field stays
  std::vector<TGridColumn> old = std::move(fColumns);
  // A moved-from vector is in an unspecified state; clearing it gives a known empty start.
  fColumns.clear();
  const TTextLines* visible = nullptr;
  // An IB query can hide fields with lines of the form NAME=FALSE. Lines without "=" are skipped,
  // and a value other than FALSE leaves the column visible.
  if (auto* ib = dynamic_cast<TIB_Query*>(ds)) visible = &ib->FieldsVisible();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    const TField& f = ds->Fields()[i];
    TGridColumn c;
    c.fieldName = f.FieldName();
    c.caption = Q(f.FieldName());
    if (visible) {
      for (const auto& line : visible->Lines()) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (SameText(Trim(line.substr(0, eq)), f.FieldName()) && SameText(Trim(line.substr(eq + 1)), "FALSE"))
          c.visible = false;
      }
    }
    // An existing column of the same field replaces the fresh one whole, so its earlier visibility
    // wins over the FALSE lines read above.
    for (auto& o : old)
      if (!o.manual && SameText(o.fieldName, c.fieldName)) {
        c = o;
        break;
      }
    fColumns.push_back(std::move(c));
  }
  for (auto& o : old)
    if (o.manual) fColumns.push_back(std::move(o));
}

// Looks up each column's field again by name. A column whose field is absent, or whose dataset is
// closed, keeps index -1 and shows blank cells instead of another field's data.
void TDataSetModel::ResolveColumns() {
  TNativeDataSet* ds = DataSet();
  for (auto& c : fColumns) {
    c.fieldIndex = -1;
    if (!ds || !ds->Active()) continue;
    if (const TField* f = ds->FindField(c.fieldName)) c.fieldIndex = f->Index();
  }
  // Remembers which set of fields the indexes belong to; SyncRows rebuilds when it differs.
  // Without a dataset, the largest 64-bit value stands for "none".
  fFieldsGeneration = ds ? ds->FieldsGeneration() : ~0ull;
}

// Columns are settled before rows, and all of it happens inside one model reset, so views don't
// read a half-changed table. Automatic columns are built again only when the set of fields has
// changed; otherwise the present columns, with their order and settings, stay.
void TDataSetModel::Rebuild() {
  beginResetModel();
  TNativeDataSet* ds = DataSet();
  if (fAutoColumns && ds && ds->Active() && ds->FieldsGeneration() != fFieldsGeneration) BuildAutoColumns();
  ResolveColumns();
  // a newly opened dataset holds one row: read the first screen's worth
  if (ds && ds->Active() && ds->FetchedRecordCount() < kFetchChunk)
    ds->FetchRecords(kFetchChunk - ds->FetchedRecordCount());
  fRows = ds && ds->Active() ? ds->FetchedRecordCount() : 0;
  endResetModel();
}

// Brings the announced row count in line with the dataset by comparing counts alone. With 50 rows
// shown and 53 fetched, rows 50 to 52 are inserted; with 48 fetched, rows 48 and 49 are removed. A
// row deleted in the middle is thus reported as a loss at the end, and the closing dataChanged
// over the whole table makes the views read the shifted rows again.
void TDataSetModel::SyncRows() {
  TNativeDataSet* ds = DataSet();
  if (!ds || !ds->Active()) {
    // Resets only while rows are still shown, so further events from a closed dataset do nothing.
    if (fRows) Rebuild();
    return;
  }
  if (ds->FieldsGeneration() != fFieldsGeneration) {
    Rebuild();
    return;
  }
  const int n = ds->FetchedRecordCount();
  if (n > fRows) {
    beginInsertRows({}, fRows, n - 1);
    fRows = n;
    endInsertRows();
  } else if (n < fRows) {
    beginRemoveRows({}, n, fRows - 1);
    fRows = n;
    endRemoveRows();
  }
  if (fRows > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(fRows - 1, columnCount() - 1));
}

void TDataSetModel::SetAutoColumns(bool value) {
  if (value == fAutoColumns) return;
  fAutoColumns = value;
  if (!value) {
    beginResetModel();
    std::erase_if(fColumns, [](const TGridColumn& c) { return !c.manual; });
    endResetModel();
  } else {
    // Makes the generation test in Rebuild see a difference, so an open dataset gets its field
    // columns again.
    fFieldsGeneration = ~0ull;
    Rebuild();
  }
}

int TDataSetModel::AddColumn(const TGridColumn& column) {
  const int at = static_cast<int>(fColumns.size());
  beginInsertColumns({}, at, at);
  fColumns.push_back(column);
  // Marks the stored copy, whatever the caller set, so the column survives BuildAutoColumns and
  // the switching off of automatic columns.
  fColumns.back().manual = true;
  // Done before endInsertColumns, so the new column already has its field index when views ask for
  // its cells.
  ResolveColumns();
  endInsertColumns();
  return at;
}

// The target is the column's index after the move: with A, B, C, D, moving 0 to 2 gives B, C, A,
// D. Indexes out of range are ignored. Field indexes travel with their columns, so they need no
// new lookup.
void TDataSetModel::MoveColumn(int from, int to) {
  const int n = static_cast<int>(fColumns.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  beginResetModel();
  TGridColumn c = std::move(fColumns[static_cast<std::size_t>(from)]);
  fColumns.erase(fColumns.begin() + from);
  fColumns.insert(fColumns.begin() + to, std::move(c));
  endResetModel();
}

int TDataSetModel::ColumnOfField(const std::string& fieldName) const {
  for (std::size_t i = 0; i < fColumns.size(); ++i)
    if (SameText(fColumns[i].fieldName, fieldName)) return static_cast<int>(i);
  return -1;
}

const TField* TDataSetModel::FieldOf(int column) const {
  TNativeDataSet* ds = DataSet();
  if (!ds || !ds->Active() || column < 0 || column >= ColumnCount()) return nullptr;
  const int fi = fColumns[static_cast<std::size_t>(column)].fieldIndex;
  // The stored index may date from an earlier set of fields, so it is checked against the present
  // count before use.
  if (fi < 0 || fi >= ds->FieldCount()) return nullptr;
  return &ds->Fields()[fi];
}

// Finds the field in the dataset rather than among the columns, so a field without a column can be
// read as well. A missing field or a row not yet announced gives a null value.
TVariant TDataSetModel::Value(int row, const std::string& fieldName) const {
  TNativeDataSet* ds = DataSet();
  if (!ds || !ds->Active() || row < 0 || row >= fRows) return {};
  const TField* f = ds->FindField(fieldName);
  if (!f) return {};
  return ds->ValueAt(row + 1, f->Index());
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : fRows; }

int TDataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fColumns.size());
}

// Sorts out the role first, so the dataset's value is read only for display, edit, icon and
// tooltip. Alignment and background are answered from the column, the field type and the dataset's
// state.
QVariant TDataSetModel::data(const QModelIndex& idx, int role) const {
  if (!idx.isValid() || idx.row() >= fRows) return {};
  const TField* f = FieldOf(idx.column());
  const TGridColumn& col = fColumns[static_cast<std::size_t>(idx.column())];
  TNativeDataSet* ds = DataSet();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::DecorationRole:
    case Qt::ToolTipRole:
      break;
    case Qt::TextAlignmentRole: {
      if (col.isStatus) return int(Qt::AlignCenter);
      if (!f) return {};
      const auto k = StorageOf(f->DataType());
      if (k == TStorageKind::Int || k == TStorageKind::Float || k == TStorageKind::Scaled)
        return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
      // Only the row being edited or inserted is coloured; in browse state the view keeps its own
      // background.
      if (ds && ds->Active() && ds->RecNo() == idx.row() + 1 &&
          (ds->State() == dsEdit || ds->State() == dsInsert))
        return DataStateColor(ds->State());
      return {};
    default:
      return {};
  }
  if (!f) return {};
  TVariant v;
  try {
    v = ds->ValueAt(idx.row() + 1, f->Index());
  } catch (const std::exception&) {
    return {};
  }
  // A status column shows an image chosen by the field's integer value, and no text. Null, a value
  // without an image and one that cannot be read as an integer leave it empty.
  if (col.isStatus) {
    if (role != Qt::DecorationRole) return {};
    if (v.IsNull()) return {};
    try {
      const auto it = col.images.find(v.AsInteger());
      if (it != col.images.end()) return it->second;
    } catch (const std::exception&) {
    }
    return {};
  }
  // Without this, the cell's text would be returned as its icon. The tooltip role carries on and
  // gets the same text as the display.
  if (role == Qt::DecorationRole) return {};
  if (role == Qt::EditRole) return ToQVariant(v, f->DataType());
  return DisplayText(v, f->DataType());
}

bool TDataSetModel::setData(const QModelIndex& idx, const QVariant& value, int role) {
  if (role != Qt::EditRole || fReadOnly || !idx.isValid()) return false;
  TNativeDataSet* ds = DataSet();
  const TField* f = FieldOf(idx.column());
  if (!ds || !f || !fSource) return false;
  // The dataset edits its current row, so it must stand on the cell's row before EnsureEditing; in
  // the other order the edit state would apply to a different record.
  if (ds->RecNo() != idx.row() + 1) ds->SetRecNo(idx.row() + 1);
  if (!fSource->EnsureEditing()) return false;
  // The value goes into the row being edited; nothing is posted here.
  ds->Fields()[f->Index()].SetAsVariant(FromQVariant(value));
  return true;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role != Qt::DisplayRole) return {};
    // the row indicator: the current row is marked
    TNativeDataSet* ds = DataSet();
    // Section 0 stands for record 1. Other rows get an empty text, so no row numbers appear.
    if (ds && ds->Active() && ds->RecNo() == section + 1) {
      switch (ds->State()) {
        case dsEdit:
          return QStringLiteral("I");
        case dsInsert:
          return QStringLiteral("*");
        default:
          return QStringLiteral("\u25B6");
      }
    }
    return QString();
  }
  if (section < 0 || section >= ColumnCount()) return {};
  const TGridColumn& c = fColumns[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return c.caption;
  if (role == Qt::ToolTipRole && !c.headerHint.isEmpty()) return c.headerHint;
  return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& idx) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(idx);
  if (!fReadOnly && idx.isValid() && !fColumns[static_cast<std::size_t>(idx.column())].isStatus)
    f |= Qt::ItemIsEditable;
  return f;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
  if (parent.isValid()) return false;
  TNativeDataSet* ds = DataSet();
  if (!ds || !ds->Active()) return false;
  // More can come from two places: rows the dataset has not read yet, and rows it has already
  // buffered but the model has not announced.
  return !ds->AllRecordsFetched() || ds->FetchedRecordCount() > fRows;
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid()) return;
  TNativeDataSet* ds = DataSet();
  if (!ds || !ds->Active()) return;
  // Reads from the dataset only when its buffer holds nothing new. With 50 rows announced and 80
  // buffered, rows 50 to 79 are shown without another read.
  if (ds->FetchedRecordCount() <= fRows) ds->FetchRecords(kFetchChunk);
  const int n = ds->FetchedRecordCount();
  if (n > fRows) {
    beginInsertRows({}, fRows, n - 1);
    fRows = n;
    endInsertRows();
    emit rowsFetched();
  }
}

void TDataSetModel::FetchAll() {
  TNativeDataSet* ds = DataSet();
  if (!ds || !ds->Active()) return;
  // Reads in blocks until one brings no rows. The model is told afterwards by a single fetchMore,
  // so views handle one large insertion instead of one for each block.
  while (ds->FetchRecords(4096) > 0) {
  }
  fetchMore();
}

}  // namespace bovaris
