/*
 * Turns typed arguments into the JSON parameter text the call layer expects: an address, the
 * routine's own members and the token. The free routines first learn a farm's port from the
 * infrastructure service, put it into the endpoint template and then call the farm's server at
 * that address. The helpers keep one server address and one token, set by Setup and used both by
 * the database connection and by the XData calls, so Setup comes before connecting or running SQL.
 * Rows are read through the connection, while SQL commands and record updates go through the XData
 * contract.
 */
#include "desktop/cloud_sync/client/remotedb_functions.h"

#include <fstream>
#include <iterator>

#include "core/database/native_sql.h"
#include "core/logging/log.h"
#include "core/remote_db/remote_http.h"
#include "core/text/core_functions.h"
#include "core/text/json_keys.h"
#include "desktop/cloud_sync/client/api_data_info.h"

namespace bovaris {

namespace {

// Numbers that stand for JSON member names in the ...ByKey functions; a changed number reads or
// writes a different member.
constexpr std::uint16_t kKeyURI = 1;
constexpr std::uint16_t kKeyUSERNAME = 3;
constexpr std::uint16_t kKeyPASSWORD = 4;
constexpr std::uint16_t kKeyFILE_NAME = 8;
constexpr std::uint16_t kKeySQL_STRING = 9;
constexpr std::uint16_t kKeyCOD_CLIENT = 20;
constexpr std::uint16_t kKeyTERMINALID = 21;
constexpr std::uint16_t kKeyCLIENT_PORT = 30;
constexpr std::uint16_t kKeyFIRST_VERSION = 41;
constexpr std::uint16_t kKeyLAST_VERSION = 42;
constexpr std::uint16_t kKeyNEW_VERSION = 43;
constexpr std::uint16_t kKeySIGNAL_TYPEOF = 45;

// The parameter text of a synchronisation-contract routine: the starting
// text with the farm's XData address, the routine's own member and the token.
std::string SyncParams(int aClientPort, const TNorvaAdminJWT& aToken, const std::string& aStart,
                       std::uint16_t aKey = 0, std::int64_t aValue = 0) {
  // Port 0 is what a TBovarisRemoteDB_Helper holds before its Setup, so a farm not yet looked up
  // stops here instead of giving an address that ends in ":0/xDATA".
  if (aClientPort < 1) throw ENorvaError("Invalid Port");
  // The caller's JSON is the starting text, so a record's own members travel in the same object as
  // the address and the token.
  std::string p = SetSegmentStringByKey(aStart, kKeyURI, HostBovarisSyncronizeRemoteDB_xDATA(aClientPort));
  // Key 0 means the routine has no member of its own. The test is on the key and not on the value,
  // so a value of 0, such as signal type 0, is still sent.
  if (aKey) p = SetSegmentIntegerByKey(p, aKey, aValue);
  return SetAUTH_JWT_TOKEN(p, aToken);
}

// Takes the address from the database object, so a translated failure names the server that was
// being called. The RemoteDB kind selects the wording used for database requests.
TCloudClientRef RemoteClient(const TRemoteDBDatabase& db) {
  return TCloudClientRef{TCloudClientRef::RemoteDB, db.ServerAddress()};
}

}  // namespace

// ------------------------------------------------------------ free routines

std::string RequestBovarisRemoteInfo(const std::string& aCOD_CLIENT, const TNorvaAdminJWT& aNORVA_TOKEN) {
  // Asked of the central service and not of the farm, because the farm's address cannot be built
  // until this reply has given its port.
  std::string p = SetSegmentStringByKey("", kKeyURI, TNorva_xData_ApiDataInfo::GetInstance().fAPI_INFRASTRUCTURA_NORVA_SOFT);
  p = SetSegmentStringByKey(p, kKeyCOD_CLIENT, aCOD_CLIENT);
  p = SetAUTH_JWT_TOKEN(p, aNORVA_TOKEN);
  return TNorva_xDATA_Functions::infrastructuraGetBovarisRemoteInfo(p);
}

int GetClientPortFromServer(const std::string& aCOD_CLIENT, const TNorvaAdminJWT& aNORVA_TOKEN) {
  // Nothing is cached: each call makes a full request and picks the port out of the reply.
  return static_cast<int>(GetSegmentIntegerByKey(RequestBovarisRemoteInfo(aCOD_CLIENT, aNORVA_TOKEN), kKeyCLIENT_PORT, true));
}

std::string GetRemoteDBUrlByClientPort(int aClientPort) {
  const std::string& tmpl = TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB;
  static const std::string kPlaceholder = "<CLIENT_PORT>";
  // The search runs on an upper-case copy and the pieces are copied from the original, so the rest
  // of the address keeps its letter case. This needs UpperCase to keep every byte position.
  const std::string upper = UpperCase(tmpl);
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = upper.find(kPlaceholder, pos);
    if (at == std::string::npos) break;
    out.append(tmpl, pos, at - pos);
    out += std::to_string(aClientPort);
    pos = at + kPlaceholder.size();
  }
  // Copies what follows the last placeholder; a template without one comes back unchanged.
  out.append(tmpl, pos, std::string::npos);
  return out;
}

