/*
 * Puts an IB Objects style interface on the native connection, transaction and dataset classes. A
 * connection builds the connect text and owns a default transaction, which its queries offer to
 * the base class as their fallback. A query looks up fields and parameters in its base class and
 * hands them out wrapped in column objects, created on first use and cached until the base reports
 * a new field generation or parameter version. A column forwards reads and writes to the field or
 * parameter it wraps.
 */
#include "core/database/ib_obj_components.h"

#include "core/database/native_fb.h"

namespace bovaris {

// AutoCommitsImplicitWork reports this flag, which is false in a transaction created elsewhere
// unless its owner sets it.
TIB_Connection::TIB_Connection() : fDefault(std::make_unique<TIB_Transaction>(this)) { fDefault->AutoCommit = true; }

TIB_Connection::~TIB_Connection() {
  // An exception leaving a destructor would end the program, so errors from Disconnect are
  // dropped. fDefault still exists at this point, because members are destroyed after the body.
  try {
    Disconnect();
  } catch (...) {
  }
}

// DatabaseName wins when it holds more than blanks, and it is returned untrimmed. Otherwise Server
// counts only with cpTCP_IP; under the other protocols Path is used alone.
std::string TIB_Connection::ConnectString() const {
  if (!Trim(DatabaseName).empty()) return DatabaseName;
  if (Protocol == cpTCP_IP) return FirebirdConnectString(Server, Path);
  return Path;
}

void TIB_Connection::CreateDatabase(int pageSize) {
  CreateFirebirdDatabase(ConnectString(), Username, Password, pageSize);
}

TConnectParams TIB_Connection::MakeConnectParams() const {
  TConnectParams p;
  p.kind = dbFIREBIRD;
  // A host name travels inside this text, so p.server and p.port keep their defaults.
  p.database = ConnectString();
  p.user = Username;
  p.password = Password;
  p.charset = CharSet.empty() ? "UTF8" : CharSet;
  return p;
}

void TIB_Connection::BeforeConnect() {
  if (OnBeforeConnect) OnBeforeConnect(*this);
}

void TIB_Connection::AfterConnect() {
  if (OnAfterConnect) OnAfterConnect(*this);
}

TIB_Transaction::TIB_Transaction(TIB_Connection* connection) : TNativeTransaction(connection) {}

void TIB_Transaction::SetIsolation(TIB_Isolation isolation) {
  fIsolation = isolation;
  // tiConsistency, the remaining value, becomes Serializable. fIsolation and Params() hold the
  // same choice in two forms, so a change must set both.
  Params().isolation = isolation == tiCommitted     ? TIsolation::ReadCommitted
                       : isolation == tiConcurrency ? TIsolation::Snapshot
                                                    : TIsolation::Serializable;
}

// The name is derived from the data type alone. The object is a plain TIB_Column whatever the name
// says, so compare the text but do not cast by it. Types without a case, such as ftWord, get the
// base name.
std::string TIB_Column::ClassName() const {
  switch (DataType()) {
    case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar: return "TIB_ColumnVarText";
    case ftDateTime: case ftTimeStamp: return "TIB_ColumnDateTime";
    case ftDate: return "TIB_ColumnDate";
    case ftTime: return "TIB_ColumnTime";
    case ftBCD: case ftFMTBcd: case ftCurrency: return "TIB_ColumnNumeric";
    case ftFloat: case ftSingle: case ftExtended: return "TIB_ColumnDouble";
    case ftInteger: return "TIB_ColumnInteger";
    case ftSmallint: return "TIB_ColumnSmallInt";
    case ftLargeint: return "TIB_ColumnLargeInt";
    case ftBoolean: return "TIB_ColumnBoolean";
    case ftMemo: case ftWideMemo: return "TIB_ColumnMemo";
    case ftBlob: case ftGraphic: return "TIB_ColumnBlob";
    case ftBytes: case ftVarBytes: return "TIB_ColumnBinary";
    default: return "TIB_Column";
  }
}

// Each constructor sets one of the two pointers, so in these setters a null fField means that the
// column wraps a parameter.
void TIB_Column::SetAsBoolean(bool v) { fField ? fField->SetAsBoolean(v) : fParam->SetAsBoolean(v); }
void TIB_Column::SetAsInteger(int v) { fField ? fField->SetAsInteger(v) : fParam->SetAsInteger(v); }
void TIB_Column::SetAsLargeInt(std::int64_t v) { fField ? fField->SetAsLargeInt(v) : fParam->SetAsLargeInt(v); }
void TIB_Column::SetAsFloat(double v) { fField ? fField->SetAsFloat(v) : fParam->SetAsFloat(v); }
void TIB_Column::SetAsString(const std::string& v) { fField ? fField->SetAsString(v) : fParam->SetAsString(v); }
void TIB_Column::SetAsDateTime(TDateTime v) { fField ? fField->SetAsDateTime(v) : fParam->SetAsDateTime(v); }
void TIB_Column::SetAsVariant(const TVariant& v) { fField ? fField->SetAsVariant(v) : fParam->SetAsVariant(v); }
void TIB_Column::Clear() { fField ? fField->Clear() : fParam->Clear(); }

void TIB_Column::LoadFromFile(const std::string& fileName) {
  // A column that wraps a parameter raises here; FieldName() then supplies the parameter's name
  // for the message.
  if (!fField) throw EDatabaseError(FormatMsg("Column %S cannot load a file", {FieldName()}));
  fField->LoadFromFile(fileName);
}

void TIB_Column::SaveToFile(const std::string& fileName) const {
  if (!fField) throw EDatabaseError(FormatMsg("Column %S cannot save to a file", {FieldName()}));
  fField->SaveToFile(fileName);
}

TIB_Column* TIB_Query::FindField(std::string_view name) {
  TField* f = TNativeDataSet::FindField(name);
  if (!f) return nullptr;
  // A new generation means the wrapped TField objects may be gone, so the wrappers are dropped and
  // the slots resized to the new field count. Column references obtained earlier end here and must
  // not be kept across such a change. The start value of all ones makes the first lookup size the
  // list too.
  if (fColumnsGeneration != FieldsGeneration()) {
    fColumns.clear();
    fColumns.resize(static_cast<std::size_t>(FieldCount()));
    fColumnsGeneration = FieldsGeneration();
  }
  auto& slot = fColumns[static_cast<std::size_t>(f->Index())];
  if (!slot) slot = std::make_unique<TIB_Column>(f);
  return slot.get();
}

TIB_Column& TIB_Query::FieldByName(std::string_view name) {
  if (TIB_Column* c = FindField(name)) return *c;
  throw EDatabaseError(FormatMsg("Field '%S' not found", {std::string(name)}));
}

TIB_Column* TIB_Query::FindParam(std::string_view name) {
  TParam* p = TNativeDataSet::FindParam(name);
  if (!p) return nullptr;
  // The map is keyed by address, so it must be emptied when the parameters change: a new TParam
  // could otherwise reuse an old address and find a stale wrapper.
  if (fParamColumnsVersion != Params().Version()) {
    fParamColumns.clear();
    fParamColumnsVersion = Params().Version();
  }
  auto& slot = fParamColumns[p];
  if (!slot) slot = std::make_unique<TIB_Column>(p);
  return slot.get();
}

TIB_Column& TIB_Query::ParamByName(std::string_view name) {
  if (TIB_Column* c = FindParam(name)) return *c;
  throw EDatabaseError(FormatMsg("Parameter '%S' not found", {std::string(name)}));
}

// Any other base state is reported by whether the statement is prepared, so dssSearch and
// dssDelete are not returned.
TIB_DatasetState TIB_Query::State() const {
  switch (TNativeDataSet::State()) {
    case dsBrowse: return dssBrowse;
    case dsEdit: return dssEdit;
    case dsInsert: return dssInsert;
    default: return Prepared() ? dssPrepared : dssInactive;
  }
}

bool TIB_Query::Locate(const std::string& keyFields, const TVariant& keyValues, TIB_LocateOptions options) {
  TLocateOptions o = 0;
  // The options are translated one by one, so the two enums may use different bit values.
  if (options & lopCaseInsensitive) o |= loCaseInsensitive;
  if (options & lopPartialKey) o |= loPartialKey;
  return TNativeDataSet::Locate(keyFields, keyValues, o);
}

TNativeTransaction* TIB_Query::DefaultTransaction() const {
  const TIB_Connection* c = IB_Connection();
  return c ? c->DefaultTransaction() : nullptr;
}

}  // namespace bovaris
