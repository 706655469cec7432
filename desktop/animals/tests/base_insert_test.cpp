// The primary animal data dialog: the checks in order, the change notes,
// the calf rows, the bull mode and the save under a savepoint.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/text/core_functions.h"
#include "desktop/animals/register/frm_base_insert.h"
#include "desktop/animals/register/frm_selectie_animal.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Runs TfrmBaseInsert against the fixture's database. A test typically seeds animals by SQL, calls
// Setup with an animal id or -1 for a new one, types through the controls or sets fields of qMain,
// then calls SalvareClick and reads result(), the recorded messages and the tables. For a new
// animal the order is Setup, SetIDProprietar, FillNew, because the owner and the typed values
// belong to the row that Setup prepares. SetUp gives each test two owners and makes owner 10 the
// one of the session.
class BaseInsert : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Owner(11, "Beta", "RO2");
    Session().Update([](TSessionValues& v) { v.idProprietar = 10; });
  }
  // Stands in for a user typing and leaving the field. Setting the text from code does not count
  // as an edit in Qt, so the link is marked modified by hand before UpdateData is asked to move
  // the text to the dataset.
  static void Type(TDBEdit* aEdit, const std::string& aText) {
    aEdit->setText(QString::fromStdString(aText));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  // A complete new animal, as typed.
  static void FillNew(TfrmBaseInsert& d, const std::string& aCod, const std::string& aMatricol) {
    Type(d.edCodAnimal, aCod);
    Type(d.edMatricol, aMatricol);
    d.qMain.FieldByName("DATANASTERII").SetAsDateTime(EncodeDate(2023, 3, 1));
    d.qMain.FieldByName("IDRASA1").SetAsInteger(1015);
    // One breed at 100 percent is the shortest composition that adds up to a whole.
    d.qMain.FieldByName("PROCENT_RASA1").SetAsFloat(100);
    // Index 0 is stored as TYPEOF 1. A category already chosen is kept, so the bull mode's index
    // 3, stored as TYPEOF 4, survives this helper.
    if (d.cbTypeOf->currentIndex() < 0) d.cbTypeOf->setCurrentIndex(0);
  }
  // Returns the notes in ID order, so entry 0 is the oldest one and the tests can compare the
  // order of writing as well as the texts.
  std::vector<std::string> Notes(int aAnimal) {
    std::vector<std::string> out;
    auto q = Open("SELECT INFO FROM INFOLIBERE WHERE IDANIMAL = " + std::to_string(aAnimal) + " ORDER BY ID");
    for (; !q->q.Eof(); q->q.Next()) out.push_back(q->q.FieldByName("INFO").AsString());
    return out;
  }
};

