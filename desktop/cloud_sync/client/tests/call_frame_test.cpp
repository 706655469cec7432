// The call frame against the local cloud: every class method's route, verb,
// parameters, bearer and result; the failure texts and their translation.
#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "core/remote_db/remote_db.h"
#include "core/text/core_functions.h"
#include "core/text/json_keys.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/client/tests/cloud_fixture.h"
#include "desktop/cloud_sync/client/xdata_functions.h"

namespace bovaris {
namespace {

using cloudtest::MessageOf;
using cloudtest::World;
using F = TNorva_xDATA_Functions;

// Registered while static objects are initialised, before the tests start. GoogleTest takes
// ownership of the environment; the pointer exists only so that the registration runs.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new cloudtest::TCloudWorldEnvironment);

// A port of 127.0.0.1 that was free a moment ago and has no listener.
int ClosedPort() {
  // The socket is bound but never listens, so once it is closed a connection to its port is
  // refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  // The port field stays 0 from the initialisation above, which asks the system to choose a free
  // port.
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // Passed in as the size of the buffer; getsockname then fills in the port that the system chose.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  // The port is stored in network byte order and must be converted before it is printed in an
  // address.
  return ntohs(a.sin_port);
}

// The class methods return text, integers or booleans; these overloads bring the three to text, so
// one table and one comparison serve them all.
std::string Str(const std::string& v) { return v; }
std::string Str(std::int32_t v) { return std::to_string(v); }
// Written as words so that the result equals the expected text of CannedValue; without this
// overload a boolean would be converted to a number.
std::string Str(bool v) { return v ? "true" : "false"; }

// One class method with the request it must produce. The last field has five forms: "" for no
// parameters, "?..." for the exact query, "*" for the whole parameter text in aJSON_PARAMS, "ID*"
// for that text plus the typed aID, and otherwise the JSON body itself.
struct MethodCase {
  const char* classMethod;
  std::function<std::string(const std::string&)> call;
  // Without the "/xDATA" that a farm's address adds; the test puts it in front.
  const char* route;  // after the base address
  const char* verb;
  // The parameters the request must carry ("" for none), in its wire form.
  const char* sent;
};

// Produces the first two fields of a row from one name, so the text looked up in the contract and
// the function called cannot differ.
#define CALL(name) \
  #name, [](const std::string& p) { return Str(F::name(p)); }
// For methods without a result: the fixed "null" is what CannedValue expects for them.
#define PROC(name) \
  #name, [](const std::string& p) { F::name(p); return std::string("null"); }

// The parameter text every case is called with: every member a typed
// parameter reads, a password and the token.
std::string ParamsFor(const std::string& base, const std::string& token) {
  // One text serves all rows, so each method must pick out its own members and leave the others
  // alone.
  TJSONValue p = TJSONValue::object();
  p["URI"] = base;
  p["USERNAME"] = "operator1";
  p["PASSWORD"] = "parola-1";
  p["COD_CLIENT"] = "RO1";
  p["TERMINALID"] = "T-7";
  p["JSON_ACCES"] = "{}";
  // The numbers differ from one another (5, 7 and 9), so a parameter filled from the wrong member
  // shows up in the query or body.
  p["IDCUSTOMER"] = 5;
  p["ID"] = 7;
  p["INACTIVATE"] = true;
  p["NEW_VERSION"] = 9;
  // Only one more member of the text here: no row calls remoteCoreExecSQL.
  p["SQL_STRING"] = "UPDATE JUDETE SET NUME = NUME WHERE ID = -1";
  // The member's name comes from the key table by its number. The value holds a space, so the two
  // rows that send it in the query also check its encoding as "%20".
  p[GetJSONKeyName(31)] = "BovarisCoreManager Service.exe";
  // The token is part of the text, so methods that forward the whole text carry it in their body
  // as well as in the header.
  p["AUTH_JWT_TOKEN"] = token;
  // The exact text matters: the test later compares it, character for character, with what the
  // server received.
  return p.dump();
}

const std::vector<MethodCase>& Cases() {
  // Built at the first call and kept, so the returned reference stays valid for the whole run.
  static const std::vector<MethodCase> cases = {
      {CALL(coreGetAPP_NAME), "/NorvaCore/GetAPP_NAME", "GET", ""},
      {CALL(coreGetAPP_VERSION), "/NorvaCore/GetAPP_VERSION", "GET", ""},
      {CALL(coreGetAPP_INSTANCE), "/NorvaCore/GetAPP_INSTANCE", "GET", ""},
      {CALL(authorizationGetNorvaAdminTokenByNorvaAdminUserName),
       "/NorvaAuthorization/GetAuthNorvaAdminTokenByNorvaAdminUserName", "POST",
       R"({"aUserName":"operator1","aPassword":"parola-1"})"},
      {CALL(authorizationGetNorvaAdminTokenByOperatorUserName),
       "/NorvaAuthorization/GetAuthNorvaAdminTokenByOperatorUserName", "POST",
       R"({"aUserName":"operator1","aPassword":"parola-1"})"},
      {CALL(authorizationGetNorvaAdminTokenByOperatorUserNameAndAppAcces),
       "/NorvaAuthorization/GetAuthNorvaAdminTokenByOperatorUserNameAndAppAcces", "POST",
       R"({"aUserName":"operator1","aPassword":"parola-1","aJSON_ACCES":"{}"})"},
      {CALL(authorizationGetNorvaAdminTokenByTERMINALID), "/NorvaAuthorization/GetAuthNorvaAdminTokenByTERMINALID",
       "POST", R"({"aTERMINALID":"T-7"})"},
      {CALL(infrastructuraUpdateProgramVersion), "/NorvaInfrastructura/UpdateProgramVersion", "POST", "*"},
      {CALL(infrastructuraAddAdaugareClientInfoToSendByEmail),
       "/NorvaInfrastructura/AddAdaugareClientInfoToSendByEmail", "GET", "?aIDCLIENT=5"},
      {CALL(infrastructuraAddSendByEmail), "/NorvaInfrastructura/AddSendByEmail", "POST", "*"},
      {CALL(infrastructuraSendLogByEmail), "/NorvaInfrastructura/SendLogByEmail", "POST", "*"},
      {CALL(infrastructuraGetGuardianServices), "/NorvaInfrastructura/GetGuardianServices", "GET", ""},
      {CALL(infrastructuraGetGuardianServiceByName), "/NorvaInfrastructura/GetGuardianServiceByName", "GET",
       "?aPROJECT_EXE=BovarisCoreManager%20Service.exe"},
      {CALL(infrastructuraUpgradeGuardianServiceByName), "/NorvaInfrastructura/UpgradeGuardianServiceByName", "GET",
       "?aPROJECT_EXE=BovarisCoreManager%20Service.exe"},
      {CALL(infrastructuraUploadGuardianService), "/NorvaInfrastructura/UploadGuardianService", "POST", "*"},
      {CALL(customersAddNorvaClientByVAT_NUMBER), "/NorvaCustomers/AddNorvaClientByVAT_NUMBER", "POST", "*"},
      {CALL(customersConfirmNorvaClient), "/NorvaCustomers/ConfirmNorvaClient", "POST", "*"},
      {CALL(operatorAddNorvaOperatorAutorizatByEMAIL), "/NorvaOperatorAutorizat/AddNorvaOperatorAutorizatByEMAIL",
       "POST", "*"},
      {CALL(customersGetNorvaClientByAUTH_TOKEN), "/NorvaCustomers/GetNorvaClientByAUTH_TOKEN", "GET", ""},
      {CALL(customersGetNorvaClientBy), "/NorvaCustomers/GetNorvaClientBy", "POST", "*"},
      {CALL(customersValidateNewAccount), "/NorvaCustomers/ValidateNewAccount", "POST", "*"},
      {CALL(customersCreateNewAccount), "/NorvaCustomers/CreateNewAccount", "POST", "*"},
      {CALL(customersConfirmNewAccount), "/NorvaCustomers/ConfirmNewAccount", "POST", "*"},
      {CALL(customersUpdateNorvaClientByAUTH_TOKEN), "/NorvaCustomers/UpdateNorvaClientByAUTH_TOKEN", "POST", "*"},
      {CALL(operatorGetNorvaOperatorAutorizatByAUTH_TOKEN), "/NorvaOperatorAutorizat/GetNorvaOperatorAutorizatByAUTH_TOKEN",
       "GET", ""},
      {CALL(operatorGetNorvaOperatorAutorizatBy), "/NorvaOperatorAutorizat/GetNorvaOperatorAutorizatBy", "POST", "*"},
      {CALL(operatorAddRequestCodeOperatorAutorizatPassword),
       "/NorvaOperatorAutorizat/AddRequestCodeOperatorAutorizatPassword", "POST", "*"},
      {CALL(operatorUpdateNorvaOperatorAutorizatPassword), "/NorvaOperatorAutorizat/UpdateNorvaOperatorAutorizatPassword",
       "POST", "*"},
      {CALL(operatorUpdateNorvaOperatorAutorizatPasswordByRecoveryCode),
       "/NorvaOperatorAutorizat/UpdateNorvaOperatorAutorizatPasswordByRecoveryCode", "POST", "*"},
      {CALL(operatorGetNorvaOperatorAutorizatListByAUTH_TOKEN),
       "/NorvaOperatorAutorizat/GetNorvaOperatorAutorizatListByAUTH_TOKEN", "GET", ""},
      {CALL(operatorAddNorvaOperatorAutorizatByAUTH_TOKEN), "/NorvaOperatorAutorizat/AddNorvaOperatorAutorizatByAUTH_TOKEN",
       "POST", "*"},
      {CALL(operatorUpdateNorvaOperatorAutorizatByAUTH_TOKEN),
       "/NorvaOperatorAutorizat/UpdateNorvaOperatorAutorizatByAUTH_TOKEN", "POST", "ID*"},
      {CALL(operatorInactivateNorvaOperatorAutorizatByAUTH_TOKEN),
       "/NorvaOperatorAutorizat/InactivateNorvaOperatorAutorizatByAUTH_TOKEN", "GET", "?aID=7&aInactivate=true"},
      {CALL(bsGetDesktopMinimumVersionAllowed), "/BovarisSyncronize/GetDesktopMinimumVersionAllowed", "GET", ""},
      {CALL(bsGetMobileMinimumVersionAllowed), "/BovarisSyncronize/GetMobileMinimumVersionAllowed", "GET", ""},
      {CALL(bsIsSomethingDirtyOnServer), "/BovarisSyncronize/IsSomethingDirtyOnServer", "GET", ""},
      {CALL(bsCreateNewPagedVersionOnServer), "/BovarisSyncronize/CreateNewPagedVersionOnServer", "GET", ""},
      {PROC(bsCreateOnlyNewIndexOnServer), "/BovarisSyncronize/CreateOnlyNewIndexOnServer", "GET", "?aNewVersion=9"},
      {CALL(bsGetCurrentVersionFromServer), "/BovarisSyncronize/GetCurrentVersionFromServer", "GET", ""},
      {CALL(bsGetCheckSumFromServer), "/BovarisSyncronize/GetCheckSumFromServer", "GET", ""},
      {CALL(bsGetCheckSumByTableFromServer), "/BovarisSyncronize/GetCheckSumByTable", "POST", "*"},
      {CALL(bsGetCheckSumByRecordFromServer), "/BovarisSyncronize/GetCheckSumByRecord", "POST", "*"},
      {CALL(bsAddSynchronizeSignal), "/BovarisSyncronize/AddSynchronizeSignal", "POST", "*"},
      {PROC(bsMarkRecordDirty), "/BovarisSyncronize/MarkRecordDirty", "POST", "*"},
      {CALL(mgCloseDocumentMANAGEMENT_INTRARI_OnServer), "/NorvaManagement/CloseDocumentMANAGEMENT_INTRARI_OnServer", "POST", "*"},
      {CALL(mgReopenDocumentMANAGEMENT_INTRARI_OnServer), "/NorvaManagement/ReopenDocumentMANAGEMENT_INTRARI_OnServer", "POST", "*"},
      {CALL(mgDeleteDocumentMANAGEMENT_INTRARI_OnServer), "/NorvaManagement/DeleteDocumentMANAGEMENT_INTRARI_OnServer", "POST", "*"},
      {CALL(mgAddDocumentProductieLapte_OnServer), "/NorvaManagement/AddDocumentProductieLapte_OnServer", "POST", "*"},
      {CALL(mgCloseDocumentMANAGEMENT_IESIRI_OnServer), "/NorvaManagement/CloseDocumentMANAGEMENT_IESIRI_OnServer", "POST", "*"},
      {CALL(mgReopenDocumentMANAGEMENT_IESIRI_OnServer), "/NorvaManagement/ReopenDocumentMANAGEMENT_IESIRI_OnServer", "POST", "*"},
      {CALL(mgDeleteDocumentMANAGEMENT_IESIRI_OnServer), "/NorvaManagement/DeleteDocumentMANAGEMENT_IESIRI_OnServer", "POST", "*"},
      {CALL(mgAddDocumentConsumLapte_OnServer), "/NorvaManagement/AddDocumentConsumLapte_OnServer", "POST", "*"},
      {CALL(mgAddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer),
       "/NorvaManagement/AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer", "POST", "*"},
      {CALL(mgCloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer),
       "/NorvaManagement/CloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer", "POST", "*"},
      {CALL(mgReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer),
       "/NorvaManagement/ReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer", "POST", "*"},
      {CALL(mgDeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer),
       "/NorvaManagement/DeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer", "POST", "*"},
      {CALL(mgGetFileFromDisk), "/NorvaManagement/GetFileFromDisk", "POST", "*"},
      {CALL(mgInsertProductAndProductSupplier_OnServer), "/NorvaManagement/InsertProductAndProductSupplier_OnServer", "POST", "*"},
      {PROC(mgAssociateProductWithProductSupplier_OnServer),
       "/NorvaManagement/AssociateProductWithProductSupplier_OnServer", "POST", "*"},
      {CALL(mgAddScanCodeList_OnServer), "/NorvaManagement/AddScanCodeList_OnServer", "POST", "*"},
      {CALL(mgDeleteScanCodeList_OnServer), "/NorvaManagement/DeleteScanCodeList_OnServer", "POST", "*"},
      {CALL(mgAddScanCodeListItem_OnServer), "/NorvaManagement/AddScanCodeListItem_OnServer", "POST", "*"},
      {CALL(mgDeleteScanCodeListItem_OnServer), "/NorvaManagement/DeleteScanCodeListItem_OnServer", "POST", "*"},
  };
  return cases;
}

// The reply a case is given, by the method's result kind.
std::string CannedValue(const TContractMethod& m, std::string& expected) {
  // The expected text is set together with the reply, in the form that Str or PROC gives to the
  // method's result.
  switch (m.result) {
    case TResultKind::Text:
      // A letter outside ASCII and quotation marks must survive the encoding and reading of JSON.
      // The method's name makes the reply differ from one method to another.
      expected = std::string("ă-\"") + m.method + "\"";
      return TJSONValue{{"value", expected}}.dump();
    case TResultKind::Integer:
      // The largest signed 32-bit value, which a narrower type on the way would spoil.
      expected = "2147483647";
      return R"({"value":2147483647})";
    case TResultKind::Boolean:
      expected = "true";
      return R"({"value":true})";
    case TResultKind::None:
      // A method without a result still gets a well-formed reply, with a null value.
      expected = "null";
      return R"({"value":null})";
  }
  // Reached only by a value outside the four kinds; each case above returns.
  return "";
}

TEST(CallFrame, EveryClassMethodTakesItsRouteVerbParametersAndBearer) {
  auto& w = World();
  const std::string token = w.cloud->IssueToken("RO1");
  std::set<std::string> covered;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.classMethod);
    // The row is compared with the contract's own entry, which also decides the kind of reply
    // prepared below.
    const TContractMethod& m = FindContractMethod(c.classMethod);
    // The synchronisation and management routes belong to a farm's server; all other rows go to
    // the infrastructure server.
    const bool onFarm = std::string_view(c.route).rfind("/BovarisSyncronize", 0) == 0 ||
                        std::string_view(c.route).rfind("/NorvaManagement", 0) == 0;
    // The two sides of the choice have different types, so the farm's server is cast to the common
    // base to give one reference.
    testing::TLocalHttpServer& server = onFarm ? static_cast<testing::TLocalHttpServer&>(*w.farm1) : w.cloud->Infrastructure();
    const std::string base = onFarm ? w.Farm1XData() : w.cloud->Address();
    // The farm's base address already ends in "/xDATA", so the server sees that path in front of
    // the route. The cloud's address has no such part.
    const std::string prefix = onFarm ? "/xDATA" : "";
    std::string expected;
    server.SetReply(prefix + c.route, 200, CannedValue(m, expected));
    // Drops what earlier rows left, so the count below belongs to this call alone.
    server.ClearRequests();
    const std::string params = ParamsFor(base, token);
    EXPECT_EQ(c.call(params), expected);
    const auto requests = server.Requests();
    // An assertion and not an expectation, because the first request is read next and must exist.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, c.verb);
    // The verb is checked twice: as received by the server and as worked out from the contract.
    EXPECT_EQ(WireVerb(m), c.verb);
    const std::string sent = c.sent;
    // The whole target is compared, so a missing, additional or differently encoded query
    // parameter fails. An empty text means that nothing may follow the route.
    if (sent.rfind("?", 0) == 0 || sent.empty()) {
      EXPECT_EQ(r.target, prefix + c.route + sent);
      if (r.method == "POST") {
        EXPECT_EQ(r.body, "{}");
      }
    } else if (sent == "*" || sent == "ID*") {
      EXPECT_EQ(r.target, prefix + c.route);
      const TJSONValue body = TJSONValue::parse(r.body);
      // The text must arrive unchanged, address and token included. A missing member reads as ""
      // and shows as a failed comparison instead of an exception.
      EXPECT_EQ(body.value("aJSON_PARAMS", ""), params);
      if (sent == "ID*") {
        // This method sends the identifier a second time as a typed parameter, taken from the ID
        // member with its value 7.
        EXPECT_EQ(body.value("aID", 0), 7);
      }
    } else {
      EXPECT_EQ(r.target, prefix + c.route);
      // Both sides are parsed first, so the order of members and the spacing do not matter, but an
      // additional member does.
      EXPECT_EQ(TJSONValue::parse(r.body), TJSONValue::parse(sent));
    }
    // An exempt method must send no Authorization header even though its parameter text contains a
    // token.
    EXPECT_EQ(r.authorization, IsBearerExempt(m) ? "" : "Bearer " + token);
    // The token and the password may travel in the header or the body but never in the address,
    // which servers and proxies commonly write to their logs.
    EXPECT_EQ(r.target.find(token), std::string::npos);
    EXPECT_EQ(r.target.find("parola-1"), std::string::npos);
    covered.insert(c.classMethod);
  }
  // The methods the test servers serve themselves are tested with their
  // callers, the two that take a second text below.
  const std::set<std::string> elsewhere = {
      "authorizationGetNorvaAdminTokenByOperatorAutorizatUserName", "infrastructuraGetBovarisRemoteInfo",
      "infrastructuraUploadDatabaseBovaris", "infrastructuraGetNorvaTargetVersion", "infrastructuraUpdateNorvaTarget",
      "remoteCoreExecSQL", "bsInsertUpdateData", "bsCreateInventarMaterialSeminal"};
  // The sum must be exactly 1. A contract method that is in neither list gives 0 and fails with
  // its name, and one that is in both gives 2, so a new method cannot go untested unnoticed.
  for (const auto& m : CloudContractMethods())
    EXPECT_TRUE(covered.count(m.classMethod) + elsewhere.count(m.classMethod) == 1) << m.classMethod;
}

