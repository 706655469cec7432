/*
 * Turns a named cloud method and a JSON parameter text into one HTTP request and brings the
 * "value" of the reply back as text, number or boolean. A table built on first use gives each
 * method its route, verb, parameters and result kind. The generated class methods pass their own
 * name to Invoke, which looks it up, takes the address and token from the parameter text, sends
 * the call and unwraps the reply. Failures during the call go through RaiseServerException, which
 * rewrites the message and chooses the exception type.
 */
#include "desktop/cloud_sync/client/xdata_functions.h"

#include <cctype>
#include <regex>

#include "core/net/net_client.h"
#include "core/remote_db/remote_http.h"
#include "core/text/core_functions.h"
#include "core/text/json_keys.h"
#include "desktop/cloud_sync/client/api_data_info.h"

namespace bovaris {

namespace {

// Identifiers under which Invoke and IsJSONResultOk look up segments of the parameter text. The
// table below uses the same numbering for its parameters.
constexpr std::uint16_t kKeyURI = 1;
constexpr std::uint16_t kKeyKEYWORD = 2;
constexpr std::uint16_t kKeyRESULT = 5;
constexpr std::uint16_t kKeyAUTH_JWT_TOKEN = 12;

constexpr long kConnectTimeoutSec = 10;
// Applies to uploads only, where it takes the place of the total time limit.
constexpr long kUploadStallSec = 60;

using P = TContractParam;
constexpr TParamKind W = TParamKind::WholeText;
constexpr TParamKind S = TParamKind::String;
constexpr TParamKind I = TParamKind::Integer;
constexpr TParamKind B = TParamKind::Boolean;
constexpr TResultKind RText = TResultKind::Text;
constexpr TResultKind RInt = TResultKind::Integer;
constexpr TResultKind RBool = TResultKind::Boolean;
constexpr TResultKind RNone = TResultKind::None;

// The parameter that stands for the complete parameter text. Its key id 0 is never looked up,
// because Invoke handles this kind without reading a segment.
const P kWhole{"aJSON_PARAMS", 0, W, true};

std::vector<TContractMethod> MakeTable() {
  // Shorthand for the management methods, which all take the whole text. The class-method name
  // stays null here and is filled in by BuildTable.
  const auto mg = [](const char* method, TResultKind r, const char* verb = "POST") {
    return TContractMethod{"NorvaManagement", method, verb, {kWhole}, r, nullptr};
  };
  // The columns are segment, method, contract verb, parameters, result kind and class-method name.
  // The verb is the one of the contract and not always the one sent: WireVerb may turn GET into
  // POST. Parameter names are what the server sees, while the number tells which segment supplies
  // the value.
  std::vector<TContractMethod> t = {
      {"NorvaCore", "GetAPP_NAME", "GET", {}, RText, "coreGetAPP_NAME"},
      {"NorvaCore", "GetAPP_VERSION", "GET", {}, RText, "coreGetAPP_VERSION"},
      {"NorvaCore", "GetAPP_INSTANCE", "GET", {}, RInt, "coreGetAPP_INSTANCE"},
      {"NorvaAuthorization", "GetAuthNorvaAdminTokenByNorvaAdminUserName", "GET",
       {{"aUserName", 3, S, false}, {"aPassword", 4, S, false}}, RText,
       "authorizationGetNorvaAdminTokenByNorvaAdminUserName"},
      {"NorvaAuthorization", "GetAuthNorvaAdminTokenByOperatorAutorizatUserName", "GET",
       {{"aCOD_CLIENT", 20, S, false}, {"aUserName", 3, S, false}, {"aPassword", 4, S, false}}, RText,
       "authorizationGetNorvaAdminTokenByOperatorAutorizatUserName"},
      {"NorvaAuthorization", "GetAuthNorvaAdminTokenByOperatorUserName", "GET",
       {{"aUserName", 3, S, false}, {"aPassword", 4, S, false}}, RText,
       "authorizationGetNorvaAdminTokenByOperatorUserName"},
      {"NorvaAuthorization", "GetAuthNorvaAdminTokenByOperatorUserNameAndAppAcces", "GET",
       {{"aUserName", 3, S, false}, {"aPassword", 4, S, false}, {"aJSON_ACCES", 531, S, false}}, RText,
       "authorizationGetNorvaAdminTokenByOperatorUserNameAndAppAcces"},
      {"NorvaAuthorization", "GetAuthNorvaAdminTokenByTERMINALID", "GET", {{"aTERMINALID", 21, S, true}}, RText,
       "authorizationGetNorvaAdminTokenByTERMINALID"},
      {"NorvaInfrastructura", "GetBovarisRemoteInfo", "GET", {{"aCOD_CLIENT", 20, S, false}}, RText,
       "infrastructuraGetBovarisRemoteInfo"},
      {"NorvaInfrastructura", "UploadDatabaseBovaris", "POST", {kWhole}, RBool, "infrastructuraUploadDatabaseBovaris"},
      {"NorvaInfrastructura", "GetNorvaTargetVersion", "GET", {kWhole}, RText, "infrastructuraGetNorvaTargetVersion"},
      {"NorvaInfrastructura", "UpdateNorvaTarget", "POST", {kWhole}, RBool, "infrastructuraUpdateNorvaTarget"},
      {"NorvaInfrastructura", "UpdateProgramVersion", "POST", {kWhole}, RBool, "infrastructuraUpdateProgramVersion"},
      {"NorvaInfrastructura", "AddAdaugareClientInfoToSendByEmail", "GET", {{"aIDCLIENT", 140, I, true}}, RBool,
       "infrastructuraAddAdaugareClientInfoToSendByEmail"},
      {"NorvaInfrastructura", "AddSendByEmail", "GET", {kWhole}, RBool, "infrastructuraAddSendByEmail"},
      {"NorvaInfrastructura", "SendLogByEmail", "POST", {kWhole}, RBool, "infrastructuraSendLogByEmail"},
      // The services' edition (the core manager).
      {"NorvaInfrastructura", "GetGuardianServices", "GET", {}, RText, "infrastructuraGetGuardianServices"},
      {"NorvaInfrastructura", "GetGuardianServiceByName", "GET", {{"aPROJECT_EXE", 31, S, false}}, RText,
       "infrastructuraGetGuardianServiceByName"},
      {"NorvaInfrastructura", "UpgradeGuardianServiceByName", "GET", {{"aPROJECT_EXE", 31, S, false}}, RBool,
       "infrastructuraUpgradeGuardianServiceByName"},
      {"NorvaInfrastructura", "UploadGuardianService", "POST", {kWhole}, RBool, "infrastructuraUploadGuardianService"},
      {"NorvaCustomers", "AddNorvaClientByVAT_NUMBER", "POST", {kWhole}, RInt, "customersAddNorvaClientByVAT_NUMBER"},
      {"NorvaCustomers", "ConfirmNorvaClient", "POST", {kWhole}, RBool, "customersConfirmNorvaClient"},
      {"NorvaOperatorAutorizat", "AddNorvaOperatorAutorizatByEMAIL", "POST", {kWhole}, RInt,
       "operatorAddNorvaOperatorAutorizatByEMAIL"},
      {"NorvaCustomers", "GetNorvaClientByAUTH_TOKEN", "GET", {}, RText, "customersGetNorvaClientByAUTH_TOKEN"},
      {"NorvaCustomers", "GetNorvaClientBy", "GET", {kWhole}, RText, "customersGetNorvaClientBy"},
      {"NorvaCustomers", "ValidateNewAccount", "POST", {kWhole}, RBool, "customersValidateNewAccount"},
      {"NorvaCustomers", "CreateNewAccount", "POST", {kWhole}, RInt, "customersCreateNewAccount"},
      {"NorvaCustomers", "ConfirmNewAccount", "POST", {kWhole}, RBool, "customersConfirmNewAccount"},
      {"NorvaCustomers", "UpdateNorvaClientByAUTH_TOKEN", "GET", {kWhole}, RBool,
       "customersUpdateNorvaClientByAUTH_TOKEN"},
      {"NorvaOperatorAutorizat", "GetNorvaOperatorAutorizatByAUTH_TOKEN", "GET", {}, RText,
       "operatorGetNorvaOperatorAutorizatByAUTH_TOKEN"},
      {"NorvaOperatorAutorizat", "GetNorvaOperatorAutorizatBy", "GET", {kWhole}, RText,
       "operatorGetNorvaOperatorAutorizatBy"},
      {"NorvaOperatorAutorizat", "AddRequestCodeOperatorAutorizatPassword", "GET", {kWhole}, RBool,
       "operatorAddRequestCodeOperatorAutorizatPassword"},
      {"NorvaOperatorAutorizat", "UpdateNorvaOperatorAutorizatPassword", "GET", {kWhole}, RBool,
       "operatorUpdateNorvaOperatorAutorizatPassword"},
      {"NorvaOperatorAutorizat", "UpdateNorvaOperatorAutorizatPasswordByRecoveryCode", "GET", {kWhole}, RBool,
       "operatorUpdateNorvaOperatorAutorizatPasswordByRecoveryCode"},
      {"NorvaOperatorAutorizat", "GetNorvaOperatorAutorizatListByAUTH_TOKEN", "GET", {}, RText,
       "operatorGetNorvaOperatorAutorizatListByAUTH_TOKEN"},
      {"NorvaOperatorAutorizat", "AddNorvaOperatorAutorizatByAUTH_TOKEN", "GET", {kWhole}, RInt,
       "operatorAddNorvaOperatorAutorizatByAUTH_TOKEN"},
      {"NorvaOperatorAutorizat", "UpdateNorvaOperatorAutorizatByAUTH_TOKEN", "GET", {{"aID", 200, I, true}, kWhole},
       RBool, "operatorUpdateNorvaOperatorAutorizatByAUTH_TOKEN"},
      {"NorvaOperatorAutorizat", "InactivateNorvaOperatorAutorizatByAUTH_TOKEN", "GET",
       {{"aID", 200, I, true}, {"aInactivate", 205, B, true}}, RBool,
       "operatorInactivateNorvaOperatorAutorizatByAUTH_TOKEN"},
      {"RemoteDBCore", "ExecSQL", "POST", {{"aSQL", 9, S, true}}, RText, "remoteCoreExecSQL"},
      {"BovarisSyncronize", "GetDesktopMinimumVersionAllowed", "GET", {}, RText, "bsGetDesktopMinimumVersionAllowed"},
      {"BovarisSyncronize", "GetMobileMinimumVersionAllowed", "GET", {}, RText, "bsGetMobileMinimumVersionAllowed"},
      {"BovarisSyncronize", "IsSomethingDirtyOnServer", "GET", {}, RBool, "bsIsSomethingDirtyOnServer"},
      {"BovarisSyncronize", "CreateNewPagedVersionOnServer", "GET", {}, RText, "bsCreateNewPagedVersionOnServer"},
      {"BovarisSyncronize", "CreateOnlyNewIndexOnServer", "GET", {{"aNewVersion", 43, I, true}}, RNone,
       "bsCreateOnlyNewIndexOnServer"},
      {"BovarisSyncronize", "GetCurrentVersionFromServer", "GET", {}, RInt, "bsGetCurrentVersionFromServer"},
      {"BovarisSyncronize", "GetCheckSumFromServer", "GET", {}, RText, "bsGetCheckSumFromServer"},
      {"BovarisSyncronize", "GetCheckSumByTable", "GET", {kWhole}, RText, "bsGetCheckSumByTableFromServer"},
      {"BovarisSyncronize", "GetCheckSumByRecord", "GET", {kWhole}, RText, "bsGetCheckSumByRecordFromServer"},
      {"BovarisSyncronize", "InsertUpdateData", "POST", {kWhole}, RText, "bsInsertUpdateData"},
      {"BovarisSyncronize", "AddSynchronizeSignal", "POST", {kWhole}, RText, "bsAddSynchronizeSignal"},
      {"BovarisSyncronize", "MarkRecordDirty", "POST", {kWhole}, RNone, "bsMarkRecordDirty"},
      {"BovarisSyncronize", "CreateInventarMaterialSeminal", "POST", {kWhole}, RText,
       "bsCreateInventarMaterialSeminal"},
      mg("CloseDocumentMANAGEMENT_INTRARI_OnServer", RBool),
      mg("ReopenDocumentMANAGEMENT_INTRARI_OnServer", RBool),
      mg("DeleteDocumentMANAGEMENT_INTRARI_OnServer", RBool),
      mg("AddDocumentProductieLapte_OnServer", RInt),
      mg("CloseDocumentMANAGEMENT_IESIRI_OnServer", RBool),
      mg("ReopenDocumentMANAGEMENT_IESIRI_OnServer", RBool),
      mg("DeleteDocumentMANAGEMENT_IESIRI_OnServer", RBool),
      mg("AddDocumentConsumLapte_OnServer", RInt),
      mg("AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer", RInt),
      mg("CloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer", RBool),
      mg("ReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer", RBool),
      mg("DeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer", RBool),
      mg("GetFileFromDisk", RText, "GET"),
      mg("InsertProductAndProductSupplier_OnServer", RInt),
      mg("AssociateProductWithProductSupplier_OnServer", RNone),
      mg("AddScanCodeList_OnServer", RText),
      mg("DeleteScanCodeList_OnServer", RBool),
      mg("AddScanCodeListItem_OnServer", RText),
      mg("DeleteScanCodeListItem_OnServer", RBool),
  };
  return t;
}

// Class-method names of the management methods ("mg" + method), kept alive here.
std::vector<std::string>& ManagementNames() {
  // The table holds bare char pointers into these strings, so they must live as long as the table
  // does.
  static std::vector<std::string> names;
  return names;
}

// Completes the rows that have no class-method name. "GetFileFromDisk", for example, becomes
// "mgGetFileFromDisk", the name that the generated method looks up.
std::vector<TContractMethod> BuildTable() {
  std::vector<TContractMethod> t = MakeTable();
  auto& names = ManagementNames();
  // Needed for correctness and not only for speed. If the vector grew, its strings would move, and
  // a short string keeps its characters inside the object, so pointers already stored in the table
  // would dangle. One slot per row is always enough.
  names.reserve(t.size());
  for (auto& m : t)
    if (!m.classMethod) {
      names.push_back(std::string("mg") + m.method);
      m.classMethod = names.back().c_str();
    }
  return t;
}

// Strips spaces and control characters at both ends, so " \r\nText\r\n" gives "Text". The unsigned
// cast matters: bytes of non-ASCII UTF-8 letters would count as negative where char is signed, and
// would be cut off.
std::string TrimBelow33(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
  return std::string(s.substr(b, e - b));
}

// Accepts an optional sign followed by digits only. "404" succeeds, while "", "-" and "404 Not
// Found" fail. The digit check comes first because stoi would accept trailing text.
bool TryInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  std::size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  if (i == s.size()) return false;
  for (std::size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  // A number too large for int makes stoi throw. That counts as no number, and out keeps its old
  // value.
  try {
    out = std::stoi(s);
  } catch (...) {
    return false;
  }
  return true;
}

std::string JoinRoute(std::string base, const char* segment, const char* method) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + segment + "/" + method;
}

// Only strings can hold characters with a meaning in a URL, so only they are escaped. The dump of
// an integer is its plain digits.
std::string QueryValue(const TJSONValue& v) {
  if (v.is_string()) return net::TNetClient::EscapeSegment(v.get<std::string>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();
}

// Raised inside Invoke's guarded block, the text passes the translation unchanged. Raised by the
// converters below, it goes straight to the caller. Both ways give an ENorvaError with the same
// message.
[[noreturn]] void InvalidReply() { throw ENorvaError("Invalid JSON"); }

// Lenient on purpose of the result kind: null becomes an empty text, and an object or a number
// comes back as its JSON text.
std::string AsText(const TJSONValue& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

// Null or a quoted number such as "19" is refused and not read as 0, so a missing version cannot
// look like a real one.
std::int32_t AsInt(const TJSONValue& v) {
  if (!v.is_number()) InvalidReply();
  return static_cast<std::int32_t>(v.get<std::int64_t>());
}

// Only true and false are accepted. A reply of 1 or "true" raises, so an unexpected answer is
// never taken for success or failure.
bool AsBool(const TJSONValue& v) {
  if (!v.is_boolean()) InvalidReply();
  return v.get<bool>();
}

}  // namespace

const std::vector<TContractMethod>& CloudContractMethods() {
  // Built once, on the first call, and kept until the program ends. Callers may hold references to
  // its rows, and BuildTable must not run again because it appends to the shared name list.
  static const std::vector<TContractMethod> table = BuildTable();
  return table;
}

const TContractMethod& FindContractMethod(std::string_view classMethod) {
  // A linear search over exact, case-sensitive names. A name that is not in the table raises
  // before any request is made.
  for (const auto& m : CloudContractMethods())
    if (classMethod == m.classMethod) return m;
  throw ENorvaError("Unknown cloud method " + std::string(classMethod));
}

// Decides the verb really used. Logins always go as POST so that passwords stay out of the
// address, and so does any method that takes the whole text, since that text may hold the token.
// Only methods with simple parameters, or none, keep the verb of the contract.
std::string WireVerb(const TContractMethod& m) {
  if (std::string_view(m.segment) == "NorvaAuthorization") return "POST";
  for (const auto& p : m.params)
    if (p.kind == TParamKind::WholeText) return "POST";
  return m.contractVerb;
}

// Logins happen before a token exists, and the NorvaCore methods work without one. For these
// segments Invoke does not even read the token from the parameter text.
bool IsBearerExempt(const TContractMethod& m) {
  const std::string_view s = m.segment;
  return s == "NorvaCore" || s == "NorvaAuthorization";
}

// ---------------------------------------------------------------- one call

TJSONValue TNorva_xDATA_Functions::Invoke(std::string_view classMethod, const std::string& aJSON_PARAMS) {
  // The lookup runs before the guarded block of the other overload, so an unknown name reaches the
  // caller untranslated.
  return Invoke(FindContractMethod(classMethod), aJSON_PARAMS);
}

// Performs one call. Address, keyword and token always come from aJSON_PARAMS. aTARGET_JSON, when
// given, only replaces the text that is sent, and AContent adds a binary body member.
TJSONValue TNorva_xDATA_Functions::Invoke(const TContractMethod& m, const std::string& aJSON_PARAMS,
                                          const std::string* aTARGET_JSON, const TBytes* AContent) {
  // Outside the guarded block: these failures reach the caller as they are.
  const std::string uri = GetSegmentStringByKey(aJSON_PARAMS, kKeyURI, true);
  const std::string keyword = GetSegmentStringByKey(aJSON_PARAMS, kKeyKEYWORD, false);
  const std::string base = keyword.empty() ? uri : FormatMsg("%S/%S", {uri, keyword});
  // The token segment is optional here. A call without one still goes out, and the server decides
  // whether to refuse it.
  const std::string token = IsBearerExempt(m) ? "" : GetSegmentStringByKey(aJSON_PARAMS, kKeyAUTH_JWT_TOKEN, false);
  const TCloudClientRef client{TCloudClientRef::XData, base};
  try {
    // Collects the parameters under their contract names. The same object later becomes either the
    // query string or the JSON body.
    TJSONValue named = TJSONValue::object();
    for (const auto& p : m.params) {
      switch (p.kind) {
        case TParamKind::WholeText:
          // With a separate target text, the parameter text that holds address and token is used
          // for routing only and does not travel in the body.
          named[p.name] = aTARGET_JSON ? *aTARGET_JSON : aJSON_PARAMS;
          break;
        case TParamKind::String:
          // A required segment that is missing raises here, inside the guarded block and before
          // any request, so its message passes through RaiseServerException.
          named[p.name] = GetSegmentStringByKey(aJSON_PARAMS, p.keyId, p.required);
          break;
        case TParamKind::Integer:
          named[p.name] = GetSegmentIntegerByKey(aJSON_PARAMS, p.keyId, p.required);
          break;
        case TParamKind::Boolean:
          named[p.name] = GetSegmentBooleanByKey(aJSON_PARAMS, p.keyId, p.required);
          break;
      }
    }
    // JSON cannot carry raw bytes, so the content is sent as base64 text. The one caller that
    // supplies content uses a whole-text method, which goes as POST.
    if (AContent) named["AContent"] = StreamToBase64(*AContent);
    std::string url = JoinRoute(base, m.segment, m.method);
    const auto& settings = TNorva_xData_ApiDataInfo::GetInstance();
    net::TTransferOptions options;
    options.connectTimeoutSec = kConnectTimeoutSec;
    options.caFile = settings.fCA_FILE;
    // An upload may rightly take longer than the usual call limit, so it is limited by standstill
    // instead: less than 1 byte per second over 60 seconds. UploadDatabaseBovaris is matched by
    // name because its content is inside the text and AContent is null.
    if (AContent || std::string_view(m.method) == "UploadDatabaseBovaris") {
      options.lowSpeedBytes = 1;
      options.lowSpeedSec = kUploadStallSec;
    } else {
      options.timeoutSec = settings.fCALL_TIMEOUT;
    }
    // Without a token the header is left out completely, and no empty "Bearer" is sent.
    if (!token.empty()) options.headers["Authorization"] = "Bearer " + token;
    net::TTransferResult r;
    if (WireVerb(m) == "GET") {
      std::string query;
      // The first pair is preceded by "?", later ones by "&", as in "?aNewVersion=20". A method
      // without parameters keeps its bare address.
      for (const auto& [name, value] : named.items())
        query += (query.empty() ? "?" : "&") + name + "=" + QueryValue(value);
      url += query;
      r = net::TNetClient().Get(url, options);
    } else {
      r = net::TNetClient().Post(url, named.dump(), "application/json", options);
    }
    // The type matters as much as the text: RaiseServerException reports a business or
    // unauthorized failure only for an EXDataRequestError.
    if (!r.ok) throw EXDataRequestError(XDataFailureText(url, r));
    TJSONValue reply;
    // The member must be present but may be null, which is how methods without a result answer. A
    // page of HTML or a bare JSON value ends here as "Invalid JSON".
    if (!TryParseJSON(r.body, reply) || !reply.is_object() || !reply.contains("value")) InvalidReply();
    return reply["value"];
  } catch (const std::exception& e) {
    // Always throws, so no path leaves this function without a value. Local failures from the
    // block above, such as a missing segment, take this way too.
    RaiseServerException(client, e);
  }
}

// ---------------------------------------------------------------- failures

void TNorva_xDATA_Functions::RaiseServerException(const TCloudClientRef& client, const std::exception& e) {
  bool business = false;
  // The text is translated for every exception, but the business flag counts only together with
  // the exception type checked below.
  const std::string text = TranslateServerErrorMessage(client, e.what(), business);
  if (dynamic_cast<const EXDataRequestError*>(&e) && business) throw eNorvaBusinessException(text);
  // Looks at the original message, because the translated text may no longer contain the status
  // line.
  if (dynamic_cast<const EXDataRequestError*>(&e) &&
      std::string_view(e.what()).find("Status code: 401") != std::string_view::npos)
    throw ENorvaUnauthorized(text);
  throw ENorvaError(text);
}

// Turns a raw failure text into one for the user and tells whether it is a business refusal. The
// forms are tried from the most specific to the most general and the first match returns, so
// changing their order changes results.
std::string TNorva_xDATA_Functions::TranslateServerErrorMessage(const TCloudClientRef& client,
                                                                const std::string& aMessage, bool& isBusiness) {
  isBusiness = false;
  const std::string server = client.ServerAddress();
  // 1. The HTTP layer could not connect.
  if (aMessage.find("Could not perform WinHttp") != std::string::npos) {
    std::smatch m;
    // Takes the number from a part such as "Error: (12029)". If there is no such number, the text
    // is not answered here and goes on to the later steps.
    if (std::regex_search(aMessage, m, std::regex(R"(Error:\s*\((\d+)\))")))
      return "Cannot connect to the server " + server + "\r\nError: " + m[1].str() +
             "\r\nPlease check your internet connection.\r\nOriginal message:\r\n" + aMessage;
  }
  // 2. The remote database answered with a status.
  if (aMessage.find("RemoteDB request error") != std::string::npos) {
    // -1 means that no status has been found. The loop stops at the first line that holds one.
    int status = -1;
    std::size_t pos = 0;
    while (pos <= aMessage.size() && status < 0) {
      std::size_t end = aMessage.find('\n', pos);
      if (end == std::string::npos) end = aMessage.size();
      std::string_view line(aMessage.data() + pos, end - pos);
      std::size_t i = 0;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      // A status is three digits at the start of a line, after blanks, with no letter, digit or
      // underscore following. In "RemoteDB request error: .../RemoteDB\r\n401" the second line
      // gives 401, while a line starting with "4010" or "401a" gives nothing. This keeps ports
      // inside the address from being read as a status.
      if (i + 3 <= line.size() && std::isdigit(static_cast<unsigned char>(line[i])) &&
          std::isdigit(static_cast<unsigned char>(line[i + 1])) &&
          std::isdigit(static_cast<unsigned char>(line[i + 2])) &&
          (i + 3 == line.size() || !(std::isalnum(static_cast<unsigned char>(line[i + 3])) || line[i + 3] == '_')))
        status = std::stoi(std::string(line.substr(i, 3)));
      // Steps over the line break. After the last line this passes the end of the text, which ends
      // the loop.
      pos = end + 1;
    }
    if (status >= 0) {
      std::smatch m;
      // The address is taken from the message itself, up to the next white space, and stays empty
      // if the message holds none.
      const std::string found =
          std::regex_search(aMessage, m, std::regex(R"(https?://\S+)")) ? m[0].str() : std::string();
      // These three statuses get a text about a temporary outage without the original message. Any
      // other status keeps the original for diagnosis.
      if (status == 502 || status == 503 || status == 504)
        return "The service is temporarily unavailable. (status code=" + std::to_string(status) +
               ")\r\nServer: " + found + "\r\nThe remote service may be stopped. Please try again in a few minutes.";
      return "Server request failed. (status code=" + std::to_string(status) + ")\r\nServer: " + found +
             "\r\nOriginal message:\r\n" + aMessage;
    }
  }
  // 3. A business refusal of an XData service.
  if (aMessage.find("XData server request error") != std::string::npos &&
      aMessage.find("Status code: 400") != std::string::npos) {
    const std::size_t at = aMessage.find("Error Code: Exception");
    if (at != std::string::npos) {
      // What follows the marker is the message of the service. "Error Code:
      // Exception\r\nUtilizator sau parola incorecta!" gives just the second line.
      const std::string rest = TrimBelow33(aMessage.substr(at + std::string("Error Code: Exception").size()));
      // A refusal without words is not returned as an empty text. It falls through to the line
      // analysis, which can at least name status and server.
      if (!rest.empty()) {
        isBusiness = true;
        return rest;
      }
    }
  }
  // 4. The lines of the text.
  std::vector<std::string> lines;
  {
    std::string cur;
    // Splits at "\n" and drops "\r", so both kinds of line end work. The rest after the last break
    // is always added, which means there is at least one line.
    for (char c : aMessage) {
      if (c == '\n') {
        lines.push_back(cur);
        cur.clear();
      } else if (c != '\r') {
        cur += c;
      }
    }
    lines.push_back(cur);
  }
  // -1 stands for not seen, in both numbers and in errorLine.
  int status = -1, errorCode = -1;
  bool namedCode = false;
  int errorLine = -1;
  std::string last;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // The labels count only at the start of a line, so a message that merely mentions them is not
    // misread. The offsets 12 and 11 are the lengths of the two labels.
    if (l.rfind("Status code:", 0) == 0) {
      int v;
      if (TryInt(TrimBelow33(l.substr(12)), v)) status = v;
    } else if (l.rfind("Error Code:", 0) == 0) {
      int v;
      // A numeric code is kept as a number. Anything else after the label, such as an exception's
      // name, only sets the flag, because then the message that follows is what matters.
      if (TryInt(TrimBelow33(l.substr(11)), v))
        errorCode = v;
      else
        namedCode = true;
      // Keeps the first such line, so a message that itself contains an "Error Code:" line is
      // still returned whole.
      if (errorLine < 0) errorLine = static_cast<int>(i);
    }
    const std::string t = TrimBelow33(l);
    // After the loop this is the last line with visible content, which serves as the message when
    // no better one is found.
    if (!t.empty()) last = t;
  }
  if (last.empty()) last = "Unknown server response!";
  // Joins everything below the error line. It may be called only when errorLine is not negative; a
  // named code guarantees that, and the status 500 case tests it.
  const auto afterErrorLine = [&] {
    std::string out;
    for (std::size_t i = static_cast<std::size_t>(errorLine) + 1; i < lines.size(); ++i) out += lines[i] + "\r\n";
    return TrimBelow33(out);
  };
  // An answer without a message (a proxy's page, an empty body) still says
  // which server failed and how.
  const auto orStatusAndServer = [&](std::string text) {
    if (!text.empty()) return text;
    return (status > 0 ? "Status code: " + std::to_string(status) + "\r\n" : std::string()) + "Server: " + server;
  };
  // Comes before the status checks, so a 503 or 500 with a named code shows the message of the
  // service and not a general text. It is not marked as business.
  if (namedCode) return orStatusAndServer(afterErrorLine());
  // These codes are treated as connection failures, so the text speaks of the connection and keeps
  // the original message.
  if (errorCode == 12029 || errorCode == 12007 || errorCode == 12002)
    return "Cannot connect to the server " + server +
           "\r\nPlease check your internet connection.\r\nOriginal message:" + aMessage;
  if (status == 502 || status == 503 || status == 504)
    return "The service is temporarily unavailable. (status code=" + std::to_string(status) +
           ")\r\nPlease try again in a few minutes.";
  // Only the lines below an error line are shown. Without one, the result names status and server,
  // for example "Status code: 500\r\nServer: ...", and not a stray last line.
  if (status == 500) return orStatusAndServer(errorLine >= 0 ? afterErrorLine() : std::string());
  // Any other status that was found counts as business, with the last visible line as message:
  // "Status code: 404\r\nNot found" gives "Not found".
  if (status > 0) {
    isBusiness = true;
    return last;
  }
  // Nothing was recognised, so the message is not from a server in a known form. Local errors such
  // as "Invalid JSON" leave unchanged here.
  if (status == -1 && errorCode == -1) return aMessage;
  return last;
}

bool TNorva_xDATA_Functions::IsJSONResultOk(const std::string& aJSON) {
  // Any RESULT other than 1 is false, while a missing one raises, because the segment is read as
  // required.
  return GetSegmentIntegerByKey(aJSON, kKeyRESULT, true) == 1;
}

// ---------------------------------------------------------- class methods

#define BOVARIS_TEXT(name) \
  std::string TNorva_xDATA_Functions::name(const std::string& a) { return AsText(Invoke(#name, a)); }
// The macros turn the method's name into the lookup key, so declaration, table row and the list
// below must agree letter by letter. A name missing from the table still compiles and fails only
// when called, with "Unknown cloud method".
#define BOVARIS_INT(name) \
  std::int32_t TNorva_xDATA_Functions::name(const std::string& a) { return AsInt(Invoke(#name, a)); }
#define BOVARIS_BOOL(name) \
  bool TNorva_xDATA_Functions::name(const std::string& a) { return AsBool(Invoke(#name, a)); }
// The value is dropped, but Invoke still checks the reply, so a failed or malformed answer raises
// here too.
#define BOVARIS_NONE(name) \
  void TNorva_xDATA_Functions::name(const std::string& a) { Invoke(#name, a); }

// The macro chosen must fit the result kind in the table. The conversion follows the macro alone,
// so BOVARIS_INT on a text method would raise "Invalid JSON" on each successful reply. Two methods
// of the table are not listed here because they take extra arguments.
BOVARIS_TEXT(coreGetAPP_NAME)
BOVARIS_TEXT(coreGetAPP_VERSION)
BOVARIS_INT(coreGetAPP_INSTANCE)
BOVARIS_TEXT(authorizationGetNorvaAdminTokenByNorvaAdminUserName)
BOVARIS_TEXT(authorizationGetNorvaAdminTokenByOperatorAutorizatUserName)
BOVARIS_TEXT(authorizationGetNorvaAdminTokenByOperatorUserName)
BOVARIS_TEXT(authorizationGetNorvaAdminTokenByOperatorUserNameAndAppAcces)
BOVARIS_TEXT(authorizationGetNorvaAdminTokenByTERMINALID)
BOVARIS_TEXT(infrastructuraGetBovarisRemoteInfo)
BOVARIS_BOOL(infrastructuraUploadDatabaseBovaris)
BOVARIS_BOOL(infrastructuraUpdateProgramVersion)
BOVARIS_BOOL(infrastructuraAddAdaugareClientInfoToSendByEmail)
BOVARIS_BOOL(infrastructuraAddSendByEmail)
BOVARIS_BOOL(infrastructuraSendLogByEmail)
BOVARIS_TEXT(infrastructuraGetGuardianServices)
BOVARIS_TEXT(infrastructuraGetGuardianServiceByName)
BOVARIS_BOOL(infrastructuraUpgradeGuardianServiceByName)
BOVARIS_BOOL(infrastructuraUploadGuardianService)
BOVARIS_INT(customersAddNorvaClientByVAT_NUMBER)
BOVARIS_BOOL(customersConfirmNorvaClient)
BOVARIS_INT(operatorAddNorvaOperatorAutorizatByEMAIL)
BOVARIS_TEXT(customersGetNorvaClientByAUTH_TOKEN)
BOVARIS_TEXT(customersGetNorvaClientBy)
BOVARIS_BOOL(customersValidateNewAccount)
BOVARIS_INT(customersCreateNewAccount)
BOVARIS_BOOL(customersConfirmNewAccount)
BOVARIS_BOOL(customersUpdateNorvaClientByAUTH_TOKEN)
BOVARIS_TEXT(operatorGetNorvaOperatorAutorizatByAUTH_TOKEN)
BOVARIS_TEXT(operatorGetNorvaOperatorAutorizatBy)
BOVARIS_BOOL(operatorAddRequestCodeOperatorAutorizatPassword)
BOVARIS_BOOL(operatorUpdateNorvaOperatorAutorizatPassword)
BOVARIS_BOOL(operatorUpdateNorvaOperatorAutorizatPasswordByRecoveryCode)
BOVARIS_TEXT(operatorGetNorvaOperatorAutorizatListByAUTH_TOKEN)
BOVARIS_INT(operatorAddNorvaOperatorAutorizatByAUTH_TOKEN)
BOVARIS_BOOL(operatorUpdateNorvaOperatorAutorizatByAUTH_TOKEN)
BOVARIS_BOOL(operatorInactivateNorvaOperatorAutorizatByAUTH_TOKEN)
BOVARIS_TEXT(remoteCoreExecSQL)
BOVARIS_TEXT(bsGetDesktopMinimumVersionAllowed)
BOVARIS_TEXT(bsGetMobileMinimumVersionAllowed)
BOVARIS_BOOL(bsIsSomethingDirtyOnServer)
BOVARIS_TEXT(bsCreateNewPagedVersionOnServer)
BOVARIS_NONE(bsCreateOnlyNewIndexOnServer)
BOVARIS_INT(bsGetCurrentVersionFromServer)
BOVARIS_TEXT(bsGetCheckSumFromServer)
BOVARIS_TEXT(bsGetCheckSumByTableFromServer)
BOVARIS_TEXT(bsGetCheckSumByRecordFromServer)
BOVARIS_TEXT(bsInsertUpdateData)
BOVARIS_TEXT(bsAddSynchronizeSignal)
BOVARIS_NONE(bsMarkRecordDirty)
BOVARIS_TEXT(bsCreateInventarMaterialSeminal)
BOVARIS_BOOL(mgCloseDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_BOOL(mgReopenDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_BOOL(mgDeleteDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_INT(mgAddDocumentProductieLapte_OnServer)
BOVARIS_BOOL(mgCloseDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_BOOL(mgReopenDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_BOOL(mgDeleteDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_INT(mgAddDocumentConsumLapte_OnServer)
BOVARIS_INT(mgAddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer)
BOVARIS_BOOL(mgCloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
BOVARIS_BOOL(mgReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
BOVARIS_BOOL(mgDeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
BOVARIS_TEXT(mgGetFileFromDisk)
BOVARIS_INT(mgInsertProductAndProductSupplier_OnServer)
BOVARIS_NONE(mgAssociateProductWithProductSupplier_OnServer)
BOVARIS_TEXT(mgAddScanCodeList_OnServer)
BOVARIS_BOOL(mgDeleteScanCodeList_OnServer)
BOVARIS_TEXT(mgAddScanCodeListItem_OnServer)
BOVARIS_BOOL(mgDeleteScanCodeListItem_OnServer)

#undef BOVARIS_TEXT
#undef BOVARIS_INT
#undef BOVARIS_BOOL
#undef BOVARIS_NONE

std::string TNorva_xDATA_Functions::infrastructuraGetNorvaTargetVersion(const std::string& aJSON_PARAMS,
                                                                         const std::string& aTARGET_JSON) {
  // The target text is what the server receives as aJSON_PARAMS. The other text supplies only
  // address, keyword and token.
  return AsText(Invoke(FindContractMethod("infrastructuraGetNorvaTargetVersion"), aJSON_PARAMS, &aTARGET_JSON));
}

bool TNorva_xDATA_Functions::infrastructuraUpdateNorvaTarget(const std::string& aJSON_PARAMS,
                                                              const std::string& aTARGET_JSON, const TBytes& AContent) {
  // Passing AContent also selects the upload time limits in Invoke, even when the content is
  // empty, because the pointer is tested and not the size.
  return AsBool(
      Invoke(FindContractMethod("infrastructuraUpdateNorvaTarget"), aJSON_PARAMS, &aTARGET_JSON, &AContent));
}

}  // namespace bovaris
