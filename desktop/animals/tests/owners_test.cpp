// The owners window: letter tabs, filters, the edit dialog's checks, deletes
// and the rights by role.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QtTest/QTest>

#include "desktop/animals/owners/frm_proprietari.h"
#include "desktop/animals/owners/frm_proprietari_modify.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Drives the owners window and its edit dialog against a real database and reads results from the
// window's own query, the recorded messages and the tables. OpenWindow comes first in a test,
// after the owners are inserted; a tab or radio choice then decides which owners are listed, and
// the buttons act on the current one. The starter data adds a generic owner, which explains the
// extra "P" tab and the totals that are one higher than the owners inserted. ListedNames moves the
// window's query to its end, so a row must be located again before acting on it.
class Owners : public AnimalsFixture {
 protected:
  // The owners window as the menu action opens it.
  TfrmProprietari* OpenWindow() {
    std::string error;
    auto* w = dynamic_cast<TfrmProprietari*>(WindowFactories().Open("TfrmProprietari", &error));
    // A fatal ASSERT cannot be used in a function that returns a value, so this only records the
    // failure and each caller asserts the pointer again.
    EXPECT_NE(w, nullptr) << error;
    return w;
  }
  void TearDown() override {
    // The window goes before the base fixture is torn down, because it still holds queries. Find
    // gives null when the test has no window left, and then there is nothing to delete.
    if (TfrmMaster* w = WindowFactories().Find("TfrmProprietari")) delete w;
    AnimalsFixture::TearDown();
  }
  std::vector<std::string> ListedNames(TfrmProprietari& w) {
    std::vector<std::string> out;
    TIB_Query& q = w.Data().qProprietari;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("DENUMIRE").AsString());
    return out;
  }
};

TEST_F(Owners, LetterTabsFollowTheChoiceWithTotiLast) {
  Owner(10, "Alfa", "RO1");
  Owner(11, "beta", "RO2", true);
  Owner(12, "Ceres", "RO3");
  Owner(13, "Cosmin", "RO4", true);
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(SaveWindowPicture(*w, "frmProprietari"));
  struct Case {
    int radio;
    std::vector<std::string> tabs;
  };
  // Choice 1 lists active owners, 0 lists both kinds and 2 only the inactive ones. "beta" gives an
  // upper-case B tab, and Ceres and Cosmin share one C under choice 0. The generic owner is
  // active, so P is missing under choice 2.
  for (const Case& c : {Case{1, {"A", "C", "P", "Toti"}}, Case{0, {"A", "B", "C", "P", "Toti"}},
                        Case{2, {"B", "C", "Toti"}}}) {
    SCOPED_TRACE(c.radio);
    w->rgSelectie[static_cast<std::size_t>(c.radio)]->click();
    EXPECT_EQ(w->TabTexts(), c.tabs);
  }
  // Under "Inactivi" the letter C lists only the inactive owner.
  w->SelectLetter("c");
  EXPECT_EQ(w->GetFilterString(), "C");
  EXPECT_EQ(ListedNames(*w), (std::vector<std::string>{"Cosmin"}));
  EXPECT_TRUE(w->btnStergereTotala->isVisibleTo(w));
  // A letter absent from the tabs falls back to the first tab.
  w->SelectLetter("Z");
  // The inactive owners give the tabs B, C and Toti, so the first tab is B and not A.
  EXPECT_EQ(w->GetFilterString(), "B");
  EXPECT_EQ(ListedNames(*w), (std::vector<std::string>{"beta"}));
  w->SelectProprietarActiv();
  EXPECT_FALSE(w->btnStergereTotala->isVisibleTo(w));
}

TEST_F(Owners, AnOwnerWithoutALocalityIsListed) {
  // The starter's generic owner has no locality.
  Exec("UPDATE PROPRIETARI SET IDLOCALITATE = NULL WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'");
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  // Both the letter tab and "Toti" are tried, since an inner join to the localities in either
  // listing would drop an owner whose IDLOCALITATE is null.
  for (const char* letter : {"P", "Toti"}) {
    SCOPED_TRACE(letter);
    w->SelectLetter(letter);
    EXPECT_EQ(ListedNames(*w), (std::vector<std::string>{"PROPRIETAR GENERIC"}));
  }
}

