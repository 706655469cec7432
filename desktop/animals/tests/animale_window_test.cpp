// The animal register window and its data module: the list filters, the
// details, deletes, the pedigree and its popup, navigation and rights.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "desktop/animals/owners/frm_proprietari.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/register/frm_base_insert.h"
#include "desktop/animals/register/frm_animal_generic.h"
#include "desktop/animals/register/frm_selectie_animal.h"
#include "desktop/animals/register/frm_stergere.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Exercises the register window against a real database: a test inserts rows, opens the window,
// works its combos, buttons and dialogs, then checks the widgets, the messages and the stored
// rows. SetUp makes owner 10 the session's owner and adds owner 11 for rows that must stay out of
// the list. Dialogs are answered by a function given to AnswerDialogs, which has to be set before
// the click that opens them. The windows opened here are deleted before the base fixture takes the
// database down.
class AnimaleWindow : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Owner(11, "Beta", "RO2");
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
  }
  void TearDown() override {
    for (const char* type : {"TfrmAnimale", "TfrmProprietari"})
      if (TfrmMaster* w = WindowFactories().Find(type)) delete w;
    AnimalsFixture::TearDown();
  }
  TfrmAnimale* OpenWindow() {
    std::string error;
    auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
    // A failed open is reported with its reason but still returns null, so callers assert on the
    // pointer before using it.
    EXPECT_NE(w, nullptr) << error;
    return w;
  }
  // Reads the list by walking the window's own query, so the result has the filters and the order
  // the user sees.
  std::vector<int> ListedIDs(TfrmAnimale& w) {
    std::vector<int> out;
    TIB_Query& q = w.Data().qMain;
    const int keep = w.Data().GetID();
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("ID").AsInteger());
    // The walk leaves the query at its end; going back to the remembered animal keeps the helper
    // from changing the current row. For an empty list there is nothing to go back to and the
    // result is ignored.
    w.LocateAnimal(keep);
    return out;
  }
};

TEST_F(AnimaleWindow, CategoryAndStateFiltersAndTheUnchosenCategoryKeepingItsCondition) {
  Animal(1, 10, 1, "0001");
  Animal(2, 10, 2, "0002");
  Animal(3, 10, 4, "0003", ", DATASTERGERE", ", '2024-01-01'");
  Animal(4, 11, 1, "0004");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->lProprietarFilter->text(), "Alfa");
  // Neither combo chosen: all the owner's animals.
  EXPECT_EQ(ListedIDs(*w), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale"));
  struct Case {
    int category, state;
    std::vector<int> ids;
  };
  // The order of the cases matters. Category -1 means nothing chosen and keeps the last condition:
  // after category 4 it still lists only animal 3, but after category 0 it lists all three. State
  // 1 gives the animals without DATASTERGERE, state 2 those with it.
  for (const Case& c : {Case{1, 0, {1}}, Case{0, 1, {1, 2}}, Case{0, 2, {3}}, Case{4, 2, {3}}, Case{-1, 0, {3}},
                        Case{0, 0, {1, 2, 3}}, Case{-1, 0, {1, 2, 3}}}) {
    SCOPED_TRACE(std::to_string(c.category) + "/" + std::to_string(c.state));
    // State is set before category, so in the -1 case after 4/2 the state condition is already
    // gone and only the kept category narrows the list.
    w->cbSelectieStare->setCurrentIndex(c.state);
    w->cbSelectieCategorie->setCurrentIndex(c.category);
    EXPECT_EQ(ListedIDs(*w), c.ids);
  }
  // Escape puts the state combo, then the category combo, back on "Toate".
  w->cbSelectieStare->setCurrentIndex(2);
  w->cbSelectieCategorie->setCurrentIndex(4);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &esc);
  EXPECT_EQ(w->cbSelectieStare->currentIndex(), 0);
  // One key press resets one combo: the category must still be 4 here and goes to 0 only with the
  // second press.
  EXPECT_EQ(w->cbSelectieCategorie->currentIndex(), 4);
  QCoreApplication::sendEvent(w, &esc);
  EXPECT_EQ(w->cbSelectieCategorie->currentIndex(), 0);
}

