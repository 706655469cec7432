// The management module's one connection to the farm's server: the remote
// database (rDB_Main) for reads and plain row writes, and the management
// contract for every change of stock or document state. Set up on first use
// with the workstation's operator token and the farm's port; a token the
// server refuses (401) is renewed once and the call repeated.
#pragma once

#include <string>

#include "core/remote_db/remote_db.h"
#include "desktop/cloud_sync/client/management_calls.h"
#include "desktop/herd_data/module/terminal_info.h"

namespace bovaris {

class TdmManagementDB {
 public:
  // Not set up; rDB_Main disconnected, without an address.
  TdmManagementDB();
  TdmManagementDB(const TdmManagementDB&) = delete;
  TdmManagementDB& operator=(const TdmManagementDB&) = delete;

  TRemoteDBDatabase rDB_Main;
  static constexpr const char* kClientID = "norvaBovaris";

  // Token, port and address; once per run unless forced.
  void Setup(const TTerminalInfo& aTerminalInfo, bool aForce);
  // Raises "Eroare Tehnica!\r\nConexiunea nu a fost initializata corect."
  // before Setup; does nothing when connected and not forced.
  void ConnectBovarisRemoteDB(bool forceDisconect);
  // The cached token, fetched for the workstation's operator when empty.
  TNorvaAdminJWT GetAdminToken();

  bool IsSetupInit() const { return fIsSetupInit; }
  int ClientPORT() const { return fClientPORT; }
  const std::string& SERVER_URI() const { return fSERVER_URI; }
  std::string SERVER_URI_xDATA() const { return fSERVER_URI + "/xDATA"; }

  // The management contract (argument checks before any request).
  bool CloseDocumentMANAGEMENT_INTRARI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool ReopenDocumentMANAGEMENT_INTRARI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool DeleteDocumentMANAGEMENT_INTRARI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool CloseDocumentMANAGEMENT_IESIRI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool ReopenDocumentMANAGEMENT_IESIRI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool DeleteDocumentMANAGEMENT_IESIRI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool CloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool ReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool DeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer(int aIDDOCUMENT, int aIDUSER);
  int InsertProductAndProductSupplier_OnServer(int aIDADII, int aPRODUCT_TYPEOF, int aIDUSER);
  void AssociateProductWithProductSupplier_OnServer(int aIDADII, int aIDPRODUCT, int aIDUSER);
  int AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(int aIDDOCUMENT_TYPEOF, TDateTime aDOC_DATE,
                                                       const std::string& aEXT_DOC_NUMBER,
                                                       const std::string& aOTHER_INFO, int aIDUSER,
                                                       const std::string& aITEMS_JSON,
                                                       int aID_DOCUMENT_SOURCE, bool aIS_CLOSE_DOCUMENT);
  int AddDocumentConsumLapte_OnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDPRODUCT, int aIDUSER, double aQTY,
                                      TDateTime aDOC_DATE);
  int AddDocumentProductieLapte_OnServer(TDateTime aDOC_DATE, int aIDPRODUCT, double aQTY,
                                         double aACQ_PRICE_NO_VAT, int aIDUSER);
  int AddScanCodeList_OnServer(const std::string& aNAME);
  bool DeleteScanCodeList_OnServer(int aIDLISTA);
  int AddScanCodeListItem_OnServer(int aIDLISTA, const std::string& aSCAN_CODE, bool& isAlready);
  bool DeleteScanCodeListItem_OnServer(int aIDITEM);
  std::string GetFileFromDiskFromServer(const std::string& aSERVER_FILE_NAME, bool isOverride);

  // By document kind: 1-4 receipts, 30-34 exits, 80 general costs.
  bool CloseDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER);
  bool ReopenDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER);
  bool DeleteDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER);

 private:
  // The call, and once more with a new token when the server refused the token.
  template <class F>
  auto Renewing(F&& call) -> decltype(call());
  void RenewToken();

  TTerminalInfo fTerminalInfo;
  int fClientPORT = 0;
  std::string fSERVER_URI;
  TNorvaAdminJWT fToken;
  bool fIsSetupInit = false;
  TManagementServerCalls fCalls;
};

}  // namespace bovaris
