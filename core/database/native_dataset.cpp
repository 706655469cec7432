/*
 * Puts an editable, buffered result set over an abstract database backend. A dataset parses its
 * SQL, prepares it on a connection, runs it in a transaction and pulls rows from the cursor into a
 * row store as they are asked for. Fields read and write typed cells there, in a one-row edit
 * buffer or in a one-row buffer of calculated values. Posting or deleting writes to the database
 * first and then brings the buffered rows in step. Connections keep non-owning lists of
 * transactions and datasets, so that on disconnect cursors and statements go first, then
 * transactions, then the backend.
 */
#include "core/database/native_dataset.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace bovaris {

namespace {

// Shared null cell that CellAtOther hands out when there is no current row, so readers can test
// cell->null without a separate check for a missing row.
const TCell kNullCell{};

// Scaled cells hold value times Pow10(scale): with scale 2, 12.34 is stored as 1234. Exponents 0
// to 18 come from the table, 10^18 being the largest power of ten a signed 64-bit integer can
// hold; others go through std::pow.
double Pow10(int n) {
  static const double table[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
                                 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  return n >= 0 && n <= 18 ? table[n] : std::pow(10.0, n);
}

// Key form of a field name. BuildFields stores names and FindField looks them up through this same
// function; if one side changed alone, lookups would miss.
std::string UpperKey(std::string_view name) { return UpperCase(Trim(name)); }

// Fifteen significant digits are what a double keeps of a decimal number, so 0.1 prints as "0.1"
// without binary noise in the tail.
std::string FormatFloat15(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// A date with time loses its time part when that is exactly midnight: 5 March 2024 00:00:00 gives
// "05.03.2024", one second later gives "05.03.2024 00:00:01". A pure time column shows the time
// even at midnight.
std::string FormatDateCell(double v, TFieldType type) {
  const TDateTimeParts p = DecodeDateTime(v);
  char buf[40];
  if (type == ftTime)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  else if (type == ftDate || (p.hour == 0 && p.minute == 0 && p.second == 0))
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
  else
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                  p.second);
  return buf;
}

// The first character after trimming decides alone, so "Yes", "true" and "10" are true and "no" is
// false. Empty text is false; another first character raises EConvertError with the field's name.
bool TextToBoolean(std::string_view s, const std::string& fieldName) {
  const std::string t = Trim(s);
  if (t.empty()) return false;
  switch (t[0]) {
    case 'T': case 't': case 'Y': case 'y': case '1': return true;
    case 'F': case 'f': case 'N': case 'n': case '0': return false;
    default:
      throw EConvertError(FormatMsg("'%S' is not a valid boolean value for field '%S'", {t, fieldName}));
  }
}

// The value of a cell as a variant, by the column's kind.
TVariant CellToVariant(const TRowStore& store, const TCell& cell, const TBackendColumn& col) {
  if (cell.null) return TVariant();
  switch (StorageOf(col.type)) {
    case TStorageKind::Int: return TVariant(static_cast<long long>(cell.i));
    case TStorageKind::Bool: return TVariant(cell.i != 0);
    // The cell is an integer with implied decimals: 1234 in a column of scale 2 becomes 12.34.
    case TStorageKind::Scaled: return TVariant(static_cast<double>(cell.i) / Pow10(col.scale));
    case TStorageKind::Float: return TVariant(cell.d);
    case TStorageKind::DateTime: return TVariant::FromDateTime(cell.d);
    case TStorageKind::Text: return TVariant(std::string(store.Text(cell)));
    case TStorageKind::Bytes: {
      const std::string_view t = store.Text(cell);
      return TVariant(TBytes(t.begin(), t.end()));
    }
  }
  return TVariant();
}

// Stores a variant into a cell of the column's kind, converting as the
// platform's fields do; raises EConvertError for a value that does not fit.
void StoreVariant(TRowStore& store, TCell& cell, const TBackendColumn& col, const TVariant& v) {
  if (v.IsNull()) {
    cell = TCell{};
    return;
  }
  const TStorageKind kind = StorageOf(col.type);
  // Text and bytes columns are left out here because an empty string is a value of its own there,
  // distinct from null.
  if (v.IsString() && kind != TStorageKind::Text && kind != TStorageKind::Bytes &&
      Trim(std::get<std::string>(v.Raw())).empty()) {
    cell = TCell{};  // an empty text clears a non-text field
    return;
  }
  // The value is built in a local cell and assigned to the target after the conversion has worked,
  // so a throw leaves the old cell as it was.
  TCell c;
  c.null = false;
  switch (kind) {
    case TStorageKind::Int:
      c.i = v.AsInt64();
      break;
    case TStorageKind::Bool:
      c.i = v.IsString() ? TextToBoolean(std::get<std::string>(v.Raw()), col.name) : v.AsBoolean();
      break;
    case TStorageKind::Scaled:
      if (v.IsString()) {
        // Text is parsed straight into the scaled integer, with no detour through a double in this
        // branch.
        if (!TryParseScaled(std::get<std::string>(v.Raw()), col.scale, c.i))
          throw EConvertError(FormatMsg("'%S' is not a valid BCD value", {std::get<std::string>(v.Raw())}));
      } else if (v.IsInteger()) {
        c.i = v.AsInt64() * static_cast<std::int64_t>(Pow10(col.scale));
      } else {
        // Rounding is needed because the product is seldom exact: 0.29 * 100 is 28.999999999999996
        // in a double, which truncation would store as 28 instead of 29.
        c.i = std::llround(v.AsFloat() * Pow10(col.scale));
      }
      break;
    case TStorageKind::Float:
      c.d = v.AsFloat();
      break;
    case TStorageKind::DateTime: {
      double d = v.AsDateTime();
      // The whole part of a date-time counts days and the fraction is the time of day. A date
      // column drops the fraction and a time column keeps it; fabs covers values before day zero,
      // so -1.25 gives 0.25, which is 06:00.
      if (col.type == ftDate) d = std::trunc(d);
      if (col.type == ftTime) d = std::fabs(d - std::trunc(d));
      c.d = d;
      break;
    }
    case TStorageKind::Text: {
      const std::string s = v.AsString();
      // The cell is reset before PutText ties the text to it; in the other order the assignment
      // would wipe that link. The bytes branch below follows the same order.
      cell = c;
      store.PutText(cell, s);
      return;
    }
    case TStorageKind::Bytes: {
      const TBytes b = v.AsBytes();
      cell = c;
      store.PutText(cell, reinterpret_cast<const char*>(b.data()), b.size());
      return;
    }
  }
  cell = c;
}

// Cuts at ';' and ',' alike and drops blank pieces, so "ID; ,NAME" gives "ID" and "NAME". Locate
// and Keys both read their field lists through it.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : text) {
    if (ch == ';' || ch == ',') {
      if (!Trim(cur).empty()) out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!Trim(cur).empty()) out.push_back(Trim(cur));
  return out;
}

}  // namespace

// ------------------------------------------------------------------- TParam

void TParam::SetAsDate(TDateTime v) { Set(TVariant::FromDateTime(std::trunc(v)), ftDate); }

// The case numbers are positions of the alternatives in the variant behind Raw(). Reordering those
// alternatives means renumbering here, or parameters get the wrong type.
void TParam::SetAsVariant(const TVariant& v) {
  fValue = v;
  switch (v.Raw().index()) {
    case 1: fDataType = ftBoolean; break;
    case 2: fDataType = ftLargeint; break;
    case 3: fDataType = ftFloat; break;
    case 4: fDataType = ftString; break;
    case 5: fDataType = ftDateTime; break;
    case 6: fDataType = ftBlob; break;
    default: break;  // null keeps the type
  }
}

// Copies type and value but leaves the name alone; the callers in TParams have already paired the
// two parameters by name.
void TParam::Assign(const TParam& other) {
  fDataType = other.fDataType;
  fValue = other.fValue;
}

// ------------------------------------------------------------------ TParams

void TParams::Touch() {
  // One counter serves the lists of all TParams objects, so equal versions mean the same list in
  // the same shape. BoundValues relies on this to know whether its cached pointers still hold. The
  // version follows changes to the list of parameters, not changes to their values.
  static std::atomic<std::uint64_t> counter{0};
  fVersion = ++counter;
}

TParam* TParams::FindParam(std::string_view name) const {
  for (const auto& p : fItems)
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) const {
  if (TParam* p = FindParam(name)) return *p;
  throw EDatabaseError(FormatMsg("Parameter '%S' not found", {std::string(name)}));
}

// Parameters live on the heap, so a returned reference stays good while the list grows. No check
// is made for an equal name: FindParam returns the first match.
TParam& TParams::CreateParam(const std::string& name) {
  fItems.push_back(std::make_unique<TParam>(name));
  Touch();
  return *fItems.back();
}

void TParams::Clear() {
  fItems.clear();
  Touch();
}

void TParams::Assign(const TParams& other) {
  // Clearing the list first would otherwise empty the source as well.
  if (&other == this) return;
  fItems.clear();
  for (const auto& p : other.fItems) {
    fItems.push_back(std::make_unique<TParam>(p->Name()));
    fItems.back()->Assign(*p);
  }
  Touch();
}

// Fills parameters that exist in both lists and leaves the rest unchanged. No Touch is needed,
// because the parameter objects stay in place and cached pointers to their values remain valid.
void TParams::AssignValues(const TParams& other) {
  for (const auto& p : fItems)
    if (const TParam* o = other.FindParam(p->Name())) p->Assign(*o);
}

// ------------------------------------------------------------------- TField

TField::TField(TNativeDataSet* dataSet, int index, TBackendColumn column, bool calculated)
    : fDataSet(dataSet),
      fIndex(index),
      fColumn(std::move(column)),
      fKind(StorageOf(fColumn.type)),
      fCalculated(calculated),
      fRequired(fColumn.required) {}

