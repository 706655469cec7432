/*
 * Builds expected rows from plain texts in the form the client returns them, and gives tests a
 * database copy with the queries they share.
 */
#include "db/tests/farm_db_fixture.h"

namespace bovaris::testing {

FbRow Row(std::initializer_list<const char*> values) {
  FbRow row;
  for (const char* v : values) row.emplace_back(v == nullptr ? FbValue() : FbValue(v));
  return row;
}

std::vector<FbRow> Table(std::initializer_list<std::initializer_list<const char*>> rows) {
  std::vector<FbRow> out;
  for (const auto& r : rows) out.push_back(Row(r));
  return out;
}

// dir is declared before db, so the folder exists when the copy is made and db detaches before dir
// is destroyed.
FarmDbTest::FarmDbTest() : db(FreshFarmDatabase(dir.Path())) {}

std::string FarmDbTest::Count(const std::string& table, const std::string& where) {
  return *db.Scalar("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
}

void FarmDbTest::InsertOperator() {
  db.Execute(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) "
      "VALUES (1, 'Pop', 'Ion', 'ion@ferma.ro', 'x', 'op-1')");
}

}  // namespace bovaris::testing