TEST_F(AnimaleWindow, TheOwnerLabelFollowsTheOwnersWindow) {
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  auto* owners = dynamic_cast<TfrmProprietari*>(WindowFactories().Open("TfrmProprietari"));
  ASSERT_NE(owners, nullptr);
  // The owners window has its own filter, so it is widened first to make sure owner 11 can be
  // located.
  owners->SelectLetter("Toti");
  ASSERT_TRUE(owners->LocateProprietar(11));
  // Lets any queued notification reach the animal window before its label is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(w->lProprietarFilter->text(), "Beta");
}

TEST_F(AnimaleWindow, EmptyListAndSearch) {
  Animal(1, 10, 1, "0001");
  // Animal 1 stays with owner 10, so for owner 11 the list is empty although the table is not.
  Session().Update([](TSessionValues& v) { v.idProprietar = 11; });
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Data().GetID(), -1);
  // The detail queries are opened with no current animal, where GetID gives -1; they must open and
  // be empty rather than fail.
  w->Data().OpenRefreshEvents();
  w->Data().OpenRefreshMiscariHarem();
  w->Data().OpenRefreshTauriAsociati();
  EXPECT_TRUE(w->Data().qEvents.IsEmpty());
  EXPECT_TRUE(w->Data().qMiscariHarem.IsEmpty());
  // This number exists, but under the other owner. The search stays inside the current filter and
  // answers with the hint to widen it.
  w->edSearchMatricol->setText("0001");
  w->btnCautare->click();
  EXPECT_EQ(Texts(TMessageKind::Info),
            (std::vector<std::string>{"Cautarea nu a avut succes in filtrul existent!\r\nVa rugam sa extindeti "
                                      "filtrul si sa incercati din nou."}));
}

TEST_F(AnimaleWindow, DetailsShowParentsByGlobalIdentityAndTheHistory) {
  Animal(1, 10, 1, "0001");
  // The mother's identity 'a1' is that of animal 1, while the father's 'lipsa' matches no row,
  // which gives one resolved and one unresolved parent.
  Animal(2, 10, 1, "0002", ", IDGLOBAL_MAMA, COD_ANIMAL_MAMA, IDGLOBAL_TATA, COD_ANIMAL_TATA",
         ", 'a1', 'RO0001', 'lipsa', 'DE999'");
  Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, SEXPR1, ISMORT2, ISNEVIABIL2, IDGLOBAL) "
       "VALUES (1, 2, 1, '2024-01-01', NULL, 1, 1, 'f1')");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->LocateAnimal(2));
  // A parent that is found shows its code and name; one that is not falls back to the code stored
  // with the animal, here DE999.
  EXPECT_EQ(w->DetailText("FULLMAMA"), "RO0001(N0001)");
  EXPECT_EQ(w->DetailText("FULLTATA"), "DE999");
  w->ToggleRightPanel();
  EXPECT_TRUE(w->IsShowEvents());
  TIB_Query& e = w->Data().qEvents;
  ASSERT_FALSE(e.IsEmpty());
  EXPECT_EQ(e.FieldByName("TYPEOFSTRING").AsString(), "Fatare");
  // Only the second calf has data, so nothing is written for the first, yet the separator before
  // Pr2 stays in the text.
  EXPECT_EQ(e.FieldByName("FULLEVENT").AsString(), ", Pr2: Fatat mort (neviabil)");
  EXPECT_EQ(w->EventColour(0), QColor(0, 255, 255));
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale_istoric"));
}

