// TUniversalQuery and TUniversalTransaction: one query and one transaction
// interface over the data-access libraries, the driver chosen by the exact
// class of the transaction object given; and TUniversalObject, the base of
// business objects that load one row through a universal query.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/database/universal_interfaces.h"

namespace bovaris {

class TUniversalQuery : public TNorvaBaseClass {
 public:
  // Refuses: a universal query is always made on a transaction object.
  TUniversalQuery();
  // A TUniTransaction, a TIB_Transaction, a registered remote database, or a
  // TUniversalTransaction (the query then runs in its private transaction).
  explicit TUniversalQuery(TNorvaBaseClass* transactionObject);
  ~TUniversalQuery() override;
  std::string ClassName() const override { return "TUniversalQuery"; }

  void Open() { fInternalQuery->Open(); }
  void Close() { fInternalQuery->Close(); }
  void First() { fInternalQuery->First(); }
  void Next() { fInternalQuery->Next(); }
  void ExecSQL() { fInternalQuery->ExecSQL(); }
  const IQueryFieldParamPtr& FieldByName(std::string_view FieldName) { return fInternalQuery->FieldByName(FieldName); }
  const IQueryFieldParamPtr& ParamByName(std::string_view ParamName) { return fInternalQuery->ParamByName(ParamName); }
  bool IsEmpty() { return fInternalQuery->IsEmpty(); }
  bool Eof() { return fInternalQuery->Eof(); }
  int RecNo() { return fInternalQuery->RecNo(); }
  int RecordCount() { return fInternalQuery->RecordCount(); }
  void EnableControls() { fInternalQuery->EnableControls(); }
  void DisableControls() { fInternalQuery->DisableControls(); }
  void Insert() { fInternalQuery->Insert(); }
  void Edit() { fInternalQuery->Edit(); }
  void Post() { fInternalQuery->Post(); }
  void Delete() { fInternalQuery->Delete(); }
  void SetKeyFields(const std::string& Value) { fInternalQuery->SetKeyFields(Value); }
  bool Locate(const std::string& KeyFields, const TVariant& KeyValues, TLocateOptions Options) {
    return fInternalQuery->Locate(KeyFields, KeyValues, Options);
  }

  TFields* Fields() { return fInternalQuery->GetFields(); }
  TParams* Params() { return fInternalQuery->GetParams(); }
  // The SQL lines (a live list).
  TTextLines& SQL();
  void SetSQL(const TTextLines& Value) { fInternalQuery->SetSQL(Value); }
  TTextLines* SELECT_SQL() { return fInternalQuery->GetSELECT_SQL(); }
  TTextLines* INSERT_SQL() { return fInternalQuery->GetINSERT_SQL(); }
  TTextLines* UPDATE_SQL() { return fInternalQuery->GetUPDATE_SQL(); }
  TTextLines* DELETE_SQL() { return fInternalQuery->GetDELETE_SQL(); }
  void SetSELECT_SQL(const TTextLines& Value) { fInternalQuery->SetSELECT_SQL(Value); }
  void SetINSERT_SQL(const TTextLines& Value) { fInternalQuery->SetINSERT_SQL(Value); }
  void SetUPDATE_SQL(const TTextLines& Value) { fInternalQuery->SetUPDATE_SQL(Value); }
  void SetDELETE_SQL(const TTextLines& Value) { fInternalQuery->SetDELETE_SQL(Value); }
  TNorvaBaseClass* Transaction() { return fInternalQuery->GetTransaction(); }
  TDataSetState State() { return fInternalQuery->GetState(); }
  bool isDriverFirebird() { return fInternalQuery->GetIsDriverFirebird(); }
  bool isDriverMSSQL() { return fInternalQuery->GetIsDriverMSSQL(); }
  bool isDriverSQLITE() { return fInternalQuery->GetisDriverSQLITE(); }
  bool HasSQL_STRINGS() { return fInternalQuery->GetINSERT_SQL() != nullptr; }
  TUniversalQueryDriver& Driver() { return *fInternalQuery; }

