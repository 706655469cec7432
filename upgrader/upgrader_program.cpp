/*
 * Derives the INI path from the running executable's path, passes it to the process-wide settings
 * singletons, and only then builds the window and enters Qt's event loop.
 */
#include "upgrader/upgrader_program.h"

#include <QApplication>
#include <filesystem>

#include "core/database/firebird_db_conn.h"
#include "core/settings/core_info.h"
#include "core/settings/settings_singletons.h"
#include "core/text/norva_tables.h"
#include "update/download.h"
#include "upgrader/form_main.h"

namespace bovaris {

int RunUpgraderProgram(int argc, char** argv) {
  TGlobalSettings::GetInstance().Setup();
  std::error_code ec;
  // With an error_code the call returns an empty path on failure instead of throwing, which
  // triggers the argv[0] fallback.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (exe.empty()) exe = argv[0];
  // The upgrader lies in the desktop program's folder and shares its INI.
  const std::string ini = GetNORVA_INI_FULL_FILE_NAME(exe, NORVA_APP_DESKTOP);
  TNorvaCoreInfo::GetInstance().Setup(exe, false, NORVA_APP_AUTO_UPGRADE, ini);
  TFIREBIRD_DB_CONN::GetInstance().Setup(ini);
  LoadUpdateHostSettings(ini);

  // Must precede the window: Qt widgets need a live QApplication, and reverse destruction removes
  // the window first.
  QApplication application(argc, argv);
  TfrmMain window;
  window.Setup();
  window.show();
  return application.exec();
}

}  // namespace bovaris
