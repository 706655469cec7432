// The register window's commands on the history, weighings and notes, the
// event dialogs opened from them, and the semen exits of a mating.
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QPushButton>
#include <cmath>

#include "desktop/animals/events/event_deletes.h"
#include "desktop/animals/events/event_opener.h"
#include "desktop/animals/events/frm_event_monte.h"
#include "desktop/animals/events/frm_event_small.h"
#include "desktop/animals/events/frm_operator_monta.h"
#include "desktop/animals/events/frm_tauri_asociati.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/widgets/db_grid.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

// Common ground of the tests: owner 10 is the session's owner, animal 100 is the cow and animal
// 200 the bull. The bull has a second identity, row 7 of TAURI, and matings and associated bulls
// refer to that 7, not to 200.
class AnimaleEvents : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
    Animal(100, 10, 1, "1000");
    Animal(200, 10, 4, "2000");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 200, 0, 't7')");
  }
  void TearDown() override {
    // The window stays registered after the test body, so it is looked up and deleted here, before
    // the base fixture is torn down.
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    AnimalsFixture::TearDown();
  }
  // A function that returns a value cannot use ASSERT, so a failed open is recorded and null comes
  // back; callers check for it before they use the window.
  TfrmAnimale* OpenOn(int aID) {
    std::string error;
    auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
    EXPECT_NE(w, nullptr) << error;
    if (w) w->LocateAnimal(aID);
    return w;
  }
  // setText does not count as typing in Qt, so the link is marked as modified by hand and then
  // told to write the text to its field.
  static void Type(TDBEdit* aEdit, const std::string& aText) {
    aEdit->setText(QString::fromStdString(aText));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  static void TypeDate(TIB_norvaDateEdit* aEdit, TDateTime aDate) {
    // The date goes in as display text, the way a user types it, so the editor's own reading of
    // the text is part of the test.
    aEdit->setText(QString::fromStdString(DisplayDateText(aDate)));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  // Inserts a mating of cow 100 with bull 7; a negative day count lies in the past.
  // CONFIRMARE_GESTATIE is not set, and the ID also goes into IDGLOBAL to keep that distinct.
  void Mating(int aID, int aDaysFromToday) {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (" +
         std::to_string(aID) + ", 100, 0, 7, " + Day(aDaysFromToday) + ", 1, 'm" + std::to_string(aID) + "')");
  }
  // Leaves qEvents on the event found, which is the row the history buttons then work on. The list
  // is read again first, so after a delete a false result reflects the database and not old rows.
  // Only IDEVENT is compared, so a test must not give the same ID to two kinds of event of one
  // animal.
  bool LocateEvent(TfrmAnimale& w, int aIDEvent) {
    w.Data().OpenRefreshEvents();
    TIB_Query& q = w.Data().qEvents;
    for (q.First(); !q.Eof(); q.Next())
      if (q.FieldByName("IDEVENT").AsInteger() == aIDEvent) return true;
    return false;
  }
};

TEST_F(AnimaleEvents, AWeighingAddedFromTheWindowIsListed) {
  // An earlier weighing: the new one's gain is counted from it.
  Exec("INSERT INTO CANTARIRI (ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE, IDGLOBAL) VALUES (0, 100, 0, " +
       Day(-10) + ", 400, 'c1')");
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  // The answer is set before the click, because the dialog opens and closes inside it. The cast to
  // a reference throws when another kind of dialog appears, so a wrong window cannot pass
  // unnoticed.
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmEventGreutate&>(dialog);
    EXPECT_EQ(d.windowTitle(), "Adaugare");
    Type(d.edGreutate, "410");
    EXPECT_TRUE(SaveWindowPicture(d, "events_weighing_new"));
    d.sbtnSaveClick();
    return d.result();
  });
  w->btnGreutate[0]->click();
  EXPECT_EQ(QueryInt("SELECT GREUTATE FROM CANTARIRI WHERE IDANIMAL = 100 AND DATA_CANTARIRII = CURRENT_DATE"), 410)
      << MessagesText() << WindowDialogs();
  EXPECT_EQ(w->Data().qGreutati.FieldByName("GREUTATE").AsInteger(), 410);
  // The save recomputed the weighings: 10 kg in 10 days.
  EXPECT_EQ(QueryInt("SELECT DAYSELAPSED FROM CANTARIRI WHERE IDANIMAL = 100 AND DATA_CANTARIRII = CURRENT_DATE"), 10);
  // SPOR is compared as a whole number of hundredths to avoid comparing fractions: (410 - 400) /
  // 10 days = 1.00, so 100.
  EXPECT_EQ(QueryInt("SELECT CAST(SPOR * 100 AS INTEGER) FROM CANTARIRI WHERE IDANIMAL = 100 AND "
                     "DATA_CANTARIRII = CURRENT_DATE"),
            100);
  // A double click on the weighing opens it as "Modifica Greutate".
  std::string title;
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmEventGreutate&>(dialog);
    title = d.windowTitle().toStdString();
    Type(d.edGreutate, "420");
    d.sbtnSaveClick();
    return d.result();
  });
  // Row 0 has to be today's weighing for the next check to hold: with 420 the gain becomes (420 -
  // 400) / 10 = 2.00, so 200. If the earlier weighing were opened instead, today's gain would not
  // come out at 200.
  emit w->ibgGreutati->View()->doubleClicked(w->ibgGreutati->Model()->index(0, 0));
  EXPECT_EQ(title, "Modificare");
  EXPECT_EQ(QueryInt("SELECT CAST(SPOR * 100 AS INTEGER) FROM CANTARIRI WHERE IDANIMAL = 100 AND "
                     "DATA_CANTARIRII = CURRENT_DATE"),
            200);
  // The delete removes it and recomputes the rest in one commit.
  shell->messages.confirmResult = kMessageResultYes;
  // Button 2 deletes the weighing after a confirmation, hence the Yes set just before.
  w->btnGreutate[2]->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CANTARIRI WHERE DATA_CANTARIRII = CURRENT_DATE"), 0);
}