TEST(CallFrame, TargetMethodsSendTheSecondTextAndTheContent) {
  auto& w = World();
  auto& infra = w.cloud->Infrastructure();
  infra.SetReply("/NorvaInfrastructura/GetNorvaTargetVersion", 200, R"({"value":"8.1"})");
  infra.SetReply("/NorvaInfrastructura/UpdateNorvaTarget", 200, R"({"value":true})");
  const std::string token = w.cloud->IssueToken("RO1");
  // The first text supplies only the address and the token; the second argument is what must be
  // sent as aJSON_PARAMS.
  const std::string params = SetAUTH_JWT_TOKEN(SetSegmentString("", "URI", w.cloud->Address()), token);
  infra.ClearRequests();
  EXPECT_EQ(F::infrastructuraGetNorvaTargetVersion(params, R"({"TARGET":"x"})"), "8.1");
  // Zero, a value above 127 and a line break are bytes that handling as text would cut off or
  // change.
  const TBytes content = {0, 1, 2, 250, 13, 10};
  EXPECT_TRUE(F::infrastructuraUpdateNorvaTarget(params, R"({"TARGET":"y"})", content));
  const auto r = infra.Requests();
  // Guards the two indexed reads below.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].method, "POST");
  // The complete body is compared: nothing of the first text may be sent along with the second.
  EXPECT_EQ(TJSONValue::parse(r[0].body), TJSONValue::parse(R"({"aJSON_PARAMS":"{\"TARGET\":\"x\"}"})"));
  const TJSONValue b = TJSONValue::parse(r[1].body);
  EXPECT_EQ(b.value("aJSON_PARAMS", ""), R"({"TARGET":"y"})");
  // The content travels as Base64 and must decode to the same six bytes.
  EXPECT_EQ(Base64ToStream(b.value("AContent", "")), content);
  EXPECT_EQ(r[1].authorization, "Bearer " + token);
}

TEST(CallFrame, ParameterTextFaultsAreRaisedBeforeAnyRequest) {
  auto& w = World();
  struct Case {
    std::string params;
    std::function<void(const std::string&)> call;
    std::string message;
  };
  // A working address, so that in the rows using it the missing member is the only fault and a
  // request that slipped out would reach a server and be counted.
  const std::string uri = w.Farm1XData();
  // Text that is no JSON is reported as such, before any member is looked for. The two rows for
  // the inactivation method leave out one parameter each, so both are shown to be required.
  const std::vector<Case> cases = {
      {R"({"AUTH_JWT_TOKEN":"t"})", [](const std::string& p) { F::bsGetCurrentVersionFromServer(p); },
       "Invalid Segment URI!"},
      {"not json", [](const std::string& p) { F::bsGetCurrentVersionFromServer(p); }, "Invalid JSON"},
      {TJSONValue{{"URI", uri}}.dump(), [](const std::string& p) { F::bsCreateOnlyNewIndexOnServer(p); },
       "Invalid Segment NEW_VERSION!"},
      {TJSONValue{{"URI", uri}}.dump(),
       [](const std::string& p) { F::authorizationGetNorvaAdminTokenByTERMINALID(p); },
       "Invalid Segment TERMINALID!"},
      {TJSONValue{{"URI", uri}, {"INACTIVATE", true}}.dump(),
       [](const std::string& p) { F::operatorInactivateNorvaOperatorAutorizatByAUTH_TOKEN(p); },
       "Invalid Segment ID!"},
      {TJSONValue{{"URI", uri}, {"ID", 3}}.dump(),
       [](const std::string& p) { F::operatorInactivateNorvaOperatorAutorizatByAUTH_TOKEN(p); },
       "Invalid Segment INACTIVATE!"},
      {TJSONValue{{"URI", uri}}.dump(), [](const std::string& p) { F::remoteCoreExecSQL(p); },
       "Invalid Segment SQL_STRING!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    // Counted over the cloud's requests before and after the call; an equal count shows that the
    // fault was found before sending.
    const std::size_t before = w.cloud->AllRequests().size();
    EXPECT_EQ(MessageOf([&] { c.call(c.params); }), c.message);
    EXPECT_EQ(w.cloud->AllRequests().size(), before);
  }
}

TEST(CallFrame, KeywordJoinsTheBaseAndAnEmptyOneAddsNothing) {
  auto& w = World();
  auto& infra = w.cloud->Infrastructure();
  // Two routes with different replies, so the returned text tells which one was called.
  infra.SetReply("/api/NorvaCore/GetAPP_NAME", 200, R"({"value":"cu cuvant"})");
  infra.SetReply("/NorvaCore/GetAPP_NAME", 200, R"({"value":"fara"})");
  // The keyword becomes a path part between the address and the route: "/api" and then
  // "/NorvaCore/GetAPP_NAME".
  EXPECT_EQ(F::coreGetAPP_NAME(TJSONValue{{"URI", w.cloud->Address()}, {"KEYWORD", "api"}}.dump()), "cu cuvant");
  // An empty keyword must not leave an additional slash, which would miss the prepared route.
  EXPECT_EQ(F::coreGetAPP_NAME(TJSONValue{{"URI", w.cloud->Address()}, {"KEYWORD", ""}}.dump()), "fara");
}

TEST(CallFrame, IsJSONResultOkReadsTheRequiredResult) {
  EXPECT_TRUE(F::IsJSONResultOk(R"({"RESULT":1})"));
  EXPECT_FALSE(F::IsJSONResultOk(R"({"RESULT":0})"));
  // Only 1 means success; other numbers are not taken as true.
  EXPECT_FALSE(F::IsJSONResultOk(R"({"RESULT":2})"));
  // A missing RESULT is an error and not a failed result, so a caller cannot mistake a malformed
  // reply for a refusal.
  EXPECT_EQ(MessageOf([] { F::IsJSONResultOk("{}"); }), "Invalid Segment RESULT!");
  EXPECT_EQ(MessageOf([] { F::IsJSONResultOk("x"); }), "Invalid JSON");
}

// ---- Failures ------------------------------------------------------------------

struct TranslateCase {
  // Who made the call: its kind selects some of the wording and its address is named in connection
  // failures.
  TCloudClientRef client;
  std::string text;
  std::string message;
  // True when the text is a refusal by the server's own rules, meant to be shown to the user as it
  // is.
  bool business;
};

TEST(CallFrame, TranslatorRules) {
  // The same kind of failure is worded differently for each kind of client, so there is one of
  // each.
  const TCloudClientRef x{TCloudClientRef::XData, "https://s.example/x"};
  const TCloudClientRef rdb{TCloudClientRef::RemoteDB, "https://db.example"};
  // A client without a kind has no address to name; a connection failure then says "Unknown
  // Sparkle Class" in its place.
  const TCloudClientRef other{};
  // Status 400 with the code "Exception" and 409 without a code are business errors; 404 with
  // "NotFound" and 500 with code 7 are not, though their message lines are extracted in the same
  // way. 503 gives a fixed text, and codes 12029 and 12002 give the connection text with the
  // original appended. Message lines are trimmed at the ends but keep the breaks between them.
  // When no message line is left, the trimmed original is used, and a text of blanks alone comes
  // back untouched.
  const std::vector<TranslateCase> cases = {
      {x, "Could not perform WinHttp operation.\r\nError: (12029) refuzat", 
       "Cannot connect to the server https://s.example/x\r\nError: 12029\r\nPlease check your internet connection."
       "\r\nOriginal message:\r\nCould not perform WinHttp operation.\r\nError: (12029) refuzat",
       false},
      {rdb, "RemoteDB request error: https://db.example/RemoteDB\r\n503 oprit",
       "The service is temporarily unavailable. (status code=503)\r\nServer: https://db.example/RemoteDB\r\n"
       "The remote service may be stopped. Please try again in a few minutes.",
       false},
      {rdb, "RemoteDB request error: http://h:1/RemoteDB\r\n  400 refuzat",
       "Server request failed. (status code=400)\r\nServer: http://h:1/RemoteDB\r\nOriginal message:\r\n"
       "RemoteDB request error: http://h:1/RemoteDB\r\n  400 refuzat",
       false},
      {x, "XData server request error.\r\nUri: u\r\nStatus code: 400\r\nError Code: Exception\r\n  Nu se poate!  ",
       "Nu se poate!", true},
      {x, "XData server request error.\r\nUri: u\r\nStatus code: 404\r\nError Code: NotFound\r\nLinia 1\r\nLinia 2",
       "Linia 1\r\nLinia 2", false},
      {x, "XData server request error.\r\nUri: u\r\nError Code: 12002\r\ntimeout", 
       "Cannot connect to the server https://s.example/x\r\nPlease check your internet connection.\r\nOriginal "
       "message:XData server request error.\r\nUri: u\r\nError Code: 12002\r\ntimeout",
       false},
      {x, "XData server request error.\r\nUri: u\r\nStatus code: 503\r\n",
       "The service is temporarily unavailable. (status code=503)\r\nPlease try again in a few minutes.", false},
      {x, "XData server request error.\r\nUri: u\r\nStatus code: 500\r\nError Code: 7\r\nCrash\r\n", "Crash", false},
      {x, "XData server request error.\r\nStatus code: 409\r\nConflict here\r\n\r\n", "Conflict here", true},
      {other, "Invalid Segment NEW_VERSION!", "Invalid Segment NEW_VERSION!", false},
      {other, "Error Code: 12029", "Cannot connect to the server Unknown Sparkle Class\r\nPlease check your internet "
                                   "connection.\r\nOriginal message:Error Code: 12029", false},
      {x, "Error Code: 77\r\n \r\n", "Error Code: 77", false},
      {x, " \r\n", " \r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of what is expected, so a path that forgets to set the flag fails.
    bool business = !c.business;
    EXPECT_EQ(F::TranslateServerErrorMessage(c.client, c.text, business), c.message);
    EXPECT_EQ(business, c.business);
  }
}

TEST(CallFrame, FailuresOfRealRequestsReachTheCallerTranslated) {
  auto& w = World();
  auto& infra = w.cloud->Infrastructure();
  const std::string base = w.cloud->Address();
  // The same rules as above, now from a real reply: status 400 with the code "Exception" must
  // arrive as the business exception type, with the server's message alone.
  infra.SetReply("/NorvaCore/GetAPP_VERSION", 400,
                 R"({"error":{"code":"Exception","message":"In acest moment se efectueaza o sincronizare cu un alt utilizator!"}})");
  try {
    F::coreGetAPP_VERSION(TJSONValue{{"URI", base}}.dump());
    // Without this the test would pass when the call raises nothing.
    ADD_FAILURE() << "nothing raised";
  } catch (const eNorvaBusinessException& e) {
    EXPECT_STREQ(e.what(), "In acest moment se efectueaza o sincronizare cu un alt utilizator!");
  }
  // A code with a name of its own makes it an ordinary error, although the message is again passed
  // on alone.
  infra.SetReply("/NorvaCore/GetAPP_NAME", 404, R"({"error":{"code":"NotFound","message":"Metoda lipseste"}})");
  try {
    F::coreGetAPP_NAME(TJSONValue{{"URI", base}}.dump());
    ADD_FAILURE() << "nothing raised";
  } catch (const eNorvaBusinessException&) {
    // Handlers are tried in order, so the business type is caught here and cannot pass as the
    // general error below.
    ADD_FAILURE() << "a named code is no business error";
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Metoda lipseste");
  }
  // The body is not JSON, and its word "busy" must not appear in the text: for 503 the status
  // alone decides.
  infra.SetReply("/NorvaCore/GetAPP_INSTANCE", 503, "busy");
  EXPECT_EQ(MessageOf([&] { F::coreGetAPP_INSTANCE(TJSONValue{{"URI", base}}.dump()); }),
            "The service is temporarily unavailable. (status code=503)\r\nPlease try again in a few minutes.");

  // A port nobody listens on.
  const int freePort = ClosedPort();
  const std::string closed = "http://127.0.0.1:" + std::to_string(freePort);
  const std::string refused = MessageOf([&] { F::coreGetAPP_NAME(TJSONValue{{"URI", closed}}.dump()); });
  // Only the beginning is compared; what follows is the transport's own wording.
  EXPECT_EQ(refused.rfind("Cannot connect to the server " + closed + "\r\nPlease check your internet connection."
                          "\r\nOriginal message:",
                          0),
            0u)
      << refused;

  // The remote database stopped behind its server.
  TRemoteDBDatabase db;
  // The plain base address without "/xDATA": the database adds "/RemoteDB" itself, and the
  // expected text names the address in that form.
  db.SetServerAddress(base);
  infra.SetReply("/RemoteDB/connect", 503, "");
  try {
    db.Connect();
    ADD_FAILURE() << "nothing raised";
  } catch (const std::exception& e) {
    // Translated in the way TRemoteDB_Helper does it: the caught exception is given to
    // RaiseServerException with the RemoteDB kind, and the message of what that raises is
    // compared.
    EXPECT_EQ(MessageOf([&] { F::RaiseServerException({TCloudClientRef::RemoteDB, base}, e); }),
              "The service is temporarily unavailable. (status code=503)\r\nServer: " + base +
                  "/RemoteDB\r\nThe remote service may be stopped. Please try again in a few minutes.");
  }
}

TEST(CallFrame, NoAnswerInTimeGivesTheTimeOutText) {
  // A server of its own, so the delayed reply cannot hold up the servers shared by the other
  // tests.
  testing::TLocalHttpServer slow;
  slow.Http().Get("/NorvaCore/GetAPP_NAME", [](const httplib::Request&, httplib::Response& res) {
    // Must be clearly longer than the one-second limit set below; with 2.5 seconds the client
    // gives up long before the reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    res.set_content(R"({"value":"late"})", "application/json");
  });
  slow.Start();
  auto& api = TNorva_xData_ApiDataInfo::GetInstance();
  // The limit is shared by all calls in the process, so it is saved here and put back right after
  // the one call that needs it.
  const long saved = api.fCALL_TIMEOUT;
  // In seconds.
  api.fCALL_TIMEOUT = 1;
  const std::string text = MessageOf([&] { F::coreGetAPP_NAME(TJSONValue{{"URI", slow.Address()}}.dump()); });
  api.fCALL_TIMEOUT = saved;
  EXPECT_EQ(text.rfind("Cannot connect to the server " + slow.Address(), 0), 0u) << text;
  // The time-out code must stay in the text, because it is what tells a slow server from a refused
  // connection, as both begin with the same sentence.
  EXPECT_NE(text.find("Error Code: 12002"), std::string::npos) << text;
}

}  // namespace
}  // namespace bovaris
