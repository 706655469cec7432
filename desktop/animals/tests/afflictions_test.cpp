// An animal's health record: the affliction, treatment and booster dialogs,
// the tree and buttons of the register's afflictions page, deletes, a booster
// recorded as done and the affliction's print.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <memory>

#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/animals/events/afectiuni_tree.h"
#include "desktop/animals/events/frm_afectiuni_modify.h"
#include "desktop/animals/events/frm_afectiuni_tratamente.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/reports/report_environment.h"
#include "desktop/reports/report_setup.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/db_grid.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

// ---- the tree and the buttons, without a database --------------------------

TEST(AfectiuniTree, NodesByKindWithWhatWasGivenUnderEachDate) {
  // Each row gives an ID, a kind, the affliction's name and a whole day number. Rows 10 and 11
  // share a name and are expected under one top node, while the booster 7 has the same name and
  // must still get a node of its own.
  const std::vector<TAfectiuneNodeRow> rows = {{10, kAfectiune, "Mastita", 45000},
                                               {11, kDataTratament, "Mastita", 45003},
                                               {12, kAfectiune, "Pneumonie", 45010},
                                               {7, kRapel, "Mastita", 45021}};
  // The callbacks replace the database reads, so BuildTree runs on fixed data. tratamente is asked
  // by entry ID and has nothing for 12, which tests a date without children; rapel is asked by
  // booster ID and returns nullopt for an unknown one.
  TAfectiuneTreeSource source;
  source.tratamente = [](int aIDAA) {
    std::vector<TTratamentNodeRow> out;
    if (aIDAA == 10) out = {{100, 10, 0, 5, "1 x Penicilina"}, {101, 10, 3, 0, "Spalatura"}};
    if (aIDAA == 11) out = {{102, 11, 0, 5, "2 x Penicilina"}};
    return out;
  };
  source.rapel = [](int aID) -> std::optional<TTratamentNodeRow> {
    if (aID == 7) return TTratamentNodeRow{7, 0, 0, 5, "1 x Penicilina"};
    return std::nullopt;
  };
  // Plain day numbers keep the expected node texts free of the date format in use.
  source.dateText = [](TDateTime d) { return std::to_string(static_cast<int>(d)); };
  const std::vector<TAfectiuneTreeNode> tree = BuildTree(rows, source);
  // Four rows give three top nodes: Mastita with two dates, Pneumonie, and the booster. This is an
  // ASSERT because the lines below index into the vector, and a shorter one would be read past its
  // end.
  ASSERT_EQ(tree.size(), 3u);
  // Mastita: its own date with two given, then a treatment date with one.
  EXPECT_EQ(tree[0].text, "Mastita");
  ASSERT_EQ(tree[0].children.size(), 2u);
  EXPECT_EQ(tree[0].children[0].text, "45000");
  EXPECT_EQ(tree[0].children[0].info, (TRecordINFO{10, 0, -1, -1, -1, kAfectiune}));
  ASSERT_EQ(tree[0].children[0].children.size(), 2u);
  // A 0 in the source row turns into -1 in the node. {100, 10, 0, 5} has no treatment and medicine
  // 5, so the node ends in 5, -1; {101, 10, 3, 0} has treatment 3 and no medicine, so it ends in
  // -1, 3.
  EXPECT_EQ(tree[0].children[0].children[0].info, (TRecordINFO{10, 100, -1, 5, -1, kTratamentDat}));
  EXPECT_EQ(tree[0].children[0].children[1].info, (TRecordINFO{10, 101, -1, -1, 3, kTratamentDat}));
  EXPECT_EQ(tree[0].children[1].text, "45003");
  EXPECT_EQ(tree[0].children[1].info.aTYPEOF, kDataTratament);
  ASSERT_EQ(tree[0].children[1].children.size(), 1u);
  EXPECT_EQ(tree[0].children[1].children[0].text, "2 x Penicilina");
  EXPECT_EQ(tree[1].text, "Pneumonie");
  EXPECT_TRUE(tree[1].children[0].children.empty());
  // The booster: its date and the planned medicine.
  EXPECT_EQ(tree[2].text, "Mastita (rapel)");
  // A booster puts its ID in the first and third places and has -1 where a given treatment would
  // stand. The date node carries no medicine; its child differs from it in the medicine 5 alone.
  EXPECT_EQ(tree[2].children[0].info, (TRecordINFO{7, -1, 7, -1, -1, kRapel}));
  ASSERT_EQ(tree[2].children[0].children.size(), 1u);
  EXPECT_EQ(tree[2].children[0].children[0].info, (TRecordINFO{7, -1, 7, 5, -1, kRapel}));
}

