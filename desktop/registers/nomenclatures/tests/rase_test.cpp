// Breeds: the six orders, moves at both ends, importance by use, many rows
// inactivated at once, the dialog and the rights of the moves.
#include <QRadioButton>

#include "desktop/registers/nomenclatures/rase.h"
#include "desktop/registers/nomenclatures/tests/registers_test_support.h"
#include "desktop/shell/framework/window_placement.h"

namespace bovaris::testing {
namespace {

// Drives the breeds window through its real buttons against a small fixed data set and reads the
// outcome back with SQL. SetUp builds a database with three breeds and two animals. Each test then
// opens the window by its action, and Order and Importanta report what the list shows and what the
// table holds. The three importances start at 10, 20 and 30, and the expected numbers in the tests
// are worked out from these. RaseRoles reuses the same set-up to check which buttons a role may
// use.
class Rase : public RegistersFixture {
 protected:
  void SetUp() override {
    // Fixed stored values, written before any window opens, so a choice saved earlier cannot
    // change the starting selection or order.
    SaveWindowValue("Rase", "Selectie", 1);
    SaveWindowValue("Rase", "OrderBy", 0);
    RegistersFixture::SetUp();
    // A database of its own: three breeds and animals that use them.
    ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
    // Breeds already in the new database would otherwise appear in the lists that Order compares
    // as whole strings.
    Exec("DELETE FROM RASE");
    const char* rows[] = {"9601, 'Angus', 'AN', 'AN', 'B', 10, 'Carne'",
                          "9602, 'Baltata', 'BR', 'BR', 'A', 20, 'Mixt'",
                          "9603, 'Charolaise', 'CH', 'CH', 'C', 30, 'Carne'"};
    // The first four characters of a row are its ID and also give its IDGLOBAL: "9601, 'Angus'..."
    // yields 'R' || 9601, that is R9601. An ID of another length would break this.
    for (const char* row : rows)
      Exec(std::string(
               "INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA, ORDERINDEX, GRUP_RASA, "
               "ISACTIV, IDGLOBAL) VALUES (") +
           row + ", 1, 'R' || " + std::string(row).substr(0, 4) + ")");
    // The owner that both animals below name.
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (9601, 'P', 'p9601')");
    // Baltata used three times (twice by one animal), Charolaise once.
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, IDRASA1, IDRASA2, IDGLOBAL) VALUES (9601, 9601, 1, "
        "9602, "
        "9602, 'a9601')");
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, IDRASA1, IDRASA3, IDGLOBAL) VALUES (9602, 9601, 1, "
        "9603, "
        "9602, 'a9602')");
  }
  // Walks the window's own query, so the result reflects its current order and filter. Each code
  // is followed by a space, the last one too, which is why the expected strings end in one. The
  // walk moves the current row, so it is put back by ID afterwards.
  std::string Order(TfrmRase& aWindow) {
    TIB_Query& q = aWindow.Module().qMain();
    const int keep = aWindow.Module().GetID();
    std::string out;
    for (q.First(); !q.Eof(); q.Next()) out += q.FieldByName("COD_RASA").AsString() + " ";
    q.Locate("ID", TVariant(keep), 0);
    return out;
  }
  // Reads the table and not the window's query, so a move counts here once it is stored.
  int Importanta(int aID) {
    return QueryInt("SELECT ORDERINDEX FROM RASE WHERE ID = " + std::to_string(aID));
  }
};

TEST_F(Rase, SixOrdersListTheBreeds) {
  auto* window = OpenByAction<TfrmRase>("actRase");
  ASSERT_NE(window, nullptr);
  // Name and importance rise together in these rows, so 0 and 2 give the same list, and so do 1
  // and 3. The last two fit the group column: Carne holds AN and CH, Mixt holds BR, and AN stays
  // before CH in both directions.
  const char* expected[] = {"AN BR CH ", "CH BR AN ", "AN BR CH ", "CH BR AN ", "AN CH BR ", "BR AN CH "};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    window->cbOrderBy->setCurrentIndex(i);
    EXPECT_EQ(Order(*window), expected[i]);
  }
  // An index past the six orders gives an empty clause.
  EXPECT_EQ(TdmRase::GetOrderByClause(6), "");
  SaveScreenshot(window, "TfrmRase");
}

TEST_F(Rase, MovesExchangeImportanceWithTheNeighbourAndStopAtBothEnds) {
  auto* window = OpenByAction<TfrmRase>("actRase");
  ASSERT_NE(window, nullptr);
  window->cbOrderBy->setCurrentIndex(0);
  TIB_Query& q = window->Module().qMain();
  // The last row has no neighbour below and the first none above, so both clicks must leave the
  // importances as they were.
  q.Last();
  window->sbMoveDown->click();
  q.First();
  window->sbMoveUp->click();
  EXPECT_EQ(Importanta(9601), 10);
  EXPECT_EQ(Importanta(9603), 30);
  // By name, Angus then Baltata: "Muta in Jos" exchanges the two.
  q.First();
  window->sbMoveDown->click();
  // Angus had 10 and Baltata 20. The values change places, and the moved breed stays the current
  // row.
  EXPECT_EQ(Importanta(9601), 20);
  EXPECT_EQ(Importanta(9602), 10);
  EXPECT_EQ(window->Module().GetID(), 9601);
  // The list is sorted by name, so the exchange did not reorder it: Baltata is still just below
  // Angus, and moving it up restores 10 and 20.
  q.Locate("ID", TVariant(9602), 0);
  window->sbMoveUp->click();
  EXPECT_EQ(Importanta(9601), 10);
  EXPECT_EQ(Importanta(9602), 20);
}

