// Reading workbooks for the imports.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>

#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/exchange/utilities_excel.h"

namespace bovaris::testing {
namespace {

// A two-sheet workbook as the import templates look once filled in.
void WriteWorkbook(const std::string& aFile) {
  lxw_workbook* workbook = workbook_new(aFile.c_str());
  lxw_worksheet* animals = workbook_add_worksheet(workbook, "Animale");
  worksheet_write_string(animals, 0, 0, "COD_ANIMAL", nullptr);
  worksheet_write_string(animals, 0, 1, "DATA_NASTERII", nullptr);
  worksheet_write_string(animals, 0, 2, "GREUTATE", nullptr);
  worksheet_write_string(animals, 1, 0, "RO1234", nullptr);
  worksheet_write_string(animals, 1, 1, "05.11.2023", nullptr);
  worksheet_write_number(animals, 1, 2, 42, nullptr);
  // Column 1 of this row is left unwritten, which gives the reader a gap between two filled cells.
  worksheet_write_string(animals, 2, 0, "Vacă Bălțată", nullptr);
  worksheet_write_number(animals, 2, 2, 37.5, nullptr);
  // This lone cell stretches the sheet to 5 rows and 4 columns and leaves row 3 without a cell.
  worksheet_write_boolean(animals, 4, 3, 1, nullptr);
  workbook_add_worksheet(workbook, "Gol");
  // The library writes the file at this call, so nothing can be read before it. A failed assertion
  // here ends the helper, not the calling test.
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

TEST(ExcelReader, ReadsEverySheetAsCellTexts) {
  ShellTestRoot();
  TempDir dir("shell_read_xlsx");
  // The name need not match the kind: a .xls name holding an .xlsx workbook reads too.
  for (const std::string& name : {std::string("animale.xlsx"), std::string("animale.xls")}) {
    SCOPED_TRACE(name);
    const std::string file = dir.File(name);
    WriteWorkbook(file);
    TXLSFile reader;
    // A fresh reader per name keeps the second pass from passing on sheets left by the first.
    OpenExcelFile(reader, file);
    ASSERT_EQ(reader.SheetCount(), 2);
    EXPECT_EQ(reader.SheetName(0), "Animale");
    EXPECT_EQ(reader.RowCount(0), 5);
    EXPECT_EQ(reader.ColCount(0), 4);
    struct Cell {
      int row, col;
      const char* text;
    };
    // Numbers come back as their shortest text, 42 and not 42.0, and a true boolean as 1. Gaps,
    // the unwritten row 3 and positions outside the sheet, such as 9,9 or row -1, give empty text
    // instead of an error.
    for (const Cell c : {Cell{0, 0, "COD_ANIMAL"}, Cell{1, 0, "RO1234"}, Cell{1, 1, "05.11.2023"},
                         Cell{1, 2, "42"}, Cell{2, 0, "Vacă Bălțată"}, Cell{2, 2, "37.5"}, Cell{2, 1, ""},
                         Cell{3, 0, ""}, Cell{4, 3, "1"}, Cell{9, 9, ""}, Cell{-1, 0, ""}})
      EXPECT_EQ(reader.Cell(0, c.row, c.col), c.text) << c.row << "," << c.col;
    // A sheet without cells still counts as a sheet but has no rows.
    EXPECT_EQ(reader.RowCount(1), 0);
    // A sheet index past the two present is tolerated in the same way as a cell outside the range.
    EXPECT_EQ(reader.Cell(5, 0, 0), "");
  }
}

TEST(ExcelReader, MissingOrForeignFilesAreRefused) {
  ShellTestRoot();
  TempDir dir("shell_read_bad");
  TXLSFile reader;
  try {
    OpenExcelFile(reader, dir.File("lipsa.xls"));
    // Reached when the open did not raise, which would otherwise let the test pass unnoticed.
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_EQ(std::string(e.what()), "File " + dir.File("lipsa.xls") + " not exist!");
  }
  // Delimited text under a workbook name: the content decides, not the extension.
  std::ofstream(dir.File("text.xls")) << "COD_ANIMAL;DATA\nRO1;2023\n";
  EXPECT_THROW(OpenExcelFile(reader, dir.File("text.xls")), ENorvaError);
  // The reader went through two refused opens and must hold no sheet from either.
  EXPECT_EQ(reader.SheetCount(), 0);
}

}  // namespace
}  // namespace bovaris::testing