TEST(AfectiuniTree, ButtonsByNodeAndRole) {
  // One node of each sort the buttons tell apart: an affliction's date, a given medicine, a given
  // treatment and a planned booster. The place that holds a real ID, medicine or treatment,
  // decides the captions.
  const TRecordINFO afectiune{10, 0, -1, -1, -1, kAfectiune};
  const TRecordINFO medicament{10, 100, -1, 5, -1, kTratamentDat};
  const TRecordINFO tratament{10, 101, -1, -1, 3, kTratamentDat};
  const TRecordINFO rapel{7, -1, 7, 5, -1, kRapel};
  // The four flags are the expected enabled states, for the affliction's change and delete and
  // then the treatment's. The captions are expected even where the button is disabled, as in the
  // role 4 row.
  struct Case {
    const char* name;
    TRecordINFO info;
    int role;
    bool vendor;
    bool modA, stergeA, modT, stergeT;
    const char *capModA, *capModT, *capStergeT;
  };
  // Rights shrink as the role number grows: role 2 may change and delete, role 3 may change, role
  // 4 neither. The service login lifts this even for role 4. The last row shows that role 1 gets
  // no button when no node is selected, so both the node and the role count.
  const Case cases[] = {
      {"affliction, role 2", afectiune, 2, false, true, true, false, false, "Modifica Afectiune", "-", "-"},
      {"medicine, role 2", medicament, 2, false, true, true, true, true, "Modifica Afectiune",
       "Modifica Medicament", "Sterge Medicament"},
      {"treatment, role 3", tratament, 3, false, true, false, true, false, "Modifica Afectiune",
       "Modifica Tratament", "Sterge Tratament"},
      {"treatment, role 4", tratament, 4, false, false, false, false, false, "Modifica Afectiune",
       "Modifica Tratament", "Sterge Tratament"},
      {"treatment, service login", tratament, 4, true, true, true, true, true, "Modifica Afectiune",
       "Modifica Tratament", "Sterge Tratament"},
      {"booster, role 1", rapel, 1, false, true, true, false, false, "Modifica Rapel", "-", "-"},
      {"nothing, role 1", TRecordINFO{}, 1, false, false, false, false, false, "Modifica Afectiune", "-",
       "-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TAfectiuniButtons b = AfectiuniButtonsFor(c.info, c.role, c.vendor);
    EXPECT_EQ(b.modificaAfectiune, c.modA);
    EXPECT_EQ(b.stergeAfectiune, c.stergeA);
    EXPECT_EQ(b.modificaTratament, c.modT);
    EXPECT_EQ(b.stergeTratament, c.stergeT);
    EXPECT_EQ(b.captionModificaAfectiune, c.capModA);
    EXPECT_EQ(b.captionModificaTratament, c.capModT);
    EXPECT_EQ(b.captionStergeTratament, c.capStergeT);
  }
  // The table has no column for the affliction's delete caption, so the booster's wording is
  // checked on its own.
  EXPECT_EQ(AfectiuniButtonsFor(rapel, 1, false).captionStergeAfectiune, "Sterge Rapel");
}

TEST(AfectiuniTree, BoosterDatesFollowTheAfflictionsDay) {
  // The 0.4 is a time of day that the result must not carry. The first booster falls one interval
  // after the start, not on it: 1 March plus 21 days is 22 March, then 12 April, then 3 May.
  const TDateTime first = EncodeDate(2024, 3, 1) + 0.4;
  EXPECT_EQ(
      RapelDates(first, 3, 21),
      (std::vector<TDateTime>{EncodeDate(2024, 3, 22), EncodeDate(2024, 4, 12), EncodeDate(2024, 5, 3)}));
}

// ---- the dialogs and the register, on a farm database -----------------------

class Afflictions : public AnimalsFixture {
 protected:
  // Builds one farm for the tests below: owner 10 with animal 100, four afflictions, one treatment
  // and two medicines. The values are picked to be told apart later: the treatment costs 7 and
  // Penicilina 12.5, Penicilina is a solution and Oxitocina is not, and two affliction names begin
  // with the same letters in different case. Changing one of them breaks the expectations that
  // quote it.
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    // The register lists the animals of the session's owner, so the session must name owner 10
    // before a window is opened.
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
    SetRole(1);
    shell->options.byTag[10024] = "1";  // the afflictions page
    shell->options.byTag[10052] = "1";  // medicine stocks for afflictions
    Animal(100, 10, 1, "1000");
    Exec(
        "INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, SIMBOL, RANK, IDGLOBAL) VALUES (1, 'M1', 'Mastită acută', "
        "'MA', "
        "9, 'af1')");
    Exec(
        "INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, SIMBOL, RANK, IDGLOBAL) VALUES (2, 'P1', 'Pneumonie', "
        "'PN', 5, "
        "'af2')");
    Exec(
        "INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, SIMBOL, RANK, IDGLOBAL) VALUES (3, 'X1', 'MASTOIDITA', "
        "'MS', 1, "
        "'af3')");
    Exec(
        "INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, SIMBOL, RANK, IDGLOBAL) VALUES (4, 'D1', 'Diaree', 'DI', "
        "0, "
        "'af4')");
    Exec(
        "INSERT INTO TRATAMENTE (ID, COD, DENUMIRE, SIMBOL, PRETVANZARE, IDGLOBAL) VALUES (1, 'T1', "
        "'Spalatura', "
        "'SP', 7, 't1')");
    Exec("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (900, 'mlx', 'u900')");
    Exec(
        "INSERT INTO MEDICAMENTE (ID, DENUMIRE, COD, SIMBOL, IDUM, PRETVANZARE, ISSOLUTIE, IDGLOBAL) VALUES "
        "(1, "
        "'Penicilina', 'PE', 'PEN', 900, 12.5, 1, 'm1')");
    Exec(
        "INSERT INTO MEDICAMENTE (ID, DENUMIRE, COD, SIMBOL, IDUM, PRETVANZARE, ISSOLUTIE, IDGLOBAL) VALUES "
        "(2, "
        "'Oxitocina', 'OX', 'OXI', 900, 3, 0, 'm2')");
    // Rows made by the dialogs take IDs from 1000 up, clear of the fixed IDs from 500 to 702 that
    // the tests insert by hand.
    Exec("ALTER SEQUENCE ANIMALE_AFECTIUNI_GEN RESTART WITH 1000");
    Exec("ALTER SEQUENCE ANIMALE_AFECTIUNI_TMED_GEN RESTART WITH 1000");
    Exec("ALTER SEQUENCE ANIMALE_AFECTIUNI_TODO_GEN RESTART WITH 1000");
  }
  // The windows go before the base fixture is torn down. A preview or register window left open
  // would otherwise outlive the data it shows, and the next test could find the old register still
  // in the factory.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("bovaris::TfrmNorvaBasePreview")) w->close();
    QApplication::processEvents();
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    AnimalsFixture::TearDown();
  }
  // The register on the animal with the afflictions page shown.
  TfrmAfectiuniTratamente* OpenPage() {
    // Returns null when the window cannot be opened, so callers ASSERT on the result. The helper
    // itself uses EXPECT, because the ASSERT macros need a function that returns void. Tab 1 is
    // the afflictions page, which SetUp switches on with option 10024.
    std::string error;
    auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
    EXPECT_NE(w, nullptr) << error;
    if (!w) return nullptr;
    EXPECT_TRUE(w->LocateAnimal(100));
    EXPECT_TRUE(w->pcAnimaleDetails->isTabVisible(1));
    w->pcAnimaleDetails->setCurrentWidget(w->frmAfectiuniTratamente);
    return w->frmAfectiuniTratamente;
  }
  // An affliction entry of the animal (kind 21 unless a parent is given).
  void Entry(int aID, int aAfectiune, const std::string& aDate, int aTypeOf = 21, int aParent = 0) {
    // aDate is placed in the statement as SQL, not as a value, so callers pass an expression such
    // as CURRENT_DATE, DATE '2024-03-01' or the result of Day. A parent of 0 is stored as NULL.
    // The kinds used by the tests are 21 for an affliction, 22 for a treatment date, 25 for a
    // control and 26 for a booster.
    Exec(
        "INSERT INTO ANIMALE_AFECTIUNI (ID, IDPARENT, IDANIMAL, IDAFECTIUNE, TYPEOF, DATAEVENT, IDGLOBAL) "
        "VALUES (" +
        std::to_string(aID) + ", " + (aParent ? std::to_string(aParent) : "NULL") + ", 100, " +
        std::to_string(aAfectiune) + ", " + std::to_string(aTypeOf) + ", " + aDate + ", 'aa" +
        std::to_string(aID) + "')");
  }
  // Callers pass 0 for whichever of medicine and treatment does not apply, and it is stored as
  // NULL. The mode is filled in for a medicine alone, which matches what the dialog stores. The
  // quantity is fixed at 2.
  void Given(int aID, int aIDAA, int aMedicament, int aTratament) {
    Exec(
        "INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, IDTRATAMENT, IDMEDICAMENT, CANTITATE, "
        "MODADMINISTRARE, PRETVANZARE, IDGLOBAL) VALUES (" +
        std::to_string(aID) + ", " + std::to_string(aIDAA) + ", 100, " +
        (aTratament ? std::to_string(aTratament) : "NULL") + ", " +
        (aMedicament ? std::to_string(aMedicament) : "NULL") + ", 2, " +
        (aMedicament ? "'Intramuscular'" : "NULL") + ", 0, 'tm" + std::to_string(aID) + "')");
  }
  // The defaults, quantity 3 and mode Subcutanat, and the fixed concentration of 10 are looked for
  // again in the test that records a booster as done. Change them there too.
  void Rapel(int aID, int aAfectiune, const std::string& aDate, int aMedicament, int aCantitate = 3,
             const std::string& aMod = "Subcutanat") {
    Exec(
        "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, IDMEDICAMENT, DATAEVENT, CANTITATE, "
        "MODADMINISTRARE, PROCENTSOLUTIE, IDGLOBAL) VALUES (" +
        std::to_string(aID) + ", 100, " + std::to_string(aAfectiune) + ", " + std::to_string(aMedicament) +
        ", " + aDate + ", " + std::to_string(aCantitate) + ", '" + aMod + "', 10, 'td" + std::to_string(aID) +
        "')");
  }
  // Setting the text from code does not count as typing, so the data link is marked as modified
  // and told to write the value into the row. Without these two steps the dialog would save the
  // old date.
  static void TypeDate(TIB_norvaDateEdit* aEdit, TDateTime aDate) {
    aEdit->setText(QString::fromStdString(DisplayDateText(aDate)));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  static void Type(TDBEdit* aEdit, const std::string& aText) {
    aEdit->setText(QString::fromStdString(aText));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  // Qt does not emit activated for setCurrentIndex, so it is emitted by hand to run the code that
  // follows a user's choice. The ASSERT leaves this helper and not the calling test, which goes on
  // with the failure recorded.
  static void Choose(TIB_NorvaLookupCombo* aCombo, const QString& aText) {
    const int index = aCombo->findText(aText);
    ASSERT_GE(index, 0) << aText.toStdString();
    aCombo->setCurrentIndex(index);
    emit aCombo->activated(index);
  }
  // A click and not setChecked, so that handlers of the clicked signal run as they would for a
  // user.
  static void ChooseMedicamente(TfrmAfectiuniTratamentBase& d) { d.rbMedicamente->click(); }
  // Each text ends with a line break, so comparing the whole result with one warning also proves
  // that no second one was shown.
  std::string Warnings() const {
    std::string out;
    for (const std::string& t : Texts(TMessageKind::Warning)) out += t + "\n";
    return out;
  }
  std::string Errors() const {
    std::string out;
    for (const std::string& t : Texts(TMessageKind::Error)) out += t + "\n";
    return out;
  }
};

// Makes the next post of a dialog's row fail once the row is written.
struct FailAfterPost {
  // Simulates a fault between writing the row and finishing the save. The listener throws from
  // inside the data set's own event, so the error reaches the dialog the way a database error
  // would.
  explicit FailAfterPost(TfrmMasterEventModify& aDialog) : d(aDialog) {
    d.qLocal.AddListener([this](TDataEvent e) {
      // DataChanged may also come while the row is still being edited; the browse state marks the
      // moment when the post is through. Disarming before the throw lets the next save of the same
      // dialog succeed.
      if (armed && e == TDataEvent::DataChanged && d.qLocal.State() == dssBrowse) {
        armed = false;
        throw std::runtime_error("disc plin");
      }
    });
  }
  TfrmMasterEventModify& d;
  bool armed = true;
};

// Follows one new affliction all the way: button, dialog, stored row, grid and tree. No date is
// typed, so the row's CURRENT_DATE also proves the dialog's default day.
TEST_F(Afflictions, AnAfflictionAddedFromTheRegisterIsListedInTheGridAndTheTree) {
  TfrmAfectiuniTratamente* page = OpenPage();
  ASSERT_NE(page, nullptr);
  bool shown = false;
  // The callback runs when the page opens its dialog, and its return value is the dialog's answer.
  // The cast to a reference throws if another dialog comes up, and the flag shows afterwards
  // whether one came up at all.
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmAnimalAfectiuniModify&>(dialog);
    shown = true;
    EXPECT_EQ(d.windowTitle(), "Adauga Afectiune Noua");
    // isVisibleTo asks whether the widget would be seen if the dialog were on screen, so the check
    // does not need the dialog to be shown.
    EXPECT_FALSE(d.pTop->isVisibleTo(&d));
    EXPECT_FALSE(d.btnClear->isVisibleTo(&d));
    EXPECT_FALSE(d.pAfectiuneParent->isVisibleTo(&d));
    Choose(d.iblcAfectiune, QStringLiteral("(P1) Pneumonie"));
    EXPECT_EQ(d.lSimbol->text(), "PN");
    EXPECT_TRUE(SaveWindowPicture(d, "frmAnimalAfectiuniModify"));
    d.sbtnSaveClick();
    return d.result();
  });
  page->btnAdaugaAfectiune->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(
      QueryInt(
          "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI WHERE IDANIMAL = 100 AND IDAFECTIUNE = 2 AND TYPEOF = 21 "
          "AND DATAEVENT = CURRENT_DATE AND IDPARENT IS NULL"),
      1)
      << WindowDialogs() << MessagesText();
  EXPECT_EQ(page->ibgMain->Model()->rowCount(), 1);
  // One button switches between both views, and its caption names the view that the next click
  // brings: while the tree is shown it reads Vizualizare Grid.
  page->btnVizualizare->click();
  EXPECT_FALSE(page->tvMain->isHidden());
  EXPECT_EQ(page->btnVizualizare->text(), "Vizualizare Grid");
  ASSERT_EQ(page->tvMain->topLevelItemCount(), 1);
  EXPECT_EQ(page->tvMain->topLevelItem(0)->text(0), "Pneumonie");
  page->btnVizualizare->click();
  EXPECT_FALSE(page->ibgMain->isHidden());
  EXPECT_EQ(page->ibgMain->Model()->rowCount(), 1);
}