// Every case starts from a complete animal and spoils one thing, so the message can only come from
// that check. The expected list has exactly one entry, which means a second message of the same
// kind also fails the case.
TEST_F(BaseInsert, ChecksInOrderWithTheirMessages) {
  // The fixture derives the code RO7777 from the matricol. The animal belongs to owner 11 while
  // the dialog works for owner 10, so the duplicate check has to look across owners.
  Animal(500, 11, 1, "7777");
  struct Case {
    const char* name;
    std::function<void(TfrmBaseInsert&)> change;
    TMessageKind kind;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"code", [](TfrmBaseInsert& d) { Type(d.edCodAnimal, " "); }, TMessageKind::Warning, "Introduceti Codul!"},
      {"matricol", [](TfrmBaseInsert& d) { Type(d.edMatricol, ""); }, TMessageKind::Warning, "Introduceti Matricol!"},
      {"birth", [](TfrmBaseInsert& d) { d.qMain.FieldByName("DATANASTERII").Clear(); }, TMessageKind::Warning,
       "Introduceti Data Nasterii!"},
      {"owner", [](TfrmBaseInsert& d) { d.cbProprietar->setCurrentIndex(-1); }, TMessageKind::Warning,
       "Selectati Proprietarul!"},
      {"breed", [](TfrmBaseInsert& d) { d.qMain.FieldByName("IDRASA1").SetAsInteger(0); }, TMessageKind::Warning,
       "Selectati Rasa!"},
      {"category", [](TfrmBaseInsert& d) { d.cbTypeOf->setCurrentIndex(-1); }, TMessageKind::Warning,
       "Selectati categoria!"},
      {"entry_tomorrow", [](TfrmBaseInsert& d) { d.qMain.FieldByName("DATA_INTRARE").SetAsDateTime(Today() + 1); },
       TMessageKind::Warning, "Data introdusa trebuie sa fie mai mica sau egala cu data curenta!"},
      {"duplicate_code_other_case", [](TfrmBaseInsert& d) { Type(d.edCodAnimal, "ro7777"); }, TMessageKind::Error,
       "Salvare Imposibila!\r\nAcest Cod Animal exista deja la matricol 7777 [Vaca] la proprietar Beta(RO2)!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all the cases; without clearing it, the message of the previous
    // case would still be in the list.
    shell->messages.Clear();
    TfrmBaseInsert d;
    d.Setup(-1, -1);
    d.SetIDProprietar(10);
    // A new animal has category 0 until one is chosen.
    EXPECT_EQ(d.qMain.FieldByName("TYPEOF").AsInteger(), 0);
    FillNew(d, "RO1234", "1234");
    // The change comes after FillNew; the other way round FillNew would put back the code, breed
    // or category that the case has just removed.
    c.change(d);
    d.SalvareClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Texts(c.kind), (std::vector<std::string>{c.message}));
    d.AbandonClick();
  }
  // Only the seeded animal 500 is there, so none of the refused saves left a row behind.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE"), 1);
  // An entry date of today passes.
  TfrmBaseInsert d;
  d.Setup(-1, -1);
  d.SetIDProprietar(10);
  // The code is typed in lower case on purpose: the query below finds the animal as RO1234.
  FillNew(d, "ro1234", "1234");
  d.qMain.FieldByName("DATA_INTRARE").SetAsDateTime(Today());
  EXPECT_TRUE(SaveWindowPicture(d, "frmBaseInsert"));
  d.SalvareClick();
  EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL = 'RO1234' AND IDPROPRIETAR = 10 AND TYPEOF = 1"),
            1);
}

// Two dialogs edit animal 500 one after the other, so the second one also shows that notes are
// added to the earlier ones and do not replace them.
TEST_F(BaseInsert, ChangesOfAnEditedAnimalBecomeNotesInOrderAndCalfRowsFollowTheCodes) {
  Animal(500, 10, 2, "5000", ", IDRASA1, DATANASTERII, LOT", ", 1015, '2024-01-01', 'L1'");
  Animal(501, 10, 1, "5001");
  // The calving of dam 501 points to animal 500 as its first calf and holds copies of its matricol
  // and code. Those copies have to follow when the animal is renumbered.
  Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDANIMAL1, SEXPR1, MATRICOLPR1, COD_ANIMAL_PR1, "
       "IDGLOBAL) VALUES (1, 501, 1, '2024-01-01', 500, 'F', '5000', 'RO5000', 'f1')");
  {
    // Only the name: a note, the calving row untouched.
    TfrmBaseInsert d;
    d.Setup(500, -1);
    Type(d.edNume, "Joiana");
    d.SalvareClick();
    ASSERT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  }
  // The fixture names an animal N plus its matricol, hence the old value N5000.
  EXPECT_EQ(Notes(500), (std::vector<std::string>{"Modificat Nume din [N5000] in [Joiana]"}));
  auto calf = Open("SELECT MATRICOLPR1, UPDATE_TIMESTAMP FROM FATARI WHERE ID = 1");
  EXPECT_EQ(calf->q.FieldByName("MATRICOLPR1").AsString(), "5000");
  {
    TfrmBaseInsert d;
    d.Setup(500, -1);
    // The code and the farm code are typed in lower case, and the notes must show them as stored,
    // RO5999 and T1.
    Type(d.edCodAnimal, "ro5999");
    Type(d.edMatricol, "5999");
    Type(d.edNumar, "t1");
    Type(d.edLot, "L2");
    d.qMain.FieldByName("DATANASTERII").SetAsDateTime(EncodeDate(2024, 1, 2));
    d.cbProprietar->setCurrentIndex(d.cbProprietar->findData(11));
    d.ckIntarcat->setChecked(true);
    d.SalvareClick();
    ASSERT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  }
  const auto notes = Notes(500);
  // One note from the first save plus seven from this one. The assertion stops the test here
  // because the lines below index into the vector.
  ASSERT_EQ(notes.size(), 8u);
  EXPECT_EQ(notes[1], "Modificat Cod Animal din [RO5000] in [RO5999]");
  EXPECT_EQ(notes[2], "Modificat Matricol din [5000] in [5999]");
  // The animal had no farm code before, and an empty old value is written as an empty pair of
  // brackets.
  EXPECT_EQ(notes[3], "Modificat Cod Ferma din [] in [T1]");
  EXPECT_EQ(notes[4], "Modificat Lot din [L1] in [L2]");
  // rfind with position 0 tests for a prefix, so the format of the two dates is left open.
  EXPECT_EQ(notes[5].rfind("Modificat Data Nasterii din [", 0), 0u);
  EXPECT_EQ(notes[6], "Transferat animalul de la Proprietarul [Alfa(RO1)] la [Beta(RO2)]");
  EXPECT_EQ(notes[7], "Intarcat vitel.");
  auto after = Open("SELECT MATRICOLPR1, COD_ANIMAL_PR1 FROM FATARI WHERE ID = 1");
  EXPECT_EQ(after->q.FieldByName("MATRICOLPR1").AsString(), "5999");
  EXPECT_EQ(after->q.FieldByName("COD_ANIMAL_PR1").AsString(), "RO5999");
}

