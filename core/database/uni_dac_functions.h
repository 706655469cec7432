// Factories and helpers for the UniDAC-style classes: new transactions and
// queries with the system's defaults, work on a transaction whatever the
// database kind, and a connection set up from the JSON form of a connection.
#pragma once

#include <memory>
#include <string>

#include "core/database/db_declarations.h"
#include "core/database/uni_dac_components.h"

namespace bovaris {

std::unique_ptr<TUniConnection> CreateUniConnection();
// A new transaction on the connection, read committed, rolling back open
// work when it is closed. The caller owns it.
std::unique_ptr<TUniTransaction> CreateUniTransaction(TUniConnection* connection);
std::unique_ptr<TUniTransaction> CreateUniTransactionLike(TUniTransaction* transaction);
std::unique_ptr<TUniQuery> CreateUniQuery(TUniTransaction* transaction);
std::unique_ptr<TUniQuery> CreateUniQueryWithUpdate(TUniTransaction* transaction);
void SetUniTransactionDefaults(TUniTransaction* transaction);
void BindUniQuery(TUniQuery* query, TUniTransaction* transaction);
void BindUniQueryWithUpdate(TUniQuery* query, TUniTransaction* transaction);

TDB_TYPEOF GetDB_TYPEOF(const TUniTransaction* transaction);
// On SQLite the work is the connection's own transaction (the rollback flag
// is not used); on the other kinds the transaction's.
void StartUniTransaction(TUniTransaction* transaction, bool isRollback);
void CommitUniTransaction(TUniTransaction* transaction);
void RollbackUniTransaction(TUniTransaction* transaction);
bool IsUniTransactionActive(TUniTransaction* transaction);
int GetUniGeneratorValue(TUniTransaction* transaction, const std::string& aGenName, int aIncValue);
bool IsConnectionFirebird(const TUniTransaction* transaction);
bool IsConnectionSQLite(const TUniTransaction* transaction);

// Configures (and leaves closed) a connection from a JSON object with
// "DB_TYPEOF" (1 SQL Server, 2 Firebird, 3 SQLite, 4 PostgreSQL),
// "DB_SERVER", "DB_DATABASE", "DB_USER", "DB_PASS", "DB_PORT" (and for SQL
// Server "DB_AUTH", "APP_NAME"). Firebird with an empty "DB_SERVER" is the
// embedded engine.
void SetupUniDacConnection(TUniConnection* connection, const std::string& jsonConnection);

}  // namespace bovaris
