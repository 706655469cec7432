/*
 * Puts one native field, IB Objects column or native parameter behind IQueryFieldParam, so callers
 * read and write values without knowing the library. The constructors find the wrapped object's
 * family by dynamic_cast; an accessor then tries the native TField or TParam, next the TIB_Column,
 * and ends in an ENorvaError when neither fits or the operation is refused. The wrappers keep
 * plain pointers and delete nothing, so the wrapped object must outlive them. Two free functions
 * help with column types and with dates stored as text.
 */
#include "core/database/universal_field_param.h"

#include "core/database/ib_obj_components.h"

namespace bovaris {

// The extern declaration in universal_interfaces.h gives this constant external linkage. Without
// that header in view, a const at namespace scope would be private to this file and the other
// users of the text would not link.
const char* const kInvalidConstructorText =
    "Invalid constructor!\r\nTrebuie apelat constructorul care paseaza ca parametru tranzactia!";

// A derived driver whose constructor names no base constructor lands here and throws at run time.
// Derived drivers must pass the protected FromTransaction tag instead.
TUniversalQueryDriver::TUniversalQueryDriver() { throw ENorvaError(kInvalidConstructorText); }

std::string ClassNameOf(const TNorvaBaseClass* object) { return object ? object->ClassName() : "nil"; }

// Class names are compared as text, so a subclass that reports a name of its own gives ftUnknown,
// even if it derives from a listed class.
TFieldType IBColumnDataType(const TIB_Column& column) {
  const std::string cls = column.ClassName();
  if (cls == "TIB_ColumnVarText" || cls == "TIB_ColumnText") return ftString;
  if (cls == "TIB_ColumnDateTime") return ftDateTime;
  if (cls == "TIB_ColumnNumeric") return ftFloat;
  if (cls == "TIB_ColumnInteger") return ftInteger;
  return ftUnknown;
}

// Splits on dashes, then encodes the parts: "2024-03-15" gives 2024, 3, 15 and
// "2024-03-15-14-30-00" adds 14, 30, 0. Failure is reported only by the result 0, never by an
// exception of its own.
TDateTime DashTextToDateTime(const std::string& text) {
  std::vector<int> parts;
  std::string cur;
  // The added dash closes the last part; without it the day, or the second, would stay in cur and
  // never be stored.
  for (char c : Trim(text) + "-") {
    if (c == '-') {
      std::int64_t v;
      // The upper bound keeps the later cast to int in range. Text such as "2024-03-15 10:20"
      // stops here, because its third part, "15 10:20", is not a whole number.
      if (!TryStrToInt64(cur, v) || v < 0 || v > 100000) return 0;
      parts.push_back(static_cast<int>(v));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A date with only part of a time, four or five parts, is refused rather than filled up. Empty
  // text also ends as 0, since it can never give three parts.
  if (parts.size() != 3 && parts.size() != 6) return 0;
  TDateTimeParts p;
  p.year = parts[0];
  p.month = parts[1];
  p.day = parts[2];
  if (parts.size() == 6) {
    p.hour = parts[3];
    p.minute = parts[4];
    p.second = parts[5];
  }
  TDateTime r;
  // Numbers that parse can still form no real date, such as 2024-02-30, so the encoder has the
  // last word.
  return TryEncodeDateTime(p, r) ? r : 0;
}

// ---------------------------------------------------------- TUniversalField

IQueryFieldParamPtr TUniversalField::AsIQueryFieldParam(TNorvaBaseClass* Value) {
  // The class is not checked here. An unsuitable or null Value still gives a wrapper, which throws
  // once a value is asked of it.
  return std::make_shared<TUniversalField>(Value);
}

// At most one of the two casts is expected to succeed, and both give null for a null field. Doing
// them here spares the accessors a cast on each call.
TUniversalField::TUniversalField(TNorvaBaseClass* field)
    : fField(field), fAsField(dynamic_cast<TField*>(field)), fAsColumn(dynamic_cast<TIB_Column*>(field)) {}

// Does not return, which is why the value-returning accessors can end with this call and no return
// statement. A null field is named "nil" in the message.
void TUniversalField::Invalid(const char* pattern) const {
  throw ENorvaError(FormatMsg(pattern, {ClassNameOf(fField)}));
}

namespace {
// Shared by the accessors whose message does not name the method; the others pass a pattern of
// their own.
constexpr const char* kFieldPlain = "TUniversalField->Invalid Field class type %s";
}

TFieldType TUniversalField::GetDataType() {
  if (TField* f = AsField()) return f->DataType();
  if (TIB_Column* c = AsColumn()) return IBColumnDataType(*c);
  Invalid("Invalid field class type %S");
}

bool TUniversalField::GetAsBoolean() {
  if (TField* f = AsField()) return f->AsBoolean();
  if (TIB_Column* c = AsColumn()) return c->AsBoolean();
  Invalid("Invalid field class type %S");
}

TDateTime TUniversalField::GetAsDateTime() {
  if (TField* f = AsField()) {
    // The field's type decides how the date is read. Memo and wide text fields hold it as
    // dash-separated text, so unreadable text there gives 0, while a type outside both groups
    // throws.
    switch (f->DataType()) {
      case ftDate: case ftDateTime: case ftTime:
        return f->AsDateTime();
      case ftWideString: case ftMemo: case ftWideMemo:
        return DashTextToDateTime(f->AsString());
      default:
        Invalid(kFieldPlain);
    }
  }
  // A column is asked directly, with no look at its type, so the text form is parsed only for
  // native fields.
  if (TIB_Column* c = AsColumn()) return c->AsDateTime();
  Invalid(kFieldPlain);
}

double TUniversalField::GetAsFloat() {
  if (TField* f = AsField()) return f->AsFloat();
  if (TIB_Column* c = AsColumn()) return c->AsFloat();
  Invalid(kFieldPlain);
}

std::int32_t TUniversalField::GetAsInteger() {
  if (TField* f = AsField()) return f->AsInteger();
  if (TIB_Column* c = AsColumn()) return c->AsInteger();
  Invalid(kFieldPlain);
}

std::string TUniversalField::GetAsString() {
  if (TField* f = AsField()) return f->AsString();
  if (TIB_Column* c = AsColumn()) return c->AsString();
  Invalid(kFieldPlain);
}

TVariant TUniversalField::GetAsVariant() {
  if (TField* f = AsField()) return f->AsVariant();
  if (TIB_Column* c = AsColumn()) return c->AsVariant();
  Invalid(kFieldPlain);
}

TBytes TUniversalField::GetAsBytes() {
  if (TField* f = AsField()) {
    // Bytes are served for blob fields only; any other native field is refused, even if it holds
    // text.
    if (!f->IsBlob()) Invalid(kFieldPlain);
    // A NULL blob reads as an empty array, so the caller needs GetIsNull to tell it from a blob of
    // zero length.
    return f->IsNull() ? TBytes() : f->AsBytes();
  }
  if (TIB_Column* c = AsColumn()) return c->AsVariant().AsBytes();
  Invalid(kFieldPlain);
}

// Only a native field carries this flag; a column throws just like an unknown object.
bool TUniversalField::GetRequired() {
  if (TField* f = AsField()) return f->Required();
  Invalid(kFieldPlain);
}

// An SQL NULL answers true, but a wrapper around no object throws, so this cannot be used to test
// whether the field exists.
bool TUniversalField::GetIsNull() {
  if (TField* f = AsField()) return f->IsNull();
  if (TIB_Column* c = AsColumn()) return c->IsNull();
  Invalid("TUniversalField.GetIsNull->Invalid Field class type %s");
}

// Returning the void call ends the method as soon as one family has taken the value; Invalid is
// reached only when both pointers are null. The other setters follow the same pattern.
void TUniversalField::SetAsBoolean(bool Value) {
  if (TField* f = AsField()) return f->SetAsBoolean(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsBoolean(Value);
  Invalid(kFieldPlain);
}

void TUniversalField::SetAsDateTime(TDateTime Value) {
  if (TField* f = AsField()) return f->SetAsDateTime(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsDateTime(Value);
  Invalid(kFieldPlain);
}

void TUniversalField::SetAsFloat(double Value) {
  if (TField* f = AsField()) return f->SetAsFloat(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsFloat(Value);
  Invalid(kFieldPlain);
}

void TUniversalField::SetAsInteger(std::int32_t Value) {
  if (TField* f = AsField()) return f->SetAsInteger(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsInteger(Value);
  Invalid(kFieldPlain);
}

void TUniversalField::SetAsString(const std::string& Value) {
  if (TField* f = AsField()) return f->SetAsString(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsString(Value);
  Invalid(kFieldPlain);
}

void TUniversalField::SetAsVariant(const TVariant& Value) {
  if (TField* f = AsField()) return f->SetAsVariant(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsVariant(Value);
  Invalid(kFieldPlain);
}

void TUniversalField::SetAsBytes(const TBytes& Value) {
  if (TField* f = AsField()) {
    if (!f->IsBlob()) Invalid(kFieldPlain);
    // Empty bytes clear the field, the counterpart of GetAsBytes turning NULL into an empty array.
    // A column gets no such treatment: its empty array is passed on as a variant.
    if (Value.empty())
      f->Clear();
    else
      f->SetAsBytes(Value);
    return;
  }
  if (TIB_Column* c = AsColumn()) return c->SetAsVariant(TVariant(Value));
  Invalid(kFieldPlain);
}

// Mirrors GetRequired: columns are refused, so code that must work with both libraries cannot rely
// on this flag.
void TUniversalField::SetRequired(bool Value) {
  if (TField* f = AsField()) return f->SetRequired(Value);
  Invalid("TUniversalField.SetRequired->Invalid Field class type %s");
}

void TUniversalField::Clear() {
  if (TField* f = AsField()) return f->Clear();
  if (TIB_Column* c = AsColumn()) return c->Clear();
  Invalid("Invalid Field class type %S");
}

void TUniversalField::LoadFromFile(const std::string& FileName) {
  constexpr const char* msg = "TUniversalField.LoadFromFile->Invalid Field class type %s";
  if (TField* f = AsField()) {
    // The blob check applies to native fields alone and comes before the file is touched; a column
    // receives the file name without a check.
    if (!f->IsBlob()) Invalid(msg);
    return f->LoadFromFile(FileName);
  }
  if (TIB_Column* c = AsColumn()) return c->LoadFromFile(FileName);
  Invalid(msg);
}

void TUniversalField::SaveToFile(const std::string& FileName) {
  constexpr const char* msg = "TUniversalField.SaveToFile->Invalid Field class type %s";
  if (TField* f = AsField()) {
    if (!f->IsBlob()) Invalid(msg);
    return f->SaveToFile(FileName);
  }
  if (TIB_Column* c = AsColumn()) return c->SaveToFile(FileName);
  Invalid(msg);
}

void TUniversalField::LoadFromStream(std::istream& Stream) {
  constexpr const char* msg = "TUniversalField.LoadFromStream->Invalid Field class type %s";
  if (TField* f = AsField()) {
    if (!f->IsBlob()) Invalid(msg);
    return f->LoadFromStream(Stream);
  }
  // A column is a known class here, so it gets a message of its own instead of the one about an
  // invalid class. Columns exchange content through files, not streams.
  if (AsColumn()) throw ENorvaError("Functie neimplementata!");
  Invalid(msg);
}

void TUniversalField::SaveToStream(std::ostream& Stream) {
  constexpr const char* msg = "TUniversalField.SaveToStream->Invalid Field class type %s";
  if (TField* f = AsField()) {
    if (!f->IsBlob()) Invalid(msg);
    return f->SaveToStream(Stream);
  }
  if (AsColumn()) throw ENorvaError("Functie neimplementata!");
  Invalid(msg);
}

// ---------------------------------------------------------- TUniversalParam

IQueryFieldParamPtr TUniversalParam::AsIQueryFieldParam(TNorvaBaseClass* Value) {
  return std::make_shared<TUniversalParam>(Value);
}

// Same scheme as TUniversalField, but the native family is TParam. IB Objects uses TIB_Column for
// parameters too, hence the second cast.
TUniversalParam::TUniversalParam(TNorvaBaseClass* param)
    : fParam(param), fAsParam(dynamic_cast<TParam*>(param)), fAsColumn(dynamic_cast<TIB_Column*>(param)) {}

void TUniversalParam::Invalid() const {
  throw ENorvaError(FormatMsg("Invalid Parameter class type %S", {ClassNameOf(fParam)}));
}

TFieldType TUniversalParam::GetDataType() {
  if (TParam* p = AsParam()) return p->DataType();
  if (TIB_Column* c = AsColumn()) return IBColumnDataType(*c);
  Invalid();
}

bool TUniversalParam::GetAsBoolean() {
  if (TParam* p = AsParam()) return p->AsBoolean();
  if (TIB_Column* c = AsColumn()) return c->AsBoolean();
  Invalid();
}

TDateTime TUniversalParam::GetAsDateTime() {
  // A NULL parameter reads as 0 without asking it for a date. The column branch makes no such test
  // and returns what the column gives.
  if (TParam* p = AsParam()) return p->IsNull() ? 0 : p->AsDateTime();
  if (TIB_Column* c = AsColumn()) return c->AsDateTime();
  Invalid();
}

double TUniversalParam::GetAsFloat() {
  if (TParam* p = AsParam()) return p->AsFloat();
  if (TIB_Column* c = AsColumn()) return c->AsFloat();
  Invalid();
}

std::int32_t TUniversalParam::GetAsInteger() {
  if (TParam* p = AsParam()) return p->AsInteger();
  if (TIB_Column* c = AsColumn()) return c->AsInteger();
  Invalid();
}

std::string TUniversalParam::GetAsString() {
  if (TParam* p = AsParam()) return p->AsString();
  if (TIB_Column* c = AsColumn()) return c->AsString();
  Invalid();
}

TVariant TUniversalParam::GetAsVariant() {
  if (TParam* p = AsParam()) return p->AsVariant();
  if (TIB_Column* c = AsColumn()) return c->AsVariant();
  Invalid();
}

// Bytes and the required flag are refused for parameters of both families, so the error names the
// class even when it is a valid TParam.
TBytes TUniversalParam::GetAsBytes() { Invalid(); }
bool TUniversalParam::GetRequired() { Invalid(); }

bool TUniversalParam::GetIsNull() {
  if (TParam* p = AsParam()) return p->IsNull();
  if (TIB_Column* c = AsColumn()) return c->IsNull();
  Invalid();
}

void TUniversalParam::SetAsBoolean(bool Value) {
  if (TParam* p = AsParam()) return p->SetAsBoolean(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsBoolean(Value);
  Invalid();
}

void TUniversalParam::SetAsDateTime(TDateTime Value) {
  if (TParam* p = AsParam()) return p->SetAsDateTime(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsDateTime(Value);
  Invalid();
}

void TUniversalParam::SetAsFloat(double Value) {
  if (TParam* p = AsParam()) return p->SetAsFloat(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsFloat(Value);
  Invalid();
}

void TUniversalParam::SetAsInteger(std::int32_t Value) {
  if (TParam* p = AsParam()) return p->SetAsInteger(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsInteger(Value);
  Invalid();
}

void TUniversalParam::SetAsString(const std::string& Value) {
  if (TParam* p = AsParam()) return p->SetAsString(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsString(Value);
  Invalid();
}

void TUniversalParam::SetAsVariant(const TVariant& Value) {
  if (TParam* p = AsParam()) return p->SetAsVariant(Value);
  if (TIB_Column* c = AsColumn()) return c->SetAsVariant(Value);
  Invalid();
}

// Binary content cannot go in this way either; SetAsVariant is the accessor here that accepts a
// value of open type.
void TUniversalParam::SetAsBytes(const TBytes&) { Invalid(); }
void TUniversalParam::SetRequired(bool) { Invalid(); }

void TUniversalParam::Clear() {
  if (TParam* p = AsParam()) return p->Clear();
  if (TIB_Column* c = AsColumn()) return c->Clear();
  Invalid();
}

// The file and stream methods exist because the interface demands them. They throw before looking
// at the wrapped object, so nothing is opened, read or written.
void TUniversalParam::LoadFromFile(const std::string&) {
  throw ENorvaError("TUniversalParam.LoadFromFile->Not supported on parameters");
}
void TUniversalParam::SaveToFile(const std::string&) {
  throw ENorvaError("TUniversalParam.SaveToFile->Not supported on parameters");
}
void TUniversalParam::LoadFromStream(std::istream&) {
  throw ENorvaError("TUniversalParam.LoadFromStream->Not supported on parameters");
}
void TUniversalParam::SaveToStream(std::ostream&) {
  throw ENorvaError("TUniversalParam.SaveToStream->Not supported on parameters");
}

}  // namespace bovaris