std::string AppendxDATA_Path(const std::string& aUri) { return aUri + "/xDATA"; }

std::string HostBovarisSyncronizeRemoteDB_xDATA(int aClientPort) {
  const std::string result = AppendxDATA_Path(GetRemoteDBUrlByClientPort(aClientPort));
  // The address can be asked for before logging is set up; the line is then skipped.
  if (TLOG::GetInstance().IsInitialized())
    TLOG::GetInstance().WriteDebugInfoLog(FormatMsg("HostBovarisSyncronizeRemoteDB_xDATA:%s", {result}));
  return result;
}

bool UploadDatabaseBovarisToServer(const std::string& aTERMINALID, const TNorvaAdminJWT& aNORVA_TOKEN,
                                   const std::string& aFileName) {
  std::string p = SetSegmentStringByKey("", kKeyURI, TNorva_xData_ApiDataInfo::GetInstance().fAPI_INFRASTRUCTURA_NORVA_SOFT);
  p = SetSegmentStringByKey(p, kKeyTERMINALID, aTERMINALID);
  // Binary mode keeps the database's bytes as they are on disk.
  std::ifstream in(aFileName, std::ios::binary);
  // Raised before anything is sent.
  if (!in) throw ENorvaError("Cannot open file " + aFileName);
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration. The whole file is held in memory.
  const TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The member carries the file's content, not its name. JSON cannot hold raw bytes, so each 3
  // bytes become 4 characters and the text is about a third larger than the file.
  p = SetSegmentStringByKey(p, kKeyFILE_NAME, StreamToBase64(bytes));
  p = SetAUTH_JWT_TOKEN(p, aNORVA_TOKEN);
  return TNorva_xDATA_Functions::infrastructuraUploadDatabaseBovaris(p);
}

std::string SyncGetMinimumVersionAllowed(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN) {
  return TNorva_xDATA_Functions::bsGetMobileMinimumVersionAllowed(SyncParams(aClientPort, aNORVA_TOKEN, ""));
}

bool SyncIsSomethingDirtyOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN) {
  return TNorva_xDATA_Functions::bsIsSomethingDirtyOnServer(SyncParams(aClientPort, aNORVA_TOKEN, ""));
}

int SyncCreateNewPagedVersionOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, int& aFirstVersion) {
  const std::string reply =
      TNorva_xDATA_Functions::bsCreateNewPagedVersionOnServer(SyncParams(aClientPort, aNORVA_TOKEN, ""));
  // Both ends of the version range come from one reply. The caller's aFirstVersion is assigned
  // only after the last version has been read, so a failure there leaves it as it was.
  const int last = static_cast<int>(GetSegmentIntegerByKey(reply, kKeyLAST_VERSION, true));
  aFirstVersion = static_cast<int>(GetSegmentIntegerByKey(reply, kKeyFIRST_VERSION, true));
  return last;
}

void SyncCreateOnlyNewIndexOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, int aNewVersion) {
  TNorva_xDATA_Functions::bsCreateOnlyNewIndexOnServer(
      SyncParams(aClientPort, aNORVA_TOKEN, "", kKeyNEW_VERSION, aNewVersion));
}

int SyncGetCurrentVersionFromServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN) {
  return TNorva_xDATA_Functions::bsGetCurrentVersionFromServer(SyncParams(aClientPort, aNORVA_TOKEN, ""));
}

std::string SyncGetCheckSumFromServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN) {
  return TNorva_xDATA_Functions::bsGetCheckSumFromServer(SyncParams(aClientPort, aNORVA_TOKEN, ""));
}

void SyncInsertUpdateData(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, const std::string& aRecordJSON,
                          std::string& aReply) {
  // Hands the reply back as it came; the caller has to look at its result, unlike InsertUpdateData
  // below, which checks it.
  aReply = TNorva_xDATA_Functions::bsInsertUpdateData(SyncParams(aClientPort, aNORVA_TOKEN, aRecordJSON));
}

void SyncAddSynchronizeSignal(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, const std::string& aJSON,
                              std::uint8_t aSignalTypeOf) {
  TNorva_xDATA_Functions::bsAddSynchronizeSignal(
      SyncParams(aClientPort, aNORVA_TOKEN, aJSON, kKeySIGNAL_TYPEOF, aSignalTypeOf));
}

void MarkRecordDirtyOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN, const std::string& aJSON) {
  TNorva_xDATA_Functions::bsMarkRecordDirty(SyncParams(aClientPort, aNORVA_TOKEN, aJSON));
}

std::string CreateInventarMaterialSeminalOnServer(int aClientPort, const TNorvaAdminJWT& aNORVA_TOKEN,
                                                  const std::string& aJSON, std::string& aReply) {
  // The same text goes out twice, through aReply and as the return value.
  aReply = TNorva_xDATA_Functions::bsCreateInventarMaterialSeminal(SyncParams(aClientPort, aNORVA_TOKEN, aJSON));
  return aReply;
}

void GetNorvaAdminTokenByOperatorAutorizat(const std::string& aCOD_CLIENT, const std::string& aUserName,
                                           const std::string& aPassword, TNorvaAdminJWT& aToken) {
  // This call obtains a token, so its text carries the user name and password and no token.
  std::string p = SetSegmentStringByKey("", kKeyURI, TNorva_xData_ApiDataInfo::GetInstance().fAPI_AUTH_NORVA_SOFT);
  p = SetSegmentStringByKey(p, kKeyCOD_CLIENT, aCOD_CLIENT);
  p = SetSegmentStringByKey(p, kKeyUSERNAME, aUserName);
  p = SetSegmentStringByKey(p, kKeyPASSWORD, aPassword);
  // Assigned only when the call returns; after an exception the caller still has its earlier
  // token.
  aToken = TNorva_xDATA_Functions::authorizationGetNorvaAdminTokenByOperatorAutorizatUserName(p);
}

// ------------------------------------------------------------ TRemoteDB_Helper

TRemoteDB_Helper::TRemoteDB_Helper()
    : remoteDATABASE(std::make_unique<TRemoteDBDatabase>()), remoteDATASET(CreateXDatasetAutoApply(remoteDATABASE.get())) {
  // The limits are copied from the settings at construction, so a later change of the certificate
  // file or the timeout does not reach this helper's connection.
  TRemoteRequestLimits limits;
  limits.caFile = TNorva_xData_ApiDataInfo::GetInstance().fCA_FILE;
  limits.callTimeoutSec = TNorva_xData_ApiDataInfo::GetInstance().fCALL_TIMEOUT;
  remoteDATABASE->SetLimits(limits);
}

TRemoteDB_Helper::~TRemoteDB_Helper() {
  // The dataset was created on a raw pointer to the database, so it must go first.
  remoteDATASET.reset();
  remoteDATABASE.reset();
}

void TRemoteDB_Helper::Setup(const std::string& aServerUri, const TNorvaAdminJWT& aNORVA_TOKEN) {
  // Only stores the values. An open connection keeps its old address and token until
  // ConnectToRemoteDatabase, while ExecSQL uses the new ones at once.
  fSERVER_URI = aServerUri;
  fNORVA_TOKEN = aNORVA_TOKEN;
}

void TRemoteDB_Helper::ConnectToRemoteDatabase() {
  // Any earlier connection is dropped first, so the address and token are changed only while
  // disconnected.
  remoteDATABASE->Disconnect();
  remoteDATABASE->SetServerAddress(fSERVER_URI);
  // The database is opened with the operator's token, never without credentials.
  remoteDATABASE->SetToken(fNORVA_TOKEN);
  try {
    remoteDATABASE->Connect();
  } catch (const std::exception& e) {
    TNorva_xDATA_Functions::RaiseServerException(RemoteClient(*remoteDATABASE), e);
  }
}

