/*
 * Turns a UTF-8 text into the upper-case MD5 string kept as an operator's password hash. The text
 * becomes UTF-16LE, part of those bytes is selected, and OpenSSL digests the selection. No state
 * is kept between calls; the selection has to stay exactly as it is, or hashes already stored stop
 * matching.
 */
#include "core/settings/md5.h"

#include <openssl/evp.h>

#include <memory>

#include "core/logging/log_text.h"

namespace bovaris {

TBytes MD5StringMessage(std::string_view aText) {
  const std::u16string units = logtext::Utf8ToUtf16(aText);
  const std::size_t n = units.size();
  TBytes utf16le;
  utf16le.reserve(2 * n);
  for (char16_t u : units) {
    utf16le.push_back(static_cast<std::uint8_t>(u & 0xFF));
    utf16le.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  TBytes message;
  message.reserve(n);
  const std::size_t runs = n / 64;
  // A run is 128 bytes, of which the first 64 are taken. For 70 units: bytes 0 to 63, then rest =
  // 6 adds bytes 128 to 133, 70 in all.
  for (std::size_t run = 0; run < runs; ++run)
    message.insert(message.end(), utf16le.begin() + run * 128, utf16le.begin() + run * 128 + 64);
  const std::size_t rest = n % 64;
  message.insert(message.end(), utf16le.begin() + runs * 128, utf16le.begin() + runs * 128 + rest);
  return message;
}

std::string MD5Hex(const TBytes& aBytes) {
  // Owned by the pointer, so the context is also freed when RaiseError leaves the function.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), aBytes.data(), aBytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1 || length != 16)
    RaiseError("MD5 digest failed");
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(32);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

std::string MD5String(std::string_view aText) { return MD5Hex(MD5StringMessage(aText)); }

std::string GetPasswordHash(std::string_view aPassword) { return MD5String(aPassword); }

}  // namespace bovaris
