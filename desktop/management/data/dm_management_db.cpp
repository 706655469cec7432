/*
 * Obtains the operator token, the client port and the server address in that order, hands them to
 * the database connection and to fCalls, and repeats a server call once when its token is refused.
 * fToken is the state they share: an empty one means it has to be fetched, and renewal starts by
 * emptying it. The forwarding methods add only that retry; their arguments and results pass
 * through unchanged. Setup has to succeed before ConnectBovarisRemoteDB will open anything.
 */
#include "desktop/management/data/dm_management_db.h"

#include "core/logging/log.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/client/xdata_functions.h"

namespace bovaris {

TdmManagementDB::TdmManagementDB() {
  fIsSetupInit = false;
  rDB_Main.Disconnect();
}

// The request fills fToken through its last argument. A token that is already there is returned
// without a request, so a caller wanting a new one must clear fToken first, as RenewToken does.
TNorvaAdminJWT TdmManagementDB::GetAdminToken() {
  if (fToken.empty())
    GetNorvaAdminTokenByOperatorAutorizat(fTerminalInfo.COD_CLIENT, fTerminalInfo.OA_USERNAME,
                                          fTerminalInfo.OA_PASSWORD, fToken);
  return fToken;
}

void TdmManagementDB::Setup(const TTerminalInfo& aTerminalInfo, bool aForce) {
  // An unforced second call stops here even when it brings other terminal info; changing the farm
  // or the operator needs aForce.
  if (fIsSetupInit && !aForce) return;
  // Lowered first and raised on the last line, so an exception in between leaves the object not
  // set up and ConnectBovarisRemoteDB refuses to run.
  fIsSetupInit = false;
  fTerminalInfo = aTerminalInfo;
  fToken.clear();
  // The order matters: the port request needs the token, and the address is derived from the port.
  const TNorvaAdminJWT token = GetAdminToken();
  fClientPORT = GetClientPortFromServer(fTerminalInfo.COD_CLIENT, token);
  fSERVER_URI = GetRemoteDBUrlByClientPort(fClientPORT);
  rDB_Main.SetServerAddress(fSERVER_URI);
  rDB_Main.SetToken(token);
  // The callback captures this, which fits a class whose copying is deleted. It renews through
  // RenewToken, so a renewal begun by the database connection reaches fCalls as well.
  rDB_Main.SetTokenRenewal([this] {
    fToken.clear();
    RenewToken();
    return fToken;
  });
  fCalls.Setup(SERVER_URI_xDATA(), token);
  fIsSetupInit = true;
}

// Both users of the token are updated together; if only one were, the other would carry on with
// the refused token. Port and address stay as Setup found them.
void TdmManagementDB::RenewToken() {
  fToken.clear();
  const TNorvaAdminJWT token = GetAdminToken();
  rDB_Main.SetToken(token);
  fCalls.Setup(SERVER_URI_xDATA(), token);
}

void TdmManagementDB::ConnectBovarisRemoteDB(bool forceDisconect) {
  if (!fIsSetupInit) RaiseError("Eroare Tehnica!\r\nConexiunea nu a fost initializata corect.");
  if (rDB_Main.Connected() && !forceDisconect) return;
  try {
    rDB_Main.Disconnect();
    rDB_Main.Connect();
  } catch (const std::exception& e) {
    TLOG::GetInstance().WriteErrorLog(e.what());
    TNorva_xDATA_Functions::RaiseServerException(TCloudClientRef{TCloudClientRef::RemoteDB, fSERVER_URI}, e);
  }
}

// Only ENorvaUnauthorized leads to a retry; other exceptions pass straight through. The second
// call stands outside the try block, so a second refusal reaches the caller instead of looping.
// The callable may run twice and must not use up what it captured. Its return type may be void.
template <class F>
auto TdmManagementDB::Renewing(F&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const ENorvaUnauthorized&) {
    RenewToken();
    return call();
  }
}

// The name serves both the method here and the one called on fCalls, so the two must match and
// take document and user in that order.
#define BOVARIS_MG_DOC(name)                                            \
  bool TdmManagementDB::name(int aIDDOCUMENT, int aIDUSER) {            \
    return Renewing([&] { return fCalls.name(aIDDOCUMENT, aIDUSER); }); \
  }