// "Adauga Medicament/Tratament" on the register's page gives the selected
// affliction a treatment through its dialog.
TEST_F(Afflictions, ATreatmentAddedFromThePageGoesUnderTheSelectedAffliction) {
  // With a single entry in the table, the page opens with it as the selected row, so the treatment
  // has just one place to go.
  Entry(500, 1, Day(-3));
  TfrmAfectiuniTratamente* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->btnAdaugaTratament->isEnabled());
  std::string opened;
  AnswerDialogs([&](QDialog& dialog) {
    // The name is kept before the cast, so a wrong dialog can still be told by its name.
    opened = dialog.objectName().toStdString();
    auto& d = dynamic_cast<TfrmAnimalAfectiuniTM_Modify&>(dialog);
    Choose(d.iblcTratament, QStringLiteral("(T1) Spalatura"));
    d.sbtnSaveClick();
    return d.result();
  });
  page->btnAdaugaTratament->click();
  EXPECT_EQ(opened, "frmAnimalAfectiuniTM_Modify");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED WHERE IDAA = 500 AND IDTRATAMENT = 1 AND "
                     "IDANIMAL = 100"),
            1)
      << MessagesText() << WindowDialogs();
}

TEST_F(Afflictions, NothingIsAddedWhileNoAnimalIsShown) {
  // An owner with no animals: the register shows none, so there is no animal to add to.
  Owner(11, "Beta", "RO2");
  // Switches the session before the window is opened, since the register reads the owner's animals
  // as it opens. Animal 100 still exists, but belongs to owner 10.
  Session().Update([](TSessionValues& v) {
    v.idProprietar = 11;
    v.proprietar = "Beta";
  });
  std::string error;
  auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
  ASSERT_NE(w, nullptr) << error;
  w->pcAnimaleDetails->setCurrentWidget(w->frmAfectiuniTratamente);
  TfrmAfectiuniTratamente* page = w->frmAfectiuniTratamente;
  int shown = 0;
  // The callback fills in and saves whichever dialog appears. If the check for an animal were
  // lost, rows would be written and the counts at the end would show it, besides the count of
  // dialogs.
  AnswerDialogs([&](QDialog& dialog) {
    ++shown;
    if (auto* d = dynamic_cast<TfrmAnimalAfectiuniModify*>(&dialog)) {
      Choose(d->iblcAfectiune, QStringLiteral("(P1) Pneumonie"));
      d->sbtnSaveClick();
    } else if (auto* d = dynamic_cast<TfrmAATODO_Modify*>(&dialog)) {
      d->sbtnSaveClick();
    }
    return dialog.result();
  });
  for (QPushButton* button : {page->btnAdaugaAfectiune, page->btnAdaugaRapel}) {
    // Cleared for each button, so the comparison below sees one click's warning and not the sum of
    // two.
    shell->messages.Clear();
    button->click();
    EXPECT_EQ(Warnings(), "Selectati un animal!\n") << button->text().toStdString();
  }
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO"), 0);
}

