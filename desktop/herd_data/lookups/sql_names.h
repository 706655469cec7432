// Fixed lists of the table, column and alias names that the data module puts
// into SQL text. Such names never come from user input: callers pass the
// program's own constants, and these checks make sure nothing else can reach
// a statement. A name that is not on its list raises ESqlNameNotAllowed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

class ESqlNameNotAllowed : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// Kind of soft-delete column: a date (null = active) or an integer flag
// (1 active, 0 inactive).
enum class TSoftDeleteKind { Date, Integer };

struct TSqlTableColumn {
  std::string table;
  std::string column;
};

// The table of a delete by ID, in upper case. Letter case of the argument
// does not matter; anything else (blanks, quotes, another table) raises.
std::string AllowedDeleteTable(std::string_view aTableName);

// The columns whose rows name a row of a deletable table (none for a table
// that nothing else names); a delete by ID is refused while one is in use.
const std::vector<TSqlTableColumn>& DeleteReferences(std::string_view aTableName);

// The rows that only serve a row of a deletable table (its stock card, lot
// rows, working rows): a delete by ID removes them with it.
const std::vector<TSqlTableColumn>& DeleteOwnedRows(std::string_view aTableName);

// The table and column of a soft delete or reactivation of that kind.
TSqlTableColumn AllowedSoftDeleteColumn(std::string_view aTableName, std::string_view aFieldName,
                                        TSoftDeleteKind aKind);

// A table alias used to qualify columns in an ORDER BY clause.
std::string AllowedTableAlias(std::string_view aAlias);

// The lists themselves (for tests and diagnostics).
const std::vector<std::string>& DeleteTableNames();
const std::vector<TSqlTableColumn>& SoftDeleteColumns(TSoftDeleteKind aKind);
const std::vector<std::string>& TableAliasNames();

}  // namespace bovaris
