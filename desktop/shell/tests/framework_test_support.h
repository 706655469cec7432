// Shared set-up of the shell tests: the offscreen application, temporary
// data root, configuration and settings folders and the display formats; the
// window layer's dialogs answered without a window and the screenshots come
// from the window-layer tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <string>

#include "core/settings/core_info.h"
#include "core/testing/qt_test_application.h"
#include "desktop/herd_data/tests/herd_fixture.h"
#include "desktop/shell/framework/general_error_handler.h"
#include "desktop/shell/main_window/text_logs.h"
#include "desktop/widgets/tests/widgets_test_support.h"
#include "desktop/widgets/program_style.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris::testing {

// The herd data environment (Firebird root, data root and
// configuration folder in a temporary folder), QSettings there too, the
// application and the display formats.
// Applied again at every call: other fixtures of the same test program set
// their own folders, formats and log name, and the tests run in any order.
inline const std::string& ShellTestRoot() {
  const std::string& root = HerdTestRoot();
  setenv("BOVARIS_DATA_ROOT", (root + "/data").c_str(), 1);
  setenv("BOVARIS_CONFIG_DIR", (root + "/config").c_str(), 1);
  EnsureApplication();
  InstallGeneralErrorHandler();
  TGlobalSettings::GetInstance().Setup();
  // The program's window style, as at start.
  ApplyProgramStyle();
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(root + "/settings"));
  SetTextLogProgramName("Bovaris");
  return root;
}

// The window layer's dialogs shown while it lives, answered as asked.
using ShownDialogs = DialogRecorder;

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
