// A farm's own server: its port from the infrastructure service, its
// addresses from the endpoint template, the synchronisation-contract calls,
// the helpers that read single rows of the server's database and run SQL
// there, and the upload of the whole local database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/remote_db/remote_db.h"
#include "desktop/cloud_sync/client/xdata_functions.h"
#include "desktop/herd_data/module/terminal_info.h"

namespace bovaris {

// ---- Free routines -------------------------------------------------------------

std::string RequestBovarisRemoteInfo(const std::string& aCOD_CLIENT, const TNorvaAdminJWT& aNORVA_TOKEN);
int GetClientPortFromServer(const std::string& aCOD_CLIENT, const TNorvaAdminJWT& aNORVA_TOKEN);
// The template with every "<CLIENT_PORT>" (any letter case) replaced by the port.
std::string GetRemoteDBUrlByClientPort(int aClientPort);
std::string HostBovarisSyncronizeRemoteDB_xDATA(int aClientPort);
std::string AppendxDATA_Path(const std::string& aUri);
bool UploadDatabaseBovarisToServer(const std::string& aTERMINALID, const TNorvaAdminJWT& aNORVA_TOKEN,
                                   const std::string& aFileName);

// Synchronisation-contract routines; a port below 1 raises "Invalid Port"
// before any request.
std::string SyncGetMinimumVersionAllowed(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN);
bool SyncIsSomethingDirtyOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN);
int SyncCreateNewPagedVersionOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, int& aFirstVersion);
void SyncCreateOnlyNewIndexOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, int aNewVersion);
int SyncGetCurrentVersionFromServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN);
void SyncInsertUpdateData(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, const std::string& aRecordJSON,
                          std::string& aReply);
void SyncAddSynchronizeSignal(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, const std::string& aJSON,
                              std::uint8_t aSignalTypeOf);
// The reply text of the server's checksum tree.
std::string SyncGetCheckSumFromServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN);
void MarkRecordDirtyOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, const std::string& aJSON);
std::string CreateInventarMaterialSeminalOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN,
                                                  const std::string& aJSON, std::string& aReply);

// The operator token of the installation's authorised operator.
void GetNorvaAdminTokenByOperatorAutorizat(const std::string& aCOD_CLIENT, const std::string& aUserName,
                                           const std::string& aPassword, TNorvaAdminJWT& aToken);

// ---- Helpers -------------------------------------------------------------------

class TRemoteDB_Helper : public TNorvaBaseClass {
 public:
  TRemoteDB_Helper();
  ~TRemoteDB_Helper() override;
  std::string ClassName() const override { return "TRemoteDB_Helper"; }

  void Setup(const std::string& aServerUri, const TNorvaAdminJWT& aNORVA_TOKEN);
  // Connecting sends the helper's token; a failure comes translated.
  void ConnectToRemoteDatabase();
  void DisconnectFromRemoteDatabase();
  // Opens the statement's rows in Dataset(); true when there is one.
  bool GetRecordFromServerBySQL(const std::string& aSQL);
  // One INSERT, UPDATE or DELETE through the remote-SQL contract.
  void ExecSQL(const std::string& aSQL);

  TXDataset& Dataset() { return *remoteDATASET; }
  TRemoteDBDatabase& Database() { return *remoteDATABASE; }
  const std::string& SERVER_URI() const { return fSERVER_URI; }
  std::string SERVER_URI_xDATA() const { return AppendxDATA_Path(fSERVER_URI); }

 protected:
  bool OpenDataset();
  std::string fSERVER_URI;
  TNorvaAdminJWT fNORVA_TOKEN;
  std::unique_ptr<TRemoteDBDatabase> remoteDATABASE;
  std::unique_ptr<TXDataset> remoteDATASET;
};

class TBovarisRemoteDB_Helper : public TRemoteDB_Helper {
 public:
  std::string ClassName() const override { return "TBovarisRemoteDB_Helper"; }
  using TRemoteDB_Helper::Setup;
  // Learns the farm's port for the workstation's client code; does not connect.
  void Setup(const TTerminalInfo& aTerminalInfo, const TNorvaAdminJWT& aNORVA_TOKEN);
  bool GetRecordFromServerBySQL_IDGLOBAL(const std::string& aSQL, const std::string& aIDGlobal);
  // "SELECT * FROM <table> WHERE IDGLOBAL = :AIDGLOBAL"; the table name must
  // be a plain identifier.
  bool GetRecordFromServerByTABLE_IDGLOBAL(const std::string& aTableName, const std::string& aIDGlobal);
  bool InsertUpdateData(const std::string& aJSON_PARAMS);
  int ClientPort() const { return fClientPORT; }

 private:
  TTerminalInfo fTerminalInfo;
  int fClientPORT = 0;
};

}  // namespace bovaris