TEST_F(AnimaleWindow, DeletingAnInactiveAnimalRemovesItsEventsAndInactivatingUsesTheDialog) {
  Animal(1, 10, 1, "0001", ", DATASTERGERE", ", '2024-01-01'");
  Animal(2, 10, 1, "0002");
  Exec("INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL) VALUES (1, 1, 1, '2023-05-01', 'c1')");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->LocateAnimal(1));
  // The same button deletes an inactive animal and inactivates an active one; its caption tells
  // which will happen.
  EXPECT_EQ(w->btnSterge->text(), "Stergere");
  EXPECT_TRUE(w->btnReactivare->isVisibleTo(w));
  w->btnSterge->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 1"), 0);
  // The heat event was the table's only row, so counting the whole table shows that it went with
  // its animal.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI"), 0);
  // An active animal: the inactivation dialog, whose save inactivates it with today.
  ASSERT_TRUE(w->LocateAnimal(2));
  EXPECT_EQ(w->btnSterge->text(), "Inactivare");
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TfrmStergere&>(d);
    SaveWindowPicture(dialog, "frmStergere");
    dialog.SalvareClick();
    return dialog.result();
  });
  w->btnSterge->click();
  // Nothing was typed in the dialog, so the effective date has to be the server's today and the
  // cause has to stay null.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 2 AND DATASTERGERE IS NOT NULL AND "
                     "CAST(DATASTERGERE_EFECTIVA AS DATE) = CURRENT_DATE AND CAUZA_STERGERE IS NULL"),
            1);
  // Inactivation must not move the user to another row: animal 2 is still the current one.
  EXPECT_EQ(w->Data().GetID(), 2);
  // Reactivation.
  w->cbSelectieStare->setCurrentIndex(0);
  ASSERT_TRUE(w->LocateAnimal(2));
  // Reactivating clears DATASTERGERE, the column that decides whether an animal counts as active.
  w->btnReactivare->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 2 AND DATASTERGERE IS NULL"), 1);
}

// The database refuses the inactivation: its error reaches the general error
// handler, the dialog stays open with what was typed, and "Abandon" leaves
// the animal as it was.
TEST_F(AnimaleWindow, AnInactivationTheDatabaseRefusesIsShownAndTheDialogStays) {
  Animal(2, 10, 1, "0002");
  Exec("CREATE EXCEPTION E_TEST_REFUZ 'Inactivare refuzata de baza de date'");
  // The trigger raises only when DATASTERGERE is being filled, so other updates of the animal
  // still pass.
  Exec("CREATE TRIGGER T_TEST_REFUZ FOR ANIMALE ACTIVE BEFORE UPDATE POSITION 20 AS BEGIN "
       "IF (NEW.DATASTERGERE IS NOT NULL) THEN EXCEPTION E_TEST_REFUZ; END");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->LocateAnimal(2));
  bool stayedOpen = false;
  AnswerDialogs([&](QDialog& d) {
    auto& dialog = dynamic_cast<TfrmStergere&>(d);
    // The answer function receives the dialog without its being shown, and the isVisible check
    // below would otherwise be false whatever the save did.
    dialog.show();
    ClickThroughEventLoop(dialog.btnSalvare);
    // Read between the two clicks, since after Abandon it would no longer tell how the failed save
    // left the dialog.
    stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
    ClickThroughEventLoop(dialog.btnAbandon);
    return dialog.result();
  });
  w->btnSterge->click();
  EXPECT_TRUE(stayedOpen);
  const auto errors = Texts(TMessageKind::Error);
  // Exactly one error is expected: the refusal must be neither swallowed nor reported twice.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Inactivare refuzata de baza de date"), std::string::npos) << errors[0];
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 2 AND DATASTERGERE IS NULL"), 1);
}

