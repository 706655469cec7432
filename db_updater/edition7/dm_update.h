// TdmUpdate: the statements the steps of the older generation build at run
// time for the table, column or object a step names: the bookkeeping
// triggers and columns of the synchronised tables, NOT NULL flags, column
// positions, drops and the structure version. Everything runs on the step's
// transaction and is committed by the step. Where a row says "swallowed",
// a server error is logged and the step goes on; elsewhere it reaches the
// step, which rolls back.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bovaris {

class TdmMain;
class TUniTransaction;
class TUniQuery;

// The trigger texts (without SET TERM), t being the table name as given.
// "<t>_3", before delete: records the deleted row in DELETEDRECORDS.
std::string TriggerBeforeDeleteText(const std::string& aTable);
// "<first 27 of t>_IT" / "_UT", position 5: the insert / update time.
std::string TriggerBeforeInsertTimestampText(const std::string& aTable);
std::string TriggerBeforeUpdateTimestampText(const std::string& aTable);
// "<first 25 of t>_DIRTY", position 5: a clean row becomes dirty.
std::string TriggerBeforeUpdateIsDirtyText(const std::string& aTable);
std::string TimestampTriggerName(const std::string& aTable, bool aInsert);
std::string IsDirtyTriggerName(const std::string& aTable);

class TdmUpdate {
 public:
  TdmUpdate(TdmMain& aMain, TUniTransaction* aTransaction);
  ~TdmUpdate();

  // Swallowed, logged.
  void CreateTriggerBeforeDelete_V1(const std::string& aTableName);
  void CreateTriggerBeforeInsertTimestamp_V1(const std::string& aTableName);
  void CreateTriggerBeforeUpdateTimestamp_V1(const std::string& aTableName);
  void CreateTriggerBeforeUpdateIsDirty_V1(const std::string& aTableName);
  // Passed on.
  void CreateColumn_INSERT_TIMESTAMP_ByTable(const std::string& aTableName);
  void CreateColumn_UPDATE_TIMESTAMP_ByTable(const std::string& aTableName);
  // Sets or clears the NOT NULL flag through ALTER TABLE (the engine checks
  // that no NULL is left). Swallowed, logged.
  void ChangeFieldTypeNotNull(const std::string& aTableName, const std::string& aColumnName, bool aValue);
  // Rows whose IDGLOBAL is NULL or '' get their ID as text, then the flag.
  void ChangeIDGLOBAL_AS_NOT_NULL_ON_TABLE(const std::string& aTableName);
  void ChangeIDGLOBAL_AS_NULL_ON_TABLE(const std::string& aTableName);
  // The fill is passed on; a refused flag gives false and a log line.
  bool ChangeIDOPERATOR_ON_TABLE(const std::string& aTableName, int aIDOPERATOR);
  void ChangeColumnPositionByTable(const std::string& aTableName, const std::string& aColumnName, int aIndex);
  void DropColumnByTable(const std::string& aTableName, const std::string& aColumnName);
  void DropForeignKey(const std::string& aTableName, const std::string& aFK_Name);
  void DropIndex(const std::string& aIndexName);
  void DropGenerator(const std::string& aGeneratorName);
  void DropProcedure(const std::string& aProcedureName);
  void DropTable(const std::string& aTableName);
  void DropTrigger(const std::string& aTriggerName);
  // Passed on.
  void UpdateVersion(int aDBVersion);
  // The animal's row, open (empty when there is none).
  std::unique_ptr<TUniQuery> GetAnimal(int aID);

  // Back-fills (passed on). Every row whose IDGLOBAL is NULL gets a new
  // global identity, in ID order; a plain progress line per 100 rows.
  void FillIDGlobalWithValueBovaris(const std::string& aTableName);
  void FillIsDirtyAndRecVersion(const std::string& aTableName);
  void SetForcedIsDirty(const std::string& aTableName);

  // Runs one statement; server errors reach the caller.
  void Execute(const std::string& aSql);

  TUniTransaction* Transaction() { return fTransaction; }

 private:
  // Runs aSql; on success logs aOk, on failure the two lines and the message.
  bool Guarded(const std::string& aSql, const std::string& aOk, const std::string& aFailure,
               bool aLogMessage = true);
  void CreateTrigger(const std::string& aText, const std::string& aOk, const std::string& aTableName);

  TdmMain& fMain;
  TUniTransaction* fTransaction;
};

// The last index of one synchronised-table code in TABLES_INDEXES, in its
// own cycle on aTransaction (which must not be active); errors roll back
// and are not reported.
void SetLastIndexByTypeOf(TUniTransaction* aTransaction, int aLastIndex, int aTypeOf);
// REC_VERSION of the newest SYNCHRONIZE_LOG row, 0 when there is none.
int GetCurrentVersion(TUniTransaction* aTransaction);

}  // namespace bovaris