// Animal 500 has a bull row marked as deleted and animal 501 has none. In both cases a new bull
// typed with the existing code must end on the existing animal with one live bull row.
TEST_F(BaseInsert, ANewBullOnAnExistingCodeReusesTheAnimalAndItsBullRow) {
  Animal(500, 10, 4, "5000");
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL, DATASTERGERE) VALUES (7, 500, 0, 't7', '2024-01-01')");
  Animal(501, 10, 4, "5001");
  struct Case {
    const char* cod;
    int animal;
  };
  // The second code is in lower case, so the lookup has to match it to the stored RO5001.
  for (const Case& c : {Case{"RO5000", 500}, Case{"ro5001", 501}}) {
    SCOPED_TRACE(c.cod);
    TfrmBaseInsert d;
    // The mode is set before Setup, as in the other tests that create the dialog themselves for a
    // bull.
    d.isTaur = true;
    d.Setup(-1, 4);
    d.SetIDProprietar(10);
    FillNew(d, c.cod, "9");
    d.SalvareClick();
    ASSERT_EQ(d.result(), QDialog::Accepted) << MessagesText();
    EXPECT_EQ(d.fResultID, c.animal);
  }
  // Still the two seeded animals: the saves wrote to them and created no third one.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE"), 2);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI WHERE IDANIMAL = 500 AND DATASTERGERE IS NULL"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI WHERE IDANIMAL = 501"), 1);
}

// Validate remembers the animal found for the code in mIDANIMAL_TAUR. If a later code did not
// replace that memory, the save would write RO8888 over animal 500.
TEST_F(BaseInsert, ACodeTypedThenChangedNoLongerReusesTheFirstAnimal) {
  Animal(500, 10, 4, "5000");
  TfrmBaseInsert d;
  d.isTaur = true;
  d.Setup(-1, 4);
  d.SetIDProprietar(10);
  FillNew(d, "RO5000", "9");
  // Called directly, without a save, so that the remembered id can be read while the dialog is
  // still open.
  ASSERT_TRUE(d.Validate());
  EXPECT_EQ(d.mIDANIMAL_TAUR, 500);
  Type(d.edCodAnimal, "RO8888");
  d.SalvareClick();
  ASSERT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  EXPECT_NE(d.fResultID, 500);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL = 'RO8888'"), 1);
}

