// The animal window's panels: the history legend's colours, the pedigree
// tree's proportions and the inactivation panel's handle.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"

namespace bovaris::testing {
namespace {

// Drives the animal window through its own widgets and checks what the user would see of its
// panels. SetUp adds owner 10 and makes it the session's owner, so animals added for it are the
// ones a newly opened window can locate. A test adds its rows first, opens the window, clicks or
// resizes, then reads colours, geometry and fonts. Screen height and the registered window are
// shared between tests, so TearDown puts both back before the database goes.
class AnimalePanels : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
  }
  void TearDown() override {
    CloseWindow();
    SetRezolutieHeight(0);
    AnimalsFixture::TearDown();
  }
  TfrmAnimale* OpenWindow() {
    std::string error;
    auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
    EXPECT_NE(w, nullptr) << error;
    return w;
  }
  void CloseWindow() {
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) {
      w->close();
      QApplication::processEvents();
    }
    // Closing may already have destroyed the window, so it is looked up again rather than deleted
    // through the earlier pointer.
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
  }
};

TEST_F(AnimalePanels, ALegendShapesColourIsChosenPaintsItsRowsAndIsKept) {
  Animal(1, 10, 1, "0001");
  Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDGLOBAL) VALUES (1, 1, 1, '2024-01-01', 'f1')");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->LocateAnimal(1));
  w->ToggleRightPanel();
  ASSERT_FALSE(w->Data().qEvents.IsEmpty());
  EXPECT_EQ(w->EventColour(0), QColor(0, 255, 255));  // calving, aqua
  QColor offered;
  // A default QColor is invalid and stands for a cancelled choice. The lambda captures it by
  // reference, so assigning it later changes the next answer.
  QColor answer;  // cancelled first
  w->ChooseColour = [&](const QColor& aInitial) {
    offered = aInitial;
    return answer;
  };
  QTest::mouseClick(w->shLegend[2], Qt::LeftButton);
  EXPECT_EQ(offered, QColor(0, 255, 255));
  EXPECT_EQ(w->EventColour(0), QColor(0, 255, 255));
  answer = QColor(10, 20, 30);
  QTest::mouseClick(w->shLegend[2], Qt::LeftButton);
  EXPECT_EQ(w->EventColour(0), QColor(10, 20, 30));
  // 10, 20 and 30 are 0a, 14 and 1e in hexadecimal.
  EXPECT_TRUE(w->shLegend[2]->styleSheet().contains("#0a141e"));
  EXPECT_EQ(w->fLegend[1], QColor(255, 128, 128)) << "the other shapes keep theirs";
  SaveWindowPicture(*w, "frmAnimale_legenda");
  CloseWindow();
  // CloseWindow removed the old object, so the colour found here has to come from what was stored,
  // not from a member that survived.
  w = OpenWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->fLegend[2], QColor(10, 20, 30));
  EXPECT_TRUE(w->shLegend[2]->styleSheet().contains("#0a141e"));
}

TEST_F(AnimalePanels, ThePedigreeTreeKeepsItsProportionsWhenResized) {
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->show();
  w->ToggleRightPanel();
  // The tree's tab is made current and events are processed before the fixed sizes below, so that
  // the first layout cannot overwrite them.
  w->pcDetaliiAvansate->setCurrentIndex(1);
  QApplication::processEvents();
  SaveWindowPicture(*w, "frmAnimale_pedigree");
  struct Case {
    const char* label;
    QRect geometry;
  };
  // 900 wide: the parents a third (300), the grandparents 3/8 of the rest (225), the rest 375.
  const Case cases[] = {{"lPedigreeT", {0, 0, 300, 200}},    {"lPedigreeM", {0, 200, 300, 200}},
                        {"lPedigreeTM", {300, 100, 225, 100}}, {"lPedigreeMM", {300, 300, 225, 100}},
                        {"lPedigreeTTT", {525, 0, 375, 50}},  {"lPedigreeMMM", {525, 350, 375, 50}}};
  w->pPedigreeArea->resize(900, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(w->PedigreeWidget(c.label)->geometry(), c.geometry);
  }
  // Another size, the same proportions.
  w->pPedigreeArea->resize(450, 200);
  EXPECT_EQ(w->PedigreeWidget("lPedigreeT")->geometry(), QRect(0, 0, 150, 100));
  // At 450 wide the parents take 150 and the grandparents 3/8 of the remaining 300, which is
  // 112.5. The last column therefore starts at 262.5, rounded to 263, and gets the 187 left. Eight
  // rows of 25 put this sixth label at 125.
  EXPECT_EQ(w->PedigreeWidget("lPedigreeMTM")->geometry(), QRect(263, 125, 187, 25));
}

TEST_F(AnimalePanels, TheInactivationHandleSlidesThePanelOpenAndShut) {
  // The inactivation panel is expected for an animal with DATASTERGERE set, so the row is inserted
  // already inactive.
  Animal(1, 10, 1, "0001", ", DATASTERGERE, DATASTERGERE_EFECTIVA, CAUZA_STERGERE",
         ", '2024-01-01', '2024-01-01', 'Vanzare'");
  TfrmAnimale* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(w->LocateAnimal(1));
  QApplication::processEvents();
  EXPECT_TRUE(w->pInactivare->isVisibleTo(w));
  // Shut, the panel keeps 25 pixels, enough to leave the handle clickable while its content is
  // hidden.
  EXPECT_EQ(w->pInactivare->width(), 25);
  EXPECT_FALSE(w->pInactivareContent->isVisibleTo(w));
  w->btnInactivareHandle->click();
  QApplication::processEvents();
  EXPECT_EQ(w->pInactivare->width(), qRound(w->pcAnimaleDetails->width() / 2.0));
  EXPECT_TRUE(w->pInactivareContent->isVisibleTo(w));
  EXPECT_EQ(w->DetailText("CAUZA_STERGERE"), "Vanzare");
  SaveWindowPicture(*w, "frmAnimale_inactivare");
  w->btnInactivareHandle->click();
  QApplication::processEvents();
  EXPECT_EQ(w->pInactivare->width(), 25);
  EXPECT_FALSE(w->pInactivareContent->isVisibleTo(w));
}

TEST_F(AnimalePanels, HeaderFontsFollowTheScreenHeight) {
  struct Case {
    int height;
    int keySize;
    bool otherBold;
  };
  // The limit lies between 600 and 601: at 601 the two key fields still get 12 points and the
  // others stay bold, at 600 all drop to 8 and only the key fields are bold.
  for (const Case& c : {Case{768, 12, true}, Case{601, 12, true}, Case{600, 8, false}}) {
    SCOPED_TRACE(c.height);
    SetRezolutieHeight(c.height);
    TfrmAnimale* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    for (const char* key : {"COD_ANIMAL", "MATRICOL"}) {
      EXPECT_EQ(w->DetailFont(key).pointSize(), c.keySize);
      EXPECT_TRUE(w->DetailFont(key).bold());
    }
    for (const char* other : {"NUME_ANIMAL", "FULLMAMA", "STRINGANIMALTYPE"}) {
      EXPECT_EQ(w->DetailFont(other).pointSize(), 8);
      EXPECT_EQ(w->DetailFont(other).bold(), c.otherBold);
    }
    // Without this the next pass could get the window built for the previous height.
    CloseWindow();
  }
}

}  // namespace
}  // namespace bovaris::testing
