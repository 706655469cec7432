// What the management module sends to the management contract of a farm's
// server: argument checks, the parameter texts, the replies read back, the
// server files fetched to the temporary folder and the dispatchers by
// document kind. Headless: the management module's data module holds one.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/types.h"
#include "desktop/cloud_sync/client/xdata_functions.h"

namespace bovaris {

using TDOCUMENT_TYPEOF = std::uint8_t;

// The name of a document kind ("None" for a code outside the table).
std::string GetDocumentTypeName(TDOCUMENT_TYPEOF aTypeOf);

class TManagementServerCalls {
 public:
  // The module's XData address (its server followed by "/xDATA") and token.
  void Setup(const std::string& aXDataUri, const TNorvaAdminJWT& aToken);
  bool IsSetup() const { return !fURI.empty(); }

  bool CloseDocumentMANAGEMENT_INTRARI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool ReopenDocumentMANAGEMENT_INTRARI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool DeleteDocumentMANAGEMENT_INTRARI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool CloseDocumentMANAGEMENT_IESIRI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool ReopenDocumentMANAGEMENT_IESIRI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool DeleteDocumentMANAGEMENT_IESIRI_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool CloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool ReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer(int aIDDOCUMENT, int aIDUSER);
  bool DeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer(int aIDDOCUMENT, int aIDUSER);

  int AddDocumentProductieLapte_OnServer(TDateTime aDOC_DATE, int aIDPRODUCT, double aQTY,
                                         double aACQ_PRICE_NO_VAT, int aIDUSER);
  int AddDocumentConsumLapte_OnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDPRODUCT, int aIDUSER, double aQTY,
                                      TDateTime aDOC_DATE);
  int AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(int aIDDOCUMENT_TYPEOF, TDateTime aDOC_DATE,
                                                       const std::string& aEXT_DOC_NUMBER,
                                                       const std::string& aOTHER_INFO, int aIDUSER,
                                                       const std::string& aITEMS_JSON, int aID_DOCUMENT_SOURCE,
                                                       bool aIS_CLOSE_DOCUMENT);
  int InsertProductAndProductSupplier_OnServer(int aIDADII, int aPRODUCT_TYPEOF, int aIDUSER);
  void AssociateProductWithProductSupplier_OnServer(int aIDADII, int aIDPRODUCT, int aIDUSER);
  int AddScanCodeList_OnServer(const std::string& aNAME);
  bool DeleteScanCodeList_OnServer(int aIDLISTA);
  int AddScanCodeListItem_OnServer(int aIDLISTA, const std::string& aSCAN_CODE, bool& isAlready);
  bool DeleteScanCodeListItem_OnServer(int aIDITEM);

  // Saves the server file, decoded, as <temporary folder>/<its last name
  // component>, replacing a file of that name; the local path, or "" when
  // the name has no usable last component or the file cannot be written.
  std::string GetFileFromDiskFromServer(const std::string& aSERVER_FILE_NAME, bool isOverride);

  bool CloseDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER);
  bool ReopenDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER);
  bool DeleteDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER);

 private:
  enum class TDocOp { Close, Reopen, Delete };
  bool DocumentCall(const char* classMethod, int aIDDOCUMENT, int aIDUSER);
  bool Dispatch(TDocOp op, TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER);
  std::string Start() const;
  std::string Finish(const std::string& aJSON) const;
  std::string fURI;
  TNorvaAdminJWT fToken;
};

}  // namespace bovaris
