// The desktop program from start to end: settings, splash, options store,
// single instance, data module, main window, login and the event loop.
#pragma once

#include <string>

#include "desktop/shell/main_window/main_actions.h"

namespace bovaris {

class TOptionsStore;
class TdmMain;
class TLOG_VIEWER_HELPER;

// The database of the main window's status bar: the path alone for the
// embedded engine, "server:path" when a server is named.
std::string MainStatusDatabaseText(const TOptionsStore& aStore);
// What the program sets about itself on the application object.
void SetProgramIdentity();
// The log viewer helper of the synchronisation user log, for the whole run.
TLOG_VIEWER_HELPER& LogViewerHelper();
void SetupLogViewerHelper();

// The inputs of the main window's rights routine: the session and the options.
TActionRightsInput MainRightsInput(TOptionsStore& aStore, TdmMain& aData);

// The embedded default database: "<data root>/NorvaSoft/Bovaris8/Data Productie/BOVARIS.FDB".
std::string DefaultDatabasePath();

// Runs the program; the process's exit code.
int RunDesktopProgram(int argc, char** argv);

}  // namespace bovaris
