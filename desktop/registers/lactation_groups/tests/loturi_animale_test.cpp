// Animal groups: the list window with its group and condition dialogs, the
// selection of a group's animals as the window shows it, deletes and rights.
#include <QSpinBox>
#include <QToolButton>

#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/herd_data/events/lot_conditions.h"
#include "desktop/registers/lactation_groups/loturi_animale.h"
#include "desktop/registers/lactation_groups/tests/groups_test_support.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris::testing {
namespace {

std::string N(int aValue) { return std::to_string(aValue); }

// Fixture for the group window. Tests build a herd by SQL, run the window's commands with FillLot
// and FillCondition as dialog answers, and compare the window's own query and grids with the
// expected ids. A group's animals are read from the module and not from a separate SQL, so the
// selection under test is the one the user sees.
class LoturiAnimaleTest : public GroupsFixture {
 protected:
  void Owner(int aID, bool aActive = true) {
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES (" + N(aID) + ", 'Ferma " +
         N(aID) + "', 'RO" + N(aID) + "', 'p" + N(aID) + "')");
    // An inactive owner keeps its row and carries a deletion time. Animals are marked in the same
    // way below.
    if (!aActive) Exec("UPDATE PROPRIETARI SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = " + N(aID));
  }
  // An animal born aAgeDays ago by the database's clock.
  void Animal(int aID, int aOwner, int aTypeOf, int aAgeDays, bool aActive = true) {
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, IDGLOBAL, DATANASTERII) VALUES "
        "(" +
        N(aID) + ", " + N(aOwner) + ", " + N(aTypeOf) + ", 'RO" + N(aID) + "', 'M" + N(aID) + "', 'a" +
        N(aID) + "', DATEADD(-" + N(aAgeDays) + " DAY TO CURRENT_DATE))");
    if (!aActive) Exec("UPDATE ANIMALE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = " + N(aID));
  }
  // A small herd: two active owners and an inactive one.
  void Herd() {
    // Animals 10 to 13 are active and have active owners. Animals 14 and 15 match 10 in type and
    // age but fail through their own removal or their owner's, so they would appear in a list that
    // forgot one of these checks.
    Owner(101);
    Owner(102);
    Owner(103, false);
    Animal(10, 101, 1, 900);         // cow, old enough
    Animal(11, 101, 1, 100);         // young cow
    Animal(12, 102, 2, 500);         // heifer, old enough
    Animal(13, 102, 1, 365);         // cow of exactly a year
    Animal(14, 101, 1, 900, false);  // removed cow
    Animal(15, 103, 1, 900);         // cow of an inactive owner
  }
  // The row is inserted with id 0 and its id is then read back by name, so names must differ
  // within a test.
  int Lot(const std::string& aNume, int aTypeOf) {
    Exec("INSERT INTO LOTURI_ANIMALE (ID, NUME, TYPEOF, IDGLOBAL) VALUES (0, '" + aNume + "', " + N(aTypeOf) +
         ", 'l" + aNume + "')");
    return QueryInt("SELECT ID FROM LOTURI_ANIMALE WHERE NUME = '" + aNume + "'");
  }

  // The texts of a grid's column, top to bottom.
  static std::vector<std::string> Column(TDBGrid* aGrid, const std::string& aField) {
    std::vector<std::string> out;
    // The model loads its rows in portions. The loop below fetches all of them first, because
    // rowCount() covers just the rows loaded so far.
    const int column = aGrid->ColumnByFieldName(aField, true);
    auto* model = aGrid->Model();
    while (model->canFetchMore({})) model->fetchMore({});
    for (int row = 0; row < model->rowCount(); ++row)
      out.push_back(model->data(model->index(row, column)).toString().toStdString());
    return out;
  }
  // Walks the module's query itself and leaves its cursor after the last row. A test that needs a
  // current animal has to locate it again afterwards.
  static std::vector<int> Animals(TfrmLoturiAnimale& aWindow) {
    std::vector<int> ids;
    TIB_Query& q = aWindow.Module().qGetAnimaleAsociate;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
    return ids;
  }
  // Reloads the groups with aID as the wanted row and checks that it became current, since the
  // commands act on the current group.
  void SelectLot(TfrmLoturiAnimale& aWindow, int aID) {
    aWindow.Module().OpenRefresh(false, aID);
    ASSERT_EQ(aWindow.Module().GetID(), aID);
  }

  // Fills the group dialog and saves.
  static TDialogScript FillLot(const QString& aNume, const QString& aKind, const std::string& aShot = {}) {
    // The script runs after this function has returned, so the arguments are captured by value.
    // References to them would no longer be valid by then.
    return [=](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmLoturiAnimaleModify&>(aDialog);
      Type(dialog.edNume, aNume);
      // An empty kind leaves the combo as the dialog set it.
      if (!aKind.isEmpty()) Pick(dialog.cbTypeOf, aKind);
      if (!aShot.empty()) SaveScreenshot(&aDialog, aShot);
      dialog.sbtnSave->click();
      return dialog.result();
    };
  }
  // Fills the condition dialog (the values of the shown panels) and saves.
  static TDialogScript FillCondition(const QString& aKind, const QString& aOperator, int aDays,
                                     const QString& aCategory, const std::string& aShot = {}) {
    // An empty text or a negative day count means that the field is not touched. "Tip Animal" is
    // filled with no operator and -1 days for this reason.
    return [=](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmLA_ConditionModify&>(aDialog);
      // The kind is chosen first because it decides which panels are shown, and the fields filled
      // next belong to those panels.
      Pick(dialog.cbTypeOf, aKind);
      if (!aOperator.isEmpty()) Pick(dialog.cbOperator, aOperator);
      if (aDays >= 0) dialog.seValue->setValue(aDays);
      if (!aCategory.isEmpty()) Pick(dialog.cbAnimaleTYPEOF, aCategory);
      if (!aShot.empty()) SaveScreenshot(&aDialog, aShot);
      dialog.sbtnSave->click();
      return dialog.result();
    };
  }
};

