// The local cloud for the management tests: one farm on a fresh farm
// database, the endpoint settings pointed at it, the process-wide management
// data module set up and connected, and SQL on the farm's own database.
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
#include "desktop/cloud_sync/test_server/server_transaction.h"
#include "desktop/management/data/dm_management_db.h"
#include "desktop/management/declarations/management_declarations.h"

namespace bovaris::mgtest {

inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

struct TManagementWorld {
  testing::TempDir dir{"bovaris_management_"};
  std::unique_ptr<testing::TCloudTestServer> cloud;
  testing::TFarmTestServer* farm = nullptr;
  std::unique_ptr<TdmManagementDB> dm;
  TTerminalInfo terminal;

  TManagementWorld() {
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    setenv("BOVARIS_DATA_ROOT", dir.File("data").c_str(), 1);
    setenv("BOVARIS_CONFIG_DIR", dir.File("config").c_str(), 1);
    setenv("TMPDIR", dir.Path().c_str(), 1);
    RegisterRemoteDatabaseDrivers();
    cloud = std::make_unique<testing::TCloudTestServer>();
    std::filesystem::create_directories(dir.File("farm"));
    farm = &cloud->AddFarm("RO9", "operator9", "parola-9", testing::FreshFarmDatabase(dir.File("farm")));
    auto& api = TNorva_xData_ApiDataInfo::GetInstance();
    api.fAPI_AUTH_NORVA_SOFT = cloud->Address() + "/";
    api.fAPI_INFRASTRUCTURA_NORVA_SOFT = cloud->Address() + "/";
    api.fCALL_TIMEOUT = 20;
    TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB =
        testing::TCloudTestServer::RemoteTemplate();
    terminal.COD_CLIENT = "RO9";
    terminal.OA_USERNAME = "operator9";
    terminal.OA_PASSWORD = "parola-9";
    dm = std::make_unique<TdmManagementDB>();
    dmManagementDB = dm.get();
    ManagementRemoteDB = &dm->rDB_Main;
    dm->Setup(terminal, false);
    dm->ConnectBovarisRemoteDB(false);
  }
  ~TManagementWorld() {
    dmManagementDB = nullptr;
    ManagementRemoteDB = nullptr;
  }

  // SQL on the farm's database, committed.
  void Sql(const std::string& sql, const std::vector<TVariant>& params = {}) {
    testing::TServerTransaction t(farm->Database());
    t.Exec(sql, params);
    t.Commit();
  }
  std::vector<testing::TServerRow> Rows(const std::string& sql) {
    testing::TServerTransaction t(farm->Database());
    return t.Rows(sql);
  }
  std::string Text(const std::string& sql) {
    const auto rows = Rows(sql);
    return rows.empty() || !rows[0][0] ? "(null)" : *rows[0][0];
  }
};

// One world for the whole test program, removed when it ends.
inline TManagementWorld& World() {
  static std::unique_ptr<TManagementWorld> w = std::make_unique<TManagementWorld>();
  return *w;
}

}  // namespace bovaris::mgtest