// BuildFields creates plain TField objects for all columns, so these names are derived from the
// column type and not from a C++ class. Types without a case, such as ftFmtMemo, give "TField".
std::string TField::ClassName() const {
  switch (fColumn.type) {
    case ftString: case ftFixedChar: return "TStringField";
    case ftWideString: case ftFixedWideChar: return "TWideStringField";
    case ftSmallint: return "TSmallintField";
    case ftInteger: return "TIntegerField";
    case ftLargeint: return "TLargeintField";
    case ftWord: return "TWordField";
    case ftAutoInc: return "TAutoIncField";
    case ftShortint: return "TShortintField";
    case ftByte: return "TByteField";
    case ftLongWord: return "TLongWordField";
    case ftBoolean: return "TBooleanField";
    case ftFloat: return "TFloatField";
    case ftSingle: return "TSingleField";
    case ftExtended: return "TExtendedField";
    case ftCurrency: return "TCurrencyField";
    case ftBCD: return "TBCDField";
    case ftFMTBcd: return "TFMTBCDField";
    case ftDate: return "TDateField";
    case ftTime: return "TTimeField";
    case ftDateTime: return "TDateTimeField";
    case ftTimeStamp: return "TSQLTimeStampField";
    case ftBlob: return "TBlobField";
    case ftMemo: return "TMemoField";
    case ftWideMemo: return "TWideMemoField";
    case ftGraphic: return "TGraphicField";
    case ftBytes: return "TBytesField";
    case ftVarBytes: return "TVarBytesField";
    case ftGuid: return "TGuidField";
    default: return "TField";
  }
}

// Decides in LoadFromStream whether empty input becomes null.
bool TField::IsBlob() const {
  switch (fColumn.type) {
    case ftBlob: case ftMemo: case ftWideMemo: case ftGraphic: case ftFmtMemo: case ftTypedBinary:
    case ftOraBlob: case ftOraClob:
      return true;
    default:
      return false;
  }
}

// Throws without returning, which is why the default branches of the readers below have no return
// value after it.
void TField::CannotAccess(const char* asType) const {
  throw EDatabaseError(FormatMsg("Cannot access field '%S' as type %S", {fColumn.name, asType}));
}

// The field keeps no pointer to its cell, because the current cell moves between the row store and
// the edit buffer; each reader asks the dataset again.
bool TField::IsNull() const { return fDataSet->CellAt(fIndex).cell->null; }

// Null reads as false and non-zero numbers as true. Text goes through TextToBoolean and can raise
// EConvertError; dates and bytes raise EDatabaseError.
bool TField::AsBoolean() const {
  const auto r = fDataSet->CellAt(fIndex);
  if (r.cell->null) return false;
  switch (fKind) {
    case TStorageKind::Int: case TStorageKind::Bool: case TStorageKind::Scaled: return r.cell->i != 0;
    case TStorageKind::Float: return r.cell->d != 0;
    case TStorageKind::Text: return TextToBoolean(r.store->Text(*r.cell), fColumn.name);
    default: CannotAccess("Boolean");
  }
}

// Scaled and float values are rounded half away from zero, not cut off: a cell of 1250 with scale
// 2 is 12.5 and reads as 13. Null reads as 0.
std::int64_t TField::AsLargeInt() const {
  const auto r = fDataSet->CellAt(fIndex);
  if (r.cell->null) return 0;
  switch (fKind) {
    case TStorageKind::Int: case TStorageKind::Bool: return r.cell->i;
    case TStorageKind::Scaled: return std::llround(static_cast<double>(r.cell->i) / Pow10(fColumn.scale));
    case TStorageKind::Float: return std::llround(r.cell->d);
    case TStorageKind::Text: return TVariant(std::string(r.store->Text(*r.cell))).AsInt64();
    default: CannotAccess("Integer");
  }
}

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

// A date-time is returned as its raw day number, so 2.5 means noon of day 2. Null reads as 0.
double TField::AsFloat() const {
  const auto r = fDataSet->CellAt(fIndex);
  if (r.cell->null) return 0;
  switch (fKind) {
    case TStorageKind::Int: case TStorageKind::Bool: return static_cast<double>(r.cell->i);
    case TStorageKind::Scaled: return static_cast<double>(r.cell->i) / Pow10(fColumn.scale);
    case TStorageKind::Float: case TStorageKind::DateTime: return r.cell->d;
    case TStorageKind::Text: return StrToFloatDot(Trim(r.store->Text(*r.cell)));
    default: CannotAccess("Float");
  }
}

// Null and an empty text both read as "", so a caller that must tell them apart has to ask IsNull.
// Scaled values are formatted from the integer and the scale, without passing through a double
// here.
std::string TField::AsString() const {
  const auto r = fDataSet->CellAt(fIndex);
  if (r.cell->null) return {};
  switch (fKind) {
    case TStorageKind::Int: return std::to_string(r.cell->i);
    case TStorageKind::Bool: return r.cell->i ? "True" : "False";
    case TStorageKind::Scaled: return ScaledToString(r.cell->i, fColumn.scale);
    case TStorageKind::Float: return FormatFloat15(r.cell->d);
    case TStorageKind::DateTime: return FormatDateCell(r.cell->d, fColumn.type);
    case TStorageKind::Text: case TStorageKind::Bytes: return std::string(r.store->Text(*r.cell));
  }
  return {};
}

// An integer is taken as a whole number of days. Boolean, scaled and bytes columns raise an error,
// and null reads as 0.
TDateTime TField::AsDateTime() const {
  const auto r = fDataSet->CellAt(fIndex);
  if (r.cell->null) return 0;
  switch (fKind) {
    case TStorageKind::DateTime: case TStorageKind::Float: return r.cell->d;
    case TStorageKind::Int: return static_cast<double>(r.cell->i);
    case TStorageKind::Text: return TVariant(std::string(r.store->Text(*r.cell))).AsDateTime();
    default: CannotAccess("DateTime");
  }
}

// Columns that are neither text nor bytes yield the characters of their AsString form: the integer
// 42 gives the two bytes '4' and '2'.
TBytes TField::AsBytes() const {
  const auto r = fDataSet->CellAt(fIndex);
  if (r.cell->null) return {};
  if (fKind == TStorageKind::Text || fKind == TStorageKind::Bytes) {
    const std::string_view t = r.store->Text(*r.cell);
    return TBytes(t.begin(), t.end());
  }
  const std::string s = AsString();
  return TBytes(s.begin(), s.end());
}

TVariant TField::AsVariant() const {
  const auto r = fDataSet->CellAt(fIndex);
  return CellToVariant(*r.store, *r.cell, fColumn);
}

// The order matters: WritableCell checks the state, marks the column as changed and picks the
// store, StoreVariant converts into the cell, and FieldChanged then recalculates and notifies with
// the new value in place.
void TField::SetAsVariant(const TVariant& value) {
  TRowStore* store = nullptr;
  TCell& cell = fDataSet->WritableCell(fIndex, store);
  StoreVariant(*store, cell, fColumn, value);
  fDataSet->FieldChanged(fIndex);
}

void TField::SetAsBoolean(bool value) { SetAsVariant(TVariant(value)); }
void TField::SetAsInteger(int value) { SetAsVariant(TVariant(value)); }
void TField::SetAsLargeInt(std::int64_t value) { SetAsVariant(TVariant(static_cast<long long>(value))); }
void TField::SetAsFloat(double value) { SetAsVariant(TVariant(value)); }
void TField::SetAsDateTime(TDateTime value) { SetAsVariant(TVariant::FromDateTime(value)); }
void TField::Clear() { SetAsVariant(TVariant()); }

// Text and bytes columns take the string as it is. For other kinds StoreVariant converts it, and
// blank text makes the field null.
void TField::SetAsString(const std::string& value) {
  if (fKind == TStorageKind::Text || fKind == TStorageKind::Bytes) {
    StoreText(value);
    return;
  }
  SetAsVariant(TVariant(value));
}

// The shared path for raw text and bytes, without conversion. The cell is reset first so that
// nothing of the old value is left when PutText fills it.
void TField::StoreText(std::string_view text) {
  TRowStore* store = nullptr;
  TCell& cell = fDataSet->WritableCell(fIndex, store);
  cell = TCell{};
  store->PutText(cell, text);
  fDataSet->FieldChanged(fIndex);
}

