// The lactation and control dialogs and the two control lists, opened from
// the lactation window's buttons as a user does: the 5-day rule, one milking
// under the single-milking method, 12:00 as the evening milking in the
// dialog, the list and the database, an edited evening control keeping its
// milk, the lists' invalid rows, all-or-nothing saves and recomputed totals.
#include <QButtonGroup>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>

#include "core/text/universal_formats.h"
#include "desktop/registers/lactation_groups/control_lactatie.h"
#include "desktop/registers/lactation_groups/dm_lactatie.h"
#include "desktop/registers/lactation_groups/frm_lactatie.h"
#include "desktop/registers/lactation_groups/lactatie_dialogs.h"
#include "desktop/registers/lactation_groups/tests/groups_test_support.h"
#include "desktop/shell/options/options_store.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

std::string N(int aValue) { return std::to_string(aValue); }

// The text of the option's combo item, which SetOptions stores under tag 10071.
constexpr const char* kMetoda2 = "Metoda Alternativa AT (1 mulsoare) DeLorenzo si Wiggans";

// Fixture with one owner, one operator and three cows whose lactations cover the cases: 1 is open
// with two controls, 2 is closed and 3 is open and empty. Tests drive the dialogs through queued
// scripts and then read the tables with Text or QueryInt, so that what was stored is checked and
// not just what was shown. Message boxes are gathered in boxes.
class LactatieDialogsTest : public GroupsFixture {
 protected:
  ShownDialogs boxes;
  void SetUp() override {
    GroupsFixture::SetUp();
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (1, 'Ion', 'i@x', "
        "'x', 'o1')");
    Exec(
        "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES (101, 'Ferma', 'RO1', "
        "'p101')");
    // The session names the owner and operator inserted above, so the window works on the same
    // herd as the SQL below.
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 101;
      v.proprietar = "Ferma";
      v.idOperatorAuth = 1;
    });
    // M1: an open lactation from 01.03.2024 with two controls; M2: a closed
    // one; M4: an open one without controls.
    Cow(201, "M1");
    Cow(202, "M2");
    Cow(204, "M4");
    Exec(
        "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, ORDERFIELD, IDGLOBAL) VALUES "
        "(1, 201, 2, '2024-03-01', 1, 'l1')");
    Exec(
        "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, DATASFARSIT, ORDERFIELD, IDGLOBAL) "
        "VALUES (2, 202, 1, '2023-01-01', '2023-11-01', 2, 'l2')");
    Exec(
        "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, ORDERFIELD, IDGLOBAL) VALUES "
        "(3, 204, 1, '2024-05-01', 3, 'l3')");
    // The last two arguments are the evening and the morning milk, in that order.
    Control(10, 1, "2024-03-11", "07:00", "20", "0");
    Control(11, 1, "2024-04-10", "07:00", "30", "0");
    // The controls were inserted by plain SQL, so the lactation's totals are brought up to date
    // here. Later comparisons need a computed starting value.
    Exec("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");
    // The rows above took their ids by hand. Moving the generators to 100 keeps the ids they give
    // out later clear of 1 to 3 and 10, 11.
    Exec("SET GENERATOR LACTATIE_GEN TO 100");
    Exec("SET GENERATOR LACTATIEDETAILS_GEN TO 100");
    // Coefficients of the single milking: 1.5 in the evening, 2 in the morning.
    int id = 1;
    // Gives 18 rows with ids 1 to 18: for each kind the values 10.0 to 14.0 in steps of 0.5, since
    // half runs from 20 to 28 and is divided by 2. Kind 1 carries the coefficient 1.5 and kind 2
    // carries 2.
    for (int kind : {1, 2})
      for (int half = 20; half <= 28; ++half)
        Exec(
            "INSERT INTO COEFICIENTI_CONTROL_LACTATIE (ID, TYPEOF, VALUE_NUMERIC_1, VALUE_NUMERIC_2, "
            "VALUE_NUMERIC_3, VALUE_NUMERIC_4) VALUES (" +
            N(id++) + ", 2, 1, " + N(kind) + ", " + std::to_string(half / 2.0) + ", " +
            (kind == 1 ? "1.5" : "2") + ")");
  }
  void Cow(int aID, const std::string& aMatricol) {
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (" + N(aID) +
         ", 101, 1, 'RO" + N(aID) + "', '" + aMatricol + "', 'a" + N(aID) + "')");
  }
  // The quantities are pasted unquoted as SQL numbers, so they need a decimal point. The number
  // and global id follow from aID: control 10 becomes 'C10' and 'd10'.
  void Control(int aID, int aLactatie, const std::string& aDate, const std::string& aTime,
               const std::string& aSeara, const std::string& aDimineata) {
    Exec(
        "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, TIMEEVENIMENT, SEARA, "
        "DIMINEATA, "
        "NRCONTROL, IDGLOBAL) VALUES (" +
        N(aID) + ", " + N(aLactatie) + ", 1, '" + aDate + "', '" + aTime + "', " + aSeara + ", " +
        aDimineata + ", 'C" + N(aID) + "', 'd" + N(aID) + "')");
  }
  // Options set as the options window sets them: the method's combo (10071)
  // and its numeric copy (10072) are saved together by the store.
  void SetOptions(const std::map<int, std::string>& aValues) {
    TOptionsStore store;
    store.SetConnection(&module->dbSource());
    // The stored options are loaded first, so the values set next change a filled store and the
    // save works on the complete set.
    store.FillOptions();
    for (const auto& [tag, value] : aValues) store.SetValue(tag, value);
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on with
    // the failure recorded.
    ASSERT_TRUE(store.Save()) << store.LastError();
  }
  // Opens the lactation window and clicks the button with id 0 of its group, so each test starts
  // from the same choice. Returns null if the window did not open, which the tests assert on.
  TfrmLactatie* Open() {
    auto* window = OpenByAction<TfrmLactatie>("actLactatii");
    if (window) window->rgButtons->button(0)->click();
    return window;
  }
  std::string Text(const std::string& aSQL) {
    // This is the inherited Open that takes SQL. The using-declaration below keeps it visible, as
    // the Open() of this class would otherwise hide it.
    auto q = Open(aSQL);
    const std::string value = q->q.Eof() ? "<none>" : q->q.Fields()[0].AsString();
    q->q.Close();
    q->tr.Commit();
    return value;
  }
  using GroupsFixture::Open;
  // Leaves a control as a user does: focus, then Tab.
  static void Leave(QWidget* aControl) {
    aControl->setFocus();
    QTest::keyClick(aControl, Qt::Key_Tab);
    // Tab leaves the focus where it is when no other control accepts it. Clearing it then still
    // gives the control its focus-out, on which the dialogs may react.
    if (aControl->hasFocus()) aControl->clearFocus();
    QCoreApplication::processEvents();
  }
  // Sets the time by code and then leaves the field as a user would, so that handlers of both the
  // change and the exit have run before the test looks at the milk fields.
  static void SetTime(QTimeEdit* aEdit, int aHour, int aMinute) {
    aEdit->setFocus();
    aEdit->setTime(QTime(aHour, aMinute));
    Leave(aEdit);
  }
  // The cell must already have an item, because QTableWidget::item() returns null for a cell that
  // was never filled.
  static void SetCell(QTableWidget* aGrid, int aRow, int aColumn, const QString& aText) {
    aGrid->setCurrentCell(aRow, aColumn);
    aGrid->item(aRow, aColumn)->setText(aText);
  }
  // Clicks Save and cancels the dialog if the save was refused, so a script can always end.
  // Scripts that need the dialog to stay open after a refusal click sbtnSave themselves.
  static int Save(TfrmCustomModify& aDialog) {
    aDialog.sbtnSave->click();
    if (aDialog.result() != QDialog::Accepted) aDialog.sbtnCancelClick();
    return aDialog.result();
  }
};

