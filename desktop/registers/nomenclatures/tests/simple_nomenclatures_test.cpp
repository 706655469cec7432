// Counties, localities and classifications: the checks of their dialogs, the
// owner classifications under their grouping, the groupings editor, the
// hard delete and every quick-add opener.
#include <QLabel>

#include "desktop/registers/nomenclatures/simple_nomenclatures.h"
#include "desktop/registers/nomenclatures/tests/registers_test_support.h"
#include "desktop/shell/framework/modal_openers.h"

namespace bovaris::testing {
namespace {

// Exercises the small nomenclature windows from the button click to the stored row. The scripts
// press save on incomplete dialogs to see which warning comes first, then complete them and let
// the save pass. Other tests cover refused deletes, the tie between a classification and its
// grouping, and the groupings editor. QuickAdd runs one shared test over a table of openers, and
// the last test checks the JSON records without a database.
class SimpleNomenclatures : public RegistersFixture {};

TEST_F(SimpleNomenclatures, CountyCodeIsStoredInUpperCaseAndTheChecksComeInOrder) {
  auto* window = OpenByAction<TfrmNomenclature>("actJudete");
  ASSERT_NE(window, nullptr);
  // A failed check leaves the dialog open, so one script can press save three times: without a
  // name, without a code, then with both.
  scripts.push_back([this](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmNomenclatureModify&>(aDialog);
    dialog.sbtnSave->click();
    EXPECT_EQ(LastWarning(), "Introduceti numele judetului!");
    Type(dialog.Control("ibedNume"), "Salaj");
    dialog.sbtnSave->click();
    EXPECT_EQ(LastWarning(), "Introduceti codul judetului!");
    Type(dialog.Control("ibedCod"), "sj");
    SaveScreenshot(&aDialog, "TfrmJudeteModify");
    dialog.sbtnSave->click();
    return dialog.result();
  });
  window->bbtnInsert->click();
  // After a successful insert the new row is the current one, so its ID comes from the module.
  const int id = window->Module().GetID();
  ASSERT_GT(id, 0);
  EXPECT_EQ(window->Module().qMain().FieldByName("NUME").AsString(), "Salaj");
  // Typed as "sj" and stored as "SJ".
  EXPECT_EQ(window->Module().qMain().FieldByName("COD").AsString(), "SJ");
  // A find result of 0 means that the count label begins with the bracket; the numbers are left
  // open.
  EXPECT_EQ(window->lRecCount->text().toStdString().find("[ "), 0u);
  SaveScreenshot(window, "TfrmJudete");
}

TEST_F(SimpleNomenclatures, LocalityChecksTheCountyFirstAndAddsACountyOnTheSpot) {
  auto* window = OpenByAction<TfrmNomenclature>("actLocalitati");
  ASSERT_NE(window, nullptr);
  scripts.push_back([this](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmNomenclatureModify&>(aDialog);
    // The name is filled in and the county is not, so the warning below can only concern the
    // county.
    Type(dialog.Control("ibedNume"), "Zalau");
    dialog.sbtnSave->click();
    EXPECT_EQ(LastWarning(), "Selectati Judetul!");
    // The add button opens a second dialog inside this one. Its script goes to the front of the
    // queue so that it is the next one taken.
    scripts.push_front(Fill({{"ibedNume", "Bihor"}, {"ibedCod", "bh"}}));
    dialog.AddButton("iblcJudet")->click();
    // The new county is selected on return, its code already in upper case.
    EXPECT_EQ(dialog.ControlAs<QComboBox>("iblcJudet")->currentText(), "Bihor ( BH )");
    // Typing replaces "Zalau" with a single space, which the check treats as no name at all.
    Type(dialog.Control("ibedNume"), " ");
    dialog.sbtnSave->click();
    EXPECT_EQ(LastWarning(), "Introduceti Localitatea!");
    Type(dialog.Control("ibedNume"), "Oradea");
    SaveScreenshot(&aDialog, "TfrmLocalitatiModify");
    dialog.sbtnSave->click();
    return dialog.result();
  });
  window->bbtnInsert->click();
  ASSERT_GT(window->Module().GetID(), 0);
  EXPECT_EQ(window->Module().qMain().FieldByName("LOCALITATE").AsString(), "Oradea");
  EXPECT_EQ(window->Module().qMain().FieldByName("JUDET").AsString(), "Bihor");
  SaveScreenshot(window, "TfrmLocalitati");
}

TEST_F(SimpleNomenclatures, HardDeleteRefusesACountyWithLocalitiesAndAsksEvenWithoutARow) {
  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9501, 'Arges', 'AG', 'J9501')");
  // The locality refers to the county, and this link is what makes the first delete fail.
  Exec("INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (9501, 'Pitesti', 9501, 'L9501')");
  auto* window = OpenByAction<TfrmNomenclature>("actJudete");
  ASSERT_NE(window, nullptr);
  // Makes the county the current row and proves that it is listed, since the delete acts on the
  // current row.
  ASSERT_EQ(Row(*window, 9501), 9501);
  EXPECT_EQ(window->bbtnDelete->text(), "Sterge");
  window->bbtnDelete->click();
  ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u);
  // rfind with position 0 matches only at the start, so the text after this beginning may vary.
  EXPECT_EQ(Texts(TMessageKind::Error)[0].rfind("Operatie imposibila!\r\nInregistrarea are legaturi", 0), 0u);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 9501"), 1);