TEST_F(Afflictions, TheAfflictionDialogsDateAndDuplicateRules) {
  // The existing entry that the duplicate cases run into: affliction 1, ten days ago.
  Entry(500, 1, Day(-10));
  struct Case {
    const char* name;
    int kind;
    int parent;
    int afectiune;        // chosen (no parent)
    int day;              // from today
    const char* refusal;  // "" when saved
  };
  // The cases share one database and run in order, and a saved row stays for the later ones. Day 0
  // is the edge for boosters and controls: today is accepted, yesterday refused. Afflictions may
  // not lie in the future. The duplicate rule goes by day, so the same affliction one day later is
  // stored.
  const Case cases[] = {{"same affliction, same day", 21, 0, 1, -10,
                         "Salvare Imposibila!\r\nExista deja o afectiune identica in data selectata!"},
                        {"same affliction, another day", 21, 0, 1, -9, ""},
                        {"affliction tomorrow", 21, 0, 2, 1,
                         "Data introdusa trebuie sa fie mai mica sau egala cu data curenta!"},
                        {"treatment date on the affliction's day", 22, 500, 0, -10,
                         "Exista deja o afectiune identica in data selectata!"},
                        {"treatment date later", 22, 500, 0, -8, ""},
                        {"booster yesterday", 26, 0, 2, -1,
                         "Data introdusa trebuie sa fie mai mare sau egala cu data curenta!"},
                        {"booster today", 26, 0, 2, 0, ""},
                        {"control yesterday", 25, 0, 4, -1,
                         "Data introdusa trebuie sa fie mai mare sau egala cu data curenta!"},
                        {"control today", 25, 0, 4, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    // Earlier cases have added rows, so a refusal is proved against the count just before it and
    // not against a fixed number.
    const int before = QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI");
    TfrmAnimalAfectiuniModify d;
    d.SetTYPEOF(c.kind);
    d.SetIDAnimal(100);
    if (c.parent) d.SetIDPARENT(c.parent);
    d.Setup(dssInsert, -1);
    if (c.parent) {  // the parent's text instead of the choice
      EXPECT_TRUE(d.pAfectiuneParent->isVisibleTo(&d));
      // The label must name the day and affliction of entry 500, which the test reached through
      // the parent's ID alone.
      EXPECT_EQ(d.lParent->text().toStdString(),
                "In " + FormatDate_DDMMYYYY(std::floor(Today()) - 10) + ", Mastită acută");
    } else {
      // Locate moves the query to the affliction by ID. Records count from 1 and combo items from
      // 0, hence the minus 1: record 3 is item 2. A missing ID gives item -1, whose empty text
      // then fails inside Choose.
      Choose(d.iblcAfectiune, d.iblcAfectiune->itemText(d.qGetAfectiuni.Locate("ID", TVariant(c.afectiune), 0)
                                                            ? d.qGetAfectiuni.RecNo() - 1
                                                            : -1));
    }
    TypeDate(d.deDataEvent, std::floor(Today()) + c.day);
    d.sbtnSaveClick();
    const std::string messages = MessagesText();
    if (*c.refusal) {
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_NE(messages.find(c.refusal), std::string::npos) << messages;
      EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI"), before);
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted) << messages << WindowDialogs();
      // For a treatment date the row must also hold affliction 1, which nobody chose here: it is
      // taken over from the parent.
      EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI WHERE TYPEOF = " + std::to_string(c.kind) +
                         " AND DATAEVENT = " + Day(c.day) +
                         (c.parent ? " AND IDPARENT = 500 AND IDAFECTIUNE = 1" : "")),
                1);
    }
  }
}

TEST_F(Afflictions, TheFilterIsABoundParameterComparedWithoutCase) {
  TfrmAnimalAfectiuniModify d;
  d.SetTYPEOF(21);
  d.SetIDAnimal(100);
  d.Setup(dssInsert, -1);
  EXPECT_EQ(d.iblcAfectiune->count(), 4);
  // The spaces around the text are there to be trimmed: the bound value must come out as %mast%.
  d.edFiltrare->setText(QStringLiteral("  mast "));
  d.btnFiltrare->click();
  // The typed text must not appear in the statement, which shows that it travels as a parameter
  // and cannot change the query.
  EXPECT_EQ(d.qGetAfectiuni.SQL().Text().find("mast"), std::string::npos) << d.qGetAfectiuni.SQL().Text();
  EXPECT_EQ(d.qGetAfectiuni.ParamByName("FILTRU").AsString(), "%mast%");
  std::vector<std::string> offered;
  for (int i = 0; i < d.iblcAfectiune->count(); ++i)
    offered.push_back(d.iblcAfectiune->itemText(i).toStdString());
  // The lower-case filter finds both the mixed-case and the upper-case name, and the other two of
  // the four afflictions drop out.
  EXPECT_EQ(offered, (std::vector<std::string>{"(M1) Mastită acută", "(X1) MASTOIDITA"}));
  // A quote in the filter is only text.
  d.edFiltrare->setText(QStringLiteral("x' OR '1'='1"));
  d.btnFiltrare->click();
  // No name contains the quoted text, so the list is empty. Saving must then be refused and not
  // fall back on an affliction chosen from an earlier list.
  EXPECT_EQ(d.iblcAfectiune->count(), 0);
  d.sbtnSaveClick();
  EXPECT_NE(Warnings().find("Nu este selectata o Afectiune valida!"), std::string::npos) << MessagesText();
}

TEST_F(Afflictions, AMedicineWithBoostersPlansThemOnceAndTakesStock) {
  // A fixed day, unlike the relative ones elsewhere, so the planned booster dates can be written
  // out as constants in the query.
  Entry(500, 1, "DATE '2024-03-01'");
  // Runs the dialog once for a new row and once for the same row opened again, and returns the
  // row's ID, which links the second run and the stock query to the first.
  auto run = [&](int aState, int aID) {
    TfrmAnimalAfectiuniTM_Modify d;
    d.SetIDAA(500);
    d.SetIDAnimal(100);
    d.Setup(aState, aID);
    if (aState == dssInsert) {
      // A new row starts on treatments and takes the first one's price. Choosing Penicilina below
      // must replace the 7 with 12.5, or the medicine would be stored at the treatment's price.
      EXPECT_EQ(d.qLocal.FieldByName("PRETVANZARE").AsFloat(), 7);  // the first treatment's price
      ChooseMedicamente(d);
      EXPECT_FALSE(d.cbModAdministrare->isHidden());
      EXPECT_FALSE(d.edCantitate->isHidden());
      Choose(d.iblcTratament, QStringLiteral("(PE) Penicilina"));
      EXPECT_EQ(d.lUM->text(), "mlx");
      EXPECT_FALSE(d.edProcentSolutie->isHidden());  // a solution
      EXPECT_EQ(d.qLocal.FieldByName("PRETVANZARE").AsFloat(), 12.5);
      Type(d.edCantitate, "2");
      d.cbModAdministrare->setCurrentIndex(d.cbModAdministrare->findText(QStringLiteral("Intramuscular")));
    } else {
      // On a stored row neither the item nor its sort can be changed, so the second run changes
      // the quantity from 2 to 3.
      EXPECT_FALSE(d.iblcTratament->isEnabled());
      EXPECT_FALSE(d.rbTratamente->isEnabled());
      EXPECT_EQ(d.iblcTratament->currentText(), "(PE) Penicilina");
      Type(d.edCantitate, "3");
    }
    // Set in both runs on purpose: the second save asks for the same three boosters again, which
    // is what would double them if they were not matched with the planned ones.
    d.ckAdaugaRapel->setChecked(true);
    d.seRepetari->setValue(3);
    d.seInterval->setValue(21);
    if (aState == dssInsert) {
      EXPECT_TRUE(SaveWindowPicture(d, "frmAnimalAfectiuniTM_Modify"));
    }
    d.sbtnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText() << WindowDialogs();
    return d.GetResultID();
  };
  const int id = run(dssInsert, -1);
  ASSERT_GT(id, 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED WHERE ID = " + std::to_string(id) +
                     " AND IDAA = 500 AND IDMEDICAMENT = 1 AND IDTRATAMENT IS NULL AND CANTITATE = 2 AND "
                     "MODADMINISTRARE = 'Intramuscular' AND PRETVANZARE = 12.5"),
            1);
  // Three steps of 21 days from 1 March 2024. The text ends in a condition, so a further AND can
  // be added to it below.
  const std::string planned =
      "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO WHERE IDANIMAL = 100 AND IDAFECTIUNE = 1 AND IDMEDICAMENT "
      "= 1 "
      "AND DATAEVENT IN (DATE '2024-03-22', DATE '2024-04-12', DATE '2024-05-03')";
  EXPECT_EQ(QueryInt(planned), 3);
  // The medicine given is also booked out of stock, in a row tied to it by IDAATM with the same
  // quantity.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM = " + std::to_string(id) +
                     " AND CANTITATE = 2"),
            1);
  // Saved again: the same boosters, updated.
  run(dssEdit, id);
  // Still 3 and not 6, and the next line finds the new quantity in those same three, so the
  // boosters were updated in place.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO"), 3);
  EXPECT_EQ(QueryInt(planned + " AND CANTITATE = 3"), 3);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM = " + std::to_string(id) +
                     " AND CANTITATE = 3"),
            1);
}