TEST_F(Owners, FilterMatchesTheTypedTextAnywhereWithoutRegardToCase) {
  Owner(10, "Ferma 50% Sud", "RO1");
  Owner(11, "Ferma 500", "RO2");
  Owner(12, "Ionsudor", "RO3");
  // The quote is doubled because the name ends up inside an SQL literal; the stored name is
  // O'Brien, as the expected lists show.
  Owner(13, "O''Brien", "RO4");
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->SelectLetter("Toti");
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  };
  // Each text probes one rule. The leading space in " sud" counts, so Ionsudor drops out. "50%"
  // and "5_0" are taken literally; as wildcards they would also find "Ferma 500". Quotes stay part
  // of the searched text, and blanks alone mean no filter.
  for (const Case& c : {Case{"sud", {"Ferma 50% Sud", "Ionsudor"}}, Case{" sud", {"Ferma 50% Sud"}},
                        Case{"50%", {"Ferma 50% Sud"}}, Case{"5_0", {}}, Case{"o'b", {"O'Brien"}},
                        Case{"'; DELETE FROM PROPRIETARI; --", {}}, Case{"   ", {"Ferma 50% Sud", "Ferma 500",
                                                                                  "Ionsudor", "O'Brien",
                                                                                  "PROPRIETAR GENERIC"}}}) {
    SCOPED_TRACE(c.typed);
    w->edFilter->setText(QString::fromUtf8(c.typed));
    w->FiltrareClick();
    // "Toti" is chosen again after each filtering, because the tabs are rebuilt from the names
    // found and a letter tab would narrow the list further.
    w->SelectLetter("Toti");
    EXPECT_EQ(ListedNames(*w), c.names);
  }
  // Four inserted owners and the generic one: the typed DELETE was treated as text.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI"), 5);
  // The tabs show only the initial letters of the names that contain the text.
  w->edFilter->setText("sud");
  w->FiltrareClick();
  EXPECT_EQ(w->TabTexts(), (std::vector<std::string>{"F", "I", "Toti"}));
}

// ș and ț typed or stored with a cedilla or a comma below are one letter: one
// tab for the names starting with either, and the filter finds both.
TEST_F(Owners, BothSpellingsOfSAndTAreOneLetter) {
  Owner(10, "Ştefan Ion", "RO1");  // cedilla
  Owner(11, "Ștefănescu", "RO2");  // comma below
  Owner(12, "Stan", "RO3");
  Owner(13, "Ferma Ţuţora", "RO4");  // cedilla
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  // Stan alone stands under S. The other two share one tab, labelled with the comma-below letter
  // although one of them is stored with a cedilla.
  EXPECT_EQ(w->TabTexts(), (std::vector<std::string>{"F", "P", "S", "Ș", "Toti"}));
  w->SelectLetter("Ș");
  EXPECT_EQ(ListedNames(*w), (std::vector<std::string>{"Ştefan Ion", "Ștefănescu"}));
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  };
  // The two spellings are equal in both directions and in either case, but a plain s is a
  // different letter: "stef" finds nothing.
  for (const Case& c :
       {Case{"ştef", {"Ştefan Ion", "Ștefănescu"}}, Case{"ȘTEF", {"Ştefan Ion", "Ștefănescu"}},
        Case{"stef", {}}, Case{"țuț", {"Ferma Ţuţora"}}, Case{"ţuț", {"Ferma Ţuţora"}}}) {
    SCOPED_TRACE(c.typed);
    w->edFilter->setText(QString::fromUtf8(c.typed));
    w->FiltrareClick();
    w->SelectLetter("Toti");
    EXPECT_EQ(ListedNames(*w), c.names);
  }
}

TEST_F(Owners, ScrollingMakesTheOwnerCurrentAndTellsTheAnimalWindow) {
  Owner(10, "Alfa", "RO1");
  Owner(11, "Beta", "RO2");
  int notices = 0;
  // Stands in for the animal window: it registers under the same type and counts how often it is
  // told of a change of owner.
  const int reg = WindowRegistry().Register(kAnimaleOwnerLabelType, [&] { ++notices; });
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->SelectLetter("Toti");
  ASSERT_TRUE(w->LocateProprietar(11));
  EXPECT_EQ(Session().IDProprietar(), 11);
  EXPECT_EQ(Session().Proprietar(), "Beta");
  EXPECT_EQ(w->DetailText("LOCALITATE"), "Dej");
  EXPECT_EQ(w->DetailText("CODEXPLOATATIE"), "RO2");
  // Only the fact of a notice is checked, since opening the window and choosing a tab may also
  // move the current row.
  EXPECT_GT(notices, 0);
  // The callback holds a reference to the local counter, so it must be removed before the test
  // returns.
  WindowRegistry().Unregister(reg);
}

