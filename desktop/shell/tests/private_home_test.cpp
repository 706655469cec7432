// The test program's own home: before any test runs, HOME and the XDG
// folders of this process point into a temporary folder removed at exit, so
// that nothing a test runs (settings written before a test set their path,
// Qt's default folders, programs the tests start) lands in the real user's
// folders, whatever the order the tests run in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QSettings>
#include <QStandardPaths>
#include <filesystem>
#include <string>

#include "core/testing/qt_test_application.h"

namespace bovaris::testing {
namespace {

class TPrivateHome {
 public:
  TPrivateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "shell_tests_home_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    fRoot = pattern;
    const std::pair<const char*, const char*> folders[] = {{"HOME", "/home"},
                                                           {"XDG_CONFIG_HOME", "/home/.config"},
                                                           {"XDG_DATA_HOME", "/home/.local/share"},
                                                           {"XDG_CACHE_HOME", "/home/.cache"},
                                                           {"XDG_STATE_HOME", "/home/.local/state"},
                                                           {"XDG_CONFIG_DIRS", "/etc/xdg"},
                                                           {"XDG_DATA_DIRS", "/usr/share"}};
    std::error_code ec;
    for (const auto& [name, folder] : folders) {
      std::filesystem::create_directories(fRoot + folder, ec);
      ::setenv(name, (fRoot + folder).c_str(), 1);
    }
  }
  ~TPrivateHome() {
    std::error_code ec;
    if (!fRoot.empty()) std::filesystem::remove_all(fRoot, ec);
  }
  const std::string& Root() const { return fRoot; }

 private:
  std::string fRoot;
};

const TPrivateHome& PrivateHome() {
  static const TPrivateHome home;
  return home;
}

// Made before main, so before the application and before any test.
const bool kPrivateHomeReady = !PrivateHome().Root().empty();

bool Inside(const QString& aPath) { return aPath.toStdString().rfind(PrivateHome().Root() + "/", 0) == 0; }

TEST(PrivateHome, SettingsAndStandardFoldersOfTheProcessLieInTheTemporaryHome) {
  ASSERT_TRUE(kPrivateHomeReady);
  EnsureApplication();
  // The native form has no test path of its own: it shows where settings
  // go when nobody set one.
  for (auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
    const QSettings settings(QSettings::NativeFormat, scope, "NorvaSoft", "Bovaris");
    EXPECT_TRUE(Inside(settings.fileName())) << settings.fileName().toStdString();
  }
  for (auto location :
       {QStandardPaths::HomeLocation, QStandardPaths::ConfigLocation, QStandardPaths::GenericDataLocation,
        QStandardPaths::CacheLocation, QStandardPaths::AppDataLocation})
    EXPECT_TRUE(Inside(QStandardPaths::writableLocation(location)))
        << QStandardPaths::writableLocation(location).toStdString();
}

}  // namespace
}  // namespace bovaris::testing
