// The report of the animals marked for culling (RAP_ANIMALE_REFORMA): the
// chosen animals marked and not deleted, their last calving or abortion and
// the newest mating, which is given only to an animal that has calved or
// aborted.
#include <gtest/gtest.h>

#include <string>

#include "db/tests/farm_db_fixture.h"

namespace bovaris::testing {
namespace {

class CulledReport : public FarmDbTest {
 protected:
  CulledReport() { InsertOperator(); }
  void Animal(int id, int reforma, const char* deleted = "NULL") {
    const std::string s = std::to_string(id);
    db.Execute(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, NUME, COD_ANIMAL, MATRICOL, TYPEOF, ISREFORMA, DATASTERGERE, "
        "DATANASTERII, IDGLOBAL) VALUES (" +
        s + ", 1, 'N" + s + "', 'RO" + s + "', 'M" + s + "', 1, " + std::to_string(reforma) + ", " + deleted +
        ", '2019-02-03', 'a" + s + "')");
  }
  void Mating(int id, int animal, const char* date, int number) {
    db.Execute("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (" +
               std::to_string(id) + ", " + std::to_string(animal) + ", 1, '" + date + "', " +
               std::to_string(number) + ", 'm" + std::to_string(id) + "')");
  }
};

TEST_F(CulledReport, ListsTheMarkedAnimalsWithTheirLastCalvingAndNewestMating) {
  Animal(1, 1);
  Animal(2, 1);
  Animal(3, 0);
  Animal(4, 1, "CURRENT_TIMESTAMP");
  db.Execute(
      "INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDGLOBAL) VALUES (1, 1, 1, '2024-01-10', "
      "'f1')");
  Mating(1, 1, "2024-03-01", 1);
  Mating(2, 1, "2024-03-22", 2);
  Mating(3, 2, "2024-03-05", 1);
  const auto rows = db.Rows(
      "SELECT IDANIMAL, MATRICOL, DATANASTERII, LASTEVENIMENT, LASTTYPEEV, IDEVENT, DATAMONTEI, NUMARMONTA "
      "FROM RAP_ANIMALE_REFORMA(0, -1, '') ORDER BY IDANIMAL");
  EXPECT_EQ(rows, Table({{"1", "M1", "2019-02-03", "2024-01-10", "2", "2", "2024-03-22", "2"},
                         {"2", "M2", "2019-02-03", nullptr, nullptr, nullptr, nullptr, nullptr}}));
}

}  // namespace
}  // namespace bovaris::testing
