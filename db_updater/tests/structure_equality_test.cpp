// The steps build the structure the scripts of db/sql build directly: the
// version-800 database raised by the steps, and databases stopped midway
// (at 805 and at 812) and raised again, compared object by object with the
// starter built from db/sql.
#include <gtest/gtest.h>

#include "db/fresh_farm_db.h"
#include "db_updater/tests/structure_snapshot.h"
#include "db_updater/tests/updater_test_support.h"

namespace bovaris::testing {
namespace {

const TStructureSnapshot& DirectBuild() {
  static const TStructureSnapshot snapshot = ReadStructureSnapshot(StarterDatabasePath());
  return snapshot;
}

void RaiseTo818(const std::string& aDatabase) {
  TUpdaterUnderTest u(aDatabase);
  u.dm.UpdateStructure();
  ASSERT_EQ(u.dm.errorCode, kResultSuccess) << u.Joined();
  ASSERT_EQ(DBVersionOf(aDatabase), 818);
}

// Stops the steps after aVersion: an object the next step creates is put in
// its way, the steps run and fail there, and the object is taken away again.
void StopAt(const std::string& aDatabase, int aVersion, const std::string& aBlocker,
            const std::string& aUnblock) {
  {
    FbTestClient db(aDatabase);
    db.Execute(aBlocker);
  }
  TUpdaterUnderTest u(aDatabase);
  u.dm.UpdateStructure();
  ASSERT_EQ(u.dm.errorCode, kResultUpgradeFailed) << u.Joined();
  ASSERT_EQ(DBVersionOf(aDatabase), aVersion);
  FbTestClient db(aDatabase);
  db.Execute(aUnblock);
  // The failed run leaves the upgrade mark; the safe sequence would have set
  // the file aside, here the next run goes on from it.
  db.Execute("UPDATE HOME SET UPDATEPROGRESS = 0");
}

TEST(StructureEquality, Version800RaisedByTheStepsEqualsTheDirectBuild) {
  TempDir dir("upd_eq");
  const std::string db = Version800Database(dir.Path());
  RaiseTo818(db);
  EXPECT_EQ(DescribeDifferences(DirectBuild(), ReadStructureSnapshot(db)), "");
}

TEST(StructureEquality, ADatabaseStoppedAt805OrAt812GoesOnToTheSameStructure) {
  struct Stop {
    int version;
    const char* blocker;
    const char* unblock;
  };
  for (const Stop& stop :
       {Stop{805, "CREATE GENERATOR STOCK_PRODUCTS_GEN", "DROP GENERATOR STOCK_PRODUCTS_GEN"},
        Stop{812, "CREATE GENERATOR MANAGEMENT_RAPORT_GESTIUNE_GEN",
             "DROP GENERATOR MANAGEMENT_RAPORT_GESTIUNE_GEN"}}) {
    SCOPED_TRACE(stop.version);
    TempDir dir("upd_eq");
    const std::string db = Version800Database(dir.Path());
    StopAt(db, stop.version, stop.blocker, stop.unblock);
    RaiseTo818(db);
    EXPECT_EQ(DescribeDifferences(DirectBuild(), ReadStructureSnapshot(db)), "");
  }
}

TEST(StructureEquality, TheVersion800DatabaseDiffersFromTheDirectBuild) {
  // Guards the comparison itself: what the steps change is seen.
  TempDir dir("upd_eq");
  const std::string diff =
      DescribeDifferences(DirectBuild(), ReadStructureSnapshot(Version800Database(dir.Path())), 100000);
  for (const char* key :
       {"RELATION VAT_RATES", "COLUMN OPERATORI_AUTORIZATI.TYPEOF", "PROCEDURE GET_LAST_DAYS",
        "PROCEDURE RAP_ANIMALE_REFORMA", "GENERATOR UNITS_OF_MEASURE_GEN", "DOMAIN DOMAIN_QTY",
        "EXCEPTION INVALID_SOURCE_ALLOCATION", "ROW HOME #1"})
    EXPECT_NE(diff.find(std::string(key) + "\n"), std::string::npos) << key;
}

}  // namespace
}  // namespace bovaris::testing