class OwnerDialog : public Owners {
 protected:
  // Fills the dialog as a user does and saves.
  static std::function<int(QDialog&)> Fill(const std::string& aName, const std::string& aCod,
                                           std::function<void(TfrmProprietariModify&)> aMore = {}) {
    // The values are captured by copy, because the returned handler runs later, when the dialog
    // opens and the arguments of this call are gone.
    return [=](QDialog& d) {
      auto& dialog = dynamic_cast<TfrmProprietariModify&>(d);
      dialog.show();
      // A dialog that opens with no locality chosen gets the first one, so that the save can get
      // past this field. An existing choice is kept.
      if (dialog.cbLocalitate->currentIndex() < 0) dialog.cbLocalitate->setCurrentIndex(0);
      dialog.edDenumire->setText(QString::fromStdString(aName));
      dialog.edDenumire->DataLink().SetModified(true);
      dialog.edDenumire->DataLink().UpdateData();
      dialog.edCodExploatatie->setText(QString::fromStdString(aCod));
      dialog.edCodExploatatie->DataLink().SetModified(true);
      dialog.edCodExploatatie->DataLink().UpdateData();
      // Runs after the name and code are in and before the save, so a test can add choices or look
      // at the dialog's panels.
      if (aMore) aMore(dialog);
      SaveWindowPicture(dialog, "frmProprietariModify");
      dialog.sbtnSaveClick();
      // A refused save leaves the dialog open with result Rejected, which is how the callers tell
      // the two outcomes apart.
      return dialog.result();
    };
  }
};

