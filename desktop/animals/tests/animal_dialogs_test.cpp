// The animal picker, the generic animal, the inactivation and the register
// details dialogs, and the health list of the register's data module.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>

#include "core/text/core_functions.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animal_generic.h"
#include "desktop/animals/register/frm_detalii_registru.h"
#include "desktop/animals/register/frm_selectie_animal.h"
#include "desktop/animals/register/frm_stergere.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Every test starts with owners 10 and 11 in the database, so a case can place animals under two
// different owners. The two static helpers stand in for the user: one puts text into a data-bound
// edit, the other reads back what the picker lists.
class AnimalDialogs : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Owner(11, "Beta", "RO2", true);
  }
  // Qt emits textEdited only for user input, not for setText, so the data link is marked modified
  // by hand before UpdateData is asked to pass the text on to the field. A test that only set the
  // text would not imitate typing.
  static void Type(TDBEdit* aEdit, const std::string& aText) {
    aEdit->setText(QString::fromStdString(aText));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  // Walks the picker's own query, so the cursor is left at the end afterwards. Codes come back in
  // the order of the query, which the comparisons rely on.
  static std::vector<std::string> Codes(TfrmSelectieAnimal& p) {
    std::vector<std::string> out;
    for (p.qDetaliiBaza.First(); !p.qDetaliiBaza.Eof(); p.qDetaliiBaza.Next())
      out.push_back(p.qDetaliiBaza.FieldByName("COD_ANIMAL").AsString());
    return out;
  }
};

// Animals 1 and 2 are cows under different owners, the second with DATASTERGERE filled in, and
// animal 3 is of category 4. All three names contain "oian", so only the category can keep the
// third out of a search.
TEST_F(AnimalDialogs, PickerSearchesEveryOwnerByCategoryWithFourCharacters) {
  Animal(1, 10, 1, "0001");
  Exec("UPDATE ANIMALE SET NUME = 'Joiana Mare' WHERE ID = 1");
  Animal(2, 11, 1, "0002", ", DATASTERGERE", ", '2024-01-01'");
  Exec("UPDATE ANIMALE SET NUME = 'joianica' WHERE ID = 2");
  Animal(3, 10, 4, "0003");
  Exec("UPDATE ANIMALE SET NUME = 'Joiana Taur' WHERE ID = 3");
  TfrmSelectieAnimal p;
  p.Setup(1, "");
  EXPECT_EQ(p.windowTitle(), "Selectie Animal - VACA");
  EXPECT_TRUE(Codes(p).empty());
  struct Case {
    const char* text;
    bool accepted;
  };
  // The length is counted without trimming: three spaces are refused like "joi", but four spaces
  // pass.
  for (const Case& c : {Case{"joi", false}, Case{"   ", false}, Case{"    ", true}}) {
    SCOPED_TRACE(c.text);
    shell->messages.Clear();
    p.edSearch->setText(c.text);
    EXPECT_EQ(p.FiltrareClick(), c.accepted);
    EXPECT_EQ(Texts(TMessageKind::Warning),
              c.accepted ? std::vector<std::string>{}
                         : std::vector<std::string>{"Introduceti cel putin 4(patru) caractere pentru filtrare!"});
  }
  p.rgTypeOfSearch[2]->setChecked(true);
  p.edSearch->setText("OIAN");
  ASSERT_TRUE(p.FiltrareClick());
  // "OIAN" is found inside both "Joiana Mare" and "joianica", whatever the letter case. The other
  // owner's cow with a DATASTERGERE is listed too, while "Joiana Taur" is not.
  EXPECT_EQ(Codes(p), (std::vector<std::string>{"RO0001", "RO0002"}));
  // A pattern character is only a character.
  p.edSearch->setText("Joi%");
  // "Joi%" is four characters long, so it passes the length check. Taken as a wildcard it would
  // match both cows, which is why the empty list is the proof.
  ASSERT_TRUE(p.FiltrareClick());
  EXPECT_TRUE(Codes(p).empty());
  // Opening on the current parent shows exactly that animal.
  TfrmSelectieAnimal q;
  q.Setup(4, "a3");
  EXPECT_EQ(Codes(q), (std::vector<std::string>{"RO0003"}));
  // Choosing on an empty list: OK with no animal.
  TfrmSelectieAnimal e;
  e.Setup(1, "");
  e.SelectieClick();
  EXPECT_EQ(e.result(), QDialog::Accepted);
  EXPECT_TRUE(e.ResultIDGLOBAL.empty());
}

// The column outlives the dialog that set it, so each picker is destroyed before the next one is
// built. Column 1 is dropped with the rejected dialog, the second picker therefore still starts at
// 0, and its column 2 reaches the third.
TEST_F(AnimalDialogs, PickerKeepsTheSearchColumnOnlyWhenARowWasChosen) {
  {
    TfrmSelectieAnimal p;
    p.Setup(1, "");
    p.SetSearchColumn(1);
    p.reject();
  }
  {
    TfrmSelectieAnimal p;
    EXPECT_EQ(p.SearchColumn(), 0);
    p.SetSearchColumn(2);
    p.SelectieClick();
  }
  TfrmSelectieAnimal p;
  EXPECT_EQ(p.SearchColumn(), 2);
}