// Checks the row rules without a database. Rows hold the milk first, two cells or one for the
// single milking, then the fat and the protein percent.
TEST(ControlRowRules, ValidAndWrittenRows) {
  struct Case {
    std::vector<std::string> cells;
    bool single, fat, protein, valid, written;
  };
  // Valid and written are separate answers: a blank row is valid but gives no record, while
  // percents without milk are invalid. The fat and protein flags make that percent required once
  // milk is given, so {"10", "12", "", "3.1"} fails with fat set.
  const Case cases[] = {
      {{"", "", "", ""}, false, true, true, true, false},
      {{"10", "", "", ""}, false, false, false, true, true},
      {{"", "12", "", ""}, false, false, false, true, true},
      {{"", "", "3.5", "3.1"}, false, false, false, false, false},
      {{"10", "12", "", "3.1"}, false, true, false, false, false},
      {{"10", "12", "3.5", ""}, false, true, true, false, false},
      {{"10", "12", "3.5", "3.1"}, false, true, true, true, true},
      {{"", "", ""}, true, true, true, true, false},
      {{"9", "", ""}, true, false, false, true, true},
      {{"", "3.5", "3.1"}, true, false, false, false, false},
      {{"9", "", "3.1"}, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    const TControlRowRules rules{c.single, c.fat, c.protein};
    EXPECT_EQ(IsControlRowValid(c.cells, rules), c.valid) << ::testing::PrintToString(c.cells);
    EXPECT_EQ(IsControlRowToWrite(c.cells, rules), c.written) << ::testing::PrintToString(c.cells);
  }
  // A blank cell counts as 0. The decimal separator is the point, and the whole text must be a
  // number, so "12a" throws instead of giving 12.
  EXPECT_EQ(ControlCellValue(""), 0);
  EXPECT_EQ(ControlCellValue("12.5"), 12.5);
  EXPECT_THROW(ControlCellValue("12,5"), EConvertError);
  EXPECT_THROW(ControlCellValue("12a"), EConvertError);
}

// M2 has a closed lactation with number 1, so the dialog must propose 2. The calving and the
// abortion are inserted out of date order on purpose of the list check: the dialog has to sort
// them itself.
TEST_F(LactatieDialogsTest, NewLactationTakesTheNextNumberAndTheChosenCalving) {
  Exec(
      "INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDGLOBAL) VALUES (71, 202, 1, "
      "'2024-03-12', 'f71')");
  Exec(
      "INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT, IDGLOBAL) VALUES (72, 202, 1, "
      "'2023-12-01', 'a72')");
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  // Makes M2 the current cow, for which the insert button then opens the dialog.
  ASSERT_TRUE(window->Module().SearchByField("M2"));
  scripts.push_back([this](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmEventLactatie&>(aDialog);
    EXPECT_EQ(d.edNrLactatie->text(), "2");
    // The no-selection row, then the events newest first, with their kinds.
    std::vector<std::string> items;
    for (int i = 0; i < d.cbEveniment->count(); ++i)
      items.push_back(d.cbEveniment->itemText(i).toStdString());
    EXPECT_EQ(items,
              (std::vector<std::string>{"<fara selectie>", "12.03.2024 (Fatare)", "01.12.2023 (Avort)"}));
    // The evenimente list runs parallel to the combo, with the no-selection row at index 0. Type
    // 13 is the calving and 11 the abortion.
    EXPECT_EQ(d.evenimente[1].typeOf, 13);
    EXPECT_EQ(d.evenimente[2].typeOf, 11);
    // Without a start date the save is refused.
    shell->messages.Clear();
    // Clicked directly, because the Save helper would cancel the dialog after the refusal and the
    // script still has to complete it.
    d.sbtnSave->click();
    EXPECT_EQ(LastWarning(), kIntroducetiDataInceput);
    // Choosing an event also fills the start date with the event's date, which is what makes the
    // next save pass.
    Pick(d.cbEveniment, "12.03.2024 (Fatare)");
    EXPECT_EQ(d.deDataInceput->text(), "12.03.2024");
    SaveScreenshot(&d, "frmEventLactatie");
    return Save(d);
  });
  window->bbtnInsert->click();
  // A database error would show as a message box, so its text is reported here before the row is
  // compared.
  for (const auto& b : boxes.shown) ADD_FAILURE() << b.text;
  // The condition ID <> 2 leaves out the closed lactation of the set-up. The expected text reads:
  // number 2, start date, event 71 of type 13, no milk yet, and the dirty flag set.
  EXPECT_EQ(
      Text("SELECT NRLACTATIE || '|' || DATALACTATIE || '|' || IDMASTEREVENT || '|' || TYPEOFMASTEREVENT || "
           "'|' || LAPTETOTAL || '|' || ISDIRTY FROM LACTATIE WHERE IDANIMAL = 202 AND ID <> 2"),
      "2|2024-03-12|71|13|0.00|1");
  // The new lactation is the cow's open one now.
  EXPECT_GT(window->Module().GetIDLactatieActiva(), 3);

  // Edited with "<fara selectie>": no master event is kept.
  scripts.push_back([](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmEventLactatie&>(aDialog);
    EXPECT_EQ(d.cbEveniment->currentText(), "12.03.2024 (Fatare)");
    Pick(d.cbEveniment, "<fara selectie>");
    Type(d.edOrdonare, "7");
    return Save(d);
  });
  window->bbtnEdit->click();
  // Concatenating a NULL makes the whole SQL text NULL, so the cleared columns are turned into -1
  // to stay visible in the comparison.
  EXPECT_EQ(
      Text(
          "SELECT COALESCE(IDMASTEREVENT, -1) || '|' || COALESCE(TYPEOFMASTEREVENT, -1) || '|' || ORDERFIELD "
          "FROM LACTATIE WHERE IDANIMAL = 202 AND ID <> 2"),
      "-1|-1|7");
}

// Lactation 1 starts on 01.03.2024. Four days later, 05.03, is refused, and 06.03, exactly five
// days later, is the first date accepted.
TEST_F(LactatieDialogsTest, AControlNeedsFiveDaysAfterTheStartAndRecomputesItsLactation) {
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Module().SearchByField("M1"));
  struct Case {
    const char* date;
    bool accepted;
  };
  // The refused date comes first and must leave no row, so the count after the loop is the two
  // controls of the set-up plus one.
  for (const Case& c : {Case{"05.03.2024", false}, Case{"06.03.2024", true}}) {
    SCOPED_TRACE(c.date);
    scripts.push_back([this, c](QDialog& aDialog) {
      auto& d = dynamic_cast<TfrmEventLactatieModify&>(aDialog);
      // The automatic bulletin number is proposed; two milkings: no "Ora".
      EXPECT_EQ(d.edNrControl->text(), "-");
      EXPECT_TRUE(d.edOra->isHidden());
      Type(d.deDataControl, QString::fromUtf8(c.date));
      Type(d.edSeara, "8");
      Type(d.edDimineata, "12");
      SaveScreenshot(&d, "frmEventLactatieModify");
      // Cleared just before the save, so the warning read afterwards can come from this save
      // alone.
      shell->messages.Clear();
      const int result = Save(d);
      EXPECT_EQ(LastWarning(), c.accepted
                                   ? ""
                                   : "Data Controlului trebuie sa fie mai mare cu cel putin 5 zile de la "
                                     "data de inceput a lactatiei [01.03.2024]!");
      return result;
    });
    window->btnAddControl->click();
  }
  // Two controls from the set-up and the accepted one. A fourth would mean that the refused date
  // was stored too.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE IDLACTATIE = 1"), 3);
  // The save recomputed the lactation: the new control has its interval (0
  // days from the count's start) and the totals are those of a recompute.
  EXPECT_EQ(Text("SELECT DAYSELAPSED FROM LACTATIEDETAILS WHERE DATAEVENIMENT = '2024-03-06'"), "0");
  // The total left by the save is kept, then the procedure is run once more by hand. An unchanged
  // total shows that the save had already recomputed it.
  const std::string total = Text("SELECT '' || LAPTETOTAL FROM LACTATIE WHERE ID = 1");
  Exec("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");
  EXPECT_EQ(Text("SELECT '' || LAPTETOTAL FROM LACTATIE WHERE ID = 1"), total);
  // The open window must show the new total as well, without being opened again.
  EXPECT_EQ(window->values.at("Cantitate lapte")->text().toStdString(), total);
}

