/*
 * Keeps the local side of synchronisation: how far the database has got, which rows still have to
 * be sent and which local row belongs to a global key. A run reads its starting point from the log
 * and the watermarks, marks rows as they are received or sent, then records the new position. SQL
 * that differs between Firebird and SQLite is chosen from the query's driver at the moment of use.
 * Row marking on a caller's query and the reset routines leave the commit to the caller, while the
 * other writes commit by themselves.
 */
#include "desktop/cloud_sync/sync/sync_bookkeeping.h"

#include <functional>
#include <vector>

#include "core/database/universal_functions.h"
#include "core/database/universal_query.h"
#include "core/text/core_functions.h"
#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris {

namespace {

const char* const kCRLF = "\r\n";

// Closes the query before its text is replaced, so a query can be reused while still open.
void SetSQL(TUniversalQuery& aQuery, const std::string& aSQL) {
  aQuery.Close();
  aQuery.SQL().SetText(aSQL);
}

// The first row of a probe: "FIRST 1" after SELECT on Firebird, "LIMIT 1" at the end on SQLite.
std::string FirstRowSQL(TUniversalQuery& aQuery, const std::string& aAfterSelect) {
  if (aQuery.isDriverFirebird()) return "SELECT FIRST 1 " + aAfterSelect;
  if (aQuery.isDriverSQLITE()) return "SELECT " + aAfterSelect + " LIMIT 1";
  return {};
}

// Fetches at most one row, so the cost of a probe does not grow with the number of matches.
bool HasRow(TNorvaBaseClass* aTransaction, const std::string& aAfterSelect) {
  TUniversalQuery q(aTransaction);
  SetSQL(q, FirstRowSQL(q, aAfterSelect));
  q.Open();
  return !q.IsEmpty();
}

// A write in a transaction of its own on the same connection.
void InNewTransaction(TNorvaBaseClass* aTransaction, const std::function<void(TUniversalTransaction&)>& aWork) {
  // The commit is inside the try, so a failed commit is rolled back too. An error from the
  // rollback itself is swallowed so that the caller sees the first error, the one that explains
  // the failure.
  TUniversalTransaction tr(aTransaction);
  tr.StartTransaction(true);
  try {
    aWork(tr);
    tr.CommitTransaction();
  } catch (...) {
    try {
      tr.RollbackTransaction();
    } catch (...) {
    }
    throw;
  }
}

// A table name as a quoted identifier.
std::string Quoted(const std::string& aName) {
  // Embedded quotes are doubled, so a"b becomes "a""b" and stays one identifier.
  std::string out = "\"";
  for (char c : aName) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Collects the whole list before returning, so callers can update the tables without a catalogue
// cursor still being read. Firebird pads catalogue names with blanks, hence the Trim.
std::vector<std::string> UserTables(TNorvaBaseClass* aTransaction) {
  TUniversalQuery q(aTransaction);
  const bool firebird = q.isDriverFirebird();
  SetSQL(q, firebird ? GetFirebirdTableListSQL("TABLE_NAME") : GetSQLiteTableListSQL("TABLE_NAME"));
  q.Open();
  std::vector<std::string> tables;
  for (; !q.Eof(); q.Next()) tables.push_back(Trim(q.FieldByName("TABLE_NAME")->GetAsString()));
  return tables;
}

// The update has no WHERE and touches every row of each user table that has the column; tables
// without it are skipped, since the statement would fail on them.
void UpdateEveryTableWith(TNorvaBaseClass* aTransaction, const std::string& aColumn, const std::string& aSet) {
  for (const auto& table : UserTables(aTransaction)) {
    if (!IsColumnExists(aTransaction, table, aColumn)) continue;
    TUniversalQuery q(aTransaction);
    SetSQL(q, "UPDATE " + Quoted(table) + kCRLF + aSet);
    q.ExecSQL();
  }
}

// Runs directly on the given transaction and does not commit.
void ExecOn(TNorvaBaseClass* aTransaction, const std::string& aSQL) {
  TUniversalQuery q(aTransaction);
  SetSQL(q, aSQL);
  q.ExecSQL();
}

}  // namespace

// The version is the highest one logged, not the one logged last, and an empty log means 0. After
// entries 40, 42 and 41 the result is 42.
int GetLocalSyncVersion(TNorvaBaseClass* aTransaction) {
  TUniversalQuery q(aTransaction);
  SetSQL(q, FirstRowSQL(q, "SL.* FROM SYNCHRONIZE_LOG SL ORDER BY SL.REC_VERSION DESC"));
  q.Open();
  return q.IsEmpty() ? 0 : q.FieldByName("REC_VERSION")->GetAsInteger();
}

// Adds a row and never changes an earlier one, so logging a lower version does not lower what
// GetLocalSyncVersion returns.
void AddSynchronizeLog(TNorvaBaseClass* aTransaction, int aVersion, int aTypeOf) {
  InNewTransaction(aTransaction, [&](TUniversalTransaction& tr) {
    TUniversalQuery q(&tr);
    // Firebird needs an explicit ID drawn from the generator; on SQLite the column is left out of
    // the insert. The column list, the value list and the parameter binding must all follow the
    // same flag.
    const bool firebird = q.isDriverFirebird();
    std::string sql = "INSERT INTO SYNCHRONIZE_LOG (";
    sql += firebird ? "ID, " : "";
    sql += "EVENTDATE, TYPEOF, REC_VERSION, ISREINITIALIZARE) VALUES (";
    sql += firebird ? ":AID, " : "";
    sql += ":AEVENTDATE, :ATYPEOF, :AREC_VERSION, 0)";
    SetSQL(q, sql);
    if (firebird) q.ParamByName("AID")->SetAsInteger(GetObjectGeneratorValue(&tr, "SYNCHRONIZE_LOG_GEN", 1));
    q.ParamByName("AEVENTDATE")->SetAsDateTime(Now());
    q.ParamByName("ATYPEOF")->SetAsInteger(aTypeOf);
    q.ParamByName("AREC_VERSION")->SetAsInteger(aVersion);
    q.ExecSQL();
  });
}

// The name goes into the SQL as it stands, so it must be a plain table name, and the table must
// have an ISDIRTY column.
bool IsTableDirty(TNorvaBaseClass* aTransaction, const std::string& aTableName) {
  return HasRow(aTransaction, "* FROM " + aTableName + " WHERE ISDIRTY = 1");
}

// A dirty option counts only when it is also marked for synchronisation; other dirty options do
// not start a send.
bool IsOptionsDirty(TNorvaBaseClass* aTransaction) {
  return HasRow(aTransaction, "* FROM OPTIONS WHERE ISDIRTY = 1 AND ISSYNC = 1");
}

// Stops at the first dirty table, so a database with nothing to send is the slowest case: every
// listed table is probed. A table added to the list must have an ISDIRTY column, or the probe
// raises.
bool IsSomethingDirty(TNorvaBaseClass* aTransaction) {
  static const char* const kProbed[] = {
      "RASE", "OPERATORI_AUTORIZATI", "OPERATORI_AUTORIZATI_OPTIONS", "JUDETE", "LOCALITATI", "UNITATIMASURA",
      "FURNIZORI", "CLASIFICARE", "PROPRIETARI", "ANIMALE", "TAURI", "LOTURI_HAREM", "MISCARI_HAREM", "CALDURI",
      "AVORTURI", "CANTARIRI", "MONTE", "FATARI", "INTARCARI", "INFOLIBERE", "INTRARI_MATERIALSEMINAL",
      "INVENTAR_MATERIALSEMINAL", "INTRARIITEMS_MATERIALSEMINAL", "IESIRIITEMS_MATERIALSEMINAL",
      "INVENTARITEMS_MATERIALSEMINAL", "CLASIFICAREAFECTIUNI", "CLASIFICAREMEDICAMENTE", "AFECTIUNI",
      "TRATAMENTE", "MEDICAMENTE", "ANIMALE_AFECTIUNI", "ANIMALE_AFECTIUNI_TMED", "INTRARI_MEDICAMENTE",
      "IESIRI_MEDICAMENTE", "INVENTAR_MEDICAMENTE", "INTRARIITEMS_MEDICAMENTE", "IESIRIITEMS_MEDICAMENTE",
      "INVENTARITEMS_MEDICAMENTE", "LACTATIE", "LACTATIEDETAILS", "DELETEDRECORDS"};
  if (IsOptionsDirty(aTransaction)) return true;
  for (const char* table : kProbed)
    if (IsTableDirty(aTransaction, table)) return true;
  return false;
}

// The key is bound as a parameter, while the table name is upper-cased and joined into the text.
// Callers must test for -1 before using the result as an ID.
int GetLocalIDByIDGLOBAL(TNorvaBaseClass* aTransaction, const std::string& aTableName,
                         const std::string& aIDGLOBAL) {
  TUniversalQuery q(aTransaction);
  SetSQL(q, "SELECT * FROM " + UpperCase(aTableName) + " WHERE IDGLOBAL = :AIDGLOBAL");
  q.ParamByName("AIDGLOBAL")->SetAsString(aIDGLOBAL);
  q.Open();
  return q.IsEmpty() ? -1 : q.FieldByName("ID")->GetAsInteger();
}

std::string GetIDGLOBALByID(TNorvaBaseClass* aTransaction, const std::string& aTableName, int aID) {
  TUniversalQuery q(aTransaction);
  SetSQL(q, "SELECT * FROM " + aTableName + " WHERE ID = " + std::to_string(aID));
  q.Open();
  return q.IsEmpty() ? std::string() : q.FieldByName("IDGLOBAL")->GetAsString();
}

// For the three known key columns, aQuery must already hold SQL with the matching parameter
// (AOPTIONTAG, AIDGLOBAL or AID), because only the value is replaced here. The edit runs in the
// query's own transaction and is not committed here.
void MarkRecordClean(TUniversalQuery& aQuery, const TSyncFieldSource& aServer, const std::string& aSyncColumn) {
  if (aSyncColumn == "OPTIONTAG") {
    aQuery.Close();
    aQuery.ParamByName("AOPTIONTAG")->SetAsInteger(aServer("OPTIONTAG").GetAsInteger());
    aQuery.Open();
  } else if (aSyncColumn == "IDGLOBAL") {
    aQuery.Close();
    aQuery.ParamByName("AIDGLOBAL")->SetAsString(aServer("IDGLOBAL").GetAsString());
    aQuery.Open();
  } else if (aSyncColumn == "ID") {
    aQuery.Close();
    aQuery.ParamByName("AID")->SetAsInteger(aServer("ID").GetAsInteger());
    aQuery.Open();
  }
  aQuery.Edit();
  aQuery.FieldByName("ISDIRTY")->SetAsInteger(0);
  aQuery.Post();
}

// The version and the flag are posted separately but share one transaction, so a failure between
// them leaves the row dirty with its old version and it is still found as unsent.
void MarkRecordSent(TNorvaBaseClass* aTransaction, int aCode, int aID, int aVersion) {
  const std::string table = GetTableNameByIndex(aCode);
  InNewTransaction(aTransaction, [&](TUniversalTransaction& tr) {
    TUniversalQuery q(&tr);
    SetSQL(q, "SELECT * FROM " + table + " WHERE ID = " + std::to_string(aID));
    q.Open();
    // Raised inside the work function, so the new transaction is rolled back before the error
    // reaches the caller.
    if (q.IsEmpty())
      RaiseError(FormatMsg("Inregistrarea din tabela %S cu ID=%D nu a putut fi localizata.",
                           {table, std::to_string(aID)}));
    q.Edit();
    q.FieldByName("REC_VERSION")->SetAsInteger(aVersion);
    q.Post();
    q.Edit();
    q.FieldByName("ISDIRTY")->SetAsInteger(0);
    q.Post();
  });
}

// A table without a watermark reads as 0, the same as one whose stored watermark is 0.
int GetTableLastIndex(TNorvaBaseClass* aTransaction, int aCode) {
  TUniversalQuery q(aTransaction);
  SetSQL(q, "SELECT * FROM TABLES_INDEXES WHERE TYPEOF = :ATYPEOF");
  q.ParamByName("ATYPEOF")->SetAsInteger(aCode);
  q.Open();
  return q.IsEmpty() ? 0 : q.FieldByName("LAST_INDEX")->GetAsInteger();
}

// Updates the code's row or inserts it the first time, which keeps one row per code. The value is
// stored without comparing it with the old one, so a caller can also move the watermark back.
void SetTableLastIndex(TNorvaBaseClass* aTransaction, int aCode, int aValue) {
  InNewTransaction(aTransaction, [&](TUniversalTransaction& tr) {
    TUniversalQuery q(&tr);
    SetSQL(q, "SELECT * FROM TABLES_INDEXES WHERE TYPEOF = :ATYPEOF");
    q.ParamByName("ATYPEOF")->SetAsInteger(aCode);
    q.Open();
    if (q.IsEmpty()) {
      q.Insert();
      // Firebird generators work outside transaction control, so a rollback here leaves a gap in
      // the IDs and never hands the same number out twice.
      if (q.isDriverFirebird())
        q.FieldByName("ID")->SetAsInteger(GetObjectGeneratorValue(aTransaction, "TABLES_INDEXES_GEN", 1));
      q.FieldByName("TYPEOF")->SetAsInteger(aCode);
    } else {
      q.Edit();
    }
    q.FieldByName("LAST_INDEX")->SetAsInteger(aValue);
    q.Post();
  });
}

// Only prepares the query: it stays closed with its parameter bound, and the caller opens it. The
// value is bound as text whatever the key column is.
void OpenBySyncColumn(TUniversalQuery& aQuery, int aCode, const std::string& aValue) {
  aQuery.Close();
  aQuery.SQL().SetText("SELECT * FROM " + GetTableNameByIndex(aCode) + " WHERE " +
                       GetTableSyncColumnByIndex(aCode) + " = :AFIELD_SYNC");
  aQuery.ParamByName("AFIELD_SYNC")->SetAsString(aValue);
}

// The name filter leaves out SQLite's internal tables. The alias gives both drivers the same
// result column, so UserTables reads either list the same way.
std::string GetSQLiteTableListSQL(const std::string& aAlias) {
  return "SELECT NAME AS " + aAlias + kCRLF + "FROM SQLITE_MASTER" + kCRLF + "WHERE TYPE = 'table'" + kCRLF +
         "AND NAME NOT LIKE 'sqlite_%'" + kCRLF + "ORDER BY NAME;";
}

// System flag 0 drops the catalogue's own tables and the VIEW_BLR test drops views, leaving tables
// that can be updated.
std::string GetFirebirdTableListSQL(const std::string& aAlias) {
  return "SELECT RDB$RELATION_NAME AS " + aAlias + kCRLF + "FROM RDB$RELATIONS" + kCRLF +
         "WHERE RDB$SYSTEM_FLAG = 0" + kCRLF + "AND RDB$VIEW_BLR IS NULL" + kCRLF + "ORDER BY RDB$RELATION_NAME;";
}

bool IsColumnExists(TNorvaBaseClass* aTransaction, const std::string& aTable, const std::string& aColumn) {
  TUniversalQuery q(aTransaction);
  if (q.isDriverFirebird()) {
    SetSQL(q, std::string("SELECT 1 AS IS_EXIST FROM RDB$RELATION_FIELDS") + kCRLF +
                  "WHERE RDB$FIELD_NAME = :ACOLUMN_NAME" + kCRLF +
                  "AND RDB$RELATION_FIELDS.RDB$RELATION_NAME = :ATABLE_NAME");
    q.ParamByName("ACOLUMN_NAME")->SetAsString(UpperCase(aColumn));
    q.ParamByName("ATABLE_NAME")->SetAsString(UpperCase(aTable));
    q.Open();
    return !q.IsEmpty() && q.FieldByName("IS_EXIST")->GetAsInteger() == 1;
  }
  std::string escaped;
  for (char c : aTable) {
    if (c == '\'') escaped += '\'';
    escaped += c;
  }
  SetSQL(q, "PRAGMA table_info('" + escaped + "')");
  q.Open();
  for (; !q.Eof(); q.Next())
    if (q.FieldByName("name")->GetAsString() == aColumn) return true;
  return false;
}

void DeleteSynchronizeLogAndTablesIndexes(TNorvaBaseClass* aTransaction) {
  ExecOn(aTransaction, "DELETE FROM SYNCHRONIZE_LOG");
  ExecOn(aTransaction, "DELETE FROM TABLES_INDEXES");
}

void DeleteSynchronizeLogging(TNorvaBaseClass* aTransaction) {
  ExecOn(aTransaction, "DELETE FROM SYNCHRONIZE_LOGGING");
}

// Covers each user table that has the column, not just those in the synchronised list.
void ResetRecVersionOnAllTables(TNorvaBaseClass* aTransaction) {
  UpdateEveryTableWith(aTransaction, "REC_VERSION", "SET REC_VERSION = 0");
}

void SetIsDirtyOnAllTables(TNorvaBaseClass* aTransaction) {
  UpdateEveryTableWith(aTransaction, "ISDIRTY", "SET ISDIRTY = 1");
}

// Nothing is committed between the steps, so the caller should commit or roll back all four
// together. A partial result, such as a version of 0 with rows still marked clean, would leave
// local rows out of the next send.
void MarkDatabaseForReinitialization(TNorvaBaseClass* aTransaction) {
  DeleteSynchronizeLogAndTablesIndexes(aTransaction);
  DeleteSynchronizeLogging(aTransaction);
  ResetRecVersionOnAllTables(aTransaction);
  SetIsDirtyOnAllTables(aTransaction);
}

}  // namespace bovaris
