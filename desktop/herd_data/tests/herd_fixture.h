// Test fixture of the herd data module: a fresh farm database per suite (a
// copy of the starter database in a temporary folder), the shell doubles
// installed, and a TdmMain set up on that database.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/database/firebird_db_conn.h"
#include "core/database/ib_obj_components.h"
#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/tests/shell_doubles.h"

namespace bovaris::testing {

// Once per test program: the Firebird root, a temporary data root and
// configuration folder, the log, and the Firebird settings on an INI there.
inline const std::string& HerdTestRoot() {
  static TempDir root("herd_env");
  static const bool ready = [] {
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    setenv("BOVARIS_DATA_ROOT", (root.Path() + "/data").c_str(), 1);
    setenv("BOVARIS_CONFIG_DIR", (root.Path() + "/config").c_str(), 1);
    // The desktop program's identity (application 1) with its INI in the
    // temporary configuration folder; this also starts the log.
    std::error_code ec;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    TNorvaCoreInfo::GetInstance().Setup(exe, false, 1, root.Path() + "/config/Bovaris8.ini");
    TFIREBIRD_DB_CONN::GetInstance().Setup(root.Path() + "/config/Bovaris8.ini");
    return true;
  }();
  (void)ready;
  return root.Path();
}

// The application INI of the tests.
inline std::string HerdTestIni() { return HerdTestRoot() + "/config/Bovaris8.ini"; }

class HerdDataFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HerdTestRoot();
    sDir = std::make_unique<TempDir>("herd_db");
    sDatabase = FreshFarmDatabase(sDir->Path());
  }
  static void TearDownTestSuite() { sDir.reset(); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpModule(sDatabase));
    shell->messages.Clear();
  }

  void TearDown() override {
    module.reset();
    dmMain = nullptr;
    shell.reset();
  }

  // The shell doubles and a connected module on the database.
  void SetUpModule(const std::string& aDatabase) {
    // The old doubles put back what was there before them: they go first.
    module.reset();
    dmMain = nullptr;
    shell.reset();
    shell = std::make_unique<TShellDoubles>();
    shell->options.databasePath = aDatabase;
    module = std::make_unique<TdmMain>();
    dmMain = module.get();
    module->Setup();
    ASSERT_TRUE(module->IsConnectedOk) << MessagesText();
  }

  // A further fresh database in the suite's folder.
  static std::string NewDatabase() { return FreshFarmDatabase(sDir->Path()); }

  // A query of the module's connection on a transaction of its own (not open).
  struct TModuleQuery {
    TIB_Transaction tr;
    TIB_Query q;
    TModuleQuery(TdmMain& aModule, const std::string& aSQL) : tr(&aModule.dbSource()) {
      q.SetIB_Connection(&aModule.dbSource());
      q.SetIB_Transaction(&tr);
      q.SQL().SetText(aSQL);
    }
  };
  // The query, open.
  std::unique_ptr<TModuleQuery> Open(const std::string& aSQL) {
    auto q = std::make_unique<TModuleQuery>(*module, aSQL);
    q->q.Open();
    return q;
  }

  // Runs one statement on the module's connection in its own transaction.
  void Exec(const std::string& aSQL) {
    TModuleQuery m(*module, aSQL);
    m.tr.StartTransaction();
    m.q.ExecSQL();
    m.tr.Commit();
  }

  // One integer of a SELECT's first row (its first column); -1 without a row.
  int QueryInt(const std::string& aSQL) {
    TModuleQuery m(*module, aSQL);
    m.q.Open();
    const int value = m.q.Eof() ? -1 : m.q.Fields()[0].AsInteger();
    m.q.Close();
    m.tr.Commit();
    return value;
  }

  std::string MessagesText() const {
    std::string out;
    for (const auto& m : shell->messages.Boxes()) out += m.text + "\n";
    return out;
  }

  static inline std::unique_ptr<TempDir> sDir;
  static inline std::string sDatabase;
  std::unique_ptr<TShellDoubles> shell;
  std::unique_ptr<TdmMain> module;
};

}  // namespace bovaris::testing
