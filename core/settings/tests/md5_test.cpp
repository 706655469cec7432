/*
 * Checks which bytes of a text MD5String feeds to the hash and which digests come out, for
 * MD5String and GetPasswordHash. Inputs are UTF-8, but the bytes selected come from the text's
 * 16-bit units, low byte first, and there are as many bytes as units, so part of a longer text
 * does not reach the digest.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/settings/md5.h"

namespace bovaris {
namespace {

// Encodes one code point as UTF-8, with the branch chosen by its size. U+0151 takes the two-byte
// branch: 0xC0 | 5 gives C5 and 0x80 | 0x11 gives 91.
std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

TEST(MD5String, StoredHashValues) {
  // Expected digests of the selected bytes, computed independently.
  struct Case {
    std::string text;
    const char* hash;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "70350F6027BCE3713F6B76473084309B"},  // bytes 61 00 62
      {"Q", "F09564C9CA56850D4CD6B3319E541AEE"},
      {Utf8(0x0151), "F09564C9CA56850D4CD6B3319E541AEE"},  // same low byte as "Q"
      {std::string(64, 'x'), "661871D0DD51CF8B200937EB65241F18"},
      {"Parola123!", "3B12CAFE78B34F7E4FDE8427FB9EDDBB"},
      {"a" + Utf8(0x1F600) + "b",
       "490B5415F81B6B05E123A640A938B287"},  // a surrogate pair counts as two units
  };
  for (const auto& c : cases) EXPECT_EQ(MD5String(c.text), c.hash) << c.text;
  EXPECT_EQ(GetPasswordHash("Parola123!"), "3B12CAFE78B34F7E4FDE8427FB9EDDBB");
}

TEST(MD5String, HundredCharacterTextSelection) {
  std::string text;
  // Multiples of three become U+0100 + i, whose high byte is 01, so a wrong offset shows up in the
  // message. Character 81 lands at byte 64 + (81 - 64) * 2 = 98.
  for (int i = 0; i < 100; ++i) text += i % 3 ? Utf8(static_cast<char32_t>('a' + i % 26)) : Utf8(0x100 + i);
  const TBytes message = MD5StringMessage(text);
  // Has to stop the test on a wrong size, because the checks below index up to byte 99.
  ASSERT_EQ(message.size(), 100u);
  // First 32 characters' bytes, then the first 36 bytes of characters 64 to 81.
  EXPECT_EQ(message[0], 0x00);  // U+0100
  EXPECT_EQ(message[1], 0x01);
  EXPECT_EQ(message[62], 'f');  // character 31
  EXPECT_EQ(message[64], 'm');  // character 64
  EXPECT_EQ(message[65], 0x00);
  EXPECT_EQ(message[98], 0x51);  // character 81 = U+0151
  EXPECT_EQ(message[99], 0x01);
  EXPECT_EQ(MD5String(text), "1FE64361AD2BDA9B01A0AC99892A4B12");
}

}  // namespace
}  // namespace bovaris
