// The common ground of the herd benchmarks: a fresh farm database in a
// temporary folder, with a plain connection or the main data module
// connected to it.
#pragma once

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/database/firebird_db_conn.h"
#include "core/logging/log.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/tests/shell_doubles.h"

namespace bovaris::bench {

// A fresh farm database in a temporary folder and a connection to it.
class TFreshFarmConnection {
 public:
  explicit TFreshFarmConnection(const std::string& rootPrefix) : fRoot(rootPrefix) {
    ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
    fDatabase = testing::FreshFarmDatabase(fRoot.Path());
    fDb.Path = fDatabase;
    fDb.Username = "SYSDBA";
    fDb.Password = "masterkey";
    fDb.Connect();
  }
  TIB_Connection& Connection() { return fDb; }
  const std::string& Database() const { return fDatabase; }

 private:
  testing::TempDir fRoot;
  std::string fDatabase;
  TIB_Connection fDb;
};

// The data root, the settings folder and the database all live in one
// temporary folder; the shell's services are test doubles.
class THerdBenchModule {
 public:
  explicit THerdBenchModule(const std::string& rootPrefix) : fRoot(rootPrefix) {
    ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
    ::setenv("BOVARIS_DATA_ROOT", (fRoot.Path() + "/data").c_str(), 1);
    ::setenv("BOVARIS_CONFIG_DIR", (fRoot.Path() + "/config").c_str(), 1);
    TLOG& log = TLOG::GetInstance();
    log.SetupPROGRAM_INFO("Bovaris 8", "8.0.0.0", 1);
    if (!log.IsInitialized()) log.Setup(20);
    TFIREBIRD_DB_CONN::GetInstance().Setup(fRoot.Path() + "/config/Bovaris8.ini");
    fDatabase = testing::FreshFarmDatabase(fRoot.Path());
    fShell = std::make_unique<testing::TShellDoubles>();
    fShell->options.databasePath = fDatabase;
    fModule = std::make_unique<TdmMain>();
    dmMain = fModule.get();
    fModule->Setup();
    if (!fModule->IsConnectedOk) throw std::runtime_error("the data module did not connect");
  }
  ~THerdBenchModule() {
    fModule.reset();
    dmMain = nullptr;
  }
  THerdBenchModule(const THerdBenchModule&) = delete;
  THerdBenchModule& operator=(const THerdBenchModule&) = delete;

  TdmMain& Module() { return *fModule; }
  const std::string& Database() const { return fDatabase; }

 private:
  testing::TempDir fRoot;
  std::string fDatabase;
  std::unique_ptr<testing::TShellDoubles> fShell;
  std::unique_ptr<TdmMain> fModule;
};

}  // namespace bovaris::bench
