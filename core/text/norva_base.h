// TNorvaBaseClass: base of the system's non-visual classes. Properties are
// registered by each class (in place of run-time type information) so that an
// object can clear itself and save or load itself as JSON in two forms: the
// suite's own form ({"CLASS": name, ...}, floats as text) and the object
// mapper's ("Neon") form (plain members, native JSON types, nested objects).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text/json_segments.h"
#include "core/text/types.h"

namespace bovaris {

// Kinds of properties. Set, Record, Array, Interface and Method are left out
// of the suite's JSON form; Other is written there as "Unknown".
enum class TPropKind {
  Integer,
  Int64,
  Boolean,
  Enumeration,
  Float,
  DateTime,
  String,
  Char,
  Class,
  Variant,
  Set,
  Record,
  Array,
  Interface,
  Method,
  Other
};

struct TPropertyInfo {
  std::string name;
  TPropKind kind = TPropKind::Other;
  std::function<TVariant()> get;
  std::function<void(const TVariant&)> set;  // empty for a read-only property
  std::vector<std::string> enumNames;        // identifiers of an enumeration, by ordinal
  // Class properties in the object mapper's form: the object (or list) as
  // JSON, and a loader that builds the new content from JSON (may raise) and
  // returns the step that puts it in place (does not raise). The loader is
  // empty for a read-only property.
  std::function<TJSONValue()> getJSON;
  std::function<std::function<void()>(const TJSONValue&)> prepareJSON;

  bool IsWritable() const {
    return kind == TPropKind::Class ? static_cast<bool>(prepareJSON) : static_cast<bool>(set);
  }
};

class TNorvaBaseClass;

class TPropertyList {
 public:
  void Add(TPropertyInfo info) { fItems.push_back(std::move(info)); }
  const std::vector<TPropertyInfo>& Items() const { return fItems; }

  // Typed registration helpers; writable = false makes the property read-only.
  void AddInteger(std::string name, int* field, bool writable = true);
  void AddInt64(std::string name, std::int64_t* field, bool writable = true);
  void AddBoolean(std::string name, bool* field, bool writable = true);
  void AddFloat(std::string name, double* field, bool writable = true);
  void AddDateTime(std::string name, TDateTime* field, bool writable = true);
  void AddString(std::string name, std::string* field, bool writable = true);
  void AddChar(std::string name, char* field, bool writable = true);
  void AddVariant(std::string name, TVariant* field, bool writable = true);
  template <typename E>
  void AddEnum(std::string name, E* field, std::vector<std::string> identifiers, bool writable = true) {
    TPropertyInfo p;
    p.name = std::move(name);
    p.kind = TPropKind::Enumeration;
    p.enumNames = std::move(identifiers);
    p.get = [field] { return TVariant(static_cast<int>(*field)); };
    if (writable) p.set = [field](const TVariant& v) { *field = static_cast<E>(v.AsInteger()); };
    Add(std::move(p));
  }
  // An object held by the owner (T derives from TNorvaBaseClass and can be
  // copied). Loading works on a copy that replaces the object when complete.
  template <typename T>
  void AddObject(std::string name, T* object, bool writable = true);
  // An owning list of objects (T derives from TNorvaBaseClass, default-constructible).
  template <typename T>
  void AddObjectList(std::string name, std::vector<std::unique_ptr<T>>* list, bool writable = true);

 private:
  std::vector<TPropertyInfo> fItems;
};

class TNorvaBaseClass {
 public:
  virtual ~TNorvaBaseClass() = default;

  // The class name as the system spells it ("TNorvaCoreInfo", ...).
  virtual std::string ClassName() const { return "TNorvaBaseClass"; }
  // Registers this class's properties, then calls the base class's
  // DefineProperties (own class first, then ancestors, declaration order).
  virtual void DefineProperties(TPropertyList& /*list*/) {}

  // Writable integer, 64-bit integer, float and date-time properties become 0,
  // string properties empty; every other kind keeps its value.
  virtual void Clear();

