// The female window's last major event (calf pictures, dead calves, going to
// a calf), its two views of the events since it and their colours, and the
// selection of its areas.
#include <QCoreApplication>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "desktop/animals/events/frm_femele.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/session.h"

namespace bovaris::testing {
namespace {

class FemelePictures : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
    Animal(100, 10, 1, "1000");
    Animal(101, 10, 1, "1010");
    Animal(200, 10, 4, "2000");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 200, 0, 't7')");
  }
  void TearDown() override {
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    AnimalsFixture::TearDown();
  }
  // A calving of animal 100, 60 days ago: calf 1 dead and not viable, calf 2
  // a female whose animal row is aCalf2 (0 for none).
  void Calving(int aCalf2) {
    Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, MODFATARE, ISMORT1, ISNEVIABIL1, IDANIMAL2, "
         "SEXPR2, MATRICOLPR2, COD_ANIMAL_PR2, IDGLOBAL) VALUES (3, 100, 0, " +
         Day(-60) + ", 'Usoara', 1, 1, " + (aCalf2 > 0 ? std::to_string(aCalf2) : std::string("NULL")) +
         ", 'F', 'V55', 'RO-V55', 'f3')");
  }
  void Mating(int aID, int aDaysAgo, const std::string& aConfirmare) {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, CONFIRMARE_GESTATIE, "
         "IDGLOBAL) VALUES (" +
         std::to_string(aID) + ", 100, 0, 7, " + Day(-aDaysAgo) + ", " + std::to_string(aID) + ", '" + aConfirmare +
         "', 'm" + std::to_string(aID) + "')");
  }
};

TEST_F(FemelePictures, ACalvingShowsTheDeadCalfAndTheFemalePictureAndGoesToTheLiveCalf) {
  Animal(300, 10, 2, "V55");
  Calving(300);
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  TfrmFemele& f = *w->frmFemele;
  EXPECT_TRUE(f.pFatare->isVisibleTo(w));
  EXPECT_FALSE(f.pAvort->isVisibleTo(w));
  EXPECT_FALSE(f.lMajor->isVisibleTo(w));
  EXPECT_EQ(f.lModFatare->text(), "Usoara");
  EXPECT_TRUE(f.lDataFatare->text().endsWith("(60)")) << f.lDataFatare->text().toStdString();
  // Calf 1: the dead-calf text and no data or picture.
  EXPECT_EQ(f.lProdusMort[0]->text(), "FATAT MORT (NEVIABIL)");
  EXPECT_TRUE(f.lProdusMort[0]->isVisibleTo(w));
  EXPECT_FALSE(f.lProdusMatricol[0]->isVisibleTo(w));
  EXPECT_FALSE(f.imgProdus[0]->isVisibleTo(w));
  // Calf 2: its data and the female picture.
  EXPECT_FALSE(f.lProdusMort[1]->isVisibleTo(w));
  EXPECT_EQ(f.lProdusSex[1]->text(), "F");
  EXPECT_EQ(f.lProdusMatricol[1]->text(), "V55");
  EXPECT_EQ(f.lProdusCod[1]->text(), "RO-V55");
  EXPECT_TRUE(f.imgProdus[1]->isVisibleTo(w));
  EXPECT_EQ(f.imgProdus[1]->property("sex").toString(), "F");
  EXPECT_EQ(f.imgProdus[1]->pixmap().toImage(), CalfPicture("F").toImage());
  EXPECT_NE(CalfPicture("F").toImage(), CalfPicture("M").toImage());
  EXPECT_TRUE(CalfPicture("").isNull());
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale_female_calving"));

  // A double-click on the major event selects it and opens its calving.
  int opened = 0;
  AnswerDialogs([&](QDialog&) {
    ++opened;
    return int(QDialog::Rejected);
  });
  QTest::mouseDClick(f.lModFatare, Qt::LeftButton);
  EXPECT_EQ(f.selectedTypeOfEvent, 2);
  EXPECT_EQ(f.GetTypeOfEventSelected(), 3);
  EXPECT_EQ(f.GetIDEventSelected(), 3);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(f.pMajor->palette().color(QPalette::Window), QColor(0, 255, 255));

  // Calf 1 has no animal: nothing happens; calf 2's registration number goes to her.
  QTest::mouseDClick(f.lProdusMatricol[0], Qt::LeftButton);
  EXPECT_EQ(w->Data().GetID(), 100);
  QTest::mouseDClick(f.lProdusMatricol[1], Qt::LeftButton);
  EXPECT_EQ(w->Data().GetID(), 300);
  EXPECT_TRUE(Texts(TMessageKind::Warning).empty()) << MessagesText();
}

