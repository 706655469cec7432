// The calving dialog: the father from the preceding mating, the checks and
// the existing-calf rule.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "desktop/animals/events/frm_event_fatare.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

// Exercises TfrmEventFatare for cow 100, with two bulls to choose from. NewCalving opens the
// dialog on a new calving, the test fills the calves through the produs entries, indexed from 0,
// and sbtnSaveClick either stores a row in FATARI or reports why not. Matings must be inserted
// before the dialog is created, because Setup already proposes the father from them. A bull has
// two ids: the dialog selects by the TAURI id, 7 or 8, while FATARI stores the animal id, 200 or
// 201.
class EventFatare : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Animal(100, 10, 1, "1000");
    Animal(200, 10, 4, "2000");
    Animal(201, 10, 4, "2010");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 200, 0, 't7')");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (8, 201, 0, 't8')");
  }
  static void Type(TDBEdit* aEdit, const std::string& aText) {
    aEdit->setText(QString::fromStdString(aText));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  // Inserts a mating of cow 100. The bull is given by its TAURI id, and the day counts from today,
  // so past matings take a negative number.
  void Mating(int aID, int aBull, int aDaysFromToday) {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (" +
         std::to_string(aID) + ", 100, 0, " + std::to_string(aBull) + ", " + Day(aDaysFromToday) + ", 1, 'm" +
         std::to_string(aID) + "')");
  }
  std::unique_ptr<TfrmEventFatare> NewCalving() {
    auto d = std::make_unique<TfrmEventFatare>();
    d->SetIDAnimal(100);
    d->Setup(dssInsert, -1);
    return d;
  }
  // Joins both channels for the text of a failed assertion, since a refusal arrives as a message
  // and a failed save as a window dialog.
  std::string Shown() const { return MessagesText() + WindowDialogs(); }
};

// A mating 290 days ago is taken as the one that led to this calving. Its bull is selected and
// locked, and the hint about choosing a bull is not needed.
TEST_F(EventFatare, ThePrecedingMatingGivesTheFatherAndLocksIt) {
  Mating(5, 7, -290);
  auto d = NewCalving();
  EXPECT_EQ(d->SelectedTaurID(), 7);
  EXPECT_FALSE(d->iblcTaur->isEnabled());
  // isHidden reads the label's own flag; isVisible would be false for any label here, as the
  // dialog is not shown yet.
  EXPECT_TRUE(d->lInfoTaur->isHidden());
  // The second calf stays closed until it is added with its button.
  EXPECT_FALSE(d->produs[1].edMatricol->isEnabled());
  d->produs[0].rbF->setChecked(true);
  Type(d->produs[0].edMatricol, "C1");
  EXPECT_TRUE(SaveWindowPicture(*d, "events_calving"));
  d->sbtnSaveClick();
  ASSERT_EQ(d->result(), QDialog::Accepted) << Shown();
  // The stored row must name the mating, 5, and the father as an animal: bull 7 is animal 200.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE IDANIMAL = 100 AND IDMONTA = 5 AND IDTATA = 200 AND "
                     "SEXPR1 = 'F' AND MATRICOLPR1 = 'C1'"),
            1);
}

// The opposite of the test above: no mating, so the list of bulls is open and the save insists on
// a choice. After bull 8 is chosen the row holds father 201 and no mating.
TEST_F(EventFatare, WithoutAMatingTheFatherMustBeChosen) {
  auto d = NewCalving();
  EXPECT_TRUE(d->iblcTaur->isEnabled());
  EXPECT_FALSE(d->lInfoTaur->isHidden());
  d->produs[0].rbM->setChecked(true);
  Type(d->produs[0].edMatricol, "C1");
  d->sbtnSaveClick();
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{"Selectati Taurul!"});
  d->SelectTaur(8);
  d->sbtnSaveClick();
  ASSERT_EQ(d->result(), QDialog::Accepted) << Shown();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE IDTATA = 201 AND IDMONTA IS NULL"), 1);
}

// A bull deleted after the mating is still the father. If the list left him out, there would be
// nothing to select and the locked field would stay empty.
TEST_F(EventFatare, TheDeletedBullOfTheMatingIsStillListed) {
  Mating(5, 8, -285);
  Exec("UPDATE TAURI SET DATASTERGERE = '2024-01-01' WHERE ID = 8");
  auto d = NewCalving();
  EXPECT_EQ(d->SelectedTaurID(), 8);
  EXPECT_FALSE(d->iblcTaur->isEnabled());
}