// Follows the boundary between morning and evening through three places: the dialog's fields, the
// stored milking kind and the list. M4 is used because its lactation has no controls, so each
// query finds just the rows made here.
TEST_F(LactatieDialogsTest, SingleMilkingTakesOneMilkingAndTwelveIsTheEveningOneEverywhere) {
  SetOptions({{10071, kMetoda2}});
  // Tag 10072 was not set by the test. The store derives it from the method's text while saving,
  // and the rest of the test depends on it.
  ASSERT_EQ(Text("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10072"), "2");
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Module().SearchByField("M4"));
  // "0" is one milking; "0.00" is a typed quantity, so two milkings.
  struct Case {
    const char* seara;
    std::string warning;
  };
  // The refused value goes first, so after the loop lactation 3 has a single control and the query
  // below reads an unambiguous row.
  for (const Case& c : {Case{"0.00", kOSinguraMulsoare}, Case{"0", ""}}) {
    SCOPED_TRACE(c.seara);
    scripts.push_back([this, c](QDialog& aDialog) {
      auto& d = dynamic_cast<TfrmEventLactatieModify&>(aDialog);
      // The time field is shown under this method, whereas the test with two milkings expects it
      // hidden.
      EXPECT_FALSE(d.edOra->isHidden());
      Type(d.deDataControl, "10.05.2024");
      Type(d.edSeara, QString::fromUtf8(c.seara));
      Type(d.edDimineata, "12");
      shell->messages.Clear();
      const int result = Save(d);
      EXPECT_EQ(LastWarning(), c.warning);
      return result;
    });
    window->btnAddControl->click();
  }
  // No time: the milking given, morning, 12 x 2.
  EXPECT_EQ(Text("SELECT TYPEOFMULSOARE || '|' || CANTITATE FROM LACTATIEDETAILS WHERE IDLACTATIE = 3"),
            "2|24.00000");

  // 11:59 is the morning milking, 12:00 the evening one in the dialog...
  scripts.push_back([](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmEventLactatieModify&>(aDialog);
    Type(d.deDataControl, "20.05.2024");
    // One minute before the boundary the morning field is open and the evening one closed. At
    // 12:00 they swap.
    SetTime(d.edOra, 11, 59);
    EXPECT_TRUE(d.edDimineata->isEnabled());
    EXPECT_FALSE(d.edSeara->isEnabled());
    SetTime(d.edOra, 12, 0);
    EXPECT_TRUE(d.edSeara->isEnabled());
    EXPECT_FALSE(d.edDimineata->isEnabled());
    // The closed field reads "0", which counts as no milking, so the evening quantity typed next
    // is the one milking of this control.
    EXPECT_EQ(d.edDimineata->text(), "0");
    Type(d.edSeara, "10");
    return Save(d);
  });
  window->btnAddControl->click();
  // ... and in the database: the evening milk is taken, 10 x 1.5.
  EXPECT_EQ(Text("SELECT SEARA || '|' || DIMINEATA || '|' || TYPEOFMULSOARE || '|' || CANTITATE || '|' || "
                 "TIMEEVENIMENT FROM LACTATIEDETAILS WHERE IDLACTATIE = 3 AND DATAEVENIMENT = '2024-05-20'"),
            "10.00|0.00|1|15.00000|12:00:00.0000");

  // ... and in the single-milking list.
  scripts.push_back([this](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmControlLactatieSingle&>(aDialog);
    // Two rows for three cows: the open lactations 1 and 3 are listed and the closed one of M2 is
    // not.
    EXPECT_EQ(d.sgMain->rowCount(), 2);
    EXPECT_EQ(d.sgMain->horizontalHeaderItem(2)->text(), "Cantitate");
    Type(d.edNumarControl, "L1");
    // The time is required.
    shell->messages.Clear();
    // A direct click again, since the list must stay open after the refusal to take the time.
    d.sbtnSave->click();
    EXPECT_EQ(LastWarning(), kIntroducetiOraControlului);
    SetTime(d.edOraControl, 12, 0);
    // Rows are found by the lactation id in column 0, not by position, so the test does not depend
    // on the list's order. Column 2 is the quantity.
    for (int row = 0; row < d.sgMain->rowCount(); ++row)
      if (d.sgMain->item(row, 0)->text() == "3") SetCell(d.sgMain, row, 2, "8");
    SaveScreenshot(&d, "frmControlLactatieSingle");
    d.sbtnSave->click();
    return d.result();
  });
  window->bbtnListaControl->click();
  // At 12:00 the 8 goes to the evening milk with kind 1, and 8 x 1.5 gives 12. The morning column
  // stays 0.00.
  EXPECT_EQ(Text("SELECT SEARA || '|' || DIMINEATA || '|' || TYPEOFMULSOARE || '|' || CANTITATE FROM "
                 "LACTATIEDETAILS WHERE IDLACTATIE = 3 AND NRCONTROL = 'L1'"),
            "8.00|0.00|1|12.00000");
  // The list recomputes the lactation it adds to.
  EXPECT_NE(Text("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 3"), "0.00");
}

