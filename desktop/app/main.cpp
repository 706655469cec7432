// The desktop program.
#include <filesystem>

#include "core/remote_db/remote_db.h"
#include "core/text/core_functions.h"
#include "desktop/animals/animals_registration.h"
#include "desktop/cloud_sync/cloud_services.h"
#include "desktop/management/helper/mg_helper.h"
#include "desktop/registers/feed/unitati_furnizori.h"
#include "desktop/registers/nomenclatures/register_nomenclatures.h"
#include "desktop/registers/operators/register_operators.h"
#include "desktop/reports/report_setup.h"
#include "desktop/registers/stocks/semen_inventory_server.h"
#include "desktop/registers/stocks/stock_windows.h"
#include "desktop/registers/lactation_groups/register_lactation_groups.h"
#include "desktop/shell/control_panel/frm_control_panel.h"
#include "desktop/shell/startup/program.h"

BOVARIS_EMBED_FILE_VERSION("8.0.0.1");

int main(int argc, char** argv) {
  // The cloud client: the remote database in the query layer, the operator
  // token for the data module, the windows' access to the farm's server and
  // the endpoint addresses from the program's INI.
  bovaris::RegisterRemoteDatabaseDrivers();
  bovaris::InstallCloudServices();
  // Semen inventories under synchronisation go through the farm's server.
  bovaris::InstallSemenInventoryServer();
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  bovaris::SetupCloudEndpointsOfProgram(exe);
  // The windows and dialogs of the animals and the registers, by class name,
  // before the main window enables its actions.
  bovaris::RegisterAnimalWindows();
  bovaris::RegisterNomenclatureWindows();
  bovaris::RegisterFeedWindows();
  bovaris::RegisterOperatorWindows();
  bovaris::SetupReports();
  bovaris::RegisterStockWindows();
  // The registers' windows and dialogs, by class name, before the main window
  // enables its actions.
  bovaris::RegisterLactationGroupWindows();
  bovaris::RegisterControlPanelWindow();
  bovaris::RegisterManagementWindows();
  return bovaris::RunDesktopProgram(argc, argv);
}