// The mating supplies the father, so the missing bull cannot be reported in place of the mistake
// under test. Each case opens its own dialog and expects exactly one message and no calving.
TEST_F(EventFatare, TheChecksInOrder) {
  Mating(5, 7, -290);
  struct Case {
    const char* name;
    std::function<void(TfrmEventFatare&)> fill;
    TMessageKind kind;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"no date", [](TfrmEventFatare& d) { d.qLocal.FieldByName("DATAFATARII").Clear(); }, TMessageKind::Warning,
       "Introduceti o data de fatare valida!"},
      {"no sex", [](TfrmEventFatare& d) { Type(d.produs[0].edMatricol, "C1"); }, TMessageKind::Error,
       "Salvare Imposibila!\r\nNu ati selectat sexul produsului 1!"},
      {"sex without matricol", [](TfrmEventFatare& d) { d.produs[0].rbF->setChecked(true); }, TMessageKind::Warning,
       "Daca ati selectat sexul produsului 1 trebuie sa introduceti matricolul produsului 1!"},
      {"two equal matricols",
       [](TfrmEventFatare& d) {
         d.produs[0].rbF->setChecked(true);
         Type(d.produs[0].edMatricol, "C1");
         // The second calf has to be added first, because its controls are disabled until then.
         d.btnAdaugaProdus2->click();
         d.produs[1].rbM->setChecked(true);
         Type(d.produs[1].edMatricol, "C1");
       },
       TMessageKind::Warning, "Matricolul 2 nu poate fi identic cu matricolul 1!"},
      {"the dam's matricol",
       [](TfrmEventFatare& d) {
         d.produs[0].rbF->setChecked(true);
         // The cow's own matricol in the fixture is 1000; the next case uses her code, RO1000.
         Type(d.produs[0].edMatricol, "1000");
       },
       TMessageKind::Warning, "Matricolul 1 nu poate fi identic cu cel al mamei!"},
      {"the dam's code",
       [](TfrmEventFatare& d) {
         d.produs[0].rbF->setChecked(true);
         Type(d.produs[0].edMatricol, "C1");
         Type(d.produs[0].edCod, "RO1000");
       },
       TMessageKind::Warning, "Codul Animal 1 nu poate fi identic cu cel al mamei!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    auto d = NewCalving();
    c.fill(*d);
    d->sbtnSaveClick();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(Texts(c.kind), std::vector<std::string>{c.text}) << Shown();
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI"), 0);
  }
}

// A calving dated tomorrow is refused and stores nothing; today is accepted.
TEST_F(EventFatare, ACalvingInTheFutureIsRefused) {
  Mating(5, 7, -290);
  auto d = NewCalving();
  d->produs[0].rbF->setChecked(true);
  Type(d->produs[0].edMatricol, "C1");
  // Written to the field directly, past the date control, so the check is proved to sit in the
  // save and not only in the editor.
  d->qLocal.FieldByName("DATAFATARII").SetAsDateTime(std::floor(Today()) + 1);
  d->sbtnSaveClick();
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(Texts(TMessageKind::Warning),
            std::vector<std::string>{"Data introdusa trebuie sa fie mai mica sau egala cu data curenta!"})
      << Shown();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI"), 0);
  // A calving also creates the calf as an animal, so the refusal has to leave this table alone
  // too.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE MATRICOL = 'C1'"), 0);
  d->qLocal.FieldByName("DATAFATARII").SetAsDateTime(std::floor(Today()));
  d->sbtnSaveClick();
  EXPECT_EQ(d->result(), QDialog::Accepted) << Shown();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI"), 1);
}

// "Set Null" on a calf's sex group clears the sex chosen; the dialog opens
// where and as large as the last one was.
TEST_F(EventFatare, SetNullClearsTheSexAndThePlacementIsKept) {
  Mating(5, 7, -290);
  {
    auto d = NewCalving();
    d->produs[0].rbM->setChecked(true);
    ASSERT_NE(d->produs[0].actSetNull, nullptr);
    EXPECT_EQ(d->produs[0].actSetNull->text(), "Set Null");
    EXPECT_EQ(d->produs[0].gbSex->contextMenuPolicy(), Qt::ActionsContextMenu);
    // Two exclusive radio buttons cannot both be switched off by clicking them, which is why the
    // group needs this action.
    d->produs[0].actSetNull->trigger();
    EXPECT_FALSE(d->produs[0].rbM->isChecked());
    EXPECT_FALSE(d->produs[0].rbF->isChecked());
    // An unusual size, so that the next dialog cannot match it by its default. The dialog is then
    // cancelled, which shows that the placement is kept without a save.
    d->resize(777, 555);
    d->sbtnCancelClick();
  }
  auto again = NewCalving();
  EXPECT_EQ(again->size(), QSize(777, 555));
}