// The reuse of an existing animal holds for new bulls only. When an animal is being edited, the
// code of another one is a duplicate even in bull mode.
TEST_F(BaseInsert, EditingABullsAnimalWithAnotherAnimalsCodeIsRefused) {
  Animal(500, 10, 4, "5000", ", IDRASA1, DATANASTERII", ", 1015, '2020-01-01'");
  Animal(501, 10, 1, "5001");
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 500, 0, 't7')");
  TfrmBaseInsert d;
  d.isTaur = true;
  d.Setup(500, -1);
  // A harmless change next to the refused one: were the save only partly stopped, it would show up
  // as a note or as a new name in the checks below.
  Type(d.edNume, "Altul");
  Type(d.edCodAnimal, "RO5001");
  d.SalvareClick();
  EXPECT_EQ(d.result(), QDialog::Rejected) << MessagesText() << d.qMain.FieldByName("COD_ANIMAL").AsString();
  ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u) << MessagesText();
  EXPECT_EQ(Texts(TMessageKind::Error)[0].rfind("Salvare Imposibila!\r\nAcest Cod Animal exista deja", 0), 0u);
  d.AbandonClick();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INFOLIBERE"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 500 AND NUME = 'N5000'"), 1);
}

// The trigger refuses the name note, which is written after the animal row and the matricol note,
// so the failing save already has work that must be undone.
TEST_F(BaseInsert, AFailureAfterThePostUndoesTheSaveAndARetryWritesEachNoteOnce) {
  Animal(500, 10, 1, "5000", ", IDRASA1, DATANASTERII", ", 1015, '2020-01-01'");
  // The sequence is the switch of the trigger: above 0 it refuses, at 0 it lets the note pass.
  // Firebird does not roll sequences back, so the switch keeps its position when the save is
  // undone.
  Exec("CREATE SEQUENCE TEST_FAIL_NOTES");
  Exec("CREATE EXCEPTION TEST_NOTE_REFUSED 'note refused'");
  // GEN_ID with a step of 0 reads the current value without changing it.
  Exec("CREATE TRIGGER TEST_FAIL_NOTE FOR INFOLIBERE BEFORE INSERT AS BEGIN "
       "IF (GEN_ID(TEST_FAIL_NOTES, 0) > 0 AND NEW.INFO STARTING WITH 'Modificat Nume') THEN "
       "EXCEPTION TEST_NOTE_REFUSED; END");
  Exec("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(TEST_FAIL_NOTES, 1); END");
  TfrmBaseInsert d;
  d.Setup(500, -1);
  Type(d.edMatricol, "5999");
  Type(d.edNume, "Joiana");
  d.SalvareClick();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u);
  // The row is still pending with what was typed.
  EXPECT_EQ(d.qMain.State(), dssEdit) << MessagesText();
  EXPECT_EQ(d.qMain.FieldByName("MATRICOL").AsString(), "5999");
  // Steps the sequence from 1 back to 0, so the same dialog can now save.
  Exec("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(TEST_FAIL_NOTES, -1); END");
  d.SalvareClick();
  ASSERT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  // The matricol note would appear twice if the first attempt had not been undone. The old values
  // are still 5000 and N5000, so the retry compares with the row as it was before the failed save.
  EXPECT_EQ(Notes(500), (std::vector<std::string>{"Modificat Matricol din [5000] in [5999]",
                                                  "Modificat Nume din [N5000] in [Joiana]"}));
}

