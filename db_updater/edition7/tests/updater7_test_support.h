// Common ground of the tests of the older generation's updater: the data
// module aimed at a file with its log lines collected, and a transaction on
// it for the statement generators.
#pragma once

#include <memory>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "db_updater/edition7/dm_main7.h"
#include "db_updater/edition7/dm_update.h"
#include "db_updater/tests/updater_test_support.h"

namespace bovaris::testing {

class TUpdater7UnderTest {
 public:
  explicit TUpdater7UnderTest(const std::string& aDatabase) {
    dm.SetConnection("", aDatabase, "SYSDBA", "");
    dm.base.upgradeDatabaseName = aDatabase;
    dm.base.hooks.appendLogLine = [this](const std::string& aLine) { log.lines.push_back(aLine); };
    dm.serverVersionProbe = [] { return std::string("LI-V3.0.10.33601 Firebird 3.0"); };
  }

  TdmMain7 dm;
  TLoggedLines log;
};

// The generators on an open transaction of the module's connection to
// aDatabase; Commit ends it.
class TGeneratorsOnFile {
 public:
  explicit TGeneratorsOnFile(const std::string& aDatabase) : u(aDatabase) {
    u.dm.base.ConnectToDatabaseOriginal();
    transaction = CreateUniTransaction(&u.dm.base.dbSource());
    StartUniTransaction(transaction.get(), true);
    update = std::make_unique<TdmUpdate>(u.dm.base, transaction.get());
  }
  ~TGeneratorsOnFile() {
    try {
      if (IsUniTransactionActive(transaction.get())) RollbackUniTransaction(transaction.get());
      update.reset();
      transaction.reset();
      u.dm.base.dbSource().Disconnect();
    } catch (...) {
    }
  }
  void Commit() {
    CommitUniTransaction(transaction.get());
    update.reset();
    transaction.reset();
    u.dm.base.dbSource().Disconnect();
  }

  TUpdater7UnderTest u;
  std::unique_ptr<TUniTransaction> transaction;
  std::unique_ptr<TdmUpdate> update;
};

}  // namespace bovaris::testing
