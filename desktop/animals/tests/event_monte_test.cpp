// The mating dialog: the bull list, the mating number, its checks and a
// failure while the female's dates are recomputed.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <cmath>

#include "desktop/animals/events/frm_event_monte.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

// Exercises the mating dialog against a real database: each test seeds rows, calls SetIDAnimal and
// then Setup for an insert or edit, changes values as a user would, and saves. The outcome is read
// in three places: the dialog's result, the messages collected by the shell, and the MONTE table.
// A refused save leaves the dialog open, so several tests correct the input and save again on the
// same object. Females 100 and 101 and the TAURI rows 7 and 8 are shared by the tests.
class EventMonte : public AnimalsFixture {
 protected:
  // Female 100 and animal 200 both name 'a300' as father, so bull 7 is related to 100. Female 101
  // and bull 8 have no father recorded, which keeps the kinship question out of the other tests.
  // IDTAUR holds the TAURI ids 7 and 8, not the animal ids 200 and 201.
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Animal(300, 10, 4, "3000");
    Animal(100, 10, 1, "1000", ", IDGLOBAL_TATA", ", 'a300'");
    Animal(101, 10, 1, "1010");
    Animal(200, 10, 4, "2000", ", IDGLOBAL_TATA", ", 'a300'");
    Animal(201, 10, 4, "2010");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 200, 0, 't7')");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (8, 201, 0, 't8')");
  }
  // Imitates typing: the text is set, the link is marked modified, and UpdateData then carries the
  // text to the field.
  static void TypeDate(TIB_norvaDateEdit* aEdit, TDateTime aDate) {
    aEdit->setText(QString::fromStdString(DisplayDateText(aDate)));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  // Stores a mating with bull 8 directly, bypassing the dialog's checks. A negative aDaysFromToday
  // lies in the past, and aID also forms the IDGLOBAL, so it must differ between rows that exist
  // together.
  void Mating(int aID, int aAnimal, int aDaysFromToday, int aNumber) {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (" +
         std::to_string(aID) + ", " + std::to_string(aAnimal) + ", 0, 8, " + Day(aDaysFromToday) + ", " +
         std::to_string(aNumber) + ", 'm" + std::to_string(aID) + "')");
  }
  // The bull's id is the first element of the list kept as item data, with -1 for the entry that
  // means no bull. An item without data would come out as 0.
  std::vector<int> BullIDs(TfrmEventMonte& d) {
    std::vector<int> out;
    for (int i = 0; i < d.iblcTaur->count(); ++i) out.push_back(d.iblcTaur->itemData(i).toList().value(0).toInt());
    return out;
  }
};

TEST_F(EventMonte, TheMatingNumberIsInitialisedIncrementedOrReset) {
  shell->options.byTag[10031] = "100";
  struct Case {
    const char* name;
    // Used as a day offset, so the cases hold negative numbers: -10 is ten days ago.
    int previousDaysAgo;  // 0: no earlier mating
    int expected;
    const char* info;
  };
  for (const Case& c : {Case{"none", 0, 1, "Numarul de monta a fost initializat"},
                        Case{"recent", -10, 3, "Numarul de monta a fost incrementat"},
                        Case{"long ago", -200, 1, "Numarul de monta a fost resetat"}}) {
    SCOPED_TRACE(c.name);
    // The passes share one database, so the rows of the previous pass have to go before ids 1 and
    // 2 are used again.
    Exec("DELETE FROM MONTE");
    if (c.previousDaysAgo != 0) {
      // Two matings five days apart form a series: for -10 they fall on days -15 and -10 with
      // numbers 1 and 2, so the next one is 3.
      Mating(1, 100, c.previousDaysAgo - 5, 1);
      Mating(2, 100, c.previousDaysAgo, 2);
    }
    TfrmEventMonte d;
    d.SetIDAnimal(100);
    d.Setup(dssInsert, -1);
    EXPECT_EQ(d.qLocal.FieldByName("NUMARMONTA").AsInteger(), c.expected);
    EXPECT_EQ(d.lInfoMonta->text().toStdString(), c.info);
    d.sbtnCancelClick();
  }
  // A date typed back inside the series takes the series' next number.
  TfrmEventMonte d;
  d.SetIDAnimal(100);
  d.Setup(dssInsert, -1);
  // The last pass left matings on days -205 and -200. Counted from today the series is over, but
  // day -150 is only 50 days after its last mating, within the 100 set above, so the number
  // becomes 3.
  TypeDate(d.deDataMontei, std::floor(Today()) - 150);
  EXPECT_EQ(d.qLocal.FieldByName("NUMARMONTA").AsInteger(), 3);
  EXPECT_EQ(d.qLocal.FieldByName("DATAMONTEI").AsDateTime(), std::floor(Today()) - 150);
  EXPECT_EQ(d.deDataMontei->text().toStdString(), DisplayDateText(std::floor(Today()) - 150));
  EXPECT_TRUE(SaveWindowPicture(d, "events_mating"));
}

