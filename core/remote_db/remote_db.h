// The remote-database client: a connection (TRemoteDBDatabase) to a farm's
// server and its datasets (TXDataset), which read and write the server's
// rows over JSON requests (docs/cloud-wire.md), plus the drivers that let a
// universal query and a universal transaction run on such a database.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/database/native_dataset.h"
#include "core/database/universal_interfaces.h"
#include "core/database/universal_query_drivers.h"
#include "core/text/json_segments.h"

namespace bovaris {

// Time limits of the requests of a remote database.
struct TRemoteRequestLimits {
  long connectTimeoutSec = 10;
  long callTimeoutSec = 120;
  std::string caFile;  // certificate authorities; system ones when empty
};

class TRemoteDBDatabase : public TNativeConnection {
 public:
  TRemoteDBDatabase();
  ~TRemoteDBDatabase() override;
  std::string ClassName() const override { return "TRemoteDBDatabase"; }

  // The farm's server ("https://host:port"); the database is "<server>/RemoteDB".
  std::string ServerAddress() const { return fServerAddress; }
  void SetServerAddress(const std::string& address) { fServerAddress = address; }
  // The bearer token every request carries.
  void SetToken(const std::string& token) {
    std::lock_guard lock(fTokenMutex);
    fToken = token;
  }
  // Called when the server refuses the token (401): a new token, with which
  // the request is made once more. None by default.
  void SetTokenRenewal(std::function<std::string()> renew) { fRenewToken = std::move(renew); }
  const TRemoteRequestLimits& Limits() const { return fLimits; }
  void SetLimits(const TRemoteRequestLimits& limits) { fLimits = limits; }
  // Rows a query or a fetch brings at a time.
  int PageRows() const { return fPageRows; }
  void SetPageRows(int rows) { fPageRows = rows > 0 ? rows : 1; }

  // Connecting asks the server (a refused token or a stopped server fails here).
  void SetConnected(bool value) { value ? Connect() : Disconnect(); }
  TDB_TYPEOF DatabaseKind() const override { return dbFIREBIRD; }

  // "<server>/RemoteDB".
  std::string DatabaseUrl() const;
  // One request of the database: POST "<server>/RemoteDB/<route>" with the
  // body; the answer's JSON. A failure raises "RemoteDB request error: ..."
  // with the status, or the no-answer form with its connection code.
  TJSONValue Request(const std::string& route, const TJSONValue& body) const;
  // The same, the answer's text as received.
  std::string RequestText(const std::string& route, const TJSONValue& body) const;

  // The transaction datasets run in (its commit and rollback do nothing:
  // each write is applied on the server as it is made).
  TNativeTransaction* OwnTransaction() const { return fOwnTransaction.get(); }

 protected:
  TConnectParams MakeConnectParams() const override { return {}; }
  std::unique_ptr<IBackendConnection> CreateBackend() override;

 private:
  std::string fServerAddress;
  // A query reads its next page on a thread of its own: the token is shared.
  mutable std::mutex fTokenMutex;
  mutable std::string fToken;
  std::function<std::string()> fRenewToken;
  TRemoteRequestLimits fLimits;
  int fPageRows = 500;
  std::unique_ptr<TNativeTransaction> fOwnTransaction;
};

class TXDataset : public TNativeDataSet {
 public:
  explicit TXDataset(TRemoteDBDatabase* database = nullptr);
  std::string ClassName() const override { return "TXDataset"; }

  TRemoteDBDatabase* Database() const { return static_cast<TRemoteDBDatabase*>(Connection()); }
  void SetDatabase(TRemoteDBDatabase* database);
  // Posted and deleted rows go to the server at once (each one request).
  bool AutoApply() const { return fAutoApply; }
  void SetAutoApply(bool value) { fAutoApply = value; }

 protected:
  TNativeTransaction* DefaultTransaction() const override;

 private:
  bool fAutoApply = false;
};

// The query and transaction drivers of a remote database.
class TX_QueryDriver : public TNativeQueryDriver<TXDataset> {
 public:
  explicit TX_QueryDriver(TNorvaBaseClass* transactionObject);
  ~TX_QueryDriver() override;
  std::string ClassName() const override { return "TX_QueryDriver"; }

  TTextLines* GetDELETE_SQL() override { return nullptr; }
  TTextLines* GetINSERT_SQL() override { return nullptr; }
  void SetDELETE_SQL(const TTextLines&) override {}
  void SetINSERT_SQL(const TTextLines&) override {}
  bool HasParams() override { return fQuery->Params().Count() > 0; }
  void SetKeyFields(const std::string& Value) override { fQuery->SetKeyFields(Value); }
  bool Locate(const std::string& KeyFields, const TVariant& KeyValues, TLocateOptions Options) override {
    return fQuery->Locate(KeyFields, KeyValues, Options);
  }
  TNorvaBaseClass* GetTransaction() override { return fQuery->Database(); }
  TParams* GetParams() override { return &fQuery->Params(); }
  TFields* GetFields() override { return &fQuery->Fields(); }
  TDataSetState GetState() override { return fQuery->State(); }
  bool GetIsDriverFirebird() override { return true; }
  bool GetIsDriverMSSQL() override { return false; }
  bool GetisDriverSQLITE() override { return false; }
};

class TX_TransactionDriver : public IUniversalTransactionDriver {
 public:
  explicit TX_TransactionDriver(TRemoteDBDatabase* database) : fDatabase(database) {}
  // Each write is applied on the server as it is made: nothing to start or end.
  void StartDriverTransaction(bool) override {}
  void CommitDriver() override {}
  void RollbackDriver() override {}
  bool InTransactionDriver() override { return false; }
  TNorvaBaseClass* GetDriverNativeObject() override { return fDatabase; }

 private:
  TRemoteDBDatabase* fDatabase;
};

// Plugs the remote database into the universal query layer.
void RegisterRemoteDatabaseDrivers();

// The remote-dataset helpers.
std::unique_ptr<TXDataset> CreateXDataset(TRemoteDBDatabase* database);
std::unique_ptr<TXDataset> CreateXDatasetAutoApply(TRemoteDBDatabase* database);
// -1 when the dataset is empty, else the field's integer (0 for null).
int GetXDatasetInteger(TXDataset& dataset, const std::string& fieldName);
// GEN_ID of the generator on the server.
int GetRemoteGeneratorValue(TRemoteDBDatabase* database, const std::string& generatorName, int increment);

}  // namespace bovaris