// With no animal in the list, every command that acts on the current animal
// refuses with the "not selected" warning: no dialog, no row, no report.
TEST_F(AnimaleWindow, CommandsOnTheCurrentAnimalRefuseWhenNoneIsShown) {
  // Stands in for the report starter. It says every report is built, because a disabled button
  // ignores click() and its warning would never come. It records the starts that carry an animal's
  // ID.
  struct TRecordingStarter : IReportStarter {
    bool IsReportBuilt(TReportDispatch, int) const override { return true; }
    void StartReportNew(int) override {}
    void StartReportByID(int, int) override {}
    void StartReportAditionalOptions(int aIndex, int aID, bool) override { started.push_back({aIndex, aID}); }
    void StartRaportDocument(int) override {}
    void StartRaportMultiEvent(int) override {}
    void StartReport(int, const TRaportCustomData&) override {}
    void StartReportWithSettings(int, const TRaportBovarisRecord&) override {}
    std::vector<std::pair<int, int>> started;
  } starter;
  // The starter is a local object, so the previous pointer is kept and put back before the test
  // returns; otherwise the global one would dangle.
  IReportStarter* saved = ReportStarter();
  SetReportStarter(&starter);
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  // No animal was added, so there is no current ID; real keys start at 1.
  ASSERT_LT(w->Data().GetID(), 1);
  int dialogs = 0;
  // Any dialog that opens is counted and handed straight back, so a command that wrongly opens one
  // fails the count below instead of blocking the test.
  AnswerDialogs([&](QDialog& d) {
    ++dialogs;
    return static_cast<int>(d.result());
  });
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"Adauga Greutate", [w] { w->btnGreutate[0]->click(); }},
      {"Informatii Libere: Adauga", [w] { w->btnInfoLibere[0]->click(); }},
      {"Asociere Tauri", [w] { w->btnAsociereTauri->click(); }},
      {"Marcheaza Animal pentru trimitere la Server", [w] { w->actMarcheaza->trigger(); }},
      {"Adauga Animal la lista operatii grupate", [w] { w->actAdaugaLista->trigger(); }},
      {"Fisa Animal Evenimente", [w] { w->btnFisaAnimal->click(); }},
      {"Buletin Monta", [w] { w->btnBuletinMonta->click(); }},
      {"PEDIGREE", [w] { w->btnPedigree->click(); }},
      {"Modifica Detalii Registru", [w] { w->btnModificaDetaliiRegistru->click(); }},
  };
  for (const auto& [name, click] : commands) {
    SCOPED_TRACE(name);
    // Cleared for each command, so the single expected warning belongs to this click and not to an
    // earlier one.
    shell->messages.Clear();
    click();
    EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{"Nu este selectata o inregistrare valida!"});
    EXPECT_TRUE(Texts(TMessageKind::Info).empty());
  }
  SetReportStarter(saved);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(starter.started.empty());
  // Inserting a row without an animal would be the other way to fail, so the tables these commands
  // write to must still be empty.
  for (const char* table : {"CANTARIRI", "INFOLIBERE", "TAURI_ASOCIATI", "LOT_OPERATIONS_ANIMALE"})
    EXPECT_EQ(QueryInt(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

TEST_F(AnimaleWindow, PedigreeWithoutFatherLeavesSevenLabelsEmpty) {
  Animal(3, 10, 1, "0003");
  Animal(4, 10, 1, "0004", ", IDGLOBAL_MAMA", ", 'a3'");
  Animal(5, 10, 1, "0005", ", IDGLOBAL_MAMA", ", 'a4'");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->LocateAnimal(5));
  w->Data().OpenRefreshPedigreeDetails();
  const auto& d = w->Data();
  // A label's tag holds the ID of the animal it shows. From animal 5 the mother is 4 and the
  // mother's mother 3, each found through IDGLOBAL_MAMA.
  EXPECT_EQ(d.PedigreeLabel("lPedigreeM")->tag, 4);
  EXPECT_EQ(d.PedigreeLabel("lPedigreeMM")->tag, 3);
  // The missing father empties his own label, his two parents' and his four grandparents', seven
  // in all, and 0 marks each as having no animal.
  for (const char* name : {"lPedigreeT", "lPedigreeTT", "lPedigreeTM", "lPedigreeTTT", "lPedigreeTTM",
                           "lPedigreeTMT", "lPedigreeTMM"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(d.PedigreeLabel(name)->tag, 0);
    // The widget carries its own copy of the tag, which must agree with the data module's.
    EXPECT_EQ(w->PedigreeWidget(name)->property("Tag").toInt(), 0);
  }
  // With no animal to show, the label falls back to its caption.
  EXPECT_EQ(w->PedigreeWidget("lPedigreeT")->text(), "TATA");
}

TEST_F(AnimaleWindow, PedigreePopupTargets) {
  // 5's mother is 4; 4's mother is 3; no fathers.
  Animal(3, 10, 1, "0003");
  Animal(4, 10, 1, "0004", ", IDGLOBAL_MAMA", ", 'a3'");
  Animal(5, 10, 1, "0005", ", IDGLOBAL_MAMA", ", 'a4'");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->LocateAnimal(5));
  w->Data().OpenRefreshPedigreeDetails();
  struct Case {
    const char* label;
    bool shown;
    int sender, typeOf;
    const char* warning;
  };
  // An empty father's place opens the popup and names the animal that will receive the father: 5
  // for T, 4 for MT, 3 for MMT, with type 4. A place already filled, such as M, gives no popup and
  // no warning. Where the animal in between is unknown, as the father for TM, there is no one to
  // attach a parent to and the warning names the missing one.
  for (const Case& c : {Case{"lPedigreeM", false, 0, 0, ""}, Case{"lPedigreeT", true, 5, 4, ""},
                        Case{"lPedigreeMT", true, 4, 4, ""}, Case{"lPedigreeMM", false, 0, 0, ""},
                        Case{"lPedigreeMMT", true, 3, 4, ""}, Case{"lPedigreeMMM", false, 0, 0, ""},
                        Case{"lPedigreeTM", false, 0, 0, "Nu este completat tata animal"},
                        Case{"lPedigreeMTM", false, 0, 0, "Nu este completat mama->tata animal"},
                        Case{"lPedigreeTTT", false, 0, 0, "Nu este completat tata->tata animal"}}) {
    SCOPED_TRACE(c.label);
    shell->messages.Clear();
    EXPECT_EQ(w->PreparePedigreePopup(c.label), c.shown);
    // Both targets go back to 0 when no popup is shown, so a command cannot act on the animal of
    // an earlier popup.
    EXPECT_EQ(w->fID_SENDER, c.sender);
    EXPECT_EQ(w->fTYPEOF, c.typeOf);
    EXPECT_EQ(Texts(TMessageKind::Warning),
              *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  }
  // The father from the picker: the animal gets it and the pedigree shows it.
  Animal(9, 11, 4, "9999", ", DATASTERGERE", ", '2020-01-01'");
  // The popup has to be prepared before the command below, which takes no argument and relies on
  // the receiving animal and parent type set here.
  ASSERT_TRUE(w->PreparePedigreePopup("lPedigreeT"));
  AnswerDialogs([](QDialog& d) {
    auto& picker = dynamic_cast<TfrmSelectieAnimal&>(d);
    picker.edSearch->setText("9999");
    // Animal 9 is inactive and belongs to another owner, yet the picker has to offer it, since a
    // father need not be in the current owner's herd.
    EXPECT_TRUE(picker.FiltrareClick());
    SaveWindowPicture(picker, "frmSelectieAnimal");
    picker.SelectieClick();
    return picker.result();
  });
  w->CupleazaAnimalExistentClick();
  // Both the identity and the code are stored with the child, so the code can still be shown if
  // the identity finds no row.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 5 AND IDGLOBAL_TATA = 'a9' AND COD_ANIMAL_TATA = 'RO9999'"),
            1);
  EXPECT_EQ(w->PedigreeWidget("lPedigreeT")->property("Tag").toInt(), 9);
  // A generic mother for the mother's father's side.
  ASSERT_TRUE(w->PreparePedigreePopup("lPedigreeMT"));
  AnswerDialogs([](QDialog& d) {
    auto& g = dynamic_cast<TfrmAnimalGeneric&>(d);
    g.edCodAnimal->setText("de4444");
    // Setting the text from code does not count as typing, so the link is marked as modified and
    // told to write the text to the field; without that the save would not see it.
    g.edCodAnimal->DataLink().SetModified(true);
    g.edCodAnimal->DataLink().UpdateData();
    g.edMatricol->setText("4444");
    g.edMatricol->DataLink().SetModified(true);
    g.edMatricol->DataLink().UpdateData();
    g.cbRasa[0]->setCurrentIndex(0);
    SaveWindowPicture(g, "frmAnimalGeneric");
    g.sbtnSaveClick();
    return g.result();
  });
  w->AdaugaAnimalGenericClick();
  // The typed de4444 is stored in capitals, the type comes from the prepared popup and the new
  // animal goes to the generic owner, not to the session's.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE A JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR WHERE "
                     "A.COD_ANIMAL = 'DE4444' AND A.TYPEOF = 4 AND P.IDGLOBAL = 'PROPRIETAR_GENERIC_12345'"),
            1);
  // MT was prepared with animal 4 as receiver, so the generic animal becomes the father of 4 and
  // not of 5, on which the window stands.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 4 AND COD_ANIMAL_TATA = 'DE4444' AND IDGLOBAL_TATA IS NOT NULL"), 1);
}

