// The harem stays of a female: the stay dialog opened from the register
// window's harem page, its interval checks and its own error box.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "desktop/animals/events/event_opener.h"
#include "desktop/animals/events/frm_event_monte.h"
#include "desktop/animals/events/frm_femele.h"
#include "desktop/animals/events/frm_miscari_harem.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"
#include "core/text/universal_formats.h"

namespace bovaris::testing {
namespace {

// Day numbers of the dates used below (days since 30 December 1899).
TDateTime March(int aDay) { return 45716 + aDay; }  // 1 March 2025 is 45717

// Seeds female 100 with two closed stays in lot 1, whose bull is 7: stay 50 from 1 to 10 March and
// stay 51 from 20 to 25 March. A test makes one of them current with OpenOnStay, clicks a harem
// button, fills the dialog through TypeDate inside the AnswerDialogs callback, and reads the
// stored dates back with Days.
class HaremStays : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
      // Operator 501 is signed in, while the seeded stays were written by 502. A change from 502
      // to 501 in a stay therefore shows that the dialog wrote the operator.
      v.idOperatorAuth = 501;
    });
    for (int id : {501, 502})
      Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (" +
           std::to_string(id) + ", 'Op" + std::to_string(id) + "', 'X', 'o" + std::to_string(id) +
           "@ferma.ro', 'x', 'op" + std::to_string(id) + "')");
    Animal(100, 10, 1, "1000");
    Animal(200, 10, 4, "2000");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 200, 0, 't7')");
    Exec("INSERT INTO LOTURI_HAREM (ID, NUME, IDTAUR, IDGLOBAL) VALUES (1, 'Lot A', 7, 'lh1')");
    // The 1-10 March stay and a later one the tests move around.
    Stay(50, "2025-03-01", "2025-03-10");
    Stay(51, "2025-03-20", "2025-03-25");
  }
  void TearDown() override {
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    AnimalsFixture::TearDown();
  }
  void Stay(int aID, const std::string& aBegin, const std::string& aEnd) {
    Exec("INSERT INTO MISCARI_HAREM (ID, IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, DATA_SFARSIT, "
         "IDOPERATOR_SFARSIT, NUME_LOT_HAREM, IDTAUR, IDGLOBAL) VALUES (" +
         std::to_string(aID) + ", 100, 1, '" + aBegin + "', 502, '" + aEnd + "', 502, 'Lot A', 7, 'mh" +
         std::to_string(aID) + "')");
  }
  // Returns with the query standing on the wanted stay, because the harem buttons work on the
  // current row. When the stay is not listed, the test is marked as failed and null is returned,
  // so callers assert on the pointer.
  TfrmAnimale* OpenOnStay(int aIDStay) {
    std::string error;
    auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
    EXPECT_NE(w, nullptr) << error;
    if (!w) return nullptr;
    w->LocateAnimal(100);
    w->Data().OpenRefreshMiscariHarem();
    TIB_Query& q = w->Data().qMiscariHarem;
    for (q.First(); !q.Eof(); q.Next())
      if (q.FieldByName("ID").AsInteger() == aIDStay) return w;
    ADD_FAILURE() << "stay " << aIDStay << " not listed";
    return nullptr;
  }
  // Enters a date as a user would: the text alone does not reach the field until the link is
  // marked as modified and updated. A date of 0 or less empties the box.
  static void TypeDate(TIB_norvaDateEdit* aEdit, TDateTime aDate) {
    aEdit->setText(aDate > 0 ? QString::fromStdString(DisplayDateText(aDate)) : QString());
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  // Counts from 1 March as day 0, so 10 March gives 9. That is why the tests compare with the day
  // of the month less one.
  int Days(const std::string& aColumn, int aID) {
    return QueryInt("SELECT DATEDIFF(DAY FROM DATE '2025-03-01' TO " + aColumn + ") FROM MISCARI_HAREM WHERE ID = " +
                    std::to_string(aID));
  }
};

