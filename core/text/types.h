// Basic value types shared by every module: date-times, variants, errors.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bovaris {

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;
using TBytes = std::vector<std::uint8_t>;

struct TDateTimeParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int msec = 0);
// Throws ENorvaError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
// Non-throwing form; false when the parts do not make a date-time.
bool TryEncodeDateTime(const TDateTimeParts& parts, TDateTime& result);
TDateTimeParts DecodeDateTime(TDateTime value);
TDateTime Now();
TDateTime Today();
TDateTime DateOf(TDateTime value);
int DayOfWeekMonday1(TDateTime value);  // 1 = Monday .. 7 = Sunday

// Plain error of the core library and business-rule error shown to the user.
class ENorvaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class eNorvaBusinessException : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

class EPdfToTextError : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// Conversion errors (a text that is not a number, a variant of the wrong kind).
class EConvertError : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// A value read as a kind it is not (a JSON text that is not an object, a
// member that is not a number or a boolean): "Invalid class typecast".
class EInvalidCast : public ENorvaError {
 public:
  EInvalidCast() : ENorvaError("Invalid class typecast") {}
  using ENorvaError::ENorvaError;
};

[[noreturn]] void RaiseError(const std::string& message);
[[noreturn]] void RaiseBusinessError(const std::string& message);

// Message formatting with the placeholders the system's texts use:
// %s / %S (text) and %d / %D (integer); each takes the next argument as text.
// "%%" gives "%". Missing arguments leave the placeholder as it stands.
std::string FormatMsg(std::string_view pattern, std::initializer_list<std::string> args);

// A value of any column, parameter or setting; Null is distinct from every value.
class TVariant {
 public:
  struct Null {
    bool operator==(const Null&) const = default;
  };
  struct Date {  // a date-time held as such (keeps the kind for parameters)
    TDateTime value = 0;
    bool operator==(const Date&) const = default;
  };
  using Array = std::vector<TVariant>;
  using Storage = std::variant<Null, bool, std::int64_t, double, std::string, Date, TBytes, Array>;

  TVariant() = default;
  TVariant(Null) {}
  TVariant(bool v) : fValue(v) {}
  TVariant(int v) : fValue(static_cast<std::int64_t>(v)) {}
  TVariant(unsigned v) : fValue(static_cast<std::int64_t>(v)) {}
  TVariant(long v) : fValue(static_cast<std::int64_t>(v)) {}
  TVariant(long long v) : fValue(static_cast<std::int64_t>(v)) {}
  TVariant(double v) : fValue(v) {}
  TVariant(const char* v) : fValue(std::string(v)) {}
  TVariant(std::string v) : fValue(std::move(v)) {}
  TVariant(std::string_view v) : fValue(std::string(v)) {}
  TVariant(Date v) : fValue(v) {}
  TVariant(TBytes v) : fValue(std::move(v)) {}
  TVariant(Array v) : fValue(std::move(v)) {}

  static TVariant FromDateTime(TDateTime v) { return TVariant(Date{v}); }

  bool IsNull() const { return std::holds_alternative<Null>(fValue); }
  bool IsBool() const { return std::holds_alternative<bool>(fValue); }
  bool IsInteger() const { return std::holds_alternative<std::int64_t>(fValue); }
  bool IsFloat() const { return std::holds_alternative<double>(fValue); }
  bool IsNumeric() const { return IsInteger() || IsFloat(); }
  bool IsString() const { return std::holds_alternative<std::string>(fValue); }
  bool IsDateTime() const { return std::holds_alternative<Date>(fValue); }
  bool IsBytes() const { return std::holds_alternative<TBytes>(fValue); }
  bool IsArray() const { return std::holds_alternative<Array>(fValue); }

  // Conversions; Null gives 0 / false / "" / empty. A text that is not a
  // number raises EConvertError.
  bool AsBoolean() const;
  std::int64_t AsInt64() const;
  int AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;
  TBytes AsBytes() const;
  const Array& AsArray() const;

  const Storage& Raw() const { return fValue; }
  bool operator==(const TVariant& other) const = default;

 private:
  Storage fValue;
};

inline const TVariant kNull{};

// Text helpers used across modules.
std::string Trim(std::string_view s);
std::string UpperCase(std::string_view s);              // ASCII letters only
std::string LowerCase(std::string_view s);              // ASCII letters only
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
// Decimal text with "." as separator; shortest form that reads back the same.
std::string FloatToStrDot(double value);
// Reads a decimal with "." as separator; throws EConvertError.
double StrToFloatDot(std::string_view text);
// Reads a whole number; throws EConvertError.
std::int64_t StrToInt64(std::string_view text);
bool TryStrToInt64(std::string_view text, std::int64_t& result);

// UTF-8 <-> UTF-16. A malformed UTF-8 sequence (or a lone surrogate on the
// way back) becomes U+FFFD; nothing raises.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Decodes one code point at text[pos] and advances pos (at least by one);
// U+FFFD for a malformed sequence.
char32_t NextUtf8CodePoint(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace bovaris
