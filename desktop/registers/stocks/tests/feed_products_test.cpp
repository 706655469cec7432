// Feed products and recipes: the recipe life cycle with its weights and
// versions, ingredients refused, inactivation by stock, rights by role, and
// the window and dialogs as a user meets them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/registers/stocks/feed_products.h"
#include "desktop/registers/stocks/stock_windows.h"
#include "desktop/registers/stocks/tests/stock_test_support.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// The feed product commands are tested first without a screen and then through the main window and
// the real dialogs. Window joins a data module to its commands and takes the place of the dialogs,
// answering requests for an ingredient from a queue. Each command acts on the product where Open
// placed the module, so a test locates first, runs commands, then reads the outcome from the
// module, the tables and the recorded message boxes. Changes made by plain SQL need a Refresh or a
// new Open before the module shows them.
class FeedProducts : public StockFixture {
 protected:
  static void SetUpTestSuite() {
    StockFixture::SetUpTestSuite();
    RegisterStockWindows();
  }
  struct Window : IFeedProductDialogs {
    explicit Window(FeedProducts& aTest) : test(aTest), module(dmMain->dbSource()), commands(module, *this) {}
    // Answers -1, as a dialog closed without saving would.
    int EditProduct(bool, int) override { return -1; }
    // Adds the next queued ingredient as a user would through the dialog.
    int EditIngredient(bool aInsert, int, int aIDReteta) override {
      // Counted before the early return, so a test can prove that a refused command did not even
      // ask for the dialog.
      ++ingredientCalls;
      if (!aInsert || queue.empty()) return -1;
      // The pair is copied out, because the erase on the next line destroys the queue's own
      // element.
      const auto [product, qty] = queue.front();
      queue.erase(queue.begin());
      // Answers the id of the new row, as the real dialog would after a save.
      return test.Ingredient(aIDReteta, product, qty);
    }
    FeedProducts& test;
    // Declared before commands, which is built on it. Members are constructed in this order and
    // destroyed in reverse.
    TdmProduseFuraje module;
    TFeedProductCommands commands;
    std::vector<std::pair<int, std::string>> queue;
    int ingredientCalls = 0;
  };
  int FeedProduct(const std::string& aName, const std::string& aRatie) {
    return Insert("PRODUSE", "DENUMIRE, COD, RATIE", "'" + aName + "', '', " + aRatie);
  }
  // Writes the row directly, without the checks of the ingredient dialog. aQty is SQL number text.
  int Ingredient(int aReteta, int aProduct, const std::string& aQty) {
    return Insert("RETETE_PRODUSE_ITEMS", "IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
                  std::to_string(aReteta) + ", " + std::to_string(aProduct) + ", " + aQty + ", 1, 1");
  }
  // Returned by pointer because commands was given the address of this Window, which must not
  // move.
  std::unique_ptr<Window> Open(int aLocate) {
    auto w = std::make_unique<Window>(*this);
    w->module.OpenRefresh(0, aLocate);
    return w;
  }
  // Keeps the text of the newest error box and passes over warnings. Empty when there was no
  // error.
  std::string LastError() const {
    std::string out;
    for (const auto& m : shell->messages.Boxes())
      if (m.kind == TMessageKind::Error) out = m.text;
    return out;
  }
};

