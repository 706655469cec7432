// The program's side of the cloud: the operator token through
// ShellServices(), and the windows' access to the farm's server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/text/json_segments.h"
#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/cloud_services.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"

namespace bovaris {
namespace {

// The tests share one server, one farm database and one folder, so a row that a test leaves behind
// is visible to the next one.
class CloudServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The environment is set before the server and the farm database are made, so that code
    // reading it during their creation sees the test's values.
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    sDir = new testing::TempDir("bovaris_cloud_services_");
    setenv("BOVARIS_DATA_ROOT", sDir->File("data").c_str(), 1);
    sCloud = new testing::TCloudTestServer();
    std::filesystem::create_directories(sDir->File("farm"));
    sCloud->AddFarm("RO7", "op", "pw", testing::FreshFarmDatabase(sDir->File("farm")));
    // The addresses live in process-wide singletons. They are pointed at the local server here,
    // before the services are installed and any test makes a call.
    auto& api = TNorva_xData_ApiDataInfo::GetInstance();
    api.fAPI_AUTH_NORVA_SOFT = sCloud->Address();
    api.fAPI_INFRASTRUCTURA_NORVA_SOFT = sCloud->Address();
    TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB = testing::TCloudTestServer::RemoteTemplate();
    InstallCloudServices();
  }
  static void TearDownTestSuite() {
    // The server goes first, since the folder holds the database file of its farm.
    delete sCloud;
    delete sDir;
  }
  static testing::TempDir* sDir;
  static testing::TCloudTestServer* sCloud;
};

testing::TempDir* CloudServicesTest::sDir = nullptr;
testing::TCloudTestServer* CloudServicesTest::sCloud = nullptr;

// The token is checked by asking the server which client it belongs to; a wrong password must
// raise an error and not return an empty token.
TEST_F(CloudServicesTest, TheDataModuleGetsItsTokenThroughShellServices) {
  ASSERT_NE(ShellServices().cloud, nullptr);
  const std::string token = ShellServices().cloud->GetNorvaAdminTokenByOperatorAutorizat("RO7", "op", "pw");
  EXPECT_EQ(sCloud->ClientOfToken(token), "RO7");
  EXPECT_THROW(ShellServices().cloud->GetNorvaAdminTokenByOperatorAutorizat("RO7", "op", "x"), std::exception);
}

// Follows one row through its life: written, read back, deleted, and then no longer found. The
// steps depend on each other's result, so their order matters.
TEST_F(CloudServicesTest, WindowsReadWriteAndDeleteRowsOnTheFarmServer) {
  ASSERT_NE(RemoteRecordAccessFactory(), nullptr);
  TTerminalInfo t;
  t.COD_CLIENT = "RO7";
  const std::string token = ShellServices().cloud->GetNorvaAdminTokenByOperatorAutorizat("RO7", "op", "pw");
  auto access = RemoteRecordAccessFactory()->Create(t, token);
  access->ConnectToRemoteDatabase();
  EXPECT_TRUE(access->InsertUpdateData(R"({"REC_VERSION":1,"TABLE_NAME":"JUDETE","IDGLOBAL":"J-9","NUME":"Cluj","COD":"CJ"})"));
  // ASSERT stops the test here on failure, because the next line reads the dataset that this call
  // fills.
  ASSERT_TRUE(access->GetRecordFromServerByTABLE_IDGLOBAL("JUDETE", "J-9"));
  EXPECT_EQ(access->RemoteDataset().FieldByName("NUME").AsString(), "Cluj");
  // The key is bound: a key that reads as SQL deletes nothing.
  EXPECT_FALSE(access->DeleteRecordByTABLE_IDGLOBAL("JUDETE", "x' OR '1'='1"));
  EXPECT_TRUE(access->DeleteRecordByTABLE_IDGLOBAL("JUDETE", "J-9"));
  EXPECT_FALSE(access->GetRecordFromServerByTABLE_IDGLOBAL("JUDETE", "J-9"));
  // The request count shows where the bad table name is refused: it stays the same, so the error
  // is raised on the client before anything is sent.
  const std::size_t before = sCloud->AllRequests().size();
  EXPECT_THROW(access->DeleteRecordByTABLE_IDGLOBAL("JUDETE; DROP TABLE X", "J-9"), std::exception);
  EXPECT_EQ(sCloud->AllRequests().size(), before);
  // The semen inventory goes to the helper's own port.
  const std::string reply = access->CreateInventarMaterialSeminalOnServer(R"({"OPERATOR_IDGLOBAL":2})");
  EXPECT_EQ(GetSegmentInteger(reply, "RESULT", true), 1);
  // rfind with position 0 can match only at the start, so a result of 0 means that the key begins
  // with this prefix.
  EXPECT_EQ(GetSegmentString(reply, "RESULT_IDGLOBAL", true).rfind("INV-RO7-", 0), 0u);
  access->DisconnectFromRemoteDatabase();
}

}  // namespace
}  // namespace bovaris
