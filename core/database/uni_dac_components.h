// UniDAC-style data-access classes: a connection with a provider name
// ("InterBase", "Sqlite", "PostgreSQL"; "MSSQL" is refused on this platform),
// its transactions and queries. Text is UTF8 on every connection.
#pragma once

#include <memory>
#include <string>

#include "core/database/native_dataset.h"

namespace bovaris {

class TUniTransaction;

class TUniConnection : public TNativeConnection {
 public:
  TUniConnection();
  ~TUniConnection() override;
  std::string ClassName() const override { return "TUniConnection"; }

  std::string ProviderName;
  // Firebird: host name or address of a server; empty for the embedded
  // engine. PostgreSQL: the host.
  std::string Server;
  // Firebird and SQLite: the database file; PostgreSQL: the database name.
  std::string Database;
  std::string Username;
  std::string Password;
  int Port = 0;
  bool LoginPrompt = false;
  // Work a query starts by itself is committed after each write.
  bool AutoCommit = true;
  // Provider options, one "Name=Value" line each.
  TTextLines SpecificOptions;
  std::string SpecificOption(const std::string& name) const;
  void SetSpecificOption(const std::string& name, const std::string& value);

  // The transaction queries without one of their own run in: the one
  // assigned, else the connection's own.
  TUniTransaction* DefaultTransaction() const { return fDefaultTransaction; }
  void SetDefaultTransaction(TUniTransaction* transaction);
  // Work on the default transaction (on SQLite and PostgreSQL the
  // connection's one transaction).
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  TDB_TYPEOF DatabaseKind() const override;

 protected:
  TConnectParams MakeConnectParams() const override;

 private:
  friend class TUniTransaction;
  std::unique_ptr<TUniTransaction> fOwnTransaction;
  TUniTransaction* fDefaultTransaction = nullptr;
};

enum TUniIsolationLevel { ilReadCommitted, ilReadUnCommitted, ilRepeatableRead, ilIsolated, ilSnapshot, ilCustom };
enum TCRTransactionAction { taCommit, taRollback };

class TUniTransaction : public TNativeTransaction {
 public:
  explicit TUniTransaction(TUniConnection* connection = nullptr);
  ~TUniTransaction() override;
  std::string ClassName() const override { return "TUniTransaction"; }

  TUniConnection* DefaultConnection() const { return static_cast<TUniConnection*>(Connection()); }
  void SetDefaultConnection(TUniConnection* connection) { SetConnection(connection); }
  TCRTransactionAction DefaultCloseAction() const;
  void SetDefaultCloseAction(TCRTransactionAction action);
  TUniIsolationLevel IsolationLevel() const { return fIsolation; }
  void SetIsolationLevel(TUniIsolationLevel level);
  bool ReadOnly() const { return Params().readOnly; }
  void SetReadOnly(bool value) { Params().readOnly = value; }

 protected:
  bool AutoCommitsImplicitWork() const override;

 private:
  TUniIsolationLevel fIsolation = ilReadCommitted;
};

class TUniQuery : public TNativeDataSet {
 public:
  TUniQuery() = default;
  std::string ClassName() const override { return "TUniQuery"; }

  TUniConnection* Connection() const { return static_cast<TUniConnection*>(TNativeDataSet::Connection()); }
  void SetConnection(TUniConnection* connection) { SetConnectionInternal(connection); }
  TUniTransaction* Transaction() const { return static_cast<TUniTransaction*>(TNativeDataSet::Transaction()); }
  void SetTransaction(TUniTransaction* transaction) { SetTransactionInternal(transaction); }
  TUniTransaction* UpdateTransaction() const {
    return static_cast<TUniTransaction*>(TNativeDataSet::UpdateTransaction());
  }
  void SetUpdateTransaction(TUniTransaction* transaction) { SetUpdateTransactionInternal(transaction); }

 protected:
  TNativeTransaction* DefaultTransaction() const override;
};

}  // namespace bovaris
