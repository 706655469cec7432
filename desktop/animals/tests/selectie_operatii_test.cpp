// The selection window of the operations list: owner, group, category and age class.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "desktop/animals/bulk/frm_selectie_operatii.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/modal_openers.h"

namespace bovaris::testing {
namespace {

class SelectieOperatii : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Ferma Deal", "RO100");
    Owner(11, "Ferma Vale", "RO200");
    Owner(12, "Ferma Abandonata", "RO300", true);
    Animal(1, 10, 1, "1001", ", LOT, DATANASTERII", ", 'A', '2020-01-01'");
    Animal(2, 10, 2, "1002", ", LOT, DATANASTERII", ", '', CURRENT_DATE - 30");
    Animal(3, 10, 2, "1003", ", DATANASTERII", ", CURRENT_DATE - 200");
    Animal(4, 10, 4, "1004", ", LOT, DATANASTERII", ", 'A', CURRENT_DATE - 30");
    Animal(5, 10, 1, "1005", ", LOT, DATASTERGERE", ", 'A', '2024-01-01'");  // out of the register
    Animal(6, 11, 1, "1006", ", LOT", ", 'A'");
    Session().Update([](TSessionValues& v) { v.idProprietar = 10; });
  }
  // Runs aWork on the window opened as the control panel opens it.
  void WithWindow(const std::function<void(TfrmSelectieAnimaleOperationsLot&)>& aWork) {
    AnswerDialogs([&](QDialog& d) {
      aWork(dynamic_cast<TfrmSelectieAnimaleOperationsLot&>(d));
      return 0;
    });
    ASSERT_TRUE(ModalOpeners().Open("TfrmSelectieAnimaleOperationsLot").has_value());
  }
  static void Choose(QComboBox* aCombo, const QString& aText) {
    const int i = aCombo->findText(aText);
    ASSERT_GE(i, 0) << aText.toStdString();
    aCombo->setCurrentIndex(i);
  }
  std::string Listed() {
    std::string out;
    for (int id = 1; id <= 6; ++id)
      if (QueryInt("SELECT COUNT(*) FROM LOT_OPERATIONS_ANIMALE WHERE IDANIMAL = " + std::to_string(id)) > 0)
        out += std::to_string(id);
    return out;
  }
};

TEST_F(SelectieOperatii, FiltersAddAndExclude) {
  WithWindow([&](TfrmSelectieAnimaleOperationsLot& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "Selectati optiunile...");
    // Every owner choice first, then the active owners by name; the current one chosen.
    std::string owners;
    for (int i = 0; i < w.iblcProprietari->count(); ++i)
      owners += w.iblcProprietari->itemText(i).toStdString() + "=" +
                std::to_string(w.iblcProprietari->itemData(i).toInt()) + ";";
    EXPECT_EQ(owners,
              "Toti Proprietarii=-1;Ferma Deal (RO100)=10;Ferma Vale (RO200)=11;"
              "PROPRIETAR GENERIC (PROPRIETAR GENERIC)=1;");
    EXPECT_EQ(w.iblcProprietari->currentData().toInt(), 10);
    EXPECT_EQ(w.lInfoAnimaleFiltrate->text().toStdString(), "Total animale filtrate: 4");
    // Adding twice keeps each animal once; the progress window counts the animals and closes.
    w.sbtnSave->click();
    EXPECT_EQ(shell->progress.operation, "Adaugare multipla animale la lista de operatii...");
    EXPECT_EQ(shell->progress.maximum, 4);
    EXPECT_EQ(shell->progress.position, 4);
    EXPECT_EQ(shell->progress.showCount, 1);
    EXPECT_FALSE(shell->progress.shown);
    w.sbtnSave->click();
    EXPECT_EQ(Listed(), "1234");
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOT_OPERATIONS_ANIMALE"), 4);
    // The group with an empty text: animals with an empty or missing group.
    Choose(w.cbDistinctLot, "");
    w.OpenRefreshAnimale();
    EXPECT_EQ(w.lInfoAnimaleFiltrate->text().toStdString(), "Total animale filtrate: 2");
    // Excluding removes only the filtered animals.
    w.cbTypeOfAction->setCurrentIndex(1);
    EXPECT_EQ(w.sbtnSave->text().toStdString(), "Excludere din Lista Curenta");
    w.sbtnSave->click();
    EXPECT_EQ(Listed(), "14");
    // Age classes: the cows; females of 0-3 months; a group and a category.
    w.cbDistinctLot->setCurrentIndex(0);
    Choose(w.cbCategorieVarsta, "Vaci");
    w.OpenRefreshAnimale();
    EXPECT_EQ(w.lInfoAnimaleFiltrate->text().toStdString(), "Total animale filtrate: 1");
    Choose(w.cbCategorieVarsta, "Femele 0 - 3 luni (1-122 zile)");
    w.OpenRefreshAnimale();
    EXPECT_EQ(w.lInfoAnimaleFiltrate->text().toStdString(), "Total animale filtrate: 1");
    w.cbCategorieVarsta->setCurrentIndex(0);
    Choose(w.cbDistinctLot, "A");
    Choose(w.cbTypeOfAnimal, "Mascul");
    w.OpenRefreshAnimale();
    EXPECT_EQ(w.lInfoAnimaleFiltrate->text().toStdString(), "Total animale filtrate: 1");
    SaveWindowPicture(w, "TfrmSelectieAnimaleOperationsLot");
  });
  EXPECT_EQ(Texts(TMessageKind::Info).back(), "Operatie incheiata cu succes!");
}

TEST_F(SelectieOperatii, AGroupTextNeverEntersTheStatement) {
  TSelectieAnimale f;
  f.lotItem = 1;
  f.lot = "A' OR 1=1 --";
  std::string text;
  for (const auto& l : SelectieAnimaleLines(f)) text += l + "\n";
  EXPECT_EQ(text.find("OR 1=1"), std::string::npos);
  EXPECT_NE(text.find("AND GA.LOT = :ALOT"), std::string::npos);
  f.categorieVarsta = 11;
  EXPECT_EQ(SelectieAnimaleLines(f).back(), "AND GCV.ARESULT = 99");
}

}  // namespace
}  // namespace bovaris::testing
