// Feeding plans: validation of the administration, duplicates (deleted
// plans counted), the animals of a group plan, a plan without a group, and
// what each role may do.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/registers/stocks/feeding_plans.h"
#include "desktop/registers/stocks/stock_windows.h"
#include "desktop/registers/stocks/tests/stock_test_support.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/options/options_binder.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris::testing {
namespace {

// Runs the feeding plan window, its edit dialog and its data module against a test database. The
// helpers insert recipes, groups and plans directly, while SaveThroughDialog takes the same path
// as a user, so the refusal of duplicates is exercised there. SetUp leaves older plans in the
// table but marks them deleted, so each test begins with no active plan. Tests that insert rows
// behind an open window must refresh it before checking what it shows.
class FeedingPlans : public StockFixture {
 protected:
  // The tests open the window by its type name through WindowFactories(), so the stock windows are
  // registered once before the first test runs.
  static void SetUpTestSuite() {
    StockFixture::SetUpTestSuite();
    RegisterStockWindows();
  }
  void SetUp() override {
    StockFixture::SetUp();
    SaveOptionValueAsBoolean(module->dbSource(), 20000, false);
    // Plans are marked, not removed: rows of earlier tests stay in the table and still count as
    // duplicates. A test therefore needs its own recipe rather than one that an earlier test has
    // used.
    Exec("UPDATE ADMINISTRARE_FURAJE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE DATASTERGERE IS NULL");
  }
  // A validated recipe of one ingredient; its ID.
  int Recipe(const std::string& aName) {
    const int ingredient = Insert("PRODUSE", "DENUMIRE, COD, RATIE", "'" + aName + " baza', '', 1");
    const int product = Insert("PRODUSE", "DENUMIRE, COD, RATIE", "'" + aName + "', '', 1");
    // The recipe is committed in its own transaction before its ingredient row is added, because
    // Insert is not given this transaction and needs the new ID.
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    const int id = GetOrCreateRetetaProdus(t, product, 1);
    t.Commit();
    Insert("RETETE_PRODUSE_ITEMS", "IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
           std::to_string(id) + ", " + std::to_string(ingredient) + ", 5, 1, 1");
    TIB_Transaction u(&module->dbSource());
    u.StartTransaction();
    ValidareInvalidareReteta(u, id, 1, 1);
    // The commit is made only if the transaction is still active after the validation call.
    if (u.InTransaction()) u.Commit();
    return id;
  }
  int Group(const std::string& aName, int aKind) {
    return Insert("LOTURI_ANIMALE", "NUME, TYPEOF", "'" + aName + "', " + std::to_string(aKind));
  }
  // Writes the row directly, without the dialog and its duplicate check. A group of 0 or less
  // stores NULL in both link columns: Plan(7, 0, 1) gives the values "7, 1, NULL, NULL", while
  // Plan(7, 3) gives "7, 0, 3, 2".
  int Plan(int aReteta, int aGroup, int aDefault = 0) {
    return Insert("ADMINISTRARE_FURAJE", "IDRETETA, ISDEFAULT, IDLINK, TYPEOF_LINK",
                  std::to_string(aReteta) + ", " + std::to_string(aDefault) + ", " +
                      (aGroup > 0 ? std::to_string(aGroup) + ", 2" : std::string("NULL, NULL")));
  }
  // Saves a plan through the dialog as a user would; true when it saved.
  bool SaveThroughDialog(int aReteta, int aGroup, std::string* aWarning = nullptr) {
    TfrmAdministrareFurajeModify d;
    d.SetupPlan(-1, 0);
    d.show();
    d.cbReteta->setCurrentIndex(d.cbReteta->findData(aReteta));
    d.cbTip->setCurrentIndex(0);
    d.cbCategorie->setCurrentIndex(d.cbCategorie->findData(aGroup));
    // The picture is taken only for a group plan whose caller asks for no warning text, which here
    // is the save expected to succeed.
    if (aGroup > 0 && !aWarning) {
      EXPECT_TRUE(SaveWindowPicture(d, "TfrmAdministrareFurajeModify"));
    }
    // click() runs the connected handler before it returns, so the warning and the dialog result
    // can be read straight afterwards without an event loop.
    d.sbtnSave->click();
    if (aWarning) *aWarning = LastWarning();
    return d.result() == QDialog::Accepted;
  }
  struct NoDialogs : IFeedingPlanDialogs {
    // Counts the request and answers -1 without showing anything, so a test can tell whether the
    // module got as far as asking for the dialog.
    int EditPlan(int, bool) override { return ++calls, -1; }
    int calls = 0;
  };
};

// Validation needs a default plan; once validated only invalidation is left.
TEST_F(FeedingPlans, ValidationLocksThePlans) {
  auto* w = dynamic_cast<TfrmAdministrareFurajare*>(WindowFactories().Open("TfrmAdministrareFurajare"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->lDefault->text().toStdString(),
            "Nu ati definit o reteta de furajare care sa fie consumata in mod implicit.");
  // With no default plan the first click must only warn: the strip stays red and a default can
  // still be added.
  w->btnValidare->click();
  EXPECT_EQ(
      LastWarning(),
      "Nu se poate valida adminstrarea automata de furaje, deoarece nu ati definit o reteta implicita!");
  EXPECT_EQ(w->pStrip->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_TRUE(w->btnAddDefault->isEnabled());
  EXPECT_FALSE(w->btnDeleteDefault->isEnabled());
  Plan(Recipe("Implicit V"), 0, 1);
  // The default plan was inserted straight into the database, so the open window learns of it only
  // through this refresh.
  w->Refresh();
  EXPECT_EQ(w->lDefault->text(), "Implicit V");
  EXPECT_FALSE(w->btnAddDefault->isEnabled());
  EXPECT_TRUE(w->btnDeleteDefault->isEnabled());
  w->btnValidare->click();
  EXPECT_TRUE(w->Module().IsValidated());
  EXPECT_EQ(w->btnValidare->text(), "Invalidare Administrare");
  EXPECT_EQ(w->pStrip->palette().color(QPalette::Window), QColor(0, 128, 0));
  for (auto* b : {w->btnAddDefault, w->btnDeleteDefault, w->btnAdd, w->btnEdit, w->btnDelete})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(SaveWindowPicture(*w, "TfrmAdministrareFurajare"));
  // The same button works as a toggle: this second successful click invalidates and unlocks the
  // editing buttons again.
  w->btnValidare->click();
  EXPECT_FALSE(w->Module().IsValidated());
  EXPECT_TRUE(w->btnAdd->isEnabled());
  delete w;
}

// The same recipe for the same group is refused, also when the first plan
// was deleted; for another group it is allowed; no group stores NULL.
TEST_F(FeedingPlans, DuplicatesAndAPlanWithoutGroup) {
  const int reteta = Recipe("Dup R");
  const int g1 = Group("Vaci lapte D", 2), g2 = Group("Juninci D", 2);
  ASSERT_TRUE(SaveThroughDialog(reteta, g1));
  std::string warning;
  EXPECT_FALSE(SaveThroughDialog(reteta, g1, &warning));
  EXPECT_EQ(warning, "Aceasta reteta exista deja la acest tip de asociere!");
  // The row stays in the table with a deletion time, and the next save must still be refused
  // because of it.
  Exec("UPDATE ADMINISTRARE_FURAJE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE IDLINK = " +
       std::to_string(g1));
  EXPECT_FALSE(SaveThroughDialog(reteta, g1, &warning));
  EXPECT_EQ(warning, "Aceasta reteta exista deja la acest tip de asociere!");
  EXPECT_TRUE(SaveThroughDialog(reteta, g2));
  EXPECT_TRUE(SaveThroughDialog(reteta, -1));
  EXPECT_EQ(Num("SELECT COUNT(*) FROM ADMINISTRARE_FURAJE WHERE IDRETETA = " + std::to_string(reteta) +
                " AND IDLINK IS NULL AND DATASTERGERE IS NULL"),
            1);
}

// A group plan lists its group's animals; the window shows their number.
TEST_F(FeedingPlans, GroupPlanListsItsAnimals) {
  const int group = Group("Lot furajare A", 2);
  const int owner = Owner();
  for (const char* cod : {"RO700001", "RO700002"})
    Insert(
        "ANIMALE", "IDPROPRIETAR, COD_ANIMAL, MATRICOL, TYPEOF, DATANASTERII, IDLOT_FURAJARE",
        std::to_string(owner) + ", '" + cod + "', '" + cod + "', 1, '2020-01-01', " + std::to_string(group));
  Plan(Recipe("Grup R"), group);
  auto* w = dynamic_cast<TfrmAdministrareFurajare*>(WindowFactories().Open("TfrmAdministrareFurajare"));
  ASSERT_NE(w, nullptr);
  // Exactly one row is expected because SetUp marked all earlier plans as deleted.
  ASSERT_EQ(w->gridPlans->rowCount(), 1);
  EXPECT_EQ(w->gridPlans->item(0, 0)->text(), "Furajare(manuala)");
  EXPECT_EQ(w->gridPlans->item(0, 1)->text(), "Lot furajare A");
  EXPECT_EQ(w->gridAnimale->rowCount(), 2);
  EXPECT_EQ(w->lAnimale->text(), "    animale asociate acestei liste (2)");
  // A double click on an animal goes to it in the animal register.
  struct TNavigation : IAnimalNavigation {
    std::vector<int> wentTo;
    void GoToAnimal(const TAnimalRecord& aAnimal) override { wentTo.push_back(aAnimal.ID); }
    void SelectProprietarActiv() override {}
    void SelectProprietarInActiv() override {}
    void SelectLetter(const std::string&) override {}
    void ClearFilter() override {}
    std::string OpenRefreshProprietari(int, const std::string&, const std::string&, int) override { return ""; }
    void ShowAnimale() override {}
    void SetActivAnimal(int) override {}
    void SetTypeOfAnimal(int) override {}
    bool LocateAnimal(int) override { return true; }
  } navigation;
  SetAnimalNavigation(&navigation);
  // The signal is emitted directly, for row 1, in place of a real mouse double click.
  emit w->gridAnimale->cellDoubleClicked(1, 0);
  // The navigation object is local to this test, so the global pointer is cleared before it goes
  // out of scope.
  SetAnimalNavigation(nullptr);
  const std::string shown = w->gridAnimale->item(1, 0)->text().toStdString();
  // The order of the two animals is not assumed: the code is read from the row that was clicked
  // and its ID is looked up from that. If neither code is shown, RO700002 is picked and the next
  // check fails, printing the text.
  const std::string cod = shown.find("RO700001") != std::string::npos ? "RO700001" : "RO700002";
  EXPECT_NE(shown.find(cod), std::string::npos) << shown;
  EXPECT_EQ(navigation.wentTo, (std::vector<int>{QueryInt("SELECT ID FROM ANIMALE WHERE COD_ANIMAL = '" + cod + "'")}));
  delete w;
}

// Role below 4 adds, changes and (in)validates; below 3 deletes; the
// service login all.
TEST_F(FeedingPlans, RightsByRole) {
  struct Case {
    int role;
    bool vendor, change, remove;
  };
  for (const Case& c : {Case{2, false, true, true}, Case{3, false, true, false}, Case{4, false, false, false},
                        Case{4, true, true, true}}) {
    SCOPED_TRACE(c.role);
    // GoogleTest calls SetUp once per test, not per case, so it is repeated here to retire the
    // plans left by the previous role.
    SetUp();
    SetRole(c.role, c.vendor);
    // The serial keeps names distinct between cases, since the rows of earlier cases remain in the
    // tables.
    Plan(Recipe("Rol P" + std::to_string(++sSerial)), 0, 1);
    const std::string serial = std::to_string(++sSerial);
    Plan(Recipe("Rol G" + serial), Group("Rol grup " + serial, 2));
    NoDialogs dialogs;
    TdmAdministrareFurajare m(dmMain->dbSource(), dialogs);
    m.OpenRefresh();
    const auto r = m.Rights();
    EXPECT_EQ(r.add, c.change);
    EXPECT_EQ(r.edit, c.change);
    EXPECT_EQ(r.validate, c.change);
    EXPECT_EQ(r.remove, c.remove);
    EXPECT_EQ(r.deleteDefault, c.remove);
    m.AddPlan();
    EXPECT_EQ(dialogs.calls, c.change ? 1 : 0);
    // The order of these steps matters. Deleting comes before validating, because validated plans
    // are locked. For role 2 both succeed, so a default plan must still exist after the delete, or
    // the validation would be refused.
    EXPECT_EQ(m.DeletePlan(), c.remove);
    EXPECT_EQ(m.ValidareInvalidare(), c.change);
    EXPECT_EQ(m.IsValidated(), c.change);
  }
}

}  // namespace
}  // namespace bovaris::testing
