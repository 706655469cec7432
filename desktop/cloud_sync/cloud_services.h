// The desktop program's side of the cloud client: the operator token for the
// data module (ICloudAuthorization), the windows' remote-record access over
// the farm server's helper, and the start-up of the endpoint settings.
#pragma once

#include <memory>
#include <string>

#include "desktop/cloud_sync/remote_record_access.h"
#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

class TCloudAuthorization : public ICloudAuthorization {
 public:
  std::string GetNorvaAdminTokenByOperatorAutorizat(const std::string& aCodClient, const std::string& aUserName,
                                                    const std::string& aPassword) override;
};

class TRemoteRecordAccessFactory : public IRemoteRecordAccessFactory {
 public:
  std::unique_ptr<IRemoteRecordAccess> Create(const TTerminalInfo& aTerminalInfo,
                                              const std::string& aNORVA_TOKEN) override;
};

// Loads both endpoint settings objects from the application INI.
void SetupCloudEndpoints(const std::string& aApplicationIni);
// The same with the desktop program's INI beside the executable (or in
// $BOVARIS_CONFIG_DIR).
void SetupCloudEndpointsOfProgram(const std::string& aExePath);

// Installs the token source in ShellServices() and the windows' factory.
void InstallCloudServices();

}  // namespace bovaris