TEST_F(Afflictions, ATreatmentStoresNoModeAndTakesNoStock) {
  Entry(500, 1, Day(-3));
  TfrmAnimalAfectiuniTM_Modify d;
  d.SetIDAA(500);
  d.SetIDAnimal(100);
  d.Setup(dssInsert, -1);
  // Mode and quantity belong to medicines, so a dialog that starts on treatments hides both. The
  // stored row must then hold NULL for the mode, and no stock may be booked out.
  EXPECT_TRUE(d.cbModAdministrare->isHidden());
  EXPECT_TRUE(d.edCantitate->isHidden());
  Choose(d.iblcTratament, QStringLiteral("(T1) Spalatura"));
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText() << WindowDialogs();
  EXPECT_EQ(
      QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED WHERE IDTRATAMENT = 1 AND IDMEDICAMENT IS NULL "
               "AND MODADMINISTRARE IS NULL"),
      1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE"), 0);
}

TEST_F(Afflictions, BoosterRepetitionsAndIntervalLimits) {
  Entry(500, 1, Day(-3));
  struct Case {
    int repetari, interval;
    const char* refusal;
  };
  // Both limits are tested on either side: 10 repetitions pass and 11 do not, 366 days pass and
  // 367 do not, and 0 is refused for each. The other value stays within its limits, so one warning
  // is expected at a time.
  const Case cases[] = {{11, 21, "Numarul de repetari rapel nu poate depasi 10!"},
                        {10, 21, ""},
                        {0, 21, "Numarul de repetari rapel trebuie sa fie minim 1!"},
                        {3, 367, "Intervalul de rapel nu poate depasi 366 zile!"},
                        {3, 366, ""},
                        {3, 0, "Intervalul de rapel trebuie sa fie de minim 1 zi!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.repetari) + " x " + std::to_string(c.interval));
    shell->messages.Clear();
    TfrmAnimalAfectiuniTM_Modify d;
    d.SetIDAA(500);
    d.SetIDAnimal(100);
    d.Setup(dssInsert, -1);
    d.ckAdaugaRapel->setChecked(true);
    // setValue clamps to the spin box's own range, so that range must stay wider than the limits
    // checked by Validate. With a maximum of 10, the 11 would become 10 and the refusal could not
    // be seen.
    d.seRepetari->setValue(c.repetari);
    d.seInterval->setValue(c.interval);
    EXPECT_EQ(d.Validate(), !*c.refusal);
    EXPECT_EQ(Warnings(), *c.refusal ? std::string(c.refusal) + "\n" : "");
  }
}

TEST_F(Afflictions, AFailureAfterThePostStoresNothingAndKeepsTheValues) {
  Entry(500, 1, Day(-5));
  // What differs between the three dialogs: how one is made, what is typed, a query that counts
  // what was stored, and a field whose value must survive the failed save. The shared steps,
  // including SetIDAnimal and Setup, are in the loop.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TfrmMasterEventModify>()> make;
    std::function<void(TfrmMasterEventModify&)> type;
    const char* countStored;
    const char* keptField;
    const char* keptValue;
  };
  const std::vector<Case> cases = {
      {"affliction",
       [] {
         auto d = std::make_unique<TfrmAnimalAfectiuniModify>();
         d->SetTYPEOF(21);
         return d;
       },
       [](TfrmMasterEventModify& d) {
         auto& a = static_cast<TfrmAnimalAfectiuniModify&>(d);
         Choose(a.iblcAfectiune, QStringLiteral("(D1) Diaree"));
         // A memo is not covered by the Type helper, so its three steps are repeated here: set the
         // text, mark it modified, write it to the row.
         a.mObservatii->setPlainText(QStringLiteral("febra"));
         a.mObservatii->DataLink().SetModified(true);
         a.mObservatii->DataLink().UpdateData();
       },
       "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI WHERE OTHER_INFO = 'febra' AND IDAFECTIUNE = 4", "OTHER_INFO",
       "febra"},
      {"medicine with boosters",
       [] {
         auto d = std::make_unique<TfrmAnimalAfectiuniTM_Modify>();
         d->SetIDAA(500);
         return d;
       },
       [](TfrmMasterEventModify& d) {
         auto& t = static_cast<TfrmAnimalAfectiuniTM_Modify&>(d);
         ChooseMedicamente(t);
         Choose(t.iblcTratament, QStringLiteral("(OX) Oxitocina"));
         Type(t.edCantitate, "4");
         // Two boosters make the save write to more than one table, so the case shows whether the
         // later writes are undone together with the medicine.
         t.ckAdaugaRapel->setChecked(true);
         t.seRepetari->setValue(2);
         t.seInterval->setValue(30);
       },
       "SELECT (SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED WHERE CANTITATE = 4) + (SELECT COUNT(*) FROM "
       "ANIMALE_AFECTIUNI_TODO) + (SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE) FROM RDB$DATABASE",
       "CANTITATE", "4"},
      {"booster", [] { return std::make_unique<TfrmAATODO_Modify>(); },
       [](TfrmMasterEventModify& d) {
         auto& t = static_cast<TfrmAATODO_Modify&>(d);
         Choose(t.iblcAfectiune, QStringLiteral("(P1) Pneumonie"));
         TypeDate(t.deDataEvent, std::floor(Today()) + 7);
         Choose(t.iblcTratament, QStringLiteral("(T1) Spalatura"));
       },
       "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO WHERE IDAFECTIUNE = 2 AND IDTRATAMENT = 1", "IDANIMAL",
       "100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three failures show the same message, so the list is emptied to keep an earlier case's
    // text from satisfying this one.
    windowDialogs.shown.clear();
    auto d = c.make();
    d->SetIDAnimal(100);
    d->Setup(dssInsert, -1);
    c.type(*d);
    // Attached after the values are typed, so that the save below is what sets it off.
    FailAfterPost fail(*d);
    d->sbtnSaveClick();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_NE(WindowDialogs().find("Datele NU au fost salvate!!!\ndisc plin"), std::string::npos)
        << WindowDialogs();
    // The row had already been posted when the fault came, so a count of 0 proves a rollback and
    // not just a save that stopped early.
    EXPECT_EQ(QueryInt(c.countStored), 0);
    // The dialog must return to the insert state with the typed values, so that the user can try
    // again without entering them anew.
    EXPECT_EQ(d->qLocal.State(), dssInsert);
    EXPECT_EQ(d->qLocal.FieldByName(c.keptField).AsString(), c.keptValue);
    // The second save makes sense only while the dialog still sees unsaved changes. An ASSERT,
    // because the checks below would otherwise fail for a misleading reason.
    ASSERT_TRUE(d->NeedToSave());
    d->sbtnSaveClick();
    EXPECT_EQ(d->result(), QDialog::Accepted) << WindowDialogs() << MessagesText();
    EXPECT_GE(QueryInt(c.countStored), 1);
    if (std::string(c.name) == "medicine with boosters") {
      // The query adds up three tables: one medicine, two boosters and one stock booking make 4. A
      // larger number would mean that the failed attempt left something behind.
      EXPECT_EQ(QueryInt(c.countStored), 1 + 2 + 1);
    }
  }
}

TEST_F(Afflictions, TheTreeOfTheAnimalsRowsAndItsButtonsByRole) {
  // Affliction 500 has a medicine and a treatment on its own day, and a second date, 501, with
  // another medicine. The booster 700 belongs to a different affliction, so two top nodes are
  // expected.
  Entry(500, 1, Day(-10));
  Given(600, 500, 1, 0);
  Given(601, 500, 0, 1);
  Entry(501, 1, Day(-5), 22, 500);
  Given(602, 501, 2, 0);
  Rapel(700, 2, Day(3), 1);
  TfrmAfectiuniTratamente* page = OpenPage();
  ASSERT_NE(page, nullptr);
  const std::vector<TAfectiuneTreeNode> tree = page->ReadTree();
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].text, "Mastită acută");
  ASSERT_EQ(tree[0].children.size(), 2u);
  EXPECT_EQ(tree[0].children[0].text, DateToStr(std::floor(Today()) - 10));
  ASSERT_EQ(tree[0].children[0].children.size(), 2u);
  EXPECT_EQ(tree[0].children[0].children[0].info, (TRecordINFO{500, 600, -1, 1, -1, kTratamentDat}));
  EXPECT_EQ(tree[0].children[0].children[1].info, (TRecordINFO{500, 601, -1, -1, 1, kTratamentDat}));
  // A treatment date carries its own ID, 501, and not that of the affliction it hangs under.
  EXPECT_EQ(tree[0].children[1].info, (TRecordINFO{501, 0, -1, -1, -1, kDataTratament}));
  ASSERT_EQ(tree[0].children[1].children.size(), 1u);
  EXPECT_NE(tree[0].children[1].children[0].text.find("Oxitocina"), std::string::npos);
  EXPECT_EQ(tree[1].text, "Pneumonie (rapel)");
  ASSERT_EQ(tree[1].children.size(), 1u);
  ASSERT_EQ(tree[1].children[0].children.size(), 1u);
  EXPECT_NE(tree[1].children[0].children[0].text.find("Penicilina"), std::string::npos);

  // The tree view: a node per entry, the buttons by node and role.
  page->btnVizualizare->click();
  QTreeWidget* tv = page->tvMain;
  ASSERT_EQ(tv->topLevelItemCount(), 2);
  // The cases keep pointers to the widget's items, so nothing in the loop may refill the tree.
  QTreeWidgetItem* date = tv->topLevelItem(0)->child(0);
  struct Case {
    const char* name;
    QTreeWidgetItem* item;
    int role;
    bool modA, stergeA, modT, stergeT;
    const char* captionT;
  };
  const Case cases[] = {
      {"affliction, role 3", date, 3, true, false, false, false, "-"},
      {"medicine, role 2", date->child(0), 2, true, true, true, true, "Modifica Medicament"},
      {"treatment, role 3", date->child(1), 3, true, false, true, false, "Modifica Tratament"},
      {"treatment, role 4", date->child(1), 4, false, false, false, false, "Modifica Tratament"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRole(c.role);
    tv->setCurrentItem(c.item);
    // Called by hand because a change of role sends no signal, and the last two cases select the
    // same item, for which Qt reports no change of selection.
    page->AfectiuniAfterScrollEvent();
    EXPECT_EQ(page->btnModificaAfectiune->isEnabled(), c.modA);
    EXPECT_EQ(page->btnStergeAfectiune->isEnabled(), c.stergeA);
    EXPECT_EQ(page->btnModificaTratament->isEnabled(), c.modT);
    // The treatment buttons are hidden, not just disabled, when they do not apply, while the
    // caption keeps its wording, as the role 4 case shows.
    EXPECT_EQ(page->btnModificaTratament->isVisibleTo(page), c.modT);
    EXPECT_EQ(page->btnStergeTratament->isVisibleTo(page), c.stergeT);
    EXPECT_EQ(page->btnModificaTratament->text(), c.captionT);
  }
  SetRole(1);
  // No refresh is called here: the selection alone must change the captions.
  tv->setCurrentItem(tv->topLevelItem(1)->child(0));
  EXPECT_EQ(page->btnModificaAfectiune->text(), "Modifica Rapel");
  EXPECT_EQ(page->btnStergeAfectiune->text(), "Sterge Rapel");
  QWidget* window = page->window();
  window->resize(1280, 720);
  EXPECT_TRUE(SaveWindowPicture(*window, "frmAfectiuniTratamente_tree"));
  page->btnVizualizare->click();
  EXPECT_TRUE(SaveWindowPicture(*window, "frmAfectiuniTratamente_grid"));
}

