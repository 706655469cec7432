// The one client of the cloud service contracts: one class method per
// contract method, each making one request through a new client (route,
// verb, parameters and replies as docs/cloud-wire.md says), and the
// translation of failures into the user's message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/json_segments.h"
#include "core/text/types.h"

namespace bovaris {

using TNorvaAdminJWT = std::string;

// ---- The contract tables -----------------------------------------------------

// A call the server refused for its token (status 401); the text is the
// translated one.
class ENorvaUnauthorized : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

enum class TParamKind { WholeText, String, Integer, Boolean };
enum class TResultKind { Text, Integer, Boolean, None };

struct TContractParam {
  const char* name;       // the contract's parameter name (on the wire)
  std::uint16_t keyId;    // member of the parameter text it is read from (0: the whole text)
  TParamKind kind;
  bool required;
};

struct TContractMethod {
  const char* segment;      // "BovarisSyncronize", ...
  const char* method;       // "GetCurrentVersionFromServer", ...
  const char* contractVerb; // the contract's own mark, "GET" or "POST"
  std::vector<TContractParam> params;
  TResultKind result;
  const char* classMethod;  // "bsGetCurrentVersionFromServer", ...
};

// Every contract method that has a class method.
const std::vector<TContractMethod>& CloudContractMethods();
// The entry of a class method; ENorvaError when there is none.
const TContractMethod& FindContractMethod(std::string_view classMethod);
// The verb on the wire: POST for the authorization contract and for every
// method with a whole-text parameter, else the contract's.
std::string WireVerb(const TContractMethod& m);
// The contracts whose calls never carry the bearer token.
bool IsBearerExempt(const TContractMethod& m);

// ---- The client a failure went through ---------------------------------------

struct TCloudClientRef {
  enum Kind { XData, RemoteDB, Other } kind = Other;
  std::string address;  // the XData client's address or the remote database's server
  // "Unknown Sparkle Class" for any other object.
  std::string ServerAddress() const { return kind == Other ? "Unknown Sparkle Class" : address; }
};

// ---- The class methods -------------------------------------------------------

class TNorva_xDATA_Functions {
 public:
  TNorva_xDATA_Functions() = delete;

  // One call of the method: its reply's value (a string, a number, a
  // Boolean, or null). Every class method below is this and a conversion.
  static TJSONValue Invoke(const TContractMethod& m, const std::string& aJSON_PARAMS,
                           const std::string* aTARGET_JSON = nullptr, const TBytes* AContent = nullptr);
  static TJSONValue Invoke(std::string_view classMethod, const std::string& aJSON_PARAMS);

  [[noreturn]] static void RaiseServerException(const TCloudClientRef& client, const std::exception& e);
  static std::string TranslateServerErrorMessage(const TCloudClientRef& client, const std::string& aMessage,
                                                 bool& isBusiness);
  static bool IsJSONResultOk(const std::string& aJSON);

