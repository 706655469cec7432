/*
 * Implements the base layer for dates, variants, number parsing and text encoding. Dates are
 * doubles counting days from 1899-12-30, and encoding and decoding both pass through a day count
 * based on 1970-01-01. TVariant conversions dispatch on the stored alternative and lean on the
 * parsing and date functions here, so a change to StrToFloatDot or DecodeDateTime also changes
 * what variants accept or print. Case handling covers ASCII letters only, and number parsing
 * ignores the locale. The UTF-16 converters are built on the two code point functions, which
 * replace malformed input with U+FFFD instead of raising.
 */
#include "core/text/types.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bovaris {

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days from 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps it out of the month formula.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to get the floor: year -1
  // belongs to era -1, not 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1, where March is month 0. The 153 / 5 factor reproduces
  // the run of 31 and 30 day months.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves the origin from 0000-03-01 to
  // 1970-01-01. For 2024-03-05 the era is 5 and doe is 8770, so the result is 730485 + 8770 -
  // 719468 = 19787.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil, with the same March-based years and 400-year eras. Day 19787 gives era
// 5, doe 8770, yoe 24 and doy 4, which is 2024-03-05.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days so that dividing by 365 gives the year. The last term matters on the
  // final day of an era: 146096 would otherwise give year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Undoes the shift made for January and February.
  year = static_cast<int>(y + (month <= 2));
}

// 1899-12-30 counted from 1970-01-01.
const long long kDelphiEpochDays = DaysFromCivil(1899, 12, 30);

}  // namespace

bool IsValidDate(int year, int month, int day) {
  // The month must be checked before it is used as an index into kDays.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int max = kDays[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) max = 29;
  return day <= max;
}

// Hour 24 and second 60 are refused, so a valid time is always less than one full day.
bool IsValidTime(int hour, int minute, int second, int msec) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 &&
         msec < 1000;
}

// Gives a whole number, negative before 1899-12-30: 1899-12-29 is -1.
TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) throw EConvertError("Invalid argument to date encode");
  return static_cast<double>(DaysFromCivil(year, month, day) - kDelphiEpochDays);
}

// Gives a fraction from 0 up to but not including 1; 06:00 is 21600000 / 86400000 = 0.25.
TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (!IsValidTime(hour, minute, second, msec)) throw EConvertError("Invalid argument to time encode");
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  const TDateTime d = EncodeDate(year, month, day);
  const TDateTime t = EncodeTime(hour, minute, second, msec);
  // On negative dates the time extends the magnitude, so that the whole part still names the day:
  // 1899-12-29 06:00 is -1 - 0.25 = -1.25. DecodeDateTime relies on this layout.
  return d >= 0 ? d + t : d - t;
}

bool TryEncodeDateTime(const TDateTimeParts& p, TDateTime& result) {
  // Validating first means the encoder below cannot raise, and result stays unchanged when false
  // is returned.
  if (!IsValidDate(p.year, p.month, p.day) || !IsValidTime(p.hour, p.minute, p.second, p.msec)) return false;
  result = EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
  return true;
}

// Splits the magnitude into days and milliseconds and puts the sign back on the days only, so
// -1.25 becomes day -1 at 06:00. Rounding can carry into the next day: less than half a
// millisecond before midnight decodes as 00:00.
TDateTimeParts DecodeDateTime(TDateTime value) {
  TDateTimeParts p;
  // Round to the millisecond so that 0.5 days is exactly noon.
  long long totalMs = std::llround(std::fabs(value) * kMsPerDay);
  long long days = totalMs / 86400000LL;
  long long ms = totalMs % 86400000LL;
  if (value < 0) days = -days;
  CivilFromDays(days + kDelphiEpochDays, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000LL);
  p.minute = static_cast<int>(ms / 60000LL % 60);
  p.second = static_cast<int>(ms / 1000LL % 60);
  p.msec = static_cast<int>(ms % 1000);
  return p;
}

// Local time. Seconds and milliseconds come from one clock reading, since two readings could fall
// on either side of a second boundary.
TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&t, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, static_cast<int>(ms));
}

TDateTime Today() { return DateOf(Now()); }

// Truncation, not floor, matches the layout of negative dates: -1.25 belongs to day -1, while
// floor would give -2.
TDateTime DateOf(TDateTime value) { return std::trunc(value); }

