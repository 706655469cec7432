#include "services/core_manager/service_main.h"

#include "core/database/firebird_db_conn.h"
#include "core/settings/core_info.h"
#include "core/settings/settings_singletons.h"
#include "core/text/norva_tables.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "services/core_manager/core_manager.h"
#include "services/shell/service_program.h"
#include "update/download.h"
#include "update/platform.h"

namespace bovaris {

void TServiceMain::StartServer() {
  TNorvaService::StartServer();
  // Its own unit is restarted last when an update replaces this program.
  SetOwnServiceName(TNorvaCoreInfo::GetInstance().SERVICE_UNIQUE_NAME());
  TCoreManager::GetInstance().StartServer();
}

void TServiceMain::StopServer() {
  TNorvaService::StopServer();
  TCoreManager::GetInstance().StopServer();
}

int RunCoreManagerProgram(int argc, char** argv) {
  TServiceProgram program;
  program.applicationId = NORVA_APP_CORE_MANAGER;
  // The core manager reads and writes the desktop program's INI.
  program.iniApplicationId = NORVA_APP_DESKTOP;
  program.setupSettings = [](const std::string& ini) {
    TFIREBIRD_DB_CONN::GetInstance().Setup(ini);
    TNorva_xData_ApiDataInfo::GetInstance().Setup(ini);
    LoadUpdateHostSettings(ini);
    TCoreManager::GetInstance().Setup(ini);
  };
  program.registerCommands = [] {
    // The cloud endpoints are not offered to the command line.
    TCommandsUtilityManager::GetInstance().RegisterCommand(&TFIREBIRD_DB_CONN::GetInstance());
    TCommandsUtilityManager::GetInstance().RegisterCommand(&TCoreManager::GetInstance());
  };
  program.createService = [] { return std::make_unique<TServiceMain>(); };
  return RunServiceProgram(argc, argv, program);
}

}  // namespace bovaris
