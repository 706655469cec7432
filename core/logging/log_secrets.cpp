#include "core/logging/log_secrets.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "core/text/types.h"

namespace bovaris {

namespace {

using Json = nlohmann::ordered_json;

bool ContainsPass(std::string_view text) { return LowerCase(text).find("pass") != std::string::npos; }

std::string_view StripOptionPrefix(std::string_view name) {
  while (!name.empty() && (name.front() == '-' || name.front() == '/')) name.remove_prefix(1);
  return name;
}

bool MaskJson(Json& value) {
  bool masked = false;
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (IsSecretSettingName(key)) {
        member = kMaskedSecret;
        masked = true;
      } else {
        masked = MaskJson(member) || masked;
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) masked = MaskJson(element) || masked;
  }
  return masked;
}

// A bare setting name such as "db_pass" or "--db_pass" (no value attached).
bool IsBareSecretName(std::string_view arg) {
  const std::string_view bare = StripOptionPrefix(arg);
  for (char c : bare)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return IsSecretSettingName(bare);
}

// The argument names a secret: a bare secret name, "name=" or "name=value"
// with a secret name, or a JSON text with a secret member (or one that does
// not parse and mentions a password).
bool NamesSecret(const std::string& arg) {
  if (IsBareSecretName(arg)) return true;
  const std::string trimmed = Trim(arg);
  if (!trimmed.empty() && (trimmed.front() == '{' || trimmed.front() == '[')) {
    Json j = Json::parse(trimmed, nullptr, false);
    return j.is_discarded() ? ContainsPass(arg) : MaskJson(j);
  }
  const std::size_t eq = arg.find('=');
  return eq != std::string::npos && IsSecretSettingName(std::string_view(arg).substr(0, eq));
}

}  // namespace

bool IsSecretSettingName(std::string_view name) {
  const std::string trimmed = Trim(name);
  const std::string_view bare = StripOptionPrefix(trimmed);
  return !bare.empty() && ContainsPass(bare);
}

std::string MaskSecretArgument(const std::vector<std::string>& args, std::size_t index) {
  if (index >= args.size()) return {};
  const std::string& arg = args[index];
  // Whatever follows a secret's name may be (part of) its value.
  for (std::size_t i = 1; i < index; ++i)
    if (NamesSecret(args[i])) return kMaskedSecret;
  const std::string trimmed = Trim(arg);
  if (!trimmed.empty() && (trimmed.front() == '{' || trimmed.front() == '[')) {
    Json j = Json::parse(trimmed, nullptr, false);
    if (j.is_discarded()) return ContainsPass(arg) ? kMaskedSecret : arg;
    if (!MaskJson(j)) return arg;
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  const std::size_t eq = arg.find('=');
  if (eq != std::string::npos && IsSecretSettingName(std::string_view(arg).substr(0, eq)))
    return arg.substr(0, eq + 1) + kMaskedSecret;
  return arg;
}

}  // namespace bovaris
