/*
 * Reads and edits JSON held as text: a getter parses the whole text, finds one member of the
 * top-level object and converts it, and a setter parses, replaces the member and returns a new
 * text. Parsing goes through TryParseJSON, which checks the nesting depth first, and output goes
 * through WriteValue, which emits compact ASCII. The ByKey functions translate a key id to a
 * member name and forward to the named ones. Getters refuse text that does not parse, while
 * setters start from an empty object.
 */
#include "core/text/json_segments.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/text/core_functions.h"
#include "core/text/json_keys.h"

namespace bovaris {

namespace {

// Texts nested deeper than this are refused as not parsing, so that no
// routine here can run out of stack on hostile input.
constexpr int kMaxJSONDepth = 512;

// Scans without recursion, so it can run ahead of the parser. Brackets inside strings do not
// count, and the character after a backslash is skipped so that \" does not end the string.
// Whether brackets match is left to the parser.
bool NestingWithinLimit(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // 512 open levels pass; the 513th is refused.
      if (++depth > kMaxJSONDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

void WriteString(std::string& out, std::string_view s) {
  out += '"';
  char buf[16];
  const auto escape = [&](unsigned unit) {
    std::snprintf(buf, sizeof buf, "\\u%04X", unit);
    out += buf;
  };
  size_t pos = 0;
  while (pos < s.size()) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\r':
          out += "\\r";
          break;
        default:
          if (c < 0x20)
            escape(c);
          else
            out += static_cast<char>(c);
          break;
      }
      ++pos;
      continue;
    }
    // This call has to move pos past the sequence, as the loop has no other step for non-ASCII
    // input.
    const char32_t cp = NextUtf8CodePoint(s, pos);
    if (cp >= 0x10000) {
      escape(0xD800 + ((cp - 0x10000) >> 10));
      escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      escape(cp);
    }
  }
  out += '"';
}

// Recurses once per nesting level, which is what the depth limit on parsed text keeps in bounds.
// Strings and member names go through WriteString rather than dump so that both are escaped the
// same way.
void WriteValue(std::string& out, const TJSONValue& v) {
  switch (v.type()) {
    case TJSONValue::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        if (!first) out += ',';
        first = false;
        WriteString(out, key);
        out += ':';
        WriteValue(out, member);
      }
      out += '}';
      break;
    }
    case TJSONValue::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        WriteValue(out, item);
      }
      out += ']';
      break;
    }
    case TJSONValue::value_t::string:
      WriteString(out, v.get_ref<const std::string&>());
      break;
    default:  // null, booleans, numbers (non-finite numbers come out as null)
      out += v.dump();
      break;
  }
}

[[noreturn]] void RaiseInvalidJSON() { RaiseError("Invalid JSON"); }

// The text parsed as an object; "Invalid JSON" or EInvalidCast otherwise.
TJSONValue ParseObjectForGet(std::string_view aJSON) {
  TJSONValue v;
  if (!TryParseJSON(aJSON, v)) RaiseInvalidJSON();
  if (!v.is_object()) throw EInvalidCast();
  return v;
}

// The text parsed as an object; a new object when it does not parse.
TJSONValue ParseObjectForSet(std::string_view aJSON) {
  TJSONValue v;
  // Empty text does not parse either, so a chain of setters can begin with "".
  if (!TryParseJSON(aJSON, v)) return TJSONValue::object();
  if (!v.is_object()) throw EInvalidCast();
  return v;
}

// Null means absent; a member whose value is JSON null gives a valid pointer. The pointer leads
// into aObject, which must outlive it unchanged.
const TJSONValue* FindMember(const TJSONValue& aObject, std::string_view aName) {
  if (!aObject.is_object()) throw EInvalidCast();
  const auto it = aObject.find(aName);
  return it == aObject.end() ? nullptr : &*it;
}

