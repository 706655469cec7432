// The lactation window opened from its menu action: what it shows, its
// command guards and rights, the dialogs it opens by class name, control
// deletion with the recompute, order changes and the small chart.
#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QValueAxis>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include "desktop/registers/lactation_groups/dm_lactatie.h"
#include "desktop/registers/lactation_groups/frm_lactatie.h"
#include "desktop/registers/lactation_groups/tests/groups_test_support.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris::testing {
namespace {

// Opens the lactation window through its menu action on a small herd and checks what it shows and
// what its commands do. SetUp chooses the owner in the session before the window opens and seeds
// three cows that differ in their lactations, so the filter buttons and command guards each have a
// case to meet. Dialogs are replaced by registered openers that note their arguments, and messages
// go to the shell's recorder, which also supplies the answer to a confirmation. Tests then compare
// the window's labels, its data module and the tables themselves.
std::string N(int aValue) { return std::to_string(aValue); }

class FrmLactatieTest : public GroupsFixture {
 protected:
  void SetUp() override {
    GroupsFixture::SetUp();
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (1, 'Ion', 'i@x', "
        "'x', "
        "'o1')");
    Exec(
        "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES (101, 'Ferma', 'RO1', "
        "'p101')");
    // The window takes its owner from the session, so this id has to match the owner of the cows
    // inserted below.
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 101;
      v.proprietar = "Ferma";
    });
    // M1 with an open lactation and two controls, M2 with a closed one, M3
    // without any.
    Cow(201, "M1");
    Cow(202, "M2");
    Cow(203, "M3");
    Exec(
        "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, ORDERFIELD, IDGLOBAL) VALUES (1, 201, "
        "2, "
        "'2024-03-01', 1, 'l1')");
    Exec(
        "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, DATASFARSIT, ORDERFIELD, IDGLOBAL) "
        "VALUES "
        "(2, 202, 1, '2023-01-01', '2023-11-01', 2, 'l2')");
    Control(10, "2024-03-11", "20");
    Control(11, "2024-04-10", "30");
    // The totals stored on the lactation come from this procedure, so it has to run after both
    // controls are in; the window's figures are checked against its result.
    Exec("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");
  }
  void TearDown() override {
    // Openers registered by FakeDialogs capture the fixture, so they have to leave the registry
    // before the fixture does.
    for (const char* name : {kEventLactatie, kEventLactatieModify, kControlLactatie, kControlLactatieSingle})
      ModalOpeners().Unregister(name);
    // Removes the milking option set by the single milking test, so that it does not reach the
    // tests that expect two milkings.
    shell->options.byTag.erase(10072);
    GroupsFixture::TearDown();
  }
  // The id also builds the code and the global id: 201 gives RO201 and a201. The owner is fixed at
  // 101, the one set in the session.
  void Cow(int aID, const std::string& aMatricol) {
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (" + N(aID) +
         ", 101, 1, 'RO" + N(aID) + "', '" + aMatricol + "', 'a" + N(aID) + "')");
  }
  // Adds a control to lactation 1 with all its milk in the evening and 0 in the morning, so the
  // day's sum equals aMilk. Its number is built from the id, as in C11 for id 11.
  void Control(int aID, const std::string& aDate, const std::string& aMilk) {
    Exec(
        "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, TIMEEVENIMENT, SEARA, "
        "DIMINEATA, "
        "NRCONTROL, IDGLOBAL) VALUES (" +
        N(aID) + ", 1, 1, '" + aDate + "', '07:00', " + aMilk + ", 0, 'C" + N(aID) + "', 'd" + N(aID) + "')");
  }
  // Registers the lactation and control dialogs as openers that record what
  // they were asked and answer OK.
  void FakeDialogs() {
    // Each opener keeps its own copy of the name, so one log shows which dialog was asked for and
    // in what order. Accepted makes the window go on as after a real save.
    for (const char* name : {kEventLactatie, kEventLactatieModify, kControlLactatie}) {
      ModalOpeners().Register(name, [this, name](TModalOpenArgs& aArgs) {
        asked.push_back(std::string(name) + " id=" + N(aArgs.id) + " arg=" + N(aArgs.argument) +
                        (aArgs.edit ? " edit" : " insert"));
        return int(QDialog::Accepted);
      });
    }
  }
  TfrmLactatie* Open() { return OpenByAction<TfrmLactatie>("actLactatii"); }
  // Clicks the filter button instead of setting it checked, so the window's own reaction runs.
  // With this herd 0 lists all three cows, 1 lists the one with an open lactation and 3 lists
  // none.
  void Select(TfrmLactatie& aWindow, int aSelection) { aWindow.rgButtons->button(aSelection)->click(); }
  // The map is keyed by caption, and at() throws for a caption that does not exist, so a renamed
  // field fails the test instead of reading as empty.
  std::string Value(TfrmLactatie& aWindow, const char* aCaption) {
    return aWindow.values.at(QString::fromUtf8(aCaption))->text().toStdString();
  }

  std::vector<std::string> asked;
};

