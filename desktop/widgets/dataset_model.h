// A Qt table model over the rows of a buffered dataset, through its data
// source. Rows are read from the database as the view asks for them
// (canFetchMore / fetchMore), a chunk at a time; the model always shows the
// rows the dataset holds. Columns are bound to fields by name; a column may
// show images for the values of its field (a status column).
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "core/database/native_dataset.h"
#include "desktop/widgets/data_source.h"

namespace bovaris {

// Text of a field value for people: dates "dd.MM.yyyy" (with the time when
// not midnight for time stamps), numbers with "." and no grouping, memo text
// as is. Null gives an empty text.
QString DisplayText(const TVariant& value, TFieldType type);
// The value as a Qt value of the kind of the field.
QVariant ToQVariant(const TVariant& value, TFieldType type);
TVariant FromQVariant(const QVariant& value);

struct TGridColumn {
  std::string fieldName;
  QString caption;
  bool visible = true;
  bool inCustomization = true;
  int width = 0;  // 0: the view's default
  QString headerHint;
  // A status column: an image per integer value of the field, without text.
  bool isStatus = false;
  std::map<int, QIcon> images;
  bool manual = false;  // added by hand (not one of the dataset's own fields)
  int fieldIndex = -1;  // resolved against the open dataset
};

class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Rows read per fetchMore.
  static constexpr int kFetchChunk = 256;

  explicit TDataSetModel(TDataSource* source, QObject* parent = nullptr);

  TDataSource* Source() const { return fSource; }
  TNativeDataSet* DataSet() const { return fSource ? fSource->DataSet() : nullptr; }

  // Columns: one per field of the dataset (those an IB Objects query marks
  // invisible hidden), unless SetAutoColumns(false); columns added by hand
  // follow them.
  int ColumnCount() const { return static_cast<int>(fColumns.size()); }
  TGridColumn& Column(int index) { return fColumns.at(static_cast<std::size_t>(index)); }
  const TGridColumn& Column(int index) const { return fColumns.at(static_cast<std::size_t>(index)); }
  // Adds a column bound to the field at the end; returns its index.
  int AddColumn(const TGridColumn& column);
  void MoveColumn(int from, int to);
  // The first column bound to the field (case-insensitive), -1 when none.
  int ColumnOfField(const std::string& fieldName) const;
  bool AutoColumns() const { return fAutoColumns; }
  void SetAutoColumns(bool value);

  // The data row of a model row (recNo = row + 1).
  int RecNoOfRow(int row) const { return row + 1; }
  // A field's value at a row without moving the dataset.
  TVariant Value(int row, const std::string& fieldName) const;

  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  void fetchMore(const QModelIndex& parent = {}) override;

  // Reads every remaining row (for sums over all rows).
  void FetchAll();

 signals:
  void rowsFetched();

 private:
  void Rebuild();
  void SyncRows();
  void ResolveColumns();
  void BuildAutoColumns();
  const TField* FieldOf(int column) const;

  QPointer<TDataSource> fSource;
  std::vector<TGridColumn> fColumns;
  bool fAutoColumns = true;
  bool fReadOnly = true;
  int fRows = 0;
  std::uint64_t fFieldsGeneration = ~0ull;
};

}  // namespace bovaris
