// The local cloud for the client tests: the authorization and infrastructure
// server and two farms, each over its own copy of the farm database, with
// the endpoint settings pointed at them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"

namespace bovaris::cloudtest {

inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

struct TCloudWorld {
  testing::TempDir dir{"bovaris_cloud_"};
  std::unique_ptr<testing::TCloudTestServer> cloud;
  testing::TFarmTestServer* farm1 = nullptr;
  testing::TFarmTestServer* farm2 = nullptr;

  TCloudWorld() {
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    setenv("BOVARIS_DATA_ROOT", dir.File("data").c_str(), 1);
    setenv("BOVARIS_CONFIG_DIR", dir.File("config").c_str(), 1);
    setenv("TMPDIR", dir.Path().c_str(), 1);
    cloud = std::make_unique<testing::TCloudTestServer>();
    const std::string db1Dir = dir.File("farm1"), db2Dir = dir.File("farm2");
    std::filesystem::create_directories(db1Dir);
    std::filesystem::create_directories(db2Dir);
    farm1 = &cloud->AddFarm("RO1", "operator1", "parola-1", testing::FreshFarmDatabase(db1Dir));
    farm2 = &cloud->AddFarm("RO2", "operator2", "parola-2", testing::FreshFarmDatabase(db2Dir));
    PointSettings();
  }
  // The endpoint settings at this cloud (other tests may change them).
  void PointSettings() const {
    auto& api = TNorva_xData_ApiDataInfo::GetInstance();
    api.fAPI_AUTH_NORVA_SOFT = cloud->Address() + "/";
    api.fAPI_INFRASTRUCTURA_NORVA_SOFT = cloud->Address() + "/";
    api.fCALL_TIMEOUT = 20;
    TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB = testing::TCloudTestServer::RemoteTemplate();
  }
  std::string Farm1XData() const { return farm1->Address() + "/xDATA"; }
};

// One world for a whole test program (starting farms costs a little),
// removed with its folder when the program ends.
inline std::unique_ptr<TCloudWorld>& WorldSlot() {
  static std::unique_ptr<TCloudWorld> world;
  return world;
}
inline TCloudWorld& World() {
  if (!WorldSlot()) WorldSlot() = std::make_unique<TCloudWorld>();
  WorldSlot()->PointSettings();
  return *WorldSlot();
}
class TCloudWorldEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { WorldSlot().reset(); }
};

}  // namespace bovaris::cloudtest
