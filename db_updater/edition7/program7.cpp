#include "db_updater/edition7/program7.h"

#include <QApplication>
#include <QSettings>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <thread>

#include "core/text/core_functions.h"
#include "core/text/types.h"
#include "db_updater/connection_argument.h"
#include "db_updater/edition7/dm_main7.h"
#include "db_updater/updater_program.h"

namespace bovaris {

namespace {

// The updater's settings: the INI of organisation "NorvaSoft", application
// "Bovaris" (in $BOVARIS_CONFIG_DIR when set).
std::unique_ptr<QSettings> OpenSettings() {
  const char* dir = std::getenv("BOVARIS_CONFIG_DIR");
  if (dir && *dir)
    return std::make_unique<QSettings>(QString::fromStdString(std::string(dir) + "/Bovaris.ini"),
                                       QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "NorvaSoft", "Bovaris");
}

}  // namespace

int RunUpdater7Program(int argc, char** argv) {
  const std::string exe = RunningExecutablePath(argc > 0 ? argv[0] : nullptr);
  TdmMain7 dm;
  dm.SetupTerminalLog(GetAppVersion(exe));
  {
    std::unique_ptr<QSettings> settings = OpenSettings();
    dm.defaultOperatorPassword =
        settings->value("dbUpdater/DefaultOperatorPassword").toString().toStdString();
  }
  const std::string argument = argc >= 2 ? argv[1] : "";
  if (!Trim(argument).empty()) {
    dm.base.unattended = true;
    dm.base.hooks.appendLogLine = [](const std::string& aLine) { std::cout << aLine << std::endl; };
    try {
      const TConnectionInfo7 info = FillConnectionInfoFromArgument(ReadConnectionArgument(argument, std::cin));
      dm.SetConnection(info.mServerName, info.mDatabasePath, info.mFirebirdUser, info.mFirebirdPass);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      DoUpgradeUnderMaster7(dm);
    } catch (const std::exception& e) {
      dm.WriteTerminalLog(1, "Eroare globala:", e.what());
      std::cout << "Eroare globala:" << e.what() << std::endl;
    }
    return dm.errorCode;
  }
  std::cerr << "Utilizare: UpdateBovarisDatabase7 \"tip***upgrade***server***cale***utilizator***parola\"\n";
  return dm.errorCode;
}

}  // namespace bovaris