// 3 units of a product of 25 kg and 10 kg of another give 85 kg a unit;
// validated recipes are locked; each validation is a new version.
TEST_F(FeedProducts, RecipeLifeCycleWithWeightAndVersions) {
  const int siloz = FeedProduct("Siloz", "25"), tarate = FeedProduct("Tarate", "1");
  const int mix = FeedProduct("Amestec", "1");
  auto w = Open(mix);
  ASSERT_TRUE(w->commands.TransformaInReteta());
  ASSERT_TRUE(w->module.IsReteta());
  EXPECT_FALSE(w->commands.TransformaInReteta());
  EXPECT_EQ(LastWarning(), "Acest produs are deja definita o reteta!");
  // An empty recipe weighs nothing and stays a draft.
  EXPECT_FALSE(w->commands.ValidareInvalidare());
  EXPECT_NE(LastError().find("Greutate invalida!"), std::string::npos) << LastError();
  EXPECT_FALSE(w->module.IsRetetaValidata());
  // One entry for each ItemAdd below, taken from the front. The weight becomes 3 x 25 = 75 after
  // the first and 75 + 10 x 1 = 85 after the second.
  w->queue = {{siloz, "3"}, {tarate, "10"}};
  ASSERT_TRUE(w->commands.ItemAdd());
  ASSERT_TRUE(w->commands.ItemAdd());
  EXPECT_EQ(w->module.Items().size(), 2u);
  EXPECT_DOUBLE_EQ(w->module.GreutateReteta(), 85);
  ASSERT_TRUE(w->commands.ValidareInvalidare());
  // Read once and used for both version checks, so the second one also shows that the recipe keeps
  // its id through unlocking and validating again.
  const std::string recipe = std::to_string(w->module.GetIDRETETA());
  EXPECT_TRUE(w->module.IsRetetaValidata());
  EXPECT_DOUBLE_EQ(w->module.Current()->unitWeight, 85);
  EXPECT_EQ(Num("SELECT MAX(RETETA_VERSION) FROM RETETE_PRODUSE_HISTORY WHERE IDRETETA = " + recipe), 1);
  // Locked while validated.
  const int calls = w->ingredientCalls;
  EXPECT_FALSE(w->commands.ItemAdd());
  EXPECT_EQ(LastWarning(), "Acesta reteta este validata!");
  EXPECT_FALSE(w->commands.ItemDelete());
  EXPECT_EQ(LastWarning(), "Acesta reteta este validata!");
  EXPECT_EQ(w->ingredientCalls, calls);
  // The same command works both ways. On a validated recipe it takes the validation off, and the
  // unit weight falls back to 0.
  ASSERT_TRUE(w->commands.ValidareInvalidare());
  EXPECT_FALSE(w->module.IsRetetaValidata());
  EXPECT_DOUBLE_EQ(w->module.Current()->unitWeight, 0);
  ASSERT_TRUE(w->commands.ItemDelete());
  EXPECT_EQ(w->module.Items().size(), 1u);
  ASSERT_TRUE(w->commands.ValidareInvalidare());
  // The 10 kg left are the tarate, 10 x 1, so the ingredient deleted was the siloz with its 75 kg.
  EXPECT_DOUBLE_EQ(w->module.Current()->unitWeight, 10);
  // Still 2 and not 3: taking the validation off in between added no version.
  EXPECT_EQ(Num("SELECT MAX(RETETA_VERSION) FROM RETETE_PRODUSE_HISTORY WHERE IDRETETA = " + recipe), 2);
}

