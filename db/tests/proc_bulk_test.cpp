// The age class of an animal on a date.
#include <gtest/gtest.h>

#include <string>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::Table;

namespace {

// Asks GETCATEGORIEVARSTA for the class of an animal on a date and compares it as text. Each test
// inserts its rows, then reads the answer through Class, so age and mating history are the inputs
// that vary. SetUp calls InsertOperator before every test; the mating rows carry IDOPERATOR 1.
class BulkProcs : public FarmDbTest {
 protected:
  void SetUp() override { InsertOperator(); }
  void Animal(int id, int typeOf, const char* born) {
    db.Execute("INSERT INTO ANIMALE (ID, TYPEOF, DATANASTERII, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (" +
               std::to_string(id) + ", " + std::to_string(typeOf) + ", " +
               (born ? "'" + std::string(born) + "'" : std::string("NULL")) + ", 'RO" + std::to_string(id) +
               "', 'M" + std::to_string(id) + "', 'g" + std::to_string(id) + "')");
  }
  std::string Class(int id, const char* date) {
    // Keeps two outcomes apart: "none" when the procedure returns no row, "null" when it returns a
    // row whose value is NULL.
    const auto rows =
        db.Rows("SELECT ARESULT FROM GETCATEGORIEVARSTA(" + std::to_string(id) + ", '" + date + "')");
    return rows.empty() ? "none" : rows[0][0].value_or("null");
  }
};

TEST_F(BulkProcs, AgeClassesBySexAndWholeDays) {
  // Born 2024-01-01; the date gives the whole days of age.
  struct Case {
    int typeOf;
    const char* date;
    const char* result;
  };
  int id = 1;
  for (const Case c : {Case{1, "2024-01-02", "99"},   Case{2, "2024-05-02", "1"},   // 122 days
                       Case{2, "2024-05-03", "2"},    Case{3, "2024-08-02", "3"},   // 123, 214
                       Case{2, "2024-12-31", "3"},    Case{2, "2025-01-01", "4"},   // 365, 366
                       Case{2, "2025-07-02", "4"},    Case{2, "2025-07-03", "5"},   // 548, 549
                       Case{4, "2024-05-02", "11"},   Case{4, "2024-07-31", "12"},
                       Case{4, "2024-12-31", "13"},   Case{4, "2025-01-01", "14"},
                       Case{2, "2023-12-31", "0"}}) {
    // The code columns are built from the id, so each case gets a fresh one; the thirteen cases
    // use 1 to 13, clear of 50 and 999 below.
    Animal(id, c.typeOf, "2024-01-01");
    EXPECT_EQ(Class(id, c.date), c.result) << c.typeOf << " " << c.date;
    ++id;
  }
  // An unknown birth date gives class 0, like a date before birth, while an id with no animal
  // gives no row.
  Animal(50, 2, nullptr);
  EXPECT_EQ(Class(50, "2024-05-01"), "0");
  EXPECT_EQ(Class(999, "2024-05-01"), "none");
}

TEST_F(BulkProcs, APregnantHeiferByItsLatestMatingUpToTheDate) {
  // Already 761 days old on 2024-02-01, past the 549 where class 5 starts, so a 6 can come from
  // the mating alone.
  Animal(1, 2, "2022-01-01");
  db.Execute("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, CONFIRMARE_GESTATIE, IDGLOBAL) VALUES "
             "(1, 1, 1, '2024-03-01', 'G', 'm1')");
  db.Execute("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, CONFIRMARE_GESTATIE, IDGLOBAL) VALUES "
             "(2, 1, 1, '2024-06-01', 'N', 'm2')");
  EXPECT_EQ(Class(1, "2024-02-01"), "5");  // no mating yet: by age
  EXPECT_EQ(Class(1, "2024-04-01"), "6");  // the confirmed one is the latest
  EXPECT_EQ(Class(1, "2024-07-01"), "5");  // a later unconfirmed one
}

}  // namespace
