/*
 * Turns texts, dates and passwords into stored forms and reads them back or checks them. The keyed
 * scramble and the digit coding both work on code points cut to their low byte, so a character
 * above 255 does not come back as it was. CryptString writes through the secret store, while
 * DecryptString also reads the digit coding. Passwords get a salted PBKDF2 verifier, and
 * CheckPasswordVerifier passes a stored value without the verifier prefix to DecryptString.
 */
#include "desktop/shell/startup/scrambler.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <random>
#include <vector>

#include "core/text/core_functions.h"
#include "core/text/secret_store.h"

namespace bovaris {

namespace {

// The program's own keys of CryptText / DeCryptText (nothing reads their output).
constexpr std::uint32_t kStartKey = 0x3A5C71F2u;
constexpr std::uint32_t kMultKey = 0x0000E1D3u;
constexpr std::uint32_t kAddKey = 0x00004F1Bu;

constexpr int kVerifierIterations = 120000;
// Upper limit for the count read from a stored verifier, which bounds the time one check can take.
constexpr int kVerifierMaxIterations = 10000000;
constexpr int kSaltBytes = 16;
// CheckPasswordVerifier requires exactly this length, so changing it makes existing verifiers
// fail; the salt length may change, since a check takes the salt as stored.
constexpr int kHashBytes = 32;

// Code points of a UTF-8 text; a byte that does not start a valid sequence
// stands for itself.
std::vector<std::uint32_t> CodePoints(std::string_view aText) {
  std::vector<std::uint32_t> out;
  out.reserve(aText.size());
  std::size_t i = 0;
  while (i < aText.size()) {
    const auto b = static_cast<unsigned char>(aText[i]);
    int len = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      len = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07u;
    }
    // A length of 0 means the byte cannot start a sequence; a sequence cut off by the end of the
    // text fails here too.
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= aText.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(aText[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Only the first byte is consumed on failure, so reading resumes at the very next one. The
    // bytes C3 A9 give 0xE9, and a lone E9 gives 0xE9 as well.
    if (!ok) {
      out.push_back(b);
      ++i;
    } else {
      out.push_back(cp);
      i += static_cast<std::size_t>(len);
    }
  }
  return out;
}

// The character of an 8-bit code, in UTF-8.
void AppendCode(std::string& aOut, unsigned aCode) {
  if (aCode < 0x80) {
    aOut.push_back(static_cast<char>(aCode));
  } else {
    // Two bytes are enough because callers pass at most 255: 0xE9 becomes C3 A9.
    aOut.push_back(static_cast<char>(0xC0 | (aCode >> 6)));
    aOut.push_back(static_cast<char>(0x80 | (aCode & 0x3F)));
  }
}

int RandomFiller() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 254)(generator);
}

std::string Scramble(std::string_view aText, std::uint32_t aKey, std::uint32_t aMult, std::uint32_t aAdd,
                     bool aEncrypt) {
  std::string out;
  for (const std::uint32_t cp : CodePoints(aText)) {
    const unsigned in = cp & 0xFFu;
    const unsigned res = (in ^ ((aKey >> 8) & 0xFFu)) & 0xFFu;
    AppendCode(out, res);
    // The key advances by the scrambled byte in both directions (res when encrypting, in when
    // decrypting), so both runs pass through the same keys. With key 0x1234, 0x41 becomes 0x41 ^
    // 0x12 = 0x53, and decrypting 0x53 gives 0x41 and the same next key. The arithmetic wraps at
    // 32 bits.
    aKey = (aKey + (aEncrypt ? res : in)) * aMult + aAdd;
  }
  return out;
}

std::string Base64NoBreaks(const unsigned char* aData, std::size_t aSize) {
  std::string text = StreamToBase64(TBytes(aData, aData + aSize));
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

// aOut must have room for kHashBytes; the result is false when OpenSSL reports a failure.
bool Pbkdf2(std::string_view aPassword, const TBytes& aSalt, int aIterations, unsigned char* aOut) {
  return PKCS5_PBKDF2_HMAC(aPassword.data(), static_cast<int>(aPassword.size()), aSalt.data(),
                           static_cast<int>(aSalt.size()), aIterations, EVP_sha256(), kHashBytes, aOut) == 1;
}

}  // namespace

std::string TCrypt32::EnCrypt(std::string_view aText, std::uint32_t aStartKey, std::uint32_t aMultKey,
                              std::uint32_t aAddKey) {
  return Scramble(aText, aStartKey, aMultKey, aAddKey, true);
}

std::string TCrypt32::DeCrypt(std::string_view aText, std::uint32_t aStartKey, std::uint32_t aMultKey,
                              std::uint32_t aAddKey) {
  return Scramble(aText, aStartKey, aMultKey, aAddKey, false);
}

void TCrypt32::CryptText() { fText = EnCrypt(fText, kStartKey, kMultKey, kAddKey); }
void TCrypt32::DeCryptText() { fText = DeCrypt(fText, kStartKey, kMultKey, kAddKey); }

std::string TCrypt32::CripteazaString(std::string_view aText) const {
  std::string_view head = aText;
  std::string_view tail;
  // Everything from the first "//" on is appended unchanged; only the part before it is coded.
  if (const auto pos = aText.find("//"); pos != std::string_view::npos) {
    head = aText.substr(0, pos);
    tail = aText.substr(pos);
  }
  std::string out;
  for (const std::uint32_t cp : CodePoints(head)) {
    // Each character takes six digits, its code and then a random filler: "A" with filler 200
    // becomes "065200".
    out += ZeroPad(3, cp & 0xFFu);
    out += ZeroPad(3, RandomFiller());
  }
  out += tail;
  return out;
}

std::string TCrypt32::DecripteazaString(std::string_view aDigits) const {
  std::string out;
  std::size_t index = 0;
  // Even groups carry characters and odd ones filler, so "065200" gives back "A". Filler is
  // skipped but must still parse as a number, or the whole call throws. A last group shorter than
  // three digits is read as it stands, and empty input gives empty text.
  for (std::size_t i = 0; i < aDigits.size(); i += 3, ++index) {
    const std::string_view group = aDigits.substr(i, 3);
    int code = 0;
    const auto [end, ec] = std::from_chars(group.data(), group.data() + group.size(), code);
    if (ec != std::errc() || end != group.data() + group.size())
      throw EConvertError("'" + std::string(group) + "' is not a valid integer value");
    if (index % 2 == 0) AppendCode(out, static_cast<unsigned>(code) & 0xFFu);
  }
  return out;
}

std::string ZeroPad(int aWidth, std::int64_t aNumber) { return PadWithZeros(aWidth, aNumber); }

std::string CripteazaString(std::string_view aText) { return TCrypt32().CripteazaString(aText); }

std::string DecripteazaString(std::string_view aDigits) { return TCrypt32().DecripteazaString(aDigits); }

std::string CripteazaDate(TDateTime aDate) {
  const TDateTimeParts p = DecodeDateTime(aDate);
  // The date is coded as eight characters, year first: 5 March 2024 is "20240305" before coding.
  return CripteazaString(ZeroPad(4, p.year) + ZeroPad(2, p.month) + ZeroPad(2, p.day));
}

// Returns 0 for whatever cannot be read as a date, so callers get no exception for malformed
// digits; characters after the eighth are ignored.
TDateTime DecripteazaDate(std::string_view aDigits) {
  std::string text;
  try {
    text = DecripteazaString(aDigits);
  } catch (const EConvertError&) {
    return 0;
  }
  if (text.size() < 8) return 0;
  auto number = [&](std::size_t aPos, std::size_t aLen, int& aValue) {
    const auto [end, ec] = std::from_chars(text.data() + aPos, text.data() + aPos + aLen, aValue);
    // The whole field must be digits: in "2024030x" the day stops at the x and is refused.
    return ec == std::errc() && end == text.data() + aPos + aLen;
  };
  int year = 0, month = 0, day = 0;
  if (!number(0, 4, year) || !number(4, 2, month) || !number(6, 2, day)) return 0;
  if (!IsValidDate(year, month, day)) return 0;
  return EncodeDate(year, month, day);
}

std::string CryptString(std::string_view aText) { return ProtectInstallationSecret(aText); }

std::string DecryptString(std::string_view aStored) {
  // The secret store's forms are recognised first; the rest is taken as digit coding, which throws
  // EConvertError on a group that is not a number.
  if (IsInstallationSecret(aStored) || IsProtectedSecret(aStored))
    return UnprotectInstallationSecret(aStored);
  return DecripteazaString(aStored);
}

// The result is the prefix, the iteration count, the salt and the hash, the last three separated
// by "$". A new salt each time makes two verifiers of one password differ, so they must be
// compared through CheckPasswordVerifier and not as strings.
std::string MakePasswordVerifier(std::string_view aPassword) {
  TBytes salt(kSaltBytes);
  unsigned char hash[kHashBytes];
  if (RAND_bytes(salt.data(), kSaltBytes) != 1 || !Pbkdf2(aPassword, salt, kVerifierIterations, hash))
    throw ENorvaError("MakePasswordVerifier->no random bytes");
  return std::string(kPasswordVerifierPrefix) + std::to_string(kVerifierIterations) + "$" +
         Base64NoBreaks(salt.data(), salt.size()) + "$" + Base64NoBreaks(hash, kHashBytes);
}

bool IsPasswordVerifier(std::string_view aStored) { return aStored.starts_with(kPasswordVerifierPrefix); }

bool CheckPasswordVerifier(std::string_view aPassword, std::string_view aStored) {
  if (aStored.empty()) return false;
  // A value without the prefix is decoded and compared as text; a decoding error counts as a wrong
  // password.
  if (!IsPasswordVerifier(aStored)) {
    try {
      return DecryptString(aStored) == aPassword;
    } catch (const std::exception&) {
      return false;
    }
  }
  const std::string_view rest = aStored.substr(kPasswordVerifierPrefix.size());
  const auto d1 = rest.find('$');
  // A missing first "$" carries over into d2, so the one test below covers both separators.
  const auto d2 = d1 == std::string_view::npos ? d1 : rest.find('$', d1 + 1);
  if (d2 == std::string_view::npos) return false;
  int iterations = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + d1, iterations);
  // The count must fill its whole field and lie between 1 and the maximum. The stored count is
  // used, so verifiers made with another kVerifierIterations still check.
  if (ec != std::errc() || end != rest.data() + d1 || iterations < 1 || iterations > kVerifierMaxIterations)
    return false;
  TBytes salt, expected;
  try {
    salt = Base64ToStream(rest.substr(d1 + 1, d2 - d1 - 1));
    expected = Base64ToStream(rest.substr(d2 + 1));
  } catch (const std::exception&) {
    return false;
  }
  // The length test must come before the comparison, which reads kHashBytes bytes from expected.
  if (salt.empty() || expected.size() != static_cast<std::size_t>(kHashBytes)) return false;
  unsigned char hash[kHashBytes];
  if (!Pbkdf2(aPassword, salt, iterations, hash)) return false;
  // CRYPTO_memcmp takes the same time wherever the first difference lies.
  return CRYPTO_memcmp(hash, expected.data(), kHashBytes) == 0;
}

}  // namespace bovaris