TEST_F(AnimaleEvents, TheHerdOperationsTextIsShownOnlyWhenThereIsOne) {
  Mating(5, -20);
  struct Case {
    const char* name;
    bool withMating;
    std::vector<std::string> infos;
  };
  // The order of the cases matters: the mating is inserted once before the loop and the second
  // case deletes it, so the case that needs it has to come first.
  for (const Case& c : {Case{"after a mating", true, {"Confirmat monta anterioara ca N."}},
                        Case{"nothing to confirm", false, {}}}) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    // The first case clears the confirmation so that the heat finds an open mating to confirm as
    // N; the second leaves no mating at all.
    Exec(c.withMating ? "UPDATE MONTE SET CONFIRMARE_GESTATIE = NULL" : "DELETE FROM MONTE");
    AnswerDialogs([](QDialog& dialog) {
      auto& d = dynamic_cast<TfrmEventCalduri&>(dialog);
      d.sbtnSaveClick();
      return d.result();
    });
    TfrmEventCalduri d;
    EXPECT_GE(OpenEventDialog(d, 100, dssInsert, -1), 1);
    std::vector<std::string> infos;
    // Trimmed so that spaces or line breaks around the message do not matter; the number and order
    // of the messages still do.
    for (const std::string& t : Texts(TMessageKind::Info)) infos.push_back(Trim(t));
    EXPECT_EQ(infos, c.infos);
    // The heat just saved is removed so that the next case starts without one.
    Exec("DELETE FROM CALDURI");
  }
}

