// TNorvaBaseClass: base of the system's non-visual classes. Properties are
// registered by each class (in place of run-time type information) so that an
// object can clear itself and save or load itself as JSON.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/types.h"

namespace bovaris {

enum class TPropKind { Integer, Int64, Boolean, Enumeration, Float, DateTime, String, Char, Class, Other };

struct TPropertyInfo {
  std::string name;
  TPropKind kind = TPropKind::Other;
  std::function<TVariant()> get;
  std::function<void(const TVariant&)> set;  // empty for a read-only property
  std::vector<std::string> enumNames;        // identifiers of an enumeration, by ordinal
};

class TPropertyList {
 public:
  void Add(TPropertyInfo info) { fItems.push_back(std::move(info)); }
  const std::vector<TPropertyInfo>& Items() const { return fItems; }

  // Typed registration helpers; a null setter makes the property read-only.
  void AddInteger(std::string name, int* field, bool writable = true);
  void AddInt64(std::string name, std::int64_t* field, bool writable = true);
  void AddBoolean(std::string name, bool* field, bool writable = true);
  void AddFloat(std::string name, double* field, bool writable = true);
  void AddDateTime(std::string name, TDateTime* field, bool writable = true);
  void AddString(std::string name, std::string* field, bool writable = true);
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

  virtual void Clear();
  // The suite's JSON form: {"CLASS": name, property: value, ...}, as text.
  virtual std::string GetObjectAsJSON() const;
  virtual void UpdateObjectFromJSON(const std::string& aJSON);
  virtual void SaveToJSON(const std::string& aFILENAME) const;
  virtual void LoadFromJSON(const std::string& aFILENAME);
  virtual void SaveToNeonJSON(const std::string& aFILENAME) const;
  virtual void UpdateObjectFromNeonJSON(const std::string& aText);
  virtual void LoadFromNeonJSON(const std::string& aFILENAME);
  virtual std::string GetObjectAsNeonJSON() const;

  [[noreturn]] void raiseInvalidProperty(const std::string& procedureNAME, const std::string& propertyNAME) const;

  TPropertyList Properties() const;
};

[[noreturn]] void RaiseClassNotValidated(const TNorvaBaseClass& aObject);
[[noreturn]] void RaiseInvalidPropertyValue(const TNorvaBaseClass& aObject, const std::string& aMethodName,
                                            const std::string& aPropertyName);

}  // namespace bovaris
