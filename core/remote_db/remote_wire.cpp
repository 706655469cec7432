/*
 * Turns columns, rows and parameters into the remote database's JSON and back, and reads just
 * enough of an SQL text to classify it. Going out, a column's storage kind picks the JSON form of
 * its cells, built as a value or appended as text. Coming in, the JSON parser's events drive a
 * page reader, which stores row values through the same cell conversion that single cells use.
 * Dates go through day and tick arithmetic. One tokenizer serves both statement analysis and
 * placeholder naming, so the two agree on what is a literal or a comment.
 */
#include "core/remote_db/remote_wire.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/database/native_types.h"
#include "core/text/core_functions.h"

namespace bovaris::remote_db {

namespace {

// 24 * 3600 * 10000. The double scales a fraction of a day, the integer twin detects a full day
// after rounding.
constexpr double kTicksPerDay = 864000000.0;  // 1/10000 s
constexpr std::int64_t kTicksPerDayInt = 864000000;

// Linear search by name. An unknown or empty name gives ftUnknown, which ColumnFromJSON takes as
// its cue to fall back on the coarser wire type.
TFieldType FieldTypeFromName(std::string_view name) {
  for (int t = ftUnknown; t <= ftSingle; ++t)
    if (FieldTypeName(static_cast<TFieldType>(t)) == name) return static_cast<TFieldType>(t);
  return ftUnknown;
}

// Days from 1 January 1970... civil conversions (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the year before, so the year starts in March and the
  // leap day falls at its end, where it shifts no other month.
  y -= m <= 2;
  // Rounds down for negative years too; plain division would round towards zero and put them in
  // the wrong 400-year era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 moves day 0 to 1 January 1970. For 1899-12-30: era 4, doe
  // 109511, so 584388 + 109511 - 719468 = -25569.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. For z = 0: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day
// 1, month 1, and the year 1969 raised to 1970 because the month is January.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// 30 December 1899 in days since 1 January 1970.
const std::int64_t kEpochShift = DaysFromCivil(1899, 12, 30);

// Reads exactly count decimal digits and moves pos past them. On a failure pos stays at the
// character that did not fit, or at the end of the text.
bool Digits(std::string_view s, std::size_t& pos, std::size_t count, int& out) {
  out = 0;
  for (std::size_t i = 0; i < count; ++i, ++pos) {
    if (pos >= s.size() || s[pos] < '0' || s[pos] > '9') return false;
    out = out * 10 + (s[pos] - '0');
  }
  return true;
}

// The cast matters: a negative char, as UTF-8 bytes can be, is outside what isalpha accepts.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// "$" counts inside a name, which keeps RDB$RELATIONS one token for the prefix test in
// AnalyseStatement.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

struct TToken {
  enum Kind { Name, Semicolon, Placeholder, Other } kind;
  std::string text;  // upper case for names
  // Offset in the original text, by which NamePlaceholders cuts out the "?".
  std::size_t pos;
  std::size_t len;
};

// Names, ";" and "?" of a text; literals and comments are left out.
std::vector<TToken> Tokens(std::string_view s) {
  std::vector<TToken> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'') {
      std::size_t j = i + 1;
      while (j < s.size()) {
        if (s[j] == '\'') {
          // A doubled quote is a quote inside the literal, not its end: 'it''s ?' stays one token
          // and its "?" is no placeholder.
          if (j + 1 < s.size() && s[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // The literal's content is dropped, yet a token remains: it still counts as part of a
      // statement and keeps the names on its two sides from looking adjacent.
      out.push_back({TToken::Other, "", i, j + 1 - i});
      i = j + 1;
    } else if (c == '"') {
      std::size_t j = s.find('"', i + 1);
      if (j == std::string_view::npos) j = s.size();
      // A quoted name becomes an ordinary Name token, upper-cased, so quoting does not hide a
      // system table from AnalyseStatement. A missing closing quote takes the rest of the text.
      out.push_back({TToken::Name, UpperCase(std::string(s.substr(i + 1, j - i - 1))), i, j + 1 - i});
      i = j + 1;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      const std::size_t j = s.find('\n', i);
      // Comments leave no token, so a ";" or "?" inside one has no effect. An unclosed block
      // comment runs to the end of the text.
      i = j == std::string_view::npos ? s.size() : j + 1;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t j = s.find("*/", i + 2);
      i = j == std::string_view::npos ? s.size() : j + 2;
    } else if (IsIdentStart(c)) {
      std::size_t j = i + 1;
      while (j < s.size() && IsIdentChar(s[j])) ++j;
      out.push_back({TToken::Name, UpperCase(std::string(s.substr(i, j - i))), i, j - i});
      i = j;
    } else if (c == ';') {
      out.push_back({TToken::Semicolon, ";", i, 1});
      ++i;
    } else if (c == '?') {
      out.push_back({TToken::Placeholder, "?", i, 1});
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      out.push_back({TToken::Other, std::string(1, c), i, 1});
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string WireTypeOf(const TBackendColumn& column) {
  switch (StorageOf(column.type)) {
    case TStorageKind::Int: return "integer";
    case TStorageKind::Bool: return "boolean";
    case TStorageKind::Scaled: return "numeric";
    case TStorageKind::Float: return "double";
    case TStorageKind::DateTime:
      // Other date-time types, ftDateTime among them, travel as "timestamp".
      return column.type == ftDate ? "date" : column.type == ftTime ? "time" : "timestamp";
    case TStorageKind::Bytes: return "blob";
    case TStorageKind::Text: break;
  }
  return "string";
}

TJSONValue ColumnToJSON(const TBackendColumn& c) {
  TJSONValue j = TJSONValue::object();
  j["name"] = c.name;
  j["type"] = WireTypeOf(c);
  // "type" is the coarse wire kind, "fieldType" the exact one: several field types share
  // "integer", and the reader needs this name to rebuild the same column.
  j["fieldType"] = FieldTypeName(c.type);
  j["size"] = c.size;
  j["scale"] = c.scale;
  j["precision"] = c.precision;
  j["table"] = c.relation;
  j["column"] = c.fieldName;
  j["required"] = c.required;
  return j;
}

TBackendColumn ColumnFromJSON(const TJSONValue& j) {
  if (!j.is_object() || !j.contains("name")) throw EDatabaseError("Invalid column in the server's answer");
  TBackendColumn c;
  c.name = j.value("name", "");
  c.type = FieldTypeFromName(j.value("fieldType", ""));
  // Without a known fieldType the widest fitting type is taken from "type": "integer" becomes
  // ftLargeint, "numeric" ftFMTBcd, and an unlisted name ftWideString.
  if (c.type == ftUnknown) {
    const std::string t = j.value("type", "string");
    c.type = t == "integer" ? ftLargeint : t == "numeric" ? ftFMTBcd : t == "double" ? ftFloat
             : t == "date" ? ftDate : t == "time" ? ftTime : t == "timestamp" ? ftTimeStamp
             : t == "blob" ? ftBlob : t == "boolean" ? ftBoolean : ftWideString;
  }
  c.size = j.value("size", 0);
  c.scale = j.value("scale", 0);
  c.precision = j.value("precision", 0);
  c.relation = j.value("table", "");
  c.fieldName = j.value("column", "");
  c.required = j.value("required", false);
  return c;
}

// The whole part of the value is the day and the size of its fraction the time, also before the
// epoch: 1.5 gives 1899-12-31T12:00:00.0000 and -1.25 gives 1899-12-29T06:00:00.0000.
std::string FormatWireDateTime(double value, TFieldType type) {
  std::int64_t days = static_cast<std::int64_t>(std::trunc(value));
  std::int64_t ticks = std::llround(std::fabs(value - static_cast<double>(days)) * kTicksPerDay);
  // Rounding can fill the day: 0.9999999999 becomes 864000000 ticks, which must carry to the next
  // day or the time would read 24:00:00. Negative values carry away from zero, as their day count
  // grows that way.
  if (ticks >= kTicksPerDayInt) {
    ticks -= kTicksPerDayInt;
    days += value >= 0 ? 1 : -1;
  }
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days + kEpochShift, y, m, d);
  const std::int64_t secs = ticks / 10000, frac = ticks % 10000;
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld.%04lld", static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60),
                static_cast<long long>(frac));
  if (type == ftDate) return date;
  if (type == ftTime) return time;
  return std::string(date) + "T" + time;
}

// Accepts a date, a time, or both joined by "T" or a space. A time alone keeps day 0.
double ParseWireDateTime(std::string_view s) {
  std::size_t pos = 0;
  std::int64_t days = 0;
  std::int64_t ticks = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  const auto bad = [&] { return EDatabaseError("Invalid date-time in the wire: " + std::string(s)); };
  const bool hasDate = s.size() >= 10 && s[4] == '-';
  if (hasDate) {
    if (!Digits(s, pos, 4, y) || s[pos++] != '-' || !Digits(s, pos, 2, mo) || s[pos++] != '-' ||
        !Digits(s, pos, 2, d))
      throw bad();
    // The shift is -25569, so subtracting it turns days since 1970 into days since 30 December
    // 1899.
    days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kEpochShift;
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) ++pos;
  }
  if (pos < s.size()) {
    if (!Digits(s, pos, 2, h) || s[pos++] != ':' || !Digits(s, pos, 2, mi) || s[pos++] != ':' ||
        !Digits(s, pos, 2, se))
      throw bad();
    int frac = 0;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      int digits = 0;
      while (pos < s.size() && digits < 4 && s[pos] >= '0' && s[pos] <= '9') {
        frac = frac * 10 + (s[pos++] - '0');
        ++digits;
      }
      // Pads a short fraction to four digits: ".5" is 5000 ticks, not 5.
      for (; digits < 4; ++digits) frac *= 10;
    }
    // Also refuses a fifth fraction digit, which the loop above leaves unread.
    if (pos != s.size()) throw bad();
    ticks = (static_cast<std::int64_t>(h) * 3600 + mi * 60 + se) * 10000 + frac;
  } else if (!hasDate) {
    throw bad();
  }
  const double t = static_cast<double>(ticks) / kTicksPerDay;
  // Mirrors FormatWireDateTime: on negative days the time is subtracted, so 1899-12-29T06:00:00 is
  // -1 - 0.25 = -1.25.
  return days >= 0 ? static_cast<double>(days) + t : static_cast<double>(days) - t;
}

TJSONValue CellToJSON(const TRowStore& store, const TCell& cell, const TBackendColumn& column) {
  if (cell.null) return nullptr;
  switch (StorageOf(column.type)) {
    case TStorageKind::Int: return cell.i;
    case TStorageKind::Bool: return cell.i != 0;
    // A numeric travels as text made from its integer and scale, so its digits never pass through
    // a double.
    case TStorageKind::Scaled: return ScaledToString(cell.i, column.scale);
    case TStorageKind::Float: return cell.d;
    case TStorageKind::DateTime: return FormatWireDateTime(cell.d, column.type);
    case TStorageKind::Bytes: {
      const std::string_view b = store.Text(cell);
      return StreamToBase64(TBytes(b.begin(), b.end()));
    }
    case TStorageKind::Text: break;
  }
  return std::string(store.Text(cell));
}

void CellFromJSON(TRowStore& store, TCell& cell, const TBackendColumn& column, const TJSONValue& v) {
  // Starts from a fresh cell, which is what a JSON null leaves behind; a value of the wrong JSON
  // type raises an error naming the column instead of being converted.
  cell = TCell{};
  if (v.is_null()) return;
  const auto wrong = [&] { return EDatabaseError("Invalid value of column " + column.name + " in the wire"); };
  switch (StorageOf(column.type)) {
    case TStorageKind::Int:
      if (!v.is_number_integer()) throw wrong();
      cell.i = v.get<std::int64_t>();
      break;
    case TStorageKind::Bool:
      if (!v.is_boolean()) throw wrong();
      cell.i = v.get<bool>() ? 1 : 0;
      break;
    case TStorageKind::Scaled:
      if (!v.is_string() || !TryParseScaled(v.get_ref<const std::string&>(), column.scale, cell.i)) throw wrong();
      break;
    case TStorageKind::Float:
      // Takes integers as well, since a JSON writer may send 1 for 1.0.
      if (!v.is_number()) throw wrong();
      cell.d = v.get<double>();
      break;
    case TStorageKind::DateTime:
      if (!v.is_string()) throw wrong();
      cell.d = ParseWireDateTime(v.get_ref<const std::string&>());
      break;
    case TStorageKind::Bytes: {
      if (!v.is_string()) throw wrong();
      const TBytes bytes = Base64ToStream(v.get_ref<const std::string&>());
      // Bytes and text live in the row store, not in the cell's number fields. These two cases
      // return early and leave the null flag to PutText.
      store.PutText(cell, reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return;
    }
    case TStorageKind::Text:
      if (!v.is_string()) throw wrong();
      store.PutText(cell, v.get_ref<const std::string&>());
      return;
  }
  cell.null = false;
}

void AppendJSONString(std::string& out, std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  out += '"';
  // Start of the stretch not yet copied. Characters that need no escape are appended in one piece
  // when an escape or the end is reached; bytes from 0x80 up pass unchanged, so UTF-8 text stays
  // as it is.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// Kept in step with CellToJSON case by case, but writes straight into the buffer without building
// a JSON value, doubles excepted. A change to one form must be made in both.
void AppendCellJSON(std::string& out, const TRowStore& store, const TCell& cell, const TBackendColumn& column) {
  if (cell.null) {
    out += "null";
    return;
  }
  switch (StorageOf(column.type)) {
    case TStorageKind::Int: {
      char buf[24];
      const auto r = std::to_chars(buf, buf + sizeof buf, cell.i);
      // to_chars writes no terminator, so the end comes from r.ptr; 24 characters hold the longest
      // 64-bit integer, which takes 20.
      out.append(buf, r.ptr);
      return;
    }
    case TStorageKind::Bool: out += cell.i ? "true" : "false"; return;
    case TStorageKind::Scaled: AppendJSONString(out, ScaledToString(cell.i, column.scale)); return;
    case TStorageKind::Float: out += TJSONValue(cell.d).dump(); return;
    case TStorageKind::DateTime: AppendJSONString(out, FormatWireDateTime(cell.d, column.type)); return;
    case TStorageKind::Bytes: {
      const std::string_view b = store.Text(cell);
      AppendJSONString(out, StreamToBase64(TBytes(b.begin(), b.end())));
      return;
    }
    case TStorageKind::Text: AppendJSONString(out, store.Text(cell)); return;
  }
}

namespace {

// The events of a page answer: columns into a small document each, row
// values straight into their cells.
class TPageReader {
 public:
  using json = TJSONValue;
  TPageReader(std::vector<TBackendColumn>& columns, TRowStore& page, std::string& cursor)
      : fColumns(columns), fPage(page), fCursor(cursor) {}

  bool null() { return Scalar(json()); }
  bool boolean(bool v) { return Scalar(json(v)); }
  bool number_integer(json::number_integer_t v) { return Scalar(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Scalar(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Scalar(json(v)); }
  bool string(json::string_t& v) { return Scalar(json(std::move(v))); }
  bool binary(json::binary_t&) { return Bad(); }
  bool start_object(std::size_t) {
    ++fDepth;
    if (fSection == "columns" && fDepth == 3) fColumn = json::object();
    // Returning false stops the parser, so anything nested inside a column or a row makes ReadPage
    // raise.
    return fDepth <= 3;
  }
  bool key(json::string_t& k) {
    if (fDepth == 1) fSection = k;
    else if (fDepth == 3) fKey = k;
    return true;
  }
  bool end_object() {
    // The column's members were gathered in fColumn; only at its closing brace are they all known.
    if (fSection == "columns" && fDepth == 3) fColumns.push_back(ColumnFromJSON(fColumn));
    --fDepth;
    return true;
  }
  bool start_array(std::size_t) {
    ++fDepth;
    if (fDepth == 2 && fSection == "columns") fColumns.clear();
    // The page takes its width from the columns known at this moment, which is why "columns" has
    // to precede "rows". An answer without "columns" uses those passed in by the caller.
    if (fDepth == 2 && fSection == "rows") fPage.Reset(fColumns.size());
    if (fDepth == 3 && fSection == "rows") {
      fRow = fPage.AppendRow();
      fCol = 0;
    }
    return fDepth <= 3;
  }
  bool end_array() {
    // A row with fewer values than columns is refused here, one with more in Scalar.
    if (fDepth == 3 && fSection == "rows" && fCol != fColumns.size()) return Bad();
    --fDepth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return Bad(); }
  bool failed() const { return fFailed; }

 private:
  // Plain values of the answer end here, and depth and section decide their place. Those in
  // members the reader does not know are skipped.
  bool Scalar(json v) {
    if (fDepth == 1 && fSection == "cursor") {
      fCursor = v.is_string() ? v.get<std::string>() : "";
    } else if (fDepth == 3 && fSection == "columns") {
      fColumn[fKey] = std::move(v);
    } else if (fDepth == 3 && fSection == "rows") {
      if (fCol >= fColumns.size()) return Bad();
      CellFromJSON(fPage, fRow[fCol], fColumns[fCol], v);
      ++fCol;
    }
    return true;
  }
  bool Bad() {
    fFailed = true;
    return false;
  }
  std::vector<TBackendColumn>& fColumns;
  TRowStore& fPage;
  std::string& fCursor;
  // 1 inside the answer object, 2 inside the "columns" or "rows" list, 3 inside one column or one
  // row.
  int fDepth = 0;
  std::string fSection, fKey;
  json fColumn;
  // Cells of the row being filled, as AppendRow returned them; used until that row's array closes.
  TCell* fRow = nullptr;
  std::size_t fCol = 0;
  bool fFailed = false;
};

}  // namespace

// Cursor and page are emptied first, so an answer lacking either leaves no remains of the page
// before. Errors from a cell or column pass through with their own text. After a throw, columns
// and page may hold part of the answer.
void ReadPage(std::string_view text, std::vector<TBackendColumn>& columns, TRowStore& page, std::string& cursor) {
  cursor.clear();
  page.Reset(columns.size());
  TPageReader reader(columns, page, cursor);
  const bool ok = TJSONValue::sax_parse(text, &reader);
  if (!ok || reader.failed()) throw EDatabaseError("Invalid answer of the remote database");
}

TJSONValue VariantToParam(const TVariant& v) {
  TJSONValue p = TJSONValue::object();
  if (v.IsNull()) {
    // A null carries "string" only to fill the member: ParamToVariant returns null before it looks
    // at the type.
    p["type"] = "string";
    p["value"] = nullptr;
  } else if (v.IsBool()) {
    p["type"] = "boolean";
    p["value"] = v.AsBoolean();
  } else if (v.IsInteger()) {
    p["type"] = "integer";
    p["value"] = v.AsInt64();
  } else if (v.IsFloat()) {
    p["type"] = "double";
    p["value"] = v.AsFloat();
  } else if (v.IsDateTime()) {
    p["type"] = "timestamp";
    p["value"] = FormatWireDateTime(v.AsDateTime(), ftTimeStamp);
  } else if (v.IsBytes()) {
    p["type"] = "blob";
    p["value"] = StreamToBase64(v.AsBytes());
  } else if (v.IsString()) {
    p["type"] = "string";
    p["value"] = v.AsString();
  } else {
    throw EDatabaseError("A parameter of this kind cannot travel to the remote database");
  }
  return p;
}

// Accepts more than VariantToParam sends: "date", "time" and "numeric" too, the last kept as text
// so no digit is lost. A missing type means "string".
TVariant ParamToVariant(const TJSONValue& p) {
  if (!p.is_object() || !p.contains("value")) throw EDatabaseError("Invalid parameter in the request");
  const TJSONValue& v = p["value"];
  if (v.is_null()) return TVariant();
  const std::string type = p.value("type", "string");
  const auto wrong = [&] { return EDatabaseError("Invalid parameter value of type " + type); };
  if (type == "integer") {
    if (!v.is_number_integer()) throw wrong();
    return TVariant(static_cast<long long>(v.get<std::int64_t>()));
  }
  if (type == "double") {
    if (!v.is_number()) throw wrong();
    return TVariant(v.get<double>());
  }
  if (type == "boolean") {
    if (!v.is_boolean()) throw wrong();
    return TVariant(v.get<bool>());
  }
  if (!v.is_string()) throw wrong();
  const std::string& s = v.get_ref<const std::string&>();
  if (type == "date" || type == "time" || type == "timestamp") return TVariant::FromDateTime(ParseWireDateTime(s));
  if (type == "blob") return TVariant(Base64ToStream(s));
  if (type == "string" || type == "numeric") return TVariant(s);
  throw wrong();
}

TStatementInfo AnalyseStatement(std::string_view sql) {
  TStatementInfo info;
  const std::vector<TToken> tokens = Tokens(sql);
  bool inStatement = false;
  for (const auto& t : tokens) {
    if (t.kind == TToken::Semicolon) {
      // A statement is counted at its first token, not at the semicolon: "A; B" gives 2, "A;"
      // gives 1 and ";;" gives 0.
      inStatement = false;
      continue;
    }
    if (!inStatement) {
      ++info.statements;
      inStatement = true;
    }
    if (t.kind == TToken::Name &&
        (t.text.rfind("RDB$", 0) == 0 || t.text.rfind("MON$", 0) == 0 || t.text.rfind("SEC$", 0) == 0))
      info.systemNames.push_back(t.text);
  }
  // Kind and table describe the first statement only; a caller that relies on them has to check
  // that statements is 1. A text without names keeps kind Other.
  std::size_t first = 0;
  while (first < tokens.size() && tokens[first].kind != TToken::Name) ++first;
  if (first == tokens.size()) return info;
  // The name directly after the first occurrence of word, or "" when something else follows it.
  const auto nameAfter = [&](std::size_t from, const char* word) -> std::string {
    for (std::size_t i = from; i + 1 < tokens.size(); ++i)
      if (tokens[i].kind == TToken::Name && tokens[i].text == word && tokens[i + 1].kind == TToken::Name)
        return tokens[i + 1].text;
    return "";
  };
  const std::string& head = tokens[first].text;
  if (head == "SELECT" || head == "WITH") {
    info.kind = TStatementKind::Select;
  } else if (head == "INSERT") {
    info.kind = TStatementKind::Insert;
    info.table = nameAfter(first, "INTO");
  } else if (head == "UPDATE") {
    info.kind = TStatementKind::Update;
    // UPDATE OR INSERT INTO T: the token after UPDATE is "OR", so the table is looked up behind
    // INTO.
    if (first + 1 < tokens.size() && tokens[first + 1].text == "OR")
      info.table = nameAfter(first, "INTO");
    else if (first + 1 < tokens.size() && tokens[first + 1].kind == TToken::Name)
      info.table = tokens[first + 1].text;
  } else if (head == "DELETE") {
    info.kind = TStatementKind::Delete;
    info.table = nameAfter(first, "FROM");
  }
  return info;
}

// Copies the text between placeholders unchanged: "A = ? AND B = ?" becomes "A = :P1 AND B = :P2"
// with count 2.
std::string NamePlaceholders(std::string_view sql, std::size_t& count) {
  count = 0;
  std::string out;
  std::size_t last = 0;
  for (const auto& t : Tokens(sql)) {
    if (t.kind != TToken::Placeholder) continue;
    out.append(sql.substr(last, t.pos - last));
    out += ":P" + std::to_string(++count);
    last = t.pos + 1;
  }
  out.append(sql.substr(last));
  return out;
}

}  // namespace bovaris::remote_db
