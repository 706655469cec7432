// Shared set-up of the register tests: a fresh farm database per suite with
// the shell doubles, every register window and dialog registered, the
// dialogs answered by scripts the test queues (as a user would fill them),
// windows opened from the main window's actions and their pictures saved.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTest>
#include <deque>
#include <functional>
#include <string>

#include "desktop/registers/feed/unitati_furnizori.h"
#include "desktop/registers/nomenclatures/nomenclature_dialog.h"
#include "desktop/registers/nomenclatures/nomenclature_window.h"
#include "desktop/registers/nomenclatures/register_nomenclatures.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris::testing {

using TDialogScript = std::function<int(QDialog&)>;

// Lets tests drive modal dialogs without a user. SetUp routes both dialog runners to RunScript,
// which takes the next function from the scripts queue and lets it fill and close the dialog. A
// test therefore queues its script first and then clicks the button that opens the dialog.
// OpenByAction, Type, Fill and Row cover the usual steps, and TearDown closes the windows and
// reports scripts that no dialog used.
class RegistersFixture : public ShellDatabaseFixture {
 protected:
  void SetUp() override {
    ShellDatabaseFixture::SetUp();
    // A function-local static runs its initialiser once per process, so the windows are registered
    // once although SetUp runs for each test.
    static const bool registered = [] {
      RegisterNomenclatureWindows();
      RegisterFeedWindows();
      return true;
    }();
    (void)registered;
    // Both runners capture this fixture, so TearDown has to replace them before the object goes
    // away.
    SetRegisterDialogRunner([this](QDialog& aDialog) { return RunScript(aDialog); });
    SetQuickAddModalRunner([this](TfrmCustomModify& aDialog) { return RunScript(aDialog); });
  }
  void TearDown() override {
    for (const TActionDef& a : MainActions())
      if (TfrmMaster* w = WindowFactories().Find(a.windowType)) w->close();
    for (const char* type : {"TfrmRapoarteAvansate"})
      if (TfrmMaster* w = WindowFactories().Find(type)) w->close();
    // Closed windows may be waiting for a deferred delete. Sending those events now destroys them
    // before the base fixture is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetRegisterDialogRunner({});
    SetQuickAddModalRunner({});
    // A leftover script means that an expected dialog never opened.
    EXPECT_TRUE(scripts.empty()) << "dialog scripts left unused";
    scripts.clear();
    ShellDatabaseFixture::TearDown();
  }

  // Stands in for the modal loop: the dialog is shown and made active so that it can take focus
  // and keys, then the script runs and its return value becomes the dialog's result.
  int RunScript(QDialog& aDialog) {
    ++dialogsRun;
    aDialog.show();
    QApplication::setActiveWindow(&aDialog);
    QCoreApplication::processEvents();
    // An unexpected dialog fails the test and is rejected, so the run does not wait for input.
    if (scripts.empty()) {
      ADD_FAILURE() << "a dialog opened without a script: " << aDialog.objectName().toStdString();
      aDialog.reject();
      return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a script can push another one to the front for a
    // dialog it opens itself.
    TDialogScript script = std::move(scripts.front());
    scripts.pop_front();
    const int result = script(aDialog);
    aDialog.hide();
    return result;
  }

  // The window of a main-window action, opened as the action opens it.
  template <class T = TfrmMaster>
  T* OpenByAction(const std::string& aAction) {
    const TActionDef* action = FindMainAction(aAction);
    EXPECT_NE(action, nullptr) << aAction;
    // EXPECT_NE does not stop the function, so the null action is handled here before it is used.
    if (!action) return nullptr;
    EXPECT_EQ(action->kind, TOpenerKind::ListWindow);
    TfrmMaster* window = WindowFactories().Open(action->windowType);
    EXPECT_NE(window, nullptr) << action->windowType;
    if (window) {
      window->show();
      QCoreApplication::processEvents();
    }
    // Null also when the window is of another type than T, so callers check the result first.
    return dynamic_cast<T*>(window);
  }

  // Types into a control as a user does.
  static void Type(QWidget* aControl, const QString& aText) {
    ASSERT_NE(aControl, nullptr);
    aControl->setFocus();
    // With the old content selected, the typed text replaces it instead of being added to it.
    if (auto* edit = qobject_cast<QLineEdit*>(aControl)) edit->selectAll();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(aControl)) memo->selectAll();
    QTest::keyClicks(aControl, aText);
  }

  // Fills the named controls of a nomenclature dialog and presses "Salvare".
  static TDialogScript Fill(std::vector<std::pair<std::string, QString>> aValues, std::string aShot = {}) {
    // The values are captured by copy, because the script runs after Fill has returned.
    return [aValues, aShot](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmNomenclatureModify&>(aDialog);
      for (const auto& [name, text] : aValues) {
        QWidget* control = dialog.Control(name);
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
          // As a user picks it from the list.
          combo->setFocus();
          const int index = combo->findText(text);
          EXPECT_GE(index, 0) << text.toStdString();
          combo->setCurrentIndex(index);
          // Qt emits activated for a user's choice and not for setCurrentIndex, so it is raised by
          // hand for handlers that listen to it.
          emit combo->activated(index);
        } else {
          Type(control, text);
        }
      }
      if (!aShot.empty()) SaveScreenshot(&aDialog, aShot);
      dialog.sbtnSave->click();
      return dialog.result();
    };
  }

  // Reloads the list asking for aID and returns the row that is really current. A different result
  // means that aID is not listed under the present filter.
  static int Row(TfrmNomenclature& aWindow, int aID) {
    aWindow.Module().OpenRefresh(aID);
    return aWindow.Module().GetID();
  }

  std::vector<std::string> Texts(TMessageKind aKind) const { return shell->messages.Of(aKind); }
  // Empty when no warning was shown, so comparing it with a text fails cleanly.
  std::string LastWarning() const {
    const auto w = Texts(TMessageKind::Warning);
    return w.empty() ? "" : w.back();
  }
  void SetRole(int aRole, bool aVendor = false) {
    Session().Update([aRole, aVendor](TSessionValues& v) {
      v.idRole = aRole;
      v.isVendor = aVendor;
    });
  }

  // Answers for the coming dialogs, first in, first out.
  std::deque<TDialogScript> scripts;
  int dialogsRun = 0;
};

}  // namespace bovaris::testing