// Runs the same delete twice, first with a failure forced at the send mark and then without it.
// The first run has to leave the mating, its semen exit and the calving's link as they were; the
// second has to change all three and mark the cow.
TEST_F(AnimaleEvents, DeletingAMatingRemovesItsExitsUnlinksItsCalvingAndMarksTheAnimalAllOrNothing) {
  Mating(5, -300);
  Exec("INSERT INTO IESIRIITEMS_MATERIALSEMINAL (ID, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) VALUES (1, 5, 7, 1, 'x1')");
  Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDMONTA, IDGLOBAL) VALUES (3, 100, 0, " + Day(-20) +
       ", 5, 'f3')");
  // Cleared first, so that the 1 checked at the end can only have been set after this point.
  Exec("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = 100");
  // The send mark fails once: nothing of the delete stays.
  Exec("CREATE EXCEPTION TEST_DIRTY_REFUSED 'marcaj refuzat'");
  // The sequence is the switch of the trigger below. Firebird changes sequences outside
  // transaction control, so its value is seen by the window's transaction at once and a rollback
  // does not reset it.
  Exec("CREATE SEQUENCE TEST_FAIL_DIRTY");
  // GEN_ID with a step of 0 reads the switch without moving it. Only updates that leave ISDIRTY at
  // 1 are refused, so other updates of the animal still pass while the switch is on.
  Exec("CREATE TRIGGER TEST_FAIL_DIRTY FOR ANIMALE BEFORE UPDATE AS BEGIN "
       "IF (GEN_ID(TEST_FAIL_DIRTY, 0) > 0 AND NEW.ISDIRTY = 1) THEN EXCEPTION TEST_DIRTY_REFUSED; END");
  Exec("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(TEST_FAIL_DIRTY, 1); END");
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  shell->messages.confirmResult = kMessageResultYes;
  ASSERT_TRUE(LocateEvent(*w, 5));
  w->btnEvents[1]->click();
  // One failed delete must give one error message. The three checks after it show the rollback:
  // mating and exit are still there and the calving still points to mating 5.
  ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL"), 1);
  EXPECT_EQ(QueryInt("SELECT IDMONTA FROM FATARI WHERE ID = 3"), 5);
  // A step of -1 brings the sequence from 1 back to 0, which turns the refusal off for the second
  // attempt.
  Exec("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(TEST_FAIL_DIRTY, -1); END");
  // The event is located again so that the button surely works on mating 5 after the failed
  // attempt.
  ASSERT_TRUE(LocateEvent(*w, 5));
  w->btnEvents[1]->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL"), 0);
  // The calving itself is kept and only its link goes; COALESCE lets an emptied IDMONTA read as 0.
  EXPECT_EQ(QueryInt("SELECT COALESCE(IDMONTA, 0) FROM FATARI WHERE ID = 3"), 0);
  EXPECT_EQ(QueryInt("SELECT ISDIRTY FROM ANIMALE WHERE ID = 100"), 1);
  EXPECT_FALSE(LocateEvent(*w, 5));
}

TEST_F(AnimaleEvents, AMatingIsChangedFromTheHistory) {
  Mating(5, -30);
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(LocateEvent(*w, 5));
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmEventMonte&>(dialog);
    EXPECT_EQ(d.SelectedTaurID(), 7);
    // When a mating is edited, the bull is shown but cannot be changed.
    EXPECT_FALSE(d.iblcTaur->isEnabled());
    Type(d.edObs, "repetata");
    d.sbtnSaveClick();
    return d.result();
  });
  w->btnEvents[0]->click();
  // Asking for ID 5 together with the new note shows that the existing row was changed, not a
  // second one added.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE ID = 5 AND OBS_INFO = 'repetata'"), 1);
}

TEST_F(AnimaleEvents, AMatingsOperatorIsChangedToTheChosenOne) {
  for (int id : {501, 502})
    Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (" +
         std::to_string(id) + ", 'Op" + std::to_string(id) + "', 'X', 'o" + std::to_string(id) +
         "@ferma.ro', 'x', 'op" + std::to_string(id) + "')");
  // Operator 501 is the one signed in, and the dialog is expected to start on him, although the
  // mating itself is stored with IDOPERATOR 0.
  Session().Update([](TSessionValues& v) { v.idOperatorAuth = 501; });
  Mating(5, -30);
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(LocateEvent(*w, 5));
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmAutentificareOperatorChangeMonta&>(dialog);
    EXPECT_EQ(d.cbOperator->currentData().toInt(), 501);
    // The first entry is not a valid choice: the command answers with a warning and the dialog
    // stays usable, so the same answer can go on to pick 502.
    d.cbOperator->setCurrentIndex(0);
    d.ModificaClick();
    EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{"Operatorul nu e corect selectat!"});
    d.cbOperator->setCurrentIndex(d.cbOperator->findData(502));
    EXPECT_TRUE(SaveWindowPicture(d, "events_operator_monta"));
    d.ModificaClick();
    return d.result();
  });
  w->btnEvents[2]->click();
  EXPECT_EQ(QueryInt("SELECT IDOPERATOR FROM MONTE WHERE ID = 5"), 502);
  EXPECT_EQ(Texts(TMessageKind::Info), std::vector<std::string>{"Modificare efectuat cu succes."});
}