TEST_F(LoturiAnimaleTest, DynamicGroupBuiltInTheWindowListsTheCowsAYearOldOrMore) {
  Herd();
  EXPECT_TRUE(WindowFactories().IsBuilt("TfrmLoturiAnimale"));
  auto* window = OpenByAction<TfrmLoturiAnimale>("actLoturiAnimale");
  ASSERT_NE(window, nullptr);

  // Queued before the click, because the command opens the dialog and returns after it has been
  // answered.
  scripts.push_back(FillLot("Vaci adulte", "Furajare(dinamica)", "frmLoturiAnimaleModify"));
  window->sbtnAdaugaClick();
  const int lot = QueryInt("SELECT ID FROM LOTURI_ANIMALE WHERE NUME = 'Vaci adulte'");
  ASSERT_GT(lot, 0);
  EXPECT_EQ(QueryInt("SELECT TYPEOF FROM LOTURI_ANIMALE WHERE ID = " + N(lot)), 3);
  // After the insert the new group is the current one, so the condition commands below apply to it
  // without a further selection.
  EXPECT_EQ(window->Module().GetID(), lot);
  EXPECT_TRUE(window->pConditions->isVisibleTo(window));
  // No condition yet: every active animal of an active owner.
  EXPECT_EQ(Animals(*window), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(window->lAnimaleAsociate->text().toStdString(), "Animale Asociate (4)");

  scripts.push_back(
      FillCondition("Varsta in zile", "mai mare sau egal", 365, {}, "frmLA_ConditionModify_varsta"));
  window->sbtnAddConditionClick();
  scripts.push_back(FillCondition("Tip Animal", {}, -1, "Vaca", "frmLA_ConditionModify_tip"));
  window->sbtnAddConditionClick();

  EXPECT_EQ(
      Column(window->ibgConditions, "FULL_INFO"),
      (std::vector<std::string>{"varsta in zile mai mare sau egal decat 365", "animale de tipul Vaca"}));
  // Both conditions must hold. Animal 10 is 900 days old and 13 exactly 365, which "mai mare sau
  // egal" includes. Animal 11 is 100 days old, and 12 is old enough but not of the kind "Vaca".
  EXPECT_EQ(Animals(*window), (std::vector<int>{10, 13}));
  EXPECT_EQ(Column(window->ibgAnimale, "FULLCOD").size(), 2u);
  EXPECT_EQ(window->lAnimaleAsociate->text().toStdString(), "Animale Asociate (2)");
  EXPECT_EQ(window->lDenumire->text().toStdString(), "Vaci adulte");
  EXPECT_EQ(window->lTipLot->text().toStdString(), "Furajare(dinamica)");
  EXPECT_EQ(window->lRecCount->text().toStdString(), "[ 1 / 1 ]");
  SaveScreenshot(window, "frmLoturiAnimale");

  // A double click on an associated animal goes to it in the animal register.
  struct TNavigation : IAnimalNavigation {
    std::vector<int> wentTo;
    // Records the id instead of opening the register, so the test can see where the double click
    // would have gone.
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
  // The shell keeps a pointer to this local object, so it is reset right after the double click,
  // before the object goes out of scope.
  SetAnimalNavigation(&navigation);
  // The double click acts on the query's current row, and the earlier walk over the animals had
  // left the query at its end.
  ASSERT_TRUE(window->Module().qGetAnimaleAsociate.Locate("ID", TVariant(13), 0));
  window->AnimalDoubleClick();
  SetAnimalNavigation(nullptr);
  EXPECT_EQ(navigation.wentTo, (std::vector<int>{13}));
}

// One group of each kind is compared on the same herd. Location and manual groups take the animals
// that point to them, a dynamic group selects by its conditions, and kind 0 lists none.
TEST_F(LoturiAnimaleTest, EachKindListsItsAnimalsAndOnlyDynamicGroupsShowConditions) {
  Herd();
  const int location = Lot("Grajd 1", 1);
  const int manual = Lot("Furaj A", 2);
  const int dynamicAll = Lot("Toate", 3);
  const int none = Lot("Fara tip", 0);
  // Each group gets one animal that should be listed and one that should not: 14 is removed, and
  // in the next update 15 belongs to an inactive owner.
  Exec("UPDATE ANIMALE SET IDLOT_LOCATIE = " + N(location) + " WHERE ID IN (11, 14)");
  Exec("UPDATE ANIMALE SET IDLOT_FURAJARE = " + N(manual) + " WHERE ID IN (12, 15)");
  auto* window = OpenByAction<TfrmLoturiAnimale>("actLoturiAnimale");
  ASSERT_NE(window, nullptr);
  // Ordered by kind, then name.
  EXPECT_EQ(Column(window->ibgMain, "TYPEOF_STRING"),
            (std::vector<std::string>{"None", "Localizare", "Furajare(manuala)", "Furajare(dinamica)"}));
  struct Case {
    const char* name;
    int lot;
    std::vector<int> animals;
    bool conditions;
  };
  for (const Case& c : {Case{"location: active animals of active owners", location, {11}, false},
                        Case{"manual feeding", manual, {12}, false},
                        Case{"dynamic without conditions", dynamicAll, {10, 11, 12, 13}, true},
                        Case{"kind 0", none, {}, false}}) {
    SCOPED_TRACE(c.name);
    SelectLot(*window, c.lot);
    EXPECT_EQ(Animals(*window), c.animals);
    EXPECT_EQ(window->pConditions->isVisibleTo(window), c.conditions);
    // The caption has to follow the number of animals for each selected group, including 0 for the
    // kind without any.
    EXPECT_EQ(window->lAnimaleAsociate->text().toStdString(), AnimaleAsociateCaption(int(c.animals.size())));
  }
}

// Covers the procedure that packs a condition's values into one text, for a condition with two
// values and for one with none.
TEST_F(LoturiAnimaleTest, ConditionValuesReadAsOneText) {
  const int lot = Lot("Dinamic", 3);
  Exec("INSERT INTO LA_CONDITIONS (ID, IDLOT, TYPEOF, IDGLOBAL) VALUES (0, " + N(lot) + ", 1, 'c1')");
  Exec("INSERT INTO LA_CONDITIONS (ID, IDLOT, TYPEOF, IDGLOBAL) VALUES (0, " + N(lot) + ", 2, 'c2')");
  const int age = QueryInt("SELECT ID FROM LA_CONDITIONS WHERE IDGLOBAL = 'c1'");
  const int empty = QueryInt("SELECT ID FROM LA_CONDITIONS WHERE IDGLOBAL = 'c2'");
  {
    // The values are committed inside this block, since the queries below run in transactions of
    // their own and would not see uncommitted rows.
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    SetConditionValueInteger(tr, age, kValueOperator, 4);
    SetConditionValueInteger(tr, age, kValueZile, 365);
    tr.Commit();
  }
  // The ids of the value rows are part of the packed text, so they are looked up by type instead
  // of being assumed.
  const int op =
      QueryInt("SELECT ID FROM LA_CONDITIONS_VALUES WHERE IDCONDITION = " + N(age) + " AND TYPEOF = 1");
  const int days =
      QueryInt("SELECT ID FROM LA_CONDITIONS_VALUES WHERE IDCONDITION = " + N(age) + " AND TYPEOF = 2");
  auto text = [&](int aID) {
    auto q = Open("SELECT IDCONDITION, CONDITIONS_VALUES FROM GET_LACV_BY_IDCONDITION(" + N(aID) + ")");
    // Also makes sure that a row came back for the condition, so an empty text means "no values"
    // and not "no result".
    EXPECT_EQ(q->q.FieldByName("IDCONDITION").AsInteger(), aID);
    return q->q.FieldByName("CONDITIONS_VALUES").AsString();
  };
  // Values are separated by "~" and the fields of a value by ";". The operator, type 1, comes
  // before the days, type 2.
  EXPECT_EQ(text(age),
            "ID=" + N(op) + ";TYPEOF=1;CONDITION_VALUE=4~ID=" + N(days) + ";TYPEOF=2;CONDITION_VALUE=365");
  EXPECT_EQ(text(empty), "");
}

// The order of the words in the combo differs from the order of the codes, so position 1 is code 4
// and position 2 is code 2. Storing the position directly would change the meaning of a condition.
TEST_F(LoturiAnimaleTest, OperatorListPositionsMapToTheirCodesAndBack) {
  const std::vector<std::pair<int, int>> positions{{0, 1}, {1, 4}, {2, 2}, {3, 5}, {4, 3}};
  for (const auto& [position, code] : positions) {
    EXPECT_EQ(OperatorCodeByPosition(position), code);
    EXPECT_EQ(PositionByOperatorCode(code), position);
  }
  // Values outside the table have defined results: code 0 for an unknown position, and position
  // -1, which in a combo box means no selection.
  EXPECT_EQ(OperatorCodeByPosition(5), 0);
  EXPECT_EQ(PositionByOperatorCode(0), -1);

  // Through the dialog: the chosen word is stored as its code and read back
  // into the same position when the condition is edited.
  Herd();
  const int lot = Lot("Dinamic", 3);
  auto* window = OpenByAction<TfrmLoturiAnimale>("actLoturiAnimale");
  ASSERT_NE(window, nullptr);
  SelectLot(*window, lot);
  // This dialog is never shown. It supplies the words of the combo, so the test does not repeat
  // them.
  TfrmLA_ConditionModify probe;
  for (const auto& [position, code] : positions) {
    const QString word = probe.cbOperator->itemText(position);
    SCOPED_TRACE(word.toStdString());
    // The days differ in each round, from 300 to 304, so a value left over from an earlier
    // condition would be noticed when reading back.
    scripts.push_back(FillCondition("Varsta in zile", word, 300 + position, {}));
    window->sbtnAddConditionClick();
    // Ids grow with each insert, so the highest one belongs to the condition just added.
    const int condition = QueryInt("SELECT MAX(ID) FROM LA_CONDITIONS");
    EXPECT_EQ(
        QueryInt("SELECT CAST(CONDITION_VALUE AS INTEGER) FROM LA_CONDITIONS_VALUES WHERE IDCONDITION = " +
                 N(condition) + " AND TYPEOF = 1"),
        code);
    TfrmLA_ConditionModify dialog;
    // A second dialog loads the stored condition, which tests the way back from code to position
    // apart from the dialog that saved it.
    dialog.Setup(dssEdit, condition);
    EXPECT_EQ(dialog.cbOperator->currentIndex(), position);
    EXPECT_EQ(dialog.seValue->value(), 300 + position);
    dialog.Cancel();
  }
}

TEST_F(LoturiAnimaleTest, ChangingTheKindShowsOnlyItsPanelAndKeepsTheOtherValuesStored) {
  Herd();
  const int lot = Lot("Dinamic", 3);
  auto* window = OpenByAction<TfrmLoturiAnimale>("actLoturiAnimale");
  ASSERT_NE(window, nullptr);
  SelectLot(*window, lot);
  scripts.push_back(FillCondition("Varsta in zile", "mai mare", 400, {}));
  window->sbtnAddConditionClick();
  const int condition = QueryInt("SELECT MAX(ID) FROM LA_CONDITIONS");
  // More than 400 days leaves 10 with 900 and 12 with 500. Animal 13 with 365 days is out.
  EXPECT_EQ(Animals(*window), (std::vector<int>{10, 12}));

  int bigHeight = 0;
  scripts.push_back([&](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmLA_ConditionModify&>(aDialog);
    // isHidden() tells whether the panel itself was hidden, regardless of its parents, so it gives
    // the dialog's decision directly.
    EXPECT_FALSE(dialog.pITEM_OPERATOR->isHidden());
    EXPECT_FALSE(dialog.pVALUE_INTEGER->isHidden());
    EXPECT_TRUE(dialog.pAnimaleTYPEOF->isHidden());
    // The height with two panels is kept for comparison, as the dialog has to shrink when one
    // panel replaces them.
    bigHeight = dialog.height();
    Pick(dialog.cbTypeOf, "Tip Animal");
    EXPECT_TRUE(dialog.pITEM_OPERATOR->isHidden());
    EXPECT_TRUE(dialog.pVALUE_INTEGER->isHidden());
    EXPECT_FALSE(dialog.pAnimaleTYPEOF->isHidden());
    EXPECT_EQ(PanelUtilityManager().Panels(), std::vector<std::string>{"pAnimaleTYPEOF"});
    EXPECT_LT(dialog.height(), bigHeight);
    Pick(dialog.cbAnimaleTYPEOF, "Vitea Dezvoltare");
    dialog.sbtnSave->click();
    return dialog.result();
  });
  window->ibgConditions->View()->setFocus();
  window->sbtnEditConditionClick();
  EXPECT_EQ(Column(window->ibgConditions, "FULL_INFO"),
            std::vector<std::string>{"animale de tipul Vitea Dezvoltare"});
  // The days no longer take part: 12 is listed for its kind alone, while 10 meets the old limit of
  // 400 days and is gone.
  EXPECT_EQ(Animals(*window), (std::vector<int>{12}));
  // The operator and the days stay stored but no longer count.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LA_CONDITIONS_VALUES WHERE IDCONDITION = " + N(condition)), 3);
}

TEST_F(LoturiAnimaleTest, DeletingAGroupTakesItsConditionsAndAGroupInUseStays) {
  Herd();
  const int lot = Lot("Dinamic", 3);
  const int used = Lot("Grajd", 1);
  // Animal 10 points to this group, which is what must prevent its deletion at the end of the
  // test.
  Exec("UPDATE ANIMALE SET IDLOT_LOCATIE = " + N(used) + " WHERE ID = 10");
  auto* window = OpenByAction<TfrmLoturiAnimale>("actLoturiAnimale");
  ASSERT_NE(window, nullptr);
  SelectLot(*window, lot);
  scripts.push_back(FillCondition("Varsta in zile", "mai mic", 50, {}));
  window->sbtnAddConditionClick();
  scripts.push_back(FillCondition("Tip Animal", {}, -1, "Mascul"));
  window->sbtnAddConditionClick();
  // The age condition stores an operator and a number of days, the kind condition one category, so
  // there are three values.
  ASSERT_EQ(QueryInt("SELECT COUNT(*) FROM LA_CONDITIONS_VALUES"), 3);

  // "X" takes the current condition and its values.
  window->Module().qGetConditions.First();
  shell->messages.Clear();
  window->sbtnDeleteConditionClick();
  EXPECT_EQ(Texts(TMessageKind::Confirm), std::vector<std::string>{kIntrebareStergere});
  // One condition and one value remain. The deleted condition was therefore the age one, and both
  // of its values went with it.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LA_CONDITIONS"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LA_CONDITIONS_VALUES"), 1);

  // Answering No keeps the group.
  shell->messages.confirmResult = kMessageResultNo;
  // The answer is set to No first, so the delete command runs up to its question and must stop
  // there.
  window->sbtnStergeClick();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_ANIMALE WHERE ID = " + N(lot)), 1);
  shell->messages.confirmResult = kMessageResultYes;
  window->sbtnStergeClick();
  // The group and its remaining condition and value all have to be gone, so no orphan rows are
  // left in the three tables.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_ANIMALE WHERE ID = " + N(lot)), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LA_CONDITIONS"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LA_CONDITIONS_VALUES"), 0);

  // A group an animal points to is refused and stays.
  SelectLot(*window, used);
  shell->messages.Clear();
  window->sbtnStergeClick();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_ANIMALE WHERE ID = " + N(used)), 1);
  // The refusal may be reported as an error or as a warning, but it must be exactly one message.
  EXPECT_EQ(Texts(TMessageKind::Error).size() + Texts(TMessageKind::Warning).size(), 1u) << MessagesText();
}

// No herd or group is created here, so the window has no current row and its module gives -1 as
// the id.
TEST_F(LoturiAnimaleTest, CommandsWithoutARowWarnAndChangeNothing) {
  auto* window = OpenByAction<TfrmLoturiAnimale>("actLoturiAnimale");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Module().GetID(), -1);
  // The six commands are run through member pointers, so each of them is held to the same rule
  // with the same checks.
  for (auto click : {&TfrmLoturiAnimale::sbtnModificaClick, &TfrmLoturiAnimale::sbtnStergeClick,
                     &TfrmLoturiAnimale::sbtnAddConditionClick, &TfrmLoturiAnimale::sbtnEditConditionClick,
                     &TfrmLoturiAnimale::sbtnDeleteConditionClick, &TfrmLoturiAnimale::AnimalDoubleClick}) {
    shell->messages.Clear();
    (window->*click)();
    EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{kNuEsteSelectataNiciO});
    // No question may be asked either: the check for a current row has to come before the
    // confirmation.
    EXPECT_TRUE(Texts(TMessageKind::Confirm).empty());
  }
  SaveScreenshot(window, "frmLoturiAnimale_empty");
}

