/*
 * Converts objects to and from two JSON forms by walking a list of property descriptors, without
 * knowing the concrete fields. Properties() collects the descriptors from the virtual
 * DefineProperties; their closures read and write the object's own fields. Saving runs from those
 * getters to a JSON value, then text, then a file, and loading runs the same path backwards. Both
 * loaders first convert the members into pending values and only then run the setters, so a failed
 * conversion leaves the object unchanged. Integers, booleans, enumerations and text share helpers,
 * while floats, date-times and nested objects are handled by each form. The ISO 8601 functions at
 * the end move the mapper form's date-times between local time and UTC.
 */
#include "core/text/norva_base.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/text/core_functions.h"

namespace bovaris {

namespace {

// Builds a descriptor whose closures hold the raw field pointer. It is usable only while the
// owning object lives at the same address; a copied or moved object needs a fresh list from
// Properties().
template <typename T>
TPropertyInfo MakeInfo(std::string name, TPropKind kind, T* field, bool writable) {
  TPropertyInfo p;
  p.name = std::move(name);
  p.kind = kind;
  p.get = [field] {
    if constexpr (std::is_same_v<T, char>)
      return TVariant(std::string(1, *field));
    else
      return TVariant(*field);
  };
  // A read-only property keeps an empty set, and Clear and both loaders test for that before
  // writing.
  if (writable)
    p.set = [field](const TVariant& v) {
      // The field's C++ type, not the property kind, picks the conversion, so the variant given to
      // the setter must be convertible to that type.
      if constexpr (std::is_same_v<T, int>)
        *field = v.AsInteger();
      else if constexpr (std::is_same_v<T, std::int64_t>)
        *field = v.AsInt64();
      else if constexpr (std::is_same_v<T, bool>)
        *field = v.AsBoolean();
      else if constexpr (std::is_same_v<T, double>)
        *field = v.AsFloat();
      else if constexpr (std::is_same_v<T, char>) {
        // Only the first byte of the text is kept, and an empty text becomes the zero character.
        const std::string s = v.AsString();
        *field = s.empty() ? '\0' : s[0];
      } else if constexpr (std::is_same_v<T, TVariant>)
        *field = v;
      else
        *field = v.AsString();
    };
  return p;
}

// ---- Member conversions -------------------------------------------------

std::int64_t MemberInt64(const TJSONValue& m) {
  // Null counts as 0 and true as 1, and numeric text goes through StrToInt64. Objects and arrays
  // reach the default branch and raise.
  switch (m.type()) {
    case TJSONValue::value_t::null:
      return 0;
    case TJSONValue::value_t::boolean:
      return m.get<bool>() ? 1 : 0;
    case TJSONValue::value_t::number_integer:
      return m.get<std::int64_t>();
    case TJSONValue::value_t::number_unsigned: {
      const auto u = m.get<std::uint64_t>();
      // The JSON parser stores non-negative whole numbers as unsigned, so an ordinary 5 comes
      // through here. 9223372036854775807 still passes; one more would not fit the signed result
      // and raises.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw EConvertError(FormatMsg("%s is not within the valid range of Int64", {m.dump()}));
      return static_cast<std::int64_t>(u);
    }
    case TJSONValue::value_t::number_float: {
      // The fraction is cut toward zero: 3.9 gives 3 and -3.9 gives -3. The limits lie just inside
      // the Int64 range so that the cast below is defined, and the negated comparison also rejects
      // NaN.
      const double d = std::trunc(m.get<double>());
      if (!(d >= -9.2e18 && d <= 9.2e18))
        throw EConvertError(FormatMsg("%s is not within the valid range of Int64", {m.dump()}));
      return static_cast<std::int64_t>(d);
    }
    case TJSONValue::value_t::string:
      return StrToInt64(m.get<std::string>());
    default:
      throw EConvertError(FormatMsg("'%s' is not a valid integer value", {m.dump()}));
  }
}

TVariant MemberInteger(const TPropertyInfo& p, const TJSONValue& m) {
  const std::int64_t v = MemberInt64(m);
  // Checked here, in the converting pass, so that an oversized value raises before any setter has
  // run. 3000000000 is refused for an Integer property but accepted for an Int64 one.
  if (p.kind == TPropKind::Integer &&
      (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()))
    throw EConvertError(
        FormatMsg("%s is not within the valid range of Integer (property %s)", {std::to_string(v), p.name}));
  return TVariant(v);
}

// Numbers and text follow different rules: the number 1 is true, as is any other non-zero number,
// but the text "1" raises because text must read true or false once trimmed.
bool MemberBoolean(const TJSONValue& m) {
  switch (m.type()) {
    case TJSONValue::value_t::null:
      return false;
    case TJSONValue::value_t::boolean:
      return m.get<bool>();
    case TJSONValue::value_t::number_integer:
    case TJSONValue::value_t::number_unsigned:
    case TJSONValue::value_t::number_float:
      return m.get<double>() != 0;
    case TJSONValue::value_t::string: {
      const std::string s = Trim(m.get<std::string>());
      if (SameText(s, "true")) return true;
      if (SameText(s, "false")) return false;
      throw EConvertError("'" + s + "' is not a valid boolean value");
    }
    default:
      throw EConvertError(FormatMsg("'%s' is not a valid boolean value", {m.dump()}));
  }
}

TVariant MemberEnumeration(const TPropertyInfo& p, const TJSONValue& m) {
  const std::string id = JSONValueText(m);
  // The position in enumNames is the ordinal, so the names must be registered in ordinal order; if
  // a name occurs twice, the lower ordinal wins. Matching is by name only, so a member holding a
  // number is compared as its digits.
  for (size_t i = 0; i < p.enumNames.size(); ++i)
    if (SameText(p.enumNames[i], id)) return TVariant(static_cast<int>(i));
  throw EConvertError(FormatMsg("'%s' is not a valid value of property %s", {id, p.name}));
}

double MemberFloatText(const TJSONValue& m) {
  const TVariant v = JSONStrToFloat(JSONValueText(m));
  // A Null result holds no number to assign, so it raises now, while the object is still
  // untouched.
  if (v.IsNull()) throw EConvertError("Could not convert variant of type (Null) into type (Double)");
  return v.AsFloat();
}

TVariant JSONToVariant(const TJSONValue& m) {
  switch (m.type()) {
    case TJSONValue::value_t::null:
      return TVariant();
    case TJSONValue::value_t::boolean:
      return TVariant(m.get<bool>());
    case TJSONValue::value_t::number_integer:
      return TVariant(m.get<std::int64_t>());
    case TJSONValue::value_t::number_unsigned:
      return TVariant(m.get<double>());
    case TJSONValue::value_t::number_float:
      return TVariant(m.get<double>());
    case TJSONValue::value_t::string:
      return TVariant(m.get<std::string>());
    // Objects and arrays are kept in the variant as their JSON text: [1,2] becomes the string
    // "[1,2]".
    default:
      return TVariant(SuperObjectToString(m));
  }
}

TJSONValue VariantToJSON(const TVariant& v) {
  if (v.IsNull()) return TJSONValue();
  if (v.IsBool()) return TJSONValue(v.AsBoolean());
  if (v.IsInteger()) return TJSONValue(v.AsInt64());
  // JSON has no notation for NaN or infinity, so those values are written as null.
  if (v.IsFloat()) return std::isfinite(v.AsFloat()) ? TJSONValue(v.AsFloat()) : TJSONValue();
  if (v.IsDateTime()) return TJSONValue(DateTimeToISO8601(v.AsDateTime()));
  if (v.IsArray()) {
    TJSONValue a = TJSONValue::array();
    // Each element goes through the same conversion, so nested arrays keep their nesting.
    for (const auto& item : v.AsArray()) a.push_back(VariantToJSON(item));
    return a;
  }
  return TJSONValue(v.AsString());
}

std::string EnumIdentifier(const TPropertyInfo& p, const TVariant& v) {
  // An ordinal without a registered name is written as its digits: with three names, 1 gives the
  // second name and 5 gives "5". The lower bound matters because a negative value would turn into
  // a huge index.
  const int ord = v.AsInteger();
  return (ord >= 0 && ord < static_cast<int>(p.enumNames.size())) ? p.enumNames[static_cast<size_t>(ord)]
                                                                  : std::to_string(ord);
}

// Writes an integer, boolean, enumeration or text property the way both JSON
// forms do; false for the kinds each form writes (or skips) its own way.
bool PutCommonMember(TJSONValue& j, const TPropertyInfo& p) {
  switch (p.kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
      j[p.name] = p.get().AsInt64();
      return true;
    case TPropKind::Boolean:
      j[p.name] = p.get().AsBoolean();
      return true;
    case TPropKind::Enumeration:
      j[p.name] = EnumIdentifier(p, p.get());
      return true;
    case TPropKind::String:
    case TPropKind::Char:
      j[p.name] = p.get().AsString();
      return true;
    default:
      return false;
  }
}

// A member's value the way both JSON forms read it: integers, booleans and
// enumerations by their kind, anything else as text. Each form reads floats,
// dates and its own kinds itself.
TVariant CommonMemberValue(const TPropertyInfo& p, const TJSONValue& m) {
  switch (p.kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
      return MemberInteger(p, m);
    case TPropKind::Boolean:
      return TVariant(MemberBoolean(m));
    case TPropKind::Enumeration:
      return MemberEnumeration(p, m);
    // In the suite's form Variant properties land here too, so a number 5 is assigned to them as
    // the text "5".
    default:
      return TVariant(JSONValueText(m));
  }
}

// ---- Files ----------------------------------------------------------------

void WriteTextFile(const std::string& aFileName, const std::string& aText) {
  WriteFileAtomically(aFileName, aText);
}

// The file's text as UTF-8; a byte-order mark of UTF-8 or UTF-16 is honoured.
std::string ReadTextFile(const std::string& aFileName) {
  std::ifstream in(aFileName, std::ios::binary);
  if (!in) RaiseError(FormatMsg("Cannot open file \"%s\". %s", {aFileName, std::strerror(errno)}));
  std::stringstream ss;
  // For an empty file this insertion sets the fail bit on ss, but str() still returns an empty
  // text.
  ss << in.rdbuf();
  std::string text = ss.str();
  const auto starts = [&](const char* bom, size_t n) {
    return text.size() >= n && text.compare(0, n, bom, n) == 0;
  };
  if (starts("\xEF\xBB\xBF", 3)) return text.substr(3);
  const bool le = starts("\xFF\xFE", 2), be = starts("\xFE\xFF", 2);
  if (!le && !be) return text;
  std::u16string units;
  // Starts behind the two-byte mark and joins byte pairs into UTF-16 units; a single byte left at
  // the end is ignored. Little-endian 41 00 and big-endian 00 41 both give 0x0041.
  for (size_t i = 2; i + 1 < text.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(text[le ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(text[le ? i + 1 : i]);
    units += static_cast<char16_t>(lo | (hi << 8));
  }
  return Utf16ToUtf8(units);
}

}  // namespace

// ---- Registration ---------------------------------------------------------

void TPropertyList::AddInteger(std::string name, int* field, bool writable) {
  Add(MakeInfo(std::move(name), TPropKind::Integer, field, writable));
}
void TPropertyList::AddInt64(std::string name, std::int64_t* field, bool writable) {
  Add(MakeInfo(std::move(name), TPropKind::Int64, field, writable));
}
void TPropertyList::AddBoolean(std::string name, bool* field, bool writable) {
  Add(MakeInfo(std::move(name), TPropKind::Boolean, field, writable));
}
void TPropertyList::AddFloat(std::string name, double* field, bool writable) {
  Add(MakeInfo(std::move(name), TPropKind::Float, field, writable));
}
void TPropertyList::AddDateTime(std::string name, TDateTime* field, bool writable) {
  Add(MakeInfo(std::move(name), TPropKind::DateTime, field, writable));
}
void TPropertyList::AddString(std::string name, std::string* field, bool writable) {
  Add(MakeInfo(std::move(name), TPropKind::String, field, writable));
}
void TPropertyList::AddChar(std::string name, char* field, bool writable) {
  Add(MakeInfo(std::move(name), TPropKind::Char, field, writable));
}
void TPropertyList::AddVariant(std::string name, TVariant* field, bool writable) {
  Add(MakeInfo(std::move(name), TPropKind::Variant, field, writable));
}

// Builds a new list on every call, and its closures point into this object, so the list must not
// outlive it. The const_cast is needed because DefineProperties is not const; the list can
// therefore change the fields of an object that was passed as const.
TPropertyList TNorvaBaseClass::Properties() const {
  TPropertyList list;
  const_cast<TNorvaBaseClass*>(this)->DefineProperties(list);
  return list;
}

// ---- Clear ------------------------------------------------------------------

void TNorvaBaseClass::Clear() {
  const TPropertyList props = Properties();
  for (const auto& p : props.Items()) {
    // Besides read-only properties this skips what AddObject and AddObjectList register, since
    // they fill prepareJSON and leave set empty. Nested objects and lists keep their content.
    if (!p.set) continue;
    switch (p.kind) {
      case TPropKind::Integer:
      case TPropKind::Int64:
      case TPropKind::Float:
      case TPropKind::DateTime:
        // One integer zero serves all four kinds because each setter converts it to the type of
        // its own field.
        p.set(TVariant(0));
        break;
      case TPropKind::String:
        p.set(TVariant(std::string()));
        break;
      default:
        break;
    }
  }
}

// ---- The suite's JSON form ----------------------------------------------------

TJSONValue TNorvaBaseClass::GetObjectAsJSONValue() const {
  TJSONValue j = TJSONValue::object();
  // The ordered JSON type keeps insertion order, so this has to come before the loop for "CLASS"
  // to be first. A property that is itself named "CLASS" is then dropped by the contains test.
  j["CLASS"] = ClassName();
  const TPropertyList props = Properties();
  for (const auto& p : props.Items()) {
    if (!p.get || j.contains(p.name)) continue;  // a name registered twice is written once
    if (PutCommonMember(j, p)) continue;
    switch (p.kind) {
      case TPropKind::Float:
      case TPropKind::DateTime:
        // A date-time goes out as its plain numeric value in the same text form as a float, and
        // MemberFloatText reads both back.
        j[p.name] = FloatToJSONStr(p.get().AsFloat());
        break;
      case TPropKind::Other:
        j[p.name] = "Unknown";
        break;
      default:  // classes, variants, sets, records, arrays, interfaces, events
        break;
    }
  }
  return j;
}

std::string TNorvaBaseClass::GetObjectAsJSON() const { return SuperObjectToString(GetObjectAsJSONValue()); }

void TNorvaBaseClass::UpdateObjectFromJSONValue(const TJSONValue& aJSON) {
  // Stays empty for a value that is not an object or has no "CLASS" member, so both cases end in
  // the same mismatch error as a wrong name. The comparison is exact, including letter case.
  std::string cls;
  if (aJSON.is_object()) {
    const auto it = aJSON.find("CLASS");
    if (it != aJSON.end()) cls = JSONValueText(*it);
  }
  if (cls != ClassName())
    RaiseError(FormatMsg("Invalid JSON ClassName (json=%S, expecting %S)!", {cls, ClassName()}));

  // Convert every member first; nothing changes when one does not fit.
  const TPropertyList props = Properties();
  // Holds pointers to the elements of props, so props must stay alive and unchanged until the
  // setters have run.
  std::vector<std::pair<const TPropertyInfo*, TVariant>> values;
  for (const auto& p : props.Items()) {
    if (!p.set || p.kind == TPropKind::Class || p.kind == TPropKind::Method) continue;
    const auto it = aJSON.find(p.name);
    // A missing member leaves its property alone, so a partial text updates just what it names. A
    // null member is different: it sets an integer to 0 and a boolean to false.
    if (it == aJSON.end()) continue;
    const TJSONValue& m = *it;
    if (p.kind == TPropKind::Float || p.kind == TPropKind::DateTime)
      values.emplace_back(&p, TVariant(MemberFloatText(m)));
    else
      values.emplace_back(&p, CommonMemberValue(p, m));
  }
  for (const auto& [p, v] : values) p->set(v);
}

void TNorvaBaseClass::UpdateObjectFromJSON(const std::string& aJSON) {
  // Text and file loading both end in the virtual value method, so a class that overrides it
  // changes all three ways of loading.
  UpdateObjectFromJSONValue(StringToSuperObject(aJSON));
}

void TNorvaBaseClass::SaveToJSON(const std::string& aFILENAME) const {
  // The text is complete before the file is touched, so a conversion that raises leaves an
  // existing file as it was.
  WriteTextFile(aFILENAME, GetObjectAsJSON());
}

void TNorvaBaseClass::LoadFromJSON(const std::string& aFILENAME) {
  UpdateObjectFromJSON(ReadTextFile(aFILENAME));
}

// ---- The object mapper's form ---------------------------------------------------

TJSONValue TNorvaBaseClass::GetObjectAsNeonJSONValue() const {
  // This form carries no "CLASS" member, and its loader checks no class name; it ignores members
  // that match no property.
  TJSONValue j = TJSONValue::object();
  const TPropertyList props = Properties();
  for (const auto& p : props.Items()) {
    // Class properties are read through getJSON and all others through get, so the test depends on
    // the kind. As in the suite's form, the first property registered under a name is the one
    // written.
    if ((p.kind == TPropKind::Class ? !p.getJSON : !p.get) || j.contains(p.name)) continue;
    if (PutCommonMember(j, p)) continue;
    switch (p.kind) {
      case TPropKind::Float: {
        const double d = p.get().AsFloat();
        // NaN and infinity become null, which the loader of this form reads as 0.
        j[p.name] = std::isfinite(d) ? TJSONValue(d) : TJSONValue();
        break;
      }
      case TPropKind::DateTime:
        j[p.name] = DateTimeToISO8601(p.get().AsFloat());
        break;
      case TPropKind::Variant:
        j[p.name] = VariantToJSON(p.get());
        break;
      case TPropKind::Class:
        // Nested objects and list items produce their own mapper form, so the structure is written
        // recursively.
        if (p.getJSON) j[p.name] = p.getJSON();
        break;
      default:
        break;
    }
  }
  return j;
}

std::string TNorvaBaseClass::GetObjectAsNeonJSON() const {
  return SuperObjectToString(GetObjectAsNeonJSONValue());
}

void TNorvaBaseClass::UpdateObjectFromNeonJSONValue(const TJSONValue& aJSON) {
  // Without this test find() would return end() for an array or a number, and the load would
  // change nothing while reporting no error.
  if (!aJSON.is_object()) throw EConvertError("A JSON object is expected");
  const TPropertyList props = Properties();
  std::vector<std::pair<const TPropertyInfo*, TVariant>> values;
  // Nested objects are kept apart from plain values because they are replaced by steps, not by a
  // variant passed to a setter.
  std::vector<std::function<void()>> objectSteps;
  for (const auto& p : props.Items()) {
    if (!p.IsWritable()) continue;  // read-only properties (lists included) are skipped
    const auto it = aJSON.find(p.name);
    if (it == aJSON.end()) continue;
    const TJSONValue& m = *it;
    switch (p.kind) {
      case TPropKind::Float:
        if (m.is_null())
          values.emplace_back(&p, TVariant(0.0));
        else if (m.is_number())
          values.emplace_back(&p, TVariant(m.get<double>()));
        else
          values.emplace_back(&p, TVariant(MemberFloatText(m)));
        break;
      case TPropKind::DateTime:
        // Null and blank text both mean 0. A number is turned into its digits and then has to read
        // as an ISO 8601 date, so a plain 5 raises.
        values.emplace_back(&p, TVariant(m.is_null() || (m.is_string() && Trim(m.get<std::string>()).empty())
                                             ? 0.0
                                             : ISO8601ToDateTime(JSONValueText(m))));
        break;
      case TPropKind::Variant:
        values.emplace_back(&p, JSONToVariant(m));
        break;
      case TPropKind::Class:
        // The new content is built and checked now, on a separate copy or list, and may raise; the
        // returned step just puts it in place. A null member empties a list, but for a single
        // object it raises unless the class overrides its loader.
        objectSteps.push_back(p.prepareJSON(m));
        break;
      case TPropKind::Method:
        break;
      default:
        values.emplace_back(&p, CommonMemberValue(p, m));
        break;
    }
  }
  // Everything that can fail to convert has been converted by this point. Plain fields are set
  // first, then nested objects and lists are exchanged.
  for (const auto& [p, v] : values) p->set(v);
  for (const auto& step : objectSteps) step();
}

void TNorvaBaseClass::UpdateObjectFromNeonJSON(const std::string& aText) {
  UpdateObjectFromNeonJSONValue(StringToSuperObject(aText));
}

void TNorvaBaseClass::SaveToNeonJSON(const std::string& aFILENAME) const {
  WriteTextFile(aFILENAME, GetObjectAsNeonJSON());
}

void TNorvaBaseClass::LoadFromNeonJSON(const std::string& aFILENAME) {
  UpdateObjectFromNeonJSON(ReadTextFile(aFILENAME));
}

// ---- Errors ---------------------------------------------------------------------

void TNorvaBaseClass::raiseInvalidProperty(const std::string& procedureNAME,
                                           const std::string& propertyNAME) const {
  RaiseInvalidPropertyValue(*this, procedureNAME, propertyNAME);
}

void RaiseClassNotValidated(const TNorvaBaseClass& aObject) {
  RaiseError(FormatMsg("Class %S is not Validated!", {aObject.ClassName()}));
}

void RaiseInvalidPropertyValue(const TNorvaBaseClass& aObject, const std::string& aMethodName,
                               const std::string& aPropertyName) {
  // The message names property, class and method in that order, so the arguments are not in
  // parameter order.
  RaiseError(FormatMsg("Invalid %S value on class %S on method %S!",
                       {aPropertyName, aObject.ClassName(), aMethodName}));
}

// ---- ISO 8601 ---------------------------------------------------------------------

std::string DateTimeToISO8601(TDateTime aValue) {
  // Both bounds are exclusive, and the negated form also rejects NaN, for which every comparison
  // is false.
  if (!(aValue > -693594.0 && aValue < 2958466.0))
    throw EConvertError(FormatMsg("%s is not a valid date and time", {FloatToStrDot(aValue)}));
  const TDateTimeParts p = DecodeDateTime(aValue);
  std::tm local{};
  // struct tm counts years from 1900 and months from 0, hence the shifts here and the reverse ones
  // when the text is printed.
  local.tm_year = p.year - 1900;
  local.tm_mon = p.month - 1;
  local.tm_mday = p.day;
  local.tm_hour = p.hour;
  local.tm_min = p.minute;
  local.tm_sec = p.second;
  // A negative value lets mktime decide whether daylight saving applies on that date; a fixed 0
  // would shift summer times by an hour in zones that use it.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[48];
  // The milliseconds come from the decoded input because time_t carries whole seconds. In a zone
  // two hours ahead of UTC, local 15:07:09.250 is written as 13:07:09.250Z.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, p.msec);
  return buf;
}

TDateTime ISO8601ToDateTime(std::string_view aText) {
  // Always raises; the declared return type just lets callers write "return fail()" in a function
  // that returns a date-time.
  const auto fail = [&]() -> TDateTime {
    throw EConvertError("'" + std::string(aText) + "' is not a valid date and time");
  };
  const std::string s = Trim(aText);
  size_t pos = 0;
  // Reads exactly n decimal digits and moves pos only on success, so "2024-3-05" fails at the
  // two-digit month.
  const auto digits = [&](size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) {
      const char c = s[pos + i];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    pos += n;
    return true;
  };
  // Consumes the character only when it matches, which lets the optional parts below be probed
  // without losing the position.
  const auto expect = [&](char c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  TDateTimeParts p;
  p.year = p.month = p.day = 0;
  if (!digits(4, p.year) || !expect('-') || !digits(2, p.month) || !expect('-') || !digits(2, p.day))
    return fail();
  // The time part is optional. Once it starts, hours and minutes are required, seconds may be left
  // out, and a fraction is read only after seconds.
  if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
    ++pos;
    if (!digits(2, p.hour) || !expect(':') || !digits(2, p.minute)) return fail();
    if (expect(':')) {
      if (!digits(2, p.second)) return fail();
      if (expect('.')) {
        int frac = 0;
        size_t n = 0;
        // Digits after the third are consumed but dropped, not rounded: ".1239" gives 123.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
          if (n < 3) frac = frac * 10 + (s[pos] - '0');
          ++n;
          ++pos;
        }
        if (n == 0) return fail();
        // Scales a short fraction up to milliseconds: ".5" is read as 5 and becomes 500.
        for (size_t i = n; i < 3; ++i) frac *= 10;
        p.msec = frac;
      }
    }
  }
  bool zoned = false;
  int offsetMinutes = 0;
  if (expect('Z')) {
    zoned = true;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    const int sign = s[pos] == '-' ? -1 : 1;
    ++pos;
    int hh = 0, mm = 0;
    if (!digits(2, hh)) return fail();
    // The result is ignored on purpose of accepting both "+02:00" and "+0200"; the minutes are
    // still required, so "+02" alone fails.
    expect(':');
    if (!digits(2, mm)) return fail();
    zoned = true;
    offsetMinutes = sign * (hh * 60 + mm);
  }
  // Anything left over after the zone makes the whole text invalid.
  if (pos != s.size()) return fail();
  TDateTime result;
  // Has to come before timegm, which does not refuse out-of-range fields but rolls them over,
  // month 13 becoming the next January.
  if (!TryEncodeDateTime(p, result)) return fail();
  if (!zoned) return result;
  std::tm utc{};
  utc.tm_year = p.year - 1900;
  utc.tm_mon = p.month - 1;
  utc.tm_mday = p.day;
  utc.tm_hour = p.hour;
  utc.tm_min = p.minute;
  utc.tm_sec = p.second;
  // timegm reads the fields as UTC, and subtracting the offset gives the real instant: 15:00+02:00
  // is 15:00 less 120 minutes, so 13:00 UTC. A negative offset adds time.
  const std::time_t t = timegm(&utc) - static_cast<std::time_t>(offsetMinutes) * 60;
  std::tm local{};
  localtime_r(&t, &local);
  TDateTimeParts l{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min,         local.tm_sec,     p.msec};
  // The shift to local time can move the date across a day or year boundary, so the new fields are
  // encoded and tested again.
  if (!TryEncodeDateTime(l, result)) return fail();
  return result;
}

}  // namespace bovaris
