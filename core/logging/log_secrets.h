// Masking of secret values in command-line arguments before they are logged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bovaris {

inline constexpr const char* kMaskedSecret = "***";

// A setting whose value is secret: its name holds "pass" in any letter case
// (db_pass, api_admin_pass, api_pass_remote_server, na_password, ...).
// Leading "-" and "/" of an option are ignored.
bool IsSecretSettingName(std::string_view name);

// The text to log for args[index]:
// - every argument after one that names a secret ("db_pass", "db_pass=",
//   "db_pass=X", a JSON text with a secret member) is "***", since a value
//   given as several words spreads over them;
// - "name=value" with a secret name gives "name=***";
// - a JSON text ("set_by_json {...}") has the values of its secret members
//   replaced by "***"; a text that looks like JSON and names a secret but does
//   not parse is replaced whole.
std::string MaskSecretArgument(const std::vector<std::string>& args, std::size_t index);

}  // namespace bovaris
