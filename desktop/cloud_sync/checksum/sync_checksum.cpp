/*
 * Builds a tree of checksums over the synchronised tables and compares two such trees. Filling
 * runs one query per table; column sums are folded into the record's sum, record sums into the
 * table's and table sums into the total. Comparing goes the other way: it stops at a level whose
 * sums agree and goes down into the parts that differ, writing text lines to the caller's list.
 * DefineProperties of each class maps it to JSON, so a tree filled here can be compared with a
 * loaded one.
 */
#include "desktop/cloud_sync/checksum/sync_checksum.h"

#include "core/database/universal_query.h"
#include "core/text/core_functions.h"

namespace bovaris {

namespace {

// The kind decides how a field is read, what stands for NULL and which text is summed.
enum class TKind { Text, Integer, Float, Date, Unsupported };

TKind KindOf(TFieldType aType) {
  switch (aType) {
    case ftString:
    case ftMemo:
    case ftFixedChar:
    case ftWideString:
    case ftWideMemo:
      return TKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      return TKind::Integer;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
      return TKind::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return TKind::Date;
    // Types not listed, such as ftUnknown, end in an error when a column is filled.
    default:
      return TKind::Unsupported;
  }
}

[[noreturn]] void RaiseUnsupported(TFieldType aType, const std::string& aName) {
  RaiseError(FormatMsg("Unsupported field type %D for field %S", {std::to_string(static_cast<int>(aType)), aName}));
}

std::vector<std::string> FieldTypeIdentifiers() {
  std::vector<std::string> names;
  // The names follow the enum's order from ftUnknown, so a name's position gives the type; a type
  // added after ftSingle would need the loop's end moved.
  for (int t = ftUnknown; t <= ftSingle; ++t) names.push_back(FieldTypeName(static_cast<TFieldType>(t)));
  return names;
}

// The text sum; a text of ASCII letters alone is summed without conversion.
std::int64_t TextSum(const std::string& aText) {
  // Adds the byte values: "12" gives 49 + 50 = 99. At the first byte of 0x80 or more the partial
  // sum is dropped and the whole text goes to GetTextCharSum. The casts matter because plain char
  // may be signed, and such a byte would then compare as negative.
  std::int64_t sum = 0;
  for (const char c : aText) {
    if (static_cast<unsigned char>(c) >= 0x80) return GetTextCharSum(aText);
    sum += static_cast<unsigned char>(c);
  }
  return sum;
}

// Zero stands for no date and gives an empty text, whose sum is 0; values below zero, dates before
// 30 December 1899, do the same.
std::string DateText(TDateTime aValue) { return aValue > 0 ? DateTimeToJSONStr(aValue) : std::string(); }

// A date-time value of a tree loaded from JSON arrives as the mapper's text.
TDateTime DateValue(const TVariant& aValue) {
  // An empty text becomes 0, which DateText turns back into an empty text.
  if (aValue.IsString()) return aValue.AsString().empty() ? 0 : ISO8601ToDateTime(aValue.AsString());
  return aValue.AsDateTime();
}

// Aliases count from 1: column 0 is CK_P1. The query text and RecordFields both use this, so the
// names agree.
std::string ParentAlias(std::size_t aIndex) { return "CK_P" + std::to_string(aIndex + 1); }
const char* const kKeyAlias = "CK_KEY";

// The fields a record is filled from: the row key (its parent's IDGLOBAL for a
// key that is a parent column), then per listed column its field or its
// parent's IDGLOBAL.
std::vector<IQueryFieldParam*> RecordFields(TUniversalQuery& aQuery, const TChecksumTableDef& aTable) {
  // Position 0 holds the key and position i + 1 the column i; TBS_ChecksumRecord::FillChecksum
  // relies on that. The pointers do not own the fields, so they must not be used once the query is
  // gone.
  std::vector<IQueryFieldParam*> fields;
  fields.push_back(aQuery.FieldByName(aTable.rowKeyParentTable.empty() ? aTable.rowKey : kKeyAlias).get());
  for (std::size_t i = 0; i < aTable.columns.size(); ++i)
    fields.push_back(
        aQuery.FieldByName(aTable.columns[i].parentTable.empty() ? aTable.columns[i].name : ParentAlias(i)).get());
  return fields;
}

std::string Sum(std::int64_t aValue) { return std::to_string(aValue); }

void AddLine(std::vector<std::string>* aOutput, const std::string& aPattern,
             std::initializer_list<std::string> aArgs) {
  aOutput->push_back(FormatMsg(aPattern, aArgs));
}

}  // namespace

// ---- Column ---------------------------------------------------------------

void TBS_ChecksumColumn::DefineProperties(TPropertyList& list) {
  list.AddString("COLUMN_NAME", &COLUMN_NAME);
  list.AddInt64("COLUMN_CHECKSUM", &COLUMN_CHECKSUM);
  // The JSON reader gives a whole number above zero as a float: the integer
  // kinds write their integer form.
  TPropertyInfo value;
  value.name = "COLUMN_VALUE";
  value.kind = TPropKind::Variant;
  // After a load, 5 is held as 5.0; the getter turns it back to 5 when the type is an integer
  // kind. The conversion waits for the read, so it does not matter whether the value or the type
  // was loaded first.
  value.get = [this] {
    if (KindOf(COLUMN_TYPE) == TKind::Integer && COLUMN_VALUE.IsFloat())
      return TVariant(static_cast<long long>(COLUMN_VALUE.AsInt64()));
    return COLUMN_VALUE;
  };
  value.set = [this](const TVariant& v) { COLUMN_VALUE = v; };
  list.Add(std::move(value));
  list.AddEnum("COLUMN_TYPE", &COLUMN_TYPE, FieldTypeIdentifiers());
  TPropertyInfo asString;
  asString.name = "COLUMN_AsString";
  asString.kind = TPropKind::String;
  // Has no setter: the text is derived from the value and the type, so there is nothing to store.
  asString.get = [this] { return TVariant(COLUMN_AsString()); };
  list.Add(std::move(asString));
}

void TBS_ChecksumColumn::FillChecksum(TUniversalQuery& workQuery, const std::string& aFIELD_NAME) {
  FillChecksum(*workQuery.FieldByName(aFIELD_NAME), aFIELD_NAME);
}

void TBS_ChecksumColumn::FillChecksum(IQueryFieldParam& aField, const std::string& aFIELD_NAME) {
  COLUMN_NAME = aFIELD_NAME;
  // The type is kept along with the value because COLUMN_AsString and the JSON getter need it
  // later to choose the form.
  COLUMN_TYPE = aField.GetDataType();
  // NULL is summed as a default of its kind: empty text, 0, 0.0 or no date. A NULL integer is
  // therefore summed as "0", which is 48.
  switch (KindOf(COLUMN_TYPE)) {
    case TKind::Text: {
      std::string text = aField.GetIsNull() ? std::string() : aField.GetAsString();
      COLUMN_CHECKSUM = TextSum(text);
      COLUMN_VALUE = TVariant(std::move(text));
      break;
    }
    case TKind::Integer: {
      // 64 bits: a BIGINT keeps its whole value.
      const std::int64_t value = aField.GetIsNull() ? 0 : aField.GetAsVariant().AsInt64();
      COLUMN_VALUE = TVariant(static_cast<long long>(value));
      // The decimal text is summed, sign included: 12 gives 49 + 50 = 99 and -5 gives 45 + 53 =
      // 98.
      COLUMN_CHECKSUM = TextSum(std::to_string(value));
      break;
    }
    case TKind::Float: {
      const double value = aField.GetIsNull() ? 0.0 : aField.GetAsFloat();
      COLUMN_VALUE = TVariant(value);
      COLUMN_CHECKSUM = TextSum(FloatToJSONStr(value));
      break;
    }
    case TKind::Date: {
      const TDateTime value = aField.GetIsNull() ? 0 : aField.GetAsDateTime();
      COLUMN_VALUE = TVariant::FromDateTime(value);
      COLUMN_CHECKSUM = TextSum(DateText(value));
      break;
    }
    case TKind::Unsupported:
      RaiseUnsupported(COLUMN_TYPE, aFIELD_NAME);
  }
}

// For a reference to another table, the parent's IDGLOBAL takes the place of the local ID and is
// typed as a string whatever the field's own type, so the sum does not depend on local numbering.
void TBS_ChecksumColumn::FillParentChecksum(const std::string& aFIELD_NAME, const std::string& aParentIDGLOBAL) {
  COLUMN_NAME = aFIELD_NAME;
  COLUMN_TYPE = ftString;
  COLUMN_VALUE = TVariant(aParentIDGLOBAL);
  COLUMN_CHECKSUM = TextSum(aParentIDGLOBAL);
}

std::string TBS_ChecksumColumn::COLUMN_AsString() const {
  // Tested before the type, so a null value is answered even where the type would raise.
  if (COLUMN_VALUE.IsNull()) return "isNull";
  switch (KindOf(COLUMN_TYPE)) {
    case TKind::Text:
      return COLUMN_VALUE.AsString();
    case TKind::Integer:
      return std::to_string(COLUMN_VALUE.AsInt64());
    case TKind::Float:
      return FloatToJSONStr(COLUMN_VALUE.AsFloat());
    case TKind::Date:
      return DateText(DateValue(COLUMN_VALUE));
    case TKind::Unsupported:
      break;
  }
  RaiseUnsupported(COLUMN_TYPE, COLUMN_NAME);
}

// Returns true when the two sums are equal; values and types are not compared. A null workCompare
// is a normal input, what FindColumn gives for a column the other side lacks, and counts as a
// difference, while a null workOutput is an error.
bool TBS_ChecksumColumn::CompareChecksum(const TBS_ChecksumColumn* workCompare, TChecksumOutput ckTYPEOF,
                                         std::vector<std::string>* workOutput, const std::string& prefixSelf,
                                         const std::string& prefixCompare) const {
  if (!workOutput) raiseInvalidProperty("CompareChecksum", "workOutput");
  if (!workCompare) {
    AddLine(workOutput, "Column %S Checksum Not Available for %S", {COLUMN_NAME, prefixCompare});
    return false;
  }
  // Initialised straight from the braces, so the strings behind the list live to the end of the
  // function; both messages below share them.
  const std::initializer_list<std::string> args = {COLUMN_NAME, prefixSelf, Sum(COLUMN_CHECKSUM), prefixCompare,
                                                   Sum(workCompare->COLUMN_CHECKSUM)};
  if (COLUMN_CHECKSUM == workCompare->COLUMN_CHECKSUM) {
    // Matches are reported in full mode alone; differences are written in each mode.
    if (ckTYPEOF == ck_Full)
      AddLine(workOutput, "Column %S Checksum Ok -> %S TOTAL_CHECKSUM=%D = %S TOTAL_CHECKSUM=%D", args);
    return true;
  }
  AddLine(workOutput, "Column %S Checksum Not Ok -> %S TOTAL_CHECKSUM=%D <> %S TOTAL_CHECKSUM=%D", args);
  AddLine(workOutput, "Value %S <> %S", {COLUMN_AsString(), workCompare->COLUMN_AsString()});
  return false;
}

// ---- Record ---------------------------------------------------------------

void TBS_ChecksumRecord::DefineProperties(TPropertyList& list) {
  list.AddString("RECORD_PK_VALUE", &RECORD_PK_VALUE);
  list.AddInt64("RECORD_CHECKSUM", &RECORD_CHECKSUM);
  list.AddObjectList("LISTA_COLUMNS", &LISTA_COLUMNS);
}

TBS_ChecksumColumn& TBS_ChecksumRecord::AddColumn() {
  // The list holds pointers, so the returned reference stays valid when more columns are added.
  LISTA_COLUMNS.push_back(std::make_unique<TBS_ChecksumColumn>());
  return *LISTA_COLUMNS.back();
}

void TBS_ChecksumRecord::FillChecksum(TUniversalQuery& aQuery, const TChecksumTableDef& aTable) {
  FillChecksum(RecordFields(aQuery, aTable), aTable);
}

void TBS_ChecksumRecord::FillChecksum(const std::vector<IQueryFieldParam*>& aFields, const TChecksumTableDef& aTable) {
  // Folds into the sum already there without resetting it, so a record is filled once, straight
  // after AddRecord.
  auto add = [this](TBS_ChecksumColumn& c) { RECORD_CHECKSUM = AddChecksum(RECORD_CHECKSUM, c.COLUMN_CHECKSUM); };
  // For a key that is a parent column this is the parent's IDGLOBAL, which lets FindRecord match
  // the record across databases.
  RECORD_PK_VALUE = aFields[0]->GetAsString();
  TBS_ChecksumColumn& key = AddColumn();
  if (aTable.rowKeyParentTable.empty())
    key.FillChecksum(*aFields[0], aTable.rowKey);
  else
    key.FillParentChecksum(aTable.rowKey, RECORD_PK_VALUE);
  add(key);
  for (std::size_t i = 0; i < aTable.columns.size(); ++i) {
    const TChecksumColumnDef& def = aTable.columns[i];
    TBS_ChecksumColumn& column = AddColumn();
    if (def.parentTable.empty())
      column.FillChecksum(*aFields[i + 1], def.name);
    else
      column.FillParentChecksum(def.name, aFields[i + 1]->GetAsString());
    add(column);
  }
}

const TBS_ChecksumColumn* TBS_ChecksumRecord::FindColumn(const std::string& aName) const {
  for (const auto& c : LISTA_COLUMNS)
    if (c->COLUMN_NAME == aName) return c.get();
  return nullptr;
}

bool TBS_ChecksumRecord::CompareChecksum(const TBS_ChecksumRecord* workCompare, TChecksumOutput ckTYPEOF,
                                         std::vector<std::string>* workOutput, const std::string& prefixSelf,
                                         const std::string& prefixCompare) const {
  if (!workOutput) raiseInvalidProperty("CompareChecksum", "workOutput");
  if (!workCompare) {
    AddLine(workOutput, "Record %S Checksum Not Available for %S", {RECORD_PK_VALUE, prefixCompare});
    return false;
  }
  const std::initializer_list<std::string> args = {RECORD_PK_VALUE, prefixSelf, Sum(RECORD_CHECKSUM),
                                                   prefixCompare, Sum(workCompare->RECORD_CHECKSUM)};
  if (RECORD_CHECKSUM == workCompare->RECORD_CHECKSUM) {
    if (ckTYPEOF == ck_Full)
      AddLine(workOutput, "Record %S Checksum Ok -> %S TOTAL_CHECKSUM=%D = %S TOTAL_CHECKSUM=%D", args);
    return true;
  }
  AddLine(workOutput, "Record %S Checksum Not Ok -> %S TOTAL_CHECKSUM=%D <> %S TOTAL_CHECKSUM=%D", args);
  for (const auto& column : LISTA_COLUMNS) {
    // The partner is found by name, so the two sides may list their columns in different orders.
    const bool same = column->CompareChecksum(workCompare->FindColumn(column->COLUMN_NAME), ckTYPEOF, workOutput,
                                              prefixSelf, prefixCompare);
    // In first mode the loop ends at the first column that differs or is missing; other modes go
    // on through the rest.
    if (!same && ckTYPEOF == ck_First) break;
  }
  return false;
}

// ---- Table ----------------------------------------------------------------

void TBS_ChecksumTable::DefineProperties(TPropertyList& list) {
  list.AddString("TABLE_NAME", &TABLE_NAME);
  list.AddInt64("TABLE_CHECKSUM", &TABLE_CHECKSUM);
  list.AddObjectList("LISTA_RECORDS", &LISTA_RECORDS);
}

TBS_ChecksumRecord& TBS_ChecksumTable::AddRecord() {
  LISTA_RECORDS.push_back(std::make_unique<TBS_ChecksumRecord>());
  return *LISTA_RECORDS.back();
}

void TBS_ChecksumTable::FillChecksum(TNorvaBaseClass* aTransaction, const TChecksumTableDef& aTable) {
  fTableCode = aTable.code;
  TABLE_NAME = aTable.tableName;
  // The parents' IDGLOBAL come in the same pass, joined under CK_P<n>.
  std::string select = "SELECT T.*";
  std::string joins;
  for (std::size_t i = 0; i < aTable.columns.size(); ++i) {
    const TChecksumColumnDef& def = aTable.columns[i];
    // The column's own value is already in T.*.
    if (def.parentTable.empty()) continue;
    const std::string alias = ParentAlias(i);
    select += ", " + alias + ".IDGLOBAL AS " + alias;
    // LEFT JOIN keeps a row that has no parent; an inner join would leave it out of the sum.
    // Column 0 named IDLOT with parent table LOTURI, say, adds LEFT JOIN LOTURI CK_P1 ON CK_P1.ID
    // = T.IDLOT.
    joins += " LEFT JOIN " + def.parentTable + " " + alias + " ON " + alias + ".ID = T." + def.name;
  }
  if (!aTable.rowKeyParentTable.empty()) {
    select += std::string(", K.IDGLOBAL AS ") + kKeyAlias;
    joins += " LEFT JOIN " + aTable.rowKeyParentTable + " K ON K.ID = T." + aTable.rowKey;
  }
  TUniversalQuery query(aTransaction);
  query.SQL().Add(select + " FROM " + aTable.tableName + " T" + joins);
  // A fixed order by the local key makes the record list repeatable.
  query.SQL().Add("ORDER BY T." + aTable.rowKey);
  query.Open();
  // Looked up once, after Open; the same field objects then show the current row as Next moves on.
  const std::vector<IQueryFieldParam*> fields = RecordFields(query, aTable);
  while (!query.Eof()) {
    TBS_ChecksumRecord& record = AddRecord();
    record.FillChecksum(fields, aTable);
    TABLE_CHECKSUM = AddChecksum(TABLE_CHECKSUM, record.RECORD_CHECKSUM);
    query.Next();
  }
  query.Close();
}

const TBS_ChecksumRecord* TBS_ChecksumTable::FindRecord(const std::string& aPK) const {
  for (const auto& r : LISTA_RECORDS)
    if (r->RECORD_PK_VALUE == aPK) return r.get();
  return nullptr;
}

bool TBS_ChecksumTable::CompareChecksum(const TBS_ChecksumTable* workCompare, TChecksumOutput ckTYPEOF,
                                        std::vector<std::string>* workOutput, const std::string& prefixSelf,
                                        const std::string& prefixCompare) const {
  if (!workOutput) raiseInvalidProperty("CompareChecksum", "workOutput");
  if (!workCompare) {
    AddLine(workOutput, "Table %S Checksum Not Available for %S", {TABLE_NAME, prefixCompare});
    return false;
  }
  const std::initializer_list<std::string> args = {TABLE_NAME, prefixSelf, Sum(TABLE_CHECKSUM), prefixCompare,
                                                   Sum(workCompare->TABLE_CHECKSUM)};
  if (TABLE_CHECKSUM == workCompare->TABLE_CHECKSUM) {
    if (ckTYPEOF == ck_Full)
      AddLine(workOutput, "Table %S Checksum Ok -> %S TOTAL_CHECKSUM=%D = %S TOTAL_CHECKSUM=%D", args);
    return true;
  }
  AddLine(workOutput, "Table %S Checksum Not Ok -> %S TOTAL_CHECKSUM=%D <> %S TOTAL_CHECKSUM=%D", args);
  for (const auto& record : LISTA_RECORDS) {
    const bool same = record->CompareChecksum(workCompare->FindRecord(record->RECORD_PK_VALUE), ckTYPEOF,
                                              workOutput, prefixSelf, prefixCompare);
    // In first mode the output thus follows one path: a table, its first differing record, that
    // record's first differing column.
    if (!same && ckTYPEOF == ck_First) break;
  }
  return false;
}

// ---- Database ---------------------------------------------------------------

void TBS_ChecksumDatabase::DefineProperties(TPropertyList& list) {
  list.AddInt64("TOTAL_CHECKSUM", &TOTAL_CHECKSUM);
  list.AddObjectList("LISTA_TABLES", &LISTA_TABLES);
}

TBS_ChecksumTable& TBS_ChecksumDatabase::AddTable() {
  LISTA_TABLES.push_back(std::make_unique<TBS_ChecksumTable>());
  return *LISTA_TABLES.back();
}

void TBS_ChecksumDatabase::FillChecksum(TNorvaBaseClass* readTransaction) {
  FillChecksum(readTransaction, ChecksumTableCodes(), DefaultChecksumTableSource());
}

void TBS_ChecksumDatabase::FillChecksum(TNorvaBaseClass* readTransaction, const std::vector<int>& aCodes,
                                        const TChecksumTableSource& aSource) {
  // Stored before the loop because AddChecksumByTable reads both.
  fInternalTransaction = readTransaction;
  fSource = aSource;
  TOTAL_CHECKSUM = 0;
  for (int code : aCodes) AddChecksumByTable(code);
}

void TBS_ChecksumDatabase::AddChecksumByTable(int aCode) {
  if (!fInternalTransaction) raiseInvalidProperty("AddChecksumByTable", "InternalTransaction");
  // With no source set, the default descriptions are used.
  const TChecksumTableDef def = fSource ? fSource(aCode) : DefaultChecksumTableSource()(aCode);
  TBS_ChecksumTable& table = AddTable();
  table.FillChecksum(fInternalTransaction, def);
  TOTAL_CHECKSUM = AddChecksum(TOTAL_CHECKSUM, table.TABLE_CHECKSUM);
}

const TBS_ChecksumTable* TBS_ChecksumDatabase::FindTable(const std::string& aTableName) const {
  for (const auto& t : LISTA_TABLES)
    if (t->TABLE_NAME == aTableName) return t.get();
  return nullptr;
}

// Meant for trees filled here: the code is not among the table's JSON properties, so a loaded tree
// is searched by name with FindTable.
const TBS_ChecksumTable* TBS_ChecksumDatabase::FindTableByCode(int aCode) const {
  for (const auto& t : LISTA_TABLES)
    if (t->TableCode() == aCode) return t.get();
  return nullptr;
}

bool TBS_ChecksumDatabase::CompareChecksum(const TBS_ChecksumDatabase* workCompare, TChecksumOutput ckTYPEOF,
                                           std::vector<std::string>* workOutput, const std::string& prefixSelf,
                                           const std::string& prefixCompare) const {
  if (!workOutput) raiseInvalidProperty("CompareChecksum", "workOutput");
  if (!workCompare) {
    AddLine(workOutput, "Database Checksum Not Available for %S", {prefixCompare});
    return false;
  }
  const std::initializer_list<std::string> args = {prefixSelf, Sum(TOTAL_CHECKSUM), prefixCompare,
                                                   Sum(workCompare->TOTAL_CHECKSUM)};
  // Unlike the levels below, the matching line is written in each mode, so the caller gets an
  // answer even when nothing differs.
  if (TOTAL_CHECKSUM == workCompare->TOTAL_CHECKSUM) {
    AddLine(workOutput, "Checksum Ok -> %S TOTAL_CHECKSUM=%D = %S TOTAL_CHECKSUM=%D", args);
    return true;
  }
  AddLine(workOutput, "Checksum Not Ok -> %S TOTAL_CHECKSUM=%D <> %S TOTAL_CHECKSUM=%D", args);
  // Tables are matched by name: a tree loaded from JSON carries no codes.
  for (const auto& table : LISTA_TABLES) {
    const bool same = table->CompareChecksum(workCompare->FindTable(table->TABLE_NAME), ckTYPEOF, workOutput,
                                             prefixSelf, prefixCompare);
    if (!same && ckTYPEOF == ck_First) break;
  }
  return false;
}

}  // namespace bovaris
