// The one QApplication of the core test program, created on first use.
#pragma once

#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

namespace bovaris {

// The application a test program makes; the desktop test programs set the
// program's own class here before main.
using TTestApplicationFactory = QApplication* (*)(int& argc, char** argv);
inline TTestApplicationFactory& TestApplicationFactory() {
  static TTestApplicationFactory factory = nullptr;
  return factory;
}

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
  // lives until the process ends
  if (TestApplicationFactory())
    TestApplicationFactory()(argc, argv);
  else
    new QApplication(argc, argv);
}

}  // namespace bovaris
