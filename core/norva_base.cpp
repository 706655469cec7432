/*
 * Clears objects and converts them to and from JSON by means of property lists instead of code for
 * each class. DefineProperties fills a list with entries that point at the object's own fields;
 * Clear, GetObjectAsJSON and UpdateObjectFromJSON build that list anew at each call and choose by
 * kind how a value is converted. The file methods wrap the text methods, and the Neon methods
 * forward to the plain ones.
 */
#include "core/norva_base.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace bovaris {

using ordered_json = nlohmann::ordered_json;

namespace {

// The getter and setter capture the field's address, not its value, so an entry works on the live
// object and must not outlive it. Leaving set empty is what marks a property as read-only.
template <typename T>
TPropertyInfo MakeInfo(std::string name, TPropKind kind, T* field, bool writable) {
  TPropertyInfo p;
  p.name = std::move(name);
  p.kind = kind;
  p.get = [field] { return TVariant(*field); };
  if (writable) p.set = [field](const TVariant& v) {
    // With if constexpr only the branch for T is instantiated; a plain if would have to compile
    // the string assignment for an int field as well.
    if constexpr (std::is_same_v<T, int>) *field = v.AsInteger();
    else if constexpr (std::is_same_v<T, std::int64_t>) *field = v.AsInt64();
    else if constexpr (std::is_same_v<T, bool>) *field = v.AsBoolean();
    else if constexpr (std::is_same_v<T, double>) *field = v.AsFloat();
    else *field = v.AsString();
  };
  return p;
}

}  // namespace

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

// DefineProperties is not const because it hands out addresses for writing, hence the cast. The
// list can change even a const object, so const methods must keep to get, as GetObjectAsJSON does.
TPropertyList TNorvaBaseClass::Properties() const {
  TPropertyList list;
  const_cast<TNorvaBaseClass*>(this)->DefineProperties(list);
  return list;
}

