// The farm server's checksum tree: the same filling as the workstation's, on
// a connection of its own to the server's database file.
#include "core/database/database_connection.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/firebird_db_conn.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"

namespace bovaris::testing {

// Takes the same lock that ChecksumTreeJSON keeps for its whole run, so a new choice waits for a
// running fill and the codes and source change together.
void TFarmTestServer::SetChecksumTables(std::vector<int> aCodes, TChecksumTableSource aSource) {
  std::lock_guard lock(fChecksumMutex);
  fChecksumCodes = std::move(aCodes);
  fChecksumSource = std::move(aSource);
}

// Opens a connection for this call alone and closes it before returning; fChecksumMutex lets one
// fill run at a time.
std::string TFarmTestServer::ChecksumTreeJSON() {
  std::lock_guard lock(fChecksumMutex);
  TDatabaseConnection c;
  c.SetDB_TYPEOF(TDB_TYPEOF::dbFIREBIRD);
  c.SetDB_DATABASE(fDatabaseFile);
  c.SetDB_USER("SYSDBA");
  c.SetDB_PASS(GetDefaultDatabaseAdminPassword());
  std::unique_ptr<TUniConnection> connection = CreateUniConnection();
  SetupUniDacConnection(connection.get(), c.JSON_INFO());
  connection->Connect();
  std::string json;
  {
    // The inner block ends the transaction object's life before the connection it was created on
    // is disconnected.
    std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(connection.get());
    StartUniTransaction(transaction.get(), true);
    TBS_ChecksumDatabase tree;
    tree.FillChecksum(transaction.get(), fChecksumCodes, fChecksumSource);
    json = tree.GetObjectAsNeonJSON();
    // The tree is already serialised into json, so the transaction can end without storing
    // anything.
    RollbackUniTransaction(transaction.get());
  }
  connection->Disconnect();
  return json;
}

}  // namespace bovaris::testing
