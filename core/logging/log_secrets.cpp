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

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The name part of a word: up to its first "=" or ":".
std::size_t NameEnd(std::string_view word) {
  const std::size_t end = word.find_first_of("=:");
  return end == std::string_view::npos ? word.size() : end;
}

// The argument word by word: each word that names a secret (alone, or
// followed by "=" or ":" and maybe its value) keeps its name and separator,
// and everything after them is masked. Sets aNamesSecret when one was found.
std::string MaskWords(const std::string& arg, bool& aNamesSecret) {
  aNamesSecret = false;
  std::string out;
  std::size_t i = 0;
  while (i < arg.size()) {
    if (IsBlank(arg[i])) {
      out += arg[i++];
      continue;
    }
    std::size_t end = i;
    while (end < arg.size() && !IsBlank(arg[end])) ++end;
    const std::string_view word = std::string_view(arg).substr(i, end - i);
    const std::size_t nameEnd = NameEnd(word);
    if (IsSecretSettingName(word.substr(0, nameEnd))) {
      aNamesSecret = true;
      out += word.substr(0, std::min(nameEnd + 1, word.size()));
      // The value after the separator, or the words after the name.
      if (nameEnd < word.size())
        out += kMaskedSecret;
      else if (arg.find_first_not_of(" \t\r\n\f\v", end) != std::string::npos)
        out += std::string(" ") + kMaskedSecret;
      return out;
    }
    out += word;
    i = end;
  }
  return out;
}

// The argument names a secret: a secret name alone or followed by a blank,
// "=" or ":" (also inside a text of several words), or a JSON text with a
// secret member (or one that does not parse and mentions a password).
bool NamesSecret(const std::string& arg) {
  if (IsBareSecretName(arg)) return true;
  const std::string trimmed = Trim(arg);
  if (!trimmed.empty() && (trimmed.front() == '{' || trimmed.front() == '[')) {
    Json j = Json::parse(trimmed, nullptr, false);
    return j.is_discarded() ? ContainsPass(arg) : MaskJson(j);
  }
  bool names = false;
  MaskWords(arg, names);
  return names;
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
  bool names = false;
  return MaskWords(arg, names);
}

std::string CommandEcho(const std::string& aText) {
  const std::string trimmed = Trim(aText);
  std::size_t end = 0;
  while (end < trimmed.size() && !IsBlank(trimmed[end]) && trimmed[end] != '=' && trimmed[end] != ':') ++end;
  return end < trimmed.size() ? trimmed.substr(0, end) + " ..." : trimmed;
}

}  // namespace bovaris
