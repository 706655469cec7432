// What must never happen: a farm's token opening another farm's server,
// passwords or tokens in a URL, a text changed on its way, a server trusted
// without its authority or under another name.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/remote_db/remote_db.h"
#include "core/remote_db/remote_http.h"
#include "core/text/core_functions.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/client/tests/cloud_fixture.h"

namespace bovaris {
namespace {

using cloudtest::MessageOf;
using cloudtest::World;
using F = TNorva_xDATA_Functions;

// Tries farm 1's token on each way into farm 2: the remote database, the SQL contract and the port
// query. The last part uses the same token on its own farm, so the refusals cannot come from a bad
// token.
TEST(CloudSecurity, AFarmsTokenOpensNoOtherFarm) {
  auto& w = World();
  TNorvaAdminJWT token1;
  GetNorvaAdminTokenByOperatorAutorizat("RO1", "operator1", "parola-1", token1);
  // The remote database of farm 2 with farm 1's token.
  TRemoteDBDatabase db;
  db.SetServerAddress(w.farm2->Address());
  db.SetToken(token1);
  const std::string text = MessageOf([&] { db.Connect(); });
  // The text must hold the address and, on a line of its own, the status.
  // TranslateServerErrorMessage depends on this form when it looks for a line that begins with
  // three digits.
  EXPECT_NE(text.find("RemoteDB request error: " + w.farm2->Address() + "/RemoteDB\r\n401"), std::string::npos) << text;
  // No token at all.
  db.SetToken("");
  EXPECT_THROW(db.Connect(), ERemoteDBRequestError);
  // The contracts of farm 2, and its port.
  const std::string p = SetAUTH_JWT_TOKEN(
      SetSegmentString(R"({"SQL_STRING":"DELETE FROM JUDETE"})", "URI", w.farm2->Address() + "/xDATA"), token1);
  // Invoke takes both the address and the token from the parameter text, so this text sends farm
  // 1's token to farm 2's server.
  EXPECT_THROW(F::remoteCoreExecSQL(p), ENorvaError);
  // The token is valid for the infrastructure server, but the port of another client is still
  // refused.
  EXPECT_THROW(GetClientPortFromServer("RO2", token1), ENorvaError);
  // A helper of farm 1 connects with its token (never with empty credentials).
  TBovarisRemoteDB_Helper helper;
  TTerminalInfo t;
  // User name and password stay empty. Only the token can open the connection below.
  t.COD_CLIENT = "RO1";
  helper.Setup(t, token1);
  helper.ConnectToRemoteDatabase();
  EXPECT_EQ(w.farm1->Requests().back().authorization, "Bearer " + token1);
}

TEST(CloudSecurity, RemoteSQLIsOneDataStatementOnAUserTable) {
  auto& w = World();
  const std::string token = w.cloud->IssueToken("RO1");
  TRemoteDB_Helper helper;
  helper.Setup(w.farm1->Address(), token);
  // Each statement breaks the rule in its own way: a schema change, two statements in one text, a
  // system table, a query, a procedure call and a grant.
  for (const char* sql : {"DROP TABLE JUDETE", "DELETE FROM JUDETE; DELETE FROM LOCALITATI",
                          "UPDATE RDB$DATABASE SET RDB$DESCRIPTION = NULL", "SELECT * FROM JUDETE",
                          "EXECUTE PROCEDURE X", "GRANT ALL ON JUDETE TO PUBLIC"}) {
    SCOPED_TRACE(sql);
    // Only the business exception is caught. A refusal of another type, such as a lost connection,
    // leaves the loop and fails the test, so it cannot pass for the server's judgement.
    try {
      helper.ExecSQL(sql);
      ADD_FAILURE() << "not refused";
    } catch (const eNorvaBusinessException&) {
      // the server's refusal (status 400, "Exception")
    }
  }
}

TEST(CloudSecurity, NoPasswordOrTokenTravelsInAURL) {
  auto& w = World();
  TNorvaAdminJWT token;
  GetNorvaAdminTokenByOperatorAutorizat("RO1", "operator1", "parola-1", token);
  TBovarisRemoteDB_Helper helper;
  TTerminalInfo t;
  t.COD_CLIENT = "RO1";
  helper.Setup(t, token);
  helper.ConnectToRemoteDatabase();
  helper.GetRecordFromServerByTABLE_IDGLOBAL("JUDETE", "x");
  helper.ExecSQL("DELETE FROM JUDETE WHERE IDGLOBAL = 'none'");
  // The farm needs a prepared answer here, because the call must succeed for its address to be
  // worth checking.
  w.farm1->SetReply("/xDATA/BovarisSyncronize/GetCurrentVersionFromServer", 200, R"({"value":1})");
  SyncGetCurrentVersionFromServer(helper.ClientPort(), token);
  // The old-style parameter text carries address, password and token together. Invoke takes
  // address and token out for routing, but the whole text is still sent as aJSON_PARAMS.
  const std::string text =
      SetAUTH_JWT_TOKEN(TJSONValue{{"URI", w.cloud->Address()}, {"PASSWORD", "parola-1"}}.dump(), token);
  // This method is listed as GET in the contract table. Its whole-text parameter makes WireVerb
  // choose POST, which keeps the password in this text out of the address.
  w.cloud->Infrastructure().SetReply("/NorvaOperatorAutorizat/UpdateNorvaOperatorAutorizatPassword", 200,
                                     R"({"value":true})");
  EXPECT_TRUE(F::operatorUpdateNorvaOperatorAutorizatPassword(text));
  // The log of the whole cloud is searched, so logins and helper calls from earlier steps are
  // checked too.
  for (const auto& r : w.cloud->AllRequests()) {
    SCOPED_TRACE(r.target);
    EXPECT_EQ(r.target.find("parola"), std::string::npos);
    EXPECT_EQ(r.target.find(token), std::string::npos);
    EXPECT_EQ(r.target.find("AUTH_JWT_TOKEN"), std::string::npos);
  }
}

TEST(CloudSecurity, TextsArriveAndReturnByteForByte) {
  // A server that answers each call with the text it received.
  testing::TLocalHttpServer echo;
  // Returns the decoded query parameter, so a match in the test covers the escaping on the way out
  // and the JSON text on the way back.
  echo.Http().Get("/NorvaInfrastructura/GetBovarisRemoteInfo", [](const httplib::Request& req, httplib::Response& res) {
    testing::SendWireJSON(res, TJSONValue{{"value", req.get_param_value("aCOD_CLIENT")}});
  });
  // Compares on the server side and answers true or false, which checks the text as it arrived and
  // not only after a round trip.
  echo.Http().Post("/NorvaInfrastructura/UpdateProgramVersion", [](const httplib::Request& req, httplib::Response& res) {
    const std::string p = TJSONValue::parse(req.body).value("aJSON_PARAMS", "");
    testing::SendWireJSON(res, TJSONValue{{"value", GetSegmentString(p, "TEXT", true) == "ă ș \" \\ \r\n \t \x01 /"}});
  });
  echo.Start();
  // The tail holds characters with a meaning in a query. Unescaped, the value would end at "&",
  // "+" would turn into a space and "%20" would be decoded.
  const std::string weird = "ă ș \" \\ \r\n \t \x01 / + & = ? %20";
  const std::string p = TJSONValue{{"URI", echo.Address()}, {"COD_CLIENT", weird}}.dump();
  EXPECT_EQ(F::infrastructuraGetBovarisRemoteInfo(p), weird);
  const std::string q = SetSegmentString(TJSONValue{{"URI", echo.Address()}}.dump(), "TEXT", "ă ș \" \\ \r\n \t \x01 /");
  EXPECT_TRUE(F::infrastructuraUpdateProgramVersion(q));
  const auto r = echo.Requests();
  ASSERT_EQ(r.size(), 2u);
  // The received text must equal the sent one as a string and not merely as equivalent JSON.
  EXPECT_EQ(TJSONValue::parse(r[1].body).value("aJSON_PARAMS", ""), q);
}

// ---- TLS -----------------------------------------------------------------------

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Creates a throwaway authority and two server certificates with the openssl command line tool.
// The tool must be on the path, otherwise SetUp fails and the test body does not run.
class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& w = World();
    dir = w.dir.File("tls");
    std::filesystem::create_directories(dir);
    const std::string d = dir + "/";
    ASSERT_EQ(Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=BovarisTestCA -keyout " + d +
                  "ca.key -out " + d + "ca.pem"),
              0);
    // Both certificates are signed by the same authority, so the second server can be refused only
    // because of its name.
    for (const std::string host : {"127.0.0.1", "other.example"}) {
      const std::string n = d + host;
      // The client connects to an address literal, and that is matched against an IP entry of the
      // certificate and not against a DNS entry.
      const std::string san = host == "127.0.0.1" ? "IP:127.0.0.1" : "DNS:other.example";
      ASSERT_EQ(Shell("openssl req -newkey rsa:2048 -nodes -subj /CN=" + host + " -keyout " + n + ".key -out " + n +
                    ".csr"),
                0);
      std::ofstream(n + ".ext") << "subjectAltName=" << san << "\n";
      ASSERT_EQ(Shell("openssl x509 -req -in " + n + ".csr -CA " + d + "ca.pem -CAkey " + d +
                    "ca.key -CAcreateserial -days 2 -extfile " + n + ".ext -out " + n + ".pem"),
                0);
    }
  }
  std::string dir;
};

