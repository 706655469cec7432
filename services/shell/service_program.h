// The entry sequence shared by the service programs: formats, core
// information, the service's settings, the command line, then the service
// (run in the foreground, or installed / uninstalled as a systemd unit).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/shell/norva_service.h"

namespace bovaris {

struct TServiceProgram {
  // The running application's id (2 core manager, 3 guardian).
  std::uint8_t applicationId = 0;
  // The application id whose INI the service reads (the core manager reads
  // the desktop program's); 0: the service's own INI.
  std::uint8_t iniApplicationId = 0;
  // Loads the service's settings singletons from the INI path.
  std::function<void(const std::string& aIniPath)> setupSettings;
  // Registers the service's own settings objects after the core information.
  std::function<void()> registerCommands;
  // The service module.
  std::function<std::unique_ptr<TNorvaService>()> createService;
};

// Runs the entry sequence with the process's arguments and returns the exit
// code. An error of the sequence is logged when the log runs, written to
// stderr, and gives 1.
int RunServiceProgram(int argc, char** argv, const TServiceProgram& aProgram);

}  // namespace bovaris
