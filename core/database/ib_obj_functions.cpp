/*
 * Creates transactions and queries, ties them together, and starts or ends their work. A query
 * takes its connection from the transaction it is bound to. Commit and rollback do nothing when no
 * work is in progress. Apart from the calls that test for null, the functions need a valid
 * pointer.
 */
#include "core/database/ib_obj_functions.h"

namespace bovaris {

std::unique_ptr<TIB_Transaction> CreateIBObjTransaction(TIB_Connection* connection) {
  auto t = std::make_unique<TIB_Transaction>(connection);
  SetIBObjTransactionDefaults(t.get());
  return t;
}

std::unique_ptr<TIB_Transaction> CreateIBObjTransactionLike(TIB_Transaction* transaction) {
  if (!transaction) RaiseError("CreateIBObjTransactionLike->transaction is nil!");
  // Only the connection is taken over; the isolation is set afresh and a read-only flag on the
  // source is not copied.
  return CreateIBObjTransaction(transaction->IB_Connection());
}

std::unique_ptr<TIB_Query> CreateIBObjQuery(TIB_Transaction* transaction) {
  auto q = std::make_unique<TIB_Query>();
  BindIBObjQuery(q.get(), transaction);
  return q;
}

void SetIBObjTransactionDefaults(TIB_Transaction* transaction) { transaction->SetIsolation(tiCommitted); }

void BindIBObjQuery(TIB_Query* query, TIB_Transaction* transaction) {
  // Closing comes first so that no result of the old connection stays open while the query is
  // moved. A null transaction leaves the query without connection and transaction.
  query->Close();
  query->SetIB_Connection(transaction ? transaction->IB_Connection() : nullptr);
  query->SetIB_Transaction(transaction);
}

void StartIBObjTransaction(TIB_Transaction* transaction, bool isRollback) {
  // With isRollback set, work in progress is discarded before the new start; without it,
  // StartTransaction is called even if work is active.
  if (isRollback && transaction->InTransaction()) transaction->Rollback();
  transaction->StartTransaction();
}

void CommitIBObjTransaction(TIB_Transaction* transaction) {
  if (transaction->InTransaction()) transaction->Commit();
}

void RollbackIBObjTransaction(TIB_Transaction* transaction) {
  if (transaction->InTransaction()) transaction->Rollback();
}

bool IsIBObjTransactionActive(TIB_Transaction* transaction) { return transaction->InTransaction(); }

void SetIB_QueryFieldVisible(TIB_Query* query, const std::string& fieldName, bool visible) {
  const std::string entry = UpperCase(FormatMsg(visible ? "%S=True" : "%S=False", {fieldName}));
  TTextLines& list = query->FieldsVisible();
  bool replaced = false;
  for (int i = 0; i < list.Count(); ++i)
    if (list[i].starts_with(fieldName)) {
      list.Set(i, entry);
      replaced = true;
    }
  if (!replaced) list.Add(entry);
}

}  // namespace bovaris
