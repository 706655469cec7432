// The female window inside the register: its events, the pregnancy line and
// the event dialogs opened from its buttons.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

#include "desktop/animals/events/frm_event_small.h"
#include "desktop/animals/events/frm_femele.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/widgets/date_text.h"

namespace bovaris::testing {
namespace {

TEST(FemaleTexts, ThePregnancyLine) {
  const TDateTime today = 46000;
  struct Case {
    int kind;
    const char* confirmare;
    int matingDaysAgo;
    std::string expected;
  };
  for (const Case& c :
       {Case{1, "G", 200, "Animal gestant. DPrevF : " + DisplayDateText(today + 83) + " (83)"},
        Case{1, "G", 290, "Animal gestant. DPrevF : " + DisplayDateText(today - 7) + " (-7)"},
        Case{1, "", 20, "Animal montat dar neconfirmat"}, Case{1, "N", 20, "Animal montat dar neconfirmat"},
        Case{5, "", 3, ""}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(GestatieText(c.kind, c.confirmare, today - c.matingDaysAgo, 283, today), c.expected);
  }
}

class FemeleWindow : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Alfa", "RO1");
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Alfa";
    });
    Animal(100, 10, 1, "1000");
    Animal(103, 10, 3, "1030");
    Animal(200, 10, 4, "2000");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (7, 200, 0, 't7')");
  }
  void TearDown() override {
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    AnimalsFixture::TearDown();
  }
  static std::vector<std::string> Kinds(QTableWidget* t) {
    std::vector<std::string> out;
    for (int r = 0; r < t->rowCount(); ++r) out.push_back(t->item(r, 0)->text().toStdString());
    return out;
  }
};

TEST_F(FemeleWindow, AHeatAddedFromTheFemaleWindowConfirmsTheMatingAndIsListed) {
  shell->options.byTag[10016] = "283";
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (5, 100, 0, 7, " +
       Day(-21) + ", 1, 'm5')");
  TfrmAnimale* w = OpenOn(100);
  ASSERT_NE(w, nullptr);
  TfrmFemele& f = *w->frmFemele;
  EXPECT_TRUE(f.isVisibleTo(w));
  EXPECT_EQ(Kinds(f.twEvents), std::vector<std::string>{"Monta"});
  EXPECT_EQ(f.lGestatie->text(), "Animal montat dar neconfirmat");
  EXPECT_EQ(f.lMajor->text(), "Animalul nu are nici un eveniment MAJOR!");
  EXPECT_TRUE(SaveWindowPicture(*w, "frmAnimale_female"));
  AnswerDialogs([](QDialog& dialog) {
    auto& d = dynamic_cast<TfrmEventCalduri&>(dialog);
    d.sbtnSaveClick();
    return d.result();
  });
  f.btnAdaugaCaldura->click();
  EXPECT_EQ(Texts(TMessageKind::Info).size(), 1u);
  EXPECT_NE(MessagesText().find("Confirmat monta anterioara ca N."), std::string::npos) << MessagesText();
  EXPECT_EQ(Kinds(f.twEvents), (std::vector<std::string>{"Caldura", "Monta"}));
  EXPECT_EQ(f.selectedTypeOfEvent, 1);  // the newest-event panel
  EXPECT_EQ(f.GetTypeOfEventSelected(), 5);
  // The selected heat is deleted; nothing is selected after.
  shell->messages.confirmResult = kMessageResultYes;
  f.btnStergeEveniment->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI"), 0);
  EXPECT_EQ(Kinds(f.twEvents), std::vector<std::string>{"Monta"});
  EXPECT_FALSE(f.btnStergeEveniment->isEnabled());
}

TEST_F(FemeleWindow, AnAbortionOfAPregnantHeiferAsksFirst) {
  shell->options.byTag[10006] = "150";
  TfrmAnimale* w = OpenOn(103);
  ASSERT_NE(w, nullptr);
  int opened = 0;
  AnswerDialogs([&](QDialog&) {
    ++opened;
    return int(QDialog::Rejected);
  });
  shell->messages.confirmResult = kMessageResultNo;
  w->frmFemele->btnAdaugaAvort->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm),
            std::vector<std::string>{"Adaugarea unui avort valid (cu mai mult de 150 zile de la ultima monta) va "
                                     "transfera aceasta vitea de la Gestatie la Vaci.\r\nSunteti Sigur?"});
  EXPECT_EQ(opened, 0);
  shell->messages.confirmResult = kMessageResultYes;
  w->frmFemele->btnAdaugaAvort->click();
  EXPECT_EQ(opened, 1);
}

TEST_F(FemeleWindow, TheButtonsFollowTheRoleAndTheSelection) {
  Exec("INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL) VALUES (1, 100, 0, " + Day(-2) +
       ", 'c1')");
  struct Case {
    int role;
    bool change, remove;
  };
  for (const Case& c : {Case{2, true, true}, Case{3, true, false}, Case{4, false, false}}) {
    SCOPED_TRACE(c.role);
    SetRole(c.role);
    if (TfrmMaster* old = WindowFactories().Find("TfrmAnimale")) delete old;
    TfrmAnimale* w = OpenOn(100);
    ASSERT_NE(w, nullptr);
    TfrmFemele& f = *w->frmFemele;
    EXPECT_EQ(f.btnAdaugaMonta->isEnabled(), c.change);
    EXPECT_EQ(f.btnModificaMemo->isEnabled(), c.change);
    // Nothing selected after a change of animal.
    EXPECT_FALSE(f.btnModificaEveniment->isEnabled());
    EXPECT_FALSE(f.btnStergeEveniment->isEnabled());
    f.twEvents->selectRow(0);
    EXPECT_EQ(f.btnModificaEveniment->isEnabled(), c.change);
    EXPECT_EQ(f.btnStergeEveniment->isEnabled(), c.remove);
  }
}

TEST_F(FemeleWindow, AMaleHasNoFemaleWindow) {
  TfrmAnimale* w = OpenOn(200);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->frmFemele->isVisibleTo(w));
}

}  // namespace
}  // namespace bovaris::testing
