// The male windows inside the register and the advanced male details dialog.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "desktop/animals/events/frm_masculi.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Opens the register window on a single animal of owner 10 and drives its male panel and the
// dialog behind the panel's button. The session must name owner 10 before the window opens, and
// the animal must be located before the panel is read. Values typed in the dialog are checked
// three times over: by the dialog's result, by the recorded messages and by the rows in
// DETALIIMASCULIAVANSATE. The window outlives a test body, so TearDown deletes it before the base
// fixture is torn down.
class MasculiWindow : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
    Animal(200, 10, 4, "2000");
    Exec("UPDATE ANIMALE SET OBSERVATII = 'linistit' WHERE ID = 200");
  }
  void TearDown() override {
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    AnimalsFixture::TearDown();
  }
};

TEST_F(MasculiWindow, FertilityOf100IsAcceptedAndAboveOrBelowRefused) {
  std::string error;
  auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
  ASSERT_NE(w, nullptr) << error;
  ASSERT_TRUE(w->LocateAnimal(200));
  // isVisibleTo(w) asks whether the panel would show if the window did, so the check holds even
  // when the window itself is not on screen.
  EXPECT_TRUE(w->frmMasculi->isVisibleTo(w));
  EXPECT_EQ(w->frmMasculi->mObservatii->toPlainText(), "linistit");
  struct Case {
    const char* typed;
    const char* warning;
  };
  AnswerDialogs([&](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmDetaliiMasculiAvansatModify&>(dialog);
    // The three values go through one open dialog. 100 comes last because an accepted save ends
    // it; 100.5 and -1 must leave it unaccepted.
    for (const Case& c : {Case{"100.5", "Procentul de fecunditate nu poate depasi 100%!"},
                          Case{"-1", "Procentul de fecunditate nu poate fi Negativ!"}, Case{"100", nullptr}}) {
      SCOPED_TRACE(c.typed);
      shell->messages.Clear();
      d.edProcentFecunditate->setText(c.typed);
      // Setting the text from code is not typing, so the test marks the link as modified itself
      // and then pushes the text into the field.
      d.edProcentFecunditate->DataLink().SetModified(true);
      d.edProcentFecunditate->DataLink().UpdateData();
      d.sbtnSaveClick();
      if (c.warning) {
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{c.warning});
        EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIMASCULIAVANSATE"), 0);
      } else {
        EXPECT_EQ(d.result(), QDialog::Accepted) << MessagesText() << WindowDialogs();
      }
    }
    return d.result();
  });
  w->frmMasculiAvansate->btnModificaDetalii->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIMASCULIAVANSATE WHERE IDANIMAL = 200 AND PROCENTFECUNDITATE = 100"),
            1);
  EXPECT_EQ(w->frmMasculiAvansate->lProcentFecunditate->text().toDouble(), 100.0);
  // A second save edits the same row.
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmDetaliiMasculiAvansatModify&>(dialog);
    d.edProdusiFemele->setText("12");
    d.edProdusiFemele->DataLink().SetModified(true);
    d.edProdusiFemele->DataLink().UpdateData();
    d.sbtnSaveClick();
    return d.result();
  });
  w->frmMasculiAvansate->btnModificaDetalii->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIMASCULIAVANSATE"), 1);
  // No WHERE clause is needed because the count just above has proved that the table holds a
  // single row.
  EXPECT_EQ(QueryInt("SELECT PRODUSIFEMELE FROM DETALIIMASCULIAVANSATE"), 12);
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale_male"));
}

}  // namespace
}  // namespace bovaris::testing
