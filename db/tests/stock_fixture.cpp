/*
 * Seeds the parent rows of the stock tests over the caller's connection and gives those tests two
 * small helpers, one building expected result rows and one counting table rows. The seeding must
 * run before documents that refer to id 901 or 902. The helpers keep no state, and results are
 * compared as text.
 */
#include "db/tests/stock_fixture.h"

namespace bovaris::testing {

void InsertStockBaseRows(FbTestClient& db) {
  // Parents come first: the animals before the bulls that point at them, the bulls before their
  // cards. UPDATE OR INSERT works whether or not a bull already has a card.
  const char* statements[] = {
      "INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (901, 'Flacon', 'T_UM_901')",
      "INSERT INTO CLASIFICAREMEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (901, 'Antibiotice', 'T_CM_901')",
      "INSERT INTO FURNIZORI (ID, DENUMIRE, IDGLOBAL) VALUES (901, 'Furnizor', 'T_F_901')",
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, COD_AUTORIZARE, IDGLOBAL)"
      " VALUES (901, 'Pop', 'Ion', 'ion@ferma.ro', 'X', 'A1', 'T_OA_901')",
      "INSERT INTO ANIMALE (ID, TYPEOF, COD_ANIMAL, MATRICOL, NUME, DATANASTERII, IDGLOBAL)"
      " VALUES (901, 1, 'RO0000000901', '000901', 'Joiana', '2019-03-01', 'T_A_901')",
      "INSERT INTO ANIMALE (ID, TYPEOF, COD_ANIMAL, MATRICOL, NUME, DATANASTERII, IDGLOBAL)"
      " VALUES (902, 4, 'DE0000000902', '000902', 'Taur A', '2015-01-01', 'T_A_902')",
      "INSERT INTO ANIMALE (ID, TYPEOF, COD_ANIMAL, MATRICOL, NUME, DATANASTERII, IDGLOBAL)"
      " VALUES (903, 4, 'DE0000000903', '000903', 'Taur B', '2015-01-01', 'T_A_903')",
      "INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (901, 902, 0, 'T_T_901')",
      "INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (902, 903, 0, 'T_T_902')",
      "UPDATE OR INSERT INTO FD_MATERIALSEMINAL (IDTAUR, ISDIRTY) VALUES (901, 0) MATCHING (IDTAUR)",
      "UPDATE OR INSERT INTO FD_MATERIALSEMINAL (IDTAUR, ISDIRTY) VALUES (902, 0) MATCHING (IDTAUR)",
  };
  for (const char* sql : statements) db.Execute(sql);
}

std::vector<FbRow> StockRows(std::initializer_list<std::initializer_list<const char*>> rows) {
  std::vector<FbRow> out;
  for (const auto& r : rows) {
    FbRow row;
    // A nullptr in the list becomes an empty FbValue, which stands for SQL NULL.
    for (const char* v : r) row.emplace_back(v == nullptr ? FbValue() : FbValue(v));
    out.push_back(std::move(row));
  }
  return out;
}

std::string StockCount(FbTestClient& db, const std::string& table, const std::string& where) {
  // COUNT(*) returns one row even for an empty table, so there is a value to dereference.
  return *db.Scalar("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
}

}  // namespace bovaris::testing
