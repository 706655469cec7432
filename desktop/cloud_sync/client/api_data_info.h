// The cloud endpoint settings (section "API_DATA" of the application INI):
// the authorization and infrastructure addresses, and the address template
// of a farm's remote-database server ("<CLIENT_PORT>" stands for its port).
#pragma once

#include <string>

#include "core/settings/settings_singletons.h"

namespace bovaris {

// Built-in addresses used when the INI leaves one empty.
extern const char* const kDefaultApiAuthNorvaSoft;
extern const char* const kDefaultApiInfrastructuraNorvaSoft;
extern const char* const kDefaultApiSyncRemoteDb;

class TNorva_xData_ApiDataInfo : public TBaseWithCommands {
 public:
  static TNorva_xData_ApiDataInfo& GetInstance();
  std::string ClassName() const override { return "TNorva_xData_ApiDataInfo"; }

  // Keeps the INI path, loads (filling and saving defaults) and logs.
  void Setup(const std::string& aFILE_SETTINGS);

  std::string fFILE_SETTINGS;
  std::string fAPI_AUTH_NORVA_SOFT;
  std::string fAPI_INFRASTRUCTURA_NORVA_SOFT;
  // Transport settings read from the same section when present (never
  // written back): certificate authorities and the limit of a whole call.
  std::string fCA_FILE;
  long fCALL_TIMEOUT = 120;

  bool IsCommand(const std::string& aName) override;
  bool IsPropertyCommand(const std::string& aName) override;
  void UpdatePropertyValue(const std::string& aName, const std::string& aValue) override;
  using TBaseWithCommands::UpdatePropertyValue;
  void OutputUserHelper(bool aForceHeaders) override;

 protected:
  bool InternalLoadSettings() override;
  bool InternalSaveSettings() override;
  void InternalSaveSettingsToLog() override;
  void InternalValidate() override;
};

class TBovaris_RemoteDB_ApiDataInfo : public TBaseWithCommands {
 public:
  static TBovaris_RemoteDB_ApiDataInfo& GetInstance();
  std::string ClassName() const override { return "TBovaris_RemoteDB_ApiDataInfo"; }

  void Setup(const std::string& aFILE_SETTINGS);

  std::string fFILE_SETTINGS;
  std::string fAPI_SYNC_REMOTE_DB;

  bool IsCommand(const std::string& aName) override;
  bool IsPropertyCommand(const std::string& aName) override;
  void UpdatePropertyValue(const std::string& aName, const std::string& aValue) override;
  using TBaseWithCommands::UpdatePropertyValue;
  void OutputUserHelper(bool aForceHeaders) override;

 protected:
  bool InternalLoadSettings() override;
  bool InternalSaveSettings() override;
  void InternalSaveSettingsToLog() override;
  void InternalValidate() override;
};

}  // namespace bovaris