// A local server that speaks TLS and knows one route. That route belongs to NorvaCore, which is
// exempt from the bearer, so the parameter text needs only an address.
class TTlsServer : public testing::TLocalHttpServer {
 public:
  TTlsServer(const std::string& cert, const std::string& key)
      : TLocalHttpServer(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())) {
    Http().Get("/NorvaCore/GetAPP_NAME", [](const httplib::Request&, httplib::Response& res) {
      testing::SendWireJSON(res, TJSONValue{{"value", "Bovaris"}});
    });
  }
  // Always the loopback address, also for the server whose certificate names another host. That is
  // what produces the name mismatch.
  std::string Https() const { return "https://127.0.0.1:" + std::to_string(Port()); }
};

TEST_F(TlsTest, TheServerIsTrustedOnlyThroughItsAuthorityAndName) {
  auto& api = TNorva_xData_ApiDataInfo::GetInstance();
  TTlsServer good(dir + "/127.0.0.1.pem", dir + "/127.0.0.1.key");
  good.Start();
  TTlsServer wrongName(dir + "/other.example.pem", dir + "/other.example.key");
  wrongName.Start();
  // Gives the text of what was raised. The comparison inside also makes sure that a call without
  // an exception brought the right answer.
  const auto call = [](const std::string& base) {
    return MessageOf([&] { EXPECT_EQ(F::coreGetAPP_NAME(TJSONValue{{"URI", base}}.dump()), "Bovaris"); });
  };
  api.fCA_FILE = "";
  // The server is the correct one, but its authority has not been named yet, so the handshake
  // fails and is reported as a failed connection.
  EXPECT_NE(call(good.Https()).find("Cannot connect to the server"), std::string::npos);
  api.fCA_FILE = dir + "/ca.pem";
  EXPECT_EQ(call(good.Https()), "(nothing raised)");
  // The authority is now known and the first server was just accepted, so this failure comes from
  // the name alone.
  EXPECT_NE(call(wrongName.Https()).find("Cannot connect to the server"), std::string::npos);
  // The settings are a singleton, so the file name would otherwise stay in force for later tests.
  api.fCA_FILE = "";
}

}  // namespace
}  // namespace bovaris
