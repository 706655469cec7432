// The management windows as a user meets them: the main window with the
// management menu wired to the module's openers, a recording double of the
// message boxes, modal dialogs answered from a timer, a picture of a window.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/testing/qt_test_application.h"
#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/herd_data/tests/shell_doubles.h"
#include "desktop/management/helper/mg_helper.h"
#include "desktop/management/lists/selection_frames.h"
#include "desktop/management/options/management_options.h"
#include "desktop/management/tests/management_world.h"
#include "desktop/shell/framework/management_openers.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris::mgtest {

inline bool SavePicture(QWidget& w, const QString& name, QSize size = {1000, 600}) {
  const QString folder = QStringLiteral(BOVARIS_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  if (!w.isMaximized()) w.resize(size);
  w.show();
  QApplication::processEvents();
  return w.grab().save(folder + "/" + name + ".png");
}

// Runs aAnswer on the next modal dialog of the class once it is shown.
template <class T>
void OnModal(std::function<void(T&)> aAnswer) {
  QTimer::singleShot(0, [aAnswer] {
    auto* d = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (!d) {
      ADD_FAILURE() << "no modal dialog of the expected class";
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      return;
    }
    aAnswer(*d);
    // A dialog the answer left open (a failed step) is closed, never left waiting.
    if (d->isVisible()) static_cast<QDialog*>(d)->reject();
  });
}

// The user picks the entry with the text in a selection frame's list.
inline void Choose(TfrmBovarisSelectMaster* aFrame, const QString& aText) {
  const int i = aFrame->dblcLocal->findText(aText);
  ASSERT_GE(i, 0) << aText.toStdString();
  aFrame->dblcLocal->setCurrentIndex(i);
  emit aFrame->dblcLocal->activated(i);
}

// The user types into an edit (what was there replaced).
inline void TypeInto(QLineEdit* aEdit, const QString& aText) {
  aEdit->setFocus();
  aEdit->selectAll();
  QTest::keyClick(aEdit, Qt::Key_Delete);
  QTest::keyClicks(aEdit, aText);
}

class ManagementGui : public ::testing::Test {
 protected:
  ManagementGui() {
    EnsureApplication();
    World();
    ProcessTerminalInfo() = World().terminal;
    RegisterManagementWindows();
    TShellServices s = ShellServices();
    fOld = s;
    s.messages = &boxes;
    SetShellServices(s);
    // The window layer's own boxes (the input checks) reach the same double.
    fOldDialogs = SetDialogHandler([this](TDialogKind aKind, const QString& aText) {
      const std::string text = aText.toStdString();
      switch (aKind) {
        case TDialogKind::Information: boxes.ShowInfoMessage(text); return true;
        case TDialogKind::Warning: boxes.ShowWarningMessage(text); return true;
        case TDialogKind::Error: boxes.ShowErrorMessage(text); return true;
        case TDialogKind::Confirmation: return boxes.ShowConfirmMessage(text) == kMessageResultYes;
      }
      return false;
    });
    GetManagementOptions().Setup(ManagementRemoteDB, true);
  }
  ~ManagementGui() override {
    // Every management window closes with the test.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmHBDB_Master*>(w)) windows.emplace_back(w);
    for (auto& w : windows) delete w.data();
    SetShellServices(fOld);
    SetDialogHandler(fOldDialogs);
  }

  // The main window as the program builds it for the management entries.
  TfrmMain& Main() {
    if (!fMain) {
      TMainWindowServices s;
      s.isActionBuilt = [](const TActionDef& a) { return IsManagementActionBuilt(a); };
      s.openAction = [](const TActionDef& a) { return OpenManagementAction(a); };
      fMain = std::make_unique<TfrmMain>(s);
    }
    return *fMain;
  }
  // Triggers the main window's action as a click on its menu entry.
  void Trigger(const char* aAction) {
    QAction* a = Main().Action(aAction);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled()) << aAction;
    a->trigger();
  }
  void SetOption(int aTag, const std::string& aValue) {
    World().Sql("DELETE FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG = " + std::to_string(aTag));
    World().Sql("INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (" +
                std::to_string(aTag) + ", '" + aValue + "', 1)");
    GetManagementOptions().Setup(ManagementRemoteDB, true);
  }

  testing::TRecordingMessageBoxes boxes;

 private:
  TShellServices fOld;
  TDialogHandler fOldDialogs;
  std::unique_ptr<TfrmMain> fMain;
};

}  // namespace bovaris::mgtest
