// The report texts page of the options window fits the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "desktop/shell/options/options_definitions.h"
#include "desktop/shell/options/options_window.h"
#include "desktop/shell/tests/options/options_test_support.h"

namespace bovaris::testing {
namespace {

class ReportTextsPage : public OptionsFixture {};

// The tab is found by its caption, so a changed caption leaves the index at -1 and stops the test
// before the page is touched.
TEST_F(ReportTextsPage, FitsTheWindowWithoutSidewaysScrolling) {
  auto store = NewStore();
  store->Setup();
  TfrmOptions window(*store);
  window.show();
  QTabWidget* pages = window.Pages();
  int index = -1;
  for (int i = 0; i < pages->count(); ++i)
    if (pages->tabText(i) == "Setari Rapoarte") index = i;
  ASSERT_GE(index, 0);
  pages->setCurrentIndex(index);
  // Lets the pending layout events of the newly shown page run, so that the scroll bar's range is
  // worked out before it is read. A maximum of 0 means the contents are no wider than the visible
  // area.
  QApplication::processEvents();
  auto* scroll = qobject_cast<QScrollArea*>(pages->widget(index));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(window.grab().save(QStringLiteral(BOVARIS_BINARY_DIR) + "/screenshots/options_page_reports.png"));
  window.hide();
}

}  // namespace
}  // namespace bovaris::testing