BOVARIS_MG_DOC(CloseDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_MG_DOC(ReopenDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_MG_DOC(DeleteDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_MG_DOC(CloseDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_MG_DOC(ReopenDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_MG_DOC(DeleteDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_MG_DOC(CloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
BOVARIS_MG_DOC(ReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
BOVARIS_MG_DOC(DeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
#undef BOVARIS_MG_DOC

int TdmManagementDB::InsertProductAndProductSupplier_OnServer(int aIDADII, int aPRODUCT_TYPEOF, int aIDUSER) {
  return Renewing(
      [&] { return fCalls.InsertProductAndProductSupplier_OnServer(aIDADII, aPRODUCT_TYPEOF, aIDUSER); });
}

void TdmManagementDB::AssociateProductWithProductSupplier_OnServer(int aIDADII, int aIDPRODUCT, int aIDUSER) {
  Renewing([&] { fCalls.AssociateProductWithProductSupplier_OnServer(aIDADII, aIDPRODUCT, aIDUSER); });
}

int TdmManagementDB::AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(
    int aIDDOCUMENT_TYPEOF, TDateTime aDOC_DATE, const std::string& aEXT_DOC_NUMBER,
    const std::string& aOTHER_INFO, int aIDUSER, const std::string& aITEMS_JSON, int aID_DOCUMENT_SOURCE,
    bool aIS_CLOSE_DOCUMENT) {
  return Renewing([&] {
    return fCalls.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(
        aIDDOCUMENT_TYPEOF, aDOC_DATE, aEXT_DOC_NUMBER, aOTHER_INFO, aIDUSER, aITEMS_JSON,
        aID_DOCUMENT_SOURCE, aIS_CLOSE_DOCUMENT);
  });
}

// aIDUSER comes before aQTY here but last in AddDocumentProductieLapte_OnServer. Since int and
// double convert into each other, swapped arguments would still compile.
int TdmManagementDB::AddDocumentConsumLapte_OnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDPRODUCT, int aIDUSER,
                                                     double aQTY, TDateTime aDOC_DATE) {
  return Renewing(
      [&] { return fCalls.AddDocumentConsumLapte_OnServer(aTypeOf, aIDPRODUCT, aIDUSER, aQTY, aDOC_DATE); });
}

int TdmManagementDB::AddDocumentProductieLapte_OnServer(TDateTime aDOC_DATE, int aIDPRODUCT, double aQTY,
                                                        double aACQ_PRICE_NO_VAT, int aIDUSER) {
  return Renewing([&] {
    return fCalls.AddDocumentProductieLapte_OnServer(aDOC_DATE, aIDPRODUCT, aQTY, aACQ_PRICE_NO_VAT, aIDUSER);
  });
}

int TdmManagementDB::AddScanCodeList_OnServer(const std::string& aNAME) {
  return Renewing([&] { return fCalls.AddScanCodeList_OnServer(aNAME); });
}
bool TdmManagementDB::DeleteScanCodeList_OnServer(int aIDLISTA) {
  return Renewing([&] { return fCalls.DeleteScanCodeList_OnServer(aIDLISTA); });
}
int TdmManagementDB::AddScanCodeListItem_OnServer(int aIDLISTA, const std::string& aSCAN_CODE,
                                                  bool& isAlready) {
  // isAlready is captured by reference, so a repeated call works on the caller's own variable.
  return Renewing([&] { return fCalls.AddScanCodeListItem_OnServer(aIDLISTA, aSCAN_CODE, isAlready); });
}
bool TdmManagementDB::DeleteScanCodeListItem_OnServer(int aIDITEM) {
  return Renewing([&] { return fCalls.DeleteScanCodeListItem_OnServer(aIDITEM); });
}
std::string TdmManagementDB::GetFileFromDiskFromServer(const std::string& aSERVER_FILE_NAME,
                                                       bool isOverride) {
  return Renewing([&] { return fCalls.GetFileFromDiskFromServer(aSERVER_FILE_NAME, isOverride); });
}

bool TdmManagementDB::CloseDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER) {
  return Renewing([&] { return fCalls.CloseDocumentOnServer(aTypeOf, aIDDOCUMENT, aIDUSER); });
}
bool TdmManagementDB::ReopenDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER) {
  return Renewing([&] { return fCalls.ReopenDocumentOnServer(aTypeOf, aIDDOCUMENT, aIDUSER); });
}
bool TdmManagementDB::DeleteDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER) {
  return Renewing([&] { return fCalls.DeleteDocumentOnServer(aTypeOf, aIDDOCUMENT, aIDUSER); });
}

}  // namespace bovaris