// JSON null counts as 0. Strings are not converted, so "12" in quotes raises EInvalidCast just
// like a boolean.
std::int64_t MemberInteger(const TJSONValue& m) {
  switch (m.type()) {
    case TJSONValue::value_t::null:
      return 0;
    case TJSONValue::value_t::number_integer:
      return m.get<std::int64_t>();
    case TJSONValue::value_t::number_unsigned: {
      const auto u = m.get<std::uint64_t>();
      // Unsigned values above the signed 64-bit maximum would turn negative in the cast.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw EInvalidCast();
      return static_cast<std::int64_t>(u);
    }
    case TJSONValue::value_t::number_float: {
      // Fractions are cut towards zero: 3.9 gives 3 and -3.9 gives -3.
      const double d = std::trunc(m.get<double>());
      // The bounds lie just inside the 64-bit range of about 9.22e18, so the cast is defined. The
      // negated form also refuses NaN, for which both comparisons are false.
      if (!(d >= -9.2e18 && d <= 9.2e18)) throw EInvalidCast();
      return static_cast<std::int64_t>(d);
    }
    default:
      throw EInvalidCast();
  }
}

bool MemberBoolean(const TJSONValue& m) {
  if (m.is_null()) return false;
  if (!m.is_boolean()) throw EInvalidCast();
  return m.get<bool>();
}

TDateTime MemberDateTime(const TJSONValue& m) {
  return JSONStrToDateTime(JSONValueText(m), true).AsDateTime();
}

// A member name as it is written: a malformed UTF-8 sequence becomes U+FFFD,
// so that the name looked up, removed and added is the one in the text.
std::string WellFormedName(std::string_view aName) { return Utf16ToUtf8(Utf8ToUtf16(aName)); }

[[noreturn]] void RaiseMissing(const char* routine, std::string_view aName) {
  RaiseError(FormatMsg("Exceptie in %s: nu exista segmentul %s", {routine, std::string(aName)}));
}

[[noreturn]] void RaiseInvalidSegment(std::string_view aName) {
  RaiseError(FormatMsg("Invalid Segment %S!", {std::string(aName)}));
}

// Common path of the segment getters: read converts the member that was found. An absent member
// gives T{}, that is "", 0 or false, unless aMustExist is set. A member holding null counts as
// present and goes to read. The object stays alive until read has returned its result by value.
template <typename T, typename Read>
T GetSegment(std::string_view aJSON, std::string_view aName, bool aMustExist, Read read) {
  const TJSONValue object = ParseObjectForGet(aJSON);
  const TJSONValue* m = FindMember(object, WellFormedName(aName));
  if (!m) {
    if (aMustExist) RaiseInvalidSegment(aName);
    return T{};
  }
  return read(*m);
}

// The value replaces a member of the same name whatever its former type. aJSON itself is
// untouched, so callers have to keep the returned text.
std::string SetSegment(std::string_view aJSON, std::string_view aName, TJSONValue aValue) {
  TJSONValue object = ParseObjectForSet(aJSON);
  const std::string name = WellFormedName(aName);
  // The old member is erased rather than overwritten, so in an object type that keeps insertion
  // order it would move to the end.
  object.erase(name);
  object[name] = std::move(aValue);
  return SuperObjectToString(object);
}

}  // namespace

// ---- JSON values -----------------------------------------------------------

