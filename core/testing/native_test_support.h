// A fresh embedded Firebird database for the query layer's tests (and,
// through test_support.h, the temporary folders).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/database/native_fb.h"
#include "core/testing/test_support.h"
#include "core/database/uni_dac_components.h"

namespace bovaris::testing {

inline void UseTestFirebirdRoot() { ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1); }

// A temp folder with an empty UTF8 database "test.fdb" and a UniDAC-style
// connection to it (embedded engine).
class FirebirdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestFirebirdRoot();
    fDir = MakeTempDir();
    fPath = fDir + "/test.fdb";
    CreateFirebirdDatabase(fPath, "SYSDBA", "masterkey");
    fConn = std::make_unique<TUniConnection>();
    fConn->ProviderName = "InterBase";
    fConn->Database = fPath;
    fConn->Username = "SYSDBA";
    fConn->Password = "masterkey";
    fConn->AutoCommit = false;
    fConn->Connect();
  }
  void TearDown() override {
    fConn.reset();
    std::error_code ec;
    std::filesystem::remove_all(fDir, ec);
  }
  // Runs statements in a transaction of their own and commits.
  void Exec(std::initializer_list<const char*> statements) {
    TUniTransaction t(fConn.get());
    t.StartTransaction();
    TUniQuery q;
    q.SetConnection(fConn.get());
    q.SetTransaction(&t);
    for (const char* s : statements) {
      q.SQL().SetText(s);
      q.ExecSQL();
    }
    t.Commit();
  }
  std::string fDir;
  std::string fPath;
  std::unique_ptr<TUniConnection> fConn;
};

}  // namespace bovaris::testing
