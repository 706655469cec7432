// The event dialogs: their common save protocol (a failure after the row is
// written, a date in the future) and the small dialogs' own rules.
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <memory>

#include "desktop/animals/events/frm_event_small.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

// Puts the small event dialogs through their shared save path: create, SetIDAnimal, Setup with a
// dataset state and a row id, type, sbtnSaveClick. The outcome is read from result(), from the
// recorded messages for refused input and from the window dialogs for a failed save, and then from
// the tables. SetUp provides a cow with id 100 and a bull whose TAURI row 7 belongs to animal 200.
// Tables of cases hold factories and small typing functions, because every dialog has its own
// class and its own controls.
class EventDialogs : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Animal(100, 10, 1, "1000");
    Animal(200, 10, 4, "2000");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 200, 0, 't7')");
  }
  // The link is marked modified by hand because text set from code is not an edit for Qt;
  // UpdateData then moves it to the dataset.
  static void Type(TDBEdit* aEdit, const std::string& aText) {
    aEdit->setText(QString::fromStdString(aText));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  static void Type(TDBMemo* aMemo, const std::string& aText) {
    aMemo->setPlainText(QString::fromStdString(aText));
    aMemo->DataLink().SetModified(true);
    aMemo->DataLink().UpdateData();
  }
  // The date goes in as display text, so the control's own parsing is part of what is tested.
  static void TypeDate(TIB_norvaDateEdit* aEdit, TDateTime aDate) {
    aEdit->setText(QString::fromStdString(DisplayDateText(aDate)));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
};

// Makes the next post of the dialog's row fail once the row is written.
struct FailAfterPost {
  // A dataset back in browse state that reports changed data has just been posted, which is the
  // moment to fail. The flag is cleared before the throw, so the clean-up after the failure and
  // the retry are not hit again.
  explicit FailAfterPost(TfrmMasterEventModify& aDialog) : d(aDialog) {
    id = d.qLocal.AddListener([this](TDataEvent e) {
      if (armed && e == TDataEvent::DataChanged && d.qLocal.State() == dssBrowse) {
        armed = false;
        throw std::runtime_error("disc plin");
      }
    });
  }
  TfrmMasterEventModify& d;
  int id = 0;
  bool armed = true;
};

// One dialog of the protocol test, with all that differs between the dialogs: how to create it,
// what to type and how to recognise the stored row.
struct ProtocolCase {
  const char* name;
  std::function<std::unique_ptr<TfrmMasterEventModify>()> make;
  int state;
  // Types the values; the statement counting the stored rows that hold them.
  std::function<void(TfrmMasterEventModify&)> type;
  const char* countStored;
  // The typed value as the row holds it after the failure.
  const char* keptField;
  // Null for the date fields: there the text read from the field before the save is the expected
  // value.
  const char* keptValue;
  bool freshRow;  // inserts with a herd operation get a new row after a failure
};

// Each dialog is saved twice. The first save fails after the post and must leave the database as
// it was and the typed values in the dialog; the second, on the same dialog, must store exactly
// one row.
TEST_F(EventDialogs, AFailureAfterThePostStoresNothingKeepsTheValuesAndARetryStoresOnce) {
  // The heat confirms this earlier mating "N" (first: the abortion and the
  // weaning stored below close the series).
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (5, 100, 0, 7, " +
       Day(-30) + ", 1, 'm5')");
  const std::vector<ProtocolCase> cases = {
      {"heat", [] { return std::make_unique<TfrmEventCalduri>(); }, dssInsert,
       [](TfrmMasterEventModify& d) {
         // Today is cut to a whole day so that the typed date equals CURRENT_DATE - 1 in the
         // counting statement.
         TypeDate(static_cast<TfrmEventCalduri&>(d).deDataCalduri, std::floor(Today()) - 1);
       },
       "SELECT COUNT(*) FROM CALDURI WHERE DATACALDURII = CURRENT_DATE - 1", "DATACALDURII", nullptr, false},
      {"abortion", [] { return std::make_unique<TfrmEventAvort>(); }, dssInsert,
       [](TfrmMasterEventModify& d) { Type(static_cast<TfrmEventAvort&>(d).edModAvort, "spontan"); },
       "SELECT COUNT(*) FROM AVORTURI WHERE MODAVORT = 'spontan'", "MODAVORT", "spontan", true},
      {"weaning", [] { return std::make_unique<TfrmEventIntarcare>(); }, dssInsert,
       [](TfrmMasterEventModify& d) {
         TypeDate(static_cast<TfrmEventIntarcare&>(d).deDataIntarcare, std::floor(Today()) - 2);
       },
       "SELECT COUNT(*) FROM INTARCARI WHERE DATAINTARCARE = CURRENT_DATE - 2", "DATAINTARCARE", nullptr, true},
      {"weighing", [] { return std::make_unique<TfrmEventGreutate>(); }, dssInsert,
       [](TfrmMasterEventModify& d) { Type(static_cast<TfrmEventGreutate&>(d).edGreutate, "412"); },
       "SELECT COUNT(*) FROM CANTARIRI WHERE GREUTATE = 412", "GREUTATE", "412", false},
      {"other data", [] { return std::make_unique<TfrmEventOtherData>(); }, dssInsert,
       [](TfrmMasterEventModify& d) { Type(static_cast<TfrmEventOtherData&>(d).mObservatii, "blanda"); },
       "SELECT COUNT(*) FROM ANIMALE WHERE OBSERVATII = 'blanda'", "OBSERVATII", "blanda", false},
      {"free note", [] { return std::make_unique<TfrmEventInfoLiber>(); }, dssInsert,
       [](TfrmMasterEventModify& d) { Type(static_cast<TfrmEventInfoLiber&>(d).mInfo, "vaccinata"); },
       "SELECT COUNT(*) FROM INFOLIBERE WHERE INFO = 'vaccinata'", "INFO", "vaccinata", false},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    windowDialogs.shown.clear();
    // The retry of the heat case sets this confirmation, so it is cleared for each case; otherwise
    // the null check after the failure would mean nothing.
    Exec("UPDATE MONTE SET CONFIRMARE_GESTATIE = NULL WHERE ID = 5");
    auto d = c.make();
    d->SetIDAnimal(100);
    d->Setup(c.state, -1);
    c.type(*d);
    const std::string idGlobal = d->qLocal.FieldByName("IDGLOBAL").AsString();
    const std::string kept = d->qLocal.FieldByName(c.keptField).AsString();
    // Attached after Setup and typing, so that no data change during loading can use up the single
    // failure.
    FailAfterPost fail(*d);
    d->sbtnSaveClick();
    EXPECT_NE(d->result(), QDialog::Accepted);
    // The dialog must show its own sentence followed by the text of the exception.
    EXPECT_NE(WindowDialogs().find("Datele NU au fost salvate!!!\ndisc plin"), std::string::npos) << WindowDialogs();
    EXPECT_EQ(QueryInt(c.countStored), 0);
    // The side effect on the earlier mating has to be undone together with the row itself.
    EXPECT_EQ(QueryInt("SELECT CONFIRMARE_GESTATIE IS NULL FROM MONTE WHERE ID = 5"), 1);
    // Still pending, with what was typed.
    EXPECT_TRUE(d->qLocal.State() == dssInsert || d->qLocal.State() == dssEdit);
    EXPECT_EQ(d->qLocal.FieldByName(c.keptField).AsString(), c.keptValue ? std::string(c.keptValue) : kept);
    if (c.freshRow) {
      // A new IDGLOBAL shows that the row was replaced. The replacement must still carry the
      // animal and the dirty mark, which the user never types and could not restore.
      EXPECT_NE(d->qLocal.FieldByName("IDGLOBAL").AsString(), idGlobal);
      EXPECT_EQ(d->qLocal.FieldByName("IDANIMAL").AsInteger(), 100);
      EXPECT_EQ(d->qLocal.FieldByName("ISDIRTY").AsInteger(), 1);
    }
    // The values kept after the failure must still count as unsaved, or the second save would have
    // nothing to do.
    ASSERT_TRUE(d->NeedToSave());
    d->sbtnSaveClick();
    EXPECT_EQ(d->result(), QDialog::Accepted) << WindowDialogs() << MessagesText();
    EXPECT_EQ(QueryInt(c.countStored), 1);
    // The mating is 30 days old and the heat is dated yesterday, so the cow did not conceive: the
    // mating is confirmed as N and the result text says so.
    if (std::string(c.name) == "heat") {
      EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE ID = 5 AND CONFIRMARE_GESTATIE = 'N'"), 1);
      EXPECT_NE(d->strResult.find("Confirmat monta anterioara ca N."), std::string::npos) << d->strResult;
    }
  }
}

// Tests both sides of the limit in the same dialog: tomorrow gives one warning and no row, then
// today is stored. The second save also shows that a refusal leaves the dialog usable.
TEST_F(EventDialogs, ADateAfterTodayIsRefused) {
  struct DateCase {
    const char* name;
    std::function<std::unique_ptr<TfrmMasterEventModify>()> make;
    // Every dialog names its date editor differently, so the case hands back the right one.
    std::function<TIB_norvaDateEdit*(TfrmMasterEventModify&)> date;
    const char* table;
  };
  const std::vector<DateCase> cases = {
      {"abortion", [] { return std::make_unique<TfrmEventAvort>(); },
       [](TfrmMasterEventModify& d) { return static_cast<TfrmEventAvort&>(d).deDataAvort; }, "AVORTURI"},
      {"weaning", [] { return std::make_unique<TfrmEventIntarcare>(); },
       [](TfrmMasterEventModify& d) { return static_cast<TfrmEventIntarcare&>(d).deDataIntarcare; }, "INTARCARI"},
      {"heat", [] { return std::make_unique<TfrmEventCalduri>(); },
       [](TfrmMasterEventModify& d) { return static_cast<TfrmEventCalduri&>(d).deDataCalduri; }, "CALDURI"},
      {"weighing", [] { return std::make_unique<TfrmEventGreutate>(); },
       [](TfrmMasterEventModify& d) { return static_cast<TfrmEventGreutate&>(d).deDataCantarire; }, "CANTARIRI"},
      {"free note", [] { return std::make_unique<TfrmEventInfoLiber>(); },
       [](TfrmMasterEventModify& d) { return static_cast<TfrmEventInfoLiber&>(d).deDataEveniment; }, "INFOLIBERE"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    auto d = c.make();
    d->SetIDAnimal(100);
    d->Setup(dssInsert, -1);
    // An empty weight has a warning of its own, so one is typed to leave the date as the only
    // thing to refuse.
    if (auto* greutate = dynamic_cast<TfrmEventGreutate*>(d.get())) Type(greutate->edGreutate, "300");
    TypeDate(c.date(*d), std::floor(Today()) + 1);
    d->sbtnSaveClick();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(Texts(TMessageKind::Warning),
              std::vector<std::string>{"Data introdusa trebuie sa fie mai mica sau egala cu data curenta!"});
    EXPECT_EQ(QueryInt(std::string("SELECT COUNT(*) FROM ") + c.table), 0);
    // Today is accepted.
    TypeDate(c.date(*d), std::floor(Today()));
    d->sbtnSaveClick();
    EXPECT_EQ(d->result(), QDialog::Accepted) << MessagesText() << WindowDialogs();
    EXPECT_EQ(QueryInt(std::string("SELECT COUNT(*) FROM ") + c.table), 1);
  }
}

// The three dialogs cover a second weighing on a taken day, an empty weight and a change of the
// existing row. In the last one the day is taken only by the row being edited, which must not
// count against itself.
TEST_F(EventDialogs, ASecondWeighingOnADayIsRefusedButItsOwnRowIsNot) {
  Exec("INSERT INTO CANTARIRI (ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE, IDGLOBAL) VALUES (3, 100, 0, " +
       Day(-5) + ", 350, 'c3')");
  {
    TfrmEventGreutate d;
    d.SetIDAnimal(100);
    d.Setup(dssInsert, -1);
    TypeDate(d.deDataCantarire, std::floor(Today()) - 5);
    Type(d.edGreutate, "360");
    d.sbtnSaveClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(Texts(TMessageKind::Warning),
              std::vector<std::string>{"Salvare imposibila!\r\nMai exista o cantarire in ziua introdusa!"});
    d.sbtnCancelClick();
  }
  shell->messages.Clear();
  {
    TfrmEventGreutate d;
    d.SetIDAnimal(100);
    d.Setup(dssInsert, -1);
    // The date stays as Setup proposed it, so the message complains about a date without a valid
    // weight.
    Type(d.edGreutate, "");
    d.sbtnSaveClick();
    EXPECT_EQ(Texts(TMessageKind::Warning),
              std::vector<std::string>{"Salvare imposibila!\r\nAti introdus o data de cantarire dar nu ati specificat o "
                                       "greutate valida!"});
    d.sbtnCancelClick();
  }
  shell->messages.Clear();
  TfrmEventGreutate d;
  d.SetIDAnimal(100);
  d.Setup(dssEdit, 3);
  Type(d.edGreutate, "355");
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT GREUTATE FROM CANTARIRI WHERE ID = 3"), 355);
  EXPECT_TRUE(SaveWindowPicture(d, "events_weighing"));
}

// The lactation ends ten days ago, on the day of weaning 4, so that weaning may not be moved any
// more. Weaning 6, three days ago, matches no end of a lactation and stays editable.
TEST_F(EventDialogs, AWeaningThatClosedALactationKeepsItsDate) {
  Exec("INSERT INTO INTARCARI (ID, IDANIMAL, IDOPERATOR, DATAINTARCARE, IDGLOBAL) VALUES (4, 100, 0, " + Day(-10) +
       ", 'i4')");
  Exec("INSERT INTO INTARCARI (ID, IDANIMAL, IDOPERATOR, DATAINTARCARE, IDGLOBAL) VALUES (6, 100, 0, " + Day(-3) +
       ", 'i6')");
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, DATASFARSIT, IDGLOBAL) VALUES (1, 100, 1, " +
       Day(-300) + ", " + Day(-10) + ", 'l1')");
  for (const auto& [id, locked] : {std::pair{4, true}, std::pair{6, false}}) {
    SCOPED_TRACE(id);
    TfrmEventIntarcare d;
    d.SetIDAnimal(100);
    d.Setup(dssEdit, id);
    // A child widget counts as visible only while its window is shown, so the label could not be
    // checked without this.
    d.show();
    EXPECT_EQ(d.deDataIntarcare->isEnabled(), !locked);
    EXPECT_EQ(d.lLactatieInchisa->isVisible(), locked);
    if (locked) {
      EXPECT_TRUE(SaveWindowPicture(d, "events_weaning_locked"));
    }
  }
}

// Page 0 holds the treatments, which have a page of their own elsewhere when option 10024 is on.
// The other two pages must be there in both cases.
TEST_F(EventDialogs, TheOtherDataDialogHidesTreatmentsWithDetailedAfflictions) {
  for (const bool detailed : {false, true}) {
    SCOPED_TRACE(detailed);
    shell->options.byTag[10024] = detailed ? "1" : "0";
    TfrmEventOtherData d;
    d.SetIDAnimal(100);
    d.Setup(dssInsert, -1);
    EXPECT_EQ(d.pcTexte->isTabVisible(0), !detailed);
    EXPECT_TRUE(d.pcTexte->isTabVisible(1));
    EXPECT_TRUE(d.pcTexte->isTabVisible(2));
    // "Curata ecran" clears the page shown only.
    Exec("UPDATE ANIMALE SET OTHER_INFO = 'x' WHERE ID = 100");
    // The notes field lies on page 1, so that page has to be the current one for the clear button
    // to reach it.
    d.pcTexte->setCurrentIndex(1);
    Type(d.mObservatii, "calma");
    d.btnClear->click();
    // Clearing gives null, not an empty text.
    EXPECT_TRUE(d.qLocal.FieldByName("OBSERVATII").IsNull());
    d.sbtnCancelClick();
  }
  // The loop ended with the option on, so this picture shows the dialog without the treatments
  // page.
  TfrmEventOtherData d;
  d.SetIDAnimal(100);
  d.Setup(dssInsert, -1);
  EXPECT_TRUE(SaveWindowPicture(d, "events_other_data"));
}

}  // namespace
}  // namespace bovaris::testing