// The counterpart of AsBytes: for other kinds the bytes are read as text and converted, so '4' and
// '2' set an integer field to 42.
void TField::SetAsBytes(const TBytes& value) {
  if (fKind == TStorageKind::Text || fKind == TStorageKind::Bytes) {
    StoreText(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
    return;
  }
  SetAsVariant(TVariant(std::string(value.begin(), value.end())));
}

void TField::LoadFromFile(const std::string& fileName) {
  // Binary mode keeps the bytes as they are; text mode would translate line ends on some platforms
  // and damage binary data.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw ENorvaError(FormatMsg("Cannot open file \"%S\"", {fileName}));
  LoadFromStream(in);
}

void TField::SaveToFile(const std::string& fileName) const {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw ENorvaError(FormatMsg("Cannot create file \"%S\"", {fileName}));
  SaveToStream(out);
  // A failed write sets the stream's error state without throwing, so it has to be tested once
  // more after the data has gone out.
  if (!out) throw ENorvaError(FormatMsg("Cannot write file \"%S\"", {fileName}));
}

void TField::LoadFromStream(std::istream& stream) {
  const std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  // An empty file or stream makes a blob field null, whereas other fields receive an empty text.
  if (data.empty() && IsBlob()) {
    Clear();
    return;
  }
  StoreText(data);
}

// Null writes nothing, so after SaveToFile the file exists and is empty; loading it into a blob
// field gives null again.
void TField::SaveToStream(std::ostream& stream) const {
  const auto r = fDataSet->CellAt(fIndex);
  if (r.cell->null) return;
  if (fKind == TStorageKind::Text || fKind == TStorageKind::Bytes) {
    const std::string_view t = r.store->Text(*r.cell);
    stream.write(t.data(), static_cast<std::streamsize>(t.size()));
  } else {
    stream << AsString();
  }
}

// ------------------------------------------------------------------ TFields

TField* TFields::FindField(std::string_view name) const {
  // exact spelling first: no allocation on the usual path
  for (const auto& f : fItems)
    if (f->FieldName() == name) return f.get();
  // The second try ignores case and surrounding blanks, as BuildFields filled the index with the
  // same kind of key.
  auto it = fIndex.find(UpperKey(name));
  return it == fIndex.end() ? nullptr : fItems[static_cast<std::size_t>(it->second)].get();
}

TField& TFields::FieldByName(std::string_view name) const {
  if (TField* f = FindField(name)) return *f;
  throw EDatabaseError(FormatMsg("Field '%S' not found", {std::string(name)}));
}

// -------------------------------------------------------- TNativeConnection

TNativeConnection::~TNativeConnection() {
  // An exception leaving a destructor would end the program, so errors while closing are swallowed
  // here.
  try {
    Disconnect();
  } catch (...) {
  }
  std::vector<TNativeTransaction*> ts;
  std::vector<TNativeDataSet*> ds;
  {
    std::lock_guard lock(fMutex);
    ts.swap(fTransactions);
    ds.swap(fDataSets);
  }
  // Transactions and datasets may outlive the connection. Clearing their back pointers keeps their
  // own destructors from unregistering at an object that is gone.
  for (auto* t : ts) t->fConnection = nullptr;
  for (auto* d : ds) {
    // A dataset can be registered here through its transaction alone, with no connection of its
    // own, so the pointer is cleared where it really names this connection.
    if (d->fConnection == this) d->fConnection = nullptr;
    d->fRegisteredWith = nullptr;
  }
}

// Does nothing when already connected. AfterConnect runs with the backend in place and can use it;
// if CreateBackend throws, fBackend stays empty and the connection counts as closed.
void TNativeConnection::Connect() {
  if (fBackend) return;
  BeforeConnect();
  fBackend = CreateBackend();
  AfterConnect();
}

std::unique_ptr<IBackendConnection> TNativeConnection::CreateBackend() { return ConnectBackend(MakeConnectParams()); }

// The order is fixed: datasets release cursors and statements, transactions then end their work
// through the living backend, and the backend goes last. Without a backend there is nothing to do.
void TNativeConnection::Disconnect() {
  if (!fBackend) return;
  for (auto* d : DataSets()) d->ConnectionClosing();
  std::vector<TNativeTransaction*> ts;
  {
    std::lock_guard lock(fMutex);
    // The list is copied so that the lock is free during the calls: ending a transaction reaches
    // BeforeEnd, which takes the same mutex through DataSets().
    ts = fTransactions;
  }
  for (auto* t : ts) t->ConnectionClosing();
  fBackend.reset();
}

// Connects on first use, so a call made just to look something up can open the connection. Code
// that must not do so tests Connected() first, as TNativeTransaction::Active does.
IBackendConnection& TNativeConnection::Backend() {
  if (!fBackend) Connect();
  return *fBackend;
}

void TNativeConnection::Register(TNativeTransaction* t) {
  std::lock_guard lock(fMutex);
  fTransactions.push_back(t);
}

void TNativeConnection::Unregister(TNativeTransaction* t) {
  std::lock_guard lock(fMutex);
  std::erase(fTransactions, t);
}

void TNativeConnection::Register(TNativeDataSet* d) {
  std::lock_guard lock(fMutex);
  fDataSets.push_back(d);
}

void TNativeConnection::Unregister(TNativeDataSet* d) {
  std::lock_guard lock(fMutex);
  std::erase(fDataSets, d);
}

// Returns a copy, so callers can loop while datasets register or unregister. The pointers own
// nothing, and the copy does not keep a dataset alive.
std::vector<TNativeDataSet*> TNativeConnection::DataSets() {
  std::lock_guard lock(fMutex);
  return fDataSets;
}

// ------------------------------------------------------- TNativeTransaction

TNativeTransaction::TNativeTransaction(TNativeConnection* connection) { SetConnection(connection); }

// Ends open work first, then makes the datasets forget this object, then leaves the connection's
// list. Datasets reading through it are closed on the way by TransactionGone.
TNativeTransaction::~TNativeTransaction() {
  if (!fConnection) return;
  try {
    ConnectionClosing();
  } catch (...) {
  }
  for (auto* d : fConnection->DataSets()) d->TransactionGone(this);
  fConnection->Unregister(this);
}

void TNativeTransaction::SetConnection(TNativeConnection* connection) {
  if (connection == fConnection) return;
  // The change is refused for active work that this object started. Work started elsewhere, as can
  // happen when the backend has a single transaction, does not block it.
  if (Active() && fStartedHere) throw EDatabaseError("Transaction is active");
  if (fConnection) {
    for (auto* d : fConnection->DataSets()) d->TransactionGone(this);
    fConnection->Unregister(this);
  }
  // The backend transaction belongs to the old connection and cannot be carried over; BackendTx
  // creates a new one when next needed.
  fBackendTx.reset();
  fExplicit = fStartedHere = false;
  fConnection = connection;
  if (fConnection) fConnection->Register(this);
}

// Creates the backend transaction on first use, connecting if necessary, but does not start it.
// Starting is left to StartTransaction and ForWork.
IBackendTransaction* TNativeTransaction::BackendTx() {
  if (!fConnection) throw EDatabaseError("Transaction has no connection");
  if (!fBackendTx) fBackendTx = fConnection->Backend().NewTransaction();
  return fBackendTx.get();
}

// The Connected() test comes first because BackendTx would otherwise open the connection just to
// answer this question. The const_cast is there since BackendTx may create its object.
bool TNativeTransaction::Active() const {
  if (!fConnection || !fConnection->Connected()) return false;
  return const_cast<TNativeTransaction*>(this)->BackendTx()->Active();
}

void TNativeTransaction::StartTransaction() {
  IBackendTransaction* tx = BackendTx();
  const bool single = fConnection->Backend().SingleTransaction();
  // Work that ForWork began is taken over rather than started twice; setting fExplicit stops
  // AfterWrite from committing it. If explicit work is already running, the call goes on to
  // tx->Start and the backend decides.
  if (!single && tx->Active() && !fExplicit) {
    fExplicit = true;  // started by a query: from now on explicit work
    return;
  }
  tx->Start(fParams);
  fExplicit = fStartedHere = true;
}

void TNativeTransaction::Commit() { EndWork(true, false); }
void TNativeTransaction::Rollback() { EndWork(false, false); }
void TNativeTransaction::CommitRetaining() { EndWork(true, true); }
void TNativeTransaction::RollbackRetaining() { EndWork(false, true); }

// Cursors are drained before the backend ends the work, since rows not yet read could be lost with
// it. The flags are cleared after success, so a failed commit leaves them as they were; a
// retaining end keeps them because the transaction goes on.
void TNativeTransaction::EndWork(bool commit, bool retaining) {
  IBackendTransaction* tx = BackendTx();
  if (!tx->Active()) throw EDatabaseError("Transaction is not active");
  BeforeEnd(retaining);
  if (commit)
    tx->Commit(retaining);
  else
    tx->Rollback(retaining);
  if (!retaining) fExplicit = fStartedHere = false;
}

void TNativeTransaction::BeforeEnd(bool retaining) {
  const bool single = fConnection->Backend().SingleTransaction();
  if (retaining && !single) return;  // Firebird keeps cursors open over a retaining end
  // With a single transaction per connection an end touches all datasets on it; otherwise it
  // concerns those that read through this transaction.
  for (auto* d : fConnection->DataSets())
    if (single || d->EffectiveTransaction() == this) d->DrainCursor();
}

// Returns a transaction ready to run a statement. If the backend commits by itself outside
// transactions it is handed out unstarted; otherwise it is started here as implicit work, with
// fExplicit false so that AfterWrite may commit it.
IBackendTransaction* TNativeTransaction::ForWork() {
  IBackendTransaction* tx = BackendTx();
  if (fConnection->Backend().AutoCommitsOutsideTransactions()) return tx;
  if (!tx->Active()) {
    tx->Start(fParams);
    fExplicit = false;
    fStartedHere = true;
  }
  return tx;
}

// Commits implicit work after a write and leaves explicit work to its owner. The commit is
// retaining, so the transaction stays active for the next statement; BeforeEnd still drains
// cursors where even that would close them.
void TNativeTransaction::AfterWrite() {
  if (fExplicit || !AutoCommitsImplicitWork() || !fConnection || !fConnection->Connected()) return;
  if (fConnection->Backend().AutoCommitsOutsideTransactions()) return;
  IBackendTransaction* tx = BackendTx();
  if (!tx->Active()) return;
  BeforeEnd(true);
  tx->Commit(true);
}

void TNativeTransaction::ConnectionClosing() {
  if (fConnection && fConnection->Connected() && fBackendTx) {
    const bool single = fConnection->Backend().SingleTransaction();
    // With a single shared transaction, the object that started the work is the one to end it;
    // another one here would end work that is not its own.
    if (fBackendTx->Active() && (!single || fStartedHere)) {
      try {
        EndWork(fCloseAction == TCloseAction::Commit, false);
      } catch (...) {
        // If the chosen end fails, a rollback is tried and its error is swallowed too, because
        // closing has to go on to the release below.
        if (fBackendTx->Active()) {
          try {
            fBackendTx->Rollback(false);
          } catch (...) {
          }
        }
      }
    }
  }
  fBackendTx.reset();
  fExplicit = fStartedHere = false;
}

// ----------------------------------------------------------- TNativeDataSet

TNativeDataSet::~TNativeDataSet() {
  fListeners.clear();  // nobody hears a dataset going away
  try {
    Close();
  } catch (...) {
  }
  // The statements go before the dataset leaves the connection's list. If the connection was
  // closed earlier, ConnectionClosing has already emptied them.
  fWriteStmts.clear();
  fStmt.reset();
  if (fRegisteredWith) fRegisteredWith->Unregister(this);
}

// The dataset's own connection wins; without one, the transaction's connection is used.
TNativeConnection* TNativeDataSet::Connection() const {
  if (fConnection) return fConnection;
  return fTransaction ? fTransaction->Connection() : nullptr;
}

TNativeTransaction* TNativeDataSet::EffectiveTransaction() const {
  return fTransaction ? fTransaction : DefaultTransaction();
}

// RegisterWith drops prepared statements when the connection really differs, so binding another
// transaction on the same connection keeps them.
void TNativeDataSet::Bind(TNativeConnection* connection, TNativeTransaction* transaction) {
  Close();
  fConnection = connection;
  fTransaction = transaction;
  RegisterWith(Connection());
}

void TNativeDataSet::SetConnectionInternal(TNativeConnection* connection) {
  if (connection == fConnection) return;
  Close();
  fConnection = connection;
  RegisterWith(Connection());
}

void TNativeDataSet::SetUpdateTransactionInternal(TNativeTransaction* transaction) { fUpdateTransaction = transaction; }

// Statements belong to the connection they were prepared on, so a move discards them along with
// fLastExecuted, which points at one of them. ~0ull is a version no parse count reaches, which
// forces EnsurePrepared to prepare again.
void TNativeDataSet::RegisterWith(TNativeConnection* c) {
  if (fRegisteredWith == c) return;
  fWriteStmts.clear();
  fStmt.reset();
  fLastExecuted = nullptr;
  fStmtVersion = ~0ull;
  if (fRegisteredWith) fRegisteredWith->Unregister(this);
  fRegisteredWith = c;
  if (c) c->Register(this);
}

// Losing the reading transaction closes the dataset, as its cursor runs there. Losing the update
// transaction is just forgotten: later writes go to the effective transaction.
void TNativeDataSet::TransactionGone(TNativeTransaction* t) {
  if (fTransaction == t) {
    Close();
    fTransaction = nullptr;
  }
  if (fUpdateTransaction == t) fUpdateTransaction = nullptr;
}

// Runs while the backend still exists. Errors from Close are swallowed so that the statements are
// released regardless, and the write target goes too because its key was read from this database.
void TNativeDataSet::ConnectionClosing() {
  try {
    Close();
  } catch (...) {
  }
  fWriteStmts.clear();
  fStmt.reset();
  fStmtVersion = ~0ull;
  fLastExecuted = nullptr;
  fTarget.reset();
}

// Reads the remaining rows into the buffer before something ends the cursor's transaction or
// writes in it. Cursors that do not depend on the transaction are left to fetch on demand. New
// rows are added behind the existing ones, so fCur keeps its row.
void TNativeDataSet::DrainCursor() {
  if (!fCursorOpen || !fStmt) return;
  if (!fStmt->CursorBoundToTransaction()) return;
  FetchAll();
  fStmt->CloseCursor();
  fCursorOpen = false;
}

// Parsing first lets a caller set parameter values as soon as the SQL text is assigned, before
// anything is prepared.
TParams& TNativeDataSet::Params() {
  EnsureParsed();
  return fParams;
}

TParam* TNativeDataSet::FindParam(std::string_view name) {
  EnsureParsed();
  return fParams.FindParam(name);
}

TParam& TNativeDataSet::ParamByName(std::string_view name) {
  EnsureParsed();
  return fParams.ParamByName(name);
}

void TNativeDataSet::EnsureParsed() {
  // Skips the work while neither the text nor the parameter switch has changed. Otherwise
  // fParseCount rises, and EnsurePrepared compares it with fStmtVersion to spot an outdated
  // statement.
  if (fSQL.Version() == fParsedVersion && fParamCheck == fParsedParamCheck) return;
  fParsedFor = fSQL.Text();
  fParsed = ParseSQLParams(fParsedFor, TPlaceholderStyle::Question, fParamCheck);
  fParsedVersion = fSQL.Version();
  fParsedParamCheck = fParamCheck;
  ++fParseCount;
  // keep the parameters (and their values) whose names stay
  std::vector<std::unique_ptr<TParam>> kept;
  // There is one parameter per distinct name, however often the SQL uses it. Going from :a and :b
  // to :b and :c drops a, keeps b with its value and adds an empty c.
  for (const auto& name : fParsed.distinctNames) {
    std::unique_ptr<TParam> p;
    for (auto& old : fParams.fItems)
      if (old && SameText(old->Name(), name)) p = std::move(old);
    kept.push_back(p ? std::move(p) : std::make_unique<TParam>(name));
  }
  fParams.fItems = std::move(kept);
  // The cached pointers in fBound may lead to parameters just destroyed; the new version makes
  // BoundValues rebuild them.
  fParams.Touch();
}

void TNativeDataSet::Prepare() { EnsurePrepared(); }

// Releases the statements but leaves fields, parameters and their values in place; the next Open
// or ExecSQL prepares again.
void TNativeDataSet::Unprepare() {
  Close();
  fWriteStmts.clear();
  fStmt.reset();
  fStmtVersion = ~0ull;
  fLastExecuted = nullptr;
}

void TNativeDataSet::EnsurePrepared() {
  EnsureParsed();
  TNativeConnection* conn = Connection();
  if (!conn) throw EDatabaseError("Connection is not defined");
  TNativeTransaction* tra = EffectiveTransaction();
  if (!tra) throw EDatabaseError("Transaction is not defined");
  // This has to come before the version test below, since a changed connection discards the old
  // statement here.
  RegisterWith(conn);
  IBackendConnection& backend = conn->Backend();
  // Called even if the statement is prepared already, so that callers find the transaction ready
  // for their execution.
  IBackendTransaction* tx = tra->ForWork();
  if (fStmt && fStmtVersion == fParseCount) return;
  if (Trim(fParsedFor).empty()) throw EDatabaseError("SQL statement is empty");
  fWriteStmts.clear();
  fTarget.reset();
  // Cleared before the statement is released, or RowsAffected would follow a pointer to a
  // destroyed object.
  fLastExecuted = nullptr;
  fStmt.reset();
  std::string sql = fParsed.sql;
  // The first parse used "?" marks. A backend with another mark gets the text parsed again in the
  // other style, and the bind names must come from that same parse to match the SQL sent.
  if (backend.PlaceHolder(1) != "?") {
    TParsedSQL dollar = ParseSQLParams(fParsedFor, TPlaceholderStyle::Dollar, fParamCheck);
    sql = std::move(dollar.sql);
    fParsed.bindNames = std::move(dollar.bindNames);
  }
  fStmt = backend.Prepare(tx, sql);
  ++fPrepareCount;
  fStmtVersion = fParseCount;
  fBoundParsedVersion = ~0ull;
  // Execute receives a bare pointer array without a length, so the number of names has to agree
  // with what the backend expects.
  if (fStmt->ParamCount() != fParsed.bindNames.size())
    throw EDatabaseError("The statement's parameters do not match its SQL text");
}

// Holds pointers to the parameters' values, not copies, so a new value takes effect without a
// rebuild. A rebuild happens when the parameter list or the prepared statement changes. A name
// bound twice gives two entries with the same pointer.
const TVariant* const* TNativeDataSet::BoundValues() {
  if (fBoundParamsVersion != fParams.Version() || fBoundParsedVersion != fStmtVersion) {
    fBound.clear();
    for (const auto& name : fParsed.bindNames) fBound.push_back(&fParams.ParamByName(name).Value());
    fBoundParamsVersion = fParams.Version();
    fBoundParsedVersion = fStmtVersion;
  }
  return fBound.data();
}

void TNativeDataSet::BuildFields() {
  // The same prepared statement: the same fields.
  if (fFieldsBuiltFor == fPrepareCount && !fColumns.empty() && fFields.Count() == static_cast<int>(fColumns.size()))
    return;
  fFieldsBuiltFor = fPrepareCount;
  std::vector<TBackendColumn> cols = fStmt->Columns();
  // This number divides the column indexes: those below it are query columns in fRows and fEdit,
  // those from it upward are calculated and live in fCalc at index minus fDataColumns.
  fDataColumns = cols.size();
  // unique names: a repeated name gets "_1", "_2", ...
  for (std::size_t i = 0; i < cols.size(); ++i) {
    int n = 0;
    std::string base = cols[i].name;
    // Each new name is tested again against the earlier columns: ID, ID_1, ID makes the third
    // ID_2, because ID_1 is taken. The SQL for writing back uses fieldName, which is not altered
    // here.
    for (;;) {
      bool clash = false;
      for (std::size_t j = 0; j < i; ++j)
        if (SameText(cols[j].name, cols[i].name)) clash = true;
      if (!clash) break;
      cols[i].name = base + "_" + std::to_string(++n);
    }
  }
  cols.insert(cols.end(), fCalcColumns.begin(), fCalcColumns.end());
  // If the new columns equal the old ones, the TField objects are kept, so pointers to fields
  // survive a repeated prepare.
  bool same = cols.size() == fColumns.size() && fFields.Count() == static_cast<int>(cols.size());
  for (std::size_t i = 0; same && i < cols.size(); ++i)
    same = cols[i].name == fColumns[i].name && cols[i].type == fColumns[i].type &&
           cols[i].relation == fColumns[i].relation && cols[i].fieldName == fColumns[i].fieldName &&
           cols[i].scale == fColumns[i].scale && cols[i].size == fColumns[i].size;
  if (same) return;
  fColumns = std::move(cols);
  fFields.fItems.clear();
  fFields.fIndex.clear();
  for (std::size_t i = 0; i < fColumns.size(); ++i) {
    fFields.fItems.push_back(
        std::make_unique<TField>(this, static_cast<int>(i), fColumns[i], i >= fDataColumns));
    fFields.fIndex.emplace(UpperKey(fColumns[i].name), static_cast<int>(i));
  }
  ++fFieldsGeneration;
  // The target and the cached write statements are built on column indexes, which may now mean
  // other columns.
  fTarget.reset();
  fWriteStmts.clear();
}

// Allowed while closed. The emptied column list and the reset version defeat the shortcut in
// BuildFields, so the field appears with the next Open.
void TNativeDataSet::AddCalculatedField(const std::string& name, TFieldType type, int size) {
  if (fActive) throw EDatabaseError("Cannot perform this operation on an open dataset");
  TBackendColumn c;
  c.name = name;
  c.type = type;
  c.size = size;
  fCalcColumns.push_back(std::move(c));
  fColumns.clear();
  fFieldsBuiltFor = ~0ull;
}

// Adds one row to the buffer. At the end of the data the flag is dropped, so a finished cursor is
// not asked again and later calls return false at once.
bool TNativeDataSet::FetchOne() {
  if (!fCursorOpen) return false;
  if (fStmt->Fetch(fRows)) return true;
  fCursorOpen = false;
  return false;
}

void TNativeDataSet::FetchAll() {
  while (FetchOne()) {
  }
}

void TNativeDataSet::Open() {
  if (fActive) return;
  EnsurePrepared();
  // A statement without columns is turned away before Execute, so opening an UPDATE by mistake
  // changes nothing.
  if (fStmt->Columns().empty()) throw EDatabaseError("SQL statement doesn't return rows");
  fStmt->Execute(EffectiveTransaction()->ForWork(), BoundValues());
  fLastExecuted = fStmt.get();
  fCursorOpen = true;
  // Has to precede the resets below, as it sets fDataColumns, the width of the row store.
  BuildFields();
  fRows.Reset(fDataColumns);
  fCalc.Reset(fCalcColumns.size());
  fCalc.AppendRow();
  // Set before the first fetch, because Close returns at once on an inactive dataset and could not
  // clean up if that fetch throws.
  fActive = true;
  fState = dsBrowse;
  fModified = false;
  fCur = -1;
  try {
    if (FetchOne()) fCur = 0;
  } catch (...) {
    Close();
    throw;
  }
  fBof = true;
  fEof = fRows.RowCount() == 0;
  RecomputeCalc();
  Notify(TDataEvent::Opened);
}

// Discards unposted edits and the buffered rows. Listeners are told last, when the dataset already
// shows itself as inactive with both ends set.
void TNativeDataSet::Close() {
  if (!fActive) return;
  fState = dsBrowse;
  fModified = false;
  if (fStmt && fCursorOpen) fStmt->CloseCursor();
  fCursorOpen = false;
  fRows.Reset(fDataColumns);
  fActive = false;
  fState = dsInactive;
  fCur = -1;
  fBof = fEof = true;
  Notify(TDataEvent::Closed);
}

void TNativeDataSet::ExecSQL() {
  if (fActive) Close();
  EnsurePrepared();
  TNativeTransaction* tra = EffectiveTransaction();
  fStmt->Execute(tra->ForWork(), BoundValues());
  // A statement that returns rows would leave its cursor open; the rows are not wanted here, so it
  // is closed before AfterWrite may commit.
  if (fStmt->CursorOpen()) fStmt->CloseCursor();
  fLastExecuted = fStmt.get();
  tra->AfterWrite();
}

// fLastExecuted can be the main statement or one that wrote a row back, so after Post this tells
// of the write and not of the SELECT.
std::int64_t TNativeDataSet::RowsAffected() const { return fLastExecuted ? fLastExecuted->RowsAffected() : 0; }

// Remembers the key values of the current row, reopens and looks that row up again; without a key
// or a match it goes back by row number. A pending edit is posted first if it was modified.
void TNativeDataSet::Refresh() {
  if (!fActive) {
    Open();
    return;
  }
  CheckBrowseMode();
  const int recNo = RecNo();
  std::vector<int> keys;
  TVariant::Array values;
  try {
    if (fCur >= 0) {
      keys = Keys();
      // The values are copied out now, as Close empties the row store they come from.
      for (int k : keys) values.push_back(CellToVariant(fRows, fRows.Row(fCur)[k], fColumns[k]));
    }
  } catch (const std::exception&) {
    keys.clear();  // no key: go back by row number
  }
  // Closing, opening and moving would each notify the listeners; held back this way, they end in
  // one DataChanged.
  DisableControls();
  try {
    Close();
    Open();
    bool found = false;
    if (!keys.empty()) {
      std::string names;
      for (int k : keys) names += (names.empty() ? "" : ";") + fColumns[k].name;
      found = Locate(names, values.size() == 1 ? values[0] : TVariant(values), 0);
    }
    // Record 1 needs no move, since Open already stands there. If the set has shrunk, SetRecNo
    // stops at the last row.
    if (!found && recNo > 1) SetRecNo(recNo);
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TNativeDataSet::CheckActive() const {
  if (!fActive) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// Leaves edit or insert mode: modified data is posted, an untouched edit is dropped. The
// navigation methods call it first, so moving to another row can write to the database and can
// throw.
void TNativeDataSet::CheckBrowseMode() {
  if (fState != dsEdit && fState != dsInsert) return;
  if (fModified)
    Post();
  else
    Cancel();
}

void TNativeDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  fCur = fRows.RowCount() ? 0 : -1;
  fBof = true;
  fEof = fRows.RowCount() == 0;
  RecomputeCalc();
  Notify(TDataEvent::Scrolled);
}

// Takes the next buffered row or fetches one. At the end the current row stays and fEof is set:
// with two rows, the first call moves to row 2 and the second reports the end, so a loop until Eof
// sees each row once.
void TNativeDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  if (static_cast<std::size_t>(fCur + 1) < fRows.RowCount() || FetchOne()) {
    ++fCur;
    fBof = false;
    RecomputeCalc();
  } else {
    fEof = true;
  }
  Notify(TDataEvent::Scrolled);
}

// Earlier rows are still in the buffer, so going back fetches nothing. On the first row the
// position stays and fBof is set.
void TNativeDataSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (fCur > 0) {
    --fCur;
    fEof = false;
    fBof = false;
    RecomputeCalc();
  } else {
    fBof = true;
  }
  Notify(TDataEvent::Scrolled);
}

// Has to read the whole result, which can take long on a large one.
void TNativeDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  FetchAll();
  fCur = static_cast<long>(fRows.RowCount()) - 1;
  fEof = true;
  fBof = fRows.RowCount() == 0;
  RecomputeCalc();
  Notify(TDataEvent::Scrolled);
}