  // Affliction classifications first require a row; localities ask anyway.
  auto* clasificari = OpenByAction<TfrmNomenclature>("actClasificareAfectiuni");
  ASSERT_NE(clasificari, nullptr);
  // Messages from the county delete would otherwise be counted in the checks below.
  shell->messages.Clear();
  clasificari->bbtnDelete->click();
  EXPECT_EQ(LastWarning(), kNuEsteSelectataNiciO);
  // The missing row is noticed before any question is asked.
  EXPECT_TRUE(Texts(TMessageKind::Confirm).empty());
  clasificari->bbtnEdit->click();
  EXPECT_EQ(LastWarning(), kNuEsteSelectataNiciO);
  clasificari->close();

  // With its only locality gone, the same county can be deleted.
  Exec("DELETE FROM LOCALITATI WHERE ID = 9501");
  ASSERT_EQ(Row(*window, 9501), 9501);
  window->bbtnDelete->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 9501"), 0);
}

TEST_F(SimpleNomenclatures, OwnerClassificationStaysUnderItsGrouping) {
  // Renamed before the window opens, so that grouping 2 can be found in the combo by a known text.
  Exec("UPDATE CLASIFICAREMASTER SET DENUMIRE = 'Zona' WHERE ID = 2");
  auto* window = OpenByAction<TfrmClasificare>("actClasificare");
  ASSERT_NE(window, nullptr);
  const int zona = window->iblcGrupare->findText("Zona");
  ASSERT_GE(zona, 0);
  window->iblcGrupare->setCurrentIndex(zona);
  // Choosing a grouping sets the filter, and an insert takes its grouping from there.
  EXPECT_EQ(window->Module().Filter().idMaster, 2);
  scripts.push_back(Fill({{"ibedDenumire", "Deal"}}, "TfrmClasificareModify"));
  window->bbtnInsert->click();
  const int id = window->Module().GetID();
  ASSERT_GT(id, 0);
  EXPECT_EQ(QueryInt("SELECT IDCLASIFICAREMASTER FROM CLASIFICARE WHERE ID = " + std::to_string(id)), 2);
  // Editing under another grouping never moves it.
  window->iblcGrupare->setCurrentIndex(zona == 0 ? 1 : 0);
  // The filter is set to 2 just long enough to load the row, then to 1 without a reload. The edit
  // thus runs on a row of grouping 2 while the filter says 1, and the stored grouping must still
  // be 2.
  window->Module().Filter().idMaster = 2;
  window->Module().OpenRefresh(id);
  window->Module().Filter().idMaster = 1;
  scripts.push_back(Fill({{"ibedDenumire", "Deal inalt"}}));
  window->bbtnEdit->click();
  EXPECT_EQ(QueryInt("SELECT IDCLASIFICAREMASTER FROM CLASIFICARE WHERE ID = " + std::to_string(id)), 2);
  SaveScreenshot(window, "TfrmClasificare");
}