TEST_F(Afflictions, DeletesFollowTheRoleAndRemoveTheEntryWithWhatHangsUnderIt) {
  // Affliction 500 has a medicine of its own and a later treatment date, 501, with a treatment;
  // 510 stands alone. Deleting 500 must take the first four rows and leave the last.
  Entry(500, 1, Day(-10));
  Given(600, 500, 1, 0);
  Entry(501, 1, Day(-5), 22, 500);
  Given(602, 501, 0, 1);
  Entry(510, 2, Day(-2));
  SetRole(3);
  TfrmAfectiuniTratamente* page = OpenPage();
  ASSERT_NE(page, nullptr);
  // Role 3 may add, change and record a booster as done, but not delete. Role 2 then gets the
  // delete button once RefreshInfo has applied the new role.
  EXPECT_TRUE(page->btnAdaugaAfectiune->isEnabled());
  EXPECT_TRUE(page->btnModificaAfectiune->isEnabled());
  EXPECT_FALSE(page->btnStergeAfectiune->isEnabled());
  EXPECT_TRUE(page->btnRapelEfectuat->isEnabled());
  SetRole(2);
  page->RefreshInfo();
  ASSERT_TRUE(page->btnStergeAfectiune->isEnabled());
  // The first row is the affliction 500 with its medicine.
  shell->messages.confirmResult = kMessageResultNo;
  page->btnStergeAfectiune->click();
  // The answer No must leave the three entries as they were.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI"), 3);
  shell->messages.confirmResult = kMessageResultYes;
  page->btnStergeAfectiune->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm).back(),
            "Sunteti sigur ca doriti sa stergeti acesta afectiune asociata animalului?");
  // Left is 510 alone: 501 went with its parent, and the treatments of both went too.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED"), 0);
  EXPECT_EQ(page->ibgMain->Model()->rowCount(), 1);
  // A control date is deleted itself.
  Entry(511, 2, "CURRENT_DATE", 25, 510);
  page->RefreshInfo();
  // These checks make sure which row is current before the delete: record 1 is the affliction 510,
  // record 2 its control date 511. Without them a wrong row could be deleted and the counts would
  // mislead.
  ASSERT_TRUE(page->GetInfoAA_AATM().aTYPEOF == 21);
  TdmAnimale& data = dynamic_cast<TfrmAnimale*>(WindowFactories().Find("TfrmAnimale"))->Data();
  data.qEventsAfectiuniTratamente.SetRecNo(2);
  ASSERT_EQ(page->GetInfoAA_AATM().aTYPEOF, 25);
  page->btnStergeAfectiune->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm).back(),
            "Sunteti sigur ca doriti sa stergeti acesta data de control asociata animalului?");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI WHERE ID = 511"), 0);
  // Deleting a child must not reach up to its parent.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI WHERE ID = 510"), 1);
}

