// The data grid of list windows: a table view over a dataset model, its
// current row tied to the dataset's, with columns found by field name,
// status (image) columns, footer sums and the read-only list style.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "desktop/widgets/data_source.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris {

class TDBGrid;

// A table view that shows a text when it has no rows.
class TDBTableView : public QTableView {
  Q_OBJECT
 public:
  explicit TDBTableView(TDBGrid* grid);
  QString EmptyText() const { return fEmptyText; }
  void SetEmptyText(const QString& text) {
    fEmptyText = text;
    viewport()->update();
  }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TDBGrid* fGrid;
  QString fEmptyText;
};

// A sum of one column shown under it.
struct TFooterSummary {
  std::string fieldName;
  QString displayFormat;  // a number mask ("###,##0.00"); empty: plain number
  double value = 0;
  QString Text() const;
};

class TDBGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TDBGrid(TDataSource* source, QWidget* parent = nullptr);
  ~TDBGrid() override;

  TDBTableView* View() const { return fView; }
  TDataSetModel* Model() const { return fModel; }
  TDataSource* Source() const { return fSource; }

  // Editing in the grid (off by default).
  void SetReadOnly(bool value);
  bool ReadOnly() const { return fModel->ReadOnly(); }

  // Column helpers. A column is a model column index; -1 for none.
  // The first column bound to the field (case-insensitive); -1, or the
  // error "Column not found for field %S!" when asked to raise.
  int ColumnByFieldName(const std::string& fieldName, bool raiseIfMissing = false) const;
  // Adds a column bound to the field and makes it a status column.
  int AddStatusColumn(const std::string& fieldName, const std::vector<QIcon>& images);
  // Integer values, width 20, header hint "Stare", centred, no text; one
  // item: the value 1 shown with the first image.
  void SetupStatusColumn(int column, const std::vector<QIcon>& images);
  // Shows the column's field values as images (value -> image).
  void SetColumnImages(int column, const std::map<int, QIcon>& images);
  TFooterSummary* FooterSummaryByFieldName(const std::string& fieldName);
  // When the field has a column: shows the footer and, unless the column
  // has a sum already, adds one with the display format.
  void AddFooterSum(const std::string& fieldName, const QString& displayFormat);
  bool FooterVisible() const { return fFooterVisible; }
  // The footer's text under a column (empty when it has no sum).
  QString FooterText(int column) const;

  void HideColumn(int column);
  void ShowColumn(int column);
  bool ColumnHidden(int column) const;
  // Columns the user may show again from the header's menu.
  bool InCustomization(int column) const;
  // Moves a column to the given place (model order).
  void MoveColumnTo(int column, int place);
  bool QuickCustomization() const { return fQuickCustomization; }
  void SetQuickCustomization(bool value) { fQuickCustomization = value; }

  // Recomputes the footer sums (reads every row of the dataset).
  void RecomputeFooter();

 private:
  friend class TDBTableView;
  void SyncCurrentFromDataSet();
  void SyncDataSetFromCurrent(const QModelIndex& current);
  void SyncFooterGeometry();
  void ShowHeaderMenu(const QPoint& pos);

  QPointer<TDataSource> fSource;
  TDataSetModel* fModel;
  TDBTableView* fView;
  QTableWidget* fFooter;
  std::vector<std::unique_ptr<TFooterSummary>> fSummaries;
  bool fFooterVisible = false;
  bool fQuickCustomization = true;
  bool fSyncing = false;
};

// ---- grid styles --------------------------------------------------------------

// Read-only list: whole-row single selection, columns movable, row
// indicator shown, no editing, empty text "Nu exista inregistrari".
void SetupReadOnlyGridView(TDBGrid* grid);
// Hides the column and removes it from the columns the user may show.
void HideGridDBColumn(TDBGrid* grid, int column);
void HideGridColumn(TDBGrid* grid, const std::string& fieldName);
void HideGridColumnIf(TDBGrid* grid, const std::string& fieldName, bool flag);
// Turns the field's column into a status column with the images (adding
// one when there is none); empty caption, visible, first.
void SetupStatusGridColumn(TDBGrid* grid, const std::string& fieldName, const std::vector<QIcon>& images);

}  // namespace bovaris