// The operator choice speaks the program language.
TEST_F(AnimaleEvents, TheOperatorChoiceSpeaksTheProgramLanguage) {
  // The language is shared by the whole program. It is kept here and set back after the loop;
  // otherwise the tests that follow would run in Hungarian, the last case.
  const std::string language = CurrentLanguage();
  struct Case {
    const char* language;
    const char* label;
    std::string cancel;
  };
  for (const Case& c : {Case{"RO", "Schimbare Monta catre urmatorul Operator:", "Anulare"},
                        Case{"EN", "Change Mount to the next Operator:", "Cancel"},
                        Case{"HU", "Szerelés cseréje a következő kezelőre:", std::string(txtAnulare.hu)}}) {
    SCOPED_TRACE(c.language);
    SetCurrentLanguage(c.language);
    TfrmAutentificareOperatorChangeMonta d;
    EXPECT_EQ(d.lCaption->text().toStdString(), c.label);
    EXPECT_EQ(d.btnRenunta->text().toStdString(), c.cancel);
    // This button reads the same in all three languages, so it is checked against a fixed text and
    // not against the case.
    EXPECT_EQ(d.btnModifica->text().toStdString(), "Modifica");
  }
  SetCurrentLanguage(language);
}

TEST_F(AnimaleEvents, AssociatedBullsWarnOfASharedAncestorAndAskOncePerPosition) {
  Animal(300, 10, 4, "3000");
  Animal(201, 10, 4, "2010");
  // The cow and bull 200 get the same father, animal 300, linked by global ID. Bull 201, entered
  // as TAURI row 8, has no father set and serves as the one without a warning.
  Exec("UPDATE ANIMALE SET IDGLOBAL_TATA = 'a300' WHERE ID IN (100, 200)");
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (8, 201, 0, 't8')");
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  // Abandon leaves no row.
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmTauriAsociatiModify&>(dialog);
    // SelectTaur takes a position counted from 0 and an ID from TAURI, not from ANIMALE; position
    // 0 is stored in IDTAUR_1 and called position 1 in the messages.
    d.SelectTaur(0, 8);
    d.sbtnCancelClick();
    return d.result();
  });
  w->btnAsociereTauri->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI_ASOCIATI"), 0);
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmTauriAsociatiModify&>(dialog);
    d.SelectTaur(0, 7);
    EXPECT_FALSE(d.lInfoTaur[0]->isHidden());
    // The code is that of the shared father 300, not of the chosen bull.
    EXPECT_EQ(d.lInfoTaur[0]->text().toStdString(), "Cs Rang: 2!, Cod: RO3000");
    d.SelectTaur(2, 8);
    EXPECT_TRUE(d.lInfoTaur[2]->isHidden());
    // Answering No stops the save and writes nothing, but the dialog keeps its choices, so the
    // second save with Yes goes through without selecting again.
    shell->messages.confirmResult = kMessageResultNo;
    d.sbtnSaveClick();
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI_ASOCIATI"), 0);
    shell->messages.confirmResult = kMessageResultYes;
    EXPECT_TRUE(SaveWindowPicture(d, "events_associated_bulls"));
    d.sbtnSaveClick();
    return d.result();
  });
  w->btnAsociereTauri->click();
  // The same question is there twice because the dialog was saved twice, once with No and once
  // with Yes. Each save asks for position 1 alone, since bull 8 on position 3 has no shared
  // ancestor.
  EXPECT_EQ(Texts(TMessageKind::Confirm),
            (std::vector<std::string>{"Atentie\r\nExista o Cs Rang: 2!, Cod: RO3000 la selectia taurului de pe pozitia "
                                      "1.\r\nSunteti sigur ca doriti sa asociati acest taur?",
                                      "Atentie\r\nExista o Cs Rang: 2!, Cod: RO3000 la selectia taurului de pe pozitia "
                                      "1.\r\nSunteti sigur ca doriti sa asociati acest taur?"}));
  // Positions are kept as chosen and not moved together: nothing was picked for the second, so
  // IDTAUR_2 stays null between 7 and 8.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI_ASOCIATI WHERE IDANIMAL = 100 AND IDTAUR_1 = 7 AND IDTAUR_2 IS NULL "
                     "AND IDTAUR_3 = 8"),
            1);
  // Choosing no bull empties the position.
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmTauriAsociatiModify&>(dialog);
    // The dialog opens on the stored row, so the third position already holds 8. Saving with -1 on
    // the first must empty that one and leave the third as it was.
    EXPECT_EQ(d.SelectedTaurID(2), 8);
    d.SelectTaur(0, -1);
    d.sbtnSaveClick();
    return d.result();
  });
  w->btnAsociereTauri->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI_ASOCIATI WHERE IDTAUR_1 IS NULL AND IDTAUR_3 = 8"), 1);
  // Not for a male.
  shell->messages.Clear();
  // Animal 200 is the bull; the command must answer with the warning. The messages were cleared
  // before, so the comparison sees only this one.
  ASSERT_TRUE(w->LocateAnimal(200));
  w->btnAsociereTauri->click();
  EXPECT_EQ(Texts(TMessageKind::Warning),
            std::vector<std::string>{"Nu se pot asocia tauri pentru monte la masculi!"});
}

