// One update cycle of the core manager against the local cloud and the local
// HTTPS download host, with the programs installed in a temporary folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "core/database/firebird_db_conn.h"
#include "core/text/ini_file.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"
#include "services/core_manager/core_manager.h"
#include "services/shell/tests/fake_clock.h"
#include "services/shell/tests/log_capture.h"
#include "update/download.h"
#include "update/tests/download_host.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Shared by the cloud account, the INI and the log search, so the three cannot drift apart.
constexpr const char* kAdminPassword = "admin-secret-77";

// Starts each test from a state in which nothing needs updating: six programs installed at the
// published versions and a database that matches its updater. A test then changes one thing and
// runs a cycle by hand, without starting the server.
class CheckUpdateCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("BOVARIS_DATA_ROOT", (dir / "data").c_str(), 1);
    ::setenv("BOVARIS_LOCK_DIR", (dir / "lock").c_str(), 1);
    ::setenv("FIREBIRD", (dir / "firebird").c_str(), 1);
    // The Firebird library is installed below the FIREBIRD folder, so this folder must exist
    // before Install writes to it.
    fs::create_directories(dir / "firebird/UDF");
    cloud.SetAdminAccount("updater", kAdminPassword);
    auto& api = TNorva_xData_ApiDataInfo::GetInstance();
    // These settings live in process-wide singletons, so the old values are kept here and put back
    // in TearDown; otherwise later tests would call servers that are gone.
    savedAuth = api.fAPI_AUTH_NORVA_SOFT;
    savedInfra = api.fAPI_INFRASTRUCTURA_NORVA_SOFT;
    api.fAPI_AUTH_NORVA_SOFT = cloud.Address();
    api.fAPI_INFRASTRUCTURA_NORVA_SOFT = cloud.Address();
    savedHost = UpdateHostSettings();
    UpdateHostSettings() = {host.Url(), TestAuthority().ca()};
    clock = std::make_shared<TFakeSchedulerClock>(LocalTime(10, 0, 0));
    manager = std::make_unique<TCoreManager>(clock);
    // Every program installed at the version the host publishes.
    for (const auto& [id, name] : kPrograms) {
      const std::string version = id == 4 ? "1.0.818.4" : "8.0.1.16";
      Install(id, name, version);
      Publish(id, name, version);
    }
    auto& db = TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION();
    savedDbKind = db.DB_TYPEOF();
    savedDb = db.DB_DATABASE();
    // A local SQLite file takes the place of the Firebird server, so the structure version can be
    // read without one.
    db.SetDB_TYPEOF(TDB_TYPEOF::dbSQLITE);
    db.SetDB_DATABASE(FarmDatabase(818));
  }
  void TearDown() override {
    // The manager goes first, while the settings its thread reads still point at the local
    // servers.
    manager.reset();
    auto& api = TNorva_xData_ApiDataInfo::GetInstance();
    api.fAPI_AUTH_NORVA_SOFT = savedAuth;
    api.fAPI_INFRASTRUCTURA_NORVA_SOFT = savedInfra;
    UpdateHostSettings() = savedHost;
    auto& db = TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION();
    db.SetDB_TYPEOF(savedDbKind);
    db.SetDB_DATABASE(savedDb);
  }

  static constexpr std::pair<std::uint8_t, const char*> kPrograms[] = {
      {1, "Bovaris"},      {2, "BovarisCoreManagerService"}, {3, "BovarisCoreManagerGuardianService"},
      {4, "UpdateBovarisDatabase"}, {5, "UpdateBovaris"}, {50, "norvaSoftFirebird.so"}};

  // Id 50 is a library in the Firebird folder; the others lie beside the INI, where the cycle
  // looks for them.
  std::string Installed(std::uint8_t id, const std::string& name) {
    return id == 50 ? dir / "firebird/UDF/norvaSoftFirebird.so" : dir / name;
  }
  void Install(std::uint8_t id, const std::string& name, const std::string& version) {
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before it is made executable.
    std::ofstream(Installed(id, name), std::ios::binary) << VersionedScript(version);
    fs::permissions(Installed(id, name), fs::perms::owner_all);
  }
  void Publish(std::uint8_t id, const std::string& name, const std::string& version) {
    // The new entry is merged into the earlier ones and the whole version file is written again,
    // so publishing one program keeps the others listed.
    versions.update(host.Publish(id, name, version, VersionedScript(version), dir.path));
    host.PutVersionFile(versions);
  }
  std::string FarmDatabase(int version) {
    const std::string file = dir / "farm.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Deleting before inserting leaves exactly one row, even when the table already exists.
    sqlite3_exec(db, ("CREATE TABLE IF NOT EXISTS HOME (DBVERSION INTEGER); DELETE FROM HOME; INSERT INTO HOME VALUES (" +
                      std::to_string(version) + ")")
                         .c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
  }
  // Writes the password as a person would, in the clear; loading it replaces it with the protected
  // form. With account false both account keys are missing. The stream closes before Setup reads
  // the file.
  void Setup(const std::string& instances, bool account = true) {
    std::ofstream(dir / "Bovaris8.ini")
        << "[CORE_MANAGER]\nINTERVAL_CHECK_UPDATE=3600\n"
        << (account ? std::string("UPDATE_ADMIN_USER=updater\nUPDATE_ADMIN_PASS=") + kAdminPassword + "\n" : "")
        << "[INSTANCES]\n"
        << instances;
    manager->Setup(dir / "Bovaris8.ini");
  }
  // Returns false when the cycle ended with an exception. The log is drained so that Logged and
  // Messages see the lines of this cycle.
  bool Cycle() {
    const bool ok = manager->ThreadCheckUpdate().ExecuteNowOnlyOnce();
    log.Drain();
    return ok;
  }
  bool Logged(const std::string& line) { return log.Count(line) > 0; }
  int RemoteInfoCalls() {
    int n = 0;
    for (const auto& r : cloud.Infrastructure().Requests()) n += r.target.find("GetBovarisRemoteInfo") != std::string::npos;
    return n;
  }
  std::map<int, std::string> Reports() {
    // Keyed by application, so after several cycles the latest report of each program is what
    // remains.
    std::map<int, std::string> out;
    for (const auto& r : cloud.VersionReports()) {
      EXPECT_EQ(r.terminalId, "terminal-7");
      out[r.application] = r.version;
    }
    return out;
  }

  TLogCapture log;
  // Names the same three variables that SetUp overrides; a variable added there belongs here as
  // well.
  ScopedEnv env{"BOVARIS_DATA_ROOT", "BOVARIS_LOCK_DIR", "FIREBIRD"};
  TempDir dir{"bovaris_update_cycle_"};
  TCloudTestServer cloud;
  TDownloadHost host;
  TJSONValue versions = TJSONValue::object();
  std::shared_ptr<TFakeSchedulerClock> clock;
  std::unique_ptr<TCoreManager> manager;
  std::string savedAuth, savedInfra, savedDb;
  TDB_TYPEOF savedDbKind = TDB_TYPEOF::dbNone;
  TUpdateHostSettings savedHost;
};

