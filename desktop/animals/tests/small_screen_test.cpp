// The main window on a 1366x768 screen, maximised and restored: the windows
// inside fit its area (they shrink, or the area scrolls), and their buttons
// and texts are not cut.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>

#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/shell/control_panel/frm_control_panel.h"
#include "desktop/shell/main_window/main_window.h"

namespace bovaris::testing {
namespace {

// Opens the real control panel, owners and animals windows inside a real main window and measures
// their geometry. The main window's services are stubs apart from those that go to the window
// factories.
class SmallScreen : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    RegisterControlPanelWindow();
    SetRole(1);
  }
  void TearDown() override {
    // Windows the factory still knows are deleted while the base fixture is up; a null from Find
    // is passed over.
    for (const char* type : {"TfrmAnimale", "TfrmProprietari", "TfrmControlPanel"})
      if (TfrmMaster* w = WindowFactories().Find(type)) delete w;
    WindowFactories().Unregister("TfrmControlPanel");
    // The host is a local of the test body, so its pointer must not stay set for the next test.
    SetWindowHost(nullptr);
    AnimalsFixture::TearDown();
  }
  static TMainWindowServices Services() {
    TMainWindowServices s;
    // An action counts as built when it opens a list window and the factories report its type as
    // built, so the answer follows what is really registered.
    s.isActionBuilt = [](const TActionDef& a) {
      return a.kind == TOpenerKind::ListWindow && WindowFactories().IsBuilt(a.windowType);
    };
    s.openAction = [](const TActionDef& a) { return WindowFactories().Open(a.windowType) != nullptr; };
    s.doInternalOperations = [] {};
    s.startAutoBackupIfDue = [] { return false; };
    s.validateFTPBackup = [] {};
    s.startSyncronizare = [] {};
    s.rightsInput = [] {
      TActionRightsInput r;
      r.idRole = 1;
      return r;
    };
    s.isSyncronize = [] { return false; };
    s.instance = [] { return std::string("1"); };
    s.databasePath = [] { return std::string("farm.fdb"); };
    return s;
  }
  // Each window lies inside the area, or the area scrolls to it.
  static void ExpectInsideOrScrolling(QMdiArea& aArea) {
    // The geometry of a subwindow is relative to the viewport, so both rectangles share one
    // origin.
    const QRect area = aArea.viewport()->rect();
    for (QMdiSubWindow* sub : aArea.subWindowList()) {
      const QRect g = sub->geometry();
      const bool inside = area.contains(g);
      // Width and height are judged apart: an axis passes when the window is no larger than the
      // area there, or when its scroll bar has a range. In an area 1000 wide, a window 1100 wide
      // needs a horizontal maximum above 0.
      const bool scrolls = (g.width() <= area.width() || aArea.horizontalScrollBar()->maximum() > 0) &&
                           (g.height() <= area.height() || aArea.verticalScrollBar()->maximum() > 0);
      EXPECT_TRUE(inside || scrolls) << sub->widget()->objectName().toStdString() << " " << g.x() << "," << g.y()
                                     << " " << g.width() << "x" << g.height() << " in " << area.width() << "x"
                                     << area.height();
      // Wider than the area is accepted only at the minimum width, where the window cannot shrink
      // further.
      EXPECT_TRUE(g.width() <= area.width() || g.width() == sub->minimumSizeHint().width())
          << sub->widget()->objectName().toStdString() << " shrinks to the area";

    }
  }
  // No visible button or label of the window shows less than its text.
  static void ExpectTextsWhole(QWidget& aWindow) {
    for (QAbstractButton* b : aWindow.findChildren<QAbstractButton*>()) {
      if (!b->isVisibleTo(&aWindow) || b->text().isEmpty()) continue;
      // The & marks a shortcut letter and is not drawn, so it is left out of the measured width.
      const int text = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&'));
      // 20 pixels are held back on check boxes and radio buttons and 8 on other buttons: at a
      // width of 100 the text may take 80 or 92.
      const int room = b->width() - (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) ? 20 : 8);
      EXPECT_GE(room, text) << aWindow.objectName().toStdString() << ": \"" << b->text().toStdString() << "\"";
    }
    for (QLabel* l : aWindow.findChildren<QLabel*>()) {
      // Wrapped and rich text do not lie on one line as plain characters, so their one-line width
      // would say nothing.
      if (!l->isVisibleTo(&aWindow) || l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText)
        continue;
      EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()))
          << aWindow.objectName().toStdString() << ": \"" << l->text().toStdString() << "\"";
    }
  }
};

TEST_F(SmallScreen, WindowsFitTheAreaMaximisedAndRestored) {
  Owner(10, "Ferma Deal", "RO10");
  Animal(1, 10, 1, "1001");
  TfrmMain main(Services());
  TMdiWindowHost host(main.MdiArea());
  // The host is set before the first Open, so that the windows land in the main window's area.
  SetWindowHost(&host);
  main.Setup("8.0.0.1", 818);
  // Maximised on a 1366x768 screen under a task bar.
  main.resize(1366, 738);
  main.show();
  QApplication::processEvents();
  for (const char* type : {"TfrmControlPanel", "TfrmProprietari", "TfrmAnimale"}) {
    std::string error;
    ASSERT_NE(WindowFactories().Open(type, &error), nullptr) << error;
    QApplication::processEvents();
  }
  QApplication::processEvents();
  ExpectInsideOrScrolling(*main.MdiArea());
  for (const char* type : {"TfrmControlPanel", "TfrmProprietari", "TfrmAnimale"})
    ExpectTextsWhole(*WindowFactories().Find(type));
  SaveWindowPicture(main, "small_screen_1366x768");
  // The animal window's history pane opened: its buttons and legend are whole.
  auto* animals = dynamic_cast<TfrmAnimale*>(WindowFactories().Find("TfrmAnimale"));
  ASSERT_NE(animals, nullptr);
  animals->btnRightHandle->click();
  // Layout changes arrive as posted events; they must be handled before sizes are measured.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(animals->pRight->isVisibleTo(animals));
  ExpectInsideOrScrolling(*main.MdiArea());
  ExpectTextsWhole(*animals);
  SaveWindowPicture(main, "small_screen_1366x768_history");
  // Restored from maximised: a smaller main window.
  main.resize(1000, 640);
  QApplication::processEvents();
  QApplication::processEvents();
  ExpectInsideOrScrolling(*main.MdiArea());
  for (const char* type : {"TfrmControlPanel", "TfrmProprietari", "TfrmAnimale"})
    ExpectTextsWhole(*WindowFactories().Find(type));
  SaveWindowPicture(main, "small_screen_restored");
}

}  // namespace
}  // namespace bovaris::testing