int DayOfWeekMonday1(TDateTime value) {
  // 1899-12-30 was a Saturday.
  long long d = static_cast<long long>(std::floor(value));
  // Adding 7 keeps the remainder of a negative day from going below 0, and 5 is Saturday counted
  // from Monday. Serial 45356 (2024-03-05) leaves 3, and (3 + 12) % 7 = 1 is a Tuesday, returned
  // as 2.
  int dow = static_cast<int>(((d % 7) + 7 + 5) % 7);  // 0 = Monday
  return dow + 1;
}

void RaiseError(const std::string& message) { throw ENorvaError(message); }

void RaiseBusinessError(const std::string& message) { throw eNorvaBusinessException(message); }

// The placeholder letter selects no conversion, because arguments are already text. Inserted text
// is not scanned again, so a "%s" inside an argument stays as it is, and surplus arguments are
// ignored.
std::string FormatMsg(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char k = pattern[i + 1];
      if (k == '%') {
        out += '%';
        ++i;
        continue;
      }
      // With no argument left, the test fails and the percent sign is copied below as ordinary
      // text, followed by its letter on the next pass.
      if ((k == 's' || k == 'S' || k == 'd' || k == 'D') && arg != args.end()) {
        out += *arg++;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

bool TVariant::AsBoolean() const {
  struct V {
    bool operator()(const Null&) const { return false; }
    bool operator()(bool b) const { return b; }
    bool operator()(std::int64_t i) const { return i != 0; }
    bool operator()(double d) const { return d != 0; }
    // Text other than "true", "false" or empty must be a number: "2" is true, "0" is false and
    // "abc" raises.
    bool operator()(const std::string& s) const {
      if (SameText(s, "true")) return true;
      if (SameText(s, "false") || s.empty()) return false;
      return StrToFloatDot(s) != 0;
    }
    bool operator()(const Date& d) const { return d.value != 0; }
    bool operator()(const TBytes&) const {
      throw EConvertError("Could not convert variant of type (Array Byte) into type (Boolean)");
    }
    bool operator()(const Array&) const {
      throw EConvertError("Could not convert variant of type (Array) into type (Boolean)");
    }
  };
  return std::visit(V{}, fValue);
}

std::int64_t TVariant::AsInt64() const {
  struct V {
    std::int64_t operator()(const Null&) const { return 0; }
    std::int64_t operator()(bool b) const { return b ? 1 : 0; }
    std::int64_t operator()(std::int64_t i) const { return i; }
    std::int64_t operator()(double d) const { return std::llround(d); }
    std::int64_t operator()(const std::string& s) const {
      // Integers are parsed first because a double cannot hold every value above 2^53. Text such
      // as "2.5" takes the second route and rounds half away from zero, to 3.
      std::int64_t r;
      if (TryStrToInt64(s, r)) return r;
      return std::llround(StrToFloatDot(s));
    }
    std::int64_t operator()(const Date& d) const { return std::llround(d.value); }
    std::int64_t operator()(const TBytes&) const {
      throw EConvertError("Could not convert variant of type (Array Byte) into type (Int64)");
    }
    std::int64_t operator()(const Array&) const {
      throw EConvertError("Could not convert variant of type (Array) into type (Int64)");
    }
  };
  return std::visit(V{}, fValue);
}

int TVariant::AsInteger() const { return static_cast<int>(AsInt64()); }

double TVariant::AsFloat() const {
  struct V {
    double operator()(const Null&) const { return 0; }
    double operator()(bool b) const { return b ? 1 : 0; }
    double operator()(std::int64_t i) const { return static_cast<double>(i); }
    double operator()(double d) const { return d; }
    double operator()(const std::string& s) const { return StrToFloatDot(Trim(s)); }
    double operator()(const Date& d) const { return d.value; }
    double operator()(const TBytes&) const {
      throw EConvertError("Could not convert variant of type (Array Byte) into type (Double)");
    }
    double operator()(const Array&) const {
      throw EConvertError("Could not convert variant of type (Array) into type (Double)");
    }
  };
  return std::visit(V{}, fValue);
}

TDateTime TVariant::AsDateTime() const {
  if (IsString()) {
    // "yyyy-mm-dd[ hh:nn:ss]" or "dd.mm.yyyy[ hh:nn:ss]"
    const std::string s = Trim(std::get<std::string>(fValue));
    // Blank text gives serial 0, the same as a null variant.
    if (s.empty()) return 0;
    TDateTimeParts p;
    int n = 0;
    // %n stores how many characters the date took and is not counted in the 3. If the first
    // pattern fails after reading a number, the second one overwrites all three fields.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &p.year, &p.month, &p.day, &n) == 3 ||
        std::sscanf(s.c_str(), "%2d.%2d.%4d%n", &p.day, &p.month, &p.year, &n) == 3) {
      // The time is optional, and fields that are not found keep their initial values.
      std::sscanf(s.c_str() + n, " %2d:%2d:%2d", &p.hour, &p.minute, &p.second);
      TDateTime r;
      // A well-formed but impossible date, such as 2024-02-30, is refused here and reaches the
      // throw below.
      if (TryEncodeDateTime(p, r)) return r;
    }
    throw EConvertError("Could not convert variant of type (String) into type (Date)");
  }
  return AsFloat();
}

std::string TVariant::AsString() const {
  struct V {
    std::string operator()(const Null&) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return FloatToStrDot(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Date& d) const {
      const auto p = DecodeDateTime(d.value);
      char buf[32];
      // Midnight prints as a date alone, and milliseconds are dropped. AsDateTime reads back both
      // forms.
      if (p.hour == 0 && p.minute == 0 && p.second == 0)
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
      else
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                      p.minute, p.second);
      return buf;
    }
    // Bytes are copied as they are, without any check that they form valid UTF-8.
    std::string operator()(const TBytes& b) const { return std::string(b.begin(), b.end()); }
    std::string operator()(const Array&) const {
      throw EConvertError("Could not convert variant of type (Array) into type (String)");
    }
  };
  return std::visit(V{}, fValue);
}

