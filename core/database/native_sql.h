// Named parameters (":NAME") in SQL texts and the little SQL reading the
// datasets need (the table a SELECT reads from).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bovaris {

struct TParsedSQL {
  std::string sql;                         // with the engine's positional placeholders
  std::vector<std::string> bindNames;      // the parameter bound at each placeholder
  std::vector<std::string> distinctNames;  // every parameter once, first spelling, in order
};

enum class TPlaceholderStyle {
  Question,  // "?" at each occurrence (Firebird, SQLite)
  Dollar     // "$n" per distinct name, repeated names share it (PostgreSQL)
};

// Replaces each ":NAME" outside literals, quoted names and comments by a
// placeholder. "::" is left alone. In a DDL statement (CREATE, ALTER,
// RECREATE, DECLARE) nothing is replaced; in EXECUTE BLOCK only its header
// (before AS) is read. With paramCheck false the text is kept as it is.
TParsedSQL ParseSQLParams(std::string_view sql, TPlaceholderStyle style, bool paramCheck = true);

// The distinct parameter names of a text, as ParseSQLParams finds them.
std::vector<std::string> SQLParamNames(std::string_view sql, bool paramCheck = true);

// Letters, digits, "_" and "$", not starting with a digit: a name that can
// go into SQL text as it is.
bool IsSqlIdentifier(std::string_view name);

// The first table after the top-level FROM of a SELECT (unquoted, as
// written), "" when there is none or it is a procedure call.
std::string FirstTableOfSelect(std::string_view sql);

}  // namespace bovaris
