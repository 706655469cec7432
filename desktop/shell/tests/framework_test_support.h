// Shared set-up of the shell tests: the offscreen application, temporary
// data root, configuration and settings folders, the display formats, the
// window layer's dialogs answered without a window, and screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QWidget>
#include <string>
#include <vector>

#include "core/settings/core_info.h"
#include "core/testing/qt_test_application.h"
#include "desktop/herd_data/tests/herd_fixture.h"
#include "desktop/shell/text_logs.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris::testing {

// Once per program: the herd data environment (Firebird root, data root and
// configuration folder in a temporary folder), QSettings there too, the
// application and the display formats.
inline const std::string& ShellTestRoot() {
  static const bool ready = [] {
    HerdTestRoot();
    EnsureApplication();
    TGlobalSettings::GetInstance().Setup();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(HerdTestRoot() + "/settings"));
    SetTextLogProgramName("Bovaris");
    return true;
  }();
  (void)ready;
  return HerdTestRoot();
}

// Saves a picture of the widget as screenshots/<name>.png in the build tree.
inline void SaveScreenshot(QWidget* aWidget, const std::string& aName) {
  const QString dir = QStringLiteral(BOVARIS_BINARY_DIR) + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  aWidget->grab().save(dir + "/" + QString::fromStdString(aName) + ".png");
}

// The window layer's dialogs shown while it lives, answered with aAnswer.
class ShownDialogs {
 public:
  explicit ShownDialogs(bool aAnswer = true) {
    fOld = SetDialogHandler([this, aAnswer](TDialogKind aKind, const QString& aText) {
      shown.push_back({aKind, aText.toStdString()});
      return aAnswer;
    });
  }
  ~ShownDialogs() { SetDialogHandler(std::move(fOld)); }
  ShownDialogs(const ShownDialogs&) = delete;
  ShownDialogs& operator=(const ShownDialogs&) = delete;
  struct Entry {
    TDialogKind kind;
    std::string text;
  };
  std::vector<Entry> shown;

 private:
  TDialogHandler fOld;
};

// The herd fixture (fresh farm database, shell doubles, TdmMain) with the
// shell's environment.
class ShellDatabaseFixture : public HerdDataFixture {
 protected:
  static void SetUpTestSuite() {
    ShellTestRoot();
    HerdDataFixture::SetUpTestSuite();
  }
};

}  // namespace bovaris::testing