TEST_F(AnimaleEvents, TheWeighingAndNoteCommandsFollowTheRole) {
  struct Case {
    int role;
    bool change, remove;
  };
  // Role 2 may change and delete, role 3 may change but not delete, and role 4 may do neither.
  for (const Case& c : {Case{2, true, true}, Case{3, true, false}, Case{4, false, false}}) {
    SCOPED_TRACE(c.role);
    SetRole(c.role);
    // The window of the previous role is deleted so that OpenOn builds a new one, with its buttons
    // set for the role just chosen.
    if (TfrmMaster* old = WindowFactories().Find("TfrmAnimale")) delete old;
    TfrmAnimale* w = OpenOn(100);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->btnGreutate[0]->isEnabled(), c.change);
    EXPECT_EQ(w->btnGreutate[1]->isEnabled(), c.change);
    EXPECT_EQ(w->btnGreutate[2]->isEnabled(), c.remove);
    EXPECT_EQ(w->btnInfoLibere[0]->isEnabled(), c.change);
    EXPECT_EQ(w->btnInfoLibere[2]->isEnabled(), c.remove);
    EXPECT_EQ(w->btnAsociereTauri->isEnabled(), c.change);
  }
}

TEST_F(AnimaleEvents, WithSemenStocksADoubleStrawBooksTwoAndADateEditMovesTheExit) {
  // Switches the semen stocks on for this test; the straw choice checked below belongs to that
  // mode.
  shell->options.byTag[10020] = "1";
  TfrmEventMonte d;
  d.SetIDAnimal(100);
  d.Setup(dssInsert, -1);
  // The dialog is never shown here, so isVisible would be false in any case; isVisibleTo tells
  // whether the group would appear once the dialog does.
  EXPECT_TRUE(d.rgPaieta->isVisibleTo(&d));
  d.SelectTaur(7);
  // floor removes any time of day, so the mating falls on a whole date four days ago.
  TypeDate(d.deDataMontei, std::floor(Today()) - 4);
  d.rbDubla->setChecked(true);
  d.sbtnSaveClick();
  ASSERT_EQ(d.result(), QDialog::Accepted) << WindowDialogs() << MessagesText();
  const int id = d.GetResultID();
  // The double straw is booked as one exit with a quantity of 2, tied to both the bull and the new
  // mating.
  EXPECT_EQ(QueryInt("SELECT CANTITATE FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDTAUR = 7 AND IDMONTA = " +
                     std::to_string(id)),
            2);
  // The card was recomputed before the commit: it is not left dirty.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FD_MATERIALSEMINAL WHERE IDTAUR = 7 AND ISDIRTY = 1"), 0);
  TfrmEventMonte e;
  e.SetIDAnimal(100);
  e.Setup(dssEdit, id);
  // The kind of straw is read back from what was saved, and it is locked: an edit can move the
  // mating's date but not switch between single and double.
  EXPECT_TRUE(e.rbDubla->isChecked());
  EXPECT_FALSE(e.rgPaieta->isEnabled());
  TypeDate(e.deDataMontei, std::floor(Today()) - 6);
  e.sbtnSaveClick();
  ASSERT_EQ(e.result(), QDialog::Accepted) << WindowDialogs() << MessagesText();
  // Moving the mating from four to six days ago must carry both dates of its exit along.
  // DATAINCHIDERII is cast to a date so that a time of day in it does not spoil the comparison.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = " + std::to_string(id) +
                     " AND DATAIESIRE = CURRENT_DATE - 6 AND CAST(DATAINCHIDERII AS DATE) = CURRENT_DATE - 6"),
            1);
}

}  // namespace
}  // namespace bovaris::testing