// The session owner is 10 but the existing animal belongs to 11, so the clash on "ro0001" shows
// that the code is compared across owners. It also shows that lower case input collides with the
// stored "RO0001".
TEST_F(AnimalDialogs, GenericBullUnderTheGenericOwnerAndCodesUniqueEverywhere) {
  Session().Update([](TSessionValues& v) { v.idProprietar = 10; });
  Animal(1, 11, 1, "0001");
  shell->options.byTag[10107] = "";
  struct Case {
    const char* cod;
    bool saved;
  };
  for (const Case& c : {Case{"ro0001", false}, Case{"de7777", true}}) {
    SCOPED_TRACE(c.cod);
    shell->messages.Clear();
    TfrmAnimalGeneric g;
    g.fTypeOf = 4;
    g.Setup(dssInsert, -1);
    EXPECT_EQ(g.windowTitle(), "Adaugare Animal Generic - TAUR");
    EXPECT_TRUE(g.qLocal.FieldByName("DATANASTERII").IsNull());
    Type(g.edCodAnimal, c.cod);
    Type(g.edMatricol, "7777");
    g.cbRasa[0]->setCurrentIndex(0);
    g.sbtnSaveClick();
    EXPECT_EQ(g.result() == QDialog::Accepted, c.saved) << MessagesText() << WindowDialogs();
    if (!c.saved) {
      ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u) << MessagesText() << WindowDialogs();
      // rfind with position 0 tests for a prefix, so the rest of the message after the matricol
      // may vary.
      EXPECT_EQ(Texts(TMessageKind::Error)[0].rfind("Salvare Imposibila!\r\nAcest Cod Animal exista deja la matricol 0001", 0),
                0u);
      g.sbtnCancelClick();
    } else {
      EXPECT_EQ(g.ResultCODANIMAL, "DE7777");
    }
  }
  // The join on the owner's IDGLOBAL proves that the bull went to the generic owner and not to
  // owner 10 of the session.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE A JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR WHERE "
                     "A.COD_ANIMAL = 'DE7777' AND A.TYPEOF = 4 AND P.IDGLOBAL = 'PROPRIETAR_GENERIC_12345'"),
            1);
  // Breeds follow the picker's rules.
  TfrmAnimalGeneric g;
  g.fTypeOf = 1;
  g.Setup(dssInsert, -1);
  Type(g.edCodAnimal, "de8888");
  Type(g.edMatricol, "8888");
  g.cbRasa[0]->setCurrentIndex(0);
  g.cbRasa[1]->setCurrentIndex(0);
  // The shares add up to 100, leaving the repeated breed as the only thing to warn about.
  g.sePercent[0]->setValue(50);
  g.sePercent[1]->setValue(50);
  shell->messages.Clear();
  g.sbtnSaveClick();
  EXPECT_EQ(Texts(TMessageKind::Warning), (std::vector<std::string>{"Rasei 1 nu poate fi identica cu Rasa 2!"}));
  // One breed: saved with its breed text.
  g.cbRasa[1]->setCurrentIndex(-1);
  g.sePercent[1]->setValue(0);
  g.sePercent[0]->setValue(100);
  const std::string breed = g.cbRasa[0]->currentText().toStdString();
  g.sbtnSaveClick();
  ASSERT_EQ(g.result(), QDialog::Accepted) << MessagesText();
  // The expected text is read from RASE through IDRASA1, so the stored breed text is checked
  // against the stored breed key. The combo text only serves the failure message.
  auto q = Open("SELECT R.DENUMIRE, A.RASA_DENUMIRE FROM ANIMALE A JOIN RASE R ON R.ID = A.IDRASA1 WHERE "
                "A.COD_ANIMAL = 'DE8888'");
  ASSERT_FALSE(q->q.Eof()) << breed;
  EXPECT_EQ(q->q.Fields()[1].AsString(), q->q.Fields()[0].AsString());
}

