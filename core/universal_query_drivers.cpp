/*
 * Adapts two kinds of query object to the common query driver interface. Each constructor accepts
 * just its own transaction class and creates the query that later calls are forwarded to. Fields
 * and parameters are handed out as wrappers built on the query's own objects, so cached wrappers
 * are dropped once the query reports a new generation or version. The second driver caches field
 * wrappers but not parameter wrappers, and it refuses GetFields.
 */
#include "core/universal_query_drivers.h"

#include "core/ib_obj_functions.h"
#include "core/uni_dac_functions.h"
#include "core/universal_field_param.h"
#include "core/universal_functions.h"

namespace bovaris {

// ---------------------------------------------------------- TUniQueryDriver

TUniQueryDriver::TUniQueryDriver(TNorvaBaseClass* transactionObject)
    : TUniversalQueryDriver(FromTransaction{}) {
  // The cast gives null for a null pointer as well as for another class, so both end in the error
  // and no query is created.
  auto* t = dynamic_cast<TUniTransaction*>(transactionObject);
  if (!t) RaiseError("TUniQueryDriver.Create->transactionObject is not TUniTransaction!");
  fQuery = CreateUniQuery(t);
}

// The body runs before the members are destroyed, so the driver lets go of its wrappers while
// fQuery is still in place.
TUniQueryDriver::~TUniQueryDriver() {
  fFieldWrappers.clear();
  fParamWrappers.clear();
}

IQueryFieldParamPtr TUniQueryDriver::FieldByName(const std::string& FieldName) {
  // Wrappers hold on to field addresses, so those of an earlier generation must go before the
  // search. Within one generation a repeated name returns the same wrapper; names compare exactly,
  // so "ID" and "Id" get separate entries.
  if (fFieldsGeneration != fQuery->FieldsGeneration()) {
    fFieldWrappers.clear();
    fFieldsGeneration = fQuery->FieldsGeneration();
  }
  for (const auto& [name, wrapper] : fFieldWrappers)
    if (name == FieldName) return wrapper;
  auto wrapper = TUniversalField::AsIQueryFieldParam(&fQuery->FieldByName(FieldName));
  fFieldWrappers.emplace_back(FieldName, wrapper);
  return wrapper;
}

IQueryFieldParamPtr TUniQueryDriver::ParamByName(const std::string& ParamName) {
  TParam& p = fQuery->ParamByName(ParamName);  // parses a changed text first
  // The version is compared after the lookup because parsing a changed text there can alter the
  // parameters. Checked earlier, it could let a wrapper of the old set through.
  if (fParamsVersion != fQuery->Params().Version()) {
    fParamWrappers.clear();
    fParamsVersion = fQuery->Params().Version();
  }
  for (const auto& [name, wrapper] : fParamWrappers)
    if (name == ParamName) return wrapper;
  auto wrapper = TUniversalParam::AsIQueryFieldParam(&p);
  fParamWrappers.emplace_back(ParamName, wrapper);
  return wrapper;
}

// Without a transaction or default connection the name is empty, and the three driver checks below
// all answer false.
std::string TUniQueryDriver::ProviderName() const {
  const TUniTransaction* t = fQuery->Transaction();
  const TUniConnection* c = t ? t->DefaultConnection() : nullptr;
  return c ? c->ProviderName : "";
}

bool TUniQueryDriver::GetIsDriverFirebird() { return SameText(ProviderName(), "InterBase"); }
bool TUniQueryDriver::GetIsDriverMSSQL() { return ProviderName() == "MSSQL"; }
bool TUniQueryDriver::GetisDriverSQLITE() { return ProviderName() == "Sqlite"; }

// ------------------------------------------------------ TIB_Obj_QueryDriver

TIB_Obj_QueryDriver::TIB_Obj_QueryDriver(TNorvaBaseClass* transactionObject)
    : TUniversalQueryDriver(FromTransaction{}) {
  auto* t = dynamic_cast<TIB_Transaction*>(transactionObject);
  if (!t) RaiseError("TIB_Obj_QueryDriver.Create->transactionObject is not TIB_Transaction!");
  fQuery = CreateIBObjQuery(t);
}

TIB_Obj_QueryDriver::~TIB_Obj_QueryDriver() { fFieldWrappers.clear(); }

IQueryFieldParamPtr TIB_Obj_QueryDriver::FieldByName(const std::string& FieldName) {
  if (fFieldsGeneration != fQuery->FieldsGeneration()) {
    fFieldWrappers.clear();
    fFieldsGeneration = fQuery->FieldsGeneration();
  }
  for (const auto& [name, wrapper] : fFieldWrappers)
    if (name == FieldName) return wrapper;
  auto wrapper = TUniversalField::AsIQueryFieldParam(&fQuery->FieldByName(FieldName));
  fFieldWrappers.emplace_back(FieldName, wrapper);
  return wrapper;
}

// Asks for a wrapper on each call, so there is no parameter version to track here.
IQueryFieldParamPtr TIB_Obj_QueryDriver::ParamByName(const std::string& ParamName) {
  return TUniversalParam::AsIQueryFieldParam(&fQuery->ParamByName(ParamName));
}

bool TIB_Obj_QueryDriver::Locate(const std::string& KeyFields, const TVariant& KeyValues, TLocateOptions Options) {
  return fQuery->Locate(KeyFields, KeyValues, MapIBObjLocateOptions(Options));
}

TFields* TIB_Obj_QueryDriver::GetFields() {
  RaiseError("TIB_Obj_QueryDriver.GetFields: TIB_Query uses TIB_Columns, not TFields — not supported");
}

TDataSetState TIB_Obj_QueryDriver::GetState() { return MapIBObjDatasetState(fQuery->State()); }

}  // namespace bovaris
