// The components of the main data module: the Firebird connection of the
// windows (dbSource) with its named transactions and shared queries, the
// second connection for the universal query layer (dbSource_UNI) and the two
// operation logs. The operation areas (lookups, deletes, events, ...) are
// handed this object when they are made; none of them reaches for dmMain.
#pragma once

#include <memory>

#include "desktop/herd_data/lookups/herd_records.h"

namespace bovaris {

class TIB_Connection;
class TIB_Transaction;
class TIB_Query;
class TUniConnection;
class TUniTransaction;
class TSyncronizeLogSQLITE;
class TDmStatementCache;

class TdmComponents {
 public:
  TdmComponents();
  ~TdmComponents();
  TdmComponents(const TdmComponents&) = delete;
  TdmComponents& operator=(const TdmComponents&) = delete;

  TIB_Connection& dbSource() { return *fdbSource; }
  TIB_Transaction& ibtrDelete() { return *fibtrDelete; }
  TIB_Transaction& ibtrRead() { return *fibtrRead; }
  TIB_Transaction& ibtrDateTime() { return *fibtrDateTime; }
  TIB_Transaction& ibtrUpdate() { return *fibtrUpdate; }
  TIB_Transaction& ibtrInsert() { return *fibtrInsert; }
  TIB_Transaction& ibtrInsertJudet() { return *fibtrInsertJudet; }
  TIB_Transaction& ibtrUpdateLactatii() { return *fibtrUpdateLactatii; }
  TIB_Transaction& ibtrInsertLotAnimal() { return *fibtrInsertLotAnimal; }
  TIB_Transaction& ibtrReadUserOptions() { return *fibtrReadUserOptions; }
  TIB_Transaction& ibtrUserOptions() { return *fibtrUserOptions; }

  TIB_Query& qWork() { return *fqWork; }
  TIB_Query& qGetProjectPageID() { return *fqGetProjectPageID; }
  TIB_Query& qGetDateTime() { return *fqGetDateTime; }
  TIB_Query& qCategorii() { return *fqCategorii; }
  TIB_Query& qGetUserRights() { return *fqGetUserRights; }
  TIB_Query& qGetGrupari() { return *fqGetGrupari; }
  TIB_Query& qGetSumarRecords() { return *fqGetSumarRecords; }
  TIB_Query& qGetOperatoriAutorizati() { return *fqGetOperatoriAutorizati; }
  TIB_Query& qFillOperatori() { return *fqFillOperatori; }
  TIB_Query& qOperatoriActivi() { return *fqOperatoriActivi; }
  TIB_Query& qFillCodReteaOptiuni() { return *fqFillCodReteaOptiuni; }
  TIB_Query& qInventarMS() { return *fqInventarMS; }
  TIB_Query& qOperatiiLotAnimale() { return *fqOperatiiLotAnimale; }
  TIB_Query& qDeleteOperatiiLot() { return *fqDeleteOperatiiLot; }
  TIB_Query& qReadUserOptions() { return *fqReadUserOptions; }
  TIB_Query& qUpdateUserOptions() { return *fqUpdateUserOptions; }
  TIB_Query& qGetCS_STATUS() { return *fqGetCS_STATUS; }

  TUniConnection& dbSource_UNI() { return *fdbSource_UNI; }
  TUniTransaction& trRead() { return *ftrRead; }
  TUniTransaction& trWrite() { return *ftrWrite; }

  TSyncronizeLogSQLITE& logTerminalID() { return *flogTerminalID; }
  TSyncronizeLogSQLITE& logInternalOperations() { return *flogInternalOperations; }

  // Statements of the operation areas kept prepared on dbSource.
  TDmStatementCache& Statements() { return *fStatements; }

  // Data-state colours (the IB Objects session properties ibspMain).
  TDataStateColours ibspMain;

 private:
  std::unique_ptr<TIB_Connection> fdbSource;
  std::unique_ptr<TIB_Transaction> fibtrDelete, fibtrRead, fibtrDateTime, fibtrUpdate, fibtrInsert,
      fibtrInsertJudet, fibtrUpdateLactatii, fibtrInsertLotAnimal, fibtrReadUserOptions, fibtrUserOptions;
  std::unique_ptr<TIB_Query> fqWork, fqGetProjectPageID, fqGetDateTime, fqCategorii, fqGetUserRights,
      fqGetGrupari, fqGetSumarRecords, fqGetOperatoriAutorizati, fqFillOperatori, fqOperatoriActivi,
      fqFillCodReteaOptiuni, fqInventarMS, fqOperatiiLotAnimale, fqDeleteOperatiiLot, fqReadUserOptions,
      fqUpdateUserOptions, fqGetCS_STATUS;
  std::unique_ptr<TUniConnection> fdbSource_UNI;
  std::unique_ptr<TUniTransaction> ftrRead, ftrWrite;
  std::unique_ptr<TSyncronizeLogSQLITE> flogTerminalID, flogInternalOperations;
  std::unique_ptr<TDmStatementCache> fStatements;
};

// The data module's UniDAC read transaction (trRead), for the universal query
// layer, the synchronisation engine and the management windows.
extern TUniTransaction* UniReadTransaction;

}  // namespace bovaris