// The entry for 4 is the structure number read from the database, not the updater's version
// 1.0.818.4.
const std::map<int, std::string> kAllCurrent = {{1, "8.0.1.16"}, {2, "8.0.1.16"}, {3, "8.0.1.16"},
                                                {4, "818"},      {5, "8.0.1.16"}, {50, "8.0.1.16"}};

TEST_F(CheckUpdateCycleTest, WithoutAClientCodeNothingIsCheckedButTheVersionsAreReported) {
  Setup("USER_NAME=terminal-7\n");
  EXPECT_TRUE(Cycle());
  EXPECT_TRUE(Logged("Nu este completat campul COD_CLIENT prin urmare nu se va verifica necesitatea de update."));
  // The missing code ends the check before the server is asked, yet the report still follows
  // because DoCheckAndUpdate returns normally.
  EXPECT_EQ(RemoteInfoCalls(), 0);
  EXPECT_EQ(Reports(), kAllCurrent);
  // The database's report carries its structure version, its line the updater's version.
  EXPECT_TRUE(Logged("ReportVersion Ok: UpdateBovarisDatabase = 1.0.818.4"));
  EXPECT_TRUE(Logged("CoreManager Check Update - raportare finalizata."));
}

TEST_F(CheckUpdateCycleTest, TheRemoteInformationDecides) {
  Setup("COD_CLIENT=RO1\nUSER_NAME=terminal-7\n");
  // Not marked: warned, nothing read from the download host.
  cloud.SetNeedUpdate("RO1", 0);
  EXPECT_TRUE(Cycle());
  EXPECT_TRUE(Logged("Clientul nu este marcat pe server pentru update."));
  EXPECT_TRUE(host.Requests().empty());
  EXPECT_EQ(Reports(), kAllCurrent);

  // Marked, every program current.
  cloud.SetNeedUpdate("RO1", 1);
  EXPECT_TRUE(Cycle());
  EXPECT_TRUE(Logged("CoreManager Check Update - nu exista actualizari disponibile."));

  // Marked, a newer desktop program: downloaded, installed, reported.
  Install(1, "Bovaris", "8.0.1.15");
  EXPECT_TRUE(Cycle());
  EXPECT_TRUE(Logged("CoreManager Check Update - actualizare finalizata cu succes."));
  EXPECT_EQ(GetAppVersion(dir / "Bovaris"), "8.0.1.16");
  // The database comes last in the report list, so the final entry is a structure number and not a
  // program version.
  EXPECT_EQ(cloud.VersionReports().back().version, "818");
}

