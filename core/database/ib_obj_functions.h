// Factories and helpers for the IB Objects-style classes.
#pragma once

#include <memory>
#include <string>

#include "core/database/ib_obj_components.h"

namespace bovaris {

// A new read-committed transaction on the connection. The caller owns it.
std::unique_ptr<TIB_Transaction> CreateIBObjTransaction(TIB_Connection* connection);
std::unique_ptr<TIB_Transaction> CreateIBObjTransactionLike(TIB_Transaction* transaction);
std::unique_ptr<TIB_Query> CreateIBObjQuery(TIB_Transaction* transaction);
void SetIBObjTransactionDefaults(TIB_Transaction* transaction);
void BindIBObjQuery(TIB_Query* query, TIB_Transaction* transaction);
void StartIBObjTransaction(TIB_Transaction* transaction, bool isRollback);
void CommitIBObjTransaction(TIB_Transaction* transaction);
void RollbackIBObjTransaction(TIB_Transaction* transaction);
bool IsIBObjTransactionActive(TIB_Transaction* transaction);
// Sets "NAME=TRUE" / "NAME=FALSE" in the query's visible-fields list: every
// entry beginning with the field name (case-sensitive) is replaced, else the
// entry is appended.
void SetIB_QueryFieldVisible(TIB_Query* query, const std::string& fieldName, bool visible);

}  // namespace bovaris
