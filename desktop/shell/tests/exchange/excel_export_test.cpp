// Spreadsheet export of a list's rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/shell/exchange/excel_export.h"
#include "desktop/shell/tests/framework_test_support.h"

namespace bovaris::testing {
namespace {

// Exports a small query to a workbook, then unpacks that workbook as a zip and searches its XML
// parts as plain text. ExcelColumnsOf turns the open query and the visibility and label lists into
// columns, and ExportDataSetToExcel writes them while reporting progress to a callback. The second
// test drives the failure paths and looks for leftovers under the target name. Columns are taken
// from the query while it is open, before the export starts.
std::string ReadAll(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExcelExportTest : public ShellDatabaseFixture {};

TEST_F(ExcelExportTest, RowsLabelsAndTypesReachTheWorkbook) {
  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9301, 'Mureș', 'MS', 'J9301')");
  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9302, 'Olt', NULL, 'J9302')");
  // The CASE has no ELSE, so row 9301 carries a date-time and row 9302 a Null in CREAT; one query
  // covers both cell kinds.
  auto q = Open(
      "SELECT ID, NUME, COD, CASE WHEN ID = 9301 THEN CAST('2024-03-02 09:05:07' AS TIMESTAMP) END AS CREAT "
      "FROM JUDETE WHERE ID IN (9301, 9302) ORDER BY ID");
  // Fields missing from this list stay visible: four fields less COD leave three columns.
  TTextLines visible{"COD=FALSE"};
  TTextLines labels{"NUME=Judet", "CREAT=Creat"};
  const auto columns = ExcelColumnsOf(q->q, &visible, &labels);
  ASSERT_EQ(columns.size(), 3u);
  // A field without a label entry falls back to its own name.
  EXPECT_EQ(columns[0].label, "ID");
  EXPECT_EQ(columns[1].label, "Judet");

  TempDir dir("shell_xlsx");
  const std::string file = dir.File("Export/judete.xlsx");
  std::vector<int> steps;
  ExportDataSetToExcel(q->q, columns, file, [&](int aRow, int aTotal) {
    steps.push_back(aRow);
    EXPECT_EQ(aTotal, 2);
  });
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  ASSERT_TRUE(ExtractZipFile(file, dir.File("unzipped")));
  const std::string sheet = ReadAll(dir.File("unzipped/xl/worksheets/sheet1.xml"));
  const std::string strings = ReadAll(dir.File("unzipped/xl/sharedStrings.xml"));
  for (const char* text : {"Judet", "Creat", "Mureș", "Olt"})
    EXPECT_NE(strings.find(text), std::string::npos) << text;
  // A missing part would read as empty text and pass here too; the searches just above rule that
  // out.
  EXPECT_EQ(strings.find("COD"), std::string::npos);
  EXPECT_NE(sheet.find("<v>9301</v>"), std::string::npos);  // numbers stay numbers
  // C is the third column once COD is dropped, and row 2 follows the heading row. Day 45353 is
  // 2024-03-02, and 09:05:07 is 32707 of 86400 seconds, or 0.3785.
  EXPECT_NE(sheet.find("<c r=\"C2\" s=\"2\"><v>45353.37"), std::string::npos) << sheet;  // a date-time
  EXPECT_EQ(sheet.find("r=\"C3\""), std::string::npos);  // Null leaves the cell empty
  // The rows go to a work file beside the target, which must be gone after a successful export.
  EXPECT_FALSE(std::filesystem::exists(file + ".part.xlsx"));
}

TEST_F(ExcelExportTest, AClosedDatasetOrUnwritableFileRaisesAndLeavesNoFile) {
  auto q = Open("SELECT ID FROM JUDETE");
  TempDir dir("shell_xlsx_bad");
  // The inner folder x keeps this one from being empty, so a plain remove cannot clear the name
  // either.
  std::filesystem::create_directories(dir.File("taken.xlsx.part.xlsx/x"));  // the work file cannot be made
  EXPECT_THROW(ExportDataSetToExcel(q->q, ExcelColumnsOf(q->q, nullptr, nullptr), dir.File("taken.xlsx")),
               ENorvaError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("taken.xlsx")));
  q->q.Close();
  EXPECT_THROW(ExportDataSetToExcel(q->q, {}, dir.File("closed.xlsx")), ENorvaError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("closed.xlsx")));
}

}  // namespace
}  // namespace bovaris::testing