bool TryParseJSON(std::string_view aText, TJSONValue& aResult) {
  // Must come before the parse, so that text nested too deeply never becomes a value.
  if (!NestingWithinLimit(aText)) return false;
  // With exceptions off, a syntax error comes back as a discarded value. aResult is assigned only
  // after that test and keeps its old content on failure.
  TJSONValue v = TJSONValue::parse(aText.begin(), aText.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return false;
  aResult = std::move(v);
  return true;
}

// Accepts any JSON value, not just an object; the functions that look up members raise
// EInvalidCast for other types.
TJSONValue StringToSuperObject(std::string_view aText) {
  TJSONValue v;
  if (!TryParseJSON(aText, v)) RaiseInvalidJSON();
  return v;
}

std::string SuperObjectToString(const TJSONValue& aObject) {
  std::string out;
  WriteValue(out, aObject);
  return out;
}

// Strings come back without quotes or escapes and numbers as JSON writes them. Null, objects and
// arrays give "", so the result cannot tell them from an empty string.
std::string JSONValueText(const TJSONValue& aValue) {
  switch (aValue.type()) {
    case TJSONValue::value_t::string:
      return aValue.get<std::string>();
    case TJSONValue::value_t::boolean:
      return aValue.get<bool>() ? "true" : "false";
    case TJSONValue::value_t::number_integer:
    case TJSONValue::value_t::number_unsigned:
    case TJSONValue::value_t::number_float:
      return aValue.dump();
    default:  // null, object, array
      return {};
  }
}

// True for a member that holds null; use JSONMemberIsNull to tell the two apart.
bool JSONHasMember(const TJSONValue& aObject, std::string_view aName) {
  return FindMember(aObject, aName) != nullptr;
}

// An absent name is no error, but a value that is not an object is.
void JSONRemoveMember(TJSONValue& aObject, std::string_view aName) {
  if (!aObject.is_object()) throw EInvalidCast();
  aObject.erase(std::string(aName));
}

bool JSONMemberIsNull(const TJSONValue& aObject, std::string_view aName) {
  const TJSONValue* m = FindMember(aObject, aName);
  return m && m->is_null();
}

std::string GetStringFromJSON_OBJECT(const TJSONValue& aObject, std::string_view aName) {
  const TJSONValue* m = FindMember(aObject, aName);
  if (!m) RaiseMissing("GetStringFromJSON_OBJECT", aName);
  return JSONValueText(*m);
}

std::int64_t GetIntegerFromJSON_OBJECT(const TJSONValue& aObject, std::string_view aName) {
  const TJSONValue* m = FindMember(aObject, aName);
  if (!m) RaiseMissing("GetIntegerFromJSON_OBJECT", aName);
  return MemberInteger(*m);
}

bool GetBooleanFromJSON_OBJECT(const TJSONValue& aObject, std::string_view aName) {
  const TJSONValue* m = FindMember(aObject, aName);
  if (!m) RaiseMissing("GetBooleanFromJSON_OBJECT", aName);
  return MemberBoolean(*m);
}

// Unlike the string, integer and boolean versions, an absent member gives 0 instead of an error.
TDateTime GetDateTimeFromJSON_OBJECT(const TJSONValue& aObject, std::string_view aName) {
  const TJSONValue* m = FindMember(aObject, aName);
  return m ? MemberDateTime(*m) : 0;
}

// aIndex counts from 1: ("AB1234", 3, 2) reads "12" and returns 12. A count reaching past the end
// is cut to what is there. A bad position, text that is not a number or a value outside int gives
// 0, so 0 does not prove that a number was read.
int CopyToIntDef(std::string_view aText, int aIndex, int aCount) {
  if (aIndex < 1 || aCount <= 0 || static_cast<size_t>(aIndex) > aText.size()) return 0;
  std::int64_t v;
  if (!TryStrToInt64(aText.substr(static_cast<size_t>(aIndex) - 1, static_cast<size_t>(aCount)), v)) return 0;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(v);
}

// ---- Segments --------------------------------------------------------------

std::string GetSegmentString(std::string_view aJSON, std::string_view aName, bool aMustExist) {
  return GetSegment<std::string>(aJSON, aName, aMustExist, JSONValueText);
}

std::int64_t GetSegmentInteger(std::string_view aJSON, std::string_view aName, bool aMustExist) {
  return GetSegment<std::int64_t>(aJSON, aName, aMustExist, MemberInteger);
}

TDateTime GetSegmentDateTime(std::string_view aJSON, std::string_view aName, bool aMustExist) {
  return GetSegment<TDateTime>(aJSON, aName, aMustExist, MemberDateTime);
}

bool GetSegmentBoolean(std::string_view aJSON, std::string_view aName, bool aMustExist) {
  return GetSegment<bool>(aJSON, aName, aMustExist, MemberBoolean);
}

std::string SetSegmentString(std::string_view aJSON, std::string_view aName, std::string_view aValue) {
  return SetSegment(aJSON, aName, TJSONValue(std::string(aValue)));
}

std::string SetSegmentInteger(std::string_view aJSON, std::string_view aName, std::int64_t aValue) {
  return SetSegment(aJSON, aName, TJSONValue(aValue));
}

// Stores what FloatToJSONStr returns, not the double itself, so the format is decided there.
std::string SetSegmentFloat(std::string_view aJSON, std::string_view aName, double aValue) {
  return SetSegment(aJSON, aName, TJSONValue(FloatToJSONStr(aValue)));
}

std::string SetSegmentDateTime(std::string_view aJSON, std::string_view aName, TDateTime aValue) {
  return SetSegment(aJSON, aName, TJSONValue(DateTimeToJSONStr(aValue)));
}

std::string SetSegmentBoolean(std::string_view aJSON, std::string_view aName, bool aValue) {
  return SetSegment(aJSON, aName, TJSONValue(aValue));
}

// Embeds the value as JSON, where SetSegmentString would store {"b":1} as one escaped string. The
// value is parsed first, so bad input raises before aJSON is looked at.
std::string SetSegmentJSON(std::string_view aJSON, std::string_view aName, std::string_view aValueJSON) {
  TJSONValue value;
  if (!TryParseJSON(aValueJSON, value)) RaiseError("Invalid JSON format: " + std::string(aValueJSON));
  return SetSegment(aJSON, aName, std::move(value));
}

std::string AddJSONObjectToArray(std::string_view aArrayJSON, std::string_view aObjectJSON) {
  TJSONValue object;
  if (!TryParseJSON(aObjectJSON, object) || !object.is_object())
    RaiseError("Invalid JSON format: " + std::string(aObjectJSON));
  // Stays an empty array when aArrayJSON is blank, as the parse below is then skipped; the first
  // object can be added to "".
  TJSONValue array = TJSONValue::array();
  if (!Trim(aArrayJSON).empty() && (!TryParseJSON(aArrayJSON, array) || !array.is_array()))
    RaiseError("Invalid JSON array: " + std::string(aArrayJSON));
  array.push_back(std::move(object));
  return SuperObjectToString(array);
}

// The name follows the process's key edition, so SetJSONKeyEdition has to run before the ByKey
// functions are used. An unknown id raises before the JSON is parsed.
std::string GetSegmentStringByKey(std::string_view aJSON, std::uint16_t aKeyId, bool aMustExist) {
  return GetSegmentString(aJSON, GetJSONKeyName(aKeyId), aMustExist);
}

std::int64_t GetSegmentIntegerByKey(std::string_view aJSON, std::uint16_t aKeyId, bool aMustExist) {
  return GetSegmentInteger(aJSON, GetJSONKeyName(aKeyId), aMustExist);
}

bool GetSegmentBooleanByKey(std::string_view aJSON, std::uint16_t aKeyId, bool aMustExist) {
  return GetSegmentBoolean(aJSON, GetJSONKeyName(aKeyId), aMustExist);
}

std::string SetSegmentStringByKey(std::string_view aJSON, std::uint16_t aKeyId, std::string_view aValue) {
  return SetSegmentString(aJSON, GetJSONKeyName(aKeyId), aValue);
}

std::string SetSegmentIntegerByKey(std::string_view aJSON, std::uint16_t aKeyId, std::int64_t aValue) {
  return SetSegmentInteger(aJSON, GetJSONKeyName(aKeyId), aValue);
}

std::string SetSegmentFloatByKey(std::string_view aJSON, std::uint16_t aKeyId, double aValue) {
  return SetSegmentFloat(aJSON, GetJSONKeyName(aKeyId), aValue);
}

std::string SetSegmentDateTimeByKey(std::string_view aJSON, std::uint16_t aKeyId, TDateTime aValue) {
  return SetSegmentDateTime(aJSON, GetJSONKeyName(aKeyId), aValue);
}

std::string SetSegmentBooleanByKey(std::string_view aJSON, std::uint16_t aKeyId, bool aValue) {
  return SetSegmentBoolean(aJSON, GetJSONKeyName(aKeyId), aValue);
}

std::string SetSegmentJSONByKey(std::string_view aJSON, std::uint16_t aKeyId, std::string_view aValueJSON) {
  return SetSegmentJSON(aJSON, GetJSONKeyName(aKeyId), aValueJSON);
}

std::string GetEmptyJSONObject() { return "{}"; }

std::string GetEmptyJSONArray() { return "[]"; }

// Adds or replaces the token member and returns the new text; as with the other setters, text that
// does not parse is replaced by an object with this member alone.
std::string SetAUTH_JWT_TOKEN(std::string_view aJSON, std::string_view aToken) {
  return SetSegmentStringByKey(aJSON, JSON_KEY_AUTH_JWT_TOKEN, aToken);
}

}  // namespace bovaris
