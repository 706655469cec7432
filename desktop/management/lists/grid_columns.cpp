/*
 * Sets up a grid's columns from field and caption pairs and reads the captions back, by field or
 * in display order.
 */
#include "desktop/management/lists/grid_columns.h"

#include <QHeaderView>

namespace bovaris {

void SetGridColumns(TDBGrid* aGrid, const TColumnList& aColumns) {
  TDataSetModel* model = aGrid->Model();
  // Turned off so that the columns come from the given list and not from the dataset's fields.
  model->SetAutoColumns(false);
  for (const auto& [field, caption] : aColumns) {
    TGridColumn c;
    c.fieldName = field;
    c.caption = QString::fromStdString(caption);
    model->AddColumn(c);
  }
}

std::string GridColumnCaption(TDBGrid* aGrid, const std::string& aField) {
  const int c = aGrid->Model()->ColumnOfField(aField);
  return c < 0 ? "" : aGrid->Model()->Column(c).caption.toStdString();
}

std::vector<std::string> VisibleColumnCaptions(TDBGrid* aGrid) {
  std::vector<std::string> captions;
  const QHeaderView* header = aGrid->View()->horizontalHeader();
  for (int v = 0; v < aGrid->Model()->ColumnCount(); ++v) {
    // Turns a screen position into a model column: with the third column dragged to the front, v =
    // 0 gives i = 2.
    const int i = header->logicalIndex(v);
    if (i >= 0 && !aGrid->ColumnHidden(i)) captions.push_back(aGrid->Model()->Column(i).caption.toStdString());
  }
  return captions;
}

}  // namespace bovaris
