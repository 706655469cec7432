/*
 * Converts values to the text forms that programs exchange and back, and also makes random keys,
 * looks up embedded versions and replaces whole files. The unnamed namespace holds the shared
 * rules: strict integer parsing, splitting, clipped copying and decimal formatting are defined
 * there once, and many public functions only add a pattern, a range check or an error text. Saving
 * Base64 chains three public steps: decode, make the folder, write through a temporary file.
 * Random text and keys draw on one entropy routine. The only state kept between calls is the trace
 * sink, guarded by its mutex.
 */
#include "core/text/core_functions.h"
#include "core/text/data_root.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

namespace bovaris {

namespace fs = std::filesystem;

namespace {

// ---- Random numbers from the system's entropy source -----------------------

void FillRandom(void* buffer, size_t size) {
  auto* p = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on from the bytes already filled. Any other error hands the remainder to the fallback, which
  // completes the buffer and so ends the loop.
  while (done < size) {
    const ssize_t n = getrandom(p + done, size - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      std::random_device device;  // getrandom unavailable: the library's own entropy source
      for (; done < size; ++done) p[done] = static_cast<unsigned char>(device());
    }
  }
}

// Uniform in [0, bound).
std::uint32_t RandomBelow(std::uint32_t bound) {
  // The largest multiple of bound that fits; draws at or above it are thrown away, because a plain
  // remainder would favour small results. For bound 99999 the limit is 4294957050, so the top
  // 10246 values are redrawn. The bound must not be 0.
  const std::uint32_t limit =
      std::numeric_limits<std::uint32_t>::max() - std::numeric_limits<std::uint32_t>::max() % bound;
  for (;;) {
    std::uint32_t v;
    FillRandom(&v, sizeof v);
    if (v < limit) return v % bound;
  }
}

// Blank means empty or made only of characters up to the space, control characters included. The
// unsigned cast keeps UTF-8 bytes of 0x80 and above from counting as blank.
bool IsBlank(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

// A blank first text yields the second alone, even with force. Force matters only when the second
// is blank: "a", "" and ", " then give "a, " instead of "a".
std::string Concat(std::string_view first, std::string_view second, bool force, std::string_view separator) {
  if (IsBlank(first)) return std::string(second);
  std::string r(first);
  if (!IsBlank(second) || force) {
    r += separator;
    r += second;
  }
  return r;
}

// Patterns with fewer than six placeholders are fine, since surplus arguments are ignored; a
// result longer than 95 characters would be cut.
std::string Format2(const char* fmt, int a, int b, int c, int d = 0, int e = 0, int f = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
  return buf;
}

// An integer made only of an optional "-" and digits (no blanks).
bool ParseStrictInt(std::string_view s, int& result) {
  if (s.empty()) return false;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), result);
  // The whole text must be consumed, so "12a" fails. The result may already hold 12 by then, so
  // callers may read it only after a true return.
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// 1-based Copy of a text, clipped to its length.
std::string_view CopyText(std::string_view s, size_t index, size_t count) {
  // The range check comes first because substr throws for a start beyond the end; a count that
  // reaches too far is simply clipped.
  if (index < 1 || index > s.size()) return {};
  return s.substr(index - 1, count);
}

// Gives one part more than there are separators, so an empty text yields one empty part and
// adjacent separators yield empty parts between them. The parts point into the given text, which
// must outlive them. The separator must not be empty, or the search would never advance.
std::vector<std::string_view> SplitText(std::string_view s, std::string_view separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + separator.size();
  }
}

// Fixed notation with at most maxDecimals decimals, rounded half away from
// zero on the shortest decimal form of the value; trailing zeros dropped.
std::string FormatFixedTrimmed(double value, int maxDecimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (maxDecimals < 0) maxDecimals = 0;
  if (value == 0) return "0";
  char buf[64];
  // Without a precision argument to_chars writes the shortest digits that read back as the same
  // double. Rounding then works on those decimal digits instead of the binary value: 2.675 to two
  // decimals gives 2.68, although the stored double lies slightly below 2.675.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(0, e))
    if (c != '.') digits += c;
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  // Places the point within the bare digit string. 1.2e-04 has digits "12" and pointPos -3, so the
  // fraction becomes "00012"; 1e+20 has pointPos 21 and gets 20 zeros appended to its integer
  // part.
  const int pointPos = exponent + 1;  // digits before the decimal point
  std::string intPart, frac;
  const int len = static_cast<int>(digits.size());
  if (pointPos <= 0) {
    intPart = "0";
    frac = std::string(static_cast<size_t>(-pointPos), '0') + digits;
  } else if (pointPos >= len) {
    intPart = digits + std::string(static_cast<size_t>(pointPos - len), '0');
  } else {
    intPart = digits.substr(0, static_cast<size_t>(pointPos));
    frac = digits.substr(static_cast<size_t>(pointPos));
  }
  if (static_cast<int>(frac.size()) > maxDecimals) {
    const bool up = frac[static_cast<size_t>(maxDecimals)] >= '5';
    frac.resize(static_cast<size_t>(maxDecimals));
    // The carry runs leftwards through the fraction and then the integer part. For 9.996 at two
    // decimals, "99" turns to "00", "9" to "0", and the carry still left puts a "1" in front,
    // giving "10" once the zeros are dropped.
    if (up) {
      bool carry = true;
      for (size_t i = frac.size(); carry && i-- > 0;) {
        if (frac[i] == '9') {
          frac[i] = '0';
        } else {
          ++frac[i];
          carry = false;
        }
      }
      for (size_t i = intPart.size(); carry && i-- > 0;) {
        if (intPart[i] == '9') {
          intPart[i] = '0';
        } else {
          ++intPart[i];
          carry = false;
        }
      }
      if (carry) intPart.insert(intPart.begin(), '1');
    }
  }
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out;
  // The sign is decided after rounding, so -0.001 at two decimals prints "0" and not "-0".
  if (value < 0 && (intPart != "0" || !frac.empty())) out += '-';
  out += intPart;
  if (!frac.empty()) {
    out += '.';
    out += frac;
  }
  return out;
}

// The parts of a date-time of the years 1 to 9999; EConvertError outside them.
TDateTimeParts DecodeValid(TDateTime value) {
  const auto fail = [&] {
    throw EConvertError(FormatMsg("%s is not a valid date and time", {FloatToStrDot(value)}));
  };
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  // This runs before decoding, and the year is checked again on the decoded parts.
  if (!(value > -693594.0 && value < 2958466.0)) fail();
  const TDateTimeParts p = DecodeDateTime(value);
  if (p.year < 1 || p.year > 9999) fail();
  return p;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::mutex gTraceMutex;
TTraceSink gTraceSink;

}  // namespace

// ---- Record keys and random names ------------------------------------------

std::string GetNewIDGLOBAL() {
  // The clock is read once, so the date and the time in the key belong to the same instant.
  const TDateTimeParts p = DecodeDateTime(Now());
  const std::uint32_t r1 = RandomBelow(99999);
  const std::uint32_t r2 = RandomBelow(99999);
  return Format2("%04d.%02d.%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second) + "." +
         std::to_string(r1) + "_" + std::to_string(r2);
}

std::string GetRandomAlphaNumeric(int aCount) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string r;
  if (aCount <= 0) return r;
  r.reserve(static_cast<size_t>(aCount));
  unsigned char pool[64];
  // Each pass draws 64 bytes at a time and skips about one in 32 of them, so a further pass
  // follows whenever the text is still short. A count of 0 or less has already returned an empty
  // text.
  while (static_cast<int>(r.size()) < aCount) {
    FillRandom(pool, sizeof pool);
    for (const unsigned char b : pool) {
      if (b >= 248) continue;  // 248 = 4 * 62: keeps the draw uniform
      r += kAlphabet[b % 62];
      if (static_cast<int>(r.size()) == aCount) break;
    }
  }
  return r;
}

std::string GetRandomName() {
  std::string r = GetRandomAlphaNumeric(20);
  std::erase_if(r,
                [](char c) { return c == '\r' || c == '\n' || std::ispunct(static_cast<unsigned char>(c)); });
  return r;
}

std::string GetUniqueName(std::string_view aPrefix) { return std::string(aPrefix) + "_" + GetRandomName(); }

// ---- Folders and files -----------------------------------------------------

std::string GetDataRootFolder() { return ResolveDataRootFolder(); }

void ForceFileFolder(std::string_view aFileName) {
  const fs::path folder = fs::path(aFileName).parent_path();
  // A bare file name has no folder part, so there is nothing to create.
  if (folder.empty()) return;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return;
  fs::create_directories(folder, ec);
  if (ec) RaiseError(FormatMsg("Cannot create folder \"%s\": %s", {folder.string(), ec.message()}));
}

std::string StreamToBase64(const TBytes& aStream) {
  std::string out;
  // Four characters for each started group of three bytes, plus two for each full line of 57
  // bytes; this is never less than the final length.
  out.reserve((aStream.size() + 2) / 3 * 4 + aStream.size() / 57 * 2);
  size_t lineLength = 0;
  const auto put = [&](char c) {
    // The break is written only when another character follows, so the text never ends in CR LF:
    // 57 bytes give exactly 76 characters and no break, while 58 bytes add a break and four more.
    if (lineLength == 76) {
      out += "\r\n";
      lineLength = 0;
    }
    out += c;
    ++lineLength;
  };
  size_t i = 0;
  for (; i + 2 < aStream.size(); i += 3) {
    const std::uint32_t v = (aStream[i] << 16) | (aStream[i + 1] << 8) | aStream[i + 2];
    put(kBase64Alphabet[(v >> 18) & 63]);
    put(kBase64Alphabet[(v >> 12) & 63]);
    put(kBase64Alphabet[(v >> 6) & 63]);
    put(kBase64Alphabet[v & 63]);
  }
  if (const size_t rest = aStream.size() - i; rest > 0) {
    // One or two bytes are left over; the missing ones count as zero bits and their characters
    // become "=". The single byte 0x4D gives "TQ==".
    const std::uint32_t v = (aStream[i] << 16) | (rest == 2 ? aStream[i + 1] << 8 : 0);
    put(kBase64Alphabet[(v >> 18) & 63]);
    put(kBase64Alphabet[(v >> 12) & 63]);
    put(rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  return out;
}

TBytes Base64ToStream(std::string_view aText) {
  const auto invalid = [] { RaiseError("Invalid Base64 text"); };
  TBytes out;
  out.reserve(aText.size() / 4 * 3);
  std::uint32_t acc = 0;
  int bits = 0;
  int padding = 0;
  size_t symbols = 0;
  for (const char c : aText) {
    if (c == '\r' || c == '\n') continue;
    int v = 0;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    } else {
      invalid();
    }
    if (padding > 0) invalid();  // data after padding
    ++symbols;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // At most 6 bits wait between characters, so each new character completes at most one byte.
    // Older bits shifted out of the accumulator have already been written.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Padding is optional, but if present it must complete a group of four: "TQ" and "TQ==" both
  // decode to one byte, "TQ=" is refused. One lone symbol in the last group holds only 6 bits and
  // cannot form a byte.
  if (padding > 2 || (padding > 0 && symbols % 4 != 0) || symbols % 4 == 1) invalid();
  return out;
}

void WriteFileAtomically(const std::string& aFileName, std::string_view aBytes) {
  struct stat existing {};
  const bool exists = ::stat(aFileName.c_str(), &existing) == 0;
  // The temporary file sits in the target's folder because rename cannot cross file systems.
  // O_EXCL below makes a name that already exists an error instead of overwriting that file.
  const std::string temp = aFileName + "." + GetRandomAlphaNumeric(8) + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) RaiseError(FormatMsg("Cannot create file \"%s\". %s", {aFileName, std::strerror(errno)}));
  const auto fail = [&](const char* pattern) {
    // The reason is saved first, since close and unlink may change errno.
    const std::string reason = std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    RaiseError(FormatMsg(pattern, {aFileName, reason}));
  };
  // A replaced file keeps its permissions (a settings file may be private).
  if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) fail("Cannot create file \"%s\". %s");
  size_t done = 0;
  // write may accept only part of the data, so the loop continues after the bytes taken. An
  // interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
  // spinning.
  while (done < aBytes.size()) {
    const ssize_t n = ::write(fd, aBytes.data() + done, aBytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("Cannot write file \"%s\". %s");
    done += static_cast<size_t>(n);
  }
  // The contents are flushed to the device before the rename, so that the target name is not
  // switched to data that is still unwritten.
  if (::fsync(fd) != 0) fail("Cannot write file \"%s\". %s");
  // The descriptor must not be closed a second time, so a failure here is handled without the fail
  // helper.
  if (::close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    RaiseError(FormatMsg("Cannot write file \"%s\". %s", {aFileName, reason}));
  }
  if (::rename(temp.c_str(), aFileName.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    RaiseError(FormatMsg("Cannot create file \"%s\". %s", {aFileName, reason}));
  }
}

bool SaveBase64ToFile(std::string_view aText, const std::string& aFileName) {
  try {
    // Decoding comes before any change on disk, so a bad text does not create the folder either.
    const TBytes data = Base64ToStream(aText);
    ForceFileFolder(aFileName);
    WriteFileAtomically(aFileName, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return true;
  } catch (const std::exception& e) {
    RaiseError(e.what());
  }
}

// ---- Versions --------------------------------------------------------------

TFileVersionParts GetFileVersionParts(const std::string& aFileName) {
  static constexpr std::string_view kMarker = "BOVARIS-FILE-VERSION:";
  static constexpr size_t kMaxVersionText = 24;  // "65535.65535.65535.65535"
  std::ifstream in(aFileName, std::ios::binary);
  if (!in) return {};
  std::string window;
  std::vector<char> chunk(1 << 20);
  bool more = true;
  while (more) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    window.append(chunk.data(), static_cast<size_t>(in.gcount()));
    more = static_cast<bool>(in);
    // The tail kept for the next read is as long as the marker, so a marker cut by the 1 MiB read
    // boundary is found whole in the next pass.
    size_t keepFrom = window.size() > kMarker.size() ? window.size() - kMarker.size() : 0;
    for (size_t at = window.find(kMarker); at != std::string::npos; at = window.find(kMarker, at + 1)) {
      const size_t start = at + kMarker.size();
      const size_t end = window.find('\0', start);
      if (end == std::string::npos && more && window.size() - start <= kMaxVersionText) {
        keepFrom = at;  // the version text may continue in the next read
        break;
      }
      // The marker text of this very search (and anything else that is not
      // "a.b.c.d" closed by a NUL) is skipped.
      if (end == std::string::npos || end - start > kMaxVersionText) continue;
      const auto split = SplitText(std::string_view(window).substr(start, end - start), ".");
      int v[4];
      bool ok = split.size() == 4;
      for (size_t i = 0; ok && i < 4; ++i) ok = ParseStrictInt(split[i], v[i]) && v[i] >= 0 && v[i] <= 65535;
      // The first well-formed version in the file wins; four numbers from 0 to 65535 are required.
      if (ok) return {v[0], v[1], v[2], v[3]};
    }
    window.erase(0, keepFrom);
  }
  return {};
}

std::string GetFileVersionString(const std::string& aFileName) {
  const TFileVersionParts v = GetFileVersionParts(aFileName);
  return Format2("%d.%d.%d.%d", v.major, v.minor, v.release, v.build);
}

std::string GetAppVersion(const std::string& aFileName) { return GetFileVersionString(aFileName); }

std::int64_t VersionToInt64(std::string_view aVersion) {
  const auto parts = SplitText(aVersion, ".");
  const auto fail = [&] { throw EConvertError(FormatMsg("Invalid version. (%s)", {std::string(aVersion)})); };
  if (parts.size() != 4) fail();
  std::int64_t result = 0;
  for (const auto part : parts) {
    int v = 0;
    if (part.size() > 4 || part.empty() || part[0] == '-' || !ParseStrictInt(part, v)) fail();
    result = result * 10000 + v;
  }
  return result;
}

bool IsVersionGreater(std::string_view aVersionA, std::string_view aVersionB) {
  return VersionToInt64(aVersionA) > VersionToInt64(aVersionB);
}

std::array<int, 4> SplitVersionText(std::string_view aVersion) {
  const auto parts = SplitText(aVersion, ".");
  if (parts.size() != 4) RaiseError(FormatMsg("Invalid version. (%s)", {std::string(aVersion)}));
  std::array<int, 4> result{};
  for (size_t i = 0; i < 4; ++i) {
    std::int64_t v;
    // A number too large for int also reads 0, as it would not survive the cast.
    result[i] = TryStrToInt64(parts[i], v) && v >= std::numeric_limits<int>::min() &&
                        v <= std::numeric_limits<int>::max()
                    ? static_cast<int>(v)
                    : 0;
  }
  return result;
}

// ---- Text and numbers ------------------------------------------------------

std::string ConcatWithSpace(std::string_view aFirst, std::string_view aSecond, bool aForce) {
  return Concat(aFirst, aSecond, aForce, " ");
}

std::string ConcatWithComma(std::string_view aFirst, std::string_view aSecond, bool aForce) {
  return Concat(aFirst, aSecond, aForce, ", ");
}

std::string ConcatWithNewLine(std::string_view aFirst, std::string_view aSecond, bool aForce) {
  return Concat(aFirst, aSecond, aForce, "\r\n");
}

std::string PadWithZeros(int aWidth, std::int64_t aValue) {
  std::string digits = std::to_string(aValue);
  const bool negative = aValue < 0;
  // The sign is taken off the text, not the value, because the smallest 64-bit integer has no
  // positive counterpart. Width 5 and -42 give "-0042": the sign uses up one of the five
  // characters.
  if (negative) digits.erase(0, 1);
  const int width = aWidth - (negative ? 1 : 0);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

std::string FormatFloatDecimals(int aDecimals, double aValue) {
  return FormatFixedTrimmed(aValue, aDecimals);
}

std::int64_t RoundHalfAwayFromZero(double aValue) {
  // The limit lies just under 2^63, which keeps the final cast defined; NaN and infinities are
  // refused as well.
  if (!std::isfinite(aValue) || std::fabs(aValue) >= 9.2e18)
    throw EConvertError(FormatMsg("%s is out of the integer range", {FloatToStrDot(aValue)}));
  // Rounding to five decimals first lifts values just short of a half: 2.499999 becomes 2.5 and
  // then 3, whereas 2.499994 becomes 2.49999 and then 2.
  const double scaled = aValue * 1e5;
  const double rounded5 = (aValue >= 0 ? std::floor(scaled + 0.5) : std::nearbyint(scaled)) / 1e5;
  double intPart = std::trunc(rounded5);
  if (std::fabs(rounded5 - intPart) >= 0.49999999999) intPart += rounded5 < 0 ? -1 : 1;
  return static_cast<std::int64_t>(intPart);
}

double RoundToDecimals(int aDecimals, double aValue) {
  const double factor = std::pow(10.0, aDecimals);
  // The scaled value, not just the input, must fit the 64-bit range. 1.005 times 100 falls a hair
  // under 100.5, but the five-decimal step restores it, so the result is 1.01.
  return static_cast<double>(RoundHalfAwayFromZero(aValue * factor)) / factor;
}

std::int64_t GetTextCharSum(std::string_view aText) {
  std::int64_t sum = 0;
  // A character outside the basic plane adds both of its surrogate units. "AB" gives 65 + 66 =
  // 131.
  for (const char16_t unit : Utf8ToUtf16(aText)) sum += unit;
  return sum;
}

// Sums character codes, not digit values: 12 gives 49 + 50 = 99, and a minus sign adds 45.
std::int64_t GetIntegerCharSum(std::int64_t aValue) { return GetTextCharSum(std::to_string(aValue)); }

// ---- Dates -----------------------------------------------------------------

TDateTime GetUnixEpochDate() { return EncodeDate(1970, 1, 1); }

std::string GetDateTimeStamp() {
  const TDateTimeParts p = DecodeDateTime(Now());
  return Format2("%d_%d_%d_%d_%d_%d", p.year, p.month, p.day, p.hour, p.minute, p.second);
}

std::string GetDateStamp() {
  const TDateTimeParts p = DecodeDateTime(Today());
  return Format2("%d_%d_%d", p.year, p.month, p.day);
}

std::string DateToStrISO(TDateTime aDate) {
  const TDateTimeParts p = DecodeValid(aDate);
  return Format2("%04d-%02d-%02d", p.year, p.month, p.day);
}

std::string DateTimeToDisplayStr(TDateTime aDateTime) {
  const TDateTimeParts p = DecodeValid(aDateTime);
  return Format2("%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
}

TDateTime StrToDateTimeBySeparator(std::string_view aText, std::string_view aSeparator) {
  // An empty separator must be turned away here, because SplitText would loop on it.
  if (aSeparator.empty()) return 0;
  const auto parts = SplitText(aText, aSeparator);
  // One separator divides all the parts, so "2024_3_5_14_7_9", the form GetDateTimeStamp writes,
  // reads back with "_". Three parts leave the time at midnight.
  if (parts.size() != 3 && parts.size() != 6) return 0;
  int v[6] = {0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < parts.size(); ++i) {
    std::int64_t n;
    if (!TryStrToInt64(parts[i], n) || n < 0 || n > 9999) return 0;
    v[i] = static_cast<int>(n);
  }
  TDateTime result;
  if (!TryEncodeDateTime({v[0], v[1], v[2], v[3], v[4], v[5], 0}, result)) return 0;
  return result;
}

std::string DateToJSONStr(TDateTime aDate) {
  // The negated test also sends NaN to the empty text, so it does not reach the range error in
  // DecodeValid.
  if (!(aDate > 0)) return {};
  const TDateTimeParts p = DecodeValid(aDate);
  return Format2("%04d.%02d.%02d", p.year, p.month, p.day);
}

std::string DateTimeToJSONStr(TDateTime aDateTime) {
  if (!(aDateTime > 0)) return {};
  const TDateTimeParts p = DecodeValid(aDateTime);
  return Format2("%04d.%02d.%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
}

TVariant JSONStrToDateTime(std::string_view aText, bool aZeroWhenEmpty) {
  if (IsBlank(aText)) return aZeroWhenEmpty ? TVariant::FromDateTime(0) : TVariant();
  try {
    const auto datePart = [&](size_t index, size_t count) {
      // Parts are taken by position and the characters between them are not checked, so
      // "2024-03-05T14:07" reads like "2024.03.05 14:07". A missing or non-numeric date part
      // raises an error.
      const std::string_view s = CopyText(aText, index, count);
      int v;
      if (!ParseStrictInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
      return v;
    };
    const auto timePart = [&](size_t index) {
      int v;
      // CopyText gives an empty text past the end, so a date alone gets the time 00:00:00.
      return ParseStrictInt(CopyText(aText, index, 2), v) ? v : 0;
    };
    const int year = datePart(1, 4), month = datePart(6, 2), day = datePart(9, 2);
    return TVariant::FromDateTime(EncodeDateTime(year, month, day, timePart(12), timePart(15), timePart(18)));
  } catch (const std::exception& e) {
    RaiseError("Exceptie la conversia datei " + std::string(aText) + "\r\n" + e.what());
  }
}

std::string FloatToJSONStr(double aValue) { return FormatFixedTrimmed(aValue, 8); }

TVariant JSONStrToFloat(std::string_view aText) {
  if (IsBlank(aText)) return TVariant();
  std::string s;
  s.reserve(aText.size());
  // A comma is dropped as a grouping mark and never read as a decimal point: "1,234.5" gives
  // 1234.5, but "1,5" gives 15.
  for (const char c : aText)
    if (c != ',' && c != ' ') s += c;
  const auto invalid = [&] {
    return EConvertError("'" + std::string(aText) + "' is not a valid floating point value");
  };
  double v;
  try {
    v = StrToFloatDot(s);
  } catch (const EConvertError&) {
    throw invalid();
  }
  // Infinity and NaN are refused even if the parser accepts them.
  if (!std::isfinite(v)) throw invalid();
  return TVariant(v);
}

// ---- Variants --------------------------------------------------------------

TVariant VarNullIfZero(const TVariant& aValue) {
  // Null, bytes and arrays leave here, before the numeric reads below; the last two are returned
  // unchanged.
  if (aValue.IsNull() || aValue.IsBytes() || aValue.IsArray()) return aValue.IsNull() ? TVariant() : aValue;
  if (aValue.IsString()) {
    std::int64_t i;
    // Whole numbers are settled as integers, and other texts are tried as floats, so "0" and
    // "0.00" both become Null. A non-zero value is returned in its original type and spelling.
    if (TryStrToInt64(aValue.AsString(), i)) return i == 0 ? TVariant() : aValue;
    try {
      return StrToFloatDot(aValue.AsString()) == 0 ? TVariant() : aValue;
    } catch (const EConvertError&) {
      return aValue;  // a text that is not a number is not zero
    }
  }
  return aValue.AsFloat() == 0 ? TVariant() : aValue;
}

TVariant IntToVarNullIfNotPositive(std::int64_t aValue) { return aValue > 0 ? TVariant(aValue) : TVariant(); }

// ---- Console ---------------------------------------------------------------

void AttachOrAllocConsole() {}

void ConsoleWriteLine(std::string_view aText) {
  AttachOrAllocConsole();
  // Written by length, so the text needs no terminating NUL and a "%" in it has no special
  // meaning. The flush makes the line appear at once even when output goes to a pipe.
  std::fwrite(aText.data(), 1, aText.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ConsoleWriteCommand(std::string_view aName, std::string_view aDescription) {
  ConsoleWriteLine(FormatMsg("command %s = %s", {std::string(aName), std::string(aDescription)}));
}

void ConsoleWriteError(std::string_view aText) { ConsoleWriteLine("ERROR:" + std::string(aText)); }

// ---- Trace lines -----------------------------------------------------------

void SetTraceSink(TTraceSink aSink) {
  std::lock_guard lock(gTraceMutex);
  // Setting an empty function turns tracing off again.
  gTraceSink = std::move(aSink);
}

void WriteTraceLine(const std::string& aLine) {
  std::lock_guard lock(gTraceMutex);
  // The sink runs under the lock, so lines from several threads reach it one at a time and it
  // cannot be replaced during a call. A sink must therefore not call WriteTraceLine or
  // SetTraceSink itself, as the mutex is not recursive.
  if (gTraceSink) gTraceSink(aLine);
}

}  // namespace bovaris