TEST_F(AnimaleWindow, AParentDoubleClickGoesToTheParentUnderItsOwnOwner) {
  // Both the father and his owner are inactive and outside the current filters, so the jump has to
  // change the owner and the filters to be able to show him.
  Owner(12, "Gama", "RO3", true);
  Animal(7, 12, 4, "7000", ", DATASTERGERE", ", '2022-01-01'");
  Animal(5, 10, 1, "0005", ", IDGLOBAL_TATA, COD_ANIMAL_TATA", ", 'a7', 'RO7000'");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->LocateAnimal(5));
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  // The event goes straight to the label and is handled before sendEvent returns, so the results
  // can be checked at once.
  QCoreApplication::sendEvent(w->lTata, &dbl);
  EXPECT_EQ(Session().IDProprietar(), 12);
  EXPECT_EQ(w->Data().GetID(), 7);
  // The filters are moved to match the father: state 2 for inactive and category 4 for his type.
  EXPECT_EQ(w->cbSelectieStare->currentIndex(), 2);
  EXPECT_EQ(w->cbSelectieCategorie->currentIndex(), 4);
  auto* owners = dynamic_cast<TfrmProprietari*>(WindowFactories().Find("TfrmProprietari"));
  ASSERT_NE(owners, nullptr);
  EXPECT_EQ(owners->RadioIndex(), 2);
  // A parent identity that points to no animal.
  Exec("UPDATE ANIMALE SET IDGLOBAL_MAMA = 'lipsa' WHERE ID = 7");
  // The row was changed by SQL behind the window's back, so it is read again before the mother's
  // label is used.
  w->Refresh();
  QCoreApplication::sendEvent(w->lMama, &dbl);
  EXPECT_EQ(Texts(TMessageKind::Warning), (std::vector<std::string>{"Nu s-a putut identifica acest cod!"}));
}