TEST_F(EventMonte, TheAssociatedBullStartsChosenAndADateWithoutABullIsRefused) {
  Exec("INSERT INTO TAURI_ASOCIATI (ID, IDANIMAL, IDTAUR_1, IDGLOBAL) VALUES (1, 101, 8, 'ta1')");
  {
    TfrmEventMonte d;
    d.SetIDAnimal(101);
    d.Setup(dssInsert, -1);
    EXPECT_EQ(d.SelectedTaurID(), 8);
    // Preselecting a bull does not remove the entry for no bull, which stays first in the list.
    EXPECT_EQ(BullIDs(d).front(), -1);
    d.sbtnCancelClick();
  }
  TfrmEventMonte d;
  d.SetIDAnimal(100);
  d.Setup(dssInsert, -1);
  EXPECT_EQ(d.SelectedTaurID(), -1);
  // No date was typed here, yet the warning speaks of one: Setup has already filled it in, and
  // only the bull is missing.
  d.sbtnSaveClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(Texts(TMessageKind::Warning),
            std::vector<std::string>{
                "Salvare imposibila!\r\nAti introdus o data de monta dar nu ati selectat un taur valid!"});
  // After "Curata ecran" neither date nor bull: refused as well.
  shell->messages.Clear();
  // Texts returns what has been collected since the last Clear, so the earlier warning must be
  // dropped first. With both values empty, the date is the one reported.
  d.btnClear->click();
  d.sbtnSaveClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{"Salvare imposibila!\r\nIntroduceti data montei!"});
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE"), 0);
}

// A mating dated tomorrow is refused and stores nothing; today is accepted.
TEST_F(EventMonte, AMatingInTheFutureIsRefused) {
  TfrmEventMonte d;
  d.SetIDAnimal(101);
  d.Setup(dssInsert, -1);
  for (int i = 0; i < d.iblcTaur->count(); ++i)
    if (d.iblcTaur->itemData(i).toList().value(0).toInt() == 8) d.iblcTaur->setCurrentIndex(i);
  // Without the bull the save would be refused for another reason, and the date check would not be
  // reached.
  ASSERT_EQ(d.SelectedTaurID(), 8);
  TypeDate(d.deDataMontei, std::floor(Today()) + 1);
  d.sbtnSaveClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(Texts(TMessageKind::Warning),
            std::vector<std::string>{"Data introdusa trebuie sa fie mai mica sau egala cu data curenta!"})
      << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE"), 0);
  // Today is the last date allowed, tried on the same dialog to show that a refusal can be
  // corrected in place.
  TypeDate(d.deDataMontei, std::floor(Today()));
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE"), 1);
}

TEST_F(EventMonte, ADeletedBullOfAStoredMatingIsStillListedAndLocked) {
  // The bull is deleted only by a date in DATASTERGERE; its row remains, so the stored mating can
  // still refer to it.
  Exec("UPDATE TAURI SET DATASTERGERE = '2024-01-01' WHERE ID = 8");
  Mating(1, 100, -3, 1);
  TfrmEventMonte d;
  d.SetIDAnimal(100);
  d.Setup(dssEdit, 1);
  EXPECT_EQ(d.SelectedTaurID(), 8);
  EXPECT_FALSE(d.iblcTaur->isEnabled());
  TfrmEventMonte n;
  n.SetIDAnimal(100);
  n.Setup(dssInsert, -1);
  // For a new mating the deleted bull 8 is gone. Bull 7 stays in the list although it is related
  // to female 100, since kinship is questioned on saving.
  EXPECT_EQ(BullIDs(n), (std::vector<int>{-1, 7}));
}

TEST_F(EventMonte, AnEarlyPregnancyConfirmationShowsBothDayCounts) {
  shell->options.byTag[10014] = "30";
  TfrmEventMonte d;
  d.SetIDAnimal(101);
  d.Setup(dssInsert, -1);
  d.SelectTaur(8);
  TypeDate(d.deDataMontei, std::floor(Today()) - 12);
  d.cbConfirmare->setCurrentText("G");
  // Qt emits activated only for a choice made by the user, not for setCurrentText, so the signal
  // is sent by hand to run the dialog's handler.
  emit d.cbConfirmare->activated(d.cbConfirmare->currentIndex());
  d.sbtnSaveClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(Texts(TMessageKind::Warning),
            std::vector<std::string>{"Salvare imposibila!\r\nConfirmarea gestatie nu se poate face. De la data montei "
                                     "nu au trecut 30 zile!\r\nDe la data montei au trecut 12 zile"});
  // The 30-day limit applies to confirming with "G"; "N" is accepted for the same date, 12 days
  // back.
  d.cbConfirmare->setCurrentText("N");
  emit d.cbConfirmare->activated(d.cbConfirmare->currentIndex());
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDANIMAL = 101 AND IDTAUR = 8 AND CONFIRMARE_GESTATIE = 'N'"),
            1);
}

