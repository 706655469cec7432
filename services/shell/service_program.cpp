/*
 * Takes a service program from its arguments to its exit code. Core information comes first
 * because it supplies the INI path for the service's settings; then the registered objects get the
 * command line, and only if none executed it is the service created and installed, removed or run.
 * Exceptions on the way end in one handler that returns 1.
 */
#include "services/shell/service_program.h"

#include <exception>
#include <filesystem>
#include <iostream>

#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/settings/settings_singletons.h"
#include "core/text/command_line.h"
#include "core/text/core_functions.h"
#include "core/text/json_keys.h"
#include "core/text/norva_tables.h"
#include "core/text/types.h"

namespace bovaris {

namespace {

std::string RunningExecutablePath(const char* argv0) {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return path.string();
  // Fallback when the link cannot be read: the program name is made absolute against the current
  // directory.
  return std::filesystem::absolute(argv0 ? argv0 : "", ec).string();
}

// The count is tested first, so argv[1] is not read when there is no argument.
bool IsArgument(int argc, char** argv, const char* name) { return argc >= 2 && SameText(argv[1], name); }

}  // namespace

int RunServiceProgram(int argc, char** argv, const TServiceProgram& aProgram) {
  // Before any thread exists: the stop signals are left to the service loop.
  BlockServiceStopSignals();
  try {
    WriteTraceLine("application init...");
    TGlobalSettings::GetInstance().Setup();
    SetJSONKeyEdition(TJSONKeyEdition::Services);
    SetUserCommandEdition(TUserCommandEdition::Services);
    SetCommandLine(argc, argv);

    const std::string exe = RunningExecutablePath(argc > 0 ? argv[0] : nullptr);
    const std::string ini =
        aProgram.iniApplicationId != 0 ? GetNORVA_INI_FULL_FILE_NAME(exe, aProgram.iniApplicationId) : "";
    TNorvaCoreInfo& coreInfo = TNorvaCoreInfo::GetInstance();
    coreInfo.Setup(exe, true, aProgram.applicationId, ini);
    // Both setup hooks are optional and tested, since calling an empty std::function raises.
    if (aProgram.setupSettings) aProgram.setupSettings(coreInfo.APPLICATION_INI());

    TLOG& log = TLOG::GetInstance();
    log.WriteParamStrLog();

    TCommandsUtilityManager& commands = TCommandsUtilityManager::GetInstance();
    commands.RegisterCommand(&coreInfo);
    if (aProgram.registerCommands) aProgram.registerCommands();
    if (commands.IsCommandLineExecuted()) {
      log.WriteInfoLog(1, "S-a executat o linie de comanda -> serviciul nu va porni.");
      return 0;
    }

    // The service itself starts without arguments (or to be installed or
    // removed); a command line that no object took does not start it.
    if (argc >= 2 && !IsArgument(argc, argv, "/install") && !IsArgument(argc, argv, "/uninstall")) {
      ConsoleWriteError("comanda neimplementata!");
      // A code of its own, distinct from the 1 of a failed start.
      return 2;
    }
    log.WriteInfoLog(1, "serviciul poate porni...");
    log.WriteInfoLog(1, "After Application.Initialize...");
    // Unlike the hooks above, this one is required: an empty function raises
    // std::bad_function_call and the program returns 1.
    std::unique_ptr<TNorvaService> service = aProgram.createService();
    // Taking the names here lets a bad instance number fail before anything is installed or
    // locked.
    service->ServiceCreate();
    log.WriteInfoLog(1, "After CreateForm(ServiceMain)...");
    if (IsArgument(argc, argv, "/install")) return service->Install();
    if (IsArgument(argc, argv, "/uninstall")) return service->Uninstall();
    return service->Run();
  } catch (const std::exception& e) {
    TLOG& log = TLOG::GetInstance();
    // The exception may come before the log is set up, so stderr gets the message in either case.
    if (log.IsInitialized()) log.WriteErrorLog(1, e.what());
    std::cerr << e.what() << std::endl;
    return 1;
  }
}

}  // namespace bovaris