bool TNativeDataSet::IsEmpty() const { return fActive && fRows.RowCount() == 0 && fState != dsInsert; }

// Counts from 1, and 0 means closed or no current row, as fCur is then -1.
int TNativeDataSet::RecNo() const { return fActive ? static_cast<int>(fCur + 1) : 0; }

// Fetches just as far as needed and clamps the rest: with 4 rows, 10 goes to row 4 and 0 goes to
// row 1. An empty result is left alone.
void TNativeDataSet::SetRecNo(int value) {
  CheckActive();
  CheckBrowseMode();
  while (fRows.RowCount() < static_cast<std::size_t>(std::max(value, 0)) && FetchOne()) {
  }
  if (!fRows.RowCount()) return;
  fCur = std::clamp<long>(value, 1, static_cast<long>(fRows.RowCount())) - 1;
  fBof = fEof = false;
  RecomputeCalc();
  Notify(TDataEvent::Scrolled);
}

// Reads ahead without moving the current row and returns how many rows really came, which is less
// than count at the end of the data.
int TNativeDataSet::FetchRecords(int count) {
  int n = 0;
  while (n < count && FetchOne()) ++n;
  return n;
}

// Reads a cell by record number, counted from 1, without moving or notifying; rows up to it are
// fetched as needed. An index or number outside the range throws.
TVariant TNativeDataSet::ValueAt(int recNo, int fieldIndex) {
  CheckActive();
  if (fieldIndex < 0 || fieldIndex >= FieldCount())
    throw EDatabaseError(FormatMsg("Field index out of range (%D)", {std::to_string(fieldIndex)}));
  while (fRows.RowCount() < static_cast<std::size_t>(std::max(recNo, 0)) && FetchOne()) {
  }
  if (recNo < 1 || static_cast<std::size_t>(recNo) > fRows.RowCount())
    throw EDatabaseError(FormatMsg("Record number out of range (%D)", {std::to_string(recNo)}));
  const auto r = static_cast<long>(recNo - 1);
  // The row under edit answers from the edit buffer, so unposted changes show.
  const bool editingThis = (fState == dsEdit && r == fCur);
  if (static_cast<std::size_t>(fieldIndex) < fDataColumns) {
    if (editingThis) return CellToVariant(fEdit, fEdit.Row(0)[fieldIndex], fColumns[fieldIndex]);
    return CellToVariant(fRows, fRows.Row(r)[fieldIndex], fColumns[fieldIndex]);
  }
  const auto& col = fColumns[static_cast<std::size_t>(fieldIndex)];
  const std::size_t calc = static_cast<std::size_t>(fieldIndex) - fDataColumns;
  // During an edit or insert CellAtOther serves the edit buffer whatever fCur says, so a
  // calculation for another row would use the wrong data. Null is returned for those rows instead.
  if (r == fCur || fState == dsEdit || fState == dsInsert)
    return r == fCur ? CellToVariant(fCalc, fCalc.Row(0)[calc], col) : TVariant();
  // another row's calculated value: compute it there, then come back
  const long saved = fCur;
  // Moving fCur for a moment lets OnCalcFields read the other row. Both exits restore it and
  // recompute, because fCalc holds a single row and now belongs to the other one.
  fCur = r;
  TVariant v;
  try {
    RecomputeCalc();
    v = CellToVariant(fCalc, fCalc.Row(0)[calc], col);
  } catch (...) {
    fCur = saved;
    RecomputeCalc();
    throw;
  }
  fCur = saved;
  RecomputeCalc();
  return v;
}