TEST_F(FrmLactatieTest, ShowsTheOwnersCowsWithTheirLactationAndControls) {
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Lactatii");
  EXPECT_EQ(window->lProprietar->text(), "Ferma");
  // "Cu lactatie de urmarit" by default.
  EXPECT_EQ(window->rgButtons->checkedId(), 1);
  // Of the three cows M1 alone passes the default filter: the lactation of M2 has an end date and
  // M3 has none.
  EXPECT_EQ(window->Module().qMain.RecordCount(), 1);
  EXPECT_EQ(window->lRecCount->text().toStdString(), "[ 1 / 1 ]");
  EXPECT_EQ(Value(*window, "Matricol"), "M1");
  EXPECT_EQ(Value(*window, "Numar lactatie"), "2");
  // The figures agree with 100 for the first control alone, as the deletion test finds, plus 30
  // days at the average of 20 and 30: 25 x 30 = 750, together 850. The days add up likewise, 5 +
  // 30 = 35.
  EXPECT_EQ(Value(*window, "Cantitate lapte"), "850.00");
  EXPECT_EQ(Value(*window, "Zile lactatie"), "35");
  EXPECT_EQ(Value(*window, "Lapte (305)"), "850.00");
  // The newest control first.
  EXPECT_EQ(Value(*window, "Numar Control:"), "C11");
  EXPECT_EQ(Value(*window, "Seara + Dimineata:"), "30.00");
  // The control's partial values under their heading: "Cantitate Lapte:" there is the partial milk.
  auto* heading = window->findChild<QLabel*>("lLactatiePartiala");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text(), "Lactatie partiala raportata la control:");
  // Two rows show the caption "Cantitate Lapte:", so the partial one has a key of its own in the
  // map. The visible text is therefore read from the form's label and not from the key.
  QLabel* partial = window->values.at(QStringLiteral("Cantitate Lapte partiala:"));
  auto* form = qobject_cast<QFormLayout*>(partial->parentWidget()->layout());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(form->labelForField(partial))->text(), "Cantitate Lapte:");
  // getWidgetPosition reports row -1 for a widget that is not in the layout, so the check for at
  // least 0 proves that the heading belongs to this same form.
  int headingRow = -1, partialRow = -1;
  QFormLayout::ItemRole role;
  form->getWidgetPosition(heading, &headingRow, &role);
  form->getWidgetPosition(partial, &partialRow, &role);
  EXPECT_GE(headingRow, 0) << "the heading is in the control's values";
  EXPECT_LT(headingRow, partialRow);
  // The expected text is built from the field itself: a null partial amount must show as 0.00, any
  // other with two decimals.
  EXPECT_EQ(partial->text().toStdString(),
            window->Module().qLactatieDetails.FieldByName("CANTITATELAPTEPARTIAL").IsNull()
                ? "0.00"
                : QString::number(window->Module().qLactatieDetails.FieldByName("CANTITATELAPTEPARTIAL").AsFloat(),
                                  'f', 2)
                      .toStdString());
  // Two milkings: no "Tip" column, no milking labels.
  EXPECT_TRUE(window->gridDetails->ColumnHidden(window->gridDetails->ColumnByFieldName("TMSS")));
  EXPECT_TRUE(window->values.at("Mulsoare:")->isHidden());
  SaveScreenshot(window, "frmLactatie");

  Select(*window, 0);
  EXPECT_EQ(window->Module().qMain.RecordCount(), 3);
  // The closed lactation of M2 is shown.
  window->Module().SearchByField("M2");
  EXPECT_EQ(Value(*window, "Numar lactatie"), "1");
  // Opens the history pane; from here on its query is expected to follow the selected cow.
  window->hgMain->click();
  EXPECT_TRUE(window->IsShowEvents());
  EXPECT_EQ(window->Module().qLactatii.RecordCount(), 1);
  // The history follows the cow; its selected lactation's totals show below it.
  window->Module().SearchByField("M1");
  ASSERT_EQ(window->Module().qLactatii.RecordCount(), 1);
  EXPECT_EQ(window->lIstoricTotal->text().toStdString(), "Lapte 850.00, Proteine 0.00 %, Grasime 0.00 %");
  EXPECT_EQ(window->lIstoricStandard->text().toStdString(), "Lapte 850.00, Proteine 0.00 %, Grasime 0.00 %");
  // Both totals lines are read whole inside the history pane.
  QCoreApplication::processEvents();
  for (QLabel* l : {window->lIstoricTotal, window->lIstoricStandard}) {
    // The first check keeps the label within the right edge of the pane, the second makes sure the
    // label is at least as wide as its text, so neither line is cut off.
    EXPECT_LE(l->geometry().right(), window->pEvents->contentsRect().right());
    EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
  }
  SaveScreenshot(window, "frmLactatie_istoric");
}