TEST_F(FemelePictures, ACalfNoLongerInTheRegisterIsNotFound) {
  Animal(300, 10, 2, "V55");
  Calving(300);
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  Exec("DELETE FROM ANIMALE WHERE ID = 300");
  QTest::mouseDClick(w->frmFemele->lProdusCod[1], Qt::LeftButton);
  EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{"Nu s-a putut identifica acest cod!"});
  EXPECT_EQ(w->Data().GetID(), 100);
}

TEST_F(FemelePictures, AnAbortionIsTheMajorEventAndTheOptionTextsStandForNone) {
  shell->options.byTag[10113] = "Fara eveniment major";
  shell->options.byTag[10123] = "Nimic de la ultimul";
  TfrmAnimale* w = OpenOn(101);
  ASSERT_NE(w, nullptr);
  TfrmFemele& f = *w->frmFemele;
  EXPECT_TRUE(f.lMajor->isVisibleTo(w));
  EXPECT_EQ(f.lMajor->text(), "Fara eveniment major");
  EXPECT_FALSE(f.pAvort->isVisibleTo(w));
  EXPECT_FALSE(f.pFatare->isVisibleTo(w));
  EXPECT_TRUE(f.lNoEvent->isVisibleTo(w));
  EXPECT_EQ(f.lNoEvent->text(), "Nimic de la ultimul");
  EXPECT_FALSE(f.twEvents->isVisibleTo(w));
  EXPECT_FALSE(f.pUltimul->isVisibleTo(w));
  Exec("INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT, MODAVORT, IDGLOBAL) VALUES (4, 101, 0, " +
       Day(-10) + ", 'Spontan', 'v4')");
  f.RefreshInfo(-1);
  EXPECT_TRUE(f.pAvort->isVisibleTo(w));
  EXPECT_FALSE(f.lMajor->isVisibleTo(w));
  EXPECT_EQ(f.lModAvort->text(), "Spontan");
  EXPECT_TRUE(f.lDataAvort->text().endsWith("(10)"));
  // The panel shown on the refresh is laid out with the next layout request: its rows one under the other.
  QCoreApplication::processEvents();
  EXPECT_GT(f.lModAvort->geometry().top(), f.lDataAvort->geometry().bottom());
  EXPECT_GT(f.lDataAvort->geometry().left(), 0);
  EXPECT_GE(f.pAvort->height(), f.pAvort->minimumSizeHint().height());
}

