// Typed access to one result column or one SQL parameter, whatever library
// produced it: the native field (TField), the IB Objects column (TIB_Column)
// or the native parameter (TParam).
#pragma once

#include "core/database/universal_interfaces.h"

namespace bovaris {

class TIB_Column;

class TUniversalField : public IQueryFieldParam {
 public:
  explicit TUniversalField(TNorvaBaseClass* field);
  static IQueryFieldParamPtr AsIQueryFieldParam(TNorvaBaseClass* Value);

  TFieldType GetDataType() override;
  bool GetAsBoolean() override;
  TDateTime GetAsDateTime() override;
  double GetAsFloat() override;
  std::int32_t GetAsInteger() override;
  std::string GetAsString() override;
  TVariant GetAsVariant() override;
  TBytes GetAsBytes() override;
  bool GetRequired() override;
  bool GetIsNull() override;
  void SetAsBoolean(bool Value) override;
  void SetAsDateTime(TDateTime Value) override;
  void SetAsFloat(double Value) override;
  void SetAsInteger(std::int32_t Value) override;
  void SetAsString(const std::string& Value) override;
  void SetAsVariant(const TVariant& Value) override;
  void SetAsBytes(const TBytes& Value) override;
  void SetRequired(bool Value) override;
  void Clear() override;
  void LoadFromFile(const std::string& FileName) override;
  void SaveToFile(const std::string& FileName) override;
  void LoadFromStream(std::istream& Stream) override;
  void SaveToStream(std::ostream& Stream) override;

 private:
  TField* AsField() const { return fAsField; }
  TIB_Column* AsColumn() const { return fAsColumn; }
  [[noreturn]] void Invalid(const char* pattern) const;
  TNorvaBaseClass* fField;
  // the family of fField, found once (a native object keeps its class)
  TField* fAsField;
  TIB_Column* fAsColumn;
};

class TUniversalParam : public IQueryFieldParam {
 public:
  explicit TUniversalParam(TNorvaBaseClass* param);
  static IQueryFieldParamPtr AsIQueryFieldParam(TNorvaBaseClass* Value);

  TFieldType GetDataType() override;
  bool GetAsBoolean() override;
  TDateTime GetAsDateTime() override;
  double GetAsFloat() override;
  std::int32_t GetAsInteger() override;
  std::string GetAsString() override;
  TVariant GetAsVariant() override;
  TBytes GetAsBytes() override;
  bool GetRequired() override;
  bool GetIsNull() override;
  void SetAsBoolean(bool Value) override;
  void SetAsDateTime(TDateTime Value) override;
  void SetAsFloat(double Value) override;
  void SetAsInteger(std::int32_t Value) override;
  void SetAsString(const std::string& Value) override;
  void SetAsVariant(const TVariant& Value) override;
  void SetAsBytes(const TBytes& Value) override;
  void SetRequired(bool Value) override;
  void Clear() override;
  void LoadFromFile(const std::string& FileName) override;
  void SaveToFile(const std::string& FileName) override;
  void LoadFromStream(std::istream& Stream) override;
  void SaveToStream(std::ostream& Stream) override;

 private:
  TParam* AsParam() const { return fAsParam; }
  TIB_Column* AsColumn() const { return fAsColumn; }
  [[noreturn]] void Invalid() const;
  TNorvaBaseClass* fParam;
  TParam* fAsParam;
  TIB_Column* fAsColumn;
};

// The IB Objects column classes as field types: text ftString, date-time
// ftDateTime, numeric ftFloat, integer ftInteger, any other ftUnknown.
TFieldType IBColumnDataType(const TIB_Column& column);

// "year-month-day[-hour-minute-second]", each part a whole number; 0 when
// the text is not such a date.
TDateTime DashTextToDateTime(const std::string& text);

}  // namespace bovaris
