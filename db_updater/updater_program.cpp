/*
 * Starts the database updater in one of two ways, chosen by the first command-line argument. With
 * an argument it runs unattended: the connection is read into the data module, the database is
 * tried and released, and the safe upgrade runs. Without one it opens a Qt window on the same kind
 * of data module. Either way the program's result is the module's errorCode.
 */
#include "db_updater/updater_program.h"

#include <QApplication>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <thread>

#include "core/database/uni_dac_components.h"
#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/text/norva_tables.h"
#include "core/text/types.h"
#include "db_updater/connection_argument.h"
#include "db_updater/dm_main.h"
#include "db_updater/form_main.h"

namespace bovaris {

namespace {

// Before the log is initialised this writes nothing; the unattended run also prints the message to
// standard output.
void LogError(const std::string& aMessage) {
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteErrorLog(1, aMessage);
}

// The unattended start: the connection from the argument into the data module.
void SetupUnattended(TdmMain& aMain, const std::string& aArgument) {
  TLOG::GetInstance().WriteInfoLog(1, "Parametrul JSON primit");
  aMain.OriginalConnection.FillFromENCODED_JSON(ReadConnectionArgument(aArgument, std::cin));
  // The copy has to follow the filling of OriginalConnection, or it would take over the values
  // from before.
  aMain.UpgradeConnection.CopyInfo(aMain.OriginalConnection);
  TLOG::GetInstance().WriteInfoLog(1, ConnectionJSONForLog(aMain.OriginalConnection));
  aMain.edDB_SERVER = aMain.OriginalConnection.DB_SERVER();
  aMain.edDB_DATABASE = aMain.OriginalConnection.DB_DATABASE();
  aMain.edDB_USER = aMain.OriginalConnection.DB_USER();
  aMain.edDB_PASS = aMain.OriginalConnection.DB_PASS();
}

}  // namespace

std::string RunningExecutablePath(const char* argv0) {
  std::error_code ec;
  // On Linux this link leads to the running binary even when it was started through PATH. If it
  // cannot be read, argv0 is made absolute against the current folder.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return path.string();
  return std::filesystem::absolute(argv0 ? argv0 : "", ec).string();
}

void DoUpgradeUnderMaster(TdmMain& aMain) {
  aMain.LogUpdateMessage("Enter - DoUpgradeUnderMaster...", false);
  // Logging from a destructor writes the exit line also when an exception leaves the function.
  struct Exit {
    TdmMain& m;
    ~Exit() { m.LogUpdateMessage("Exit - DoUpgradeUnderMaster...", false); }
  } exitLine{aMain};
  aMain.ConnectToDatabaseOriginal();
  if (!aMain.dbSource().Connected()) {
    // Set before the error is raised, because RunUpdaterProgram catches the exception and returns
    // this code.
    aMain.errorCode = kResultNoConnection;
    RaiseError(
        "Nu sa putut face conexiunea cu baza de date!\rTrebuie sa selectati o baza de date corecta pentru o "
        "conexiune "
        "reusita!");
  }
  // The connection was just a trial and is closed, with a short pause, before the upgrade starts.
  aMain.dbSource().Disconnect();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  aMain.PerformSafeUpgrade();
}

int RunUpdaterProgram(int argc, char** argv) {
  TGlobalSettings::GetInstance().Setup();
  const std::string exe = RunningExecutablePath(argc > 0 ? argv[0] : nullptr);
  TNorvaCoreInfo::GetInstance().Setup(exe, false, NORVA_APP_UPDATE_DATABASE, "");

  const std::string argument = argc >= 2 ? argv[1] : "";
  TdmMain dm;
  // An argument of blanks alone counts as none and opens the window.
  if (!Trim(argument).empty()) {
    // Unattended: no window, the result is the exit code.
    dm.unattended = true;
    try {
      SetupUnattended(dm, argument);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      DoUpgradeUnderMaster(dm);
    } catch (const std::exception& e) {
      LogError(e.what());
      std::cout << "Eroare globala:" << e.what() << std::endl;
    }
    return dm.errorCode;
  }

  // The QApplication is created in this branch alone, so the unattended run needs no display.
  QApplication app(argc, argv);
  TfrmMain window(dm);
  window.show();
  app.exec();
  return dm.errorCode;
}

}  // namespace bovaris