TEST_F(OwnerDialog, ChecksInOrderAndRefusesAHoldingCodeDifferingOnlyInCase) {
  Owner(10, "Alfa", "RO123abc");
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  struct Case {
    const char* name;
    const char* cod;
    TMessageKind kind;
    const char* message;
  };
  // Each case passes the checks before its own: blanks count as no name, then as no code, and only
  // a complete entry reaches the search for duplicates. There "ro123ABC" must collide with the
  // stored "RO123abc".
  for (const Case& c : {Case{"  ", "X1", TMessageKind::Warning, "Introduceti Denumirea!"},
                        Case{"Noua", " ", TMessageKind::Warning, "Introduceti Codul!"},
                        Case{"Noua", "ro123ABC", TMessageKind::Error,
                             "Salvare Imposibila!\r\nAcest Cod de Exploatatie exista deja!"}}) {
    SCOPED_TRACE(c.message);
    shell->messages.Clear();
    // -1 is neither Accepted nor Rejected, so finding Rejected later proves that the dialog was
    // opened.
    int result = -1;
    AnswerDialogs([&](QDialog& d) { return result = Fill(c.name, c.cod)(d); });
    w->AdaugaClick();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(Texts(c.kind), (std::vector<std::string>{c.message}));
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI"), 2);
  // A new code is saved and the list is positioned on the new owner.
  AnswerDialogs(Fill("Noua", "RO999"));
  w->AdaugaClick();
  // Locality 1 is the first entry of the list, which Fill chose because a new owner starts without
  // one.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE CODEXPLOATATIE = 'RO999' AND IDLOCALITATE = 1"), 1);
  EXPECT_EQ(Session().Proprietar(), "Noua");
  // Editing an owner keeps its own code.
  AnswerDialogs(Fill("Alfa Doi", "RO123abc"));
  // The list still stands on the new owner, so owner 10 must be made current before the edit.
  ASSERT_TRUE(w->LocateProprietar(10));
  w->ModificaClick();
  // The code "RO123abc" was saved unchanged: the duplicate check must leave out the row being
  // edited.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID = 10 AND DENUMIRE = 'Alfa Doi'"), 1);
}

TEST_F(OwnerDialog, OneClassificationLevelInUseLeavesLevelsTwoAndThreeEmpty) {
  // With this option at "1" the dialog shows the first classification panel and hides the second,
  // as the checks inside the handler confirm.
  shell->options.byTag[10009] = "1";
  Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (20, 1, 'Zona A', 'c20')");
  Owner(10, "Alfa", "RO1");
  // Levels two and three are filled beforehand, so the nulls read at the end can only come from
  // the save clearing them.
  Exec("UPDATE PROPRIETARI SET IDCLASIFICARE2 = 2, IDCLASIFICARE3 = 3 WHERE ID = 10");
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->SelectLetter("Toti");
  ASSERT_TRUE(w->LocateProprietar(10));
  AnswerDialogs(Fill("Alfa", "RO1", [](TfrmProprietariModify& d) {
    EXPECT_TRUE(d.pClasificare[0]->isVisibleTo(&d));
    EXPECT_FALSE(d.pClasificare[1]->isVisibleTo(&d));
    d.cbClasificare[0]->setCurrentIndex(d.cbClasificare[0]->findText("Zona A"));
    d.ckIsCheckRaport->setChecked(true);
  }));
  w->ModificaClick();
  auto q = Open("SELECT IDCLASIFICARE1, IDCLASIFICARE2, IDCLASIFICARE3, ISCHECKRAPORT FROM PROPRIETARI WHERE ID = 10");
  EXPECT_EQ(q->q.FieldByName("IDCLASIFICARE1").AsInteger(), 20);
  EXPECT_TRUE(q->q.FieldByName("IDCLASIFICARE2").IsNull());
  EXPECT_TRUE(q->q.FieldByName("IDCLASIFICARE3").IsNull());
  EXPECT_EQ(q->q.FieldByName("ISCHECKRAPORT").AsInteger(), 1);
}

TEST_F(OwnerDialog, TypingInTheLookupCombosChoosesTheFirstMatchingName) {
  shell->options.byTag[10009] = "1";
  Exec("INSERT INTO LOCALITATI (ID, IDJUDET, NUME, IDGLOBAL) VALUES (2, 1, 'Gherla', 'l2')");
  Exec("INSERT INTO LOCALITATI (ID, IDJUDET, NUME, IDGLOBAL) VALUES (3, 1, 'Gilau', 'l3')");
  Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (20, 1, 'Zona A', 'c20')");
  Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (21, 1, 'Munte', 'c21')");
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  AnswerDialogs(Fill("Nou", "RO9", [](TfrmProprietariModify& d) {
    struct Case {
      QComboBox* combo;
      const char* typed;
      const char* chosen;
    };
    // "gi" and "gh" differ only in the second letter, so the search has to use the whole typed
    // text and not just the last key. Gherla comes last in this combo and is the choice checked
    // after the loop.
    for (const Case& c : {Case{d.cbLocalitate, "gi", "Gilau ( CJ )"}, Case{d.cbLocalitate, "gh", "Gherla ( CJ )"},
                          Case{d.cbClasificare[0], "mun", "Munte"}}) {
      SCOPED_TRACE(c.typed);
      // Escape empties the search text first; without it the second case would continue the first
      // and search for "gigh".
      QTest::keyClick(c.combo, Qt::Key_Escape);  // a new search
      QTest::keyClicks(c.combo, c.typed);
      EXPECT_EQ(c.combo->currentText(), c.chosen);
      EXPECT_EQ(d.lSearchStr->text(), QStringLiteral("Search ...   ") + c.typed);
    }
    // Text matching nothing leaves the choice.
    QTest::keyClick(d.cbLocalitate, Qt::Key_Escape);
    QTest::keyClicks(d.cbLocalitate, "xyz");
    EXPECT_EQ(d.cbLocalitate->currentText(), "Gherla ( CJ )");
  }));
  w->btnAdauga->click();
  auto q = Open("SELECT IDLOCALITATE, IDCLASIFICARE1 FROM PROPRIETARI WHERE CODEXPLOATATIE = 'RO9'");
  ASSERT_FALSE(q->q.IsEmpty());
  // The id of Gherla reached the table, so the typed choice was stored and the fruitless "xyz" did
  // not disturb it.
  EXPECT_EQ(q->q.FieldByName("IDLOCALITATE").AsInteger(), 2);
  EXPECT_EQ(q->q.FieldByName("IDCLASIFICARE1").AsInteger(), 21);
}

TEST_F(Owners, GenericOwnerIsNeverDeletedWhileTotalDeleteRemovesTheOthersWithTheirAnimals) {
  Owner(10, "Alfa", "RO1", true);
  Owner(11, "Beta", "RO2", true);
  Owner(12, "Ceres", "RO3");
  Animal(100, 10, 1, "1000");
  Animal(101, 11, 2, "1001");
  Animal(102, 12, 1, "1002");
  // The generic owner is found by its fixed IDGLOBAL, since its ID comes from the starter data and
  // not from this test.
  const int generic = QueryInt("SELECT ID FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'");
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->SelectLetter("P");
  ASSERT_TRUE(w->LocateProprietar(generic));
  // The generic owner can be inactivated ...
  w->btnSterge->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm),
            (std::vector<std::string>{"Sunteti sigur ca doriti sa inactivati acest record?"}));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE DATASTERGERE IS NOT NULL AND ID = " +
                     std::to_string(generic)),
            1);
  // ... but not deleted.
  w->SelectProprietarInActiv();
  w->SelectLetter("P");
  ASSERT_TRUE(w->LocateProprietar(generic));
  shell->messages.Clear();
  w->btnSterge->click();
  EXPECT_EQ(Texts(TMessageKind::Warning), (std::vector<std::string>{"Acest proprietar nu poate fi sters!"}));
  // Another inactive owner: two confirmations, the second with its animal count.
  w->SelectLetter("B");
  shell->messages.Clear();
  // Answering No must leave owner 11 in place. The answer is put back to Yes right after the
  // click, because the total delete below needs it.
  shell->messages.confirmResult = kMessageResultNo;
  w->btnSterge->click();
  shell->messages.confirmResult = kMessageResultYes;
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID = 11"), 1);
  // "Stergere Totala" over every inactive owner.
  w->SelectLetter("Toti");
  EXPECT_TRUE(SaveWindowPicture(*w, "frmProprietari_inactivi"));
  shell->messages.Clear();
  // One confirmation covers the whole batch. The generic owner is inactive by now too, so its
  // survival comes from its own protection and not from its state. Ceres is active, so her animal
  // 102 also stays.
  w->btnStergereTotala->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm).size(), 1u);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID IN (10, 11)"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID IN (100, 101)"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID = " + std::to_string(generic)), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 102"), 1);
}

