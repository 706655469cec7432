// Transformations and feeding days as a user meets them: a production of
// rations recorded through its input window and deleted again, and a
// feeding day shown with its recipe and animals and deleted, with the
// stock before and after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/stocks/feeding.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/registers/stocks/feed_daily.h"
#include "desktop/registers/stocks/stock_windows.h"
#include "desktop/registers/stocks/tests/stock_test_support.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris::testing {
namespace {

// Both tests build data by SQL and library calls, work a real window by clicks, and compare grids
// and stock with figures read before. ValidatedRecipe supplies the product and its two
// ingredients, and its ids lead every later check. WhenModal has to be called before the click
// that opens a dialog, while RefusedDeletes makes one delete fail for as long as it lives. The
// role is switched within a test to show the same window with and without the right to delete.
class FeedDaily : public StockFixture {
 protected:
  static void SetUpTestSuite() {
    StockFixture::SetUpTestSuite();
    RegisterStockWindows();
  }
  // The name goes between SQL quotes as it is, so it must hold no apostrophe. aRatie is SQL number
  // text, the kilograms in one unit.
  int FeedProduct(const std::string& aName, const std::string& aRatie) {
    return Insert("PRODUSE", "DENUMIRE, COD, RATIE", "'" + aName + "', '', " + aRatie);
  }
  // The recipe of 3 units of a 25 kg product and 10 kg of another, validated.
  struct Recipe {
    int product = 0, siloz = 0, tarate = 0, id = 0;
  };
  Recipe ValidatedRecipe(const std::string& aName) {
    Recipe r;
    r.siloz = FeedProduct(aName + " siloz", "25");
    r.tarate = FeedProduct(aName + " tarate", "1");
    r.product = FeedProduct(aName, "1");
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    // The recipe row is committed before the ingredient rows that refer to it are inserted.
    r.id = GetOrCreateRetetaProdus(t, r.product, 1);
    t.Commit();
    // With the RATIE values above, 3 units x 25 kg + 10 units x 1 kg = 85 kg for one ration. The
    // quantities are text because they go straight into the SQL.
    for (auto [p, q] : {std::pair{r.siloz, "3"}, std::pair{r.tarate, "10"}})
      Insert("RETETE_PRODUSE_ITEMS", "IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
             std::to_string(r.id) + ", " + std::to_string(p) + ", " + q + ", 1, 1");
    TIB_Transaction u(&module->dbSource());
    u.StartTransaction();
    // Validation comes last because the recipe weight is made from its ingredients, and a recipe
    // without weight is refused.
    ValidareInvalidareReteta(u, r.id, 1, 1);
    // Commits only if the call has left the transaction open.
    if (u.InTransaction()) u.Commit();
    return r;
  }
  // The database refuses deletes from aTable until the returned guard goes.
  struct RefusedDeletes {
    // The exception is created first because the trigger body names it. The trigger has one fixed
    // name, so only one guard may exist at a time. The exception itself stays in the database
    // after the guard, and CREATE OR ALTER accepts it the next time.
    RefusedDeletes(FeedDaily& aTest, const std::string& aTable) : test(aTest) {
      test.Exec("CREATE OR ALTER EXCEPTION E_TEST_STERGERE 'Stergere refuzata de baza de date'");
      test.Exec("CREATE OR ALTER TRIGGER T_TEST_STERGERE FOR " + aTable +
                " ACTIVE BEFORE DELETE POSITION 20 AS BEGIN EXCEPTION E_TEST_STERGERE; END");
    }
    ~RefusedDeletes() { test.Exec("DROP TRIGGER T_TEST_STERGERE"); }
    FeedDaily& test;
  };
  // A product with no stock row yet counts as 0, so a first production can be compared with it.
  double Stock(int aProduct) {
    return Num("SELECT STOC FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(aProduct), 0);
  }
  // Runs aWork on the next modal dialog of type T; a dialog left open is rejected.
  template <typename T>
  void WhenModal(std::function<void(T*)> aWork, bool* aSeen) {
    // Shared on the heap because the lambda captures by value and each copy given to the timer
    // must count on the same number.
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
      // A modal dialog of another type gives null here too, so the wait goes on.
      auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (!dialog) {
        // Looks at most 400 times, 5 ms apart, so about 2 seconds. After that it gives up without
        // a message and aSeen stays false, which is why callers must check it.
        if (++*tries < 400) QTimer::singleShot(5, *poll);
        return;
      }
      *aSeen = true;
      aWork(dialog);
      // A dialog left open would keep the click that opened it from returning, and the test would
      // hang.
      if (dialog->isVisible()) dialog->reject();
    };
    QTimer::singleShot(0, *poll);
  }
};

// 10 rations of the 85 kg recipe: 850 produced, 30 and 100 consumed; the
// delete gives them back.
TEST_F(FeedDaily, TransformationThroughItsWindowAndItsDelete) {
  const Recipe r = ValidatedRecipe("Amestec T");
  // Taken before the window does anything, since later checks are differences from these values.
  const double before[] = {Stock(r.product), Stock(r.siloz), Stock(r.tarate)};
  auto* w = dynamic_cast<TfrmTransformariFuraje*>(WindowFactories().Open("TfrmTransformariFuraje"));
  ASSERT_NE(w, nullptr);
  bool seen = false;
  // Set up before btnAdd is clicked, because that click returns only when the dialog has closed.
  WhenModal<TfrmInsertTransformare>(
      [&](TfrmInsertTransformare* d) {
        EXPECT_EQ(d->seRatii->minimum(), 1);
        EXPECT_EQ(d->seRatii->maximum(), 9999);
        // Saving without a recipe only warns. The dialog stays open and the same one is then
        // filled in.
        d->btnSalvare->click();
        EXPECT_EQ(LastWarning(), "Selectati reteta!");
        d->cbReteta->setCurrentIndex(d->cbReteta->findData(r.id));
        d->seRatii->setValue(10);
        EXPECT_TRUE(SaveWindowPicture(*d, "TfrmInsertTransformare"));
        d->btnSalvare->click();
      },
      &seen);
  w->btnAdd->click();
  ASSERT_TRUE(seen);
  ASSERT_EQ(w->gridTransformari->rowCount(), 1);
  EXPECT_EQ(w->gridTransformari->item(0, 2)->text(), "10");
  ASSERT_EQ(w->gridProdus->rowCount(), 1);
  // 10 rations x 85 kg = 850, in the product's own unit of 1 kg.
  EXPECT_EQ(w->gridProdus->item(0, 2)->text(), "850");
  ASSERT_EQ(w->gridMateriiPrime->rowCount(), 2);
  // Consumption is in the ingredient's own units: 3 x 10 = 30 units of siloz, not their 750 kg.
  EXPECT_EQ(w->gridMateriiPrime->item(0, 2)->text(), "30");   // siloz
  EXPECT_EQ(w->gridMateriiPrime->item(1, 2)->text(), "100");  // tarate
  EXPECT_NEAR(Stock(r.product), before[0] + 850, 1e-9);
  EXPECT_NEAR(Stock(r.siloz), before[1] - 30, 1e-9);
  EXPECT_NEAR(Stock(r.tarate), before[2] - 100, 1e-9);
  EXPECT_TRUE(SaveWindowPicture(*w, "TfrmTransformariFuraje"));
  // Deleting is for roles below 3.
  SetRole(3);
  // Applies the new role to the window that is already open.
  w->HideNoRightPages();
  EXPECT_TRUE(w->btnAdd->isEnabled());
  EXPECT_FALSE(w->btnDelete->isEnabled());
  // Called directly on the module, since a disabled button ignores clicks. The right is thus
  // checked below the button as well.
  EXPECT_FALSE(w->Module().Delete());
  EXPECT_EQ(w->gridTransformari->rowCount(), 1);
  SetRole(2);
  w->HideNoRightPages();
  {
    // A delete the database refuses reaches the general error handler; nothing changes.
    RefusedDeletes refused(*this, "RETETE_TRANSFORMARI");
    // Sent through the event loop so that the exception ends in the application's handler and not
    // in the test body.
    ClickThroughEventLoop(w->btnDelete);
    ASSERT_EQ(shell->messages.Of(TMessageKind::Error).size(), 1u);
    EXPECT_NE(shell->messages.Of(TMessageKind::Error)[0].find("Stergere refuzata de baza de date"),
              std::string::npos);
    EXPECT_EQ(w->gridTransformari->rowCount(), 1);
    EXPECT_NEAR(Stock(r.product), before[0] + 850, 1e-9);
  }
  // The guard went out of scope above and dropped its trigger, so the same delete now succeeds.
  w->btnDelete->click();
  EXPECT_EQ(w->gridTransformari->rowCount(), 0);
  EXPECT_NEAR(Stock(r.product), before[0], 1e-9);
  EXPECT_NEAR(Stock(r.siloz), before[1], 1e-9);
  EXPECT_NEAR(Stock(r.tarate), before[2], 1e-9);
  delete w;
}

// A day fed by the default plan shows its recipe and animals; deleting it
// (role below 3 only) returns the consumption to the stock.
TEST_F(FeedDaily, FeedingDayShownAndDeleted) {
  const Recipe r = ValidatedRecipe("Amestec Z");
  const int owner = Owner();
  for (const char* cod : {"RO900001", "RO900002"})
    Insert("ANIMALE", "IDPROPRIETAR, COD_ANIMAL, MATRICOL, TYPEOF, DATANASTERII",
           std::to_string(owner) + ", '" + cod + "', '" + cod + "', 1, '2020-01-01'");
  // Marks the plans already in the database as inactive, so that the one inserted next is the only
  // active plan.
  Exec("UPDATE ADMINISTRARE_FURAJE SET DATASTERGERE = CURRENT_TIMESTAMP");
  const int plan = Insert("ADMINISTRARE_FURAJE", "IDRETETA, ISDEFAULT", std::to_string(r.id) + ", 1");
  const double before = Stock(r.product);
  {
    TIB_Transaction t(&module->dbSource());
    InsertFurajareEfectiva(t, plan, 1, DateOf(Now()));
  }
  // Read from the stored day, not assumed to be 2, as the plan may also feed animals that were
  // there before.
  const int fed = static_cast<int>(Num(
      "SELECT COUNT_ANIMALE FROM FURAJARE_EFECTIVA_ITEMS WHERE IDADMINISTRARE = " + std::to_string(plan)));
  ASSERT_GE(fed, 2);
  // Each animal takes one ration of 85 kg, so two animals lower the stock by 170.
  EXPECT_NEAR(Stock(r.product), before - fed * 85, 1e-9);
  // The role is set before the window opens, so its buttons start out with the right state.
  SetRole(3);
  auto* w = dynamic_cast<TfrmFurajareAnimale*>(WindowFactories().Open("TfrmFurajareAnimale"));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->btnDelete->isEnabled());
  EXPECT_FALSE(w->Module().Delete());
  ASSERT_EQ(w->gridZile->rowCount(), 1);
  ASSERT_EQ(w->gridRetete->rowCount(), 1);
  EXPECT_EQ(w->gridRetete->item(0, 0)->text(), "Amestec Z");
  EXPECT_EQ(w->gridAnimale->rowCount(), fed);
  EXPECT_TRUE(SaveWindowPicture(*w, "TfrmFurajareAnimale"));
  delete w;
  SetRole(2);
  w = dynamic_cast<TfrmFurajareAnimale*>(WindowFactories().Open("TfrmFurajareAnimale"));
  ASSERT_TRUE(w->btnDelete->isEnabled());
  {
    RefusedDeletes refused(*this, "FURAJARE_EFECTIVA");
    ClickThroughEventLoop(w->btnDelete);
    ASSERT_EQ(shell->messages.Of(TMessageKind::Error).size(), 1u);
    EXPECT_NE(shell->messages.Of(TMessageKind::Error)[0].find("Stergere refuzata de baza de date"),
              std::string::npos);
    EXPECT_EQ(w->gridZile->rowCount(), 1);
    // The stock is still lowered: when the day cannot be deleted, its consumption is not given
    // back either.
    EXPECT_NEAR(Stock(r.product), before - fed * 85, 1e-9);
  }
  w->btnDelete->click();
  EXPECT_EQ(w->gridZile->rowCount(), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM FURAJARE_EFECTIVA"), 0);
  EXPECT_NEAR(Stock(r.product), before, 1e-9);
  delete w;
}

}  // namespace
}  // namespace bovaris::testing
