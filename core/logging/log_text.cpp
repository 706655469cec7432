/*
 * Converts text and dates for the log: UTF-8 to UTF-16 with bad input replaced rather than
 * rejected, and date values to three fixed layouts.
 */
#include "core/logging/log_text.h"

#include <cstdio>

namespace bovaris::logtext {

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    // The default outcome, one replacement character for one byte, covers stray continuation bytes
    // and lead bytes that can never be valid.
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xF4) {
      const std::size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
      std::size_t k = 1;
      // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC. The loop
      // stops before a byte that does not fit, so that byte is decoded afresh.
      for (; k < need && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) v = (v << 6) | (s[i + k] & 0x3F);
      if (k == need) {
        // Rejects values written with more bytes than they need.
        const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
        const bool surrogate = v >= 0xD800 && v <= 0xDFFF;
        if (!overlong && !surrogate && v <= 0x10FFFF) cp = v;
        len = need;
      } else {
        len = k;  // a broken sequence counts as one replacement character
      }
    }
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: 0x1F600 leaves 0xF600, giving D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string DataEventText(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  char buf[40];
  // Zero padding from year down to milliseconds makes text order match time order.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour,
                p.minute, p.second, p.msec);
  return buf;
}

std::string DisplayDateTimeText(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                p.second);
  return buf;
}

std::string DateStamp(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  // Month and day are not padded: 7 March 2024 gives "2024_3_7".
  return std::to_string(p.year) + "_" + std::to_string(p.month) + "_" + std::to_string(p.day);
}

}  // namespace bovaris::logtext