// The answers must be registered before PickParinteClick, since that call opens the picker and
// returns only when it is closed. Argument 1 stands for the mother, as the fields checked
// afterwards show.
TEST_F(BaseInsert, ThePickerSetsAParentAndAnEmptyChoiceClearsIt) {
  // The mother belongs to owner 11 and the calf to owner 10, so the search must reach beyond the
  // calf's owner.
  Animal(400, 11, 1, "4000");
  Animal(500, 10, 2, "5000", ", IDRASA1, DATANASTERII", ", 1015, '2024-01-01'");
  TfrmBaseInsert d;
  d.Setup(500, -1);
  AnswerDialogs([](QDialog& p) {
    // A cast to a reference throws when some other dialog opens, so a wrong window cannot pass
    // unnoticed.
    auto& picker = dynamic_cast<TfrmSelectieAnimal&>(p);
    picker.edSearch->setText("4000");
    picker.FiltrareClick();
    picker.SelectieClick();
    return picker.result();
  });
  d.PickParinteClick(1);
  EXPECT_EQ(d.qMain.FieldByName("IDGLOBAL_MAMA").AsString(), "a400");
  EXPECT_EQ(d.qMain.FieldByName("COD_ANIMAL_MAMA").AsString(), "RO4000");
  EXPECT_EQ(d.lMama->text(), "RO4000 (N4000)");
  // The picker opens on the current mother; OK on an empty list removes her.
  AnswerDialogs([](QDialog& p) {
    auto& picker = dynamic_cast<TfrmSelectieAnimal&>(p);
    EXPECT_EQ(picker.qDetaliiBaza.RecordCount(), 1);
    // No animal matches this text, so the list is empty when the choice is confirmed. That means
    // no parent, and both fields must become null, not merely empty.
    picker.edSearch->setText("nimeni");
    picker.FiltrareClick();
    picker.SelectieClick();
    return picker.result();
  });
  d.PickParinteClick(1);
  EXPECT_TRUE(d.qMain.FieldByName("IDGLOBAL_MAMA").IsNull());
  EXPECT_TRUE(d.qMain.FieldByName("COD_ANIMAL_MAMA").IsNull());
  EXPECT_EQ(d.lMama->text(), "");
}

// Goes through the modal opener instead of creating the dialog, so it also covers how the flags in
// the argument are turned into the dialog's mode.
TEST_F(BaseInsert, TheBullsWindowOpensItForAnInseminationBullOfTheGenericOwner) {
  // The option supplies the birth date proposed for such a bull; the text 01.01.2000 is expected
  // in the field as 2000-01-01.
  shell->options.byTag[10107] = "01.01.2000";
  TModalOpenArgs args;
  args.argument = kBaseInsertTaur | kBaseInsertTaurIA;
  std::vector<std::string> owners;
  AnswerDialogs([&](QDialog& d) {
    auto& dialog = dynamic_cast<TfrmBaseInsert&>(d);
    for (int i = 0; i < dialog.cbProprietar->count(); ++i) owners.push_back(dialog.cbProprietar->itemText(i).toStdString());
    // Index 3 is category 4, and it is locked because the mode has already decided it.
    EXPECT_EQ(dialog.cbTypeOf->currentIndex(), 3);
    EXPECT_FALSE(dialog.cbTypeOf->isEnabled());
    EXPECT_EQ(DateToStrISO(dialog.qMain.FieldByName("DATANASTERII").AsDateTime()), "2000-01-01");
    dialog.cbProprietar->setCurrentIndex(0);
    FillNew(dialog, "DE1234", "1234");
    // FillNew has just written 2023-03-01, so the proposed date is put back after it.
    dialog.qMain.FieldByName("DATANASTERII").SetAsDateTime(EncodeDate(2000, 1, 1));
    dialog.SalvareClick();
    return dialog.result();
  });
  ASSERT_EQ(ModalOpeners().Open(kBaseInsert, args), QDialog::Accepted) << MessagesText();
  // Alfa and Beta are missing from the list: in this mode only the generic owner can be chosen.
  EXPECT_EQ(owners, (std::vector<std::string>{"PROPRIETAR GENERIC (PROPRIETAR GENERIC)"}));
  // The opener hands the id of the new animal back in args.id, and the join proves that this very
  // animal received a bull row.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI T JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE A.COD_ANIMAL = 'DE1234' "
                     "AND A.TYPEOF = 4 AND T.ID > 0 AND A.ID = " + std::to_string(args.id)),
            1);
}

}  // namespace
}  // namespace bovaris::testing
