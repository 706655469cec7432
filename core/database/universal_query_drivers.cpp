#include "core/database/universal_query_drivers.h"

#include "core/database/ib_obj_functions.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_field_param.h"
#include "core/database/universal_functions.h"

namespace bovaris {

// ---------------------------------------------------------- TUniQueryDriver

TUniQueryDriver::TUniQueryDriver(TNorvaBaseClass* transactionObject)
    : TUniversalQueryDriver(FromTransaction{}) {
  auto* t = dynamic_cast<TUniTransaction*>(transactionObject);
  if (!t) RaiseError("TUniQueryDriver.Create->transactionObject is not TUniTransaction!");
  fQuery = CreateUniQuery(t);
}

TUniQueryDriver::~TUniQueryDriver() = default;

const IQueryFieldParamPtr& TUniQueryDriver::FieldByName(std::string_view FieldName) {
  if (const IQueryFieldParamPtr* w = fFieldWrappers.FindSynced(fQuery->FieldsGeneration(), FieldName))
    return *w;
  return NewFieldWrapper(FieldName);
}

const IQueryFieldParamPtr& TUniQueryDriver::NewFieldWrapper(std::string_view FieldName) {
  fFieldWrappers.Sync(fQuery->FieldsGeneration());
  if (const IQueryFieldParamPtr* w = fFieldWrappers.Find(FieldName)) return *w;
  return fFieldWrappers.Add(FieldName, TUniversalField::AsIQueryFieldParam(&fQuery->FieldByName(FieldName)));
}

const IQueryFieldParamPtr& TUniQueryDriver::ParamByName(std::string_view ParamName) {
  fParamWrappers.Sync(fQuery->Params().Version());  // a changed text is parsed first
  if (const IQueryFieldParamPtr* w = fParamWrappers.Find(ParamName)) return *w;
  return fParamWrappers.Add(ParamName, TUniversalParam::AsIQueryFieldParam(&fQuery->ParamByName(ParamName)));
}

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

TIB_Obj_QueryDriver::~TIB_Obj_QueryDriver() = default;

const IQueryFieldParamPtr& TIB_Obj_QueryDriver::FieldByName(std::string_view FieldName) {
  if (const IQueryFieldParamPtr* w = fFieldWrappers.FindSynced(fQuery->FieldsGeneration(), FieldName))
    return *w;
  return NewFieldWrapper(FieldName);
}

const IQueryFieldParamPtr& TIB_Obj_QueryDriver::NewFieldWrapper(std::string_view FieldName) {
  fFieldWrappers.Sync(fQuery->FieldsGeneration());
  if (const IQueryFieldParamPtr* w = fFieldWrappers.Find(FieldName)) return *w;
  return fFieldWrappers.Add(FieldName, TUniversalField::AsIQueryFieldParam(&fQuery->FieldByName(FieldName)));
}

const IQueryFieldParamPtr& TIB_Obj_QueryDriver::ParamByName(std::string_view ParamName) {
  fParamWrappers.Sync(fQuery->Params().Version());
  if (const IQueryFieldParamPtr* w = fParamWrappers.Find(ParamName)) return *w;
  return fParamWrappers.Add(ParamName, TUniversalParam::AsIQueryFieldParam(&fQuery->ParamByName(ParamName)));
}

bool TIB_Obj_QueryDriver::Locate(const std::string& KeyFields, const TVariant& KeyValues,
                                 TLocateOptions Options) {
  return fQuery->Locate(KeyFields, KeyValues, MapIBObjLocateOptions(Options));
}

TFields* TIB_Obj_QueryDriver::GetFields() {
  RaiseError("TIB_Obj_QueryDriver.GetFields: TIB_Query uses TIB_Columns, not TFields — not supported");
}

TDataSetState TIB_Obj_QueryDriver::GetState() { return MapIBObjDatasetState(fQuery->State()); }

}  // namespace bovaris
