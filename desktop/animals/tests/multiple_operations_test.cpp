// One operation over the operations list: panels, rights, date checks and the
// run in one transaction.
#include <cmath>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "desktop/animals/bulk/frm_multiple_operations.h"
#include "desktop/animals/bulk/multiple_operations.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/session.h"

namespace bovaris::testing {
namespace {

// Checks bulk operations at three depths. The table tests call PanelsFor, CanRunOperation and
// ValidateOperation directly, with no database. The fixture tests put ten animals on the
// operations list and call Run, which writes one memo line per animal and commits or rolls back as
// a whole. The last two tests reach the same run through the dialog, where an operation is chosen
// first and the save button starts it. Failures come from a trigger that refuses animal 10, and
// the CALDURI row count shows what was kept.
TEST(MultipleOperationsTables, PanelsByOperation) {
  struct Row {
    int code, mode;
    bool date, bull, position, inactivare, afectiuni, medicamente, lot, confirmare;
    const char* caption;
  };
  for (const Row r : {Row{20, 0, true, false, false, false, false, false, false, false, "Data Eveniment"},
                      Row{15, 0, true, true, false, false, false, false, false, false, "Data Eveniment"},
                      Row{30, 0, true, false, false, true, false, false, false, false, "Data Efectiva Inactivare"},
                      Row{21, 0, true, false, false, false, true, false, false, false, "Data Eveniment"},
                      Row{23, 0, true, false, false, false, false, true, false, false, "Data Eveniment"},
                      Row{23, 1, true, false, false, false, true, true, false, false, "Data Eveniment"},
                      Row{26, 0, true, false, false, false, true, true, false, false, "Data Eveniment"},
                      Row{33, 0, false, false, false, false, false, false, true, false, ""},
                      Row{34, 0, false, false, false, false, false, false, false, true, ""},
                      Row{35, 0, false, true, true, false, false, false, false, false, ""}}) {
    SCOPED_TRACE(r.code);
    const TOperationPanels p = PanelsFor(r.code, r.mode);
    EXPECT_EQ(p.date, r.date);
    EXPECT_EQ(p.bull, r.bull);
    EXPECT_EQ(p.position, r.position);
    EXPECT_EQ(p.inactivare, r.inactivare);
    EXPECT_EQ(p.afectiuni, r.afectiuni);
    EXPECT_EQ(p.medicamente, r.medicamente);
    EXPECT_EQ(p.lot, r.lot);
    EXPECT_EQ(p.confirmare, r.confirmare);
    // The caption is compared only when the date panel is shown, so the empty captions of codes
    // 33, 34 and 35 are placeholders and not expectations.
    if (r.date) {
      EXPECT_EQ(p.dateCaption, r.caption);
    }
  }
  // A Qt combo box reports index -1 when nothing is chosen, and that index must give 0 and not a
  // real operation code.
  EXPECT_EQ(GetEventTYPEOF(-1), 0);
  EXPECT_EQ(GetEventTYPEOF(7), 31);
  EXPECT_EQ(MultipleOperations().size(), 12u);
}

TEST(MultipleOperationsTables, RightsByRole) {
  struct Row {
    int code, role;
    bool vendor, allowed;
  };
  // The pairs sit on the edge of each right: code 20 stops between roles 3 and 4, code 30 between
  // roles 2 and 3. Code 32 is refused to role 3 yet granted to role 4 with the vendor flag.
  for (const Row r : {Row{20, 3, false, true}, Row{20, 4, false, false}, Row{30, 2, false, true},
                      Row{30, 3, false, false}, Row{32, 3, false, false}, Row{32, 4, true, true},
                      Row{33, 3, false, true}})
    EXPECT_EQ(CanRunOperation(r.code, r.role, r.vendor), r.allowed) << r.code << " role " << r.role;
}

TEST(MultipleOperationsTables, DatesAndChecks) {
  const TDateTime today = EncodeDate(2024, 6, 10);
  struct Row {
    int code, offset;
    const char* message;
  };
  // The rows below keep only pointers into these two strings, so both must live until the loop
  // ends.
  const std::string before = "Data introdusa trebuie sa fie mai mare decat data curenta!";
  const std::string after = "Data introdusa trebuie sa fie mai mica sau egala cu data curenta!";
  // Three date rules are covered. Code 26 refuses yesterday and takes today or later, code 31
  // takes today alone, and code 20 takes today or earlier.
  for (const Row r : {Row{26, -1, before.c_str()}, Row{26, 0, ""}, Row{26, 5, ""}, Row{31, -1, before.c_str()},
                      Row{31, 0, ""}, Row{31, 1, after.c_str()}, Row{20, 1, after.c_str()}, Row{20, 0, ""},
                      Row{20, -30, ""}}) {
    TOperationInputs in;
    in.code = r.code;
    // Half a day is added so that the date carries a noon time. With offset 0 it is greater than
    // today's midnight but must still count as today, or code 20 would be refused as a future
    // date.
    in.date = today + r.offset + 0.5;
    // These three fields are filled so that a missing choice cannot produce a message in place of
    // the date check.
    in.idAfectiune = 1;
    in.idMedicament = 1;
    in.modAdministrare = "Per os";
    EXPECT_EQ(ValidateOperation(in, today).message, r.message) << r.code << " " << r.offset;
  }
  struct Check {
    TOperationInputs in;
    const char* message;
  };
  TOperationInputs none;
  TOperationInputs noDate;
  noDate.code = 20;
  TOperationInputs noBull;
  // No date is set here on purpose: code 35 shows no date panel, so the missing bull must be
  // reported and not the missing date.
  noBull.code = 35;
  TOperationInputs noAfectiune;
  noAfectiune.code = 21;
  noAfectiune.date = today;
  TOperationInputs noMod;
  noMod.code = 23;
  noMod.date = today;
  noMod.idMedicament = 4;
  // Each case copies the one before and repairs its gap, so the next check in order is the one
  // that answers: first the way of giving, then the quantity.
  TOperationInputs noQuantity = noMod;
  noQuantity.modAdministrare = "Per os";
  noQuantity.cantitate = 0;
  TOperationInputs treatment = noQuantity;
  // The copy still has quantity 0 and now an empty modAdministrare, either of which was refused
  // above. An empty message therefore shows that medicamente = false skips both checks.
  treatment.medicamente = false;
  treatment.modAdministrare.clear();
  for (const Check& c : {Check{none, "Selectati o operatie!"}, Check{noDate, "Introduceti Data Evenimentului!"},
                         Check{noBull, "Selectati un Taur!"}, Check{noAfectiune, "Selectati o afectiune!"},
                         Check{noMod, "Selectati modul de administrare!"},
                         Check{noQuantity, "Introduceti cantitatea!"}, Check{treatment, ""}})
    EXPECT_EQ(ValidateOperation(c.in, today).message, c.message);
}

// Gives the tests one owner with animals 1 to 10, each already on the operations list that Run
// works through. The expected totals of ten lines, ten steps and ten CALDURI rows come from this
// setup, so changing the number of animals means changing them too.
class MultipleOperations : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Ferma Deal", "RO100");
    Session().Update([](TSessionValues& v) { v.idOperatorAuth = 1; });
    for (int i = 1; i <= 10; ++i) {
      Animal(i, 10, 1, std::to_string(1000 + i));
      dmMain->ManyAnimals().Operations().AdaugaAnimalToOperatieLot(i);
    }
  }
  // Each call builds a separate run object over the shared data module, so the running state
  // belongs to the object a test holds.
  TMultipleOperationsRun Runner() {
    return TMultipleOperationsRun(dmMain->dbSource(), dmMain->ManyAnimalsOperations(), dmMain->Health());
  }
  static int Lines(const TMemoLines& aMemo, const std::string& aPrefix) {
    int n = 0;
    // rfind with start position 0 can match only at the beginning of the line, so a prefix found
    // further inside does not count.
    for (const auto& l : aMemo.Lines()) n += l.rfind(aPrefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(MultipleOperations, AnimalsWithTheEventGetAnErrorLineAndTheRunCommits) {
  // The time is cut off and the same value is used for the seeded heats and for the run, so that
  // both fall on one day. Three days back is allowed, since code 20 refuses only future dates.
  const TDateTime day = std::floor(Today()) - 3;
  TOperationInputs in;
  in.code = 20;
  in.date = day;
  TMemoLines first;
  auto run = Runner();
  // Two animals already had their heat that day.
  {
    TIB_Transaction t(&dmMain->dbSource());
    // The two heats are committed in their own transaction, so the run meets them as existing
    // rows. They report to a separate memo, which keeps their lines out of the counts below.
    t.StartTransaction();
    TMemoLines memo;
    dmMain->ManyAnimalsOperations().AddCalduraByAnimal(t, 3, day, "RO1003", &memo);
    dmMain->ManyAnimalsOperations().AddCalduraByAnimal(t, 7, day, "RO1007", &memo);
    t.Commit();
  }
  const TManyAnimalsRunResult r = run.Run(in, &first);
  EXPECT_TRUE(r.committed);
  EXPECT_EQ(r.message, "Operatie incheiata cu succes!");
  EXPECT_EQ(Lines(first, "Eroare!"), 2);
  EXPECT_EQ(Lines(first, "Succes!"), 8);
  // Two seeded rows plus eight from the run make ten. The two error lines neither stopped the run
  // nor added a second heat for animals 3 and 7.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI"), 10);
}

TEST_F(MultipleOperations, AFailureOnTheTenthAnimalLeavesNothing) {
  Exec("CREATE EXCEPTION E_TEST_FAIL 'refuzat de test'");
  // The trigger raises a database exception for animal 10 alone. Unlike an event that already
  // exists, which costs one error line, this must undo the heats of the other animals as well.
  Exec("CREATE TRIGGER T_TEST_FAIL FOR CALDURI BEFORE INSERT AS BEGIN IF (NEW.IDANIMAL = 10) THEN EXCEPTION "
       "E_TEST_FAIL; END");
  TOperationInputs in;
  in.code = 20;
  in.date = std::floor(Today());
  TMemoLines memo;
  auto run = Runner();
  const TManyAnimalsRunResult r = run.Run(in, &memo);
  EXPECT_FALSE(r.committed);
  // The message is searched and not compared whole, because the database may put its own text
  // around that of the exception.
  EXPECT_NE(r.message.find("refuzat de test"), std::string::npos) << r.message;
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI"), 0);
}

// A click that reaches the window while a run goes on starts no second run.
class TReentrantMemo : public IMemoLines {
 public:
  std::function<void()> onLine;
  std::vector<std::string> lines;
  void Add(const std::string& aLine) override {
    lines.push_back(aLine);
    if (onLine) {
      // Moving the callback out before calling it uses it up on the first line. Otherwise each of
      // the ten lines would start another nested run.
      auto again = std::move(onLine);
      again();
    }
  }
};

TEST_F(MultipleOperations, ASecondRunIsRefusedWhileOneGoesOn) {
  TOperationInputs in;
  in.code = 20;
  in.date = std::floor(Today());
  auto run = Runner();
  TReentrantMemo memo;
  TManyAnimalsRunResult inner;
  // Starts at a value Run does not give here. Reading 0 afterwards proves that the nested call
  // really returned a result, and not that the callback never fired.
  inner.animals = -1;
  bool runningInside = false;
  memo.onLine = [&] {
    runningInside = run.Running();
    inner = run.Run(in, &memo);
  };
  const TManyAnimalsRunResult outer = run.Run(in, &memo);
  EXPECT_TRUE(outer.committed);
  EXPECT_EQ(outer.animals, 10);
  EXPECT_FALSE(inner.committed);
  EXPECT_EQ(inner.animals, 0);
  EXPECT_TRUE(runningInside);
  // The flag must fall again once the outer run returns, or the object would refuse later runs.
  EXPECT_FALSE(run.Running());
  // Nothing of a second run reached the memo: one line per animal.
  EXPECT_EQ(memo.lines.size(), 10u);
  for (const auto& l : memo.lines) EXPECT_EQ(l.rfind("Succes!", 0), 0u) << l;
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI"), 10);
}

// The window: panels follow the operation, the rights gate "Salvare", one run per opening.
TEST_F(MultipleOperations, WindowRunsOneOperationPerOpening) {
  std::string caption, memo, progress;
  // Each flag starts as the opposite of what is expected later, so a dialog handler that never ran
  // fails the checks.
  bool savedAfter = true, heatWithoutRight = false, inactivationWithoutRight = true;
  // Role 3 may run code 20 but not code 30, so a single role shows the save button both disabled
  // and enabled.
  SetRole(3);
  AnswerDialogs([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmMultipleOperations&>(d);
    w.cbOperatieTypeOf->setCurrentIndex(3);  // "Inactivare Animal"
    // The index is set from code, so the test calls the close-up handler itself to refresh the
    // panels and the rights.
    w.cbOperatieTypeOfCloseUp();
    caption = w.lDataEvent->text().toStdString();
    inactivationWithoutRight = w.sbtnSave->isEnabled();
    w.cbOperatieTypeOf->setCurrentIndex(0);  // "Adauga Caldura"
    w.cbOperatieTypeOfCloseUp();
    heatWithoutRight = w.sbtnSave->isEnabled();
    EXPECT_EQ(w.lDataEvent->text().toStdString(), "Data Eveniment");
    // The progress moves one step per animal of the list.
    QObject::connect(w.gpMain, &QProgressBar::valueChanged, &w, [&](int aValue) {
      // A reset to 0 is left out, so the text holds only the real steps, from "1/10" to "10/10".
      if (aValue > 0) progress += std::to_string(aValue) + "/" + std::to_string(w.gpMain->maximum()) + " ";
    });
    w.sbtnSave->click();
    memo = w.mInfo->toPlainText().toStdString();
    // Read after the run has succeeded: the button must now be off, which limits one opening to
    // one run.
    savedAfter = w.sbtnSave->isEnabled();
    SaveWindowPicture(d, "TfrmMultipleOperations");
    return 0;
  });
  ASSERT_TRUE(ModalOpeners().Open("TfrmMultipleOperations").has_value());
  EXPECT_EQ(caption, "Data Efectiva Inactivare");
  EXPECT_FALSE(inactivationWithoutRight);
  EXPECT_TRUE(heatWithoutRight);
  EXPECT_EQ(Texts(TMessageKind::Info).back(), "Operatie incheiata cu succes!");
  EXPECT_EQ(memo.rfind("Succes!", 0), 0u) << memo;
  EXPECT_FALSE(savedAfter);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI"), 10);
  EXPECT_EQ(progress, "1/10 2/10 3/10 4/10 5/10 6/10 7/10 8/10 9/10 10/10 ");
}

TEST_F(MultipleOperations, WindowShowsTheErrorAfterTheFixedSentence) {
  Exec("CREATE EXCEPTION E_TEST_FAIL 'refuzat de test'");
  Exec("CREATE TRIGGER T_TEST_FAIL FOR CALDURI BEFORE INSERT AS BEGIN IF (NEW.IDANIMAL = 10) THEN EXCEPTION "
       "E_TEST_FAIL; END");
  bool savedAfter = false;
  AnswerDialogs([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmMultipleOperations&>(d);
    // This click must stop at validation; its warning is the first one recorded, and no run starts
    // from it.
    w.sbtnSave->click();  // no operation yet
    w.cbOperatieTypeOf->setCurrentIndex(0);
    w.cbOperatieTypeOfCloseUp();
    w.sbtnSave->click();
    savedAfter = w.sbtnSave->isEnabled();
    return 0;
  });
  ModalOpeners().Open("TfrmMultipleOperations");
  EXPECT_EQ(Texts(TMessageKind::Warning).at(0), "Selectati o operatie!");
  const std::string error = Texts(TMessageKind::Error).back();
  EXPECT_EQ(error.rfind(kOperatieEroare, 0), 0u) << error;
  EXPECT_NE(error.find("refuzat de test"), std::string::npos);
  // A failed run leaves the button enabled, so the user can try again in the same opening, in
  // contrast to a successful one.
  EXPECT_TRUE(savedAfter);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI"), 0);
}

}  // namespace
}  // namespace bovaris::testing
