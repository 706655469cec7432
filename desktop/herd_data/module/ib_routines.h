// Transaction and query routines over the IB Objects-style classes, shared by
// the main data module, the desktop windows and the worker threads.
#pragma once

#include <memory>
#include <string>

#include "core/database/db_declarations.h"
#include "core/database/ib_obj_components.h"

namespace bovaris {

// A new read-committed transaction on the connection (owned by the caller).
std::unique_ptr<TIB_Transaction> CreateTransaction(TIB_Connection& aConnection);
std::unique_ptr<TIB_Transaction> CreateTransactionLike(TIB_Transaction& aTransaction);
// A new query bound to the transaction and its connection, with empty SQL.
std::unique_ptr<TIB_Query> CreateQuery(TIB_Transaction& aTransaction);
// Closes the query and binds it to the transaction and its connection.
void AttachQuery(TIB_Query& aQuery, TIB_Transaction& aTransaction);

// "SELECT GEN_ID(<name>, <step>) AS GENVALUE FROM RDB$DATABASE" on a
// temporary query of the transaction. The name must be a plain identifier.
int GetGeneratorValue(TIB_Transaction& aTransaction, const std::string& aGeneratorName, int aStep);
// The field's integer, or -1 when the query is closed or empty.
int GetQueryInteger(TIB_Query& aQuery, const std::string& aFieldName);

// Rolls back (retaining) when active, then starts.
void RestartTransaction(TIB_Transaction& aTransaction);
void CommitRetainingIfActive(TIB_Transaction& aTransaction);
void RollbackRetainingIfActive(TIB_Transaction& aTransaction);

// A connection built from a connection record (the caller owns it): server
// and path (the embedded engine when no server is named), user, password.
std::unique_ptr<TIB_Connection> CreateIBDatabase(const TDatabaseConnectionInfo& aInfo);

// The Firebird server of the options' server text: empty (the embedded
// engine on this computer) when the text is blank.
std::string FirebirdServerOfText(const std::string& aServerText);

}  // namespace bovaris
