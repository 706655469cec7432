// The female's advanced details on "Detalii Avansate" and their dialog.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "desktop/animals/events/frm_femele_avansate.h"
#include "desktop/animals/events/frm_masculi.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Opens the animal register on an animal and checks which advanced details panel it shows, then
// edits a female's details through the modal dialog. Each edit is traced from the dialog's fields
// to the DETALIIFEMELEAVANSATE row and back to the panel's labels. The dialog runs inside the
// button's click, so AnswerDialogs has to be given its handler before each click. Fields and
// labels are both addressed by a column's position in kDetaliiFemeleColumns.
class FemeleAvansate : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    // The session's owner is chosen before any test opens the register.
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
    Animal(100, 10, 1, "1000");
  }
  // The register window is found by name and deleted before the base fixture is torn down; a test
  // that never opened it leaves nothing to delete.
  void TearDown() override {
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    AnimalsFixture::TearDown();
  }
  static void Type(TDBEdit* aEdit, const char* aText) {
    aEdit->setText(aText);
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  // Compares the text, not the pointers. An unknown name gives the size of the list, which is no
  // valid position in edValues or lValues, so callers must pass an existing column.
  static std::size_t Index(const char* aColumn) {
    for (std::size_t i = 0; i < kDetaliiFemeleColumns.size(); ++i)
      if (std::string(kDetaliiFemeleColumns[i]) == aColumn) return i;
    return kDetaliiFemeleColumns.size();
  }
};

TEST_F(FemeleAvansate, TheRowIsCreatedOnSaveEditedAfterAndTheCOPValuesStandInWhileChecked) {
  std::string error;
  auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
  ASSERT_NE(w, nullptr) << error;
  ASSERT_TRUE(w->LocateAnimal(100));
  TfrmFemeleAvansate& f = *w->frmFemeleAvansate;
  EXPECT_FALSE(f.isHidden());  // on "Detalii Avansate"
  EXPECT_TRUE(w->frmMasculiAvansate->isHidden());
  // No row: nothing shown.
  for (QLabel* l : f.lValues) EXPECT_TRUE(l->text().isEmpty());
  EXPECT_FALSE(f.cbCOP->isChecked());
  EXPECT_FALSE(f.cbCOP->isEnabled());

  // Only three columns are typed, and the handler hands the dialog's own result back as the answer
  // to the modal call.
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmDetaliiFemeleAvansatModify&>(dialog);
    EXPECT_FALSE(d.cbCOP->isChecked());
    for (TDBEdit* e : d.edValues) EXPECT_TRUE(e->isEnabled());
    Type(d.edValues[Index("HLINDEX")], "2");
    Type(d.edValues[Index("HLLAPTE")], "8123.5");
    Type(d.edValues[Index("NRLACTATII")], "3");
    EXPECT_TRUE(SaveWindowPicture(d, "frmDetaliiFemeleAvansatModify"));
    d.sbtnSaveClick();
    return d.result();
  });
  f.btnModificaDetalii->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELEAVANSATE"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = 100 AND HLINDEX = 2 AND "
                     "HLLAPTE = 8123.5 AND NRLACTATII = 3 AND TYPEOFDETAILS = 0 AND DATAACTUALIZARE IS NOT NULL"),
            1);
  // Compared as a number, so the way the label formats decimals does not matter.
  EXPECT_EQ(f.lValues[Index("HLLAPTE")]->text().toDouble(), 8123.5);
  EXPECT_EQ(f.lValues[Index("NRLACTATII")]->text(), "3");
  w->pcAnimaleDetails->setCurrentWidget(f.parentWidget());
  EXPECT_TRUE(f.isVisibleTo(w));
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale_female_advanced"));

  // Saving without a change writes nothing: the date of the last change stays.
  Exec("UPDATE DETALIIFEMELEAVANSATE SET DATAACTUALIZARE = '2020-01-02 03:04:05', COPHLLAPTE = 9900, "
       "COPNRLACTATII = 5");
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmDetaliiFemeleAvansatModify&>(dialog);
    d.sbtnSaveClick();
    return d.result();
  });
  f.btnModificaDetalii->click();
  // The date was set to a fixed day in 2020, so any write by the dialog would have replaced it.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELEAVANSATE WHERE DATAACTUALIZARE = '2020-01-02 03:04:05'"), 1);

  // The COP box: the values cannot be typed and the window shows the COP columns.
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmDetaliiFemeleAvansatModify&>(dialog);
    // Ticking the box is the only change made here, and it is enough for the row to be written and
    // dated anew, while the typed values stay stored.
    d.cbCOP->click();
    for (TDBEdit* e : d.edValues) EXPECT_FALSE(e->isEnabled());
    d.sbtnSaveClick();
    return d.result();
  });
  f.btnModificaDetalii->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELEAVANSATE"), 1);
  EXPECT_EQ(QueryInt("SELECT TYPEOFDETAILS FROM DETALIIFEMELEAVANSATE"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELEAVANSATE WHERE HLLAPTE = 8123.5"), 1);  // kept
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELEAVANSATE WHERE DATAACTUALIZARE > '2020-01-03'"), 1);
  EXPECT_TRUE(f.cbCOP->isChecked());
  // The label now shows COPHLLAPTE, 9900, in place of the stored 8123.5.
  EXPECT_EQ(f.lValues[Index("HLLAPTE")]->text().toDouble(), 9900.0);
  EXPECT_EQ(f.lValues[Index("NRLACTATII")]->text(), "5");
  // HLINDEX still holds 2, but the panel does not fall back to it when the COP value is empty.
  EXPECT_TRUE(f.lValues[Index("HLINDEX")]->text().isEmpty());  // no COP value

  // Opened again, the dialog starts checked with the values locked.
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmDetaliiFemeleAvansatModify&>(dialog);
    EXPECT_TRUE(d.cbCOP->isChecked());
    for (TDBEdit* e : d.edValues) EXPECT_FALSE(e->isEnabled());
    // Closes the dialog without saving, as only its starting state matters.
    return int(QDialog::Rejected);
  });
  f.btnModificaDetalii->click();
}

TEST_F(FemeleAvansate, AMaleShowsTheMaleDetailsInstead) {
  // Added before the window opens, so the register can locate it.
  Animal(200, 10, 4, "2000");
  std::string error;
  auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
  ASSERT_NE(w, nullptr) << error;
  ASSERT_TRUE(w->LocateAnimal(200));
  EXPECT_TRUE(w->frmFemeleAvansate->isHidden());
  EXPECT_FALSE(w->frmMasculiAvansate->isHidden());
  // Returning to the female in the same window shows that the panels are swapped whenever the
  // current animal changes, not just on opening.
  ASSERT_TRUE(w->LocateAnimal(100));
  EXPECT_FALSE(w->frmFemeleAvansate->isHidden());
  EXPECT_TRUE(w->frmMasculiAvansate->isHidden());
}

}  // namespace
}  // namespace bovaris::testing
