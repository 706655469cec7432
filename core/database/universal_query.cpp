/*
 * Gives queries and transactions one face over several data-access libraries. The class of the
 * transaction object picks a driver: IB Objects and UniDAC-style are built in, and a remote kind
 * is served by functions registered beforehand. TUniversalQuery and TUniversalTransaction keep
 * that driver and forward to it. A query built on a TUniversalTransaction uses the transaction
 * inside it, so both act on the same work.
 */
#include "core/database/universal_query.h"

#include <typeinfo>

#include "core/database/ib_obj_functions.h"
#include "core/database/native_sql.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query_drivers.h"

namespace bovaris {

namespace {

// A function-local static is built on first use, so registration also works from another file's
// static initialisation, whatever order the files start in.
TRemoteDatabaseDrivers& Remote() {
  static TRemoteDatabaseDrivers drivers;
  return drivers;
}

// An exact match, not a derived one; a null object gives false before typeid could throw on it.
template <typename T>
bool IsExactly(const TNorvaBaseClass* o) {
  return o && typeid(*o) == typeid(T);
}

// The query driver for an object of one of the native classes, else null.
std::unique_ptr<TUniversalQueryDriver> NativeQueryDriver(TNorvaBaseClass* o) {
  if (IsExactly<TIB_Transaction>(o)) return std::make_unique<TIB_Obj_QueryDriver>(o);
  if (IsExactly<TUniTransaction>(o)) return std::make_unique<TUniQueryDriver>(o);
  // IsRemoteDatabase has already made sure that CreateQueryDriver is set, so this never calls an
  // empty function.
  if (IsRemoteDatabase(o)) return Remote().CreateQueryDriver(*o);
  return nullptr;
}

// Null when the class is unknown, which lets the constructor try unwrapping before it reports an
// error. The two built-in drivers do not adopt the object; they only use it as the model for a
// transaction of their own.
IUniversalTransactionDriverPtr NativeTransactionDriver(TNorvaBaseClass* o) {
  if (IsExactly<TIB_Transaction>(o))
    return std::make_shared<TIB_Obj_TransactionDriver>(static_cast<TIB_Transaction*>(o));
  if (IsExactly<TUniTransaction>(o)) return std::make_shared<TUniTransactionDriver>(static_cast<TUniTransaction*>(o));
  if (IsRemoteDatabase(o)) return Remote().CreateTransactionDriver(*o);
  return nullptr;
}

}  // namespace

// Replaces the whole set, so a second registration drops the functions of the first.
void RegisterRemoteDatabaseDrivers(TRemoteDatabaseDrivers drivers) { Remote() = std::move(drivers); }
const TRemoteDatabaseDrivers& RemoteDatabaseDrivers() { return Remote(); }

// Answers false for null and as long as no remote drivers are registered, so remote objects are
// treated as an invalid class until then.
bool IsRemoteDatabase(const TNorvaBaseClass* object) {
  const auto& r = Remote();
  return object && r.IsRemoteDatabase && r.CreateQueryDriver && r.IsRemoteDatabase(*object);
}

// ---------------------------------------------------------- TUniversalQuery

TUniversalQuery::TUniversalQuery() { throw ENorvaError(kInvalidConstructorText); }

TUniversalQuery::TUniversalQuery(TNorvaBaseClass* transactionObject) {
  constexpr const char* invalid = "TUniversalQuery->Invalid transactionObject on Create!";
  if (!transactionObject) RaiseError(invalid);
  // The object itself is tried first, and only then the transaction inside a
  // TUniversalTransaction. If that one has no driver either, the constructor throws and no query
  // without a driver can exist.
  fInternalQuery = NativeQueryDriver(transactionObject);
  if (!fInternalQuery) {
    if (auto* u = dynamic_cast<TUniversalTransaction*>(transactionObject))
      fInternalQuery = NativeQueryDriver(u->GetInternalTransaction());
  }
  if (!fInternalQuery) RaiseError(invalid);
}

TUniversalQuery::~TUniversalQuery() = default;

// Callers edit the very lines object the driver hands back, with no copy made here. A driver may
// return null, which must not be dereferenced.
TTextLines& TUniversalQuery::SQL() {
  TTextLines* sql = fInternalQuery->GetSQL();
  if (!sql) RaiseError("TUniversalQuery->the driver has no SQL text");
  return *sql;
}

// ---------------------------------------------------- TUniversalTransaction

TUniversalTransaction::TUniversalTransaction() { throw ENorvaError(kInvalidConstructorText); }

TUniversalTransaction::TUniversalTransaction(TNorvaBaseClass* transactionObject) {
  // Tested apart from the unknown class because the later message calls ClassName on the object.
  if (!transactionObject) RaiseError("TUniversalTransaction.Create->transactionObject is nil");
  fDriver = NativeTransactionDriver(transactionObject);
  // Wrapping another TUniversalTransaction does not share its driver. For the two built-in kinds
  // the new wrapper gets a transaction object of its own, modelled on the inner one.
  if (!fDriver && IsExactly<TUniversalTransaction>(transactionObject))
    fDriver = NativeTransactionDriver(static_cast<TUniversalTransaction*>(transactionObject)->GetInternalTransaction());
  if (!fDriver)
    RaiseError(FormatMsg("TUniversalTransaction.Create->Invalid transaction class type %S",
                         {transactionObject->ClassName()}));
}

TUniversalTransaction::~TUniversalTransaction() = default;

void TUniversalTransaction::StartTransaction(bool isRollback) { fDriver->StartDriverTransaction(isRollback); }
void TUniversalTransaction::CommitTransaction() { fDriver->CommitDriver(); }
void TUniversalTransaction::RollbackTransaction() { fDriver->RollbackDriver(); }
TNorvaBaseClass* TUniversalTransaction::GetInternalTransaction() { return fDriver->GetDriverNativeObject(); }
std::string TUniversalTransaction::InternalClassType() { return ClassNameOf(GetInternalTransaction()); }

// For "GEN_ORDERS" and 1 the text is SELECT GEN_ID(GEN_ORDERS, 1) AS GENVALUE FROM RDB$DATABASE.
// With the generator at 41 this returns 42 and leaves it there; an increment of 0 returns 41 and
// changes nothing. Firebird does not undo the step on rollback.
int TUniversalTransaction::GetGeneratorValue(const std::string& aGenName, int aIncValue) {
  if (!IsSqlIdentifier(aGenName)) RaiseError(FormatMsg("GetGeneratorValue->Invalid generator name %S", {aGenName}));
  TUniversalQuery q(this);
  // GEN_ID and RDB$DATABASE are Firebird's, so other databases are refused before any SQL is sent.
  // RDB$DATABASE holds a single row, so the generator advances once.
  if (!q.isDriverFirebird()) RaiseError("GetGeneratorValue->generators need a Firebird database");
  q.Close();
  q.SQL().Add(FormatMsg("SELECT GEN_ID(%S, %D) AS GENVALUE FROM RDB$DATABASE", {aGenName, std::to_string(aIncValue)}));
  q.Open();
  return q.FieldByName("GENVALUE")->GetAsInteger();
}

// ---------------------------------------------------- transaction drivers

TUniTransactionDriver::TUniTransactionDriver(TUniTransaction* readTransaction)
    : fTransaction(CreateUniTransactionLike(readTransaction)) {}
// Ends the transaction object this driver created. The readTransaction given to the constructor is
// not kept and stays with its owner.
TUniTransactionDriver::~TUniTransactionDriver() = default;
void TUniTransactionDriver::StartDriverTransaction(bool isRollback) { StartUniTransaction(fTransaction.get(), isRollback); }
void TUniTransactionDriver::CommitDriver() { CommitUniTransaction(fTransaction.get()); }
void TUniTransactionDriver::RollbackDriver() { RollbackUniTransaction(fTransaction.get()); }
bool TUniTransactionDriver::InTransactionDriver() { return IsUniTransactionActive(fTransaction.get()); }
// Hands out the driver's own transaction, not the one it was modelled on. Queries must be built on
// this object for commit and rollback here to cover their work, and the pointer is good only while
// the driver lives.
TNorvaBaseClass* TUniTransactionDriver::GetDriverNativeObject() { return fTransaction.get(); }

// Built like the UniDAC-style driver: starting, committing or rolling back acts on the new
// transaction, never directly on readTransaction.
TIB_Obj_TransactionDriver::TIB_Obj_TransactionDriver(TIB_Transaction* readTransaction)
    : fTransaction(CreateIBObjTransactionLike(readTransaction)) {}
TIB_Obj_TransactionDriver::~TIB_Obj_TransactionDriver() = default;
void TIB_Obj_TransactionDriver::StartDriverTransaction(bool isRollback) {
  StartIBObjTransaction(fTransaction.get(), isRollback);
}
void TIB_Obj_TransactionDriver::CommitDriver() { CommitIBObjTransaction(fTransaction.get()); }
void TIB_Obj_TransactionDriver::RollbackDriver() { RollbackIBObjTransaction(fTransaction.get()); }
bool TIB_Obj_TransactionDriver::InTransactionDriver() { return IsIBObjTransactionActive(fTransaction.get()); }
TNorvaBaseClass* TIB_Obj_TransactionDriver::GetDriverNativeObject() { return fTransaction.get(); }

// --------------------------------------------------------- TUniversalObject

TUniversalObject::TUniversalObject() {
  throw ENorvaError("Invalid Constructor! <you need to use Create(readTransaction)>");
}

// Passes the address of fID, not its value, so the list works on the member itself. ID is added
// before the base class's properties and so precedes them.
void TUniversalObject::DefineProperties(TPropertyList& list) {
  list.AddInteger("ID", &fID);
  TNorvaBaseClass::DefineProperties(list);
}

}  // namespace bovaris
