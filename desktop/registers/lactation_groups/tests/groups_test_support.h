// Shared set-up of this library's tests: a fresh farm database per test with
// the shell doubles, the library's windows and dialogs registered, dialogs
// answered by scripts the test queues (as a user would fill them), windows
// opened from the main window's actions and their pictures saved.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <deque>
#include <functional>
#include <string>

#include "desktop/herd_data/module/session.h"
#include "desktop/registers/lactation_groups/groups_common.h"
#include "desktop/registers/lactation_groups/register_lactation_groups.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/frm_master.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris::testing {

using TDialogScript = std::function<int(QDialog&)>;

// Base fixture of the tests that work through real windows. A test queues one script per dialog it
// expects, in the order they will open, and then triggers the command. The command runs modally,
// so the script has already finished when the click returns.
class GroupsFixture : public ShellDatabaseFixture {
 protected:
  void SetUp() override {
    ShellDatabaseFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
    // A function-local static runs once per process, so the windows are registered by the first
    // test, while the dialogs and runners below are set again for each test.
    static const bool registered = [] {
      RegisterLactationGroupWindows();
      return true;
    }();
    (void)registered;
    RegisterLactationDialogs();
    // Both runners capture this fixture, so TearDown replaces them with empty ones before the
    // object goes away.
    SetGroupDialogRunner([this](QDialog& aDialog) { return RunScript(aDialog); });
    SetQuickAddModalRunner([this](TfrmCustomModify& aDialog) { return RunScript(aDialog); });
    SetRole(1);
  }
  void TearDown() override {
    // Windows go before the database does. Deletions posted with deleteLater are delivered by hand
    // below, since no event loop runs between tests.
    for (const TActionDef& a : MainActions())
      if (TfrmMaster* w = WindowFactories().Find(a.windowType)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetGroupDialogRunner({});
    SetQuickAddModalRunner({});
    // A script left in the queue means that an expected dialog never opened, which would otherwise
    // pass unnoticed.
    EXPECT_TRUE(scripts.empty()) << "dialog scripts left unused";
    scripts.clear();
    ShellDatabaseFixture::TearDown();
  }

  int RunScript(QDialog& aDialog) {
    aDialog.show();
    QApplication::setActiveWindow(&aDialog);
    QCoreApplication::processEvents();
    // Without a script nobody would answer the dialog, so the test is marked failed and the dialog
    // rejected, which lets the command under test return.
    if (scripts.empty()) {
      ADD_FAILURE() << "a dialog opened without a script: " << aDialog.objectName().toStdString();
      aDialog.reject();
      return QDialog::Rejected;
    }
    // The script leaves the queue before it runs, so a dialog opened from inside it takes the next
    // one.
    TDialogScript script = std::move(scripts.front());
    scripts.pop_front();
    const int result = script(aDialog);
    aDialog.hide();
    return result;
  }

  // The window of a main-window action, opened as the action opens it.
  template <class T>
  T* OpenByAction(const std::string& aAction) {
    const TActionDef* action = FindMainAction(aAction);
    EXPECT_NE(action, nullptr) << aAction;
    if (!action) return nullptr;
    EXPECT_EQ(action->kind, TOpenerKind::ListWindow);
    TfrmMaster* window = WindowFactories().Open(action->windowType);
    EXPECT_NE(window, nullptr) << action->windowType;
    if (window) {
      window->show();
      QCoreApplication::processEvents();
    }
    // Gives null when the window is of another class than T, so callers check the result before
    // using it.
    return dynamic_cast<T*>(window);
  }

  static void Type(QWidget* aControl, const QString& aText) {
    aControl->setFocus();
    // Selected text is replaced by the first key, so the typed text does not append to the old
    // value.
    if (auto* edit = qobject_cast<QLineEdit*>(aControl)) edit->selectAll();
    QTest::keyClicks(aControl, aText);
  }
  // Picks an item of a combo as a user does.
  static void Pick(QComboBox* aCombo, const QString& aText) {
    aCombo->setFocus();
    const int index = aCombo->findText(aText);
    EXPECT_GE(index, 0) << aText.toStdString();
    // Qt does not emit activated() for a change made by code, so it is emitted by hand below to
    // run the handlers of a user's choice.
    aCombo->setCurrentIndex(index);
    emit aCombo->activated(index);
  }

  std::vector<std::string> Texts(TMessageKind aKind) const { return shell->messages.Of(aKind); }
  std::string LastWarning() const {
    const auto w = Texts(TMessageKind::Warning);
    // An empty string stands for "no warning", so a test can compare it directly with the expected
    // text.
    return w.empty() ? "" : w.back();
  }
  void SetRole(int aRole, bool aVendor = false) {
    Session().Update([aRole, aVendor](TSessionValues& v) {
      v.idRole = aRole;
      v.isVendor = aVendor;
    });
  }

  std::deque<TDialogScript> scripts;
};

}  // namespace bovaris::testing
