#include "update/cloud_contracts.h"

#include "core/text/ini_file.h"
#include "core/text/json_keys.h"
#include "core/text/json_segments.h"

namespace bovaris {

namespace {

constexpr const char* kSection = "API_DATA";
constexpr std::uint16_t kKeyGuardianProject = 31;

}  // namespace

std::string GetGuardianProjectParam(const std::string& aJSON_PARAMS) {
  return GetSegmentString(aJSON_PARAMS, GetJSONKeyName(kKeyGuardianProject, TJSONKeyEdition::Services),
                          false);
}

TNorva_xData_ApiDataInfo& TNorva_xData_ApiDataInfo::GetInstance() {
  static TNorva_xData_ApiDataInfo instance;
  return instance;
}

void TNorva_xData_ApiDataInfo::DefineProperties(TPropertyList& list) {
  TBaseWithCommands::DefineProperties(list);
  list.AddString("API_AUTH_NORVA_SOFT", &fAPI_AUTH_NORVA_SOFT);
  list.AddString("API_INFRASTRUCTURA_NORVA_SOFT", &fAPI_INFRASTRUCTURA_NORVA_SOFT);
  list.AddString("API_SYNC_REMOTE_DB", &fAPI_SYNC_REMOTE_DB);
}

void TNorva_xData_ApiDataInfo::Setup(const std::string& aFILE_SETTINGS) {
  fFILE_SETTINGS = aFILE_SETTINGS;
  LoadSettings();
}

bool TNorva_xData_ApiDataInfo::InternalLoadSettings() {
  const TIniFile ini(fFILE_SETTINGS);
  fAPI_AUTH_NORVA_SOFT = ini.ReadString(kSection, "API_AUTH_NORVA_SOFT", "");
  fAPI_INFRASTRUCTURA_NORVA_SOFT = ini.ReadString(kSection, "API_INFRASTRUCTURA_NORVA_SOFT", "");
  fAPI_SYNC_REMOTE_DB = ini.ReadString(kSection, "API_SYNC_REMOTE_DB", "");
  return true;
}

bool TNorva_xData_ApiDataInfo::InternalSaveSettings() {
  TIniFile ini(fFILE_SETTINGS);
  ini.WriteString(kSection, "API_AUTH_NORVA_SOFT", fAPI_AUTH_NORVA_SOFT);
  ini.WriteString(kSection, "API_INFRASTRUCTURA_NORVA_SOFT", fAPI_INFRASTRUCTURA_NORVA_SOFT);
  ini.WriteString(kSection, "API_SYNC_REMOTE_DB", fAPI_SYNC_REMOTE_DB);
  ini.UpdateFile();
  return true;
}

}  // namespace bovaris
