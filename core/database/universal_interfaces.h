// Contracts of the universal database access layer: the query driver, the
// transaction driver and typed access to one field or parameter.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/database/native_dataset.h"
#include "core/database/native_types.h"
#include "core/text/norva_base.h"
#include "core/text/types.h"

namespace bovaris {

// "Invalid constructor!" + CR LF + the Romanian sentence: the guard of the
// layer's constructors without a transaction.
extern const char* const kInvalidConstructorText;

class IQueryFieldParam {
 public:
  virtual ~IQueryFieldParam() = default;
  virtual TFieldType GetDataType() = 0;
  virtual bool GetAsBoolean() = 0;
  virtual TDateTime GetAsDateTime() = 0;
  virtual double GetAsFloat() = 0;
  virtual std::int32_t GetAsInteger() = 0;
  virtual std::string GetAsString() = 0;
  virtual TVariant GetAsVariant() = 0;
  virtual TBytes GetAsBytes() = 0;
  virtual bool GetRequired() = 0;
  virtual bool GetIsNull() = 0;
  virtual void SetAsBoolean(bool Value) = 0;
  virtual void SetAsDateTime(TDateTime Value) = 0;
  virtual void SetAsFloat(double Value) = 0;
  virtual void SetAsInteger(std::int32_t Value) = 0;
  virtual void SetAsString(const std::string& Value) = 0;
  virtual void SetAsVariant(const TVariant& Value) = 0;
  virtual void SetAsBytes(const TBytes& Value) = 0;
  virtual void SetRequired(bool Value) = 0;
  virtual void Clear() = 0;
  virtual void LoadFromFile(const std::string& FileName) = 0;
  virtual void SaveToFile(const std::string& FileName) = 0;
  virtual void LoadFromStream(std::istream& Stream) = 0;
  virtual void SaveToStream(std::ostream& Stream) = 0;
};
using IQueryFieldParamPtr = std::shared_ptr<IQueryFieldParam>;

class IUniversalTransactionDriver {
 public:
  virtual ~IUniversalTransactionDriver() = default;
  virtual void StartDriverTransaction(bool isRollback) = 0;
  virtual void CommitDriver() = 0;
  virtual void RollbackDriver() = 0;
  virtual bool InTransactionDriver() = 0;
  virtual TNorvaBaseClass* GetDriverNativeObject() = 0;
};
using IUniversalTransactionDriverPtr = std::shared_ptr<IUniversalTransactionDriver>;

// One native dataset of one data-access library behind TUniversalQuery.
// FieldByName and ParamByName give a reference to the wrapper the driver
// keeps: it stays valid while the query's fields (or parameters) stay the
// same; copy it (auto f = q.FieldByName(...)) to hold it longer.
class TUniversalQueryDriver : public TNorvaBaseClass {
 public:
  // Refuses: a driver is always made on a transaction object.
  TUniversalQueryDriver();
  std::string ClassName() const override { return "TUniversalQueryDriver"; }

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void ExecSQL() = 0;
  virtual void EnableControls() = 0;
  virtual void DisableControls() = 0;
  virtual bool Eof() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual const IQueryFieldParamPtr& FieldByName(std::string_view FieldName) = 0;
  virtual const IQueryFieldParamPtr& ParamByName(std::string_view ParamName) = 0;
  virtual TTextLines* GetSQL() = 0;
  virtual void SetSQL(const TTextLines& Value) = 0;
  virtual TTextLines* GetDELETE_SQL() = 0;
  virtual TTextLines* GetINSERT_SQL() = 0;
  virtual TTextLines* GetSELECT_SQL() = 0;
  virtual TTextLines* GetUPDATE_SQL() = 0;
  virtual void SetDELETE_SQL(const TTextLines& Value) = 0;
  virtual void SetINSERT_SQL(const TTextLines& Value) = 0;
  virtual void SetSELECT_SQL(const TTextLines& Value) = 0;
  virtual void SetUPDATE_SQL(const TTextLines& Value) = 0;
  virtual bool HasParams() = 0;
  virtual bool HasSQL() = 0;
  virtual void Insert() = 0;
  virtual void Edit() = 0;
  virtual void Post() = 0;
  virtual void Delete() = 0;
  virtual void SetKeyFields(const std::string& Value) = 0;
  virtual bool IsEmpty() = 0;
  virtual int RecNo() = 0;
  virtual int RecordCount() = 0;
  virtual bool Locate(const std::string& KeyFields, const TVariant& KeyValues, TLocateOptions Options) = 0;
  virtual TNorvaBaseClass* GetTransaction() = 0;
  virtual TParams* GetParams() = 0;
  virtual TFields* GetFields() = 0;
  virtual TDataSetState GetState() = 0;
  virtual bool GetIsDriverFirebird() = 0;
  virtual bool GetIsDriverMSSQL() = 0;
  virtual bool GetisDriverSQLITE() = 0;
  virtual TNorvaBaseClass* GetNativeObject() = 0;

 protected:
  struct FromTransaction {};
  explicit TUniversalQueryDriver(FromTransaction) {}
};

// The class name of an object for messages ("nil" for none).
std::string ClassNameOf(const TNorvaBaseClass* object);

}  // namespace bovaris
