// IB Objects-style data-access classes: the desktop's primary Firebird
// connection, its transactions, queries and columns. Firebird only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database/native_dataset.h"

namespace bovaris {

class TIB_Transaction;

enum TIB_Protocol { cpLocal, cpNetBEUI, cpTCP_IP, cpNovell };

class TIB_Connection : public TNativeConnection {
 public:
  TIB_Connection();
  ~TIB_Connection() override;
  std::string ClassName() const override { return "TIB_Connection"; }

  // Either the whole connection text ("host:path" or a path) in
  // DatabaseName, or Server and Path (a server only with cpTCP_IP).
  std::string DatabaseName;
  std::string Server;
  std::string Path;
  TIB_Protocol Protocol = cpLocal;
  std::string Username;
  std::string Password;
  std::string CharSet = "UTF8";
  int SQLDialect = 3;
  std::function<void(TIB_Connection&)> OnBeforeConnect;
  std::function<void(TIB_Connection&)> OnAfterConnect;

  // The text the engine is attached with.
  std::string ConnectString() const;
  void Close() { Disconnect(); }
  // Creates the database named by the connection (UTF8, dialect 3).
  void CreateDatabase(int pageSize = 8192);
  // The transaction of queries that have none: commits each write by itself.
  TIB_Transaction* DefaultTransaction() const { return fDefault.get(); }

  TDB_TYPEOF DatabaseKind() const override { return dbFIREBIRD; }

 protected:
  TConnectParams MakeConnectParams() const override;
  void BeforeConnect() override;
  void AfterConnect() override;

 private:
  std::unique_ptr<TIB_Transaction> fDefault;
};

// The IB Objects database is the same connection class here.
using TIB_Database = TIB_Connection;

enum TIB_Isolation { tiCommitted, tiConcurrency, tiConsistency };

class TIB_Transaction : public TNativeTransaction {
 public:
  explicit TIB_Transaction(TIB_Connection* connection = nullptr);
  std::string ClassName() const override { return "TIB_Transaction"; }

  TIB_Connection* IB_Connection() const { return static_cast<TIB_Connection*>(Connection()); }
  void SetIB_Connection(TIB_Connection* connection) { SetConnection(connection); }
  TIB_Isolation Isolation() const { return fIsolation; }
  void SetIsolation(TIB_Isolation isolation);
  bool ReadOnly() const { return Params().readOnly; }
  void SetReadOnly(bool value) { Params().readOnly = value; }
  // Writes in work the transaction started by itself are committed at once.
  bool AutoCommit = false;
  // Work is in progress.
  bool InTransaction() const { return Active(); }
  bool TransactionIsActive() const { return Active(); }

 protected:
  bool AutoCommitsImplicitWork() const override { return AutoCommit; }

 private:
  TIB_Isolation fIsolation = tiCommitted;
};

enum TIB_DatasetState { dssInactive, dssPrepared, dssSearch, dssBrowse, dssEdit, dssInsert, dssDelete };
enum TIB_LocateOption : unsigned { lopCaseInsensitive = 1u, lopPartialKey = 2u, lopFindNearest = 4u };
using TIB_LocateOptions = unsigned;

// A column of a query's row or one of its parameters.
class TIB_Column : public TNorvaBaseClass {
 public:
  explicit TIB_Column(TField* field) : fField(field) {}
  explicit TIB_Column(TParam* param) : fParam(param) {}
  // "TIB_ColumnVarText", "TIB_ColumnDateTime", "TIB_ColumnInteger", ...
  std::string ClassName() const override;

  const std::string& FieldName() const { return fField ? fField->FieldName() : fParam->Name(); }
  TFieldType DataType() const { return fField ? fField->DataType() : fParam->DataType(); }
  bool IsBlob() const { return fField && fField->IsBlob(); }
  TField* Field() const { return fField; }
  TParam* Param() const { return fParam; }

  bool IsNull() const { return fField ? fField->IsNull() : fParam->IsNull(); }
  bool AsBoolean() const { return fField ? fField->AsBoolean() : fParam->AsBoolean(); }
  int AsInteger() const { return fField ? fField->AsInteger() : fParam->AsInteger(); }
  std::int64_t AsLargeInt() const { return fField ? fField->AsLargeInt() : fParam->AsLargeInt(); }
  double AsFloat() const { return fField ? fField->AsFloat() : fParam->AsFloat(); }
  std::string AsString() const { return fField ? fField->AsString() : fParam->AsString(); }
  TDateTime AsDateTime() const { return fField ? fField->AsDateTime() : fParam->AsDateTime(); }
  TVariant AsVariant() const { return fField ? fField->AsVariant() : fParam->AsVariant(); }

  void SetAsBoolean(bool v);
  void SetAsInteger(int v);
  void SetAsLargeInt(std::int64_t v);
  void SetAsFloat(double v);
  void SetAsString(const std::string& v);
  void SetAsDateTime(TDateTime v);
  void SetAsVariant(const TVariant& v);
  void Clear();
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

 private:
  TField* fField = nullptr;
  TParam* fParam = nullptr;
};

class TIB_Query : public TNativeDataSet {
 public:
  TIB_Query() = default;
  std::string ClassName() const override { return "TIB_Query"; }

  TIB_Connection* IB_Connection() const { return static_cast<TIB_Connection*>(Connection()); }
  void SetIB_Connection(TIB_Connection* connection) { SetConnectionInternal(connection); }
  TIB_Transaction* IB_Transaction() const { return static_cast<TIB_Transaction*>(Transaction()); }
  void SetIB_Transaction(TIB_Transaction* transaction) { SetTransactionInternal(transaction); }

  // Columns of the current row and parameters, as IB Objects columns.
  TIB_Column& FieldByName(std::string_view name);
  TIB_Column* FindField(std::string_view name);
  TIB_Column& ParamByName(std::string_view name);
  TIB_Column* FindParam(std::string_view name);
  int ParamCount() { return Params().Count(); }

  TIB_DatasetState State() const;
  bool Locate(const std::string& keyFields, const TVariant& keyValues, TIB_LocateOptions options);

  // Own write-back statements (used instead of the generated ones when set).
  TTextLines& InsertSQL() { return fInsertSQL; }
  TTextLines& EditSQL() { return fEditSQL; }
  TTextLines& DeleteSQL() { return fDeleteSQL; }
  // "FIELD=GENERATOR" lines: a new row's field gets the generator's next value.
  TTextLines& GeneratorLinks() { return fGeneratorLinks; }
  // "FIELD=TRUE" / "FIELD=FALSE" entries: which columns a grid shows.
  TTextLines& FieldsVisible() { return fFieldsVisible; }

 protected:
  const TTextLines* CustomInsertSQL() const override { return &fInsertSQL; }
  const TTextLines* CustomEditSQL() const override { return &fEditSQL; }
  const TTextLines* CustomDeleteSQL() const override { return &fDeleteSQL; }
  TNativeTransaction* DefaultTransaction() const override;

 private:
  TTextLines fInsertSQL, fEditSQL, fDeleteSQL, fFieldsVisible;
  std::vector<std::unique_ptr<TIB_Column>> fColumns;
  std::uint64_t fColumnsGeneration = ~0ull;
  std::map<TParam*, std::unique_ptr<TIB_Column>> fParamColumns;
  std::uint64_t fParamColumnsVersion = ~0ull;
};

}  // namespace bovaris