// Option 10095 gives the proposed bulletin number and option 10085 the number of days to go back,
// here 2.
TEST_F(LactatieDialogsTest, ANewControlProposesTheBulletinAndADateDaysBack) {
  SetOptions({{10095, "-"}, {10085, "2"}});
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Module().SearchByField("M4"));
  scripts.push_back([](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmEventLactatieModify&>(aDialog);
    EXPECT_EQ(d.edNrControl->text(), "-");
    // Now() counts days with the time as the fraction. Rounding down leaves today, and subtracting
    // 2 gives the expected date.
    EXPECT_EQ(d.deDataControl->text().toStdString(), FormatDate_DDMMYYYY(std::floor(Now()) - 2));
    // The extended details are off: their panel is hidden.
    EXPECT_TRUE(d.pDetaliiExtinse->isHidden());
    // The dialog is left without saving, so the proposed values must not have created a row.
    d.sbtnCancelClick();
    return d.result();
  });
  window->btnAddControl->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE IDLACTATIE = 3"), 0);
}

// The dialog itself accepts these values. The refusal comes from the database during the save, so
// this checks the way back: the error is shown, the dialog keeps its input and no row remains.
TEST_F(LactatieDialogsTest, ASingleMilkingWithoutItsCoefficientIsRefusedByTheDatabaseAndNothingIsSaved) {
  SetOptions({{10071, kMetoda2}});
  // Removes all coefficients of the set-up, so the 12 of the morning has none to be multiplied
  // with.
  Exec("DELETE FROM COEFICIENTI_CONTROL_LACTATIE");
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Module().SearchByField("M4"));
  scripts.push_back([this](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmEventLactatieModify&>(aDialog);
    Type(d.deDataControl, "10.05.2024");
    SetTime(d.edOra, 7, 0);
    Type(d.edDimineata, "12");
    d.sbtnSave->click();
    // The dialog stays open with the database's refusal.
    EXPECT_TRUE(d.isVisible());
    // The list may be empty if no box appeared, and calling back() on an empty vector is
    // undefined. An empty text makes the next check fail normally instead.
    const std::string shown = boxes.shown.empty() ? std::string() : boxes.shown.back().text;
    // rfind with position 0 tests whether the text starts with the constant. What the database
    // adds after it is left open.
    EXPECT_EQ(shown.rfind(kDateleNuAuFostSalvate, 0), 0u) << shown;
    d.sbtnCancelClick();
    return d.result();
  });
  window->btnAddControl->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE IDLACTATIE = 3"), 0);
}