TEST_F(FemelePictures, TheTwoViewsOfTheEventsTheirColoursAndTheStoredChoice) {
  shell->options.byTag[10016] = "283";
  Mating(5, 30, "");
  Mating(6, 5, "G");
  Exec("INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL) VALUES (1, 100, 0, " + Day(-20) +
       ", 'c1')");
  Exec("INSERT INTO INTARCARI (ID, IDANIMAL, IDOPERATOR, DATAINTARCARE, IDGLOBAL) VALUES (2, 100, 0, " + Day(-25) +
       ", 'i2')");
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  TfrmFemele* f = w->frmFemele;
  // Only the newest event: the mating of 5 days ago, with its details.
  EXPECT_FALSE(f->typeOfViewEvents);
  EXPECT_TRUE(f->pUltimul->isVisibleTo(w));
  EXPECT_FALSE(f->twEvents->isVisibleTo(w));
  EXPECT_EQ(f->lTipEveniment->text(), "Monta");
  EXPECT_TRUE(f->pMontaDetails->isVisibleTo(w));
  EXPECT_EQ(f->lNumarMonta->text(), "6");
  EXPECT_EQ(f->lConfirmare->text(), "G");
  EXPECT_FALSE(f->lPretAchizitie->isVisibleTo(w));
  EXPECT_TRUE(f->lGestatie->text().endsWith("(278)")) << f->lGestatie->text().toStdString();
  EXPECT_TRUE(f->actArataCurent->isChecked());
  // A click on the panel selects its event.
  QTest::mouseClick(f->lTipEveniment, Qt::LeftButton);
  EXPECT_EQ(f->selectedTypeOfEvent, 1);
  EXPECT_EQ(f->GetIDEventSelected(), 6);
  EXPECT_EQ(f->GetTypeOfEventSelected(), 1);
  EXPECT_TRUE(f->btnStergeEveniment->isEnabled());
  EXPECT_EQ(f->pEvents->palette().color(QPalette::Window), QColor(0, 255, 255));
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale_female_newest"));

  // All events in the grid, newest first, each row in its kind's colour.
  f->actArataToate->trigger();
  EXPECT_TRUE(f->typeOfViewEvents);
  EXPECT_TRUE(f->twEvents->isVisibleTo(w));
  EXPECT_FALSE(f->pUltimul->isVisibleTo(w));
  struct Row {
    const char* kind;
    QColor colour;
  };
  const std::vector<Row> expected = {{"Monta", QColor(255, 255, 128)},
                                     {"Caldura", QColor(128, 255, 128)},
                                     {"Intarcare", QColor(64, 128, 128)},
                                     {"Monta", QColor(255, 255, 128)}};
  ASSERT_EQ(f->twEvents->rowCount(), static_cast<int>(expected.size()));
  for (int r = 0; r < f->twEvents->rowCount(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(f->twEvents->item(r, 0)->text(), expected[r].kind);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(f->twEvents->item(r, c)->background().color(), expected[r].colour);
  }
  EXPECT_EQ(EventKindColor(2), QColor(255, 128, 128));
  EXPECT_EQ(EventKindColor(3), QColor(0, 255, 255));
  EXPECT_EQ(f->GetIDEventSelected(), 6);
  f->twEvents->selectRow(2);
  EXPECT_EQ(f->GetTypeOfEventSelected(), 4);
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale_female_all_events"));

  // The choice is kept for the next window.
  delete w;
  w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->frmFemele->typeOfViewEvents);
  EXPECT_TRUE(w->frmFemele->twEvents->isVisibleTo(w));
  // Back to the newest event: the selection moves back to it.
  w->frmFemele->twEvents->selectRow(1);
  w->frmFemele->actArataCurent->trigger();
  EXPECT_FALSE(w->frmFemele->typeOfViewEvents);
  EXPECT_EQ(w->frmFemele->GetIDEventSelected(), 6);
  // A click on the memos clears the selection.
  QTest::mouseClick(w->frmFemele->mObservatii->viewport(), Qt::LeftButton);
  EXPECT_EQ(w->frmFemele->selectedTypeOfEvent, 0);
  EXPECT_FALSE(w->frmFemele->btnModificaEveniment->isEnabled());
}

TEST_F(FemelePictures, ThePurchasePriceOfTheSemenShowsWithItsOption) {
  shell->options.byTag[10020] = "1";
  shell->options.byTag[10034] = "1";
  Mating(5, 3, "");
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->frmFemele->lPretAchizitie->isVisibleTo(w));
  EXPECT_TRUE(w->frmFemele->lPretAchizitieCaption->isVisibleTo(w));
}

}  // namespace
}  // namespace bovaris::testing