// Resets numbers, dates and strings that have a setter. Booleans, enumerations and the other kinds
// keep their value.
void TNorvaBaseClass::Clear() {
  const TPropertyList props = Properties();
  for (const auto& p : props.Items()) {
    if (!p.set) continue;
    switch (p.kind) {
      case TPropKind::Integer:
      case TPropKind::Int64:
      case TPropKind::Float:
      case TPropKind::DateTime:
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

// ordered_json keeps the order of insertion, so CLASS comes first and the properties follow as
// they were registered.
std::string TNorvaBaseClass::GetObjectAsJSON() const {
  ordered_json j = ordered_json::object();
  j["CLASS"] = ClassName();
  const TPropertyList props = Properties();
  for (const auto& p : props.Items()) {
    const TVariant v = p.get ? p.get() : TVariant();
    switch (p.kind) {
      case TPropKind::Integer:
      case TPropKind::Int64:
        j[p.name] = v.AsInt64();
        break;
      case TPropKind::Boolean:
        j[p.name] = v.AsBoolean();
        break;
      case TPropKind::Enumeration: {
        // An ordinal outside the list is written as its number: with three names, 1 gives the
        // second name and 7 gives "7".
        const int ord = v.AsInteger();
        j[p.name] = (ord >= 0 && ord < static_cast<int>(p.enumNames.size())) ? p.enumNames[ord]
                                                                              : std::to_string(ord);
        break;
      }
      case TPropKind::Float:
      case TPropKind::DateTime:
        j[p.name] = FloatToStrDot(v.AsFloat());
        break;
      case TPropKind::String:
      case TPropKind::Char:
        j[p.name] = v.AsString();
        break;
      // Gets no member at all; UpdateObjectFromJSON passes over this kind too.
      case TPropKind::Class:
        break;
      case TPropKind::Other:
        j[p.name] = "Unknown";
        break;
    }
  }
  return j.dump();
}

// Works as a partial update: properties that are missing in the JSON or read-only keep their
// value. The class name is checked before the first field is touched, but the fields are then set
// one by one, so an exception midway leaves the earlier ones changed.
void TNorvaBaseClass::UpdateObjectFromJSON(const std::string& aJSON) {
  ordered_json j = ordered_json::parse(aJSON);
  std::string cls;
  // Anything but an object with a CLASS string leaves cls empty, so it meets the same check as a
  // wrong name.
  if (j.is_object() && j.contains("CLASS") && j["CLASS"].is_string()) cls = j["CLASS"].get<std::string>();
  if (cls != ClassName())
    RaiseError(FormatMsg("Invalid JSON ClassName (json=%S, expecting %S)!", {cls, ClassName()}));
  const TPropertyList props = Properties();
  for (const auto& p : props.Items()) {
    if (!p.set || p.kind == TPropKind::Class || !j.contains(p.name)) continue;
    const auto& m = j[p.name];
    switch (p.kind) {
      case TPropKind::Integer:
      case TPropKind::Int64:
        p.set(TVariant(m.get<std::int64_t>()));
        break;
      case TPropKind::Boolean:
        p.set(TVariant(m.get<bool>()));
        break;
      case TPropKind::Enumeration: {
        const std::string id = m.get<std::string>();
        // -1 means not found. The comparison is case-sensitive, and of two equal identifiers the
        // later ordinal wins.
        int ord = -1;
        for (size_t i = 0; i < p.enumNames.size(); ++i)
          if (p.enumNames[i] == id) ord = static_cast<int>(i);
        if (ord < 0) throw EConvertError("Invalid enumeration value " + id);
        p.set(TVariant(ord));
        break;
      }
      case TPropKind::Float:
      case TPropKind::DateTime:
        // Takes both the text form that GetObjectAsJSON writes and a plain JSON number, whose
        // digits dump() gives.
        p.set(TVariant(StrToFloatDot(m.is_string() ? m.get<std::string>() : m.dump())));
        break;
      default:
        // A value that is not a string is taken as its JSON text, so 12 becomes "12".
        p.set(TVariant(m.is_string() ? m.get<std::string>() : m.dump()));
        break;
    }
  }
}

void TNorvaBaseClass::SaveToJSON(const std::string& aFILENAME) const {
  std::ofstream out(aFILENAME, std::ios::binary | std::ios::trunc);
  if (!out) RaiseError("Cannot create file \"" + aFILENAME + "\"");
  out << GetObjectAsJSON();
}

void TNorvaBaseClass::LoadFromJSON(const std::string& aFILENAME) {
  std::ifstream in(aFILENAME, std::ios::binary);
  if (!in) RaiseError("Cannot open file \"" + aFILENAME + "\". No such file or directory");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // Drops a UTF-8 byte order mark, so that UpdateObjectFromJSON, which a class may override, gets
  // the JSON text alone.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  UpdateObjectFromJSON(text);
}

// These four go through the virtual plain methods, so a class that overrides those changes the
// Neon form as well.
std::string TNorvaBaseClass::GetObjectAsNeonJSON() const { return GetObjectAsJSON(); }
void TNorvaBaseClass::UpdateObjectFromNeonJSON(const std::string& aText) { UpdateObjectFromJSON(aText); }
void TNorvaBaseClass::SaveToNeonJSON(const std::string& aFILENAME) const { SaveToJSON(aFILENAME); }
void TNorvaBaseClass::LoadFromNeonJSON(const std::string& aFILENAME) { LoadFromJSON(aFILENAME); }

void TNorvaBaseClass::raiseInvalidProperty(const std::string& procedureNAME,
                                           const std::string& propertyNAME) const {
  RaiseInvalidPropertyValue(*this, procedureNAME, propertyNAME);
}

// ClassName is virtual, so the message names the object's real class even through a base
// reference.
void RaiseClassNotValidated(const TNorvaBaseClass& aObject) {
  RaiseError(FormatMsg("Class %S is not Validated!", {aObject.ClassName()}));
}

void RaiseInvalidPropertyValue(const TNorvaBaseClass& aObject, const std::string& aMethodName,
                               const std::string& aPropertyName) {
  RaiseError(FormatMsg("Invalid %S value on class %S on method %S!",
                       {aPropertyName, aObject.ClassName(), aMethodName}));
}

}  // namespace bovaris
