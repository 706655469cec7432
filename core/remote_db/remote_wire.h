// The remote database's wire (docs/cloud-wire.md): columns, values and
// parameters as JSON, and the reading of a statement that both ends need
// (its kind, its table, the engine's own tables it names, "?" placeholders).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/native_backend.h"
#include "core/text/json_segments.h"

namespace bovaris::remote_db {

// "integer", "numeric", "double", "string", "date", "time", "timestamp",
// "blob" or "boolean".
std::string WireTypeOf(const TBackendColumn& column);
TJSONValue ColumnToJSON(const TBackendColumn& column);
TBackendColumn ColumnFromJSON(const TJSONValue& value);

// One cell of a row as its JSON value, and back into a row store.
TJSONValue CellToJSON(const TRowStore& store, const TCell& cell, const TBackendColumn& column);
void CellFromJSON(TRowStore& store, TCell& cell, const TBackendColumn& column, const TJSONValue& value);

// The JSON text of a cell appended to out (the same value as CellToJSON),
// and of a text as a JSON string.
void AppendCellJSON(std::string& out, const TRowStore& store, const TCell& cell, const TBackendColumn& column);
void AppendJSONString(std::string& out, std::string_view text);

// Reads a /query or /fetch answer: its "columns" (when present, they come
// before "rows") into columns, its rows into page (reset to the columns'
// width), its "cursor" ("" when null or missing). The rows are read as they
// are parsed, without a document. A text that is not such an answer raises
// EDatabaseError.
void ReadPage(std::string_view text, std::vector<TBackendColumn>& columns, TRowStore& page, std::string& cursor);

// A date-time (days since 30 December 1899) as wire text, and back; the
// fraction of a second is kept to ten-thousandths. Reading a text that is
// not such a date raises EDatabaseError.
std::string FormatWireDateTime(double value, TFieldType type);
double ParseWireDateTime(std::string_view text);

// A parameter value as {"type", "value"}, and back.
TJSONValue VariantToParam(const TVariant& value);
TVariant ParamToVariant(const TJSONValue& param);

enum class TStatementKind { Select, Insert, Update, Delete, Other };

struct TStatementInfo {
  TStatementKind kind = TStatementKind::Other;
  std::size_t statements = 0;            // statements in the text
  std::string table;                     // the table an INSERT / UPDATE / DELETE writes
  std::vector<std::string> systemNames;  // names of the engine's own tables (upper case)
};

// Reads a statement text; literals, quoted names and comments are skipped.
TStatementInfo AnalyseStatement(std::string_view sql);

// The text with each "?" placeholder (outside literals, quoted names and
// comments) named ":P1", ":P2", ...; count receives their number.
std::string NamePlaceholders(std::string_view sql, std::size_t& count);

}  // namespace bovaris::remote_db
