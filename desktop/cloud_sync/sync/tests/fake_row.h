// A row of named values standing in for the current row of a dataset.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/database/universal_interfaces.h"
#include "desktop/cloud_sync/sync/sync_record.h"

namespace bovaris::synctest {

// A row of named values; a name not set reads as a NULL of any kind when the
// row is lenient, and raises otherwise.
using TValue = std::variant<std::monostate, std::string, int, double>;

// Tests assign value directly, because the setters, Clear and the load and save calls do nothing.
// A default-built field holds std::monostate and so reads as NULL.
class TRowField : public IQueryFieldParam {
 public:
  TValue value;
  bool isDate = false;
  TFieldType GetDataType() override { return ftUnknown; }
  bool GetAsBoolean() override { return GetAsInteger() != 0; }
  // std::get throws std::bad_variant_access unless the value is a double, so a day-zero date has
  // to be set as 0.0; a plain 0 is stored as an int and fails here.
  TDateTime GetAsDateTime() override { return std::get<double>(value); }
  double GetAsFloat() override {
    if (auto* i = std::get_if<int>(&value)) return *i;
    return std::get<double>(value);
  }
  std::int32_t GetAsInteger() override { return std::get<int>(value); }
  // A double, like a NULL, comes out as empty text; integers are converted.
  std::string GetAsString() override {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<int>(&value)) return std::to_string(*i);
    return {};
  }
  TVariant GetAsVariant() override { return {}; }
  TBytes GetAsBytes() override { return {}; }
  bool GetRequired() override { return false; }
  bool GetIsNull() override { return std::holds_alternative<std::monostate>(value); }
  void SetAsBoolean(bool) override {}
  void SetAsDateTime(TDateTime) override {}
  void SetAsFloat(double) override {}
  void SetAsInteger(std::int32_t) override {}
  void SetAsString(const std::string&) override {}
  void SetAsVariant(const TVariant&) override {}
  void SetAsBytes(const TBytes&) override {}
  void SetRequired(bool) override {}
  void Clear() override {}
  void LoadFromFile(const std::string&) override {}
  void SaveToFile(const std::string&) override {}
  void LoadFromStream(std::istream&) override {}
  void SaveToStream(std::ostream&) override {}
};

struct TRow {
  std::map<std::string, TRowField, std::less<>> fields;
  bool lenient = false;
  std::vector<std::string> read;
  TRow& Set(const std::string& name, TValue v) {
    fields[name].value = std::move(v);
    return *this;
  }
  // The returned source captures this row by pointer, so the row must outlive it and stay at the
  // same address.
  TSyncFieldSource Source() {
    return [this](std::string_view name) -> IQueryFieldParam& {
      // The name is recorded before the lookup, so names the row doesn't hold are listed too.
      read.emplace_back(name);
      auto it = fields.find(name);
      if (it == fields.end()) {
        if (!lenient) throw std::runtime_error("Field '" + std::string(name) + "' not found");
        // Indexing inserts a NULL field and returns a reference to it, which stays valid because a
        // map doesn't move its elements on later inserts.
        return fields[std::string(name)];
      }
      return it->second;
    };
  }
};

}  // namespace bovaris::synctest