  // INorvaCore
  static std::string coreGetAPP_NAME(const std::string& aJSON_PARAMS);
  static std::string coreGetAPP_VERSION(const std::string& aJSON_PARAMS);
  static std::int32_t coreGetAPP_INSTANCE(const std::string& aJSON_PARAMS);
  // INorvaAuthorization
  static TNorvaAdminJWT authorizationGetNorvaAdminTokenByNorvaAdminUserName(const std::string& aJSON_PARAMS);
  static TNorvaAdminJWT authorizationGetNorvaAdminTokenByOperatorAutorizatUserName(const std::string& aJSON_PARAMS);
  static TNorvaAdminJWT authorizationGetNorvaAdminTokenByOperatorUserName(const std::string& aJSON_PARAMS);
  static TNorvaAdminJWT authorizationGetNorvaAdminTokenByOperatorUserNameAndAppAcces(const std::string& aJSON_PARAMS);
  static TNorvaAdminJWT authorizationGetNorvaAdminTokenByTERMINALID(const std::string& aJSON_PARAMS);
  // INorvaInfrastructura
  static std::string infrastructuraGetBovarisRemoteInfo(const std::string& aJSON_PARAMS);
  static bool infrastructuraUploadDatabaseBovaris(const std::string& aJSON_PARAMS);
  static std::string infrastructuraGetNorvaTargetVersion(const std::string& aJSON_PARAMS,
                                                         const std::string& aTARGET_JSON);
  static bool infrastructuraUpdateNorvaTarget(const std::string& aJSON_PARAMS, const std::string& aTARGET_JSON,
                                              const TBytes& AContent);
  static bool infrastructuraUpdateProgramVersion(const std::string& aJSON_PARAMS);
  static bool infrastructuraAddAdaugareClientInfoToSendByEmail(const std::string& aJSON_PARAMS);
  static bool infrastructuraAddSendByEmail(const std::string& aJSON_PARAMS);
  static bool infrastructuraSendLogByEmail(const std::string& aJSON_PARAMS);
  // The services' edition (the core manager): guardian services, new
  // clients and operators.
  static std::string infrastructuraGetGuardianServices(const std::string& aJSON_PARAMS);
  static std::string infrastructuraGetGuardianServiceByName(const std::string& aJSON_PARAMS);
  static bool infrastructuraUpgradeGuardianServiceByName(const std::string& aJSON_PARAMS);
  static bool infrastructuraUploadGuardianService(const std::string& aJSON_PARAMS);
  static std::int32_t customersAddNorvaClientByVAT_NUMBER(const std::string& aJSON_PARAMS);
  static bool customersConfirmNorvaClient(const std::string& aJSON_PARAMS);
  static std::int32_t operatorAddNorvaOperatorAutorizatByEMAIL(const std::string& aJSON_PARAMS);
  // INorvaCustomers
  static std::string customersGetNorvaClientByAUTH_TOKEN(const std::string& aJSON_PARAMS);
  static std::string customersGetNorvaClientBy(const std::string& aJSON_PARAMS);
  static bool customersValidateNewAccount(const std::string& aJSON_PARAMS);
  static std::int32_t customersCreateNewAccount(const std::string& aJSON_PARAMS);
  static bool customersConfirmNewAccount(const std::string& aJSON_PARAMS);
  static bool customersUpdateNorvaClientByAUTH_TOKEN(const std::string& aJSON_PARAMS);
  // INorvaOperatorAutorizat
  static std::string operatorGetNorvaOperatorAutorizatByAUTH_TOKEN(const std::string& aJSON_PARAMS);
  static std::string operatorGetNorvaOperatorAutorizatBy(const std::string& aJSON_PARAMS);
  static bool operatorAddRequestCodeOperatorAutorizatPassword(const std::string& aJSON_PARAMS);
  static bool operatorUpdateNorvaOperatorAutorizatPassword(const std::string& aJSON_PARAMS);
  static bool operatorUpdateNorvaOperatorAutorizatPasswordByRecoveryCode(const std::string& aJSON_PARAMS);
  static std::string operatorGetNorvaOperatorAutorizatListByAUTH_TOKEN(const std::string& aJSON_PARAMS);
  static std::int32_t operatorAddNorvaOperatorAutorizatByAUTH_TOKEN(const std::string& aJSON_PARAMS);
  static bool operatorUpdateNorvaOperatorAutorizatByAUTH_TOKEN(const std::string& aJSON_PARAMS);
  static bool operatorInactivateNorvaOperatorAutorizatByAUTH_TOKEN(const std::string& aJSON_PARAMS);
  // IRemoteDBCore
  static std::string remoteCoreExecSQL(const std::string& aJSON_PARAMS);
  // IBovarisSyncronize
  static std::string bsGetDesktopMinimumVersionAllowed(const std::string& aJSON_PARAMS);
  static std::string bsGetMobileMinimumVersionAllowed(const std::string& aJSON_PARAMS);
  static bool bsIsSomethingDirtyOnServer(const std::string& aJSON_PARAMS);
  static std::string bsCreateNewPagedVersionOnServer(const std::string& aJSON_PARAMS);
  static void bsCreateOnlyNewIndexOnServer(const std::string& aJSON_PARAMS);
  static std::int32_t bsGetCurrentVersionFromServer(const std::string& aJSON_PARAMS);
  static std::string bsGetCheckSumFromServer(const std::string& aJSON_PARAMS);
  static std::string bsGetCheckSumByTableFromServer(const std::string& aJSON_PARAMS);
  static std::string bsGetCheckSumByRecordFromServer(const std::string& aJSON_PARAMS);
  static std::string bsInsertUpdateData(const std::string& aJSON_PARAMS);
  static std::string bsAddSynchronizeSignal(const std::string& aJSON_PARAMS);
  static void bsMarkRecordDirty(const std::string& aJSON_PARAMS);
  static std::string bsCreateInventarMaterialSeminal(const std::string& aJSON_PARAMS);
  // INorvaManagement
  static bool mgCloseDocumentMANAGEMENT_INTRARI_OnServer(const std::string& aJSON_PARAMS);
  static bool mgReopenDocumentMANAGEMENT_INTRARI_OnServer(const std::string& aJSON_PARAMS);
  static bool mgDeleteDocumentMANAGEMENT_INTRARI_OnServer(const std::string& aJSON_PARAMS);
  static std::int32_t mgAddDocumentProductieLapte_OnServer(const std::string& aJSON_PARAMS);
  static bool mgCloseDocumentMANAGEMENT_IESIRI_OnServer(const std::string& aJSON_PARAMS);
  static bool mgReopenDocumentMANAGEMENT_IESIRI_OnServer(const std::string& aJSON_PARAMS);
  static bool mgDeleteDocumentMANAGEMENT_IESIRI_OnServer(const std::string& aJSON_PARAMS);
  static std::int32_t mgAddDocumentConsumLapte_OnServer(const std::string& aJSON_PARAMS);
  static std::int32_t mgAddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(const std::string& aJSON_PARAMS);
  static bool mgCloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer(const std::string& aJSON_PARAMS);
  static bool mgReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer(const std::string& aJSON_PARAMS);
  static bool mgDeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer(const std::string& aJSON_PARAMS);
  static std::string mgGetFileFromDisk(const std::string& aJSON_PARAMS);
  static std::int32_t mgInsertProductAndProductSupplier_OnServer(const std::string& aJSON_PARAMS);
  static void mgAssociateProductWithProductSupplier_OnServer(const std::string& aJSON_PARAMS);
  static std::string mgAddScanCodeList_OnServer(const std::string& aJSON_PARAMS);
  static bool mgDeleteScanCodeList_OnServer(const std::string& aJSON_PARAMS);
  static std::string mgAddScanCodeListItem_OnServer(const std::string& aJSON_PARAMS);
  static bool mgDeleteScanCodeListItem_OnServer(const std::string& aJSON_PARAMS);
};

}  // namespace bovaris
