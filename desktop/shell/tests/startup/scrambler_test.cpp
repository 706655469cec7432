// Password scrambling: the digit form, dates, the keyed stream scrambler, the
// protected form and the login password verifiers.
#include <gtest/gtest.h>

#include <set>

#include "core/text/secret_store.h"
#include "desktop/shell/startup/scrambler.h"
#include "desktop/shell/tests/framework_test_support.h"

namespace bovaris::testing {
namespace {

TEST(Scrambler, DigitFormRoundTrips) {
  struct Case {
    std::string text;
    std::string expectedBack;  // what reading the digits gives
  };
  // The digits hold character codes, not UTF-8 bytes. The last case is U+0219, code 537, and 537 -
  // 2 * 256 = 25, which is the 0x19 expected back.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"Parola 123!", "Parola 123!"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // Latin-1 letters keep their codes
      {"\xC8\x99", "\x19"},                        // a code above 255 keeps its low 8 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string digits = CripteazaString(c.text);
    // For the empty text there are no digits at all, and find_first_not_of gives npos for that
    // too.
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(DecripteazaString(digits), c.expectedBack);
  }
}

TEST(Scrambler, DigitFormLayout) {
  const std::string digits = CripteazaString("abc");
  // Each character takes six digits, three for its code and three for a filler, so three
  // characters give 18. The letter a has code 97 and is written as 097; the fillers start at
  // positions 3, 9 and 15.
  ASSERT_EQ(digits.size(), 18u);
  EXPECT_EQ(digits.substr(0, 3), "097");
  EXPECT_EQ(digits.substr(6, 3), "098");
  EXPECT_EQ(digits.substr(12, 3), "099");
  for (std::size_t filler = 3; filler < 18; filler += 6) EXPECT_LE(std::stoi(digits.substr(filler, 3)), 254);
  // Fillers are random: the same text scrambles differently.
  std::set<std::string> forms;
  // The set drops equal forms. Two different ones among the eight are enough, so a chance repeat
  // does not fail the test.
  for (int i = 0; i < 8; ++i) forms.insert(CripteazaString("abcdef"));
  EXPECT_GT(forms.size(), 1u);
  // Everything from the first "//" stays as it is.
  const std::string mixed = CripteazaString("ab//cd//ef");
  // Only "ab" is scrambled, 2 * 6 = 12 digits, and the eight characters of "//cd//ef" follow
  // unchanged.
  EXPECT_EQ(mixed.size(), 12u + 8u);
  EXPECT_EQ(mixed.substr(12), "//cd//ef");
  EXPECT_THROW(DecripteazaString("09x123"), EConvertError);
}

TEST(Scrambler, Dates) {
  struct Case {
    TDateTime date;
    TDateTime expected;
  };
  for (const Case c : {Case{EncodeDate(2024, 3, 15), EncodeDate(2024, 3, 15)},
                       Case{EncodeDate(1999, 12, 31), EncodeDate(1999, 12, 31)}})
    EXPECT_EQ(DecripteazaDate(CripteazaDate(c.date)), c.expected);
  // Unreadable dates give 0, not an exception: the first has eight digits but month 13 and day 45,
  // the second is too short, and the third is not in digit form at all.
  EXPECT_EQ(DecripteazaDate(CripteazaString("20241345")), 0);
  EXPECT_EQ(DecripteazaDate(CripteazaString("2024")), 0);
  EXPECT_EQ(DecripteazaDate("not digits"), 0);
}

TEST(Scrambler, KeyedStreamRoundTrips) {
  // Both directions get the same three keys. The texts cover the empty string and control
  // characters as well as letters.
  for (const std::string& text : {std::string(""), std::string("Bovaris"), std::string("\x01\x7F z")}) {
    const std::string scrambled = TCrypt32::EnCrypt(text, 0x12345678u, 0x0000ABCDu, 0x00001234u);
    EXPECT_EQ(TCrypt32::DeCrypt(scrambled, 0x12345678u, 0x0000ABCDu, 0x00001234u), text);
  }
  // Without keys from the caller the object works with its own. CryptText changes fText in place,
  // and DeCryptText on the same object undoes it.
  TCrypt32 crypt;
  crypt.fText = "Secret";
  crypt.CryptText();
  EXPECT_NE(crypt.fText, "Secret");
  crypt.DeCryptText();
  EXPECT_EQ(crypt.fText, "Secret");
  EXPECT_EQ(ZeroPad(5, 42), "00042");
}

TEST(Scrambler, ProtectedFormAndOlderValues) {
  ShellTestRoot();  // the key file goes to the temporary data root
  const std::string stored = CryptString("parola");
  // A search backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(stored.rfind("enc:i1:", 0), 0u);  // the installation key's form
  EXPECT_EQ(stored.find("parola"), std::string::npos);
  EXPECT_EQ(DecryptString(stored), "parola");
  // DecryptString also has to read values stored in the digit form and those made by ProtectSecret
  // directly.
  EXPECT_EQ(DecryptString(CripteazaString("veche")), "veche");
  EXPECT_EQ(DecryptString(ProtectSecret("sub cheia statiei")), "sub cheia statiei");
  EXPECT_EQ(CryptString(""), "");
}

TEST(Scrambler, PasswordVerifiers) {
  ShellTestRoot();
  const std::string verifier = MakePasswordVerifier("Vaca123");
  EXPECT_TRUE(IsPasswordVerifier(verifier));
  EXPECT_EQ(verifier.find("Vaca123"), std::string::npos);
  EXPECT_NE(MakePasswordVerifier("Vaca123"), verifier);  // a new salt each time
  struct Case {
    const char* what;
    std::string typed;
    std::string stored;
    bool matches;
  };
  const std::string older = CripteazaString("Vechi1");
  // Each stored form has a matching and a failing case where that makes sense. Damaged or foreign
  // values must give false without throwing, and an empty typed password never matches, even when
  // nothing is stored.
  const Case cases[] = {
      {"right password", "Vaca123", verifier, true},
      {"wrong password", "vaca123", verifier, false},
      {"empty typed", "", verifier, false},
      {"older digit form", "Vechi1", older, true},
      {"older digit form, wrong", "Vechi2", older, false},
      {"protected form", "Prot", CryptString("Prot"), true},
      {"nothing stored", "", "", false},
      {"damaged verifier", "Vaca123", verifier.substr(0, verifier.size() - 4), false},
      {"absurd iteration count", "x", "pbkdf2-sha256$999999999$AAAA$AAAA", false},
      {"not a stored form", "abc", "abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPasswordVerifier(c.typed, c.stored), c.matches) << c.what;
}

}  // namespace
}  // namespace bovaris::testing
