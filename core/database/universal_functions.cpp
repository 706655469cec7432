/*
 * Lets callers work on a transaction or dataset held as a plain TNorvaBaseClass pointer. The
 * transaction helpers find the exact class and pass the call to IB Objects, the UniDAC-style
 * functions or TUniversalTransaction, and raise an error naming the class when none matches.
 * Generator reads and deletes build a temporary universal object on the given transaction, while
 * the SQL line helpers reach into the dataset's own text.
 */
#include "core/database/universal_functions.h"

#include <typeinfo>

#include "core/database/native_sql.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"

namespace bovaris {

namespace {
// Matches the exact class only, so an object of a derived class gives null and ends in the
// caller's error branch. The null test comes first because typeid on a dereferenced null pointer
// throws std::bad_typeid.
template <typename T>
T* Exactly(TNorvaBaseClass* o) {
  return o && typeid(*o) == typeid(T) ? static_cast<T*>(o) : nullptr;
}
}  // namespace

void StartObjectTransaction(TNorvaBaseClass* transactionObject, bool isRollback) {
  if (auto* t = Exactly<TIB_Transaction>(transactionObject)) {
    // Open work must be rolled back before the new start, and only when there is some. With
    // isRollback false, StartTransaction is called whatever the current state.
    if (isRollback && t->InTransaction()) t->Rollback();
    t->StartTransaction();
  } else if (auto* u = Exactly<TUniTransaction>(transactionObject)) {
    StartUniTransaction(u, isRollback);
  } else if (auto* v = Exactly<TUniversalTransaction>(transactionObject)) {
    v->StartTransaction(isRollback);
  } else {
    RaiseError(FormatMsg("StartObjectTransaction->Invalid transactionObject %S", {ClassNameOf(transactionObject)}));
  }
}

void CommitObjectTransaction(TNorvaBaseClass* transactionObject) {
  if (auto* t = Exactly<TIB_Transaction>(transactionObject)) {
    t->Commit();
  } else if (auto* u = Exactly<TUniTransaction>(transactionObject)) {
    CommitUniTransaction(u);
  } else if (auto* v = Exactly<TUniversalTransaction>(transactionObject)) {
    v->CommitTransaction();
  } else {
    RaiseError(FormatMsg("CommitObjectTransaction->Invalid transactionObject %S", {ClassNameOf(transactionObject)}));
  }
}

void RollbackObjectTransaction(TNorvaBaseClass* transactionObject) {
  if (auto* t = Exactly<TIB_Transaction>(transactionObject)) {
    t->Rollback();
  } else if (auto* u = Exactly<TUniTransaction>(transactionObject)) {
    RollbackUniTransaction(u);
  } else if (auto* v = Exactly<TUniversalTransaction>(transactionObject)) {
    v->RollbackTransaction();
  } else {
    RaiseError(
        FormatMsg("RollbackObjectTransaction->Invalid transactionObject %S", {ClassNameOf(transactionObject)}));
  }
}

// For the two native classes the temporary wrapper makes its own transaction modelled on the given
// one, so the generator is not read through the caller's transaction object.
int GetObjectGeneratorValue(TNorvaBaseClass* transactionObject, const std::string& aGenName, int aIncValue) {
  TUniversalTransaction t(transactionObject);
  return t.GetGeneratorValue(aGenName, aIncValue);
}

// The condition is added as written and must bring its own WHERE: "ORDERS" with "WHERE ID = 5"
// gives DELETE FROM ORDERS and then that line. An empty condition deletes every row. No commit is
// made here.
void DeleteFromTable(TNorvaBaseClass* transactionObject, const std::string& tableName, const std::string& condition) {
  // A table name cannot be bound as a parameter and goes into the text itself, so it must be a
  // plain identifier.
  if (!IsSqlIdentifier(tableName)) RaiseError(FormatMsg("DeleteFromTable->Invalid table name %S", {tableName}));
  TUniversalQuery q(transactionObject);
  q.Close();
  q.SQL().Clear();
  q.SQL().Add(FormatMsg("DELETE FROM %S", {tableName}));
  if (!condition.empty()) q.SQL().Add(condition);
  q.ExecSQL();
}

namespace {
// Classes derived from TUniQuery are accepted here, unlike in the transaction helpers. Null means
// the dataset is missing or has no known SQL text, and the callers turn that into an error.
TTextLines* DatasetSQL(TNorvaBaseClass* dataset) {
  if (auto* q = dynamic_cast<TUniQuery*>(dataset)) return &q->SQL();
  const auto& remote = RemoteDatabaseDrivers();
  if (dataset && remote.DatasetSQL) return remote.DatasetSQL(*dataset);
  return nullptr;
}
}  // namespace

std::string GetSQL_Line(TNorvaBaseClass* dataset, int index) {
  TTextLines* sql = DatasetSQL(dataset);
  if (!sql) RaiseError(FormatMsg("GetSQL_Line->Invalid dataset class type %S", {ClassNameOf(dataset)}));
  return (*sql)[index];
}

void SetSQL_Line(TNorvaBaseClass* dataset, int index, const std::string& text) {
  TTextLines* sql = DatasetSQL(dataset);
  if (!sql) RaiseError(FormatMsg("SetSQL_Line->Invalid dataset class type %S", {ClassNameOf(dataset)}));
  sql->Set(index, text);
}

TDataSetState MapIBObjDatasetState(TIB_DatasetState state) {
  switch (state) {
    case dssBrowse: return dsBrowse;
    case dssEdit: return dsEdit;
    case dssInsert: return dsInsert;
    default: return dsInactive;
  }
}

// Flags are translated one by one, so the two libraries need not share bit values. Both flags set
// give both set in the result, and any other option is dropped.
TIB_LocateOptions MapIBObjLocateOptions(TLocateOptions options) {
  TIB_LocateOptions o = 0;
  if (options & loCaseInsensitive) o |= lopCaseInsensitive;
  if (options & loPartialKey) o |= lopPartialKey;
  return o;
}

}  // namespace bovaris