// Each case edits one stay while the other stands in its way. A refused save must give exactly one
// warning, and an accepted one must give none and store both dates.
TEST_F(HaremStays, IntervalsThatMeetAnotherStayAreRefused) {
  struct Case {
    const char* name;
    int stay;
    // Values below 1 run back into February: March(-10) is 45706, which is 18 February.
    int begin, end;  // days of March 2025
    const char* warning;  // "" when the save is accepted
  };
  // Stay 50 holds 1 to 10 March. Both its end days count as taken, so an entry on the 10th is
  // refused while 11 to 19 fits between the stays. An interval from -10 to 15 has neither end
  // inside and needs the overlap check. Moving stay 50 to 2 to 9 passes because a stay does not
  // collide with itself.
  const Case cases[] = {
      {"entry day inside the 1-10 March stay", 51, 5, 25,
       "Mai exista deja un interval care contine aceasta data de inceput!"},
      {"exit day inside it", 51, -10, 5, "Mai exista deja un interval care contine aceasta data de sfarsit!"},
      {"covering it", 51, -10, 15, "Mai exista deja un interval care se suprapune peste aceste date!"},
      {"entry and exit on the same day", 51, 20, 20, "Data de inceput nu poate fi identica cu data de sfarsit!"},
      {"exit before entry", 51, 22, 21, "Data de inceput nu poate fi identica cu data de sfarsit!"},
      {"touching the stay's last day", 51, 10, 25, "Mai exista deja un interval care contine aceasta data de inceput!"},
      {"the stay moved within its own days", 50, 2, 9, ""},
      {"after the other stay", 51, 11, 19, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    TfrmAnimale* w = OpenOnStay(c.stay);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->btnHarem[0]->isEnabled());
    bool saved = false;
    AnswerDialogs([&](QDialog& dialog) {
      auto& d = dynamic_cast<TfrmMiscariHaremModify&>(dialog);
      EXPECT_EQ(d.SelectedLotID(), 1);
      TypeDate(d.deDataInceput, March(c.begin));
      TypeDate(d.deDataSfarsit, March(c.end));
      d.sbtnSaveClick();
      saved = d.result() == QDialog::Accepted;
      // A refused save leaves the dialog open without a result, so it is cancelled to give the
      // opener an answer and drop the typed dates.
      if (!saved) d.sbtnCancelClick();
      return d.result();
    });
    w->btnHarem[0]->click();
    const bool accepted = std::string(c.warning).empty();
    EXPECT_EQ(saved, accepted);
    EXPECT_EQ(Texts(TMessageKind::Warning),
              accepted ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    if (accepted) {
      EXPECT_EQ(Days("DATA_INCEPUT", c.stay), c.begin - 1);
      EXPECT_EQ(Days("DATA_SFARSIT", c.stay), c.end - 1);
    }
    delete w;
    // Accepted cases change the stored stays, so both are put back and each case starts from the
    // same dates. This follows the delete of the window, which is reopened for the next case.
    Exec("UPDATE MISCARI_HAREM SET DATA_INCEPUT = '2025-03-01', DATA_SFARSIT = '2025-03-10' WHERE ID = 50");
    Exec("UPDATE MISCARI_HAREM SET DATA_INCEPUT = '2025-03-20', DATA_SFARSIT = '2025-03-25' WHERE ID = 51");
  }
}

// Each side of the stay keeps its own operator. Moving the exit from 25 to 26 March writes 501 as
// the exit operator and leaves 502 at the entry. Moving the entry from 20 to 19 March does the
// reverse.
TEST_F(HaremStays, TheExitOperatorIsWrittenOnlyWhenTheExitDayChanges) {
  for (bool changeExit : {false, true}) {
    SCOPED_TRACE(changeExit ? "exit moved" : "entry moved");
    // The first pass changes the entry date and its operator, so the second pass needs them
    // restored.
    Exec("UPDATE MISCARI_HAREM SET DATA_INCEPUT = '2025-03-20', DATA_SFARSIT = '2025-03-25', "
         "IDOPERATOR_INCEPUT = 502, IDOPERATOR_SFARSIT = 502 WHERE ID = 51");
    TfrmAnimale* w = OpenOnStay(51);
    ASSERT_NE(w, nullptr);
    bool closed = false;
    AnswerDialogs([&](QDialog& dialog) {
      auto& d = dynamic_cast<TfrmMiscariHaremModify&>(dialog);
      if (changeExit)
        TypeDate(d.deDataSfarsit, March(26));
      else
        TypeDate(d.deDataInceput, March(19));
      d.sbtnSaveClick();
      // Read inside the callback, while the dialog is certain to exist.
      closed = d.isIntervalClosed;
      return d.result();
    });
    w->btnHarem[0]->click();
    EXPECT_EQ(closed, changeExit);
    EXPECT_EQ(QueryInt("SELECT IDOPERATOR_SFARSIT FROM MISCARI_HAREM WHERE ID = 51"), changeExit ? 501 : 502);
    EXPECT_EQ(QueryInt("SELECT IDOPERATOR_INCEPUT FROM MISCARI_HAREM WHERE ID = 51"), changeExit ? 502 : 501);
    delete w;
  }
}

// The mating is on 22 March. With the exit on the 21st it falls outside the stay and no mating is
// found, while with the 24th it falls inside and the label names it with its number, 2.
TEST_F(HaremStays, TheExitDayShowsTheLatestMatingOfTheGroupsBullInsideTheStay) {
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES "
       "(5, 100, 501, 7, '2025-03-22', 2, 'm5')");
  TfrmAnimale* w = OpenOnStay(51);
  ASSERT_NE(w, nullptr);
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmMiscariHaremModify&>(dialog);
    TypeDate(d.deDataSfarsit, March(21));
    EXPECT_FALSE(d.MontaFound());
    // isHidden reads the label's own state, so it does not depend on whether the dialog is on the
    // screen.
    EXPECT_TRUE(d.lIDMONTA->isHidden());
    TypeDate(d.deDataSfarsit, March(24));
    EXPECT_TRUE(d.MontaFound());
    EXPECT_FALSE(d.lIDMONTA->isHidden());
    EXPECT_EQ(d.lIDMONTA->text().toStdString(), "Monta nr 2 in " + FormatDate_DDMMYYYY(March(22)));
    EXPECT_TRUE(SaveWindowPicture(d, "harem_stay_edit"));
    d.sbtnCancelClick();
    return d.result();
  });
  w->btnHarem[0]->click();
}

