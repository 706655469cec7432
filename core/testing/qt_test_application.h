// The one QApplication of the core test program, created on first use.
#pragma once

#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

namespace bovaris {

// Offscreen, with Qt's run-time folder in a private temporary folder (removed
// at exit), so that no test leaves a folder of Qt's behind in the system's
// temporary folder.
inline void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static std::string runtimeDir;
  std::string tmpl = (std::filesystem::temp_directory_path() / "core_tests_runtime_XXXXXX").string();
  if (::mkdtemp(tmpl.data())) {
    runtimeDir = tmpl;
    ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(runtimeDir, ec);
    });
  }
  static int argc = 1;
  static char name[] = "core_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
}

}  // namespace bovaris
