// A management grid's columns: the given fields with their captions, in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "desktop/widgets/db_grid.h"

namespace bovaris {

using TColumnList = std::vector<std::pair<std::string, std::string>>;  // field, caption

void SetGridColumns(TDBGrid* aGrid, const TColumnList& aColumns);
// The caption of the field's column ("" when the grid has none).
std::string GridColumnCaption(TDBGrid* aGrid, const std::string& aField);
// The captions of the visible columns, in the order the user sees them.
std::vector<std::string> VisibleColumnCaptions(TDBGrid* aGrid);

}  // namespace bovaris