TEST_F(CheckUpdateCycleTest, ARemoteInformationWithoutTheMarkEndsTheCycle) {
  Setup("COD_CLIENT=RO1\nUSER_NAME=terminal-7\n");
  // SetNeedUpdate was not called for this client, so the answer lacks the mark. That raises an
  // error instead of meaning "not marked", and the cycle ends before any report.
  EXPECT_FALSE(Cycle());
  EXPECT_TRUE(Logged("Invalid Segment IS_NEED_UPDATE!"));
  EXPECT_TRUE(cloud.VersionReports().empty());
}

TEST_F(CheckUpdateCycleTest, AFailingReportDoesNotStopTheOthers) {
  Setup("USER_NAME=terminal-7\n");
  // Two failures of different kinds: the server refuses the report for 2, and the version of 4
  // cannot even be read. Both must be caught for their own target alone.
  cloud.FailVersionReportFor(2);
  // The file has to go first, since a folder cannot be created under a name already in use. SQLite
  // cannot read a folder as a database.
  fs::remove(dir / "farm.db");
  fs::create_directories(dir / "farm.db");  // a database that cannot be read
  EXPECT_TRUE(Cycle());
  std::map<int, std::string> expected = kAllCurrent;
  expected.erase(2);
  expected.erase(4);
  EXPECT_EQ(Reports(), expected);
  int failures = 0;
  for (const auto& m : log.Messages()) failures += m.starts_with("ReportVersion FAIL: ");
  EXPECT_EQ(failures, 2);
  EXPECT_TRUE(Logged("CoreManager Check Update - raportare finalizata."));
}

TEST_F(CheckUpdateCycleTest, WithoutTheAccountTheCycleOnlyWarns) {
  Setup("COD_CLIENT=RO1\nUSER_NAME=terminal-7\n", false);
  EXPECT_TRUE(Cycle());
  EXPECT_TRUE(Logged(
      "CoreManager Check Update - contul de administrare pentru actualizari nu este configurat (UPDATE_ADMIN_USER, "
      "UPDATE_ADMIN_PASS din sectiunea CORE_MANAGER); nu se verifica actualizarile."));
  // Not even a token is requested: the account is checked before the first network call.
  EXPECT_TRUE(cloud.AllRequests().empty());
}

TEST_F(CheckUpdateCycleTest, NoPasswordOrTokenReachesTheLogOrTheIni) {
  Setup("COD_CLIENT=RO1\nUSER_NAME=terminal-7\n");
  cloud.SetNeedUpdate("RO1", 1);
  // An outdated program on a marked client takes the cycle through token, download, installation
  // and report, so the log lines of each step are searched.
  Install(1, "Bovaris", "8.0.1.15");
  auto& db = TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION();
  const std::string dbPass = db.DB_PASS();
  EXPECT_TRUE(Cycle());
  const std::string stored = TIniFile(dir / "Bovaris8.ini").ReadString("CORE_MANAGER", "UPDATE_ADMIN_PASS", "");
  EXPECT_TRUE(stored.starts_with("enc:i1:")) << stored;
  // Only the stored copy is protected; the value in memory stays usable for the next token
  // request.
  EXPECT_EQ(manager->UPDATE_ADMIN_PASS(), kAdminPassword);
  for (const auto& m : log.Messages()) {
    EXPECT_EQ(m.find(kAdminPassword), std::string::npos) << m;
    EXPECT_EQ(m.find("jwt."), std::string::npos) << m;
    EXPECT_EQ(m.find(db.ENCODED_JSON_INFO()), std::string::npos) << m;
    // An empty string is found at position 0 of any text, so an unset database password would make
    // this check fail for no reason.
    if (!dbPass.empty()) EXPECT_EQ(m.find(dbPass), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace bovaris
