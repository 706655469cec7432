// Recipes published and withdrawn, productions from a published recipe,
// the feeding of an administration, and the ingredient check.
#include <gtest/gtest.h>

#include "desktop/herd_data/stocks/feeding.h"
#include "desktop/herd_data/events/lot_conditions.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/herd_data/tests/stock_cards_fixture.h"

namespace bovaris::testing {
namespace {

// Runs the recipe, production and feeding functions against a real database and checks the rows
// and stock figures they leave. Each test starts with a new product "mix" whose recipe takes 2 of
// grain (RATIE 5) and 1 of hay (RATIE 0), and most expected numbers follow from those. Publish
// switches the recipe's state, which decides whether productions and feedings are accepted. The
// database is shared by the whole suite, so rows committed by one test remain for the next, and
// names carry a serial or the recipe's ID.
class Recipes : public StockDbFixture {
 protected:
  void SetUp() override {
    StockDbFixture::SetUp();
    const std::string n = std::to_string(++sSerial);
    mix = Insert("PRODUSE", "DENUMIRE", "'Mix " + n + "'");
    grain = Insert("PRODUSE", "DENUMIRE, RATIE", "'Grau " + n + "', 5");
    hay = Insert("PRODUSE", "DENUMIRE, RATIE", "'Fan " + n + "', 0");
    // Must precede the Item calls, which write the recipe member into their rows.
    recipe = GetOrCreateRetetaProdus(*tr, mix, Operator());
    Item(grain, 2);
    Item(hay, 1);
  }
  void Item(int aProdus, double aQty) {
    Insert("RETETE_PRODUSE_ITEMS", "IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
           std::to_string(recipe) + ", " + std::to_string(aProdus) + ", " + std::to_string(aQty) + ", " +
               std::to_string(Operator()) + ", " + std::to_string(Operator()));
  }
  // Pass 1 to publish and 0 to withdraw. The commit is conditional because the transaction may
  // already be closed when the function returns.
  void Publish(int aPublished) {
    TIB_Transaction update(db.get());
    ValidareInvalidareReteta(update, recipe, aPublished, Operator());
    if (update.InTransaction()) update.Commit();
  }
  // Hides the fixture's counter of the same name, so product names and owner names are numbered
  // separately.
  static inline int sSerial = 0;
  int mix = 0, grain = 0, hay = 0, recipe = 0;
};

TEST_F(Recipes, WeightPublishVersionsAndWithdraw) {
  // 11 agrees with 2 * 5 for the grain plus 1 for the hay, whose zero ratio does not remove its
  // quantity.
  InWork([&](TIB_Transaction& t) { EXPECT_DOUBLE_EQ(GetGreutateReteta(t, recipe), 11.0); });
  // A second request for the same product must return the existing recipe, not add another.
  EXPECT_EQ(GetOrCreateRetetaProdus(*tr, mix, Operator()), recipe);
  // Publishing an already published recipe is allowed and adds a version each time.
  for (int version = 1; version <= 2; ++version) {
    Publish(1);
    EXPECT_EQ(Int("SELECT MAX(RETETA_VERSION) FROM RETETE_PRODUSE_HISTORY WHERE IDRETETA = " +
                  std::to_string(recipe)),
              version);
  }
  // The stored unit weight is expected to be 10, not the 11 computed above; 10 agrees with 2 * 5 +
  // 1 * 0.
  EXPECT_DOUBLE_EQ(Num("SELECT UNIT_WEIGHT FROM RETETE_PRODUSE WHERE ID = " + std::to_string(recipe)), 10.0);
  // Two ingredients copied for each of two versions make 4 rows.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM RPI_HISTORY WHERE IDRETETA = " + std::to_string(recipe)), 4);
  Publish(0);
  EXPECT_EQ(Int("SELECT ISPUBLISHED FROM RETETE_PRODUSE WHERE ID = " + std::to_string(recipe)), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT UNIT_WEIGHT FROM RETETE_PRODUSE WHERE ID = " + std::to_string(recipe)), 0.0);
  // Withdrawing clears the flag and the weight but keeps the history of both versions.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM RETETE_PRODUSE_HISTORY WHERE IDRETETA = " + std::to_string(recipe)), 2);
  Publish(1);
  // The expected number is 4, not 3: publish, publish, withdraw and publish are four changes,
  // although the withdrawal added no history row.
  InWork([&](TIB_Transaction& t) { EXPECT_EQ(GetLastRetetaVersion(t, recipe), 4); });
}

TEST_F(Recipes, PublishingWithoutWeightIsRefused) {
  // Hay gets a recipe without ingredients, so there is no weight to publish.
  const int empty = GetOrCreateRetetaProdus(*tr, hay, Operator());
  TIB_Transaction update(db.get());
  try {
    ValidareInvalidareReteta(update, empty, 1, Operator());
    // Reached only if nothing was thrown; the try block is used in place of EXPECT_THROW so that
    // the message can be compared.
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Eroare interna a functiei ValidareInvalidareReteta!\r\nGreutate invalida!");
  }
  EXPECT_EQ(Int("SELECT COUNT(*) FROM RETETE_PRODUSE_HISTORY WHERE IDRETETA = " + std::to_string(empty)), 0);
}

TEST_F(Recipes, ProductionFromThePublishedRecipe) {
  const std::string mixName = Text("SELECT DENUMIRE FROM PRODUSE WHERE ID = " + std::to_string(mix));
  // Unpublished: refused by name, nothing written.
  try {
    InsertTransformareReteta(*tr, recipe, 10, Operator());
    ADD_FAILURE();
  } catch (const eNorvaBusinessException& e) {
    EXPECT_NE(std::string(e.what()).find(mixName), std::string::npos) << e.what();
  }
  // EXPECT_THROW absorbs both exceptions inside the lambda, so InWork still commits normally.
  InWork([&](TIB_Transaction& t) {
    EXPECT_THROW(GetRatiiNecesare(t, recipe, 100), eNorvaBusinessException);
    EXPECT_THROW(GetLastRetetaHistoryID(t, recipe), eNorvaBusinessException);
  });
  // Published twice so that two versions of the ingredients exist; a production that added up both
  // would use 40 of grain, not 20.
  Publish(1);
  Publish(1);
  const int production = InsertTransformareReteta(*tr, recipe, 10, Operator());
  // Ends in AND so that each check below can append its own condition.
  const std::string lines =
      "SELECT SUM(QTY) FROM RETETE_TRANSFORMARI_ITEMS WHERE IDTRANSFORMARE = " + std::to_string(production) +
      " AND ";
  // 10 units at a weight of 11 give 110 of the mix.
  EXPECT_DOUBLE_EQ(Num(lines + "TYPEOF = 1"), 110.0);
  // Ingredients are taken by plain quantity, 10 * 2 = 20; the ratio of 5 affects the weight, not
  // the consumption.
  EXPECT_DOUBLE_EQ(Num(lines + "TYPEOF = 2 AND IDPRODUS = " + std::to_string(grain)), 20.0);
  EXPECT_DOUBLE_EQ(Num(lines + "TYPEOF = 2 AND IDPRODUS = " + std::to_string(hay)), 10.0);
  EXPECT_DOUBLE_EQ(Num("SELECT STOC FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(mix)), 110.0);
  // No grain was ever stocked, so the card goes below zero: missing stock does not block a
  // production.
  EXPECT_DOUBLE_EQ(Num("SELECT STOC FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(grain)), -20.0);
  // 25 / 10 = 2.5 gives 3, in line with the stored unit weight; dividing by 11 would give 2.27 and
  // round to 2.
  InWork([&](TIB_Transaction& t) { EXPECT_EQ(GetRatiiNecesare(t, recipe, 25), 3); });
  DeleteTransformareFuraje(*tr, production);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM RETETE_TRANSFORMARI WHERE ID = " + std::to_string(production)), 0);
  // Deleting the production takes its 110 back out of the mix's stock.
  EXPECT_DOUBLE_EQ(Num("SELECT STOC FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(mix)), 0.0);
  // A published recipe whose ingredients are gone is named in the refusal; nothing is written.
  Exec("DELETE FROM RETETE_PRODUSE_ITEMS WHERE IDRETETA = " + std::to_string(recipe));
  try {
    InsertTransformareReteta(*tr, recipe, 10, Operator());
    ADD_FAILURE();
  } catch (const eNorvaBusinessException& e) {
    EXPECT_EQ(std::string(e.what()), "Reteta " + mixName + " nu are produse definite!");
  }
  // Counts the whole table, so a production left behind by another test of the suite would fail
  // this check.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM RETETE_TRANSFORMARI"), 0);
}

TEST_F(Recipes, RoundByUnitAndOwnIngredient) {
  // Halves go up: 2.5 becomes 3 and 0.5 becomes 1, while 2.4 drops to 2.
  const std::vector<std::tuple<double, double, int>> cases{{25, 10, 3}, {24, 10, 2}, {0, 10, 0}, {5, 10, 1}};
  for (const auto& [value, unit, expected] : cases) EXPECT_EQ(RoundByUnit(value, unit), expected) << value;
  EXPECT_THROW(RoundByUnit(10, 0), eNorvaBusinessException);
  TIB_Transaction read(db.get());
  const std::string mixName = Text("SELECT DENUMIRE FROM PRODUSE WHERE ID = " + std::to_string(mix));
  try {
    // The mix is the recipe's own product, so using it as an ingredient would make the recipe
    // contain itself.
    ValidareProdusReteta(read, recipe, mix);
    ADD_FAILURE();
  } catch (const eNorvaBusinessException& e) {
    EXPECT_EQ(std::string(e.what()), "Reteta Invalida!\r\nReteta " + mixName +
                                         " contine propriul articol si la definitie si in ingrediente.");
  }
  EXPECT_NO_THROW(ValidareProdusReteta(read, recipe, grain));
  read.Commit();
}

TEST_F(Recipes, FeedingOfALocationLotTwiceOnOneDay) {
  Publish(1);
  const int lot = Insert("LOTURI_ANIMALE", "NUME, TYPEOF", "'Lot " + std::to_string(recipe) + "', 1");
  const int owner = Owner();
  // The lot's members are found through IDLOT_LOCATIE on the animal, so each one is assigned after
  // its insert.
  for (int i = 0; i < 3; ++i) {
    const int a = Animal(owner, "FEED" + std::to_string(recipe) + "_" + std::to_string(i));
    Exec("UPDATE ANIMALE SET IDLOT_LOCATIE = " + std::to_string(lot) + " WHERE ID = " + std::to_string(a));
  }
  const int administration = Insert("ADMINISTRARE_FURAJE", "IDRETETA, ISDEFAULT, IDLINK",
                                    std::to_string(recipe) + ", 0, " + std::to_string(lot));
  // Both times share the whole part 46000, hence the same day; the second call must return the
  // first line's ID.
  const int first = InsertFurajareEfectiva(*tr, administration, Operator(), 46000.3);
  const int second = InsertFurajareEfectiva(*tr, administration, Operator(), 46000.7);
  EXPECT_EQ(first, second);
  // 3 and not 6: repeating the feeding does not add the animals again.
  EXPECT_EQ(Int("SELECT COUNT_ANIMALE FROM FURAJARE_EFECTIVA_ITEMS WHERE ID = " + std::to_string(first)), 3);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM FURAJARE_EFECTIVA_ANIMALE WHERE IDFEI = " + std::to_string(first)), 3);
  // Deletion works on the day's parent row, so its ID is looked up from the line first.
  const int day = Int("SELECT IDFURAJARE FROM FURAJARE_EFECTIVA_ITEMS WHERE ID = " + std::to_string(first));
  DeleteFurajareEfectiva(*tr, day);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM FURAJARE_EFECTIVA_ANIMALE WHERE IDFEI = " + std::to_string(first)), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM FURAJARE_EFECTIVA WHERE ID = " + std::to_string(day)), 0);
  // A withdrawn recipe is refused by name.
  Publish(0);
  // Uses the next day, for which no line exists that could simply be returned.
  EXPECT_THROW(InsertFurajareEfectiva(*tr, administration, Operator(), 46001), eNorvaBusinessException);
  EXPECT_THROW(InsertFurajareEfectiva(*tr, 987654, Operator(), 46001), eNorvaBusinessException);
}

// A dynamic lot feeds the animals meeting its conditions; the default
// administration feeds the active animals no other administration covers.
TEST_F(Recipes, FeedingOfADynamicLotAndTheDefaultAdministration) {
  Publish(1);
  const int owner = Owner();
  const std::string p = "DY" + std::to_string(recipe) + "_";
  // The two animals differ in TYPEOF, 1 against 2, and the lot's condition accepts only 1.
  const int cow = Animal(owner, p + "C", 1);
  const int heifer = Animal(owner, p + "H", 2);
  const int lot = Insert("LOTURI_ANIMALE", "NUME, TYPEOF", "'Dyn " + std::to_string(recipe) + "', 3");
  // The condition row must exist first, because its value is attached by ID in the next step.
  const int condition = Insert("LA_CONDITIONS", "IDLOT, TYPEOF", std::to_string(lot) + ", 2");
  InWork([&](TIB_Transaction& t) { SetConditionValueInteger(t, condition, kValueTipAnimal, 1); });
  const int dynamicAdmin = Insert("ADMINISTRARE_FURAJE", "IDRETETA, ISDEFAULT, IDLINK",
                                  std::to_string(recipe) + ", 0, " + std::to_string(lot));
  const int defaultAdmin =
      Insert("ADMINISTRARE_FURAJE", "IDRETETA, ISDEFAULT", std::to_string(recipe) + ", 1");
  const int dynamicItem = InsertFurajareEfectiva(*tr, dynamicAdmin, Operator(), 46100);
  const int defaultItem = InsertFurajareEfectiva(*tr, defaultAdmin, Operator(), 46100);
  EXPECT_NE(dynamicItem, defaultItem);
  // Looks up one animal at a time, since the default administration may also feed animals left by
  // earlier tests; exactly 1 also rules out a double entry.
  auto fed = [&](int item, int animal) {
    return Int("SELECT COUNT(*) FROM FURAJARE_EFECTIVA_ANIMALE WHERE IDFEI = " + std::to_string(item) +
               " AND IDANIMAL = " + std::to_string(animal));
  };
  EXPECT_EQ(fed(dynamicItem, cow), 1);
  EXPECT_EQ(fed(dynamicItem, heifer), 0);
  EXPECT_EQ(fed(defaultItem, cow), 0);
  EXPECT_EQ(fed(defaultItem, heifer), 1);
  // Both lines of the day consume the mix: the card is recomputed.
  EXPECT_LT(Num("SELECT STOC FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(mix), 0), 0);
  // Marks both administrations as deleted, since the shared database would otherwise carry an
  // active default one into later tests.
  Exec("UPDATE ADMINISTRARE_FURAJE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID IN (" +
       std::to_string(dynamicAdmin) + ", " + std::to_string(defaultAdmin) + ")");
}

}  // namespace
}  // namespace bovaris::testing