TEST_F(Owners, DeleteOfAnInactiveOwnerStatesItsAnimalCount) {
  Owner(10, "Alfa", "RO1", true);
  Animal(100, 10, 1, "1000");
  Animal(101, 10, 1, "1001");
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->SelectProprietarInActiv();
  w->SelectLetter("A");
  w->btnSterge->click();
  const auto confirms = Texts(TMessageKind::Confirm);
  // Asserts the size first, because the next lines index both messages.
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(confirms[0], "Sunteti sigur ca doriti sa stergeti acesta inregistrare?");
  EXPECT_NE(confirms[1].find("Acest proprietar detine 2 animale."), std::string::npos);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID = 10"), 0);
  // The animals must go together with their owner, or rows would be left pointing to an owner that
  // no longer exists.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE IDPROPRIETAR = 10"), 0);
}

TEST_F(Owners, RightsByRole) {
  shell->options.byTag[10053] = "1";
  ModalOpeners().Register(kProprietariDetailsModify, [](TModalOpenArgs&) { return int(QDialog::Rejected); });
  struct Case {
    int role;
    bool vendor;
    bool addChange, remove;
  };
  // Roles 1 and 2 may do everything, role 3 may add and change but not remove, and role 4 may do
  // nothing unless the vendor flag is set, which gives full rights.
  for (const Case& c : {Case{1, false, true, true}, Case{2, false, true, true}, Case{3, false, true, false},
                        Case{4, false, false, false}, Case{4, true, true, true}}) {
    SCOPED_TRACE(c.role);
    SetRole(c.role, c.vendor);
    TfrmProprietari* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->btnAdauga->isEnabled(), c.addChange);
    EXPECT_EQ(w->btnModifica->isEnabled(), c.addChange);
    EXPECT_EQ(w->btnModificaDetalii->isEnabled(), c.addChange);
    EXPECT_EQ(w->btnSterge->isEnabled(), c.remove);
    EXPECT_EQ(w->btnReactivare->isEnabled(), c.remove);
    EXPECT_EQ(w->btnStergereTotala->isEnabled(), c.remove);
    // No report form is built in this program: the button waits for it.
    EXPECT_FALSE(w->btnRaport->isEnabled());
    // Deleted in each round so that the next OpenWindow builds a window under the next role and
    // does not meet this one.
    delete w;
  }
  // Without the billing dialog the button stays disabled.
  ModalOpeners().Unregister(kProprietariDetailsModify);
  // Role 1 has full rights and the option is still on, so only the missing dialog can keep the
  // button disabled.
  SetRole(1);
  TfrmProprietari* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->btnModificaDetalii->isEnabled());
}

}  // namespace
}  // namespace bovaris::testing