TEST_F(FrmLactatieTest, TheCowHeaderShowsBreedBirthWithAgeAndParents) {
  Exec(
      "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, NUME, IDGLOBAL) VALUES (301, "
      "101, 1, "
      "'RO301', 'D1', 'Joiana', 'mama301')");
  Exec(
      "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, NUME, IDGLOBAL) VALUES (302, "
      "101, 4, "
      "'RO302', 'T1', '  ', 'tata302')");
  // Parents are linked by global id, not by ID, so the strings here must equal the ones given to
  // the two rows above.
  Exec(
      "UPDATE ANIMALE SET IDGLOBAL_MAMA = 'mama301', IDGLOBAL_TATA = 'tata302', RASA_DENUMIRE = 'Holstein', "
      "DATANASTERII = '2020-02-01' WHERE ID = 201");
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Module().SearchByField("M1"));
  EXPECT_EQ(Value(*window, "Rasa"), "Holstein");
  // The mother's text is her code followed by her name in brackets.
  EXPECT_EQ(Value(*window, "Mama"), "RO301(Joiana)");
  // A blank name leaves the code alone.
  EXPECT_EQ(Value(*window, "Tata"), "RO302");
  const std::string born = Value(*window, "Data Nasterii");
  // rfind from position 0 tests for a prefix. The age after it grows with the calendar, so no more
  // than the word " ani " is looked for there.
  EXPECT_EQ(born.rfind("01.02.2020 (", 0), 0u) << born;
  EXPECT_NE(born.find(" ani "), std::string::npos) << born;
  EXPECT_EQ(window->Module().qDetaliiBaza.FieldByName("FULLPROPRIETAR").AsString(), "Ferma (RO1)");
  EXPECT_EQ(window->Module().qDetaliiBaza.FieldByName("STRINGANIMALTYPE").AsString(), "Vaca");
  // A cow without parents shows empty parents.
  window->rgButtons->button(0)->click();
  ASSERT_TRUE(window->Module().SearchByField("M2"));
  EXPECT_EQ(Value(*window, "Mama"), "");
  EXPECT_EQ(Value(*window, "Rasa"), "");
}

TEST_F(FrmLactatieTest, CaptionsFollowTheProgramLanguage) {
  SetCurrentLanguage("EN");
  auto* window = Open();
  // The language is changed again as soon as the window is open, so the English captions must have
  // been set while it opened. This stands before the ASSERT so that it runs even if opening
  // failed.
  SetCurrentLanguage("");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->bbtnInsert->text(), "Add");
  EXPECT_EQ(window->btnCautare->text(), "Search");
  // The cow's values keep their data.
  EXPECT_EQ(Value(*window, "Matricol"), "M1");
  SaveScreenshot(window, "frmLactatie_en");
}

TEST_F(FrmLactatieTest, SingleMilkingShowsTheKindColumnAndLabels) {
  // The option is set before the window opens, since the column and the labels are checked
  // straight after opening with nothing reloaded.
  shell->options.byTag[10072] = "2";
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->gridDetails->ColumnHidden(window->gridDetails->ColumnByFieldName("TMSS")));
  EXPECT_FALSE(window->values.at("Mulsoare:")->isHidden());
  EXPECT_FALSE(window->values.at("Cod Proba:")->isHidden());
}