// Values other than null and bytes go through their text form, so the integer 12 gives the two
// characters "1" and "2", not a binary number. Arrays raise in AsString.
TBytes TVariant::AsBytes() const {
  if (IsNull()) return {};
  if (IsBytes()) return std::get<TBytes>(fValue);
  const std::string s = AsString();
  return TBytes(s.begin(), s.end());
}

// The reference points into this variant, so it must not be used after the variant is reassigned
// or destroyed.
const TVariant::Array& TVariant::AsArray() const {
  if (!IsArray()) throw EConvertError("Variant is not an array");
  return std::get<Array>(fValue);
}

// Removes control characters as well as spaces. The unsigned comparison keeps UTF-8 bytes from
// 0x80 up, which would be negative, and so trimmed, where char is signed.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Bytes outside a to z pass unchanged, so multi-byte UTF-8 characters stay intact and the length
// stays the same.
std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Folds only ASCII letters, so accented letters that differ in case count as different.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string FloatToStrDot(double value) {
  char buf[64];
  // Writes the shortest text that reads back as the same double, with a dot in every locale. No
  // terminating zero is written, so the length comes from res.ptr.
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

double StrToFloatDot(std::string_view text) {
  const std::string s = Trim(text);
  double v = 0;
  const char* b = s.data();
  // std::from_chars does not accept a leading plus sign, so it is stepped over.
  if (!s.empty() && s[0] == '+') ++b;
  auto res = std::from_chars(b, s.data() + s.size(), v);
  // Parsing must reach the end of the text; otherwise "2.5x" would pass as 2.5. Out-of-range
  // values raise as well.
  if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size())
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return v;
}

// Use result only when true is returned: "12x" stores 12 and still returns false.
bool TryStrToInt64(std::string_view text, std::int64_t& result) {
  const std::string s = Trim(text);
  const char* b = s.data();
  if (!s.empty() && s[0] == '+') ++b;
  auto res = std::from_chars(b, s.data() + s.size(), result);
  return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t r;
  if (!TryStrToInt64(text, r))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return r;
}

// Decodes one character and moves pos past it. The caller must ensure pos < text.size(). Malformed
// input moves pos by one byte, so loops always progress and decoding resumes at the very next
// byte.
char32_t NextUtf8CodePoint(std::string_view text, size_t& pos) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms; lead bytes above 0xF4
  // would exceed U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + len > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    // Each continuation byte adds six bits: C4 83 gives (0x04 << 6) | 0x03 = U+0103.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses values written with more bytes than needed, such as E0 80 80 for 0, and surrogates,
  // which are not characters in UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += len;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Substituting here keeps the appended bytes valid UTF-8 whatever value is passed in.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: a sequence never gives more UTF-16 units than it has bytes.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = NextUtf8CodePoint(text, pos);
    if (cp >= 0x10000) {
      // Values above U+FFFF are split into ten high and ten low bits: U+1F600 leaves 0xF600, which
      // gives D83D and DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate is joined only with a low one right after it, and the bounds test comes
    // before the next unit is read.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

}  // namespace bovaris
