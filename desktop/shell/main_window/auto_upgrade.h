// Starting the program upgrader from the main window.
#pragma once

#include <string>

namespace bovaris {

// "UpdateBovaris" in the program's folder.
std::string UpgraderPath(const std::string& aProgramFolder);

// Starts the upgrader without waiting, with the instance, "0" and "auto" or
// an empty text as its arguments. A missing upgrader is reported through
// aError (MissingUpgraderText) and nothing starts. The caller waits 500 ms.
bool StartAutoUpgrade(const std::string& aProgramFolder, const std::string& aInstance, bool aAutoUpdate,
                      std::string& aError);

}  // namespace bovaris