TEST_F(FrmLactatieTest, RightsAndTheDialogsThatAreNotBuiltYet) {
  struct Case {
    int role;
    bool vendor;
    bool dialogs;
    bool change;
    bool remove;
  };
  // The first two rows differ only in the registered dialogs: without them role 1 can delete but
  // not add or edit. Role 3 may change but not delete, role 4 neither, and role 6 gets everything
  // together with the vendor flag.
  for (const Case& c : {Case{1, false, false, false, true}, Case{1, false, true, true, true},
                        Case{3, false, true, true, false}, Case{4, false, true, false, false},
                        Case{6, true, true, true, true}}) {
    SCOPED_TRACE("role " + N(c.role) + (c.dialogs ? " with dialogs" : " without dialogs"));
    SetRole(c.role, c.vendor);
    // Starts each role with an empty registry, so the case without dialogs really has none and
    // FakeDialogs registers afresh.
    for (const char* name : {kEventLactatie, kEventLactatieModify, kControlLactatie})
      ModalOpeners().Unregister(name);
    if (c.dialogs) FakeDialogs();
    auto* window = Open();
    ASSERT_NE(window, nullptr);
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(window->bbtnInsert), static_cast<QAbstractButton*>(window->bbtnEdit),
          static_cast<QAbstractButton*>(window->btnAddControl),
          static_cast<QAbstractButton*>(window->btnEditControl),
          static_cast<QAbstractButton*>(window->btnModificaDetaliu),
          static_cast<QAbstractButton*>(window->bbtnListaControl)})
      EXPECT_EQ(b->isEnabled(), c.change) << b->text().toStdString();
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(window->bbtnDelete),
                               static_cast<QAbstractButton*>(window->btnDeleteControl),
                               static_cast<QAbstractButton*>(window->btnStergeDetaliu)})
      EXPECT_EQ(b->isEnabled(), c.remove) << b->text().toStdString();
    // Renumbering and moving need no dialog, so they follow the role alone: role 1 keeps them even
    // in the case without dialogs.
    EXPECT_EQ(window->actRenumeroteaza->isEnabled(), c.role < 4 || c.vendor);
    EXPECT_EQ(window->actMutaInSus->isEnabled(), c.role < 4 || c.vendor);
    // The reports wait for the report library.
    EXPECT_FALSE(window->btnFisaAnimal->isEnabled());
    EXPECT_FALSE(window->btnLactatiiCurente->isEnabled());
    // A disabled command does nothing when reached another way.
    window->bbtnDelete->isEnabled() ? void() : window->bbtnDeleteClick();
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIE"), 2);
    window->close();
    // Deferred deletions wait for an event loop that this test never returns to between roles, so
    // they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char* name : {kEventLactatie, kEventLactatieModify, kControlLactatie})
      ModalOpeners().Unregister(name);
  }
}

