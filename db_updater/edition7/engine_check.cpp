#include "db_updater/edition7/engine_check.h"

#include <cctype>
#include <filesystem>

#include "core/text/core_functions.h"
#include "core/text/types.h"

namespace bovaris {

namespace {

// A whole non-negative number, else -1.
int NumberOf(const std::string& aText) {
  // Six digits at most keep std::stoi in range: 999999 is the largest result, and a longer text
  // gives -1.
  if (aText.empty() || aText.size() > 6) return -1;
  for (char c : aText)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  return std::stoi(aText);
}

std::string FolderOf(const std::string& aPath) {
  // A bare file name has no parent, so "farm.fdb" gives "./" and "/data/farm.fdb" gives "/data/".
  const std::filesystem::path parent = std::filesystem::path(aPath).parent_path();
  return parent.empty() ? std::string("./") : parent.string() + "/";
}

}  // namespace

std::string TFirebirdVersion::Text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + "." +
         std::to_string(build);
}

TFirebirdVersion ParseServerVersion(const std::string& aText) {
  TFirebirdVersion v;
  // The numbers start after "-V" (or "-T" for test builds) of the prefix.
  std::size_t at = aText.find("-V");
  if (at == std::string::npos) at = aText.find("-T");
  if (at == std::string::npos) return v;
  at += 2;
  int* parts[] = {&v.major, &v.minor, &v.release, &v.build};
  for (int i = 0; i < 4; ++i) {
    std::size_t end = at;
    while (end < aText.size() && std::isdigit(static_cast<unsigned char>(aText[end]))) ++end;
    if (end == at) break;
    *parts[i] = NumberOf(aText.substr(at, end - at));
    // One part of more than six digits voids the whole version, including the parts already read.
    if (*parts[i] < 0) return TFirebirdVersion{};
    if (end >= aText.size() || aText[end] != '.') break;
    at = end + 1;
  }
  return v;
}

bool IsEngineVersionBelow21(const std::string& aText) {
  const std::string text = Trim(aText);
  if (text.empty()) return true;
  const std::size_t dot = text.find('.');
  // Without a dot, substr takes the whole text, so "2" reads as major 2.
  const int major = NumberOf(text.substr(0, dot));
  if (major < 0) return true;
  if (major > 2) return false;
  if (major < 2) return true;
  if (dot == std::string::npos) return true;
  const std::string rest = text.substr(dot + 1);
  const int minor = NumberOf(rest.substr(0, rest.find('.')));
  // "2.0" gives 0 and "2.x" gives -1, both below; "2.5.9" gives 5 and is not.
  return minor < 1;
}

std::string PortingBackupFileName(const std::string& aDatabase) {
  return FolderOf(aDatabase) + "Bovaris_Firebird2.fbk";
}

std::string PortingSetAsideFileName(const std::string& aDatabase) {
  return FolderOf(aDatabase) + "BOVARIS_PORTARE_" + GetDateStamp() + ".FDB";
}

}  // namespace bovaris