TEST_F(EventMonte, ASharedParentShowsTheRankAndNoSavesNothing) {
  TfrmEventMonte d;
  d.SetIDAnimal(100);
  d.Setup(dssInsert, -1);
  d.SelectTaur(8);
  // The dialog is never shown, so isVisible would be false for every label; isHidden tells whether
  // the label itself was hidden.
  EXPECT_TRUE(d.lInfoTaur1->isHidden());
  d.SelectTaur(7);
  EXPECT_FALSE(d.lInfoTaur1->isHidden());
  EXPECT_EQ(d.lInfoTaur1->text().toStdString(), "Cs Rang: 2!, Cod: RO3000");
  // Presets the answer to the confirmation. No must leave the dialog open, so that the same choice
  // can be saved with Yes below.
  shell->messages.confirmResult = kMessageResultNo;
  d.sbtnSaveClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(Texts(TMessageKind::Confirm),
            std::vector<std::string>{"Atentie!\r\nExista o consangvinizare de rang 2 cu acest taur!\r\nSunteti sigur ca "
                                     "doriti sa efectuati aceasta monta?"});
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE"), 0);
  shell->messages.confirmResult = kMessageResultYes;
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDTAUR = 7"), 1);
}

TEST_F(EventMonte, AConfirmedMatingCanBeMarkedReconfirmedWhenTheOptionIsOn) {
  Mating(1, 100, -60, 1);
  Exec("UPDATE MONTE SET CONFIRMARE_GESTATIE = 'G' WHERE ID = 1");
  for (const bool option : {false, true}) {
    SCOPED_TRACE(option);
    // Set before the dialog is built, so each pass starts with its own value.
    shell->options.byTag[10026] = option ? "1" : "0";
    TfrmEventMonte d;
    d.SetIDAnimal(100);
    d.Setup(dssEdit, 1);
    EXPECT_EQ(d.chkReconfirmare->isVisibleTo(&d), option);
    if (!option) continue;
    d.chkReconfirmare->setChecked(true);
    d.qLocal.FieldByName("OBS_INFO").SetAsString("recontrol");
    d.sbtnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  }
  EXPECT_EQ(QueryInt("SELECT OBS_TYPEOF FROM MONTE WHERE ID = 1"), 1);
}

TEST_F(EventMonte, AFailureOfTheFemalesDateRecomputeStoresNoMating) {
  // A Firebird sequence serves as the switch because it lies outside transaction control: its
  // value survives the rollback of the failed save.
  Exec("CREATE SEQUENCE TEST_FAIL_TRECERE");
  Exec("CREATE EXCEPTION TEST_TRECERE_REFUSED 'data trecere refuzata'");
  // GEN_ID with step 0 reads the switch without moving it. Above zero the procedure raises the
  // exception; otherwise it returns one row with an empty DATA_TRECERE.
  Exec("CREATE OR ALTER PROCEDURE RECOMPUTE_DATA_TRECERE (AIDANIMAL INTEGER) RETURNS (IDANIMAL INTEGER, "
       "DATA_TRECERE DATE) AS BEGIN IF (GEN_ID(TEST_FAIL_TRECERE, 0) > 0) THEN EXCEPTION TEST_TRECERE_REFUSED; "
       "IDANIMAL = :AIDANIMAL; SUSPEND; END");
  Exec("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(TEST_FAIL_TRECERE, 1); END");
  TfrmEventMonte d;
  d.SetIDAnimal(101);
  d.Setup(dssInsert, -1);
  d.SelectTaur(8);
  TypeDate(d.deDataMontei, std::floor(Today()) - 2);
  d.sbtnSaveClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_NE(WindowDialogs().find("Datele NU au fost salvate!!!"), std::string::npos);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE"), 0);
  // The typed values and the bull are back on a fresh row.
  EXPECT_EQ(d.qLocal.State(), dssInsert);
  EXPECT_EQ(d.SelectedTaurID(), 8);
  // The list and the field are checked separately, since a bull shown in the list but absent from
  // the new row would be lost on the next save.
  EXPECT_EQ(d.qLocal.FieldByName("IDTAUR").AsInteger(), 8);
  EXPECT_EQ(d.deDataMontei->text().toStdString(), DisplayDateText(std::floor(Today()) - 2));
  // Brings the switch from 1 back to 0, so the second save succeeds without anything being typed
  // again.
  Exec("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(TEST_FAIL_TRECERE, -1); END");
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << WindowDialogs();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDANIMAL = 101 AND DATAMONTEI = CURRENT_DATE - 2"), 1);
}

}  // namespace
}  // namespace bovaris::testing
