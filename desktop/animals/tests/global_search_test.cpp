// The global animal search window: criteria, columns, details, export and the operations list.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "desktop/animals/bulk/frm_global_search.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris::testing {
namespace {

// Seeds four animals whose numbers decide the expected results: 3879, 1238 and a38b contain "38",
// while 5000 does not and is the inactive one, with DATASTERGERE set. A search for "38" and one
// for active animals therefore both give three rows, and a search without criteria gives four. The
// tests tick boxes, click bbtnSearch and read the rows back through Matricole.
class GlobalSearch : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Ferma Deal", "RO100");
    Owner(11, "Ferma Vale", "RO200", true);
    Animal(1, 10, 1, "3879");
    Animal(2, 11, 4, "1238");
    Animal(3, 10, 2, "5000", ", DATASTERGERE", ", '2024-01-01'");
    Animal(4, 10, 1, "a38b");
  }
  void TearDown() override {
    for (const char* type : {"TfrmGlobalSearch", "TfrmAnimale", "TfrmProprietari"})
      if (TfrmMaster* w = WindowFactories().Find(type)) delete w;
    AnimalsFixture::TearDown();
  }
  // The window as the main window's action opens it.
  TfrmGlobalSearch* Open() {
    const TActionDef* def = FindMainAction("actGlobalSearch");
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // callers check the pointer where they need it.
    EXPECT_NE(def, nullptr);
    return dynamic_cast<TfrmGlobalSearch*>(WindowFactories().Open(def->windowType));
  }
  // Walks the window's own query and leaves it at the end, so the current row is lost. The set
  // ignores the order of the rows and would hide a repeated one. An inactive query gives an empty
  // set.
  static std::set<std::string> Matricole(TfrmGlobalSearch& w) {
    std::set<std::string> out;
    TIB_Query& q = w.Data().qSearch;
    if (!q.Active()) return out;
    for (q.First(); !q.Eof(); q.Next()) out.insert(q.FieldByName("MATRICOL").AsString());
    return out;
  }
};

TEST_F(GlobalSearch, CriteriaAreBoundAndFollowTheBoxes) {
  TfrmGlobalSearch* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Cautare Globala");
  EXPECT_FALSE(w->edMatricol->isEnabled());
  w->ckMatricol->setChecked(true);
  EXPECT_TRUE(w->edMatricol->isEnabled());
  w->edMatricol->setText("38");
  w->bbtnSearch->click();
  EXPECT_EQ(Matricole(*w), (std::set<std::string>{"3879", "1238", "a38b"}));
  // Any letter case; the typed text never enters the statement.
  w->edMatricol->setText("A38' OR 1=1 --");
  w->bbtnSearch->click();
  EXPECT_TRUE(Matricole(*w).empty());
  w->edMatricol->setText("A38");
  w->bbtnSearch->click();
  EXPECT_EQ(Matricole(*w), (std::set<std::string>{"a38b"}));
  EXPECT_EQ(w->Data().qSearch.SQL().Text().find("A38"), std::string::npos);
  EXPECT_EQ(w->lRecCount->text().toStdString(), "[ 1 / 1 ]");
  // State: active only, then the box off finds the inactive again.
  w->ckMatricol->setChecked(false);
  w->ckStare->setChecked(true);
  // Item 1 keeps the active animals and so drops 5000.
  w->cbSelectieStare->setCurrentIndex(1);
  w->bbtnSearch->click();
  EXPECT_EQ(Matricole(*w), (std::set<std::string>{"3879", "1238", "a38b"}));
  // Unticking is enough: the combo still stands on item 1, but it no longer counts and 5000 comes
  // back.
  w->ckStare->setChecked(false);
  w->bbtnSearch->click();
  EXPECT_EQ(Matricole(*w).size(), 4u);
  // Category: the first item adds nothing; "Tineret Masculi" the males.
  w->ckCategorie->setChecked(true);
  w->bbtnSearch->click();
  EXPECT_EQ(Matricole(*w).size(), 4u);
  w->cbSelectieCategorie->setCurrentIndex(4);
  w->bbtnSearch->click();
  EXPECT_EQ(Matricole(*w), (std::set<std::string>{"1238"}));
  SaveWindowPicture(*w, "TfrmGlobalSearch");
  // The boxes come back with the window.
  w->close();
  delete w;
  // The first window is gone, so the new one must take its boxes from what was stored. Category
  // was ticked at the close and state was not.
  TfrmGlobalSearch* again = Open();
  EXPECT_TRUE(again->ckCategorie->isChecked());
  EXPECT_TRUE(again->cbSelectieCategorie->isEnabled());
  EXPECT_FALSE(again->ckStare->isChecked());
}