TEST_F(EventFatare, AnExistingCalfIsAcceptedOnlyWithTheSameDamFatherAndBirthDay) {
  Mating(5, 7, -290);
  // The calf has the right dam, a100, and the right father, a200, but was born yesterday, while
  // the new calving is dated today. The birth day is thus the only difference.
  Animal(300, 10, 2, "7770", ", IDGLOBAL_MAMA, IDGLOBAL_TATA, DATANASTERII", ", 'a100', 'a200', CURRENT_DATE - 1");
  {
    auto d = NewCalving();
    d->produs[0].rbF->setChecked(true);
    Type(d->produs[0].edMatricol, "7770");
    Type(d->produs[0].edCod, "RO7770");
    d->sbtnSaveClick();
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u) << Shown();
    EXPECT_EQ(Texts(TMessageKind::Error)[0],
              "Salvare Imposibila!\r\nAcest Cod Animal exista deja avand:\r\nMama: RO1000\r\nTata: RO2000\r\nData "
              "Nasterii: " +
                  DisplayDateText(std::floor(Today()) - 1) +
                  "\r\n\r\nDaca doriti sa introduceti o fatare pentru un animal deja existent el trebuie sa aibe "
                  "mama, tata si data nasterii identice!");
    d->sbtnCancelClick();
  }
  shell->messages.Clear();
  // Only the birth day is changed, so the same input that was refused above must now be accepted.
  Exec("UPDATE ANIMALE SET DATANASTERII = CURRENT_DATE WHERE ID = 300");
  auto d = NewCalving();
  d->produs[0].rbF->setChecked(true);
  Type(d->produs[0].edMatricol, "7770");
  Type(d->produs[0].edCod, "RO7770");
  d->sbtnSaveClick();
  EXPECT_EQ(d->result(), QDialog::Accepted) << Shown();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE COD_ANIMAL_PR1 = 'RO7770'"), 1);
}

// Non-viable is ticked first and dead afterwards, so the save has to drop the earlier tick: the
// row holds ISMORT1 = 1 and ISNEVIABIL1 = 0. Neither a sex nor a matricol is given.
TEST_F(EventFatare, ADeadCalfNeedsNoSexAndIsNotStoredAsNonViable) {
  Mating(5, 7, -290);
  auto d = NewCalving();
  d->produs[0].chkNeviabil->setChecked(true);
  // click is used instead of setChecked so that a handler of the clicked signal runs as well.
  d->produs[0].chkMort->click();
  EXPECT_FALSE(d->produs[0].chkNeviabil->isEnabled());
  EXPECT_FALSE(d->produs[0].gbSex->isEnabled());
  d->sbtnSaveClick();
  ASSERT_EQ(d->result(), QDialog::Accepted) << Shown();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE ISMORT1 = 1 AND ISNEVIABIL1 = 0"), 1);
}

// Edits a stored calving, makes the first save fail after the post and repeats it in the same
// dialog. The father and the calf's sex are locked here although the row names no mating.
TEST_F(EventFatare, AFailedChangeKeepsTheRowInEditWithTheTypedValues) {
  Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDTATA, SEXPR1, MATRICOLPR1, MODFATARE, IDGLOBAL) "
       "VALUES (3, 100, 0, " + Day(-5) + ", 200, 'F', 'C9', 'usoara', 'f3')");
  TfrmEventFatare d;
  d.SetIDAnimal(100);
  d.Setup(dssEdit, 3);
  // The row stores father 200 as an animal, and the dialog must find his bull row 7 from that.
  EXPECT_EQ(d.SelectedTaurID(), 7);
  EXPECT_FALSE(d.iblcTaur->isEnabled());
  EXPECT_FALSE(d.produs[0].gbSex->isEnabled());
  Type(d.edModFatare, "grea");
  bool armed = true;
  d.qLocal.AddListener([&](TDataEvent e) {
    // Browse state together with a data change means the row has been posted. The flag goes down
    // before the throw, so the second save gets through.
    if (armed && e == TDataEvent::DataChanged && d.qLocal.State() == dssBrowse) {
      armed = false;
      throw std::runtime_error("disc plin");
    }
  });
  d.sbtnSaveClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_NE(WindowDialogs().find("disc plin"), std::string::npos) << WindowDialogs();
  // The database still holds the old value while the dialog keeps the typed one.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE MODFATARE = 'usoara'"), 1);
  EXPECT_EQ(d.qLocal.State(), dssEdit);
  EXPECT_EQ(d.qLocal.FieldByName("MODFATARE").AsString(), "grea");
  // The sex is shown by radio buttons, so they are checked apart from the fields; the retry must
  // store F again.
  EXPECT_TRUE(d.produs[0].rbF->isChecked());
  d.sbtnSaveClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << Shown();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE MODFATARE = 'grea' AND SEXPR1 = 'F'"), 1);
}

}  // namespace
}  // namespace bovaris::testing
