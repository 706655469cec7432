// The female window inside the register: its events, the pregnancy line and
// the event dialogs opened from its buttons.
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>

#include "desktop/animals/events/frm_event_fatare.h"
#include "desktop/animals/events/frm_event_monte.h"
#include "desktop/animals/events/frm_event_small.h"
#include "desktop/animals/events/frm_femele.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Days left are the 283 passed in less the days since the mating: 200 days ago gives today + 83
// and (83), 290 days ago gives today - 7 and (-7), so an overdue calving keeps its negative count.
// With kind 1, an empty confirmation and "N" read the same, and kind 5 gives an empty text.
TEST(FemaleTexts, ThePregnancyLine) {
  // A fixed day number, handed to GestatieText as its last argument, keeps the results independent
  // of the day the test runs.
  const TDateTime today = 46000;
  struct Case {
    int kind;
    const char* confirmare;
    int matingDaysAgo;
    // A std::string, not a literal, because the dates in it are built with DisplayDateText and so
    // follow its format.
    std::string expected;
  };
  for (const Case& c :
       {Case{1, "G", 200, "Animal gestant. DPrevF : " + DisplayDateText(today + 83) + " (83)"},
        Case{1, "G", 290, "Animal gestant. DPrevF : " + DisplayDateText(today - 7) + " (-7)"},
        Case{1, "", 20, "Animal montat dar neconfirmat"}, Case{1, "N", 20, "Animal montat dar neconfirmat"},
        Case{5, "", 3, ""}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(GestatieText(c.kind, c.confirmare, today - c.matingDaysAgo, 283, today), c.expected);
  }
}

// Seeds one owner with two females (100 and 103) and a male (200). The tests open the register
// with OpenOn, take its frmFemele panel and click the real buttons. A dialog opened by a click is
// answered by the callback given earlier to AnswerDialogs, and the outcome is then read from the
// event list, the recorded messages and the database.
class FemeleWindow : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    // The session owner is the owner of the three animals below, so the register opens on the herd
    // they belong to.
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
    Animal(100, 10, 1, "1000");
    Animal(103, 10, 3, "1030");
    Animal(200, 10, 4, "2000");
    // Matings refer to the bull by this TAURI ID, 7, and not by his animal ID, 200. The texts in
    // the list still show his number, 2000, which is reached through IDANIMAL.
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 200, 0, 't7')");
  }
  void TearDown() override {
    // A failed ASSERT leaves a test at once, so the window is deleted here rather than at the end
    // of each test. It goes before the base TearDown, so that it does not outlive what the base
    // takes down. Find gives null when no register is open.
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    AnimalsFixture::TearDown();
  }
  // Reads column 0 from the top row down, so a comparison with a list checks the order of the
  // events as well as their kinds. Each row needs an item in that column, since the pointer is
  // used unchecked.
  static std::vector<std::string> Kinds(QTableWidget* t) {
    std::vector<std::string> out;
    for (int r = 0; r < t->rowCount(); ++r) out.push_back(t->item(r, 0)->text().toStdString());
    return out;
  }
};