// ISDIRTY is reset to 0 after the insert, so a 1 found later can only come from the dialog's save.
TEST_F(AnimalDialogs, InactivationKeepsAnExitDateAndAbandonChangesNothing) {
  Animal(1, 10, 1, "0001", ", DATASTERGERE_EFECTIVA", ", '2024-02-03'");
  Exec("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = 1");
  {
    TfrmStergere d;
    d.Setup(1);
    // An exit date already on the animal is shown as it is, and the save below must leave it at
    // 2024-02-03.
    EXPECT_EQ(DateToStrISO(d.qMain.FieldByName("DATASTERGERE_EFECTIVA").AsDateTime()), "2024-02-03");
    EXPECT_TRUE(SaveWindowPicture(d, "frmStergere_existenta"));
    d.AbandonClick();
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 1 AND DATASTERGERE IS NULL AND ISDIRTY = 0"), 1);
  TfrmStergere d;
  d.Setup(1);
  d.cbTipIesire->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the signal
  // is raised by hand for the dialog to react. Index 1 ends up as TYPEOF_IESIRE 12.
  emit d.cbTipIesire->activated(1);
  d.SalvareClick();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 1 AND DATASTERGERE IS NOT NULL AND TYPEOF_IESIRE = 12 "
                     "AND DATASTERGERE_EFECTIVA = '2024-02-03' AND ISDIRTY = 1"),
            1);
}

TEST_F(AnimalDialogs, RegisterDetailsRefuseFutureDatesAndAcceptAnEmptyExit) {
  Animal(1, 10, 1, "0001");
  Exec("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = 1");
  {
    TfrmDetaliiRegistruExploatatie d;
    d.Setup(dssEdit, 1);
    EXPECT_TRUE(SaveWindowPicture(d, "frmDetaliiRegistruExploatatie"));
    // Tomorrow is the nearest date that must be refused.
    d.qLocal.FieldByName("DATASTERGERE_EFECTIVA").SetAsDateTime(Today() + 1);
    d.sbtnSaveClick();
    EXPECT_EQ(Texts(TMessageKind::Warning),
              (std::vector<std::string>{"Data introdusa trebuie sa fie mai mica sau egala cu data curenta!"}));
    // The dialog stays open after the refusal. Clearing the field makes it null, which the second
    // save accepts and stores as NULL.
    d.qLocal.FieldByName("DATASTERGERE_EFECTIVA").Clear();
    Type(d.edDocumentIntrare, "DOC-5");
    d.sbtnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText();
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 1 AND DOCUMENT_INTRARE = 'DOC-5' AND ISDIRTY = 1 AND "
                     "DATASTERGERE_EFECTIVA IS NULL"),
            1);
  // A missing animal stops the dialog.
  TfrmDetaliiRegistruExploatatie d;
  EXPECT_THROW(d.Setup(dssEdit, 99), std::exception);
}

// One affection, row 1 of ANIMALE_AFECTIUNI, gets two children through IDAA: a medicine and a
// plain treatment. The list is expected to hold one row for each child.
TEST_F(AnimalDialogs, HealthListShowsEachNodeOnceWithItsTreatmentTexts) {
  Session().Update([](TSessionValues& v) { v.idProprietar = 10; });
  Animal(1, 10, 1, "0001");
  Exec("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (50, 'ml', 'um50')");
  Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (30, 'Mastita', 'af30')");
  Exec("INSERT INTO TRATAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (40, 'Masaj', 'tr40')");
  Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, IDGLOBAL) VALUES (60, 'Penicilina', 50, 'md60')");
  Exec("INSERT INTO ANIMALE_AFECTIUNI (ID, IDANIMAL, IDAFECTIUNE, TYPEOF, DATAEVENT, IDGLOBAL) "
       "VALUES (1, 1, 30, 21, '2024-05-10', 'aa1')");
  // The value is quantity times price, 2.5 x 4 = 10. The unit "ml" in the text is reached through
  // the medicine's IDUM, and the zero PROCENTSOLUTIE leaves no trace in it.
  Exec("INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, IDMEDICAMENT, CANTITATE, PRETVANZARE, "
       "MODADMINISTRARE, PROCENTSOLUTIE, IDGLOBAL) VALUES (11, 1, 1, 60, 2.5, 4, 'im', 0, 'tm11')");
  // No price is given here, so the value comes out as 0 although the quantity is 1.
  Exec("INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, IDTRATAMENT, CANTITATE, IDGLOBAL) "
       "VALUES (12, 1, 1, 40, 1, 'tm12')");
  TdmAnimale dm;
  dm.OpenRefresh({0, 0}, false, 1);
  dm.OpenRefreshAfectiuni(-1, 0);
  TIB_Query& q = dm.qEventsAfectiuniTratamente;
  std::vector<std::vector<std::string>> rows;
  for (q.First(); !q.Eof(); q.Next())
    rows.push_back({q.FieldByName("TYPESTRING").AsString(), q.FieldByName("AFECTIUNE_STR").AsString(),
                    q.FieldByName("TRATAMENT_STR").AsString(), std::to_string(q.FieldByName("VALOARE").AsFloat())});
  // The type and the affection name appear on the first row only and are blank on the second,
  // which belongs to the same affection. Both sides format the value with std::to_string, so 10 is
  // compared as the same fixed-point text.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Afectiune", "Mastita", "2.5 x (ml) x Penicilina (im)",
                                                           std::to_string(10.0)},
                                                          {"", "", "Masaj", std::to_string(0.0)}}));
}

}  // namespace
}  // namespace bovaris::testing
