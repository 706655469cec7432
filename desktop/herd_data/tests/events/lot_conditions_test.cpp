// Lot conditions: stored values, texts, and the generated SQL run on the
// database against animals of known age and category.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/herd_data/events/lot_conditions.h"
#include "desktop/herd_data/tests/stock_cards_fixture.h"

namespace bovaris::testing {
namespace {

// The tests work in two steps: Sql builds a statement through the code under test, and Run
// executes it in a transaction of its own. Mine then drops animals that the current test did not
// create, since the statements search the whole database.
class LotConditions : public StockDbFixture {
 protected:
  // The statement must return a column named ID. Sorting makes the comparison independent of the
  // row order the database chooses.
  std::vector<int> Run(const std::string& aSQL) {
    std::vector<int> ids;
    TIB_Transaction t(db.get());
    t.StartTransaction();
    herdsql::TStatement q(t, aSQL);
    for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.Field("ID").AsInteger());
    q.Close();
    t.Commit();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Carries the text out of the work callback, which itself returns nothing.
  std::string Sql(const std::function<std::string(TIB_Transaction&)>& f) {
    std::string s;
    InWork([&](TIB_Transaction& t) { s = f(t); });
    return s;
  }
  int Lot(int aTypeOf) {
    return Insert("LOTURI_ANIMALE", "NUME, TYPEOF",
                  "'L" + std::to_string(++sSerial) + "', " + std::to_string(aTypeOf));
  }
  int Condition(int aLot, int aKind) {
    return Insert("LA_CONDITIONS", "IDLOT, TYPEOF", std::to_string(aLot) + ", " + std::to_string(aKind));
  }
  // Animals only of this test's owner are compared.
  std::vector<int> Mine(const std::vector<int>& aAll) {
    std::vector<int> out;
    for (int id : aAll)
      if (std::find(mine.begin(), mine.end(), id) != mine.end()) out.push_back(id);
    return out;
  }
  // Static because GoogleTest builds a new fixture object for each test: the counter runs on, so
  // lot names and animal codes do not repeat within a run.
  static inline int sSerial = 0;
  // Filled in order of creation. The expected lists are written in that order too, which agrees
  // with the sorting in Run as long as newer animals get higher ids.
  std::vector<int> mine;
};

TEST_F(LotConditions, ValuesAndTexts) {
  const int lot = Lot(3);
  const int cond = Condition(lot, 1);
  InWork([&](TIB_Transaction& t) {
    SetConditionValueInteger(t, cond, kValueOperator, 4);
    SetConditionValueInteger(t, cond, kValueZile, 200);
    // Setting the same value again replaces it: the count below is 2, one operator and one number
    // of days, and the days read back as 300.
    SetConditionValueInteger(t, cond, kValueZile, 300);
  });
  EXPECT_EQ(Int("SELECT COUNT(*) FROM LA_CONDITIONS_VALUES WHERE IDCONDITION = " + std::to_string(cond)), 2);
  InWork([&](TIB_Transaction& t) {
    EXPECT_EQ(GetConditionValueInteger(t, cond, kValueZile), 300);
    EXPECT_EQ(GetConditionValueString(t, cond, kValueTipAnimal), "");
  });
  // The database joins the values of a condition into one text: items separated by "~", each with
  // ID, TYPEOF and CONDITION_VALUE. The functions below parse this form.
  const std::string values =
      Text("SELECT CONDITIONS_VALUES FROM GET_LACV_BY_IDCONDITION(" + std::to_string(cond) + ")");
  EXPECT_EQ(GetConditionOperator(values), 4);
  EXPECT_EQ(GetConditionDays(values), 300);
  EXPECT_EQ(GetLotConditionString(1, values), "varsta in zile mai mare sau egal decat 300");
  // The outer 2 is the kind of the condition, by category; the TYPEOF inside the text is the kind
  // of the value, and the 1 at its end becomes "Vaca".
  EXPECT_EQ(GetLotConditionString(2, "ID=1;TYPEOF=3;CONDITION_VALUE=1"), "animale de tipul Vaca");
  EXPECT_EQ(GetLotConditionString(1, ""), "");
  // With several items the value of the first one is returned, here "2". To reach another, its
  // item is cut out by TYPEOF first, as the next check does to get "45".
  EXPECT_EQ(ExtractConditionValue("ID=5;TYPEOF=1;CONDITION_VALUE=2~ID=6;TYPEOF=2;CONDITION_VALUE=45"), "2");
  EXPECT_EQ(ExtractConditionValue(ExtractConditionByTypeOf(
                "ID=5;TYPEOF=1;CONDITION_VALUE=2~ID=6;TYPEOF=2;CONDITION_VALUE=45", 2)),
            "45");
  // A number of days that cannot be read raises an error instead of passing as 0.
  EXPECT_THROW(GetConditionDays("ID=6;TYPEOF=2;CONDITION_VALUE=x"), ENorvaError);
  // Codes 1 to 5 have a sign; 6 stands for an unknown code and gives an empty text.
  const std::vector<std::pair<int, std::string>> ops{{1, ">"},  {2, "<"},  {3, "="},
                                                     {4, ">="}, {5, "<="}, {6, ""}};
  for (const auto& [code, sign] : ops) EXPECT_EQ(GetItemOperatorSign(code), sign);
}

// A value that is not a number never reaches the statement.
TEST_F(LotConditions, TypedTextNeverReachesTheSQL) {
  const int lot = Lot(3);
  const int cond = Condition(lot, 1);
  InWork([&](TIB_Transaction& t) {
    SetConditionValue(t, cond, kValueOperator, "1");
    SetConditionValue(t, cond, kValueZile, "0 OR 1=1");
  });
  const std::string sql = Sql([&](TIB_Transaction& t) { return GetLotConditionSQL(t, cond, 1); });
  // Operator 1 becomes ">", and the typed days are replaced by 0, so nothing of "0 OR 1=1" appears
  // in the statement.
  EXPECT_EQ(sql, "AND F_AGEINDAYS(DATANASTERII, CURRENT_DATE) > 0");
  InWork([&](TIB_Transaction& t) { SetConditionValue(t, cond, kValueOperator, "; DROP"); });
  // Without a usable operator the condition turns into one that matches no animal. Leaving it out
  // would widen the lot to animals it was meant to exclude.
  EXPECT_EQ(Sql([&](TIB_Transaction& t) { return GetLotConditionSQL(t, cond, 1); }), "AND A.ID IS NULL");
}

TEST_F(LotConditions, GeneratedSQLSelectsTheLotsAnimals) {
  const int owner = Owner();
  // Ages relative to today, by the database's clock.
  auto animal = [&](const std::string& cod, int typeOf, int ageDays) {
    const int id = Animal(owner, cod, typeOf);
    Exec("UPDATE ANIMALE SET DATANASTERII = DATEADD(-" + std::to_string(ageDays) +
         " DAY TO CURRENT_DATE) WHERE ID = " + std::to_string(id));
    mine.push_back(id);
    return id;
  };
  const std::string p = "LC" + std::to_string(++sSerial) + "_";
  // Each animal tests a different limit of "age >= 300 and category 1": young fails both parts,
  // cow meets both, oldHeifer meets the age but has category 3, and deleted meets both but is
  // marked as deleted.
  const int young = animal(p + "A", 2, 100);
  const int cow = animal(p + "B", 1, 900);
  const int oldHeifer = animal(p + "C", 3, 400);
  const int deleted = animal(p + "D", 1, 1000);
  Exec("UPDATE ANIMALE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = " + std::to_string(deleted));

  const int location = Lot(1);
  // The deleted animal is placed in the location lot as well, so that case also proves that
  // deleted animals are left out.
  Exec("UPDATE ANIMALE SET IDLOT_LOCATIE = " + std::to_string(location) + " WHERE ID IN (" +
       std::to_string(young) + ", " + std::to_string(deleted) + ")");
  const int dynamicAll = Lot(3);
  const int dynamic = Lot(3);
  const int age = Condition(dynamic, 1);
  const int category = Condition(dynamic, 2);
  InWork([&](TIB_Transaction& t) {
    SetConditionValueInteger(t, age, kValueOperator, 4);
    SetConditionValueInteger(t, age, kValueZile, 300);
    SetConditionValueInteger(t, category, kValueTipAnimal, 1);
  });
  const std::string dynamicSQL =
      Sql([&](TIB_Transaction& t) { return GetSQLAnimaleByLot(t, dynamic, true, true); });
  // The conditions are joined with AND, one per line, age before category; operator 4 appears as
  // ">=".
  EXPECT_NE(dynamicSQL.find("AND F_AGEINDAYS(DATANASTERII, CURRENT_DATE) >= 300\r\nAND A.TYPEOF = 1"),
            std::string::npos);

  struct TCase {
    const char* name;
    int lot;
    std::vector<int> expected;
  };
  // A dynamic lot without conditions takes in the active animals, while a lot id that does not
  // exist gives a statement that still runs and finds none of them.
  const std::vector<TCase> cases{{"location", location, {young}},
                                 {"dynamic without conditions", dynamicAll, {young, cow, oldHeifer}},
                                 {"age >= 300 and cows", dynamic, {cow}},
                                 {"missing lot", 987654, {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Mine(Run(Sql([&](TIB_Transaction& t) { return GetSQLAnimaleByLot(t, c.lot, false, true); }))),
              c.expected);
  }
  // Animals without administration: all active ones, then without the fed lot.
  EXPECT_EQ(Mine(Run(Sql([&](TIB_Transaction& t) { return GetSQLAnimaleFaraAdministrare(t); }))),
            (std::vector<int>{young, cow, oldHeifer}));
  const int recipeProduct = Insert("PRODUSE", "DENUMIRE", "'P" + p + "'");
  const int recipe =
      Insert("RETETE_PRODUSE", "IDPRODUS, UNIT_WEIGHT, ISPUBLISHED, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
             std::to_string(recipeProduct) + ", 0, 0, " + std::to_string(Operator()) + ", " +
                 std::to_string(Operator()));
  // IDLINK holds the lot that is fed. The dynamic lot contains just the cow, so she alone drops
  // out of the list of animals without administration.
  const int admin = Insert("ADMINISTRARE_FURAJE", "IDRETETA, ISDEFAULT, IDLINK",
                           std::to_string(recipe) + ", 0, " + std::to_string(dynamic));
  EXPECT_EQ(Mine(Run(Sql([&](TIB_Transaction& t) { return GetSQLAnimaleFaraAdministrare(t); }))),
            (std::vector<int>{young, oldHeifer}));
  // Removes the feeding so the lot no longer counts as administered. The checks above use EXPECT,
  // which does not leave the test, so this runs even after a mismatch.
  Exec("DELETE FROM ADMINISTRARE_FURAJE WHERE ID = " + std::to_string(admin));
}

}  // namespace
}  // namespace bovaris::testing