TEST_F(FemeleWindow, AHeatAddedFromTheFemaleWindowConfirmsTheMatingAndIsListed) {
  shell->options.byTag[10016] = "283";
  // The mating is 21 days old and has no CONFIRMARE_GESTATIE, so the window starts with "montat
  // dar neconfirmat". The heat saved below is what closes that open question with N.
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (5, 100, 0, 7, " +
       Day(-21) + ", 1, 'm5')");
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  TfrmFemele& f = *w->frmFemele;
  // isVisibleTo asks whether the panel would show if the register did, so the check holds even
  // when the register is not on the screen.
  EXPECT_TRUE(f.isVisibleTo(w));
  EXPECT_EQ(Kinds(f.twEvents), std::vector<std::string>{"Monta"});
  EXPECT_EQ(f.lGestatie->text(), "Animal montat dar neconfirmat");
  EXPECT_EQ(f.lMajor->text(), "Animalul nu are nici un eveniment MAJOR!");
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale_female"));
  // Must be installed before the click, because the click does not return until the dialog has
  // been answered. The cast to a reference throws if the button opens a dialog of another type,
  // and the returned result is what the opener goes on with.
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmEventCalduri&>(dialog);
    d.sbtnSaveClick();
    return d.result();
  });
  f.btnAdaugaCaldura->click();
  EXPECT_EQ(Texts(TMessageKind::Info).size(), 1u);
  EXPECT_NE(MessagesText().find("Confirmat monta anterioara ca N."), std::string::npos) << MessagesText();
  EXPECT_EQ(Kinds(f.twEvents), (std::vector<std::string>{"Caldura", "Monta"}));
  EXPECT_EQ(f.selectedTypeOfEvent, 1);  // the newest-event panel
  // The new heat is left selected after the save, which is why the delete below works without a
  // selectRow.
  EXPECT_EQ(f.GetTypeOfEventSelected(), 5);
  // The selected heat is deleted; nothing is selected after.
  shell->messages.confirmResult = kMessageResultYes;
  f.btnStergeEveniment->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI"), 0);
  EXPECT_EQ(Kinds(f.twEvents), std::vector<std::string>{"Monta"});
  EXPECT_FALSE(f.btnStergeEveniment->isEnabled());
}

// The female window's add buttons as a user uses them: a calving with its
// calf (listed at once by the open register), a weaning, a mating and the
// memo's "Modifica"; each dialog is the one of its button and saves its row.
TEST_F(FemeleWindow, TheAddButtonsSaveTheirEventsAndTheCalfIsListed) {
  shell->options.byTag[10016] = "283";
  // The mating is confirmed with G and lies 285 days back, which gives the calving added below a
  // pregnancy to end.
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, CONFIRMARE_GESTATIE, "
       "IDGLOBAL) VALUES (5, 100, 0, 7, " + Day(-285) + ", 1, 'G', 'm5')");
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  // The category is chosen before anything is added, so the calf is later looked for in the list
  // of the first item. A change of list can move the current animal, hence the LocateAnimal that
  // follows.
  w->cbSelectieCategorie->setCurrentIndex(0);
  ASSERT_TRUE(w->LocateAnimal(100));
  TfrmFemele& f = *w->frmFemele;
  std::vector<std::string> opened;
  // One callback serves four buttons and tells the dialogs apart by type. The specific types are
  // tried first, and what is left, here the weaning, falls to the plain save at the end.
  AnswerDialogs([&](QDialog& dialog) {
    opened.push_back(dialog.objectName().toStdString());
    if (auto* d = dynamic_cast<TfrmEventFatare*>(&dialog)) {
      d->produs[0].rbF->setChecked(true);
      d->produs[0].edMatricol->setText("V77");
      // setText from code changes what the box shows. SetModified marks it as a user's edit, and
      // UpdateData then carries the text into the field, so the order matters and the save would
      // otherwise miss the number.
      d->produs[0].edMatricol->DataLink().SetModified(true);
      d->produs[0].edMatricol->DataLink().UpdateData();
      d->sbtnSaveClick();
      return d->result();
    }
    if (auto* d = dynamic_cast<TfrmEventMonte*>(&dialog)) {
      // The first value of an item's data list is the bull's ID, so the bull is chosen by ID 7 and
      // not by position. If he were not offered, the count of matings with IDTAUR = 7 below would
      // not reach 2.
      for (int i = 0; i < d->iblcTaur->count(); ++i)
        if (d->iblcTaur->itemData(i).toList().value(0).toInt() == 7) d->iblcTaur->setCurrentIndex(i);
      d->sbtnSaveClick();
      return d->result();
    }
    if (auto* d = dynamic_cast<TfrmEventOtherData*>(&dialog)) {
      d->pcTexte->setCurrentIndex(1);
      d->mObservatii->setPlainText(QStringLiteral("Vaca linistita"));
      d->mObservatii->DataLink().SetModified(true);
      d->mObservatii->DataLink().UpdateData();
      d->sbtnSaveClick();
      return d->result();
    }
    auto& d = dynamic_cast<TfrmMasterEventModify&>(dialog);
    d.sbtnSaveClick();
    return d.result();
  });
  f.btnAdaugaFatare->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE IDANIMAL = 100"), 1) << MessagesText() << WindowDialogs();
  // The calf's ID is not known beforehand, so it is found by the number typed in the dialog.
  const int calf = QueryInt("SELECT ID FROM ANIMALE WHERE MATRICOL = 'V77'");
  ASSERT_GT(calf, 0) << MessagesText();
  // Delivers events the save may have posted, so the register has taken up the calf before it is
  // looked for.
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->LocateAnimal(calf)) << "the calf is in the open register";
  // The search for the calf moved the register onto it. Without going back to 100, the next
  // buttons would work on the calf.
  ASSERT_TRUE(w->LocateAnimal(100));
  f.btnAdaugaIntarcare->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INTARCARI WHERE IDANIMAL = 100"), 1) << MessagesText();
  f.btnAdaugaMonta->click();
  // Two are the seeded mating of 285 days ago and the one just added.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDANIMAL = 100 AND IDTAUR = 7"), 2) << MessagesText();
  f.btnModificaMemo->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 100 AND OBSERVATII = 'Vaca linistita'"), 1)
      << MessagesText();
  // The names stand in the order of the clicks, which also shows that each click opened a single
  // dialog.
  EXPECT_EQ(opened, (std::vector<std::string>{"frmEventFatare", "frmEventIntarcare", "frmEventMonte",
                                              "frmEventOtherData"}));
  EXPECT_EQ(Kinds(f.twEvents).front(), "Monta");
}

