/*
 * Binds the UniDAC-style and IB Objects-style query drivers to their native queries. Each
 * constructor checks the class of the transaction it is given and then has a helper create the
 * query on it. The base template forwards calls to that query, so the constructor must have filled
 * fQuery before any other method runs.
 */
#include "core/database/universal_query_drivers.h"

#include "core/database/ib_obj_functions.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_field_param.h"
#include "core/database/universal_functions.h"

namespace bovaris {

// ---------------------------------------------------------- TUniQueryDriver

TUniQueryDriver::TUniQueryDriver(TNorvaBaseClass* transactionObject) {
  // The cast also gives null for a null pointer, so a missing transaction raises the same error as
  // one of another class.
  auto* t = dynamic_cast<TUniTransaction*>(transactionObject);
  if (!t) RaiseError("TUniQueryDriver.Create->transactionObject is not TUniTransaction!");
  fQuery = CreateUniQuery(t);
}

TUniQueryDriver::~TUniQueryDriver() = default;

std::string TUniQueryDriver::ProviderName() const {
  // A query without a transaction or connection yields an empty name, so all three driver tests
  // answer false instead of dereferencing null.
  const TUniTransaction* t = fQuery->Transaction();
  const TUniConnection* c = t ? t->DefaultConnection() : nullptr;
  return c ? c->ProviderName : "";
}

bool TUniQueryDriver::GetIsDriverFirebird() { return SameText(ProviderName(), "InterBase"); }
bool TUniQueryDriver::GetIsDriverMSSQL() { return ProviderName() == "MSSQL"; }
bool TUniQueryDriver::GetisDriverSQLITE() { return ProviderName() == "Sqlite"; }

// ------------------------------------------------------ TIB_Obj_QueryDriver

TIB_Obj_QueryDriver::TIB_Obj_QueryDriver(TNorvaBaseClass* transactionObject) {
  auto* t = dynamic_cast<TIB_Transaction*>(transactionObject);
  if (!t) RaiseError("TIB_Obj_QueryDriver.Create->transactionObject is not TIB_Transaction!");
  fQuery = CreateIBObjQuery(t);
}

TIB_Obj_QueryDriver::~TIB_Obj_QueryDriver() = default;

bool TIB_Obj_QueryDriver::Locate(const std::string& KeyFields, const TVariant& KeyValues,
                                 TLocateOptions Options) {
  return fQuery->Locate(KeyFields, KeyValues, MapIBObjLocateOptions(Options));
}

TFields* TIB_Obj_QueryDriver::GetFields() {
  // Code that must work with both drivers reads columns through FieldByName, since this call
  // always raises.
  RaiseError("TIB_Obj_QueryDriver.GetFields: TIB_Query uses TIB_Columns, not TFields — not supported");
}

TDataSetState TIB_Obj_QueryDriver::GetState() { return MapIBObjDatasetState(fQuery->State()); }

}  // namespace bovaris