// Each role is tried with a freshly opened window. The buttons are checked first and then the
// commands are called directly, because a disabled button alone does not stop a call from
// elsewhere.
TEST_F(LoturiAnimaleTest, RightsFollowTheRole) {
  struct Case {
    int role;
    bool vendor;
    bool change;  // Adauga, Modifica, "+", "-"
    bool remove;  // Sterge, "X"
  };
  const int lot = Lot("Dinamic", 3);
  // Roles 1 and 2 may change and delete, role 3 may change but not delete, and 4 and 5 may do
  // neither. The vendor flag gives role 5 both rights.
  for (const Case& c :
       {Case{1, false, true, true}, Case{2, false, true, true}, Case{3, false, true, false},
        Case{4, false, false, false}, Case{5, false, false, false}, Case{5, true, true, true}}) {
    SCOPED_TRACE("role " + N(c.role) + (c.vendor ? " vendor" : ""));
    // Set before the window is opened, so the window is built under this role.
    SetRole(c.role, c.vendor);
    auto* window = OpenByAction<TfrmLoturiAnimale>("actLoturiAnimale");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->sbtnAdauga->isEnabled(), c.change);
    EXPECT_EQ(window->sbtnModifica->isEnabled(), c.change);
    EXPECT_EQ(window->sbtnAddCondition->isEnabled(), c.change);
    EXPECT_EQ(window->sbtnEditCondition->isEnabled(), c.change);
    EXPECT_EQ(window->sbtnSterge->isEnabled(), c.remove);
    EXPECT_EQ(window->sbtnDeleteCondition->isEnabled(), c.remove);
    // A disabled command does nothing even when reached another way (double click).
    SelectLot(*window, lot);
    int shown = 0;
    // A script is queued just for roles whose command opens the dialog. For the others it would
    // stay in the queue and make TearDown report it.
    if (c.change)
      scripts.push_back([&](QDialog& aDialog) {
        ++shown;
        aDialog.reject();
        return int(QDialog::Rejected);
      });
    window->sbtnAddConditionClick();
    EXPECT_EQ(shown, c.change ? 1 : 0);
    window->sbtnStergeClick();
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_ANIMALE WHERE ID = " + N(lot)), c.remove ? 0 : 1);
    if (c.remove) {
      // The group is put back with the same id, so the next role in the table finds the same group
      // to select.
      Exec("INSERT INTO LOTURI_ANIMALE (ID, NUME, TYPEOF, IDGLOBAL) VALUES (" + N(lot) +
           ", 'Dinamic', 3, 'x')");
    }
    // The window is closed and its posted deletion delivered at once, so the next role does not
    // meet a window left over from this one.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace bovaris::testing