 private:
  std::unique_ptr<TUniversalQueryDriver> fInternalQuery;
};

class TUniversalTransaction : public TNorvaBaseClass {
 public:
  // Refuses: a universal transaction is always made on a transaction object.
  TUniversalTransaction();
  // Makes a private native transaction on the connection of the object (a
  // TUniTransaction, a TIB_Transaction or a TUniversalTransaction); a
  // registered remote database is used itself.
  explicit TUniversalTransaction(TNorvaBaseClass* transactionObject);
  ~TUniversalTransaction() override;
  std::string ClassName() const override { return "TUniversalTransaction"; }

  void StartTransaction(bool isRollback);
  void CommitTransaction();
  void RollbackTransaction();
  TNorvaBaseClass* GetInternalTransaction();
  std::string InternalClassType();
  // "SELECT GEN_ID(%S, %D) AS GENVALUE FROM RDB$DATABASE" in this transaction.
  int GetGeneratorValue(const std::string& aGenName, int aIncValue);

 private:
  IUniversalTransactionDriverPtr fDriver;
};

class TUniTransaction;
class TIB_Transaction;

class TUniTransactionDriver : public IUniversalTransactionDriver {
 public:
  explicit TUniTransactionDriver(TUniTransaction* readTransaction);
  ~TUniTransactionDriver() override;
  void StartDriverTransaction(bool isRollback) override;
  void CommitDriver() override;
  void RollbackDriver() override;
  bool InTransactionDriver() override;
  TNorvaBaseClass* GetDriverNativeObject() override;

 private:
  std::unique_ptr<TUniTransaction> fTransaction;
};

class TIB_Obj_TransactionDriver : public IUniversalTransactionDriver {
 public:
  explicit TIB_Obj_TransactionDriver(TIB_Transaction* readTransaction);
  ~TIB_Obj_TransactionDriver() override;
  void StartDriverTransaction(bool isRollback) override;
  void CommitDriver() override;
  void RollbackDriver() override;
  bool InTransactionDriver() override;
  TNorvaBaseClass* GetDriverNativeObject() override;

 private:
  std::unique_ptr<TIB_Transaction> fTransaction;
};

// The remote-database client (TRemoteDBDatabase, TXDataset) plugs its
// drivers in here; until it does, no object is a remote database and such
// objects are refused like any unknown class.
struct TRemoteDatabaseDrivers {
  // True for an object of exactly the remote-database class.
  std::function<bool(const TNorvaBaseClass&)> IsRemoteDatabase;
  // TX_QueryDriver on the remote database.
  std::function<std::unique_ptr<TUniversalQueryDriver>(TNorvaBaseClass&)> CreateQueryDriver;
  // TX_TransactionDriver on the remote database.
  std::function<IUniversalTransactionDriverPtr(TNorvaBaseClass&)> CreateTransactionDriver;
  // The SQL lines of a remote dataset (or of a class derived from it), else null.
  std::function<TTextLines*(TNorvaBaseClass&)> DatasetSQL;
};
void RegisterRemoteDatabaseDrivers(TRemoteDatabaseDrivers drivers);
const TRemoteDatabaseDrivers& RemoteDatabaseDrivers();
bool IsRemoteDatabase(const TNorvaBaseClass* object);

class TUniversalObject : public TNorvaBaseClass {
 public:
  // Refuses: "Invalid Constructor! <you need to use Create(readTransaction)>".
  TUniversalObject();
  explicit TUniversalObject(TNorvaBaseClass* readTransaction) : fInternalTransaction(readTransaction) {}
  std::string ClassName() const override { return "TUniversalObject"; }
  void DefineProperties(TPropertyList& list) override;

  virtual void LoadFromQuery(TUniversalQuery& workQuery) = 0;
  virtual void LoadFromDatabase(int aID, bool aRaiseExceptionIfEmpty) = 0;
  virtual bool IsEmpty() const { return fID < 1; }
  void Reload() { LoadFromDatabase(fID, true); }

  TNorvaBaseClass* InternalTransaction() const { return fInternalTransaction; }
  void SetInternalTransaction(TNorvaBaseClass* t) { fInternalTransaction = t; }
  int ID() const { return fID; }
  void SetID(int value) { fID = value; }

 protected:
  TNorvaBaseClass* fInternalTransaction = nullptr;
  int fID = 0;
};

}  // namespace bovaris
