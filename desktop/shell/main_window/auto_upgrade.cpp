/*
 * Builds the path of the upgrader program and launches it with a quoted parameter string;
 * StartAutoUpgrade checks for the file first and reports both failures through its error text.
 */
#include "desktop/shell/main_window/auto_upgrade.h"

#include <filesystem>

#include "desktop/shell/main_window/main_actions.h"
#include "desktop/widgets/app_exec.h"

namespace bovaris {

std::string UpgraderPath(const std::string& aProgramFolder) {
  return (std::filesystem::path(aProgramFolder) / "UpdateBovaris").string();
}

bool StartAutoUpgrade(const std::string& aProgramFolder, const std::string& aInstance, bool aAutoUpdate,
                      std::string& aError) {
  const std::string upgrader = UpgraderPath(aProgramFolder);
  if (!std::filesystem::exists(upgrader)) {
    aError = MissingUpgraderText(upgrader);
    return false;
  }
  TsfAppExec runner;
  runner.Wait = false;
  runner.ShowType = TsfShowType::sstShowNormal;
  runner.ApplicationName = upgrader;
  runner.StartDirectory = aProgramFolder;
  std::string parameters;
  // Each argument goes in quotes, so an empty one still takes its place: instance X without
  // auto-update gives "X" "0" "" and the third position is not lost.
  for (const auto& argument : AutoUpgradeArguments(aInstance, aAutoUpdate)) {
    if (!parameters.empty()) parameters += ' ';
    parameters += '"' + argument + '"';
  }
  runner.Parameters = parameters;
  runner.Execute();
  if (runner.ResultCode() != -1) {
    aError = "Programul pentru actualizare automata nu a putut fi pornit!\r\n" + upgrader;
    return false;
  }
  return true;
}

}  // namespace bovaris