void TRemoteDB_Helper::DisconnectFromRemoteDatabase() {
  // The rows are closed while their connection still exists.
  remoteDATASET->Close();
  remoteDATABASE->Disconnect();
}

bool TRemoteDB_Helper::OpenDataset() {
  try {
    remoteDATASET->Open();
  } catch (const std::exception& e) {
    // The return below counts on this call throwing; IsEmpty is meant for a dataset that did open.
    TNorva_xDATA_Functions::RaiseServerException(RemoteClient(*remoteDATABASE), e);
  }
  // A statement that finds no row is no error: the dataset is open and the result is false.
  return !remoteDATASET->IsEmpty();
}

bool TRemoteDB_Helper::GetRecordFromServerBySQL(const std::string& aSQL) {
  // The previous rows are closed before the statement text is replaced.
  remoteDATASET->Close();
  remoteDATASET->SQL().SetText(aSQL);
  return OpenDataset();
}

void TRemoteDB_Helper::ExecSQL(const std::string& aSQL) {
  // Without this check an empty address would become the bare path "/xDATA".
  if (fSERVER_URI.empty()) throw ENorvaError("Invalid URI");
  if (aSQL.empty()) throw ENorvaError("Empty SQL");
  // Goes through the XData contract, so it needs Setup but no open database connection.
  std::string p = SetSegmentStringByKey("", kKeyURI, SERVER_URI_xDATA());
  p = SetSegmentStringByKey(p, kKeySQL_STRING, aSQL);
  p = SetAUTH_JWT_TOKEN(p, fNORVA_TOKEN);
  TNorva_xDATA_Functions::remoteCoreExecSQL(p);
}

// ------------------------------------------------------ TBovarisRemoteDB_Helper

void TBovarisRemoteDB_Helper::Setup(const TTerminalInfo& aTerminalInfo, const TNorvaAdminJWT& aNORVA_TOKEN) {
  fTerminalInfo = aTerminalInfo;
  fNORVA_TOKEN = aNORVA_TOKEN;
  // The port is asked for first because the address is built from it.
  fClientPORT = GetClientPortFromServer(fTerminalInfo.COD_CLIENT, aNORVA_TOKEN);
  fSERVER_URI = GetRemoteDBUrlByClientPort(fClientPORT);
}

bool TBovarisRemoteDB_Helper::GetRecordFromServerBySQL_IDGLOBAL(const std::string& aSQL,
                                                                 const std::string& aIDGlobal) {
  remoteDATASET->Close();
  remoteDATASET->SQL().SetText(aSQL);
  // The statement must contain the parameter :AIDGLOBAL. The identifier is bound as a value and
  // never becomes part of the SQL text.
  remoteDATASET->ParamByName("AIDGLOBAL").SetAsString(aIDGlobal);
  return OpenDataset();
}

bool TBovarisRemoteDB_Helper::GetRecordFromServerByTABLE_IDGLOBAL(const std::string& aTableName,
                                                                   const std::string& aIDGlobal) {
  // A table name cannot be bound as a parameter and has to be written into the statement, so only
  // a plain identifier is let through.
  if (!IsSqlIdentifier(aTableName)) throw ENorvaError("Invalid table name " + aTableName);
  return GetRecordFromServerBySQL_IDGLOBAL(
      FormatMsg("SELECT * FROM %S WHERE IDGLOBAL = :AIDGLOBAL", {aTableName}), aIDGlobal);
}

bool TBovarisRemoteDB_Helper::InsertUpdateData(const std::string& aJSON_PARAMS) {
  std::string p = SetSegmentStringByKey(aJSON_PARAMS, kKeyURI, SERVER_URI_xDATA());
  p = SetAUTH_JWT_TOKEN(p, fNORVA_TOKEN);
  // True only for a RESULT of 1; a reply without RESULT raises an error instead of giving false.
  return TNorva_xDATA_Functions::IsJSONResultOk(TNorva_xDATA_Functions::bsInsertUpdateData(p));
}

}  // namespace bovaris
