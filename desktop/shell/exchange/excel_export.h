// Export of a list (a dataset's rows) to an .xlsx workbook: one sheet, a
// bold header row of the column labels, then one row per record; numbers and
// dates keep their types.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bovaris {

class TNativeDataSet;
class TTextLines;

struct TExcelColumn {
  std::string fieldName;
  std::string label;  // the field name when empty
};

// The columns of a dataset that a grid shows: every field unless the
// visible-fields list ("FIELD=FALSE") hides it, labelled by the display labels
// ("FIELD=Label") when given.
std::vector<TExcelColumn> ExcelColumnsOf(TNativeDataSet& aDataSet, const TTextLines* aFieldsVisible,
                                         const TTextLines* aDisplayLabels);

// The look of an exported workbook. The defaults give a sheet named by the
// library, dates "dd.mm.yyyy" (with the time when there is one) and numbers
// in the general format.
struct TExcelExportFormats {
  std::string sheetName;  // empty: the library's default
  std::string footer;     // the page footer's header/footer code; empty: none
  std::string dateFormat = "dd.mm.yyyy";
  std::string dateTimeFormat = "dd.mm.yyyy hh:mm:ss";
  std::string integerFormat;   // integer columns; empty: general
  std::string realFormat;      // other number columns; empty: general
  std::string currencyFormat;  // currency columns; empty: the real format
  bool fitColumnWidths = false;  // each column as wide as its longest text
};

// Writes every row of the open dataset (read to its end; the current row is
// kept) to the file; aOnRow (may be empty) is called after each row with the
// row number and the total. Raises ENorvaError with the library's text when
// the workbook cannot be written; a failed export leaves no file behind.
void ExportDataSetToExcel(TNativeDataSet& aDataSet, const std::vector<TExcelColumn>& aColumns,
                          const std::string& aFileName,
                          const std::function<void(int, int)>& aOnRow = nullptr);
void ExportDataSetToExcel(TNativeDataSet& aDataSet, const std::vector<TExcelColumn>& aColumns,
                          const std::string& aFileName, const TExcelExportFormats& aFormats,
                          const std::function<void(int, int)>& aOnRow = nullptr);

}  // namespace bovaris