// The count is known after the last row, so this fetches the entire result.
int TNativeDataSet::RecordCount() {
  if (!fActive) return 0;
  FetchAll();
  return static_cast<int>(fRows.RowCount());
}

// Searches from the first row, not from the current one, and fetches further rows as it goes. On
// success it moves there and notifies; on failure the current row stays, though more rows may have
// been buffered.
bool TNativeDataSet::Locate(const std::string& KeyFields, const TVariant& KeyValues, TLocateOptions Options) {
  CheckActive();
  CheckBrowseMode();
  const std::vector<std::string> names = SplitNames(KeyFields);
  if (names.empty()) throw EDatabaseError("Locate: no key fields");
  std::vector<int> cols;
  for (const auto& n : names) cols.push_back(FieldByName(n).Index());
  std::vector<TVariant> values;
  // A single field accepts a plain value or an array of one; several fields need an array of
  // exactly their number.
  if (cols.size() == 1 && !(KeyValues.IsArray() && KeyValues.AsArray().size() == 1)) {
    values.push_back(KeyValues);
  } else {
    if (!KeyValues.IsArray() || KeyValues.AsArray().size() != cols.size())
      throw EDatabaseError("Locate: the key values do not match the key fields");
    values = KeyValues.AsArray();
  }
  const bool ci = (Options & loCaseInsensitive) != 0, partial = (Options & loPartialKey) != 0;
  // what each key is compared with, prepared once
  struct Key {
    int col = 0;
    TStorageKind kind = TStorageKind::Text;
    bool null = true;
    bool usable = true;
    std::string text;
    std::int64_t i = 0;
    double d = 0;
  };
  std::vector<Key> keys;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    const TBackendColumn& c = fColumns[static_cast<std::size_t>(cols[k])];
    Key key;
    key.col = cols[k];
    key.kind = StorageOf(c.type);
    key.null = values[k].IsNull();
    if (!key.null) {
      try {
        switch (key.kind) {
          case TStorageKind::Text: case TStorageKind::Bytes:
            key.text = ci ? FoldCaseUtf8(values[k].AsString()) : values[k].AsString();
            break;
          case TStorageKind::Int: key.i = values[k].AsInt64(); break;
          case TStorageKind::Bool: key.i = values[k].AsBoolean(); break;
          // The key is converted by the rules used for storing, so both sides compare as integers:
          // "12.3" at scale 2 becomes 1230. Blank text turns into null and then matches null
          // cells.
          case TStorageKind::Scaled: {
            TRowStore tmp;
            tmp.Reset(1);
            TCell cell;
            StoreVariant(tmp, cell, c, values[k]);
            key.null = cell.null;
            key.i = cell.i;
            break;
          }
          case TStorageKind::Float: key.d = values[k].AsFloat(); break;
          case TStorageKind::DateTime: key.d = values[k].AsDateTime(); break;
        }
      } catch (const EConvertError&) {
        key.usable = false;  // a value that cannot equal any row of this field
      }
    }
    keys.push_back(std::move(key));
  }
  for (const auto& k : keys)
    if (!k.usable) return false;
  const auto matches = [&](std::size_t r) {
    const TCell* row = fRows.Row(r);
    for (const Key& k : keys) {
      if (k.col >= static_cast<int>(fDataColumns)) return false;  // calculated fields are not searched
      const TCell& cell = row[k.col];
      // Null equals null and nothing else, unlike a comparison in SQL.
      if (k.null || cell.null) {
        if (k.null != cell.null) return false;
        continue;
      }
      switch (k.kind) {
        case TStorageKind::Text: case TStorageKind::Bytes: {
          const std::string_view raw = fRows.Text(cell);
          const std::string folded = ci ? FoldCaseUtf8(raw) : std::string();
          const std::string_view t = ci ? std::string_view(folded) : raw;
          // A partial key compares the beginning: "Sm" finds "Smith". A cell shorter than the key
          // gives its whole text and so does not match.
          if (partial ? t.substr(0, k.text.size()) != k.text : t != k.text) return false;
          break;
        }
        case TStorageKind::Int: case TStorageKind::Bool: case TStorageKind::Scaled:
          if (cell.i != k.i) return false;
          break;
        case TStorageKind::Float:
          if (cell.d != k.d) return false;
          break;
        case TStorageKind::DateTime:
          // The tolerance is half a millisecond in days, as a day has 86400000 of them; it absorbs
          // the rounding of times held as day fractions.
          if (std::fabs(cell.d - k.d) > 0.5 / 86400000.0) return false;
          break;
      }
    }
    return true;
  };
  for (std::size_t r = 0;; ++r) {
    if (r >= fRows.RowCount() && !FetchOne()) return false;
    if (matches(r)) {
      fCur = static_cast<long>(r);
      fBof = fEof = false;
      RecomputeCalc();
      Notify(TDataEvent::Scrolled);
      return true;
    }
  }
}