  // The suite's JSON form: "CLASS" first, then one member per property.
  virtual TJSONValue GetObjectAsJSONValue() const;
  virtual std::string GetObjectAsJSON() const;  // its text
  // "CLASS" must equal ClassName(), else ENorvaError "Invalid JSON ClassName
  // (json=<class>, expecting <name>)!". Every member is converted before any
  // property changes: a value that does not fit raises EConvertError and the
  // object keeps all its values.
  virtual void UpdateObjectFromJSONValue(const TJSONValue& aJSON);
  virtual void UpdateObjectFromJSON(const std::string& aJSON);  // a text that does not parse: "Invalid JSON"
  // UTF-8 without a byte-order mark; the file is replaced whole.
  virtual void SaveToJSON(const std::string& aFILENAME) const;
  virtual void LoadFromJSON(const std::string& aFILENAME);

  // The object mapper's form.
  virtual TJSONValue GetObjectAsNeonJSONValue() const;
  virtual std::string GetObjectAsNeonJSON() const;
  virtual void UpdateObjectFromNeonJSONValue(const TJSONValue& aJSON);
  virtual void UpdateObjectFromNeonJSON(const std::string& aText);
  virtual void SaveToNeonJSON(const std::string& aFILENAME) const;
  virtual void LoadFromNeonJSON(const std::string& aFILENAME);

  [[noreturn]] void raiseInvalidProperty(const std::string& procedureNAME,
                                         const std::string& propertyNAME) const;

  TPropertyList Properties() const;
};

[[noreturn]] void RaiseClassNotValidated(const TNorvaBaseClass& aObject);
[[noreturn]] void RaiseInvalidPropertyValue(const TNorvaBaseClass& aObject, const std::string& aMethodName,
                                            const std::string& aPropertyName);

// Date-times of the object mapper's form: ISO 8601 in UTC ("2024-03-05T13:07:09.000Z")
// from and to local time. Reading also takes an offset or no zone (local time).
std::string DateTimeToISO8601(TDateTime aValue);
TDateTime ISO8601ToDateTime(std::string_view aText);  // EConvertError when malformed

template <typename T>
void TPropertyList::AddObject(std::string name, T* object, bool writable) {
  static_assert(std::is_base_of_v<TNorvaBaseClass, T>);
  TPropertyInfo p;
  p.name = std::move(name);
  p.kind = TPropKind::Class;
  p.getJSON = [object] { return object->GetObjectAsNeonJSONValue(); };
  if (writable) {
    p.prepareJSON = [object](const TJSONValue& json) -> std::function<void()> {
      auto fresh = std::make_shared<T>(*object);
      fresh->UpdateObjectFromNeonJSONValue(json);
      return [object, fresh] { *object = std::move(*fresh); };
    };
  }
  Add(std::move(p));
}

template <typename T>
void TPropertyList::AddObjectList(std::string name, std::vector<std::unique_ptr<T>>* list, bool writable) {
  static_assert(std::is_base_of_v<TNorvaBaseClass, T>);
  TPropertyInfo p;
  p.name = std::move(name);
  p.kind = TPropKind::Class;
  p.getJSON = [list] {
    TJSONValue a = TJSONValue::array();
    for (const auto& item : *list) a.push_back(item ? item->GetObjectAsNeonJSONValue() : TJSONValue());
    return a;
  };
  if (writable) {
    p.prepareJSON = [list](const TJSONValue& json) -> std::function<void()> {
      auto fresh = std::make_shared<std::vector<std::unique_ptr<T>>>();
      if (!json.is_null()) {
        if (!json.is_array()) throw EConvertError("A JSON array is expected");
        for (const auto& element : json) {
          auto item = std::make_unique<T>();
          item->UpdateObjectFromNeonJSONValue(element);
          fresh->push_back(std::move(item));
        }
      }
      return [list, fresh] { list->swap(*fresh); };
    };
  }
  Add(std::move(p));
}

}  // namespace bovaris