// With several operators at work a mating names its operator; a delete the
// database refuses for the rows hanging on it says so, for events and stays.
TEST_F(FemeleWindow, OperatorOfAMatingAndRefusedDeletes) {
  // Operator 21 has a COD_AUTORIZARE and 22 has none. The mating below belongs to 21, so with the
  // option on the text ends in "Pop(OP1)".
  Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, COD_AUTORIZARE, IDGLOBAL) VALUES "
       "(21, 'Pop', 'Ion', 'p@x', 'x', 'OP1', 'o21')");
  Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES "
       "(22, 'Ilie', 'Ana', 'i@x', 'x', 'o22')");
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (5, 100, 21, "
       "7, " + Day(-20) + ", 1, 'm5')");
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    shell->options.byTag[10200] = multi ? "1" : "0";
    // The register is opened anew on each pass, so its list is built under the option value just
    // set.
    if (TfrmMaster* old = WindowFactories().Find("TfrmAnimale")) delete old;
    TfrmAnimale* w = OpenOn(100);
    ASSERT_NE(w, nullptr);
    const std::string text = w->frmFemele->twEvents->item(0, 2)->text().toStdString();
    EXPECT_EQ(text, multi ? "Taur:N2000(RO2000), Nr Monta: 1, Conf G: , Operator:Pop(OP1)"
                          : "Taur:N2000(RO2000), Nr Monta: 1, Conf G: ");
  }
  // Rows of another table hang on the mating and on the harem stay.
  shell->options.byTag[10028] = "1";
  Exec("INSERT INTO LOTURI_HAREM (ID, NUME, IDTAUR, IDGLOBAL) VALUES (3, 'Harem 1', 7, 'lh3')");
  Exec("INSERT INTO MISCARI_HAREM (ID, IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, IDGLOBAL, "
       "NUME_LOT_HAREM, IDTAUR) VALUES (4, 100, 3, " + Day(-10) + ", 21, 'mh4', 'Harem 1', 7)");
  // The foreign keys make the database itself refuse the deletes: the one row added here refers to
  // both mating 5 and stay 4.
  Exec("CREATE TABLE TEST_LEGATURI (ID INTEGER NOT NULL PRIMARY KEY, IDMONTA INTEGER REFERENCES MONTE (ID), "
       "IDMISCARE INTEGER REFERENCES MISCARI_HAREM (ID))");
  Exec("INSERT INTO TEST_LEGATURI (ID, IDMONTA, IDMISCARE) VALUES (1, 5, 4)");
  if (TfrmMaster* old = WindowFactories().Find("TfrmAnimale")) delete old;
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  TfrmFemele& f = *w->frmFemele;
  shell->messages.confirmResult = kMessageResultYes;
  // The fixed part of the message. The server's own text follows it and is not compared.
  const std::string head =
      "Operatie imposibila!\r\nInregistrarea are legaturi cu alte inregistrari si nu poate fi stersa!\r\n\r\n"
      "Mesaj original returnat de server:\r\n\r\n";
  // The mating is the event in the first row and has to be selected for its delete button. The
  // stay has its own button and needs no row.
  f.twEvents->selectRow(0);
  shell->messages.Clear();
  f.btnStergeEveniment->click();
  ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u);
  // rfind with start position 0 can match at the very beginning or not at all, so this tests that
  // the message starts with head.
  EXPECT_EQ(Texts(TMessageKind::Error)[0].rfind(head, 0), 0u) << Texts(TMessageKind::Error)[0];
  shell->messages.Clear();
  f.btnStergeHarem->click();
  ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u);
  EXPECT_EQ(Texts(TMessageKind::Error)[0].rfind(head, 0), 0u) << Texts(TMessageKind::Error)[0];
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE ID = 5"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MISCARI_HAREM WHERE ID = 4"), 1);
}

