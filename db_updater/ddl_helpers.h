// The DDL helpers of the steps: the statement texts built from a table,
// column or generator name, and their execution on a step's transaction
// (one new query per statement, bound to the transaction; nothing is
// committed; server errors reach the caller).
#pragma once

#include <string>
#include <vector>

namespace bovaris {

class TUniTransaction;

// "<table>_<column>".
std::string DefaultIndexName(const std::string& aTable, const std::string& aColumn);
// The index name when it is not empty, else DefaultIndexName.
std::string IndexNameOrDefault(const std::string& aTable, const std::string& aColumn,
                               const std::string& aIndexName);

// Statement texts. A blank table, column or index raises "Invalid TABLE!",
// "Invalid COLUMN!" or "Invalid INDEX!" (in that order of checks).
std::string CreateGeneratorText(const std::string& aName);
std::string CreateIndexText(const std::string& aTable, const std::string& aColumns, bool aUnique,
                            const std::string& aIndexName);
std::string CreatePrimaryKeyText(const std::string& aTable);
// The nine lines of the before-insert trigger; aDate is "DD.MM.YYYY".
std::vector<std::string> CreateBeforeInsertTriggerLines(const std::string& aTable, const std::string& aDate);
std::string ChangeColumnPositionText(const std::string& aTable, const std::string& aColumn, int aPosition);
std::string SetGeneratorText(const std::string& aName, long long aValue);
std::string DropTableColumnText(const std::string& aTable, const std::string& aColumn);

// Runs one statement on a new query of the transaction.
void ExecuteOnTransaction(TUniTransaction* aTransaction, const std::string& aSql);

void CreateGenerator(TUniTransaction* aTransaction, const std::string& aName);
void CreateIndex(TUniTransaction* aTransaction, const std::string& aTable, const std::string& aColumns,
                 bool aUnique, const std::string& aIndexName);
void CreatePrimaryKey(TUniTransaction* aTransaction, const std::string& aTable);
// The trigger dated today.
void CreateBeforeInsertTrigger(TUniTransaction* aTransaction, const std::string& aTable);
void ChangeColumnPosition(TUniTransaction* aTransaction, const std::string& aTable,
                          const std::string& aColumn, int aPosition);
void SetGenerator(TUniTransaction* aTransaction, const std::string& aName, long long aValue);
void DropTableColumn(TUniTransaction* aTransaction, const std::string& aTable, const std::string& aColumn);

}  // namespace bovaris
