// The window layer's style: grid titles are never cut, whatever width the
// code or the user gives their column.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include "desktop/widgets/program_style.h"
#include "desktop/widgets/tests/widgets_test_support.h"

namespace bovaris {
namespace {

TEST(ProgramStyle, GridTitlesKeepTheirWholeWidth) {
  testing::EnsureWidgetsEnvironment();
  QTableWidget grid(2, 3);
  grid.setHorizontalHeaderLabels({"Data Document", "Tip Rasa", "Nr"});
  // Widths as a window sets them, narrower than their titles.
  grid.setColumnWidth(0, 30);
  grid.setColumnWidth(1, 20);
  grid.setColumnWidth(2, 60);
  grid.resize(600, 200);
  grid.show();
  QApplication::processEvents();
  QHeaderView* header = grid.horizontalHeader();
  for (int c : {0, 1})
    EXPECT_GE(header->sectionSize(c), HeaderCaptionWidth(header, c)) << c;
  EXPECT_EQ(header->sectionSize(2), 60) << "a wide enough column keeps its width";
  EXPECT_GT(HeaderCaptionWidth(header, 0), header->fontMetrics().horizontalAdvance("Data Document"));
  // Set again later, or dragged narrower by the user.
  grid.setColumnWidth(0, 10);
  header->resizeSection(1, 5);
  QApplication::processEvents();
  for (int c : {0, 1})
    EXPECT_GE(header->sectionSize(c), HeaderCaptionWidth(header, c)) << c;
  testing::SaveScreenshot(&grid, "grid_titles_whole");
}

}  // namespace
}  // namespace bovaris