// Column n shows when n is at most the number of levels: with 2 levels, CLASIFICARE1 and
// CLASIFICARE2 show and CLASIFICARE3 is hidden. Level 0 hides all three.
TEST_F(GlobalSearch, ClassificationColumnsByTheLevelsInUse) {
  for (int levels = 0; levels <= 3; ++levels) {
    SCOPED_TRACE(levels);
    shell->options.byTag[10009] = std::to_string(levels);
    // A local window, made after the option is set and destroyed at the end of the pass, so each
    // pass starts with a new grid.
    TfrmGlobalSearch w;
    w.bbtnSearch->click();
    TDataSetModel* model = w.ibgMain->Model();
    for (int n = 1; n <= 3; ++n) {
      const int c = model->ColumnOfField("CLASIFICARE" + std::to_string(n));
      ASSERT_GE(c, 0);
      EXPECT_EQ(!w.ibgMain->View()->isColumnHidden(c), n <= levels) << n;
    }
    // IndexOf must give 0, so the entry has to exist with the right value and also stand first in
    // the list.
    EXPECT_EQ(w.Data().qSearch.FieldsVisible().IndexOf("CLASIFICARE1=" + std::string(levels >= 1 ? "TRUE" : "FALSE")),
              0);
  }
}

TEST_F(GlobalSearch, DetailsExportAndTheOperationsList) {
  TfrmGlobalSearch* w = Open();
  // Nothing found: "Selectati un animal!".
  w->ckMatricol->setChecked(true);
  w->edMatricol->setText("zzz");
  w->bbtnSearch->click();
  w->bbtnGoToAnimal->click();
  EXPECT_EQ(Texts(TMessageKind::Warning).back(), "Selectati un animal!");
  // "Mergi la Detalii" opens the animal window on the animal.
  w->edMatricol->setText("1238");
  w->bbtnSearch->click();
  w->bbtnGoToAnimal->click();
  // Relies on Open handing back the register that the button opened. Its current animal then shows
  // where the button led: number 1238 has ID 2.
  auto* animals = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale"));
  ASSERT_NE(animals, nullptr);
  EXPECT_EQ(animals->Data().GetID(), 2);
  // Export to the folder, read back.
  TempDir out("global_search_export");
  TfrmGlobalSearch::ExportFolder() = out.Path() + "/";
  std::vector<std::string> opened;
  // The opener is shared by the whole program, so the former one is kept and put back right after
  // the export. That happens before the next ASSERT, which could otherwise leave behind a callback
  // that refers to the dead local "opened".
  const TFileOpener opener = FileOpener();
  FileOpener() = [&](const std::string& aFile) { opened.push_back(aFile); };
  w->edMatricol->setText("38");
  w->bbtnSearch->click();
  shell->messages.Clear();
  w->bbtnExport->click();
  FileOpener() = opener;
  TfrmGlobalSearch::ExportFolder().clear();
  std::string file;
  for (const auto& e : std::filesystem::directory_iterator(out.Path())) file = e.path().string();
  ASSERT_NE(file.find(".XLSX"), std::string::npos) << MessagesText();
  // The file is opened and its place told; its rows went through the export progress.
  EXPECT_EQ(opened, std::vector<std::string>{file});
  EXPECT_EQ(Texts(TMessageKind::Info),
            std::vector<std::string>{"Rezultatul cautarii a fost exportat in fisierul:\r\n" + file});
  // Three rows match "38", so the progress ran to 3.
  EXPECT_EQ(shell->progress.maximum, 3);
  EXPECT_FALSE(shell->progress.shown);
  // openpyxl counts rows and columns from 1. The sheet has 4 rows, the heading and three animals,
  // and the headings of columns 2 and 8 are "Matricol" and "Proprietar". The command needs python3
  // with openpyxl at that path.
  const std::string read = "/usr/bin/python3 -c \"import openpyxl; ws = openpyxl.load_workbook('" + file +
                           "').active; print(ws.title, ws.max_row, ws.cell(1, 2).value, ws.cell(1, 8).value)\" > " +
                           out.Path() + "/read.txt";
  ASSERT_EQ(std::system(read.c_str()), 0);
  std::ifstream in(out.Path() + "/read.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Sheet 1 4 Matricol Proprietar");
  // Adding all twice keeps each animal once; the list is told.
  int notices = 0;
  // The callback refers to a local counter, so it is unregistered before the test ends.
  const int reg = WindowRegistry().Register(kControlPanelListaAnimaleType, [&] { ++notices; });
  w->bbtnAddAllToGroup->click();
  EXPECT_EQ(shell->progress.operation, "Adaugare multipla animale la lista de operatii...");
  EXPECT_EQ(shell->progress.maximum, 3);
  EXPECT_EQ(shell->progress.position, 3);
  EXPECT_FALSE(shell->progress.shown);
  w->bbtnAddAllToGroup->click();
  w->bbtnAddToGroup->click();
  WindowRegistry().Unregister(reg);
  // Total and distinct counts are both 3, so neither the second "add all" nor the single add
  // stored an animal twice.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOT_OPERATIONS_ANIMALE"), 3);
  EXPECT_EQ(QueryInt("SELECT COUNT(DISTINCT IDANIMAL) FROM LOT_OPERATIONS_ANIMALE"), 3);
  EXPECT_GE(notices, 1);
}

}  // namespace
}  // namespace bovaris::testing
