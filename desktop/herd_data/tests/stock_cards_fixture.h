// Fixture of the stock, recipe, feeding, import and lot tests: a fresh farm
// database per suite, one connection and a work transaction per test, and
// small row builders that commit what they write.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris::testing {

// Message boxes that only record what they were asked to show.
class TMessageRecorder : public IMessageBoxes {
 public:
  int ShowConfirmMessage(const std::string& t) override { return log(t), kMessageResultYes; }
  void ShowInfoMessage(const std::string& t) override { info.push_back(t); }
  void ShowWarningMessage(const std::string& t) override { log(t); }
  void ShowErrorMessage(const std::string& t) override { errors.push_back(t); }
  void ShowPlainMessage(const std::string& t) override { log(t); }
  void WriteDebugLogFile(const std::string& t) override { debug.push_back(t); }
  void WriteErrorLogFile(const std::string&) override {}
  std::vector<std::string> info, errors, other, debug;

 private:
  void log(const std::string& t) { other.push_back(t); }
};

class StockDbFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    sDir = std::make_unique<TempDir>("herd3_db");
    sDatabase = FreshFarmDatabase(sDir->Path());
  }
  static void TearDownTestSuite() { sDir.reset(); }

  void SetUp() override {
    db = std::make_unique<TIB_Connection>();
    db->Path = sDatabase;
    db->Username = "SYSDBA";
    db->Password = "masterkey";
    db->Connect();
    tr = std::make_unique<TIB_Transaction>(db.get());
  }
  void TearDown() override {
    if (tr && tr->InTransaction()) tr->Rollback();
    tr.reset();
    db.reset();
  }

  // Runs statements in a transaction of their own, committed.
  void Exec(const std::string& aSQL) {
    TIB_Transaction t(db.get());
    t.StartTransaction();
    herdsql::TStatement(t, aSQL).Exec();
    t.Commit();
  }
  // Inserts with ID from the generator and a fresh IDGLOBAL; returns the ID.
  // aColumns / aValues: further columns and their SQL literals.
  int Insert(const std::string& aTable, const std::string& aColumns, const std::string& aValues,
             const std::string& aGenerator = "") {
    TIB_Transaction t(db.get());
    t.StartTransaction();
    const int id = herdsql::NextId(t, aGenerator.empty() ? aTable + "_GEN" : aGenerator);
    herdsql::TStatement q(t, "INSERT INTO " + aTable + " (ID, IDGLOBAL" + (aColumns.empty() ? "" : ", ") +
                                 aColumns + ") VALUES (:ID, :IDGLOBAL" + (aValues.empty() ? "" : ", ") +
                                 aValues + ")");
    q.Int("ID", id).Str("IDGLOBAL", GetNewIDGLOBAL()).Exec();
    t.Commit();
    return id;
  }
  // One value of a SELECT's first row; aDefault without a row or for null.
  double Num(const std::string& aSQL, double aDefault = -1) {
    TIB_Transaction t(db.get());
    t.StartTransaction();
    herdsql::TStatement q(t, aSQL);
    const double v = (q.Open() && !q.Field(0).IsNull()) ? q.Field(0).AsFloat() : aDefault;
    q.Close();
    t.Commit();
    return v;
  }
  int Int(const std::string& aSQL, int aDefault = -1) { return static_cast<int>(Num(aSQL, aDefault)); }
  std::string Text(const std::string& aSQL) {
    TIB_Transaction t(db.get());
    t.StartTransaction();
    herdsql::TStatement q(t, aSQL);
    const std::string v = q.Open() ? q.Field(0).AsString() : std::string("<none>");
    q.Close();
    t.Commit();
    return v;
  }
  // Starts the work transaction, runs aWork in it and commits.
  template <typename F>
  void InWork(F&& aWork) {
    tr->StartTransaction();
    try {
      aWork(*tr);
      tr->Commit();
    } catch (...) {
      tr->Rollback();
      throw;
    }
  }

  // Herd rows.
  int Owner() { return Insert("PROPRIETARI", "DENUMIRE", "'Ferma " + std::to_string(++sSerial) + "'"); }
  int Animal(int aOwner, const std::string& aCod, int aTypeOf = 1, const std::string& aBorn = "2020-01-01") {
    return Insert("ANIMALE", "IDPROPRIETAR, COD_ANIMAL, MATRICOL, TYPEOF, DATANASTERII",
                  std::to_string(aOwner) + ", '" + aCod + "', '" +
                      aCod.substr(aCod.size() > 6 ? aCod.size() - 6 : 0) + "', " + std::to_string(aTypeOf) +
                      ", '" + aBorn + "'");
  }
  int Bull(int aOwner, const std::string& aCod) {
    const int animal = Animal(aOwner, aCod, 4);
    return Insert("TAURI", "IDANIMAL, TYPEOF", std::to_string(animal) + ", 1");
  }
  int Operator() {
    if (sOperator == 0) sOperator = Int("SELECT FIRST 1 ID FROM OPERATORI_AUTORIZATI ORDER BY ID", 0);
    if (sOperator == 0)
      sOperator =
          Insert("OPERATORI_AUTORIZATI", "NUME, PRENUME, EMAIL, PAROLA", "'Test', 'Op', 'op@test', 'x'");
    return sOperator;
  }

  static inline std::unique_ptr<TempDir> sDir;
  static inline std::string sDatabase;
  static inline int sSerial = 0;
  static inline int sOperator = 0;
  std::unique_ptr<TIB_Connection> db;
  std::unique_ptr<TIB_Transaction> tr;
};

}  // namespace bovaris::testing