TEST_F(FrmLactatieTest, CommandsCheckTheCowAndOpenTheDialogsOnTheRightRows) {
  FakeDialogs();
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  // M2 and M3 are outside the default filter, and the cases need all three cows in the list.
  Select(*window, 0);
  struct Case {
    const char* matricol;
    void (TfrmLactatie::*click)();
    std::string warning;
    std::string asked;
  };
  // Each case expects either a warning or a dialog. For the lactation dialog id is the lactation
  // and arg the cow, for the control dialog id is the control and arg the lactation, and the
  // control list gets the owner 101 as arg. An insert passes -1 as id.
  const std::vector<Case> cases{
      {"M1", &TfrmLactatie::bbtnInsertClick, kLactatieInUrmarire, ""},
      {"M1", &TfrmLactatie::bbtnEditClick, "", "TfrmEventLactatie id=1 arg=201 edit"},
      {"M1", &TfrmLactatie::btnAddControlClick, "", "TfrmEventLactatieModify id=-1 arg=1 insert"},
      {"M1", &TfrmLactatie::btnEditControlClick, "", "TfrmEventLactatieModify id=11 arg=1 edit"},
      // A closed last lactation: edited, a new one may be opened, controls go to it.
      {"M2", &TfrmLactatie::bbtnInsertClick, "", "TfrmEventLactatie id=-1 arg=202 insert"},
      {"M2", &TfrmLactatie::bbtnEditClick, "", "TfrmEventLactatie id=2 arg=202 edit"},
      {"M2", &TfrmLactatie::btnAddControlClick, "", "TfrmEventLactatieModify id=-1 arg=2 insert"},
      {"M2", &TfrmLactatie::btnEditControlClick, kSelectatiControlValid, ""},
      {"M3", &TfrmLactatie::bbtnEditClick, kLactatieInvalida, ""},
      {"M3", &TfrmLactatie::btnAddControlClick, kSelectatiAnimalCuLactatie, ""},
      {"M3", &TfrmLactatie::bbtnListaControlClick, "", "TfrmControlLactatie id=-1 arg=101 insert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.matricol) + " -> " + (c.asked.empty() ? c.warning : c.asked));
    ASSERT_TRUE(window->Module().SearchByField(c.matricol));
    // Both records are emptied after the search, so what is found below comes from this one
    // command.
    shell->messages.Clear();
    asked.clear();
    (window->*c.click)();
    EXPECT_EQ(LastWarning(), c.warning);
    // A case without a dialog must compare with an empty list; a list holding one empty string
    // would not be equal to it.
    EXPECT_EQ(asked, c.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.asked});
    // The reload keeps the cow.
    EXPECT_EQ(window->Module().qMain.FieldByName("MATRICOL").AsString(), c.matricol);
  }
  // No cow at all.
  Select(*window, 3);
  shell->messages.Clear();
  window->bbtnInsertClick();
  EXPECT_EQ(LastWarning(), kSelectatiUnAnimal);
}

TEST_F(FrmLactatieTest, DeletingAControlRecomputesTheLactation) {
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  // The newest control is the current one, so control 11 is what the button deletes.
  ASSERT_EQ(window->Module().GetIDLactatieDetails(), 11);
  shell->messages.confirmResult = kMessageResultNo;
  window->btnDeleteControl->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS"), 2);
  shell->messages.confirmResult = kMessageResultYes;
  // A recompute that fails takes the delete back with it: nothing is committed before it.
  Exec("CREATE EXCEPTION E_TEST_RECALCUL 'Recalculare refuzata'");
  // The recompute writes its totals to LACTATIE, so a trigger that refuses updates there makes it
  // fail after the control has been deleted in the same transaction.
  Exec("CREATE TRIGGER T_TEST_RECALCUL FOR LACTATIE ACTIVE BEFORE UPDATE POSITION 20 AS BEGIN "
       "EXCEPTION E_TEST_RECALCUL; END");
  window->btnDeleteControl->click();
  // The trigger has to go before the next click, or that delete would be refused as well.
  Exec("DROP TRIGGER T_TEST_RECALCUL");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS"), 2);
  ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u);
  EXPECT_NE(Texts(TMessageKind::Error)[0].find("Recalculare refuzata"), std::string::npos);
  window->btnDeleteControl->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS"), 1);
  // With control 11 gone the recompute leaves 100 from control 10, and the label must show the
  // same figure without reopening the window.
  EXPECT_EQ(QueryInt("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 1"), 100);
  EXPECT_EQ(Value(*window, "Cantitate lapte"), "100.00");
}

TEST_F(FrmLactatieTest, DeletingWithAnEmptyListAsksAndDeletesNothing) {
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  Select(*window, 3);
  ASSERT_EQ(window->Module().GetIDAnimal(), -1);
  shell->messages.Clear();
  window->bbtnDelete->click();
  // The question comes before the check for a current cow, so it is asked even though the id is -1
  // and nothing can be deleted.
  EXPECT_EQ(Texts(TMessageKind::Confirm), std::vector<std::string>{kIntrebareStergere});
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIE"), 2);
  // The lactation of the current cow goes with its controls.
  Select(*window, 1);
  // No answer is set in this test, so the fixture's confirm result must be Yes for this click to
  // remove the lactation.
  window->bbtnDelete->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIE"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS"), 0);
}

