// Reading workbooks for the spreadsheet imports: an Excel 97-2003 workbook
// (.xls) or an Office Open XML workbook (.xlsx), whatever the file's name
// says, every sheet read as a table of cell texts.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

class TXLSFile {
 public:
  // Reads the whole workbook; false (and an empty workbook) when the file is
  // neither kind of workbook.
  bool Open(const std::string& aFileName);
  void Clear() { fSheets.clear(); }

  int SheetCount() const { return static_cast<int>(fSheets.size()); }
  std::string SheetName(int aSheet) const;
  // Rows and columns up to the last cell that holds something.
  int RowCount(int aSheet) const;
  int ColCount(int aSheet) const;
  // The text of a cell (rows and columns from 0); "" outside the sheet or for
  // an empty cell. Numbers as written ("12", "0.5"), dates "YYYY-MM-DD" from
  // a .xls file and as their serial number from a .xlsx file.
  std::string Cell(int aSheet, int aRow, int aCol) const;
  // True for a cell written as a date (a date cell of a .xls file, a number
  // with a date format in a .xlsx file); aDate gets its day.
  bool CellDate(int aSheet, int aRow, int aCol, TDateTime& aDate) const;

 private:
  struct TSheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
    int cols = 0;
    std::map<std::pair<int, int>, TDateTime> dates;
  };
  bool OpenXls(const std::string& aFileName);
  bool OpenXlsx(const std::string& aFileName);
  std::vector<TSheet> fSheets;
};

// Opens the file in the reader: "File <name> not exist!" when it is missing,
// "Fisierul <name> nu este un registru Excel citibil!" when it is no workbook.
void OpenExcelFile(TXLSFile& aReader, const std::string& aFileName);

}  // namespace bovaris
