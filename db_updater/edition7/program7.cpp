/*
 * Runs the updater around one TdmMain7, either unattended or behind the wizard window. The
 * settings supply the default operator password in both modes, and the connection fields in the
 * wizard only. Both paths end by returning dm.errorCode, which the upgrade and the window share.
 */
#include "db_updater/edition7/program7.h"

#include <QApplication>
#include <QLineEdit>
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
#include "db_updater/form_main.h"
#include "db_updater/updater_program.h"

namespace bovaris {

namespace {

// The updater's settings: the INI of organisation "NorvaSoft", application
// "Bovaris" (in $BOVARIS_CONFIG_DIR when set).
std::unique_ptr<QSettings> OpenSettings() {
  const char* dir = std::getenv("BOVARIS_CONFIG_DIR");
  // An empty variable counts as unset and leads to the user's own INI file.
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
    // The password has to be in place before the steps run: step 322 raises an error when
    // operators exist and it is empty.
    std::unique_ptr<QSettings> settings = OpenSettings();
    dm.defaultOperatorPassword =
        settings->value("dbUpdater/DefaultOperatorPassword").toString().toStdString();
  }
  const std::string argument = argc >= 2 ? argv[1] : "";
  // A blank argument counts as none and opens the wizard.
  if (!Trim(argument).empty()) {
    dm.base.unattended = true;
    dm.base.hooks.appendLogLine = [](const std::string& aLine) { std::cout << aLine << std::endl; };
    // Reading and parsing the argument sit inside the try too, so a malformed one is logged and
    // printed like a failed upgrade.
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
  QApplication app(argc, argv);
  // The callbacks hold dm by reference, and errorCode is handed out as a reference, so the window
  // works on the very field returned below. dm is declared before the window and so outlives it.
  TWizardEdition edition{kTargetDBVersion7, [&dm] { dm.PerformSafeUpgrade(); },
                         [&dm]() -> int& { return dm.errorCode; }, kResult7Success,
                         {kResult7Failed, kResult7InProgress}};
  TfrmMain window(dm.base, std::move(edition));
  window.setWindowTitle(QStringLiteral("Aplicatie pentru modificat structura bazei de date Bovaris..."));
  {
    // The connection fields of the farm's settings (never written back).
    std::unique_ptr<QSettings> settings = OpenSettings();
    settings->beginGroup("dbOptions");
    window.edDB_SERVER->setText(settings->value("edtServerName").toString());
    window.edDB_DATABASE->setText(settings->value("DatabasePath").toString());
    // The user field is set only when the key exists, which keeps the window's own initial text
    // otherwise.
    if (settings->contains("UserName")) window.edDB_USER->setText(settings->value("UserName").toString());
  }
  window.show();
  app.exec();
  return dm.errorCode;
}

}  // namespace bovaris
