/*
 * Builds the DDL statements of the update steps and runs them on the caller's transaction. Each
 * text builder is a pure function, so a statement can be examined without a database; the matching
 * executing function passes its text to ExecuteOnTransaction. Builders that check their names
 * raise before any query is created. Names are put into the SQL unquoted.
 */
#include "db_updater/ddl_helpers.h"

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/settings/core_info.h"
#include "core/text/types.h"

namespace bovaris {

namespace {

bool IsBlank(const std::string& aText) { return Trim(aText).empty(); }

void CheckTable(const std::string& aTable) {
  if (IsBlank(aTable)) RaiseError("Invalid TABLE!");
}

}  // namespace

std::string DefaultIndexName(const std::string& aTable, const std::string& aColumn) {
  return aTable + "_" + aColumn;
}

std::string IndexNameOrDefault(const std::string& aTable, const std::string& aColumn,
                               const std::string& aIndexName) {
  // Only an empty name is replaced. A name of blanks is returned unchanged, and CreateIndexText
  // then rejects it.
  return aIndexName.empty() ? DefaultIndexName(aTable, aColumn) : aIndexName;
}

std::string CreateGeneratorText(const std::string& aName) { return "CREATE GENERATOR " + UpperCase(aName); }

std::string CreateIndexText(const std::string& aTable, const std::string& aColumns, bool aUnique,
                            const std::string& aIndexName) {
  CheckTable(aTable);
  if (IsBlank(aColumns)) RaiseError("Invalid COLUMN!");
  if (IsBlank(aIndexName)) RaiseError("Invalid INDEX!");
  // aColumns may list several columns, as in "a, b", because it goes between the parentheses
  // whole. The doubled spaces around UNIQUE mean nothing in SQL.
  return "CREATE " + std::string(aUnique ? " UNIQUE " : "") + " INDEX " + UpperCase(aIndexName) + " ON " +
         UpperCase(aTable) + " (" + UpperCase(aColumns) + ");";
}

std::string CreatePrimaryKeyText(const std::string& aTable) {
  CheckTable(aTable);
  const std::string table = UpperCase(aTable);
  // The key is always on ID, so the table must have that column.
  return "ALTER TABLE " + table + " ADD CONSTRAINT PK_" + table + " PRIMARY KEY (ID);";
}

std::vector<std::string> CreateBeforeInsertTriggerLines(const std::string& aTable, const std::string& aDate) {
  CheckTable(aTable);
  const std::string t = UpperCase(aTable);
  // An insert without an ID, or with 0, takes the next generator value; any other ID is kept. The
  // generator must be named after the table: ANIMALE draws from ANIMALE_GEN.
  return {"CREATE OR ALTER TRIGGER " + t + "_BI FOR " + t,
          "ACTIVE BEFORE INSERT POSITION 0",
          "AS",
          "BEGIN",
          "  -- VERSIUNE 1 @ " + aDate,
          "  IF ((NEW.ID IS NULL) OR (NEW.ID = 0)) THEN BEGIN",
          "    NEW.ID = GEN_ID(" + t + "_GEN, 1);",
          "  END",
          "END"};
}

std::string ChangeColumnPositionText(const std::string& aTable, const std::string& aColumn, int aPosition) {
  CheckTable(aTable);
  return "ALTER TABLE " + UpperCase(aTable) + " ALTER " + UpperCase(aColumn) + " POSITION " +
         std::to_string(aPosition) + ";";
}

std::string SetGeneratorText(const std::string& aName, long long aValue) {
  // Sets the current value, not the next one: after 100, GEN_ID with step 1 returns 101. The name
  // is used as given, without UpperCase.
  return "SET GENERATOR " + aName + " TO " + std::to_string(aValue);
}

std::string DropTableColumnText(const std::string& aTable, const std::string& aColumn) {
  return "ALTER TABLE " + UpperCase(aTable) + " DROP " + UpperCase(aColumn) + ";";
}

void ExecuteOnTransaction(TUniTransaction* aTransaction, const std::string& aSql) {
  std::unique_ptr<TUniQuery> query = CreateUniQueryWithUpdate(aTransaction);
  // Switched off before the text is set, so that a colon in a statement, as in a trigger body, is
  // not taken for a parameter.
  query->SetParamCheck(false);
  query->SQL().SetText(aSql);
  query->ExecSQL();
}

void CreateGenerator(TUniTransaction* aTransaction, const std::string& aName) {
  ExecuteOnTransaction(aTransaction, CreateGeneratorText(aName));
}

void CreateIndex(TUniTransaction* aTransaction, const std::string& aTable, const std::string& aColumns,
                 bool aUnique, const std::string& aIndexName) {
  ExecuteOnTransaction(aTransaction, CreateIndexText(aTable, aColumns, aUnique, aIndexName));
}

void CreatePrimaryKey(TUniTransaction* aTransaction, const std::string& aTable) {
  ExecuteOnTransaction(aTransaction, CreatePrimaryKeyText(aTable));
}

void CreateBeforeInsertTrigger(TUniTransaction* aTransaction, const std::string& aTable) {
  std::string sql;
  // The line breaks are needed: the version line is a "--" comment, and joined by spaces it would
  // swallow the rest of the trigger.
  for (const std::string& line : CreateBeforeInsertTriggerLines(aTable, FormatDateTime("dd.mm.yyyy", Now())))
    sql += line + "\n";
  ExecuteOnTransaction(aTransaction, sql);
}

void ChangeColumnPosition(TUniTransaction* aTransaction, const std::string& aTable,
                          const std::string& aColumn, int aPosition) {
  ExecuteOnTransaction(aTransaction, ChangeColumnPositionText(aTable, aColumn, aPosition));
}

void SetGenerator(TUniTransaction* aTransaction, const std::string& aName, long long aValue) {
  ExecuteOnTransaction(aTransaction, SetGeneratorText(aName, aValue));
}

void DropTableColumn(TUniTransaction* aTransaction, const std::string& aTable, const std::string& aColumn) {
  ExecuteOnTransaction(aTransaction, DropTableColumnText(aTable, aColumn));
}

}  // namespace bovaris
