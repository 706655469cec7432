/*
 * Builds connections, transactions and queries, and wraps the retaining commit and rollback with a
 * check that a transaction is active. Queries get their connection and transaction through one
 * attach routine, which generator reads also use by way of a temporary query. Created objects are
 * handed over as unique pointers, but a query keeps a plain pointer to its transaction, which must
 * outlive its use.
 */
#include "desktop/herd_data/module/ib_routines.h"

#include <cctype>

namespace bovaris {

std::unique_ptr<TIB_Transaction> CreateTransaction(TIB_Connection& aConnection) {
  auto tr = std::make_unique<TIB_Transaction>(&aConnection);
  tr->SetIsolation(tiCommitted);
  return tr;
}

std::unique_ptr<TIB_Transaction> CreateTransactionLike(TIB_Transaction& aTransaction) {
  if (!aTransaction.IB_Connection()) RaiseError("CreateTransactionLike->transaction without connection");
  return CreateTransaction(*aTransaction.IB_Connection());
}

std::unique_ptr<TIB_Query> CreateQuery(TIB_Transaction& aTransaction) {
  auto q = std::make_unique<TIB_Query>();
  AttachQuery(*q, aTransaction);
  return q;
}

void AttachQuery(TIB_Query& aQuery, TIB_Transaction& aTransaction) {
  aQuery.Close();
  aQuery.SetIB_Connection(aTransaction.IB_Connection());
  aQuery.SetIB_Transaction(&aTransaction);
}

// A generator name cannot be a bound parameter, so it goes into the SQL text and is limited to
// letters, digits, underscore and dollar; an empty name raises too. With the generator at 41, step
// 1 returns 42, and a rollback does not take that back.
int GetGeneratorValue(TIB_Transaction& aTransaction, const std::string& aGeneratorName, int aStep) {
  bool plain = !aGeneratorName.empty();
  for (char c : aGeneratorName)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) plain = false;
  if (!plain) RaiseError("GetGeneratorValue->Invalid generator name " + aGeneratorName);
  auto q = CreateQuery(aTransaction);
  q->SQL().SetText(FormatMsg("SELECT GEN_ID(%S, %D) AS GENVALUE FROM RDB$DATABASE",
                             {aGeneratorName, std::to_string(aStep)}));
  q->Open();
  const int value = q->FieldByName("GENVALUE").AsInteger();
  q->Close();
  return value;
}

int GetQueryInteger(TIB_Query& aQuery, const std::string& aFieldName) {
  if (!aQuery.Active() || aQuery.IsEmpty()) return -1;
  return aQuery.FieldByName(aFieldName).AsInteger();
}

void RestartTransaction(TIB_Transaction& aTransaction) {
  if (aTransaction.InTransaction()) aTransaction.RollbackRetaining();
  // Tested again because a retaining rollback can leave the transaction active, and then no start
  // is needed.
  if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
}

void CommitRetainingIfActive(TIB_Transaction& aTransaction) {
  if (aTransaction.InTransaction()) aTransaction.CommitRetaining();
}

void RollbackRetainingIfActive(TIB_Transaction& aTransaction) {
  if (aTransaction.InTransaction()) aTransaction.RollbackRetaining();
}

// The connection is only configured here; opening it is left to the caller. A server text of
// blanks trims to empty and selects the local protocol, leaving Server unset.
std::unique_ptr<TIB_Connection> CreateIBDatabase(const TDatabaseConnectionInfo& aInfo) {
  auto db = std::make_unique<TIB_Connection>();
  const std::string server = FirebirdServerOfText(aInfo.mServerName);
  if (server.empty()) {
    db->Protocol = cpLocal;
  } else {
    db->Protocol = cpTCP_IP;
    db->Server = server;
  }
  db->Path = aInfo.mDatabasePath;
  db->Username = aInfo.mFirebirdUser;
  db->Password = aInfo.mFirebirdPass;
  db->SQLDialect = 3;
  return db;
}

std::string FirebirdServerOfText(const std::string& aServerText) { return Trim(aServerText); }

}  // namespace bovaris