TEST_F(AnimaleWindow, RightsByRole) {
  Animal(1, 10, 1, "0001");
  struct Case {
    int role;
    bool vendor;
    bool change, remove;
  };
  // Role 1 may change and remove, role 3 may change only, and role 4 may do neither unless the
  // vendor flag is set, which gives it both.
  for (const Case& c : {Case{1, false, true, true}, Case{3, false, true, false}, Case{4, false, false, false},
                        Case{4, true, true, true}}) {
    SCOPED_TRACE(c.role);
    SetRole(c.role, c.vendor);
    TfrmAnimale* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->btnAdauga->isEnabled(), c.change);
    EXPECT_EQ(w->btnModifica->isEnabled(), c.change);
    EXPECT_EQ(w->btnModificaDetaliiRegistru->isEnabled(), c.change);
    EXPECT_EQ(w->actMarcheaza->isEnabled(), c.change);
    EXPECT_EQ(w->btnSterge->isEnabled(), c.remove);
    EXPECT_EQ(w->btnReactivare->isEnabled(), c.remove);
    // Adding to the working list stays open to every role tried here, even the one that may change
    // nothing.
    EXPECT_TRUE(w->actAdaugaLista->isEnabled());
    ASSERT_TRUE(w->LocateAnimal(1));
    w->Data().OpenRefreshPedigreeDetails();
    // Attaching a parent changes the animal, so the popup follows the right to change even when
    // the place is free.
    EXPECT_EQ(w->PreparePedigreePopup("lPedigreeT"), c.change);
    EXPECT_EQ(w->btnEvents[0]->isEnabled(), c.change);
    // Of the three event buttons this one follows the right to remove, the other two the right to
    // change.
    EXPECT_EQ(w->btnEvents[1]->isEnabled(), c.remove);
    EXPECT_EQ(w->btnEvents[2]->isEnabled(), c.change);
    // Reports wait for their parts.
    EXPECT_FALSE(w->btnFisaAnimal->isEnabled());
    EXPECT_FALSE(w->btnPedigree->isEnabled());
    // Deleted so that the next pass opens a new window under its own role rather than finding this
    // one.
    delete w;
  }
}

