// Servers that misbehave: a 500 with a proxy's page or an empty body, an
// answer cut off after its status line, a body slower than the call's limit,
// and values of the wrong kind; through the contract calls and through the
// remote database.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/remote_db/remote_db.h"
#include "desktop/cloud_sync/client/management_calls.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/client/tests/cloud_fixture.h"
#include "desktop/cloud_sync/client/xdata_functions.h"

namespace bovaris {
namespace {

using cloudtest::World;
using F = TNorva_xDATA_Functions;
using testing::TScriptedAnswer;

constexpr const char* kHtmlPage = "<html><body><h1>502 Bad Gateway</h1>\r\n<p>nginx</p></body></html>\r\n";
// A body long enough to be cut in two.
const std::string kLongValue = R"({"value":")" + std::string(4000, 'x') + R"("})";

struct TCaught {
  std::string text;
  bool business = false;
  bool raised = false;
};

template <typename Call>
TCaught Catch(Call&& call) {
  TCaught c;
  try {
    call();
  } catch (const eNorvaBusinessException& e) {
    c = {e.what(), true, true};
  } catch (const std::exception& e) {
    c = {e.what(), false, true};
  }
  return c;
}

// Restores the call limit a test shortened.
struct TCallTimeout {
  explicit TCallTimeout(long seconds) : saved(TNorva_xData_ApiDataInfo::GetInstance().fCALL_TIMEOUT) {
    TNorva_xData_ApiDataInfo::GetInstance().fCALL_TIMEOUT = seconds;
  }
  ~TCallTimeout() { TNorva_xData_ApiDataInfo::GetInstance().fCALL_TIMEOUT = saved; }
  long saved;
};

std::string CannotConnect(const std::string& server) {
  return "Cannot connect to the server " + server + "\r\nPlease check your internet connection.\r\nOriginal message:";
}

TEST(MisbehavingServer, ContractCallsGiveTheFrameTexts) {
  auto& w = World();
  auto& infra = w.cloud->Infrastructure();
  const std::string base = w.cloud->Address();
  const std::string params = TJSONValue{{"URI", base}}.dump();
  const std::string path = "/NorvaCore/GetAPP_NAME";
  const std::string statusAndServer = "Status code: 500\r\nServer: " + base;
  struct Case {
    const char* name;
    TScriptedAnswer answer;
    std::string text;       // the whole text, or its start when prefix is set
    bool prefix;
    std::string contains;   // also in the text
    bool business;
  };
  const std::vector<Case> cases = {
      {"a proxy's page with 500", {TScriptedAnswer::Whole, 500, kHtmlPage, "text/html"}, statusAndServer, false, "",
       false},
      {"an empty 500", {TScriptedAnswer::Whole, 500, ""}, statusAndServer, false, "", false},
      {"a 500 with an error object without a message",
       {TScriptedAnswer::Whole, 500, R"({"error":{"code":"ServerError","message":""}})"}, statusAndServer, false, "",
       false},
      // A transfer that did not complete is no refusal of the server.
      {"a body cut off after the status line", {TScriptedAnswer::Truncated, 200, kLongValue}, CannotConnect(base),
       true, "Status code: 200\r\nError Code: 12029\r\n", false},
      {"a body slower than the call's limit", {TScriptedAnswer::Slow, 200, kLongValue, "application/json", 2500},
       CannotConnect(base), true, "Status code: 200\r\nError Code: 12002\r\n", false},
      // As the frame gives them.
      {"a 200 that is not JSON", {TScriptedAnswer::Whole, 200, kHtmlPage, "text/html"}, "Invalid JSON", false, "",
       false},
      {"a 404 page", {TScriptedAnswer::Whole, 404, kHtmlPage, "text/html"}, "Status code: 404", false, "", true},
  };
  TCallTimeout limit(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    infra.Script(path, c.answer);
    const TCaught caught = Catch([&] { F::coreGetAPP_NAME(params); });
    ASSERT_TRUE(caught.raised);
    if (c.prefix)
      EXPECT_EQ(caught.text.rfind(c.text, 0), 0u) << caught.text;
    else
      EXPECT_EQ(caught.text, c.text);
    EXPECT_NE(caught.text.find(c.contains), std::string::npos) << caught.text;
    EXPECT_EQ(caught.business, c.business) << caught.text;
  }
  infra.ClearScripts();
}

TEST(MisbehavingServer, AServerFileThatIsNoTextSavesNothing) {
  auto& w = World();
  TManagementServerCalls calls;
  calls.Setup(w.Farm1XData(), w.cloud->IssueToken("RO1"));
  const std::filesystem::path local = std::filesystem::temp_directory_path() / "raport_valoare.pdf";
  for (const char* body : {R"({"value":null})", R"({"value":12})", R"({"value":true})", R"({"value":{"a":1}})"}) {
    SCOPED_TRACE(body);
    std::filesystem::remove(local);
    w.farm1->Script("/xDATA/NorvaManagement/GetFileFromDisk", {TScriptedAnswer::Whole, 200, body});
    EXPECT_EQ(calls.GetFileFromDiskFromServer("C:\\Docs\\raport_valoare.pdf", true), "");
    EXPECT_FALSE(std::filesystem::exists(local));
  }
  // Base64 text is saved.
  w.farm1->Script("/xDATA/NorvaManagement/GetFileFromDisk", {TScriptedAnswer::Whole, 200, R"({"value":"QUJD"})"});
  EXPECT_EQ(calls.GetFileFromDiskFromServer("raport_valoare.pdf", true), local.string());
  EXPECT_EQ(std::filesystem::file_size(local), 3u);
  w.farm1->ClearScripts();
}

TEST(MisbehavingServer, TheRemoteDatabaseGivesTheFrameTexts) {
  auto& w = World();
  const std::string server = w.farm1->Address();
  const std::string token = w.cloud->IssueToken("RO1");
  struct Case {
    const char* name;
    const char* route;
    TScriptedAnswer answer;
    std::string start;
    std::string contains;
  };
  const std::string failed = "Server request failed. (status code=500)\r\nServer: " + server + "/RemoteDB\r\n";
  const std::vector<Case> cases = {
      {"a proxy's page with 500", "/RemoteDB/query", {TScriptedAnswer::Whole, 500, kHtmlPage, "text/html"}, failed,
       ""},
      {"an empty 500", "/RemoteDB/query", {TScriptedAnswer::Whole, 500, ""}, failed, ""},
      {"an answer cut off", "/RemoteDB/query",
       {TScriptedAnswer::Truncated, 200, R"({"columns":[],"rows":[],"cursor":null,"pad":")" + std::string(3000, 'a') + "\"}"},
       CannotConnect(server), "Status code: 200\r\nError Code: 12029\r\n"},
      {"an answer slower than the call's limit", "/RemoteDB/query",
       {TScriptedAnswer::Slow, 200, R"({"columns":[],"rows":[],"cursor":null,"pad":")" + std::string(3000, 'a') + "\"}",
        "application/json", 2500},
       CannotConnect(server), "Status code: 200\r\nError Code: 12002\r\n"},
  };
  // The helper takes the call limit when it is made.
  TCallTimeout limit(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRemoteDB_Helper helper;
    helper.Setup(server, token);
    helper.ConnectToRemoteDatabase();
    w.farm1->Script(c.route, c.answer);
    const TCaught caught = Catch([&] { helper.GetRecordFromServerBySQL("SELECT ID FROM JUDETE"); });
    w.farm1->ClearScripts();
    ASSERT_TRUE(caught.raised);
    EXPECT_EQ(caught.text.rfind(c.start, 0), 0u) << caught.text;
    EXPECT_NE(caught.text.find(c.contains), std::string::npos) << caught.text;
    EXPECT_FALSE(caught.business);
  }
}

}  // namespace
}  // namespace bovaris