TEST_F(LactatieDialogsTest, AnEditedEveningControlKeepsItsMilk) {
  SetOptions({{10071, kMetoda2}});
  // An evening control of 10 at 18:00 is put in by SQL. With the evening coefficient 1.5 the
  // recompute below has to give 15.
  Control(30, 3, "2024-05-10", "18:00", "10", "0");
  Exec("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(3)");
  ASSERT_EQ(Text("SELECT '' || CANTITATE FROM LACTATIEDETAILS WHERE ID = 30"), "15.00000");
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Module().SearchByField("M4"));
  scripts.push_back([](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmEventLactatieModify&>(aDialog);
    // The stored time must be loaded into the field. If it were not, leaving the field could pick
    // the other milking and clear the 10.
    EXPECT_EQ(d.edOra->time(), QTime(18, 0));
    // Passing over "Ora" keeps the evening milking.
    Leave(d.edOra);
    EXPECT_TRUE(d.edSeara->isEnabled());
    Type(d.edNrControl, "C99");
    return Save(d);
  });
  window->btnEditControl->click();
  // The number is the one thing changed by the user, so the milk, the computed quantity and the
  // time must read as they did before the edit.
  EXPECT_EQ(Text("SELECT NRCONTROL || '|' || SEARA || '|' || CANTITATE || '|' || TIMEEVENIMENT FROM "
                 "LACTATIEDETAILS WHERE ID = 30"),
            "C99|10.00|15.00000|18:00:00.0000");
}

