// Start-up of the endpoint settings (kept apart: the INI names come with an
// enumeration that the workstation description also declares).
#include "core/text/norva_tables.h"
#include "desktop/cloud_sync/client/api_data_info.h"

namespace bovaris {

void SetupCloudEndpoints(const std::string& aApplicationIni) {
  TNorva_xData_ApiDataInfo::GetInstance().Setup(aApplicationIni);
  TBovaris_RemoteDB_ApiDataInfo::GetInstance().Setup(aApplicationIni);
}

void SetupCloudEndpointsOfProgram(const std::string& aExePath) {
  SetupCloudEndpoints(GetNORVA_INI_FULL_FILE_NAME(aExePath, NORVA_APP_DESKTOP));
}

}  // namespace bovaris
