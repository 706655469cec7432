// Procedures of the main data module's lookups: classifications of a
// grouping, a user's option row, the inbreeding status of a female and a bull.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::FbRow;
using bovaris::testing::Table;

namespace {

class HerdLookupProcs : public FarmDbTest {
 protected:
  // An animal "g<id>" with its parents' global ids (empty: none).
  void Animal(int id, const std::string& mother = "", const std::string& father = "") {
    const std::string s = std::to_string(id);
    auto text = [](const std::string& v) { return v.empty() ? std::string("NULL") : "'" + v + "'"; };
    db.Execute(
        "INSERT INTO ANIMALE (ID, NUME, COD_ANIMAL, MATRICOL, IDGLOBAL, IDGLOBAL_MAMA, IDGLOBAL_TATA) VALUES "
        "(" +
        s + ", 'N" + s + "', 'RO" + s + "', 'M" + s + "', 'g" + s + "', " + text(mother) + ", " +
        text(father) + ")");
  }

  std::vector<FbRow> Status(int animal, int bull) {
    return db.Rows(
        "SELECT IS_OK, IDANIMAL_COMMON_ANCESTOR, CS_RANK, ANIMAL_COMMON_NUME, ANIMAL_COMMON_MATRICOL, "
        "ANIMAL_COMMON_COD_ANIMAL, CS_A_ANCESTOR_LINE, CS_T_ANCESTOR_LINE FROM GET_CONSANGVINIZARE_STATUS(" +
        std::to_string(animal) + ", " + std::to_string(bull) + ")");
  }
};

TEST_F(HerdLookupProcs, ClassificationsOfAGroupingDefaultFirstThenByName) {
  db.Execute(
      "INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (10, 2, 'Zeta', 'c10')");
  db.Execute(
      "INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (11, 2, 'Alfa', 'c11')");
  db.Execute(
      "INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (12, 1, 'Beta', 'c12')");
  EXPECT_EQ(db.Rows("SELECT ID, DENUMIRE, IDCLASIFICAREMASTER, TYPEOF FROM GETCLASIFICAREBYMASTER(2)"),
            Table({{"2", "Necompletat", "2", "0"}, {"11", "Alfa", "2", "1"}, {"10", "Zeta", "2", "1"}}));
  for (int master : {1, 2, 3})
    EXPECT_EQ(db.Scalar("SELECT FIRST 1 ID FROM GETCLASIFICAREBYMASTER(" + std::to_string(master) + ")"),
              std::to_string(master));
  EXPECT_TRUE(db.Rows("SELECT * FROM GETCLASIFICAREBYMASTER(7)").empty());
}

TEST_F(HerdLookupProcs, UserOptionRowInsertedOnceThenUpdated) {
  const std::string before = *db.Scalar("SELECT GEN_ID(OPTIONS_GEN, 0) FROM RDB$DATABASE");
  db.Execute(
      "EXECUTE PROCEDURE INSERTUPDATE_USERS_OPTIONS(7, 20, NULL, NULL, NULL, NULL, NULL, NULL, 3, NULL, "
      "NULL)");
  db.Execute(
      "EXECUTE PROCEDURE INSERTUPDATE_USERS_OPTIONS(7, 5, 'ion', 'x', NULL, NULL, NULL, NULL, NULL, NULL, "
      "1)");
  const std::string id = *db.Scalar("SELECT ID FROM USERS_OPTIONS WHERE IDUSER = 7 AND TYPEOF = 20");
  EXPECT_GT(std::stoll(id), std::stoll(before));
  db.Execute(
      "EXECUTE PROCEDURE INSERTUPDATE_USERS_OPTIONS(7, 20, 'a', NULL, NULL, NULL, NULL, 'f', 4, 5, NULL)");
  EXPECT_EQ(
      db.Rows("SELECT VALUE_STRING_1, VALUE_STRING_6, VALUE_INTEGER_1, VALUE_INTEGER_2, VALUE_INTEGER_3 "
              "FROM USERS_OPTIONS WHERE IDUSER = 7 AND TYPEOF = 20"),
      Table({{"a", "f", "4", "5", nullptr}}));
  EXPECT_EQ(db.Scalar("SELECT ID FROM USERS_OPTIONS WHERE IDUSER = 7 AND TYPEOF = 20"), id);
  EXPECT_EQ(db.Rows("SELECT VALUE_STRING_1, VALUE_STRING_2, VALUE_INTEGER_3 FROM USERS_OPTIONS "
                    "WHERE IDUSER = 7 AND TYPEOF = 5"),
            Table({{"ion", "x", "1"}}));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM USERS_OPTIONS"), "2");
}

// Pedigree:  1 = 2 x 3;  2 = 4 x 5;  3 = 6 x 7;  bull 10 = 11 x 3;  bull 20 = 21 x 5;
// bull 30 = 31 x 32 (unrelated); bull 40 = 41 x 42 with 42 = 43 x 4.
TEST_F(HerdLookupProcs, InbreedingStatusOfAFemaleAndABull) {
  for (int id : {4, 5, 6, 7, 11, 21, 31, 32, 41, 43}) Animal(id);
  Animal(2, "g4", "g5");
  Animal(3, "g6", "g7");
  Animal(1, "g2", "g3");
  Animal(10, "g11", "g3");
  Animal(20, "g21", "g5");
  Animal(30, "g31", "g32");
  Animal(42, "g43", "g4");
  Animal(40, "g41", "g42");

  // The bull is the female's sire: a direct ancestor of rank 1.
  EXPECT_EQ(Status(1, 3), Table({{"0", "3", "1", "N3", "M3", "RO3", "M", ""}}));
  // Half-siblings through the sire: rank 1 + 1.
  EXPECT_EQ(Status(1, 10), Table({{"0", "3", "2", "N3", "M3", "RO3", "M", "M"}}));
  // The bull's sire is her maternal grandsire: rank 2 + 1.
  EXPECT_EQ(Status(1, 20), Table({{"0", "5", "3", "N5", "M5", "RO5", "FM", "M"}}));
  // Her maternal granddam is the bull's paternal granddam: rank 2 + 2.
  EXPECT_EQ(Status(1, 40), Table({{"0", "4", "4", "N4", "M4", "RO4", "FF", "MM"}}));
  // Unrelated: IS_OK 1 and no common ancestor.
  EXPECT_EQ(Status(1, 30), Table({{"1", "0", "0", nullptr, nullptr, nullptr, nullptr, nullptr}}));
  // An animal without a pedigree is never related.
  EXPECT_EQ(Status(4, 3), Table({{"1", "0", "0", nullptr, nullptr, nullptr, nullptr, nullptr}}));

  // Completeness of her pedigree: 2 parents (25 each) and 4 grandparents (12.5 each).
  EXPECT_EQ(
      db.Rows(
          "SELECT ANIMAL_ANCESTORS_COUNT, ANIMAL_ANCESTOR_PERCENT FROM GET_CONSANGVINIZARE_STATUS(1, 30)"),
      Table({{"6", "100.000"}}));
  EXPECT_EQ(
      db.Rows(
          "SELECT ANIMAL_ANCESTORS_COUNT, ANIMAL_ANCESTOR_PERCENT FROM GET_CONSANGVINIZARE_STATUS(999, 3)"),
      Table({{"0", "0.000"}}));
}

}  // namespace