TEST_F(HaremStays, AFailedSaveShowsItsErrorAndKeepsTheTypedStayForTheNextTry) {
  Exec("CREATE EXCEPTION TEST_HAREM_REFUSED 'miscare refuzata'");
  // The sequence serves as a switch for the trigger: GEN_ID with 0 reads it without changing it,
  // and a value above 0 turns the refusal on. Sequences stand outside transactions, so a rollback
  // does not move the switch.
  Exec("CREATE SEQUENCE TEST_FAIL_HAREM");
  // Refuses the commit that would store the 27 March exit: the failure comes after the post.
  Exec("CREATE TRIGGER TEST_FAIL_HAREM ON TRANSACTION COMMIT AS BEGIN "
       "IF (GEN_ID(TEST_FAIL_HAREM, 0) > 0 AND EXISTS(SELECT 1 FROM MISCARI_HAREM WHERE DATA_SFARSIT = "
       "'2025-03-27')) THEN EXCEPTION TEST_HAREM_REFUSED; END");
  // Turns the refusal on, from 0 to 1. This commit itself passes, because no stay ends on 27 March
  // yet.
  Exec("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(TEST_FAIL_HAREM, 1); END");
  TfrmAnimale* w = OpenOnStay(51);
  ASSERT_NE(w, nullptr);
  bool firstOpen = false;
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmMiscariHaremModify&>(dialog);
    TypeDate(d.deDataSfarsit, March(27));
    d.sbtnSaveClick();
    // The result is noted between the two saves, because the second save changes it.
    firstOpen = d.result() != QDialog::Accepted;
    const std::vector<std::string> errors = Texts(TMessageKind::Error);
    EXPECT_EQ(errors.size(), 1u);
    if (!errors.empty()) {
      EXPECT_NE(errors[0].find("miscare refuzata"), std::string::npos);
    }
    EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{});
    // After the failure the query must be in edit state again with the typed 27 March in it.
    // Otherwise the second save would have nothing to write.
    EXPECT_EQ(d.qLocal.State(), dssEdit);
    EXPECT_EQ(d.qLocal.FieldByName("DATA_SFARSIT").AsDateTime(), March(27));
    // Takes the switch back to 0 while the dialog is still open, so the same save can now be
    // committed.
    Exec("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(TEST_FAIL_HAREM, -1); END");
    // Nothing is typed again here: the second save must work from what the dialog kept.
    d.sbtnSaveClick();
    return d.result();
  });
  w->btnHarem[0]->click();
  EXPECT_TRUE(firstOpen);
  // 27 March is 26 days after 1 March.
  EXPECT_EQ(Days("DATA_SFARSIT", 51), 26);
  EXPECT_EQ(QueryInt("SELECT IDOPERATOR_SFARSIT FROM MISCARI_HAREM WHERE ID = 51"), 501);
}

