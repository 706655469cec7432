// The Firebird engine check of the older generation's updater: the server
// must be known and not 1.5, and a database whose engine is below 2.1 is
// ported (backup, the file set aside, restore under its own name).
#pragma once

#include <functional>
#include <string>

namespace bovaris {

struct TFirebirdVersion {
  int major = 0, minor = 0, release = 0, build = 0;
  std::string Text() const;  // "%d.%d.%d.%d"
};

// The version in a services-manager version text ("LI-V3.0.10.33601
// Firebird 3.0", "WI-V2.5.9.27139"): the numbers after the platform prefix;
// 0.0.0.0 when there are none.
TFirebirdVersion ParseServerVersion(const std::string& aText);

// True when the engine version text ("2.0", "3.0.10") is below 2.1: blank,
// or a major or minor part that is not a number, or major and minor below
// 2.1 compared as a pair.
bool IsEngineVersionBelow21(const std::string& aText);

// The porting files beside the database file aDatabase.
std::string PortingBackupFileName(const std::string& aDatabase);  // "<folder>Bovaris_Firebird2.fbk"
std::string PortingSetAsideFileName(const std::string& aDatabase);  // "<folder>BOVARIS_PORTARE_y_m_d.FDB"

}  // namespace bovaris
