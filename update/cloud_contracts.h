// The services' edition of the cloud service contracts (operations and their
// parameters as the services' client knows them) and the cloud endpoint
// settings (section "API_DATA" of the application INI). The remote calls
// themselves are made by the cloud client.
#pragma once

#include <cstdint>
#include <string>

#include "core/settings/settings_singletons.h"

namespace bovaris {

class INorvaInfrastructura {
 public:
  virtual ~INorvaInfrastructura() = default;
  virtual std::string GetBovarisRemoteInfo(const std::string& aCOD_CLIENT) = 0;
  virtual bool UploadDatabaseBovaris(const std::string& aJSON_PARAMS) = 0;
  virtual std::string GetGuardianServices() = 0;
  virtual std::string GetGuardianServiceByName(const std::string& aPROJECT_EXE) = 0;
  virtual bool UploadGuardianService(const std::string& aJSON_PARAMS) = 0;
  virtual bool UpgradeGuardianServiceByName(const std::string& aPROJECT_EXE) = 0;
  virtual bool UploadGuardianServiceByStream() = 0;
  virtual bool UpdateProgramVersion(const std::string& aJSON_PARAMS) = 0;
  virtual bool AddAdaugareClientInfoToSendByEmail(std::int32_t aIDCLIENT) = 0;
  virtual bool AddActivareClientInfoToSendByEmail(std::int32_t aIDCLIENT) = 0;
  virtual bool AddSendByEmail(const std::string& aJSON_PARAMS) = 0;
};

class INorvaCustomers {
 public:
  virtual ~INorvaCustomers() = default;
  virtual std::string GetNorvaClientByAUTH_TOKEN() = 0;
  virtual std::string GetNorvaClientBy(const std::string& aJSON_PARAMS) = 0;
  virtual std::int32_t AddNorvaClientByVAT_NUMBER(const std::string& aJSON_PARAMS) = 0;
  virtual bool ConfirmNorvaClient(const std::string& aJSON_PARAMS) = 0;
  virtual bool UpdateNorvaClientByAUTH_TOKEN(const std::string& aJSON_PARAMS) = 0;
};

// The operations of the services' edition that the desktop edition lacks.
class INorvaOperatorAutorizatServices {
 public:
  virtual ~INorvaOperatorAutorizatServices() = default;
  virtual std::int32_t AddNorvaOperatorAutorizatByEMAIL(const std::string& aJSON_PARAMS) = 0;
};

// The parameter member (key 31, "GUARDIAN_PROJECT" in the services' edition)
// that the guardian calls pass as aPROJECT_EXE; "" when missing. A text that
// is not a JSON object raises "Invalid JSON".
std::string GetGuardianProjectParam(const std::string& aJSON_PARAMS);

// The cloud endpoint addresses (section "API_DATA").
class TNorva_xData_ApiDataInfo : public TBaseWithCommands {
 public:
  static TNorva_xData_ApiDataInfo& GetInstance();
  std::string ClassName() const override { return "TNorva_xData_ApiDataInfo"; }
  void DefineProperties(TPropertyList& list) override;

  // Keeps the INI path and loads the section.
  void Setup(const std::string& aFILE_SETTINGS);

  const std::string& API_AUTH_NORVA_SOFT() const { return fAPI_AUTH_NORVA_SOFT; }
  const std::string& API_INFRASTRUCTURA_NORVA_SOFT() const { return fAPI_INFRASTRUCTURA_NORVA_SOFT; }
  const std::string& API_SYNC_REMOTE_DB() const { return fAPI_SYNC_REMOTE_DB; }

 protected:
  bool InternalLoadSettings() override;
  bool InternalSaveSettings() override;
  void InternalSaveSettingsToLog() override {}

 private:
  std::string fFILE_SETTINGS;
  std::string fAPI_AUTH_NORVA_SOFT;
  std::string fAPI_INFRASTRUCTURA_NORVA_SOFT;
  std::string fAPI_SYNC_REMOTE_DB;
};

}  // namespace bovaris