// Inactivation follows the stock taken as a whole number; an inactive
// product is deleted by a second "Sterge Furaj".
TEST_F(FeedProducts, InactivationAndDeletionByStock) {
  struct Case {
    const char* stock;
    bool refused;
  };
  // 0.4 counts as 0 and lets the inactivation through, while 2 refuses it. Cutting and rounding
  // give the same result for 0.4, so this case does not tell them apart.
  for (const Case& c : {Case{"0.4", false}, Case{"2", true}}) {
    SCOPED_TRACE(c.stock);
    const int id = FeedProduct(std::string("Fan ") + c.stock, "1");
    SetStock("STOCURI_PRODUSE", "IDPRODUS", id, c.stock);
    auto w = Open(id);
    EXPECT_EQ(w->commands.Sterge(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(LastWarning(), "Aceasta inregistrare nu poate fi inactivata deoarece are stoc!");
      EXPECT_TRUE(w->module.IsActiv());
      continue;
    }
    EXPECT_FALSE(w->module.IsActiv());
    EXPECT_EQ(w->module.GetStergereCaption(), "Activare");
    ASSERT_TRUE(w->commands.Reactivare());
    EXPECT_TRUE(w->module.IsActiv());
    // Inactivated once more after the reactivation, because only an inactive product can be
    // deleted.
    ASSERT_TRUE(w->commands.Sterge());
    Exec("DELETE FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(id));
    // The stock row was removed by SQL, so the module reads the product again before the next
    // command decides.
    w->module.Refresh(id);
    ASSERT_TRUE(w->commands.Sterge());
    EXPECT_EQ(Num("SELECT COUNT(*) FROM PRODUSE WHERE ID = " + std::to_string(id)), 0);
  }
}

// Recipe commands and the stock recompute change data: role below 4; the
// inactivation and recipe deletion: role below 3; the service login all.
TEST_F(FeedProducts, RightsByRole) {
  struct Case {
    int role;
    bool vendor, change, remove;
  };
  // The last case repeats role 4 with the service login, which gets every right that the plain
  // role 4 lacks.
  for (const Case& c : {Case{2, false, true, true}, Case{3, false, true, false}, Case{4, false, false, false},
                        Case{4, true, true, true}}) {
    SCOPED_TRACE(c.role);
    SetRole(c.role, c.vendor);
    // The serial number keeps the names apart, as each case adds its own product.
    const int id = FeedProduct("Rol " + std::to_string(++sSerial), "1");
    auto w = Open(id);
    // The order matters, since each command works on what the one before left. Role 3, for
    // example, creates the recipe here but is then refused its deletion.
    EXPECT_EQ(w->commands.TransformaInReteta(), c.change);
    EXPECT_EQ(w->module.IsReteta(), c.change);
    EXPECT_EQ(w->commands.RecalculareStoc(), c.change);
    // Deleting needs a recipe to be there, hence both rights: without the right to change, none
    // was created above.
    EXPECT_EQ(w->commands.StergeReteta(), c.remove && c.change);
    EXPECT_EQ(w->commands.Sterge(), c.remove);
    // The first Sterge only marks the product as inactive, so the row is still found, now with a
    // DATASTERGERE.
    EXPECT_EQ(
        Num("SELECT COUNT(*) FROM PRODUSE WHERE DATASTERGERE IS NOT NULL AND ID = " + std::to_string(id)),
        c.remove ? 1 : 0);
  }
}

// The window from its action; the product dialog's defaults and checks; an
// ingredient that is the recipe's own product is refused.
TEST_F(FeedProducts, WindowAndDialogs) {
  ShownDialogs shown;
  shell->options.byTag[10021] = "1";
  TMainWindowServices s;
  // Only list windows with a registered factory count as built, which decides whether their
  // actions can be used.
  s.isActionBuilt = [](const TActionDef& a) {
    return a.kind == TOpenerKind::ListWindow && WindowFactories().IsBuilt(a.windowType);
  };
  s.openAction = [](const TActionDef& a) { return WindowFactories().Open(a.windowType) != nullptr; };
  // The start-up jobs are given empty bodies, so no backup or synchronisation runs during the
  // test.
  s.doInternalOperations = [] {};
  s.startAutoBackupIfDue = [] { return false; };
  s.validateFTPBackup = [] {};
  s.startSyncronizare = [] {};
  s.rightsInput = [] {
    TActionRightsInput r;
    r.idRole = 1;
    r.isUseFuraje = true;
    return r;
  };
  s.isSyncronize = [] { return false; };
  s.instance = [] { return std::string("1"); };
  s.databasePath = [] { return std::string("farm.fdb"); };
  TfrmMain main(s);
  main.Setup("8.0.0.1", 818);
  const int mix = FeedProduct("Amestec vitei", "1");
  const int orz = FeedProduct("Orz", "1");
  // Built in a block of its own, so this screenless Window is gone before the real windows open.
  // Only the recipe id is kept.
  const int reteta = [&] {
    auto w = Open(mix);
    w->commands.TransformaInReteta();
    return w->module.GetIDRETETA();
  }();
  Ingredient(reteta, orz, "12");
  for (const char* action : {"actTransformariFuraje", "actFurajareAnimale", "actAdministrareFurajare"}) {
    SCOPED_TRACE(action);
    ASSERT_TRUE(main.Action(action)->isEnabled());
    main.Action(action)->trigger();
    // The window type comes from the action name: "actFurajareAnimale" without its first three
    // letters gives "TfrmFurajareAnimale".
    const std::string type = "Tfrm" + std::string(action).substr(3);
    auto* opened = WindowFactories().Find(type);
    ASSERT_NE(opened, nullptr);
    delete opened;
  }
  ASSERT_TRUE(main.Action("actProduseFuraje")->isEnabled());
  main.Action("actProduseFuraje")->trigger();
  auto* w = dynamic_cast<TfrmProduseFuraje*>(WindowFactories().Find("TfrmProduseFuraje"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Produse Furaje");
  EXPECT_FALSE(w->btnRaportReteta->isEnabled());  // no report starter in this build
  w->rbToate->click();
  const auto& rows = w->Module().Rows();
  int row = -1;
  // Grid rows follow the module's rows, so the index found by id is also the row to select. If mix
  // is not listed, row stays -1 and the test stops.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == mix) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  w->gridProduse->setCurrentCell(row, 2);
  EXPECT_TRUE(w->pReteta->isVisibleTo(w));
  // 12 units of orz at 1 kg each. The weight is shown although the recipe is still a draft, and
  // the space at the end belongs to the text.
  EXPECT_EQ(w->lReteta->text(), "reteta produce 12 kg ");
  EXPECT_TRUE(SaveWindowPicture(*w, "TfrmProduseFuraje"));
  delete w;

  TfrmProduseFurajeModify product;
  product.Setup(dssInsert, -1);
  product.show();
  EXPECT_EQ(product.cbUnitate->currentText(), "Kg");
  EXPECT_EQ(product.edRatie->text().toDouble(), 1);
  // The name is checked before the conversion, so the empty name is reported first.
  product.sbtnSave->click();
  EXPECT_EQ(LastWarning(), "Introduceti Numele!");
  product.edNume->setFocus();
  QTest::keyClicks(product.edNume, "Porumb boabe");
  product.edRatie->setFocus();
  product.edRatie->selectAll();
  // Empties the field first, so that the typed 0 is its whole content. A unit of 0 kg is refused.
  QTest::keyClick(product.edRatie, Qt::Key_Delete);
  QTest::keyClicks(product.edRatie, "0");
  product.sbtnSave->click();
  EXPECT_EQ(LastWarning(), "Introduceti conversia ratiei in Kg (cate Kg reprezinta aceasta unitate)!");
  product.edRatie->selectAll();
  QTest::keyClicks(product.edRatie, "50");
  EXPECT_TRUE(SaveWindowPicture(product, "TfrmProduseFurajeModify"));
  product.sbtnSave->click();
  EXPECT_EQ(product.result(), QDialog::Accepted);
  EXPECT_EQ(Num("SELECT RATIE FROM PRODUSE WHERE ID = " + std::to_string(product.GetResultID())), 50);
  // The combo showing "Kg" does not prove what was saved, so the stored unit is looked up by its
  // global id.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM PRODUSE P JOIN UNITATIMASURA U ON U.ID = P.IDUM WHERE "
                "U.IDGLOBAL = 'UM_KG_GENERIC_12345' AND P.ID = " +
                std::to_string(product.GetResultID())),
            1);

  TfrmRetetaProdusModify ingredient;
  // The recipe is given before Setup, so the dialog already knows it when the new ingredient row
  // is prepared.
  ingredient.SetupRETETA(reteta);
  ingredient.Setup(dssInsert, -1);
  ingredient.show();
  // mix is the product this recipe makes, so accepting it would make the recipe an ingredient of
  // itself.
  ingredient.cbProdus->setCurrentIndex(ingredient.cbProdus->findData(mix));
  ingredient.edCantitate->setFocus();
  QTest::keyClicks(ingredient.edCantitate, "2");
  EXPECT_TRUE(SaveWindowPicture(ingredient, "TfrmRetetaProdusModify"));
  ingredient.sbtnSave->click();
  EXPECT_NE(ingredient.result(), QDialog::Accepted);
  EXPECT_FALSE(LastError().empty());
  // Only the orz row inserted at the start is left: the refused save stored nothing.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM RETETE_PRODUSE_ITEMS WHERE IDRETETA = " + std::to_string(reteta)), 1);
}

}  // namespace
}  // namespace bovaris::testing