TEST_F(Afflictions, ATreatmentDateGoesUnderTheMainAfflictionAndNeverUnderABooster) {
  Entry(500, 1, Day(-10));
  Entry(501, 1, Day(-5), 22, 500);
  Rapel(700, 2, Day(3), 1);
  TfrmAfectiuniTratamente* page = OpenPage();
  ASSERT_NE(page, nullptr);
  TdmAnimale& data = dynamic_cast<TfrmAnimale*>(WindowFactories().Find("TfrmAnimale"))->Data();
  int parent = -1;
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmAnimalAfectiuniModify&>(dialog);
    parent = d.IDPARENT();
    EXPECT_EQ(d.windowTitle(), "Adauga Data Tratament");
    // Rejected, so that no row is stored and the record numbers in the cases below stay valid.
    return int(QDialog::Rejected);
  });
  struct Case {
    int row;
    int parent;  // -1: refused
  };
  // Row 2 is itself a treatment date, 501, yet the new one must go under 500, so dates do not
  // nest. Row 3 is the booster, which is refused with a warning.
  for (const Case& c : {Case{1, 500}, Case{2, 500}, Case{3, -1}}) {
    SCOPED_TRACE(c.row);
    shell->messages.Clear();
    // Reset before each click, so that -1 afterwards means that no dialog was opened.
    parent = -1;
    data.qEventsAfectiuniTratamente.SetRecNo(c.row);
    page->btnAdaugaDataTratament->click();
    EXPECT_EQ(parent, c.parent);
    EXPECT_EQ(Warnings(), c.parent < 0 ? "Nu este selectata o Afectiune valida!\n" : "");
  }
}

TEST_F(Afflictions, ABoosterDueTodayIsRecordedWholeInOneTransaction) {
  // Three boosters on either side of the rule: 700 is due today, 701 tomorrow, 702 was due
  // yesterday. They differ in affliction, so each can be found in the tree by its name.
  Rapel(700, 2, "CURRENT_DATE", 1);
  Rapel(701, 1, Day(1), 1);
  Rapel(702, 4, Day(-1), 1, 5, "Intravenos");  // the grid's first row
  // An injected failure at the booster's delete, after the affliction and the medicine are written.
  Exec("CREATE EXCEPTION E_TEST_RAPEL 'rapel blocat'");
  // The trigger blocks the delete of 702 alone, so the same database can show both the failed case
  // and the successful one. It fires at the last step, when the earlier rows are already written.
  Exec(
      "CREATE TRIGGER T_TEST_RAPEL FOR ANIMALE_AFECTIUNI_TODO BEFORE DELETE AS BEGIN IF (OLD.ID = 702) THEN "
      "EXCEPTION E_TEST_RAPEL; END");
  TfrmAfectiuniTratamente* page = OpenPage();
  ASSERT_NE(page, nullptr);
  page->btnVizualizare->click();
  QTreeWidget* tv = page->tvMain;
  // Looks the node up by its text on each call, because recording a booster changes the tree and a
  // kept item could be gone. It selects the date under the top node, which is where the booster's
  // ID is.
  auto select = [&](const QString& aTop) {
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
      if (tv->topLevelItem(i)->text(0) == aTop) tv->setCurrentItem(tv->topLevelItem(i)->child(0));
  };
  // Due tomorrow: refused, nothing written.
  select(QStringLiteral("Mastită acută (rapel)"));
  // A refusal by date comes before a write, so the three planned boosters are still there.
  page->btnRapelEfectuat->click();
  EXPECT_NE(Warnings().find("Data rapelului selectat este din viitor!"), std::string::npos) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO"), 3);
  // The failure: nothing of the three steps stays.
  select(QStringLiteral("Diaree (rapel)"));
  page->btnRapelEfectuat->click();
  EXPECT_NE(Errors().find("rapel blocat"), std::string::npos) << MessagesText();
  // With the four counts back at 0, 0, 0 and 3, the affliction, the medicine and the stock booking
  // were undone together with the blocked delete.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO"), 3);
  // Due today: an affliction of today with its medicine (the booster's quantity and mode), the booster gone.
  select(QStringLiteral("Pneumonie (rapel)"));
  page->btnRapelEfectuat->click();
  EXPECT_NE(MessagesText().find("Operatie incheiata cu succes!"), std::string::npos) << MessagesText();
  EXPECT_EQ(
      QueryInt(
          "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI WHERE IDANIMAL = 100 AND IDAFECTIUNE = 2 AND TYPEOF = 21 "
          "AND DATAEVENT = CURRENT_DATE"),
      1);
  // The joined row must repeat the plan made by Rapel: medicine 1, quantity 3, Subcutanat and
  // concentration 10. An affliction stored without these would lose what was given.
  EXPECT_EQ(
      QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED T JOIN ANIMALE_AFECTIUNI A ON A.ID = T.IDAA "
               "WHERE A.IDAFECTIUNE = 2 AND T.IDMEDICAMENT = 1 AND T.CANTITATE = 3 AND T.MODADMINISTRARE = "
               "'Subcutanat' AND T.PROCENTSOLUTIE = 10"),
      1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO WHERE ID = 700"), 0);
  // One booking, from the success just above; the failed attempt left none.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE"), 1);
  // Listed as an affliction now.
  bool listed = false;
  // The former booster must now appear under the plain name, without the (rapel) suffix.
  for (int i = 0; i < tv->topLevelItemCount(); ++i)
    listed = listed || tv->topLevelItem(i)->text(0) == "Pneumonie";
  EXPECT_TRUE(listed);
  // A role that only looks cannot record one.
  SetRole(4);
  page->HideNoRightPages();
  EXPECT_FALSE(page->btnRapelEfectuat->isEnabled());
}

TEST_F(Afflictions, TheBoosterDialogEditsAPlannedBooster) {
  Rapel(700, 2, Day(3), 1);
  TfrmAATODO_Modify d;
  d.SetIDAnimal(100);
  d.Setup(dssEdit, 700);
  // The dialog must show the stored affliction, medicine and mode before a change is made, since
  // the save writes back what it holds.
  EXPECT_EQ(d.iblcAfectiune->currentText(), "(P1) Pneumonie");
  EXPECT_TRUE(d.rbMedicamente->isChecked());
  EXPECT_EQ(d.iblcTratament->currentText(), "(PE) Penicilina");
  EXPECT_EQ(d.cbModAdministrare->currentText(), "Subcutanat");
  EXPECT_TRUE(SaveWindowPicture(d, "frmAATODO_Modify"));
  Choose(d.iblcAfectiune, QStringLiteral("(D1) Diaree"));
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText() << WindowDialogs();
  EXPECT_EQ(QueryInt("SELECT IDAFECTIUNE FROM ANIMALE_AFECTIUNI_TODO WHERE ID = 700"), 4);
  // Only the affliction was changed, so the mode must come through the save untouched.
  EXPECT_EQ(
      QueryInt(
          "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO WHERE ID = 700 AND MODADMINISTRARE = 'Subcutanat'"),
      1);
}