TEST_F(SimpleNomenclatures, GroupingsEditorSavesTheNamesAndAbandonKeepsThem) {
  const TActionDef* action = FindMainAction("actClasificareMaster");
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(ModalOpeners().IsBuilt(action->windowType));
  // Abandon goes first on purpose. After a save the name would already be "Regiune", and the check
  // for the abandoned pass would fail.
  for (const bool save : {false, true}) {
    scripts.push_back([save](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmClasificareMasterModify&>(aDialog);
      // The change is made straight in the dialog's local query, and the button pressed next
      // decides whether it reaches the table.
      dialog.qLocal.First();
      dialog.qLocal.Edit();
      dialog.qLocal.FieldByName("DENUMIRE").SetAsString(save ? "Regiune" : "Abandonat");
      SaveScreenshot(&aDialog, "TfrmClasificareMasterModify");
      if (save)
        dialog.findChild<QPushButton*>("sbtnSave")->click();
      else
        dialog.findChild<QPushButton*>("sbtnCancel")->click();
      return dialog.result();
    });
    TModalOpenArgs args;
    // The opener returns 1 after a save and 0 after an abandon.
    EXPECT_EQ(ModalOpeners().Open(action->windowType, args), save ? 1 : 0);
    auto q = Open("SELECT DENUMIRE FROM CLASIFICAREMASTER WHERE ID = 1");
    // Both sides are booleans: the name equals "Regiune" exactly when this pass saved.
    EXPECT_EQ(q->q.Fields()[0].AsString() == "Regiune", save);
  }
}

// One quick-add opener with the values to type and a query that proves the result.
struct QuickAddCase {
  const char* name;
  // Returns true on success and writes the new row's ID into its argument.
  std::function<bool(int&)> opener;
  std::vector<std::pair<std::string, QString>> values;
  // Ends in "ID = ", so the test can append the number.
  const char* check;  // the saved row, by id
  // SQL to run before the dialog opens; empty when the case needs none.
  const char* setup = "";
};

// The tests run once for each QuickAddCase in the table below.
class QuickAdd : public RegistersFixture, public ::testing::WithParamInterface<QuickAddCase> {};

TEST_P(QuickAdd, OpenerReturnsTheNewRowsID) {
  const QuickAddCase& c = GetParam();
  // Looks at the first character, so the empty default runs no SQL.
  if (*c.setup) Exec(c.setup);
  scripts.push_back(Fill(c.values));
  // Starts at -1, so an ID above 0 must come from the opener.
  int id = -1;
  EXPECT_TRUE(c.opener(id));
  ASSERT_GT(id, 0);
  // The count is 1 only if the new row also has the values named in the case.
  EXPECT_EQ(QueryInt(std::string(c.check) + std::to_string(id)), 1);
  // Abandoned: no id.
  scripts.push_back([](QDialog& aDialog) {
    // The cast goes to the base dialog class, which is enough here because only the cancel button
    // is needed.
    dynamic_cast<TfrmCustomModify&>(aDialog).sbtnCancel->click();
    return aDialog.result();
  });
  int none = -1;
  c.opener(none);
  // A cancelled dialog leaves the caller's variable as it was.
  EXPECT_EQ(none, -1);
}

