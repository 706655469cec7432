// A fresh farm database per test with a plain connection to it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>

#include "core/database/ib_obj_components.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/module/ib_routines.h"

namespace bovaris::testing {

class ShellDbFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1); }

  void SetUp() override {
    fInfo.mDatabasePath = FreshFarmDatabase(fDir.Path());
    fInfo.mFirebirdUser = "SYSDBA";
    fInfo.mFirebirdPass = "masterkey";
    fDb = CreateIBDatabase(fInfo);
    fDb->Connect();
  }
  void TearDown() override {
    if (fDb && fDb->Connected()) fDb->Disconnect();
  }

  // Runs one statement with the given parameters in its own transaction.
  void Exec(const std::string& aSql, const std::function<void(TIB_Query&)>& aBind = {}) {
    auto tr = CreateTransaction(*fDb);
    auto q = CreateQuery(*tr);
    tr->StartTransaction();
    q->SQL().SetText(aSql);
    if (aBind) aBind(*q);
    q->ExecSQL();
    tr->Commit();
  }
  // The first column of the first row as text ("" when no row).
  std::string Scalar(const std::string& aSql) {
    auto tr = CreateTransaction(*fDb);
    auto q = CreateQuery(*tr);
    tr->StartTransaction();
    q->SQL().SetText(aSql);
    q->Open();
    std::string v = q->Eof() ? "" : q->Fields().Fields(0).AsString();
    q->Close();
    tr->Commit();
    return v;
  }

  TempDir fDir{"shell_db"};
  TDatabaseConnectionInfo fInfo;
  std::unique_ptr<TIB_Connection> fDb;
};

}  // namespace bovaris::testing