// Heifer 103 has no mating in this test, and the question still comes, with the 150 of the option
// in its text. "No" must stop before the dialog opens, while "Yes" lets it open once.
TEST_F(FemeleWindow, AnAbortionOfAPregnantHeiferAsksFirst) {
  shell->options.byTag[10006] = "150";
  TfrmAnimale* w = OpenOn(103);
  ASSERT_NE(w, nullptr);
  int opened = 0;
  // The dialog is counted and rejected, so no abortion is saved.
  AnswerDialogs([&](QDialog&) {
    ++opened;
    return int(QDialog::Rejected);
  });
  shell->messages.confirmResult = kMessageResultNo;
  w->frmFemele->btnAdaugaAvort->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm),
            std::vector<std::string>{"Adaugarea unui avort valid (cu mai mult de 150 zile de la ultima monta) va "
                                     "transfera aceasta vitea de la Gestatie la Vaci.\r\nSunteti Sigur?"});
  EXPECT_EQ(opened, 0);
  shell->messages.confirmResult = kMessageResultYes;
  w->frmFemele->btnAdaugaAvort->click();
  EXPECT_EQ(opened, 1);
}

TEST_F(FemeleWindow, TheButtonsFollowTheRoleAndTheSelection) {
  Exec("INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL) VALUES (1, 100, 0, " + Day(-2) +
       ", 'c1')");
  struct Case {
    int role;
    bool change, remove;
  };
  // Role 2 may change and delete, role 3 may change but not delete, and role 4 may do neither.
  for (const Case& c : {Case{2, true, true}, Case{3, true, false}, Case{4, false, false}}) {
    SCOPED_TRACE(c.role);
    SetRole(c.role);
    if (TfrmMaster* old = WindowFactories().Find("TfrmAnimale")) delete old;
    TfrmAnimale* w = OpenOn(100);
    ASSERT_NE(w, nullptr);
    TfrmFemele& f = *w->frmFemele;
    // The add and memo buttons depend on the role alone. Those acting on an event need a selected
    // row too, so they are checked before and after selectRow.
    EXPECT_EQ(f.btnAdaugaMonta->isEnabled(), c.change);
    EXPECT_EQ(f.btnModificaMemo->isEnabled(), c.change);
    // Nothing selected after a change of animal.
    EXPECT_FALSE(f.btnModificaEveniment->isEnabled());
    EXPECT_FALSE(f.btnStergeEveniment->isEnabled());
    f.twEvents->selectRow(0);
    EXPECT_EQ(f.btnModificaEveniment->isEnabled(), c.change);
    EXPECT_EQ(f.btnStergeEveniment->isEnabled(), c.remove);
  }
}

TEST_F(FemeleWindow, AMaleHasNoFemaleWindow) {
  TfrmAnimale* w = OpenOn(200);
  ASSERT_NE(w, nullptr);
  // The panel exists for a male as well and is merely hidden, so the pointer can be used without a
  // null check.
  EXPECT_FALSE(w->frmFemele->isVisibleTo(w));
}

}  // namespace
}  // namespace bovaris::testing
