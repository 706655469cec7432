// Password scrambling of the desktop program: the digit form of older stored
// passwords (each character as its code and a random filler, three digits
// each), the protected form written today (the secret store's authenticated
// encryption under the installation key every workstation of the database
// shares), and the salted one-way verifier of
// the program users' login passwords.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/norva_base.h"
#include "core/text/types.h"

namespace bovaris {

class TCrypt32 : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TCrypt32"; }

  // Keyed stream scrambler over the low 8 bits of every character; the
  // result has the same length. DeCrypt undoes EnCrypt with the same keys.
  static std::string EnCrypt(std::string_view aText, std::uint32_t aStartKey, std::uint32_t aMultKey,
                             std::uint32_t aAddKey);
  static std::string DeCrypt(std::string_view aText, std::uint32_t aStartKey, std::uint32_t aMultKey,
                             std::uint32_t aAddKey);

  // EnCrypt / DeCrypt of fText with the program's own three keys.
  void CryptText();
  void DeCryptText();

  // Digit form: see CripteazaString / DecripteazaString.
  std::string CripteazaString(std::string_view aText) const;
  std::string DecripteazaString(std::string_view aDigits) const;

  std::string fText;
};

// The number in decimal, left-padded with "0" to the width.
std::string ZeroPad(int aWidth, std::int64_t aNumber);

// Digit form: every character becomes its low 8 bits as three digits and a
// random filler 0..254 as three digits. With "//" in the text only the part
// before the first "//" is turned into digits; the rest is appended unchanged.
std::string CripteazaString(std::string_view aText);
// Reads groups of three digits and keeps every other character (the fillers
// are dropped). A group that is not a number raises EConvertError.
std::string DecripteazaString(std::string_view aDigits);

// The date as "YYYYMMDD" in digit form, and back (0 when not a valid date).
std::string CripteazaDate(TDateTime aDate);
TDateTime DecripteazaDate(std::string_view aDigits);

// The protected form of a text under the installation key (the secret
// store's "enc:i1:" form); an empty text stays empty.
std::string CryptString(std::string_view aText);
// The text of a stored value in any form: the installation key's form, the
// older form under this workstation's key, else the digit form.
std::string DecryptString(std::string_view aStored);

// ---- Login password verifiers -------------------------------------------------

// Prefix of the salted one-way form.
inline constexpr std::string_view kPasswordVerifierPrefix = "pbkdf2-sha256$";

// A new verifier of the password: "pbkdf2-sha256$<iterations>$<salt>$<hash>",
// salt (16 random bytes) and hash (32 bytes) in Base64.
std::string MakePasswordVerifier(std::string_view aPassword);
// True when the stored verifier is the salted one-way form.
bool IsPasswordVerifier(std::string_view aStored);
// Whether the typed password matches the stored value: a salted verifier is
// recomputed and compared in constant time; a value in one of the older
// reversible forms is decoded and compared. An empty stored value or one that
// cannot be read matches nothing.
bool CheckPasswordVerifier(std::string_view aPassword, std::string_view aStored);

}  // namespace bovaris
