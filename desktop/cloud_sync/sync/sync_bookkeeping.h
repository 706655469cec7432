// The synchronisation state kept in the local database (Firebird or SQLite):
// the version reached (SYNCHRONIZE_LOG), the per-table receive watermarks
// (TABLES_INDEXES), dirty rows, global keys, marking rows received or sent,
// the catalogue of user tables and columns, and the re-initialisation that
// makes the next run rebuild the local state from the server.
//
// The transaction is a TUniTransaction or a TIB_Transaction of the local
// database. Reads run on it. AddSynchronizeLog, MarkRecordSent and
// SetTableLastIndex write in a new transaction of the same connection,
// committed, or rolled back and the error raised again. The
// re-initialisation routines work inside the caller's transaction.
#pragma once

#include <string>

#include "desktop/cloud_sync/sync/sync_record.h"

namespace bovaris {

class TNorvaBaseClass;
class TUniversalQuery;

int GetLocalSyncVersion(TNorvaBaseClass* aTransaction);
void AddSynchronizeLog(TNorvaBaseClass* aTransaction, int aVersion, int aTypeOf);
bool IsTableDirty(TNorvaBaseClass* aTransaction, const std::string& aTableName);
bool IsOptionsDirty(TNorvaBaseClass* aTransaction);
// Options, then the probed tables in their order; OA_PROPRIETARI,
// TAURI_ASOCIATI and ANIMALE_AFECTIUNI_TODO are not probed.
bool IsSomethingDirty(TNorvaBaseClass* aTransaction);
// -1 when no row has the key.
int GetLocalIDByIDGLOBAL(TNorvaBaseClass* aTransaction, const std::string& aTableName,
                         const std::string& aIDGLOBAL);
// "" when no row has the ID.
std::string GetIDGLOBALByID(TNorvaBaseClass* aTransaction, const std::string& aTableName, int aID);
// Reopens aQuery on the server row's key (OPTIONTAG, IDGLOBAL or ID; any
// other column keeps the current row), then ISDIRTY = 0 in an update of its own.
void MarkRecordClean(TUniversalQuery& aQuery, const TSyncFieldSource& aServer, const std::string& aSyncColumn);
// REC_VERSION = aVersion, then ISDIRTY = 0. A missing row raises
// "Inregistrarea din tabela %S cu ID=%D nu a putut fi localizata.".
void MarkRecordSent(TNorvaBaseClass* aTransaction, int aCode, int aID, int aVersion);
int GetTableLastIndex(TNorvaBaseClass* aTransaction, int aCode);
void SetTableLastIndex(TNorvaBaseClass* aTransaction, int aCode, int aValue);
// Closes aQuery and sets it to the code's table by its row key, AFIELD_SYNC = aValue.
void OpenBySyncColumn(TUniversalQuery& aQuery, int aCode, const std::string& aValue);

std::string GetSQLiteTableListSQL(const std::string& aAlias);
std::string GetFirebirdTableListSQL(const std::string& aAlias);
// Firebird compares upper-cased names; SQLite the exact name.
bool IsColumnExists(TNorvaBaseClass* aTransaction, const std::string& aTable, const std::string& aColumn);

void DeleteSynchronizeLogAndTablesIndexes(TNorvaBaseClass* aTransaction);
void DeleteSynchronizeLogging(TNorvaBaseClass* aTransaction);
void ResetRecVersionOnAllTables(TNorvaBaseClass* aTransaction);
void SetIsDirtyOnAllTables(TNorvaBaseClass* aTransaction);
// The four above in order: afterwards the local version is 0, no watermark
// is left and every row has REC_VERSION = 0 and ISDIRTY = 1.
void MarkDatabaseForReinitialization(TNorvaBaseClass* aTransaction);

}  // namespace bovaris
