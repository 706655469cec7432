// Set-up shared by the shell tests: the Firebird root and temporary data and
// configuration folders (once per test program), fresh farm databases, and a
// few statements run on a connection of their own.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "core/database/ib_obj_components.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/module/ib_routines.h"

namespace bovaris::testing {

// Applied again at every call, as the other fixtures of the test program set
// their own folders and the tests run in any order.
inline const std::string& WorkerTestRoot() {
  static TempDir root("shell_env");
  setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
  setenv("BOVARIS_DATA_ROOT", (root.Path() + "/data").c_str(), 1);
  setenv("BOVARIS_CONFIG_DIR", (root.Path() + "/config").c_str(), 1);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(root.Path() + "/settings"));
  return root.Path();
}

// The embedded engine on a database file.
inline TDatabaseConnectionInfo EmbeddedConnection(const std::string& aPath) {
  TDatabaseConnectionInfo c;
  c.mDatabasePath = aPath;
  c.mFirebirdUser = "SYSDBA";
  c.mFirebirdPass = "masterkey";
  c.mTypeOfDatabase = 2;
  return c;
}

// Runs one statement in a transaction of its own, committed.
inline void ExecSql(const TDatabaseConnectionInfo& aConnection, const std::string& aSQL) {
  auto db = CreateIBDatabase(aConnection);
  db->Connect();
  {
    auto tr = CreateTransaction(*db);
    auto q = CreateQuery(*tr);
    tr->StartTransaction();
    q->SQL().SetText(aSQL);
    q->ExecSQL();
    tr->Commit();
  }
  db->Disconnect();
}

// The first column of the first row as text ("<none>" without a row).
inline std::string QueryText(const TDatabaseConnectionInfo& aConnection, const std::string& aSQL) {
  auto db = CreateIBDatabase(aConnection);
  db->Connect();
  std::string value = "<none>";
  {
    auto tr = CreateTransaction(*db);
    auto q = CreateQuery(*tr);
    q->SQL().SetText(aSQL);
    q->Open();
    if (!q->Eof()) value = q->Fields()[0].IsNull() ? "<null>" : q->Fields()[0].AsString();
    q->Close();
    tr->Commit();
  }
  db->Disconnect();
  return value;
}

inline int QueryInt(const TDatabaseConnectionInfo& aConnection, const std::string& aSQL) {
  const std::string t = QueryText(aConnection, aSQL);
  return t == "<none>" || t == "<null>" ? -1 : std::atoi(t.c_str());
}

// Row count of every user table, by name.
inline std::map<std::string, int> TableCounts(const TDatabaseConnectionInfo& aConnection) {
  auto db = CreateIBDatabase(aConnection);
  db->Connect();
  std::map<std::string, int> counts;
  {
    auto tr = CreateTransaction(*db);
    auto q = CreateQuery(*tr);
    q->SQL().SetText(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS "
        "NULL");
    q->Open();
    std::vector<std::string> tables;
    for (; !q->Eof(); q->Next()) tables.push_back(q->Fields()[0].AsString());
    q->Close();
    for (const auto& t : tables) {
      q->SQL().SetText("SELECT COUNT(*) FROM \"" + t + "\"");
      q->Open();
      counts[t] = q->Fields()[0].AsInteger();
      q->Close();
    }
    tr->Commit();
  }
  db->Disconnect();
  return counts;
}

}  // namespace bovaris::testing