// The Localitate case needs its county before the dialog fills the combo, hence the setup SQL;
// MATCHING (ID) lets it run whether or not row 9551 exists. The Judet case may have added another
// "Cluj ( CJ )", but the check goes by county code, so either one satisfies it. Judet also types
// "cj" and looks for 'CJ'.
INSTANTIATE_TEST_SUITE_P(
    Openers, QuickAdd,
    ::testing::Values(
        QuickAddCase{"Judet",
                     [](int& aID) { return AddJudet(aID); },
                     {{"ibedNume", "Cluj"}, {"ibedCod", "cj"}},
                     "SELECT COUNT(*) FROM JUDETE WHERE COD = 'CJ' AND ID = "},
        QuickAddCase{
            "Localitate",
            [](int& aID) { return AddLocalitate(aID); },
            {{"ibedNume", "Dej"}, {"iblcJudet", "Cluj ( CJ )"}},
            "SELECT COUNT(*) FROM LOCALITATI L JOIN JUDETE J ON J.ID = L.IDJUDET WHERE J.COD = 'CJ' AND "
            "L.ID = ",
            "UPDATE OR INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9551, 'Cluj', 'CJ', 'J9551') "
            "MATCHING (ID)"},
        QuickAddCase{"Clasificare",
                     [](int& aID) { return AddClasificare(aID, 3); },
                     {{"ibedDenumire", "Nivel"}},
                     "SELECT COUNT(*) FROM CLASIFICARE WHERE IDCLASIFICAREMASTER = 3 AND ID = "},
        QuickAddCase{"ClasificareAfectiune",
                     [](int& aID) { return AddClasificareAfectiune(aID); },
                     {{"ibedDenumire", "Mamite"}},
                     "SELECT COUNT(*) FROM CLASIFICAREAFECTIUNI WHERE ID = "},
        QuickAddCase{"ClasificareMedicament",
                     [](int& aID) { return AddClasificareMedicament(aID); },
                     {{"ibedDenumire", "Antiparazitare"}},
                     "SELECT COUNT(*) FROM CLASIFICAREMEDICAMENTE WHERE ID = "},
        QuickAddCase{"UnitateMasura",
                     [](int& aID) { return AddUnitateMasura(aID); },
                     {{"ibedUnitate", "doza"}},
                     "SELECT COUNT(*) FROM UNITATIMASURA WHERE UNITATE = 'doza' AND ID = "},
        QuickAddCase{"Furnizor",
                     [](int& aID) { return AddFurnizor(aID); },
                     {{"ibedDenumire", "Vet SRL"}, {"ibmOtherInfo", "Cluj"}},
                     "SELECT COUNT(*) FROM FURNIZORI WHERE OTHER_INFO = 'Cluj' AND ID = "}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs no fixture, since both functions only build text from their arguments.
TEST(ServerRecords, NamesAreCutAndTheCodeIsSentAsTyped) {
  // The name is cut to 20 characters, ending in "Judetu", and the code "cse" to two. The code
  // keeps its lower case here, unlike the one the county dialog stores.
  EXPECT_EQ(JudetServerRecord("G1", "Caras-Severin-Judetul-Lung", "cse"),
            "{\"TABLE_NAME\":\"JUDETE\",\"IDGLOBAL\":\"G1\",\"NUME\":\"Caras-Severin-Judetu\","
            "\"COD\":\"cs\",\"ISDIRTY\":1,\"REC_VERSION\":0}");
  // "Bucuresti" is under the limit and stays whole. The county is named by its IDGLOBAL, not by a
  // local ID.
  EXPECT_EQ(LocalitateServerRecord("G2", "J7", "Bucuresti"),
            "{\"TABLE_NAME\":\"LOCALITATI\",\"IDGLOBAL\":\"G2\",\"JUDET_IDGLOBAL\":\"J7\","
            "\"NUME\":\"Bucuresti\",\"ISDIRTY\":1,\"REC_VERSION\":0}");
}

}  // namespace
}  // namespace bovaris::testing
