// The core manager program updates a temporary installation on its own: the
// first cycle after its start finds the farm marked for update, installs a
// newer desktop program, runs the real database updater on a version-800
// farm database, and reports the versions to the local cloud.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "core/database/database_connection.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"
#include "services/shell/tests/service_test_support.h"
#include "update/db_version.h"
#include "update/tests/download_host.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using namespace testing;

TEST(CoreManagerEndToEnd, TheFirstCycleUpdatesTheInstallationAndReportsItsVersions) {
  TServiceTestEnv env;
  ScopedEnv firebird{"FIREBIRD"};
  ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
  const std::string install = env.Config("");  // the INI's folder is the programs' folder
  const std::string database = env.Path("farm.fdb");
  fs::copy_file(BOVARIS_VERSION_800_DB, database);

  // Installed: the desktop program 8.0.1.15 and the updater (the real one).
  std::ofstream(install + "Bovaris", std::ios::binary) << VersionedScript("8.0.1.15");
  fs::copy_file(BOVARIS_UPDATER_EXE, install + "UpdateBovarisDatabase");
  const std::string updaterVersion = GetAppVersion(install + "UpdateBovarisDatabase");

  TDownloadHost host;
  TJSONValue versions = host.Publish(1, "Bovaris", "8.0.1.16", VersionedScript("8.0.1.16"), env.Root());
  versions.update(host.Publish(4, "UpdateBovarisDatabase", updaterVersion, ReadFile(BOVARIS_UPDATER_EXE), env.Root()));
  host.PutVersionFile(versions);

  TCloudTestServer cloud;
  cloud.SetAdminAccount("updater", "admin-secret-e2e");
  cloud.SetNeedUpdate("RO1", 1);

  env.WriteConfig("Bovaris8.ini", "[OPTIONS]\nINSTANCE=1\n"
                                  "[DATABASE]\nDB_SERVER=\nDB_DATABASE=" + database +
                                      "\nDB_USER=SYSDBA\nDB_PASS=masterkey\n"
                                      "[API_DATA]\nAPI_AUTH_NORVA_SOFT=" + cloud.Address() +
                                      "\nAPI_INFRASTRUCTURA_NORVA_SOFT=" + cloud.Address() +
                                      "\n[UPDATE]\nDOWNLOAD_HOST=" + host.Url() + "\nCA_FILE=" +
                                      TestAuthority().ca() +
                                      "\n[CORE_MANAGER]\nINTERVAL_CHECK_UPDATE=3600\nUPDATE_ADMIN_USER=updater\n"
                                      "UPDATE_ADMIN_PASS=admin-secret-e2e\n"
                                      "[INSTANCES]\nCOD_CLIENT=RO1\nUSER_NAME=terminal-e2e\n");

  const pid_t pid = StartChild({BOVARIS_CORE_MANAGER_EXE}, env.Path("run.out"), env.Path("run.err"));
  const auto log = [&] { return ReadLogMessages(env.DataRoot(), "CORE_MANAGER"); };
  const bool reported =
      WaitUntil([&] { return CountOf(log(), "CoreManager Check Update - raportare finalizata.") > 0; }, 120000);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(WaitChild(pid), 0) << ReadFile(env.Path("run.err"));
  ASSERT_TRUE(reported) << ReadFile(env.Path("run.err"));

  const auto lines = log();
  EXPECT_EQ(CountOf(lines, "CoreManager Check Update - actualizare finalizata cu succes."), 1);
  EXPECT_EQ(GetAppVersion(install + "Bovaris"), "8.0.1.16");
  TDatabaseConnection c;
  c.SetDB_TYPEOF(TDB_TYPEOF::dbFIREBIRD);
  c.SetDB_DATABASE(database);
  c.SetDB_USER("SYSDBA");
  c.SetDB_PASS("masterkey");
  EXPECT_EQ(GetLocalDBVersion(c.JSON_INFO()), 818);

  std::map<int, std::string> reports;
  for (const auto& r : cloud.VersionReports()) {
    EXPECT_EQ(r.terminalId, "terminal-e2e");
    reports[r.application] = r.version;
  }
  EXPECT_EQ(reports, (std::map<int, std::string>{
                         {1, "8.0.1.16"}, {2, "0.0.0.0"}, {3, "0.0.0.0"}, {4, "818"}, {5, "0.0.0.0"}, {50, "0.0.0.0"}}));
  // Neither the account's password nor the database's reached the log.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("admin-secret-e2e"), std::string::npos) << line;
    EXPECT_EQ(line.find("masterkey"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace bovaris