// Picks the buffer for a column. Calculated columns come first, as the edit buffer has none; edit
// mode is tested before fCur because an insert into an empty dataset has fCur at -1.
TNativeDataSet::CellRef TNativeDataSet::CellAtOther(int column) const {
  if (static_cast<std::size_t>(column) >= fDataColumns) {
    if (!fCalc.RowCount()) return {&fCalc, &kNullCell};
    return {&fCalc, fCalc.Row(0) + (static_cast<std::size_t>(column) - fDataColumns)};
  }
  if (fState == dsEdit || fState == dsInsert) return {&fEdit, fEdit.Row(0) + column};
  if (fCur < 0 || !fActive) return {&fRows, &kNullCell};
  return {&fRows, fRows.Row(static_cast<std::size_t>(fCur)) + column};
}

TCell& TNativeDataSet::WritableCell(int column, TRowStore*& store) {
  const TField& f = fFields[column];
  if (f.Calculated()) {
    // Calculated cells may be written inside OnCalcFields or during an edit. This path leaves
    // fChanged and fModified alone, so such a value causes no write to the database.
    if (!fInCalc && fState != dsEdit && fState != dsInsert)
      throw EDatabaseError(FormatMsg("Field '%S' cannot be modified", {f.FieldName()}));
    if (!fCalc.RowCount()) fCalc.AppendRow();
    store = &fCalc;
    return fCalc.Row(0)[static_cast<std::size_t>(column) - fDataColumns];
  }
  if (fState != dsEdit && fState != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
  // These marks decide which columns the generated INSERT or UPDATE names.
  fChanged[static_cast<std::size_t>(column)] = true;
  fModified = true;
  store = &fEdit;
  return fEdit.Row(0)[column];
}

void TNativeDataSet::FieldChanged(int column) {
  // Writes made by OnCalcFields itself stop here: they start no second calculation and send no
  // notification.
  if (fInCalc) return;
  if (static_cast<std::size_t>(column) < fDataColumns) RecomputeCalc();
  Notify(TDataEvent::FieldChanged);
}

void TNativeDataSet::RecomputeCalc() {
  if (fCalcColumns.empty()) return;
  // The calculated row starts out null, so a field the handler leaves unset does not show the
  // value of the previous row.
  fCalc.Reset(fCalcColumns.size());
  fCalc.AppendRow();
  if (!OnCalcFields || fInCalc) return;
  // With no current row there is nothing to compute from, except during an insert, whose data is
  // in the edit buffer.
  if (fCur < 0 && fState != dsInsert) return;
  fInCalc = true;
  try {
    OnCalcFields(*this);
  } catch (...) {
    fInCalc = false;
    throw;
  }
  fInCalc = false;
}

void TNativeDataSet::Insert() {
  CheckActive();
  CheckBrowseMode();
  fEdit.Reset(fDataColumns);
  fEdit.AppendRow();
  fChanged.assign(fDataColumns, false);
  fModified = false;
  // The new row is to go in front of the current one; Append replaces this position afterwards.
  fInsertAt = fCur < 0 ? 0 : fCur;
  fState = dsInsert;
  try {
    // Must follow the change to dsInsert, because the generator values are set through the fields,
    // and WritableCell refuses that in browse mode.
    ApplyGeneratorLinks();
  } catch (...) {
    fState = dsBrowse;
    throw;
  }
  RecomputeCalc();
  Notify(TDataEvent::StateChanged);
}

void TNativeDataSet::Append() {
  CheckActive();
  CheckBrowseMode();
  FetchAll();
  Insert();
  // Set after Insert, which has stored the current position. Everything was fetched before, so
  // this is the real end of the result.
  fInsertAt = static_cast<long>(fRows.RowCount());
}

void TNativeDataSet::Edit() {
  CheckActive();
  if (fState == dsEdit || fState == dsInsert) return;
  if (fRows.RowCount() == 0) {
    Insert();
    return;
  }
  fEdit.Reset(fDataColumns);
  fEdit.AppendRow();
  // Editing works on a copy. The row in fRows keeps the old values, which Cancel falls back on and
  // which WriteUpdate needs for its WHERE clause.
  fEdit.CopyRow(0, fRows, static_cast<std::size_t>(fCur));
  fChanged.assign(fDataColumns, false);
  fModified = false;
  fState = dsEdit;
  Notify(TDataEvent::StateChanged);
}

// The buffered rows were not touched by the edit, so leaving the state is enough to return to
// them.
void TNativeDataSet::Cancel() {
  if (fState != dsEdit && fState != dsInsert) return;
  fState = dsBrowse;
  fModified = false;
  RecomputeCalc();
  Notify(TDataEvent::StateChanged);
}

// Writes to the database first and to the buffer afterwards. If the write throws, the state and
// the edit buffer stay, so the user's input is not lost and can be posted again.
void TNativeDataSet::Post() {
  if (fState != dsEdit && fState != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
  TNativeTransaction* tra = fUpdateTransaction ? fUpdateTransaction : EffectiveTransaction();
  if (!tra) throw EDatabaseError("Transaction is not defined");
  // An engine cursor may see the rows its own transaction writes: read the
  // rest first, so the buffer holds each row once.
  DrainCursor();
  if (fState == dsInsert) {
    WriteInsert(tra);
    const auto at = static_cast<std::size_t>(std::min<long>(fInsertAt, static_cast<long>(fRows.RowCount())));
    fRows.InsertRow(at);
    // Copied after WriteInsert, which may have put values returned by the database into the edit
    // buffer.
    fRows.CopyRow(at, fEdit, 0);
    fCur = static_cast<long>(at);
  } else {
    // An edit without changes runs no statement and simply goes back to browsing.
    if (fModified) {
      WriteUpdate(tra);
      fRows.CopyRow(static_cast<std::size_t>(fCur), fEdit, 0);
    }
  }
  fBof = fEof = false;
  fState = dsBrowse;
  fModified = false;
  tra->AfterWrite();
  RecomputeCalc();
  Notify(TDataEvent::DataChanged);
}

void TNativeDataSet::Delete() {
  CheckActive();
  // A row being inserted is not in the database yet, so cancelling it is all there is to do.
  if (fState == dsInsert) {
    Cancel();
    return;
  }
  if (fState == dsEdit) Cancel();
  if (fRows.RowCount() == 0 || fCur < 0) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  TNativeTransaction* tra = fUpdateTransaction ? fUpdateTransaction : EffectiveTransaction();
  if (!tra) throw EDatabaseError("Transaction is not defined");
  DrainCursor();
  WriteDelete(tra);
  fRows.EraseRow(static_cast<std::size_t>(fCur));
  // After the erase fCur already points at the following row. If the last buffered row went, one
  // more is fetched or the position steps back: with 3 rows and fCur 2, none left to fetch, it
  // becomes 1; an emptied buffer gives -1.
  if (static_cast<std::size_t>(fCur) >= fRows.RowCount() && !FetchOne())
    fCur = static_cast<long>(fRows.RowCount()) - 1;
  fBof = fEof = fRows.RowCount() == 0;
  tra->AfterWrite();
  RecomputeCalc();
  Notify(TDataEvent::DataChanged);
}

// --------------------------------------------------------- writing rows back

const TNativeDataSet::WriteTarget& TNativeDataSet::Target() {
  // Finds the table that rows are written to and remembers it until the SQL, the fields or the
  // connection change. The table set explicitly comes first, then the first one in the SELECT.
  if (fTarget) return *fTarget;
  auto t = std::make_unique<WriteTarget>();
  std::string table = Trim(fUpdatingTable);
  if (table.empty()) table = FirstTableOfSelect(fParsedFor);
  bool any = false;
  for (std::size_t i = 0; i < fDataColumns && !table.empty(); ++i)
    if (SameText(fColumns[i].relation, table)) {
      table = fColumns[i].relation;  // the engine's spelling
      any = true;
      break;
    }
  // No column reports the chosen name as its table, so the first table that any column does report
  // is used.
  if (!any) {
    table.clear();
    for (std::size_t i = 0; i < fDataColumns && table.empty(); ++i) table = fColumns[i].relation;
  }
  if (table.empty())
    throw EDatabaseError("The rows of this query cannot be written back: its SELECT reads no table");
  t->table = table;
  // Columns of joined tables and expressions without a field name stay out, so they take no part
  // in the generated statements.
  for (std::size_t i = 0; i < fDataColumns; ++i)
    if (SameText(fColumns[i].relation, table) && !fColumns[i].fieldName.empty())
      t->columns.push_back(static_cast<int>(i));
  fTarget = std::move(t);
  return *fTarget;
}

// Key columns as indexes, used in WHERE clauses and by Refresh. Explicit key fields win; otherwise
// the primary key is asked from the database. They are resolved apart from the target because an
// insert can do without a key.
const std::vector<int>& TNativeDataSet::Keys() {
  Target();
  WriteTarget& t = *fTarget;
  if (t.keysResolved) return t.keys;
  std::vector<int> keys;
  if (!Trim(fKeyFieldsText).empty()) {
    for (const auto& name : SplitNames(fKeyFieldsText)) {
      const TField* f = FindField(name);
      if (!f || f->Calculated())
        throw EDatabaseError(FormatMsg("Key field '%S' not found", {name}));
      keys.push_back(f->Index());
    }
  } else {
    IBackendConnection& backend = Connection()->Backend();
    const auto pk = backend.PrimaryKey(EffectiveTransaction()->ForWork(), t.table);
    if (pk.empty())
      throw EDatabaseError(
          FormatMsg("Table %S has no primary key: set the key fields to write its rows back", {t.table}));
    for (const auto& k : pk) {
      int found = -1;
      // Compared by the table's own column name, as the query may have given it an alias.
      for (int c : t.columns)
        if (SameText(fColumns[static_cast<std::size_t>(c)].fieldName, k)) found = c;
      // Every part of the key is required: with one missing, the WHERE clause could hit several
      // rows.
      if (found < 0)
        throw EDatabaseError(FormatMsg(
            "The key column %S of table %S is not in the query: its rows cannot be written back", {k, t.table}));
      keys.push_back(found);
    }
  }
  t.keys = std::move(keys);
  t.keysResolved = true;
  return t.keys;
}

TVariant TNativeDataSet::CellValue(const TRowStore& store, const TCell& cell, int column) const {
  return CellToVariant(store, cell, fColumns[static_cast<std::size_t>(column)]);
}

// The SQL is used when the key is first seen, after which the prepared statement is reused. The
// key must therefore tell apart all texts that differ: "U:1:3" is an update of columns 1 and 3.
IBackendStatement& TNativeDataSet::WriteStatement(const std::string& key, const std::string& sql,
                                                  IBackendTransaction* tra) {
  auto it = fWriteStmts.find(key);
  if (it == fWriteStmts.end())
    it = fWriteStmts.emplace(key, Connection()->Backend().Prepare(tra, sql)).first;
  return *it->second;
}

// Copies the row from RETURNING into the edit buffer, so defaults and changes made by triggers
// show without a refresh. The i-th returned column belongs to columns[i]. Without a row the buffer
// stays as it is.
void TNativeDataSet::ReadReturned(IBackendStatement& stmt, const std::vector<int>& columns) {
  TRowStore tmp;
  tmp.Reset(stmt.Columns().size());
  const bool got = stmt.Fetch(tmp);
  stmt.CloseCursor();
  if (!got) return;
  TCell* src = tmp.Row(0);
  TCell* dst = fEdit.Row(0);
  for (std::size_t i = 0; i < columns.size() && i < stmt.Columns().size(); ++i) {
    const auto c = static_cast<std::size_t>(columns[i]);
    const TBackendColumn& from = stmt.Columns()[i];
    if (StorageOf(from.type) == StorageOf(fColumns[c].type) && from.scale == fColumns[c].scale) {
      dst[c] = src[i];
      // The copied cell still refers to text inside tmp, which goes away with this function, so
      // the text is stored again in fEdit.
      if (!src[i].null && src[i].len) fEdit.PutText(dst[c], tmp.Text(src[i]));
    } else {
      StoreVariant(fEdit, dst[c], fColumns[c], CellToVariant(tmp, src[i], from));
    }
  }
}

namespace {
std::string JoinQuoted(const IBackendConnection& b, const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + b.QuoteIdentifier(n);
  return out;
}
}  // namespace

// Inserts just the columns that were set and lets the database fill in defaults for the others,
// which then come back through RETURNING. Custom SQL replaces all of this.
void TNativeDataSet::WriteInsert(TNativeTransaction* tra) {
  if (const TTextLines* custom = CustomInsertSQL(); custom && !custom->IsEmpty()) {
    RunCustom(*custom, tra, nullptr);
    return;
  }
  const WriteTarget& t = Target();
  IBackendConnection& b = Connection()->Backend();
  IBackendTransaction* tx = tra->ForWork();
  std::vector<int> cols;
  std::string key = "I";
  for (int c : t.columns)
    if (fChanged[static_cast<std::size_t>(c)]) {
      cols.push_back(c);
      key += ":" + std::to_string(c);
    }
  std::vector<std::string> names, all;
  for (int c : cols) names.push_back(fColumns[static_cast<std::size_t>(c)].fieldName);
  for (int c : t.columns) all.push_back(fColumns[static_cast<std::size_t>(c)].fieldName);
  std::string sql = "INSERT INTO " + b.QuoteIdentifier(t.table);
  // With no column set, an empty column list would not be valid SQL, so the row is made of
  // defaults alone.
  if (cols.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    sql += " (" + JoinQuoted(b, names) + ") VALUES (";
    for (std::size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + b.PlaceHolder(i);
    sql += ")";
  }
  if (!all.empty()) sql += " RETURNING " + JoinQuoted(b, all);
  IBackendStatement& stmt = WriteStatement(key, sql, tx);
  std::vector<TVariant> values;
  for (int c : cols) values.push_back(CellValue(fEdit, fEdit.Row(0)[c], c));
  // The pointers are collected after the values are complete, since a growing vector would move
  // its elements and leave them dangling.
  std::vector<const TVariant*> ptrs;
  for (const auto& v : values) ptrs.push_back(&v);
  stmt.Execute(tx, ptrs.data());
  fLastExecuted = &stmt;
  if (!all.empty()) ReadReturned(stmt, t.columns);
}

void TNativeDataSet::WriteUpdate(TNativeTransaction* tra) {
  if (const TTextLines* custom = CustomEditSQL(); custom && !custom->IsEmpty()) {
    RunCustom(*custom, tra, fRows.Row(static_cast<std::size_t>(fCur)));
    return;
  }
  const WriteTarget& t = Target();
  const std::vector<int>& keys = Keys();
  IBackendConnection& b = Connection()->Backend();
  IBackendTransaction* tx = tra->ForWork();
  std::vector<int> cols;
  std::string key = "U";
  for (int c : t.columns)
    if (fChanged[static_cast<std::size_t>(c)]) {
      cols.push_back(c);
      key += ":" + std::to_string(c);
    }
  // None of this table's columns was set, and an UPDATE with an empty SET list is not valid SQL.
  if (cols.empty()) return;
  std::vector<std::string> all;
  for (int c : t.columns) all.push_back(fColumns[static_cast<std::size_t>(c)].fieldName);
  std::string sql = "UPDATE " + b.QuoteIdentifier(t.table) + " SET ";
  // Numbers the placeholders across both clauses: two changed columns and one key use 0, 1 and
  // then 2. The values below must be added in the same order.
  std::size_t n = 0;
  for (int c : cols) {
    sql += (n ? ", " : "") + b.QuoteIdentifier(fColumns[static_cast<std::size_t>(c)].fieldName) + " = " +
           b.PlaceHolder(n);
    ++n;
  }
  sql += " WHERE ";
  for (std::size_t k = 0; k < keys.size(); ++k) {
    sql += (k ? " AND " : "") + b.QuoteIdentifier(fColumns[static_cast<std::size_t>(keys[k])].fieldName) +
           " = " + b.PlaceHolder(n);
    ++n;
  }
  sql += " RETURNING " + JoinQuoted(b, all);
  IBackendStatement& stmt = WriteStatement(key, sql, tx);
  std::vector<TVariant> values;
  for (int c : cols) values.push_back(CellValue(fEdit, fEdit.Row(0)[c], c));
  const TCell* old = fRows.Row(static_cast<std::size_t>(fCur));
  // The key is taken from the row before the edit, so the statement finds its row even when the
  // key itself was changed.
  for (int k : keys) values.push_back(CellValue(fRows, old[k], k));
  std::vector<const TVariant*> ptrs;
  for (const auto& v : values) ptrs.push_back(&v);
  stmt.Execute(tx, ptrs.data());
  fLastExecuted = &stmt;
  // RETURNING yields a row for an update that hit one, so no open cursor is taken to mean that
  // none matched. The throw keeps Post from touching the buffered row.
  if (!stmt.CursorOpen()) throw EDatabaseError("Update failed. Found 0 records");
  ReadReturned(stmt, t.columns);
}

void TNativeDataSet::WriteDelete(TNativeTransaction* tra) {
  const TCell* old = fRows.Row(static_cast<std::size_t>(fCur));
  if (const TTextLines* custom = CustomDeleteSQL(); custom && !custom->IsEmpty()) {
    RunCustom(*custom, tra, old);
    return;
  }
  const WriteTarget& t = Target();
  const std::vector<int>& keys = Keys();
  IBackendConnection& b = Connection()->Backend();
  IBackendTransaction* tx = tra->ForWork();
  std::string sql = "DELETE FROM " + b.QuoteIdentifier(t.table) + " WHERE ";
  for (std::size_t k = 0; k < keys.size(); ++k)
    sql += (k ? " AND " : "") + b.QuoteIdentifier(fColumns[static_cast<std::size_t>(keys[k])].fieldName) +
           " = " + b.PlaceHolder(k);
  // One fixed key is enough, since the table and key columns stay the same for a given target.
  IBackendStatement& stmt = WriteStatement("D", sql, tx);
  std::vector<TVariant> values;
  for (int k : keys) values.push_back(CellValue(fRows, old[k], k));
  std::vector<const TVariant*> ptrs;
  for (const auto& v : values) ptrs.push_back(&v);
  stmt.Execute(tx, ptrs.data());
  fLastExecuted = &stmt;
  // Thrown before Delete erases the buffered row, so the row stays visible if the database did not
  // remove it.
  if (stmt.RowsAffected() == 0) throw EDatabaseError("Delete failed. Found 0 records");
}

// Runs the user's own SQL and binds by name. OLD_X takes field X from before the edit and plain X
// takes the edited value; in a delete both read the old row, in an insert both read the new one.
// Names that match no data field come from the dataset's parameters, which throws if they are
// missing there.
void TNativeDataSet::RunCustom(const TTextLines& sqlLines, TNativeTransaction* tra, const TCell* oldRow) {
  IBackendConnection& b = Connection()->Backend();
  IBackendTransaction* tx = tra->ForWork();
  const std::string text = sqlLines.Text();
  const TParsedSQL parsed = ParseSQLParams(
      text, b.PlaceHolder(1) == "?" ? TPlaceholderStyle::Question : TPlaceholderStyle::Dollar, true);
  IBackendStatement& stmt = WriteStatement("C:" + text, parsed.sql, tx);
  const bool editing = fState == dsEdit || fState == dsInsert;
  std::vector<TVariant> values;
  for (const auto& name : parsed.bindNames) {
    const bool isOld = name.size() > 4 && SameText(name.substr(0, 4), "OLD_");
    if (const TField* f = FindField(isOld ? name.substr(4) : name); f && !f->Calculated()) {
      const int c = f->Index();
      if (isOld && oldRow) values.push_back(CellValue(fRows, oldRow[c], c));
      else if (editing) values.push_back(CellValue(fEdit, fEdit.Row(0)[c], c));
      else if (oldRow) values.push_back(CellValue(fRows, oldRow[c], c));
      else values.push_back(TVariant());
      continue;
    }
    values.push_back(fParams.ParamByName(name).Value());
  }
  std::vector<const TVariant*> ptrs;
  for (const auto& v : values) ptrs.push_back(&v);
  stmt.Execute(tx, ptrs.data());
  // Rows returned by custom SQL are not read back, so the edit buffer keeps what the user entered.
  if (stmt.CursorOpen()) stmt.CloseCursor();
  fLastExecuted = &stmt;
}

// Each line has the form FIELD=GENERATOR. Lines without '=', with an unknown field or with no
// generator name are skipped.
void TNativeDataSet::ApplyGeneratorLinks() {
  for (const auto& line : fGeneratorLinks.Lines()) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    TField* f = FindField(Trim(line.substr(0, eq)));
    const std::string gen = Trim(line.substr(eq + 1));
    if (!f || gen.empty()) continue;
    // The name is pasted into the SQL text, where a parameter cannot stand, so it has to be a
    // plain identifier.
    if (!IsSqlIdentifier(gen)) throw EDatabaseError(FormatMsg("Invalid generator name %S", {gen}));
    IBackendConnection& b = Connection()->Backend();
    if (b.Kind() != dbFIREBIRD) throw EDatabaseError("Generator links need a Firebird database");
    IBackendTransaction* tx = EffectiveTransaction()->ForWork();
    // RDB$DATABASE has exactly one row, so the SELECT draws one value. A generator is not reset by
    // a rollback, so a cancelled insert leaves a gap in the numbers.
    IBackendStatement& stmt =
        WriteStatement("G:" + UpperCase(gen), "SELECT GEN_ID(" + gen + ", 1) FROM RDB$DATABASE", tx);
    stmt.Execute(tx, nullptr);
    TRowStore tmp;
    tmp.Reset(1);
    if (!stmt.Fetch(tmp)) throw EDatabaseError("Generator value not read");
    stmt.CloseCursor();
    // Setting the value through the field marks the column as changed, and so WriteInsert includes
    // it.
    f->SetAsLargeInt(tmp.Row(0)[0].i);
  }
}

// ------------------------------------------------------------ notifications

void TNativeDataSet::EnableControls() {
  if (fDisableCount > 0) --fDisableCount;
  if (fDisableCount == 0 && fPendingNotify) {
    fPendingNotify = false;
    Notify(TDataEvent::DataChanged);
  }
}

// Returns the id that RemoveListener needs; ids count upward and are not reused after a removal.
int TNativeDataSet::AddListener(std::function<void(TDataEvent)> listener) {
  fListeners.emplace_back(fNextListener, std::move(listener));
  return fNextListener++;
}

void TNativeDataSet::RemoveListener(int id) {
  std::erase_if(fListeners, [id](const auto& l) { return l.first == id; });
}

void TNativeDataSet::Notify(TDataEvent e) {
  if (fListeners.empty()) return;
  if (fDisableCount > 0) {
    fPendingNotify = true;
    return;
  }
  // Works on a copy, so a listener may add or remove listeners while it runs. One removed during
  // the round still gets this event.
  const auto copy = fListeners;
  for (const auto& l : copy) l.second(e);
}

}  // namespace bovaris
