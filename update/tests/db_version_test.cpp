/*
 * Checks how the database version is read from HOME, against fresh Firebird databases made for
 * each test. ConnectionJSON builds the descriptor that both the tested functions and the helper
 * connection take. Query prepares or inspects a database over a connection of its own, which is
 * closed again before it returns, so its changes are committed before the tested code looks.
 */
#include "update/db_version.h"

#include <gtest/gtest.h>

#include "core/database/database_connection.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"
#include "db/fresh_farm_db.h"

namespace bovaris {
namespace {

class DbVersionTest : public ::testing::Test {
 protected:
  // The Firebird client takes its root folder from this variable, so it is set before the suite's
  // first connection; the 1 replaces a value already present.
  static void SetUpTestSuite() { ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1); }

  std::string ConnectionJSON(const std::string& database) {
    TDatabaseConnection c;
    c.SetDB_TYPEOF(TDB_TYPEOF::dbFIREBIRD);
    c.SetDB_DATABASE(database);
    c.SetDB_USER("SYSDBA");
    c.SetDB_PASS("masterkey");
    return c.JSON_INFO();
  }

  // Runs a statement on its own connection and returns the first column of
  // the first row as an integer (-1 for a statement without rows).
  int Query(const std::string& database, const std::string& sql, bool commit = false) {
    auto connection = CreateUniConnection();
    SetupUniDacConnection(connection.get(), ConnectionJSON(database));
    connection->Connect();
    auto transaction = CreateUniTransaction(connection.get());
    StartUniTransaction(transaction.get(), true);
    int result = -1;
    {
      // The block ends the query's life before the transaction it runs in is committed.
      TUniversalQuery q(transaction.get());
      q.SQL().SetText(sql);
      // The flag separates statements without rows from SELECTs, which must name their column N;
      // the commit below follows in both cases.
      if (commit) {
        q.ExecSQL();
      } else {
        q.Open();
        result = q.FieldByName("N")->GetAsInteger();
        q.Close();
      }
    }
    CommitUniTransaction(transaction.get());
    connection->Disconnect();
    return result;
  }

  testing::TempDir dir{"bovaris_dbversion"};
};

TEST_F(DbVersionTest, AFreshFarmDatabaseIs818AndNoConnectionStaysOpen) {
  const std::string db = testing::FreshFarmDatabase(dir.Path());
  EXPECT_EQ(GetLocalDBVersion(ConnectionJSON(db)), 818);
  EXPECT_EQ(GetLocalDBVersion(ConnectionJSON(db)), 818);
  // Only the attachment of this count remains.
  const std::string count = "SELECT COUNT(*) AS N FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0";
  // The 1 is Query's own attachment, so neither call above left one behind.
  EXPECT_EQ(Query(db, count), 1);
  // The count sees an attachment that another connection holds.
  auto held = CreateUniConnection();
  SetupUniDacConnection(held.get(), ConnectionJSON(db));
  held->Connect();
  // The held connection plus Query's own. Without this check, a count blind to other attachments
  // would also pass the test above.
  EXPECT_EQ(Query(db, count), 2);
  held->Disconnect();
}

TEST_F(DbVersionTest, AHomeTableWithoutRowsGivesZero) {
  const std::string db = testing::FreshFarmDatabase(dir.Path());
  Query(db, "DELETE FROM HOME", true);
  EXPECT_EQ(GetLocalDBVersion(ConnectionJSON(db)), 0);
}

TEST_F(DbVersionTest, AMissingDatabaseOrABadDescriptorRaises) {
  EXPECT_ANY_THROW(GetLocalDBVersion(ConnectionJSON(dir.File("absent.fdb"))));
  EXPECT_ANY_THROW(GetLocalDBVersion("not json"));
}

TEST_F(DbVersionTest, TheVersionIsReadThroughAGivenTransaction) {
  const std::string db = testing::FreshFarmDatabase(dir.Path());
  Query(db, "UPDATE HOME SET DBVERSION = 700", true);
  auto connection = CreateUniConnection();
  SetupUniDacConnection(connection.get(), ConnectionJSON(db));
  connection->Connect();
  auto transaction = CreateUniTransaction(connection.get());
  // 700 differs from the 818 of a fresh database, so the value must come from the updated row.
  EXPECT_EQ(ReadHomeDBVersion(transaction.get()), 700);
  // Closed before the ALTER TABLE below, so that this connection's transaction no longer uses HOME
  // when its column is dropped.
  connection->Disconnect();

  // A HOME without the column raises.
  Query(db, "ALTER TABLE HOME DROP DBVERSION", true);
  EXPECT_ANY_THROW(GetLocalDBVersion(ConnectionJSON(db)));
}

}  // namespace
}  // namespace bovaris