// Two dialogs are run in turn. The first contains a number that cannot be read and must save
// nothing, and the second contains the same rows with that number corrected.
TEST_F(LactatieDialogsTest, TheTwoMilkingListConfirmsInvalidRowsSavesAllOrNothingAndRecomputes) {
  SetOptions({{10093, "1"}});
  auto* window = Open();
  ASSERT_NE(window, nullptr);
  const std::string before = Text("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 1");
  // Fills both listed lactations. Columns 2 and 3 are the evening and morning milk, 4 and 5 the
  // fat and protein percent. Lactation 1 gets a row worth saving and the other one an invalid row.
  auto fill = [](TfrmControlLactatie& d, const QString& aMilk) {
    Type(d.edNumarControl, "L2");
    d.edDataControl->SetDate(EncodeDate(2024, 6, 10));
    for (int row = 0; row < d.sgMain->rowCount(); ++row) {
      const QString id = d.sgMain->item(row, 0)->text();
      if (id == "1") {
        SetCell(d.sgMain, row, 2, aMilk);
        SetCell(d.sgMain, row, 3, "11");
        SetCell(d.sgMain, row, 4, "3.5");
      } else {
        // Percents without milk: invalid.
        SetCell(d.sgMain, row, 4, "3.6");
        SetCell(d.sgMain, row, 5, "3.2");
      }
    }
  };
  // An unparsable cell keeps nothing, and the list stays open with its values.
  scripts.push_back([&](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmControlLactatie&>(aDialog);
    EXPECT_EQ(d.sgMain->rowCount(), 2);
    EXPECT_TRUE(d.sgMain->isColumnHidden(0));
    fill(d, "9x");
    shell->messages.Clear();
    // Answering No must leave the list open with nothing saved, so the same dialog can go on to
    // the second attempt.
    shell->messages.confirmResult = kMessageResultNo;
    d.sbtnSave->click();
    // One row is counted as invalid, the one without milk. The "9x" row passes this check and
    // fails later, when its text is converted.
    EXPECT_EQ(Texts(TMessageKind::Confirm),
              std::vector<std::string>{"Exista 1 randuri invalide ca si valori introduse.\r\nContinuati?"});
    EXPECT_TRUE(d.isVisible());
    // With Yes the save starts and meets "9x". The warning has to name the text, so that the user
    // can find the cell.
    shell->messages.confirmResult = kMessageResultYes;
    d.sbtnSave->click();
    EXPECT_NE(LastWarning().find("9x"), std::string::npos) << LastWarning();
    EXPECT_NE(d.result(), QDialog::Accepted);
    SaveScreenshot(&d, "frmControlLactatie");
    // The save failed, so the script has to end the dialog itself.
    d.reject();
    return d.result();
  });
  window->bbtnListaControl->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE NRCONTROL = 'L2'"), 0);

  // With the confirmation the invalid row is skipped; the lactation added to
  // is recomputed.
  scripts.push_back([&](QDialog& aDialog) {
    auto& d = dynamic_cast<TfrmControlLactatie&>(aDialog);
    // The list is opened anew and so is filled again, this time with a readable number.
    fill(d, "9");
    shell->messages.confirmResult = kMessageResultYes;
    d.sbtnSave->click();
    return d.result();
  });
  window->bbtnListaControl->click();
  // Two milkings use no coefficient: 9 + 11 gives 20. The query finds the row by its number alone,
  // and the skipped row would carry the same number.
  EXPECT_EQ(Text("SELECT IDLACTATIE || '|' || SEARA || '|' || DIMINEATA || '|' || CANTITATE || '|' || "
                 "PROCENTGRASIME "
                 "FROM LACTATIEDETAILS WHERE NRCONTROL = 'L2'"),
            "1|9.00|11.00|20.00000|3.50");
  // The total was noted before the first dialog, so a difference shows that the list also
  // recomputed the lactation.
  EXPECT_NE(Text("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 1"), before);
  // From 01.03.2024 to the control of 10.06.2024 there are 101 days. The count starts five days
  // after the start date, which leaves 96.
  EXPECT_EQ(Text("SELECT DAYSLACTATIE FROM LACTATIE WHERE ID = 1"), "96");
}

}  // namespace
}  // namespace bovaris::testing
