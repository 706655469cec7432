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
// - a word naming a secret, anywhere in the argument, keeps its name and
//   separator and the rest is masked: "name=value" gives "name=***",
//   "name:value" "name:***", "name value" (one argument) "name ***",
//   "set_setting name value" "set_setting name ***";
// - a JSON text ("set_by_json {...}") has the values of its secret members
//   replaced by "***"; a text that looks like JSON and names a secret but does
//   not parse is replaced whole.
std::string MaskSecretArgument(const std::vector<std::string>& args, std::size_t index);

// What an error may echo of a command or setting name it does not know: the
// leading name (up to a blank, "=" or ":"), followed by " ..." when the text
// went on, so no value typed with it is ever shown.
std::string CommandEcho(const std::string& aText);

}  // namespace bovaris