// The first pass answers 0, which is not "Yes", and the stay must remain. That is also what lets
// the second pass delete the same stay 51.
TEST_F(HaremStays, AStayIsDeletedAfterConfirmation) {
  for (int answer : {0, kMessageResultYes}) {
    TfrmAnimale* w = OpenOnStay(51);
    ASSERT_NE(w, nullptr);
    shell->messages.confirmResult = answer;
    w->btnHarem[1]->click();
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MISCARI_HAREM WHERE ID = 51"), answer == kMessageResultYes ? 0 : 1);
    delete w;
  }
}

// Stay 52 has no exit day, so the female is in the lot until the dialog closes the stay on 10
// March. With a mating by bull 7 on 5 March nothing more is asked. Without one the question comes,
// and "Yes" opens the mating dialog with bull 7 already chosen.
TEST_F(HaremStays, ClosingAStayWithoutAMatingOfItsBullOffersTheMatingDialogOnThatBull) {
  shell->options.byTag[10028] = "1";
  struct Case {
    const char* name;
    bool matingInside;
  };
  for (const Case& c : {Case{"no mating inside", false}, Case{"a mating of the bull inside", true}}) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    // Clears the mating and the stay of the former pass, and also the seeded stays 50 and 51, so
    // the open stay 52 stands alone.
    Exec("DELETE FROM MONTE");
    Exec("DELETE FROM MISCARI_HAREM");
    Exec("INSERT INTO MISCARI_HAREM (ID, IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, NUME_LOT_HAREM, "
         "IDTAUR, IDGLOBAL) VALUES (52, 100, 1, '2025-03-01', 502, 'Lot A', 7, 'mh52')");
    if (c.matingInside)
      Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES "
           "(5, 100, 501, 7, '2025-03-05', 1, 'm5')");
    std::string error;
    auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
    ASSERT_NE(w, nullptr) << error;
    ASSERT_TRUE(w->LocateAnimal(100));
    TfrmFemele& f = *w->frmFemele;
    EXPECT_TRUE(f.lMiscareHarem->text().startsWith(QStringLiteral("Lot Harem:Lot A, Taur: ")));
    // A second stay while she is in one is refused.
    f.btnAdaugaHarem->click();
    EXPECT_EQ(Texts(TMessageKind::Warning),
              std::vector<std::string>{"Animalul se gaseste deja intr-un lot in acest moment!"});
    shell->messages.Clear();
    shell->messages.confirmResult = kMessageResultYes;
    // Stays 0 when the mating dialog is not opened, which is what the pass with a mating expects.
    int matingBull = 0;
    // Closing the stay can bring up a second dialog within the same click, so the callback handles
    // both and tries the mating dialog first.
    AnswerDialogs([&](QDialog& dialog) {
      if (auto* m = dynamic_cast<TfrmEventMonte*>(&dialog)) {
        matingBull = m->SelectedTaurID();
        if (!c.matingInside) {
          EXPECT_TRUE(SaveWindowPicture(*m, "harem_follow_up_mating"));
        }
        // Cancelled, so the follow-up stores no mating.
        m->sbtnCancelClick();
        return m->result();
      }
      auto& d = dynamic_cast<TfrmMiscariHaremModify&>(dialog);
      TypeDate(d.deDataSfarsit, March(10));
      d.sbtnSaveClick();
      return d.result();
    });
    f.btnModificaHarem->click();
    // The exit is kept even though the mating dialog was cancelled: 10 March is 9 days after the
    // 1st.
    EXPECT_EQ(Days("DATA_SFARSIT", 52), 9);
    EXPECT_EQ(Texts(TMessageKind::Confirm),
              c.matingInside ? std::vector<std::string>{} : std::vector<std::string>{"Animalul a fost montat?"});
    EXPECT_EQ(matingBull, c.matingInside ? 0 : 7);
    // With her stay closed she is in no lot, so the line that named the lot and its bull is empty.
    EXPECT_TRUE(f.lMiscareHarem->text().isEmpty());
    delete w;
  }
}

}  // namespace
}  // namespace bovaris::testing
