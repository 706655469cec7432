/*
 * Builds the trigger, column and drop statements that the upgrade steps need for a table named at
 * run time, and runs them on the transaction the step handed in. Free functions compose the
 * trigger texts, CreateTrigger checks who owns the name before running one, and the drops and
 * column changes go through Guarded, which turns a server error into log lines. The back-fills
 * call Execute directly, so their errors climb to the step. Order matters: columns must exist
 * before the triggers that write them, and values must be filled before a column is made NOT NULL.
 * The two functions at the end work without a TdmUpdate, one of them running a whole transaction
 * of its own.
 */
#include "db_updater/edition7/dm_update.h"

#include <exception>

#include "core/database/home_version.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_functions.h"
#include "core/text/core_functions.h"
#include "core/text/types.h"
#include "db_updater/ddl_helpers.h"
#include "db_updater/dm_main.h"

namespace bovaris {

namespace {

// Every body line must end with a line break, because END is appended directly after it. The name
// must be followed by a blank, since CreateTrigger cuts it back out of the finished text.
std::string TriggerText(const std::string& aName, const std::string& aTable, const std::string& aEvent,
                        const std::string& aBody) {
  return "CREATE OR ALTER TRIGGER " + aName + " FOR " + aTable + "\n" + aEvent + "\nAS\nBEGIN\n" + aBody +
         "END";
}

}  // namespace

// A row with an IDGLOBAL is recorded only when its REC_VERSION is above 0; a NULL REC_VERSION
// makes the comparison unknown and records nothing. A row without an IDGLOBAL is always recorded,
// under its plain ID. For ANIMALE the trigger is ANIMALE_3.
std::string TriggerBeforeDeleteText(const std::string& aTable) {
  return TriggerText(aTable + "_3", aTable, "ACTIVE BEFORE DELETE POSITION 0",
                     "  IF (OLD.IDGLOBAL IS NOT NULL) THEN BEGIN\n"
                     "    IF (OLD.REC_VERSION > 0) THEN BEGIN\n"
                     "      INSERT INTO DELETEDRECORDS(ID, TABLENAME, IDGLOBAL)\n"
                     "      VALUES (0, '" +
                         aTable +
                         "', OLD.IDGLOBAL);\n"
                         "    END\n"
                         "  END ELSE BEGIN\n"
                         "    INSERT INTO DELETEDRECORDS(ID, TABLENAME, IDGLOBAL)\n"
                         "    VALUES (0, '" +
                         aTable +
                         "', OLD.ID);\n"
                         "  END\n");
}

// 27 characters plus the 3 of the suffix give at most 30, within the 31 that Firebird
// traditionally allows for a name. Tables that share their first 27 characters therefore get the
// same trigger name, the case CreateTrigger checks for.
std::string TimestampTriggerName(const std::string& aTable, bool aInsert) {
  return aTable.substr(0, 27) + (aInsert ? "_IT" : "_UT");
}

// 25 characters plus the 6 of "_DIRTY" give exactly 31, the traditional limit.
std::string IsDirtyTriggerName(const std::string& aTable) { return aTable.substr(0, 25) + "_DIRTY"; }

// The trigger runs before the row is stored and overwrites whatever time the INSERT itself
// supplied.
std::string TriggerBeforeInsertTimestampText(const std::string& aTable) {
  return TriggerText(TimestampTriggerName(aTable, true), aTable, "ACTIVE BEFORE INSERT POSITION 5",
                     "  NEW.INSERT_TIMESTAMP = CURRENT_TIMESTAMP;\n");
}

std::string TriggerBeforeUpdateTimestampText(const std::string& aTable) {
  return TriggerText(TimestampTriggerName(aTable, false), aTable, "ACTIVE BEFORE UPDATE POSITION 5",
                     "  NEW.UPDATE_TIMESTAMP = CURRENT_TIMESTAMP;\n");
}

// Only the old value is tested. An update of a row at 0 or NULL ends at 1 even if the statement
// writes 0, while a row already at 1 keeps what the statement writes; that is how a row can be set
// back to 0.
std::string TriggerBeforeUpdateIsDirtyText(const std::string& aTable) {
  return TriggerText(IsDirtyTriggerName(aTable), aTable, "ACTIVE BEFORE UPDATE POSITION 5",
                     "  IF ((OLD.ISDIRTY = 0) OR (OLD.ISDIRTY IS NULL)) THEN BEGIN\n"
                     "    NEW.ISDIRTY = 1;\n"
                     "  END\n");
}

// Neither the module nor the transaction is owned here; both must outlive this object.
TdmUpdate::TdmUpdate(TdmMain& aMain, TUniTransaction* aTransaction)
    : fMain(aMain), fTransaction(aTransaction) {}

TdmUpdate::~TdmUpdate() = default;

void TdmUpdate::Execute(const std::string& aSql) { ExecuteOnTransaction(fTransaction, aSql); }

// The texts arrive already formatted. Only an error raised while the statement executes is caught
// here; one that the server holds back until the commit appears in the step instead.
bool TdmUpdate::Guarded(const std::string& aSql, const std::string& aOk, const std::string& aFailure,
                        bool aLogMessage) {
  try {
    Execute(aSql);
  } catch (const std::exception& e) {
    fMain.LogUpdateMessage(aFailure, false);
    if (aLogMessage) fMain.LogUpdateMessage(e.what(), false);
    return false;
  }
  fMain.LogUpdateMessage(aOk, false);
  return true;
}

// Unlike in Guarded, aOk is still a pattern here, and its %S receives the table name. Because the
// text says CREATE OR ALTER, repeating a step replaces the trigger already on the same table.
void TdmUpdate::CreateTrigger(const std::string& aText, const std::string& aOk, const std::string& aTableName) {
  try {
    // A trigger of that name on another table (a name cut to the same
    // prefix) stays where it is: CREATE OR ALTER would move it.
    const std::size_t nameStart = std::string("CREATE OR ALTER TRIGGER ").size();
    // The prefix is 24 characters long, so in "CREATE OR ALTER TRIGGER ANIMALE_IT FOR ANIMALE" the
    // name runs from offset 24 to the blank at 34, giving ANIMALE_IT.
    const std::string name = aText.substr(nameStart, aText.find(' ', nameStart) - nameStart);
    std::unique_ptr<TUniQuery> owner = CreateUniQuery(fTransaction);
    // System tables pad names with blanks, so without TRIM the comparison with aTableName would
    // fail. They also store unquoted names in upper case, so the lookup relies on table names
    // being passed in upper case.
    owner->SQL().SetText("SELECT TRIM(RDB$RELATION_NAME) AS T FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :ANAME");
    owner->ParamByName("ANAME").SetAsString(name);
    owner->Open();
    // No row means the name is free, and the same table means a plain replacement. Another owner
    // raises an error that the handler below logs, so the step continues without this trigger.
    if (!owner->IsEmpty() && owner->FieldByName("T").AsString() != aTableName)
      RaiseError(FormatMsg("Triggerul %S apartine deja tabelei %S.", {name, owner->FieldByName("T").AsString()}));
    owner->Close();
    Execute(aText);
  } catch (const std::exception& e) {
    fMain.LogUpdateMessage(FormatMsg("Table:%S", {aTableName}) + "\r\n" + e.what(), false);
    return;
  }
  fMain.LogUpdateMessage(FormatMsg(aOk, {aTableName}), false);
}

void TdmUpdate::CreateTriggerBeforeDelete_V1(const std::string& aTableName) {
  CreateTrigger(TriggerBeforeDeleteText(aTableName), "CREATE TRIGGER BD INTO TABLE %S OK...", aTableName);
}

void TdmUpdate::CreateTriggerBeforeInsertTimestamp_V1(const std::string& aTableName) {
  CreateTrigger(TriggerBeforeInsertTimestampText(aTableName), "CREATE TRIGGER BI_IT INTO TABLE %S OK...",
                aTableName);
}

void TdmUpdate::CreateTriggerBeforeUpdateTimestamp_V1(const std::string& aTableName) {
  CreateTrigger(TriggerBeforeUpdateTimestampText(aTableName), "CREATE TRIGGER BI_UT INTO TABLE %S OK...",
                aTableName);
}

void TdmUpdate::CreateTriggerBeforeUpdateIsDirty_V1(const std::string& aTableName) {
  CreateTrigger(TriggerBeforeUpdateIsDirtyText(aTableName), "CREATE TRIGGER BI_DIRTY INTO TABLE %S OK...",
                aTableName);
}

// Adding a column that already exists is an error and stops the step. Run this before the insert
// timestamp trigger is created: a trigger naming a missing column is refused, and that refusal is
// only logged.
void TdmUpdate::CreateColumn_INSERT_TIMESTAMP_ByTable(const std::string& aTableName) {
  Execute(FormatMsg("ALTER TABLE %S\nADD INSERT_TIMESTAMP TIMESTAMP;", {aTableName}));
}

void TdmUpdate::CreateColumn_UPDATE_TIMESTAMP_ByTable(const std::string& aTableName) {
  Execute(FormatMsg("ALTER TABLE %S\nADD UPDATE_TIMESTAMP TIMESTAMP;", {aTableName}));
}

// Clearing the flag needs no look at the rows and goes straight to the ALTER TABLE.
void TdmUpdate::ChangeFieldTypeNotNull(const std::string& aTableName, const std::string& aColumnName,
                                       bool aValue) {
  // The engine refuses writes to its column records: the flag goes through
  // ALTER TABLE, whose check of the rows comes only at the commit. A column
  // still holding NULLs keeps its flag, so that the step can commit.
  if (aValue) {
    const std::string failure =
        FormatMsg("Nu s-a putut modifica tipul not null a coloanei %S din tabela %S.", {aColumnName, aTableName});
    try {
      std::unique_ptr<TUniQuery> nulls = CreateUniQuery(fTransaction);
      // One NULL is enough to decide, so the search stops at the first. It runs on the step's
      // transaction and so sees values the step has filled but not yet committed.
      nulls->SQL().SetText(FormatMsg("SELECT FIRST 1 1 FROM %S WHERE %S IS NULL", {aTableName, aColumnName}));
      nulls->Open();
      if (!nulls->IsEmpty()) {
        fMain.LogUpdateMessage(failure, false);
        fMain.LogUpdateMessage(FormatMsg("Coloana %S contine valori NULL.", {aColumnName}), false);
        return;
      }
    } catch (const std::exception& e) {
      fMain.LogUpdateMessage(failure, false);
      fMain.LogUpdateMessage(e.what(), false);
      return;
    }
  }
  Guarded(FormatMsg(aValue ? "ALTER TABLE %S ALTER %S SET NOT NULL" : "ALTER TABLE %S ALTER %S DROP NOT NULL",
                    {aTableName, aColumnName}),
          FormatMsg("Modificare tip not null coloana %S din table %S OK...", {aColumnName, aTableName}),
          FormatMsg("Nu s-a putut modifica tipul not null a coloanei %S din tabela %S.", {aColumnName, aTableName}));
}

// The fill must come first, or the NULL check would leave the flag unset. ID 57 becomes '57'.
// VARCHAR(10) has room for every non-negative 32-bit ID, up to 2147483647; a longer text makes the
// cast fail, and that error reaches the step.
void TdmUpdate::ChangeIDGLOBAL_AS_NOT_NULL_ON_TABLE(const std::string& aTableName) {
  Execute(FormatMsg(
      "UPDATE %S\nSET IDGLOBAL = CAST(ID AS VARCHAR(10))\nWHERE ((IDGLOBAL IS NULL) OR (IDGLOBAL = ''))",
      {aTableName}));
  ChangeFieldTypeNotNull(aTableName, "IDGLOBAL", true);
}

void TdmUpdate::ChangeIDGLOBAL_AS_NULL_ON_TABLE(const std::string& aTableName) {
  ChangeFieldTypeNotNull(aTableName, "IDGLOBAL", false);
}

bool TdmUpdate::ChangeIDOPERATOR_ON_TABLE(const std::string& aTableName, int aIDOPERATOR) {
  Execute(FormatMsg("UPDATE %S\nSET IDOPERATOR = %D\nWHERE IDOPERATOR IS NULL",
                    {aTableName, std::to_string(aIDOPERATOR)}));
  try {
    // Rows the fill cannot reach (none normally) keep the column nullable.
    std::unique_ptr<TUniQuery> nulls = CreateUniQuery(fTransaction);
    nulls->SQL().SetText(FormatMsg("SELECT FIRST 1 1 FROM %S WHERE IDOPERATOR IS NULL", {aTableName}));
    nulls->Open();
    // Raised only to reach the handler below, so leftover NULLs and a server refusal both end in
    // the same log lines and in false.
    if (!nulls->IsEmpty()) RaiseError("Coloana IDOPERATOR contine valori NULL.");
    Execute(FormatMsg("ALTER TABLE %S ALTER IDOPERATOR SET NOT NULL", {aTableName}));
  } catch (const std::exception& e) {
    fMain.LogUpdateMessage(
        FormatMsg("Nu s-a putut modifica coloana IDOPERATOR din tabela %S in not null!", {aTableName}), false);
    fMain.LogUpdateMessage(e.what(), false);
    return false;
  }
  return true;
}

// Firebird counts column positions from 1, and aIndex is passed on unchanged.
void TdmUpdate::ChangeColumnPositionByTable(const std::string& aTableName, const std::string& aColumnName,
                                            int aIndex) {
  Guarded(FormatMsg("ALTER TABLE %S\nALTER %S POSITION %D", {aTableName, aColumnName, std::to_string(aIndex)}),
          FormatMsg("Modificare pozitie Coloana %S din table %S OK...", {aColumnName, aTableName}),
          FormatMsg("Nu s-a putut modifica pozitia coloanei %S din tabela %S.", {aColumnName, aTableName}));
}

void TdmUpdate::DropColumnByTable(const std::string& aTableName, const std::string& aColumnName) {
  Guarded(FormatMsg("ALTER TABLE %S DROP %S", {aTableName, aColumnName}),
          FormatMsg("Stergere Coloana %S din table %S OK...", {aColumnName, aTableName}),
          FormatMsg("Nu s-a putut sterge Coloana %S din tabela %S.", {aColumnName, aTableName}));
}

void TdmUpdate::DropForeignKey(const std::string& aTableName, const std::string& aFK_Name) {
  Guarded(FormatMsg("ALTER TABLE %S DROP CONSTRAINT %S", {aTableName, aFK_Name}),
          FormatMsg("Stergere FK %S din table %S OK...", {aFK_Name, aTableName}),
          FormatMsg("Nu s-a putut sterge FK %S din tabela %S.", {aFK_Name, aTableName}));
}

// An index that supports a foreign key cannot be dropped while the constraint exists; call
// DropForeignKey first.
void TdmUpdate::DropIndex(const std::string& aIndexName) {
  Guarded(FormatMsg("DROP INDEX %S", {aIndexName}), FormatMsg("Stergere Index %S OK...", {aIndexName}),
          FormatMsg("Nu s-a putut sterge Index-ul %S.", {aIndexName}));
}

void TdmUpdate::DropGenerator(const std::string& aGeneratorName) {
  Guarded(FormatMsg("DROP GENERATOR %S", {aGeneratorName}),
          FormatMsg("Stergere GENERATOR %S OK...", {aGeneratorName}),
          FormatMsg("Nu s-a putut sterge GENERATOR-ul %S.", {aGeneratorName}));
}

void TdmUpdate::DropProcedure(const std::string& aProcedureName) {
  Guarded(FormatMsg("DROP PROCEDURE %S", {aProcedureName}),
          FormatMsg("Stergere PROCEDURE %S OK...", {aProcedureName}),
          FormatMsg("Nu s-a putut sterge PROCEDURE %S.", {aProcedureName}));
}

void TdmUpdate::DropTable(const std::string& aTableName) {
  Guarded(FormatMsg("DROP TABLE %S", {aTableName}), FormatMsg("Stergere TABLE %S OK...", {aTableName}),
          FormatMsg("Nu s-a putut sterge TABLE-ul %S.", {aTableName}));
}

// The final false leaves the server's own message out of the log, so a failed drop gives a single
// line.
void TdmUpdate::DropTrigger(const std::string& aTriggerName) {
  Guarded(FormatMsg("DROP TRIGGER %S", {aTriggerName}), FormatMsg("Stergere TRIGGER %S OK...", {aTriggerName}),
          FormatMsg("Nu s-a putut sterge TRIGGER-ul %S.", {aTriggerName}), false);
}

// The version is written on the step's transaction, so a rollback of the step takes it back
// together with the structure changes.
void TdmUpdate::UpdateVersion(int aDBVersion) { SetHomeDBVersion(fTransaction, aDBVersion); }

// The caller owns the returned query and has to read it while the transaction is still open.
std::unique_ptr<TUniQuery> TdmUpdate::GetAnimal(int aID) {
  std::unique_ptr<TUniQuery> query = CreateUniQuery(fTransaction);
  query->SQL().SetText("SELECT * FROM ANIMALE\nWHERE ID = :AID");
  query->ParamByName("AID").SetAsInteger(aID);
  query->Open();
  return query;
}

// Works on NULL only; an empty IDGLOBAL is left alone, unlike in
// ChangeIDGLOBAL_AS_NOT_NULL_ON_TABLE.
void TdmUpdate::FillIDGlobalWithValueBovaris(const std::string& aTableName) {
  std::unique_ptr<TUniQuery> select = CreateUniQuery(fTransaction);
  select->SQL().SetText(FormatMsg("SELECT ID FROM %S WHERE IDGLOBAL IS NULL ORDER BY ID", {aTableName}));
  select->Open();
  // The IDs are collected and the reader closed before the first update, because the updates
  // change the very column the SELECT filters on.
  std::vector<long long> ids;
  for (; !select->Eof(); select->Next()) ids.push_back(select->FieldByName("ID").AsLargeInt());
  select->Close();
  std::unique_ptr<TUniQuery> update = CreateUniQueryWithUpdate(fTransaction);
  // The repeated NULL test keeps an identity that a row has received in the meantime from being
  // overwritten.
  update->SQL().SetText(
      FormatMsg("UPDATE %S SET IDGLOBAL = :AIDGLOBAL WHERE ID = :AID AND IDGLOBAL IS NULL", {aTableName}));
  int count = 0;
  for (long long id : ids) {
    update->ParamByName("AIDGLOBAL").SetAsString(GetNewIDGLOBAL());
    update->ParamByName("AID").SetAsLargeInt(id);
    update->ExecSQL();
    // 250 rows give two progress lines, after the 100th and the 200th; the last 50 are not
    // reported.
    if (++count % 100 == 0)
      fMain.LogUpdateMessage(FormatMsg("S-au procesat inca 100 linii [IDGLOBAL] din tabela %S.", {aTableName}),
                             true);
  }
}

// Values already present stay as they are. If the dirty trigger is already on the table, the
// second update also turns ISDIRTY from 0 to 1 in the rows it touches.
void TdmUpdate::FillIsDirtyAndRecVersion(const std::string& aTableName) {
  Execute(FormatMsg("UPDATE %S SET ISDIRTY = 1 WHERE ISDIRTY IS NULL", {aTableName}));
  Execute(FormatMsg("UPDATE %S SET REC_VERSION = 0 WHERE REC_VERSION IS NULL", {aTableName}));
}

// A row with REC_VERSION 0 and ISDIRTY 0 goes to 1, while a row with REC_VERSION 12 is untouched.
// The result is the same before or after FillIsDirtyAndRecVersion, as NULL and 0 are treated
// alike.
void TdmUpdate::SetForcedIsDirty(const std::string& aTableName) {
  Execute(FormatMsg("UPDATE %S SET ISDIRTY = 1 WHERE ((REC_VERSION IS NULL) OR (REC_VERSION = 0))", {aTableName}));
}

void SetLastIndexByTypeOf(TUniTransaction* aTransaction, int aLastIndex, int aTypeOf) {
  try {
    if (IsUniTransactionActive(aTransaction)) RaiseError("Tranzactia este deja activa.");
    StartUniTransaction(aTransaction, true);
    std::unique_ptr<TUniQuery> query = CreateUniQueryWithUpdate(aTransaction);
    query->SQL().SetText("SELECT * FROM TABLES_INDEXES WHERE TYPEOF = :ATYPEOF");
    query->ParamByName("ATYPEOF").SetAsInteger(aTypeOf);
    query->Open();
    // Read before the query is closed, since it decides between the UPDATE and the INSERT below.
    const bool found = !query->IsEmpty();
    query->Close();
    std::unique_ptr<TUniQuery> write = CreateUniQueryWithUpdate(aTransaction);
    if (found) {
      write->SQL().SetText("UPDATE TABLES_INDEXES SET LAST_INDEX = :ALAST WHERE TYPEOF = :ATYPEOF");
    } else {
      write->SQL().SetText(
          "INSERT INTO TABLES_INDEXES (ID, TYPEOF, LAST_INDEX) "
          "VALUES (GEN_ID(TABLES_INDEXES_GEN, 1), :ATYPEOF, :ALAST)");
    }
    // Both statements use the same two parameter names, so one binding serves either branch.
    write->ParamByName("ALAST").SetAsInteger(aLastIndex);
    write->ParamByName("ATYPEOF").SetAsInteger(aTypeOf);
    write->ExecSQL();
    CommitUniTransaction(aTransaction);
  } catch (...) {
    // A rollback that fails as well is swallowed, so that no exception leaves this function.
    try {
      if (IsUniTransactionActive(aTransaction)) RollbackUniTransaction(aTransaction);
    } catch (...) {
    }
  }
}

// The highest REC_VERSION wins, not the row added last: 4, 9 and 7 give 9. Errors reach the
// caller.
int GetCurrentVersion(TUniTransaction* aTransaction) {
  std::unique_ptr<TUniQuery> query = CreateUniQuery(aTransaction);
  query->SQL().SetText("SELECT FIRST 1 SL.* FROM SYNCHRONIZE_LOG SL ORDER BY SL.REC_VERSION DESC");
  query->Open();
  if (query->IsEmpty()) return 0;
  return query->FieldByName("REC_VERSION").AsInteger();
}

}  // namespace bovaris