TEST_F(AnimaleWindow, SendMarkAndWorkingList) {
  Animal(1, 10, 1, "0001");
  // Cleared by hand so that the 1 read later can only come from the mark command.
  Exec("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = 1");
  int notices = 0;
  // Registers in place of the working list's window, to count how often it is told of a change.
  const int reg = WindowRegistry().Register(kControlPanelListaAnimaleType, [&] { ++notices; });
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->actMarcheaza->trigger();
  EXPECT_EQ(Texts(TMessageKind::Info), (std::vector<std::string>{"Animal marcat cu succes!"}));
  EXPECT_EQ(QueryInt("SELECT ISDIRTY FROM ANIMALE WHERE ID = 1"), 1);
  w->actAdaugaLista->trigger();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOT_OPERATIONS_ANIMALE WHERE IDANIMAL = 1"), 1);
  // The notice belongs to the list: both commands have run by now and only one call is expected.
  EXPECT_EQ(notices, 1);
  // The callback refers to a local counter, so it has to be removed before the test returns.
  WindowRegistry().Unregister(reg);
}

TEST_F(AnimaleWindow, AddFromTheWindowLocatesTheNewAnimalWhenTheFilterShowsIt) {
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TfrmBaseInsert&>(d);
    // The dialog starts with the session's owner chosen; saved under it, the new animal passes the
    // window's owner filter.
    EXPECT_EQ(dialog.cbProprietar->currentData().toInt(), 10);
    dialog.edCodAnimal->setText("RO1111");
    dialog.edCodAnimal->DataLink().SetModified(true);
    dialog.edCodAnimal->DataLink().UpdateData();
    dialog.edMatricol->setText("1111");
    dialog.edMatricol->DataLink().SetModified(true);
    dialog.edMatricol->DataLink().UpdateData();
    // These two values are set on the query's fields directly, so unlike the edits above they need
    // no data link to carry them over.
    dialog.qMain.FieldByName("DATANASTERII").SetAsDateTime(EncodeDate(2022, 1, 1));
    dialog.qMain.FieldByName("IDRASA1").SetAsInteger(1015);
    dialog.cbTypeOf->setCurrentIndex(0);
    dialog.SalvareClick();
    return dialog.result();
  });
  w->btnAdauga->click();
  // The list was empty before and both combos stand on all, so the new animal is in the filter and
  // has to become the current row.
  EXPECT_EQ(w->Data().GetCOD_ANIMAL(), "RO1111");
}

}  // namespace
}  // namespace bovaris::testing