TEST_F(FrmLactatieTest, ChangingTheOrderKeepsTheCowAndTheSmallChartFollowsTheMeasure) {
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  Select(*window, 0);
  ASSERT_TRUE(window->Module().SearchByField("M2"));
  window->cbOrderBy->setCurrentIndex(1);
  EXPECT_EQ(window->Module().qMain.FieldByName("MATRICOL").AsString(), "M2");
  // The new order is really applied: M2 is found again by its identity and now stands second in
  // the list.
  EXPECT_EQ(window->Module().qMain.RecNo(), 2);

  ASSERT_TRUE(window->Module().SearchByField("M1"));
  window->ckShowMiniEvolutie->setChecked(true);
  window->cbTypeOfRaport->setCurrentIndex(0);
  const auto points = window->seriesMini->points();
  // The horizontal value is the control's position counted from 0, not its date, and the oldest
  // comes first, the reverse of the details list.
  EXPECT_EQ(std::vector<QPointF>(points.begin(), points.end()), (std::vector<QPointF>{{0, 20}, {1, 30}}));
  EXPECT_FALSE(window->chartMini->isHidden());
  // The controls' positions on the small chart are whole numbers.
  auto* axis = qobject_cast<QValueAxis*>(window->chartMini->chart()->axes(Qt::Horizontal).front());
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->labelFormat(), "%d");
  // Dynamic ticks lie at the anchor plus whole multiples of the interval, here 0, 1 and so on.
  // Ticks at fractions would be mislabelled by the "%d" format.
  EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
  EXPECT_EQ(axis->tickAnchor(), 0);
  EXPECT_EQ(axis->tickInterval(), 1);
  EXPECT_LE(axis->min(), 0);
  EXPECT_GE(axis->max(), 1);
  // At the window's own size, with the chart shown, the selected control's
  // values keep their rows (the box scrolls instead of stacking them).
  QApplication::processEvents();
  auto* form = qobject_cast<QFormLayout*>(window->values.at("Data Control:")->parentWidget()->layout());
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->rowCount(), 24);  // with the partial values' heading across its row
  QWidget* previous = nullptr;
  for (int row = 0; row < form->rowCount(); ++row) {
    QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
    // The heading spans both columns, so its row has no item in the label role and is fetched
    // through the spanning role.
    if (!item) item = form->itemAt(row, QFormLayout::SpanningRole);
    QWidget* label = item->widget();
    // Rows hidden for two milkings take no space and are skipped; previous keeps the last visible
    // label, so neighbours are compared across the gap.
    if (!label->isVisibleTo(window)) continue;
    EXPECT_GE(label->height(), label->sizeHint().height()) << label->objectName().toStdString() << row;
    // QRect's bottom is the last pixel row inside the label, so a label that starts directly below
    // the previous one passes and one that overlaps it by more than a pixel fails.
    if (previous) {
      EXPECT_GE(label->geometry().top(), previous->geometry().bottom()) << row;
    }
    previous = label;
  }
  SaveScreenshot(window, "frmLactatie_evolutie");
  window->ckShowMiniEvolutie->setChecked(false);
}

// In the window area of a 1366x768 screen, the lactation window with its
// small chart shown still fits: the control's 23 values scroll in their box
// instead of stretching the window past the area.
TEST_F(FrmLactatieTest, WithTheSmallChartItFitsTheAreaOfASmallScreen) {
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(1366, 690);
  main.show();
  TMdiWindowHost host(area);
  // The host has to be in place before Open, so that the window becomes a subwindow of this area.
  SetWindowHost(&host);
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  window->Module().SearchByField("M1");
  window->ckShowMiniEvolutie->setChecked(true);
  // Showing the chart can post new layout requests while earlier ones are handled, so several
  // passes are made before the geometry is read.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(area->subWindowList().size(), 1);
  const QRect g = area->subWindowList()[0]->geometry();
  // The subwindow's geometry includes its frame, so title bar and borders must fit into the
  // visible area too.
  EXPECT_TRUE(area->viewport()->rect().contains(g)) << g.width() << "x" << g.height() << " in "
                                                    << area->viewport()->width() << "x" << area->viewport()->height();
  // Guards the size check: without the chart on screen the window could fit for the wrong reason.
  EXPECT_TRUE(window->chartMini->isVisibleTo(window));
  SaveScreenshot(&main, "frmLactatie_evolutie_1366x768");
  window->ckShowMiniEvolutie->setChecked(false);
  area->closeAllSubWindows();
  QCoreApplication::processEvents();
  // The host is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  SetWindowHost(nullptr);
}

}  // namespace
}  // namespace bovaris::testing
