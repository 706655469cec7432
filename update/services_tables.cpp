/*
 * Gives the services their view of the core command table, and the update engine its small text
 * and file helpers. UseServicesEdition changes process-wide state, while the two
 * GetServicesUserCommand overloads name the edition in the call and so do not depend on that
 * switch. The hash helper holds its file and digest context in unique_ptrs, so both are released
 * when RaiseError throws.
 */
#include "update/services_tables.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/text/core_functions.h"
#include "core/text/json_keys.h"
#include "core/text/norva_tables.h"
#include "core/text/types.h"

namespace bovaris {

void UseServicesEdition() {
  SetJSONKeyEdition(TJSONKeyEdition::Services);
  SetUserCommandEdition(TUserCommandEdition::Services);
}

std::string GetServicesUserCommand(std::uint8_t aId) {
  return GetUserCommand(aId, TUserCommandEdition::Services);
}

std::uint8_t GetServicesUserCommand(std::string_view aName) {
  return GetUserCommand(aName, TUserCommandEdition::Services);
}

std::string GetAppTypeOfName(TApplicationTYPEOF aTypeOf, const std::string& aCurrent) {
  const std::string name = GetAppTypeOfName(static_cast<std::uint8_t>(aTypeOf));
  return name.empty() ? aCurrent : name;
}

void ParseVersionParts(std::string_view aVersion, int& aMajor, int& aMinor, int& aRelease, int& aBuild) {
  // Zeroed before the split, so a text that the split rejects leaves 0 in all four and not the
  // caller's old values.
  aMajor = aMinor = aRelease = aBuild = 0;
  const auto parts = SplitVersionText(aVersion);
  aMajor = parts[0];
  aMinor = parts[1];
  aRelease = parts[2];
  aBuild = parts[3];
}

std::array<int, 4> ParseVersionParts(std::string_view aVersion) { return SplitVersionText(aVersion); }

std::string GetFileSHA256(const std::string& aFileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aFileName, ec)) return {};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(aFileName.c_str(), "rb"), std::fclose);
  if (!file) RaiseError("Cannot read " + aFileName + ": " + std::strerror(errno));
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    RaiseError("SHA-256 is not available");
  std::vector<unsigned char> block(64 * 1024);
  for (;;) {
    const size_t read = std::fread(block.data(), 1, block.size(), file.get());
    if (read > 0) EVP_DigestUpdate(ctx.get(), block.data(), read);
    // fread returns less than a full block only at the end or on an error, and ferror tells the
    // two apart. A file of exactly 65536 bytes takes a second read, which returns 0.
    if (read < block.size()) {
      if (std::ferror(file.get())) RaiseError("Cannot read " + aFileName);
      break;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xA5 becomes "a5", so the 32 bytes of a SHA-256 give 64
    // characters.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

std::string IncludeTrailingSlash(std::string_view aText) {
  std::string text(aText);
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

}  // namespace bovaris