// A treatment, medicine or booster whose item was later deleted from its
// nomenclature is still shown with it and saves unchanged; a new row is not
// offered the deleted item.
TEST_F(Afflictions, ARowWhoseItemWasDeletedFromItsNomenclatureStillSaves) {
  Entry(500, 1, Day(-3));
  Given(600, 500, 1, 0);
  Given(601, 500, 0, 1);
  Rapel(700, 2, Day(3), 1);
  // An item is deleted by setting DATASTERGERE; the row itself stays, so existing references to it
  // still resolve. This is done after the rows are made, as would happen on a farm.
  Exec("UPDATE MEDICAMENTE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = 1");
  Exec("UPDATE TRATAMENTE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = 1");
  struct Case {
    int id;
    const char* shown;
    std::string saved;
  };
  for (const Case& c : {Case{600, "(PE) Penicilina", "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED WHERE ID = 600 "
                                                   "AND IDMEDICAMENT = 1 AND IDTRATAMENT IS NULL"},
                        Case{601, "(T1) Spalatura", "SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED WHERE ID = 601 "
                                                  "AND IDTRATAMENT = 1 AND IDMEDICAMENT IS NULL"}}) {
    SCOPED_TRACE(c.id);
    shell->messages.Clear();
    TfrmAnimalAfectiuniTM_Modify d;
    d.SetIDAA(500);
    d.SetIDAnimal(100);
    d.Setup(dssEdit, c.id);
    EXPECT_EQ(d.iblcTratament->currentText(), c.shown);
    // Saved without a change: the deleted item must neither block the save nor be swapped for
    // another one.
    d.sbtnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText() << WindowDialogs();
    EXPECT_EQ(QueryInt(c.saved), 1);
  }
  {
    TfrmAATODO_Modify d;
    d.SetIDAnimal(100);
    d.Setup(dssEdit, 700);
    EXPECT_EQ(d.iblcTratament->currentText(), "(PE) Penicilina");
    d.sbtnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText() << WindowDialogs();
    EXPECT_EQ(QueryInt("SELECT IDMEDICAMENT FROM ANIMALE_AFECTIUNI_TODO WHERE ID = 700"), 1);
  }
  TfrmAnimalAfectiuniTM_Modify fresh;
  fresh.SetIDAA(500);
  fresh.SetIDAnimal(100);
  fresh.Setup(dssInsert, -1);
  // A new dialog starts on treatments, so the list is switched to medicines first. Penicilina,
  // marked as deleted, must be absent, and Oxitocina proves that the list is filled at all.
  ChooseMedicamente(fresh);
  EXPECT_LT(fresh.iblcTratament->findText(QStringLiteral("(PE) Penicilina")), 0);
  EXPECT_GE(fresh.iblcTratament->findText(QStringLiteral("(OX) Oxitocina")), 0);
}

TEST_F(Afflictions, AnAfflictionWhoseChoiceAloneChangedIsSaved) {
  Entry(500, 1, Day(-3));
  TfrmAnimalAfectiuniModify d;
  d.SetTYPEOF(21);
  d.SetIDAnimal(100);
  d.Setup(dssEdit, 500);
  EXPECT_EQ(d.windowTitle(), "Modifica Afectiune");
  EXPECT_EQ(d.iblcAfectiune->currentText(), "(M1) Mastită acută");
  // Nothing but the combo is touched, so the dialog must count this choice as a change; otherwise
  // the save would skip the row.
  Choose(d.iblcAfectiune, QStringLiteral("(D1) Diaree"));
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText() << WindowDialogs();
  EXPECT_EQ(QueryInt("SELECT IDAFECTIUNE FROM ANIMALE_AFECTIUNI WHERE ID = 500"), 4);
}

TEST_F(Afflictions, ADoubleClickEditsTheTreatmentElseTheAffliction) {
  // Record 1 is affliction 500 with a medicine, which opens the treatment dialog. Record 2 is 510
  // with nothing given, which opens the affliction dialog.
  Entry(500, 1, Day(-10));
  Given(600, 500, 1, 0);
  Entry(510, 2, Day(-2));
  TfrmAfectiuniTratamente* page = OpenPage();
  ASSERT_NE(page, nullptr);
  TdmAnimale& data = dynamic_cast<TfrmAnimale*>(WindowFactories().Find("TfrmAnimale"))->Data();
  std::string opened;
  AnswerDialogs([&](QDialog& dialog) {
    opened = dialog.objectName().toStdString();
    return int(QDialog::Rejected);
  });
  for (const auto& [row, dialog] :
       {std::pair{1, "frmAnimalAfectiuniTM_Modify"}, std::pair{2, "frmAnimalAfectiuniModify"}}) {
    SCOPED_TRACE(row);
    opened.clear();
    data.qEventsAfectiuniTratamente.SetRecNo(row);
    // Records count from 1 and model rows from 0, hence row - 1. The data set is moved first, so
    // both point at the same entry.
    emit page->ibgMain->View()->doubleClicked(page->ibgMain->Model()->index(row - 1, 0));
    EXPECT_EQ(opened, dialog);
  }
}

TEST_F(Afflictions, TheTreatmentAndBoosterDialogsKeepTheirPlacement) {
  Entry(500, 1, Day(-3));
  // Two different, uneven sizes, so that a default size or one dialog taking the other's placement
  // would be noticed.
  const QSize sizes[] = {QSize(611, 433), QSize(577, 401)};
  // The first round resizes both dialogs and closes them with cancel; the second makes new ones
  // and checks their size without calling Setup. The placement must therefore be kept on cancel
  // and restored as the dialog is built.
  for (int round = 0; round < 2; ++round) {
    TfrmAnimalAfectiuniTM_Modify tm;
    TfrmAATODO_Modify todo;
    if (round == 0) {
      tm.resize(sizes[0]);
      todo.resize(sizes[1]);
      tm.SetIDAA(500);
      tm.SetIDAnimal(100);
      tm.Setup(dssInsert, -1);
      tm.sbtnCancelClick();
      todo.SetIDAnimal(100);
      todo.Setup(dssInsert, -1);
      todo.sbtnCancelClick();
    } else {
      EXPECT_EQ(tm.size(), sizes[0]);
      EXPECT_EQ(todo.size(), sizes[1]);
    }
  }
}

class AfflictionsPrint : public Afflictions {
 protected:
  // Adds the report setup on top of the farm data and points the reports at this test's data
  // module, so that a preview reads the same database.
  void SetUp() override {
    Afflictions::SetUp();
    SetupReports();
    ReportEnvironment().data = [this] { return module.get(); };
  }
  // The preview and the register are closed before the report environment is reset, and the base
  // fixture comes last. The same steps run again in the base, where they find nothing left to
  // close.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("bovaris::TfrmNorvaBasePreview")) w->close();
    QApplication::processEvents();
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    TearDownReports();
    ResetReportEnvironment();
    Afflictions::TearDown();
  }
  QWidget* Preview() {
    // Goes by class name and asks for a visible window, so a preview that was closed but not yet
    // deleted does not count.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->inherits("bovaris::TfrmNorvaBasePreview") && t->isVisible()) return t;
    return nullptr;
  }
};

TEST_F(AfflictionsPrint, OnlyAnAfflictionsFirstRowIsPrinted) {
  // Gives three grid records: the affliction with its medicine, the same affliction with its
  // treatment, and the booster.
  Entry(500, 1, Day(-10));
  Given(600, 500, 1, 0);
  Given(601, 500, 0, 1);
  Rapel(700, 2, Day(3), 1);
  TfrmAfectiuniTratamente* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->btnPrinteazaAfectiune->isEnabled());
  TdmAnimale& data = dynamic_cast<TfrmAnimale*>(WindowFactories().Find("TfrmAnimale"))->Data();
  struct Case {
    int row;  // of the grid
    const char* refusal;
  };
  // Rows: the affliction's two (first and second), the booster's one.
  for (const Case& c :
       {Case{1, "Nu este selectata o Afectiune valida!"}, Case{2, "Nu este selectata o Afectiune valida!"}}) {
    SCOPED_TRACE(c.row);
    shell->messages.Clear();
    // The case numbers count from 0 and records from 1, so the cases 1 and 2 select records 2 and
    // 3, the affliction's second row and the booster.
    data.qEventsAfectiuniTratamente.SetRecNo(c.row + 1);
    page->btnPrinteazaAfectiune->click();
    EXPECT_EQ(Warnings(), std::string(c.refusal) + "\n");
    EXPECT_EQ(Preview(), nullptr);
  }
  shell->messages.Clear();
  // Record 1 is the affliction's first row, the one that may be printed: no warning, and a preview
  // on screen.
  data.qEventsAfectiuniTratamente.SetRecNo(1);
  page->btnPrinteazaAfectiune->click();
  EXPECT_EQ(Warnings(), "") << MessagesText();
  ASSERT_NE(Preview(), nullptr);
}

}  // namespace
}  // namespace bovaris::testing