TEST_F(Rase, ImportanceByUseCountsEveryPlaceOfABreed) {
  auto* window = OpenByAction<TfrmRase>("actRase");
  ASSERT_NE(window, nullptr);
  window->sbReorderByNrAnimale->click();
  // An unused breed gets 0, replacing its earlier 10.
  EXPECT_EQ(Importanta(9601), 0);
  // One animal names Baltata in IDRASA1 and IDRASA2, the other in IDRASA3. Places are counted, not
  // animals, so the result is 3 and not 2.
  EXPECT_EQ(Importanta(9602), 3);
  EXPECT_EQ(Importanta(9603), 1);
  // Order 3 puts the highest importance first: 3, 1, 0.
  window->cbOrderBy->setCurrentIndex(3);
  EXPECT_EQ(Order(*window), "BR CH AN ");
}

TEST_F(Rase, SeveralSelectedRowsAreInactivatedAfterOneQuestion) {
  auto* window = OpenByAction<TfrmRase>("actRase");
  ASSERT_NE(window, nullptr);
  window->rgActive[0]->click();
  window->ibgMain->View()->selectAll();
  window->bbtnInactivare->click();
  // Comparing the whole vector proves that three selected rows raised a single question.
  EXPECT_EQ(Texts(TMessageKind::Confirm), std::vector<std::string>{kIntrebareInactivareRecord});
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RASE WHERE ISACTIV = 0"), 3);
  // One row: the current one.
  window->ibgMain->View()->clearSelection();
  window->Module().qMain().Locate("ID", TVariant(9602), 0);
  EXPECT_TRUE(window->bbtnReactivare->isVisible());
  window->bbtnReactivare->click();
  EXPECT_EQ(QueryInt("SELECT ISACTIV FROM RASE WHERE ID = 9602"), 1);
  // The third choice lists the inactive breeds. Baltata was just reactivated, so it is missing.
  window->rgActive[2]->click();
  EXPECT_EQ(Order(*window), "AN CH ");
}

TEST_F(Rase, DialogChangesGroupAndImportanceOnly) {
  auto* window = OpenByAction<TfrmRase>("actRase");
  ASSERT_NE(window, nullptr);
  window->Module().qMain().Locate("ID", TVariant(9603), 0);
  // Queued before the click, because the dialog opens and is answered while bbtnEdit's click is
  // still running.
  scripts.push_back([](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmNomenclatureModify&>(aDialog);
    EXPECT_FALSE(dialog.Control("ibedDenumire")->isEnabled());
    EXPECT_FALSE(dialog.Control("ibedCod")->isEnabled());
    Type(dialog.Control("ibedGrupRasa"), "Carne grea");
    Type(dialog.Control("ibedImportanta"), "99");
    SaveScreenshot(&aDialog, "TfrmRaseModify");
    dialog.sbtnSave->click();
    return dialog.result();
  });
  window->bbtnEdit->click();
  // The streamed part is evaluated only when the check fails, so element 0 is read only from a
  // list that has one.
  EXPECT_TRUE(Texts(TMessageKind::Error).empty()) << Texts(TMessageKind::Error)[0];
  EXPECT_EQ(Importanta(9603), 99);
  auto q = Open("SELECT GRUP_RASA, DENUMIRE FROM RASE WHERE ID = 9603");
  EXPECT_EQ(q->q.Fields()[0].AsString(), "Carne grea");
  EXPECT_EQ(q->q.Fields()[1].AsString(), "Charolaise");
}

// One role and the buttons it should find enabled. The name becomes the suffix of the test's name.
struct RaseRights {
  const char* name;
  int role;
  bool vendor;
  // edit covers the edit button, both moves and the reorder by use; activ covers inactivation and
  // reactivation.
  bool edit, activ;
};

class RaseRoles : public Rase, public ::testing::WithParamInterface<RaseRights> {};

// The moves write the synchronised importance: a reporting role may not.
TEST_P(RaseRoles, MovesNeedTheRightToChange) {
  const RaseRights& c = GetParam();
  SetRole(c.role, c.vendor);
  auto* window = OpenByAction<TfrmRase>("actRase");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->bbtnEdit->isEnabled(), c.edit);
  EXPECT_EQ(window->sbMoveUp->isEnabled(), c.edit);
  EXPECT_EQ(window->sbMoveDown->isEnabled(), c.edit);
  EXPECT_EQ(window->sbReorderByNrAnimale->isEnabled(), c.edit);
  EXPECT_EQ(window->bbtnInactivare->isEnabled(), c.activ);
  EXPECT_EQ(window->bbtnReactivare->isEnabled(), c.activ);
}

// Operator separates the two rights: it may edit and move but not inactivate. The last two rows
// share role 4 and differ in the vendor flag, which alone turns every right on.
INSTANTIATE_TEST_SUITE_P(Roles, RaseRoles,
                         ::testing::Values(RaseRights{"Medic", 2, false, true, true},
                                           RaseRights{"Operator", 3, false, true, false},
                                           RaseRights{"Raportor", 4, false, false, false},
                                           RaseRights{"ServiceLogin", 4, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bovaris::testing
