// Owner lists of the report option windows and the owner selection of reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::FbRow;
using bovaris::testing::Table;

namespace {

// Owner adds owners and Owners runs the selection procedure. The tests give their owners ids above
// 500 and query only those, apart from the -1 row, so owner rows with lower ids cannot change the
// expected results.
class ReportProcs : public FarmDbTest {
 protected:
  void Owner(int id, const std::string& name, const std::string& code, bool deleted = false) {
    db.Execute("INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL, DATASTERGERE) VALUES (" +
               std::to_string(id) + ", '" + name + "', '" + code + "', 'p" + std::to_string(id) + "', " +
               (deleted ? "'2024-01-02 00:00:00'" : "NULL") + ")");
  }
  std::vector<std::string> Owners(const std::string& args) {
    // The arguments are spliced in as SQL text, which lets a case pass NULL or a quoted list.
    // Sorting by id makes the comparison independent of the order in which the procedure returns
    // owners.
    std::vector<std::string> out;
    for (const FbRow& r : db.Rows("SELECT IDPROPRIETAR FROM GETIDPROPRIETARBYIMPUT(" + args +
                                  ") WHERE IDPROPRIETAR > 500 ORDER BY 1"))
      out.push_back(*r[0]);
    return out;
  }
};

TEST_F(ReportProcs, OwnerListStartsWithTheEmptyAllRowThenEveryOwnerByName) {
  Owner(601, "Zamfir", "RO601");
  Owner(602, "Avram", "RO602", true);
  // The query has no ORDER BY because the procedure's own order is under test. Avram (602) must
  // come before Zamfir (601), which ordering by id would reverse.
  const auto rows = db.Rows("SELECT ID, DENUMIRE, CODEXPLOATATIE, DATASTERGERE FROM GETPROPRIETARI WHERE ID = -1 OR ID > 600");
  // ASSERT stops the test here on a wrong count, since the lines below index rows 0 to 2.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], bovaris::testing::Row({"-1", nullptr, nullptr, nullptr}));
  EXPECT_EQ(*rows[1][1], "Avram");
  EXPECT_TRUE(rows[1][3].has_value()) << "a deleted owner keeps its deletion date";
  EXPECT_EQ(*rows[2][1], "Zamfir");
  EXPECT_EQ(*rows[2][2], "RO601");
  EXPECT_FALSE(rows[2][3].has_value());
  // The option windows' condition keeps the all row and the active owners.
  EXPECT_EQ(db.Rows("SELECT P.ID FROM GETPROPRIETARI P WHERE P.DATASTERGERE IS NULL AND (P.ID = -1 OR P.ID > 600)"),
            Table({{"-1"}, {"601"}}));
}

TEST_F(ReportProcs, EveryOwnerSelectionTakesOnlyTheListedOwners) {
  Owner(501, "A", "1");
  Owner(502, "B", "2");
  Owner(503, "C", "3");
  Owner(504, "D", "4", true);
  // The second argument names a single owner, with -1 for none, and wins over the list: 502 with
  // '501, 503' gives only 502. An empty, NULL or '-1' list means no restriction. The last argument
  // set to 1 lets the deleted owner 504 through.
  struct Case {
    std::string args;
    std::vector<std::string> owners;
  } cases[] = {
      {"0, -1, '501, 503', 0", {"501", "503"}},
      {"0, -1, '503', 0", {"503"}},
      {"0, -1, '50', 0", {}},  // "50" is not found inside "501"
      {"0, -1, '504', 0", {}},
      {"0, -1, '504', 1", {"504"}},
      {"0, -1, '', 0", {"501", "502", "503"}},
      {"0, -1, '-1', 0", {"501", "502", "503"}},
      {"0, -1, NULL, 0", {"501", "502", "503"}},
      {"0, 502, '501, 503', 0", {"502"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Owners(c.args), c.owners) << c.args;
}

}  // namespace
