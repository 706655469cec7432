// The bulls register: inactivation refused while a bull has stock, moves and
// renumbering of the importance, rights by role, and the window and the
// quick-add opener as a user meets them (a new bull through the primary
// animal data dialog answers its TAURI.ID).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QMdiArea>

#include "desktop/animals/animals_common.h"
#include "desktop/animals/animals_registration.h"
#include "desktop/animals/register/frm_base_insert.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/registers/stocks/bulls.h"
#include "desktop/registers/stocks/stock_windows.h"
#include "desktop/registers/stocks/tests/stock_test_support.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

constexpr int kImportantaCrescator = 6;

class Bulls : public StockFixture {
 protected:
  static void SetUpTestSuite() {
    StockFixture::SetUpTestSuite();
    RegisterStockWindows();
    RegisterAnimalWindows();
  }
  void SetUp() override {
    StockFixture::SetUp();
    // Bulls of earlier tests leave the active list.
    Exec("UPDATE TAURI SET DATASTERGERE = '2000-01-01' WHERE DATASTERGERE IS NULL");
    SetRole(1);
  }
  void TearDown() override {
    SetAnimalsModalRunner({});
    StockFixture::TearDown();
  }
  struct Window : IBullDialogs {
    Window() : module(dmMain->dbSource()), commands(module, *this) {}
    int EditAnimal(bool, int) override { return -1; }
    int EditTaur(int) override { return -1; }
    TdmTauri module;
    TBullCommands commands;
  };
  std::unique_ptr<Window> Open(int aActive, int aOrder, int aLocate) {
    auto w = std::make_unique<Window>();
    w->module.OpenRefresh(aActive, aOrder, -1);
    w->module.Locate(aLocate);
    return w;
  }
  int Importance(int aID) {
    return static_cast<int>(Num("SELECT ORDERINDEX FROM TAURI WHERE ID = " + std::to_string(aID), -99));
  }
  void SetImportance(int aID, int aValue) {
    Exec("UPDATE TAURI SET ORDERINDEX = " + std::to_string(aValue) + " WHERE ID = " + std::to_string(aID));
  }
  // Runs aWork on the next modal dialog of type T once it shows; a dialog
  // still open after aWork is cancelled.
  template <typename T>
  void WhenModal(std::function<void(T*)> aWork, bool* aSeen) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
      auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (!dialog) {
        if (++*tries < 400) QTimer::singleShot(5, *poll);
        return;
      }
      *aSeen = true;
      aWork(dialog);
      if (dialog->isVisible()) dialog->sbtnCancelClick();
    };
    QTimer::singleShot(0, *poll);
  }
  bool Active(int aID) {
    return Num("SELECT COUNT(*) FROM TAURI WHERE DATASTERGERE IS NULL AND ID = " + std::to_string(aID)) == 1;
  }
};

// Stock 1 refuses the inactivation, with semen stocks in use or not; stock 0
// and a bull without a stock row are inactivated; an inactive bull comes back.
TEST_F(Bulls, InactivationRefusedWhileTheBullHasStock) {
  struct Case {
    const char* name;
    int stock;  // -1: no stock row
    const char* useStocks;
    bool refused;
  };
  for (const Case& c : {Case{"stock 1", 1, "1", true}, Case{"stock 1, stocks off", 1, "0", true},
                        Case{"stock 0", 0, "1", false}, Case{"no stock row", -1, "1", false}}) {
    SCOPED_TRACE(c.name);
    shell->options.byTag[10020] = c.useStocks;
    const int bull = Bull("RO9" + std::to_string(++sSerial), c.name);
    Exec("DELETE FROM STOCURI_TAUR WHERE IDTAUR = " + std::to_string(bull));
    if (c.stock >= 0) SetStock("STOCURI_TAUR", "IDTAUR", bull, std::to_string(c.stock));
    auto w = Open(0, 0, bull);
    ASSERT_EQ(w->module.GetID(), bull);
    EXPECT_EQ(w->module.GetStoc(), c.stock > 0 ? c.stock : 0);
    EXPECT_EQ(w->module.Current()->hasStock, c.stock >= 0);
    EXPECT_EQ(w->module.GetStergereCaption(), "Inactivare");
    EXPECT_EQ(w->commands.Inactivare(), !c.refused);
    EXPECT_EQ(Active(bull), c.refused);
    if (c.refused) {
      EXPECT_EQ(LastWarning(), "Aceasta inregistrare nu poate fi inactivata deoarece are stoc!");
      continue;
    }
    EXPECT_FALSE(w->module.IsActiv());
    EXPECT_EQ(w->module.GetStergereCaption(), "Stergere");
    ASSERT_TRUE(w->commands.Reactivare());
    EXPECT_TRUE(Active(bull));
  }
  // Nothing selected.
  auto w = Open(1, 0, -1);
  w->module.SetCurrent(-1);
  EXPECT_FALSE(w->commands.Inactivare());
  EXPECT_EQ(LastWarning(), "Nu este selectata o inregistrare valida!");
}

// Moves swap the importance with the neighbour in the shown order; nothing
// moves past the ends; equal values stay equal; renumbering gives every
// bull, inactive ones included, its stock as importance.
TEST_F(Bulls, MovesAndRenumberingByStock) {
  const int a = Bull("RO8001", "Atlas", 5), b = Bull("RO8002", "Bruno", 12), c = Bull("RO8003", "Cezar");
  SetImportance(a, 10);
  SetImportance(b, 20);
  SetImportance(c, 30);
  auto w = Open(1, kImportantaCrescator, b);
  ASSERT_EQ(w->module.Rows().size(), 3u);
  ASSERT_EQ(w->module.CurrentIndex(), 1);
  ASSERT_TRUE(w->commands.MutaSus());
  EXPECT_EQ(Importance(a), 20);
  EXPECT_EQ(Importance(b), 10);
  EXPECT_EQ(w->module.GetID(), b);
  EXPECT_EQ(w->module.CurrentIndex(), 0);
  // At the first row nothing changes.
  w->commands.MutaSus();
  EXPECT_EQ(Importance(b), 10);
  EXPECT_EQ(Importance(a), 20);
  ASSERT_TRUE(w->commands.MutaJos());
  ASSERT_TRUE(w->commands.MutaJos());
  EXPECT_EQ(std::vector<int>({Importance(a), Importance(c), Importance(b)}), std::vector<int>({10, 20, 30}));
  EXPECT_EQ(w->module.CurrentIndex(), 2);
  w->commands.MutaJos();
  EXPECT_EQ(Importance(b), 30);
  // Equal values stay equal.
  SetImportance(a, 7);
  SetImportance(c, 7);
  w->module.OpenRefresh(1, kImportantaCrescator, -1);
  w->module.Locate(c);
  w->commands.MutaSus();
  EXPECT_EQ(Importance(a), 7);
  EXPECT_EQ(Importance(c), 7);
  // Renumbering by stock, an inactive bull included.
  const int d = Bull("RO8004", "Dorel", 3);
  Exec("UPDATE TAURI SET DATASTERGERE = '2020-01-01' WHERE ID = " + std::to_string(d));
  Exec("DELETE FROM STOCURI_TAUR WHERE IDTAUR = " + std::to_string(c));
  w->module.OpenRefresh(1, 7, -1);
  w->module.Locate(c);
  ASSERT_TRUE(w->commands.Reordonare());
  EXPECT_EQ(std::vector<int>({Importance(a), Importance(b), Importance(c), Importance(d)}),
            std::vector<int>({5, 12, 0, 3}));
  EXPECT_EQ(w->module.GetID(), c);
  ASSERT_EQ(w->module.Rows().size(), 3u);
  EXPECT_EQ(w->module.Rows()[0].id, b);  // "Importanta Descrescator": the largest stock first
}

// Moves, renumbering and the stock recompute: role below 4; inactivation and
// reactivation: below 3; the service login all.
TEST_F(Bulls, RightsByRole) {
  struct Case {
    int role;
    bool vendor, change, remove;
  };
  for (const Case& c : {Case{2, false, true, true}, Case{3, false, true, false}, Case{4, false, false, false},
                        Case{4, true, true, true}}) {
    SCOPED_TRACE(c.role);
    SetRole(1);
    Exec("UPDATE TAURI SET DATASTERGERE = '2000-01-01' WHERE DATASTERGERE IS NULL");
    const int first = Bull("RO7" + std::to_string(++sSerial), "Primul");
    const int second = Bull("RO7" + std::to_string(++sSerial), "Al doilea");
    SetImportance(first, 1);
    SetImportance(second, 2);
    SetRole(c.role, c.vendor);
    auto w = Open(1, kImportantaCrescator, second);
    EXPECT_EQ(w->commands.MutaSus(), c.change);
    EXPECT_EQ(Importance(second), c.change ? 1 : 2);
    EXPECT_EQ(w->commands.Reordonare(), c.change);
    EXPECT_EQ(Importance(first), c.change ? 0 : 1);
    EXPECT_EQ(w->commands.RecalculareStoc(), c.change);
    w->module.Locate(second);
    EXPECT_EQ(w->commands.Inactivare(), c.remove);
    EXPECT_EQ(Active(second), !c.remove);
  }
}

void Type(TDBEdit* aEdit, const std::string& aText) {
  aEdit->setText(QString::fromStdString(aText));
  aEdit->DataLink().SetModified(true);
  aEdit->DataLink().UpdateData();
}

// Fills the primary animal data dialog as a user would and saves.
int FillBull(QDialog& aDialog, const std::string& aCod, const std::string& aMatricol, bool* aIsBull = nullptr) {
  auto& d = dynamic_cast<TfrmBaseInsert&>(aDialog);
  if (aIsBull) *aIsBull = d.isTaur && d.isTaurIA;
  if (d.cbProprietar->currentIndex() < 0) d.cbProprietar->setCurrentIndex(0);
  Type(d.edCodAnimal, aCod);
  Type(d.edMatricol, aMatricol);
  d.qMain.FieldByName("DATANASTERII").SetAsDateTime(EncodeDate(2019, 3, 1));
  d.qMain.FieldByName("IDRASA1").SetAsInteger(1015);
  d.qMain.FieldByName("PROCENT_RASA1").SetAsFloat(100);
  if (d.cbTypeOf->currentIndex() < 0) d.cbTypeOf->setCurrentIndex(0);
  d.SalvareClick();
  return d.result();
}

// The quick-add opener of bulls creates the animal and its bull row through
// the primary animal data dialog and answers the bull's TAURI.ID.
TEST_F(Bulls, QuickAddAnswersTheBullsId) {
  SetQuickAddModalRunner({});
  ASSERT_TRUE(IsQuickAddBuilt(kTauriModify));
  bool isBull = false;
  SetAnimalsModalRunner([&](QDialog& d) { return FillBull(d, "DE5501", "5501", &isBull); });
  // Bull and animal numbers apart, so that the answer tells them apart.
  Num("SELECT GEN_ID(TAURI_GEN, 1000) FROM RDB$DATABASE");
  int id = -1;
  ASSERT_TRUE(AddTaur(id)) << shell->messages.Boxes().size();
  EXPECT_TRUE(isBull);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TAURI T JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE A.COD_ANIMAL = 'DE5501' "
                "AND A.TYPEOF = 4 AND T.TYPEOF = 0 AND T.ID = " + std::to_string(id)),
            1);
  // "+" of a semen receipt position adds the bull and selects it.
  shell->options.byTag[10020] = "1";
  const int doc = Document(IntrariMaterialSeminalFamily(), "S-55", "2025-03-01");
  TfrmStockReceiptItemModify position(IntrariMaterialSeminalFamily(), doc);
  position.Setup(dssInsert, -1);
  position.show();
  ASSERT_TRUE(position.btnAddArticle->isEnabled());
  SetAnimalsModalRunner([](QDialog& d) { return FillBull(d, "DE5502", "5502"); });
  position.btnAddArticle->click();
  EXPECT_EQ(position.cbArticle->currentData().toInt(),
            static_cast<int>(Num("SELECT T.ID FROM TAURI T JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE "
                                 "A.COD_ANIMAL = 'DE5502'")));
  // Cancelled: no bull and false.
  SetAnimalsModalRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  int untouched = -7;
  EXPECT_FALSE(AddTaur(untouched));
  EXPECT_EQ(untouched, -7);
}

// The window from its action: the stock column and buttons follow the
// option, "Adauga Taur" adds a bull selected in the list, "Modifica
// Informatii" changes the bull's own data, report buttons wait for reports.
TEST_F(Bulls, WindowFromItsAction) {
  shell->options.byTag[10020] = "1";
  ShownDialogs shown;
  TMainWindowServices s;
  s.isActionBuilt = [](const TActionDef& a) {
    return a.kind == TOpenerKind::ListWindow && WindowFactories().IsBuilt(a.windowType);
  };
  s.openAction = [](const TActionDef& a) { return WindowFactories().Open(a.windowType) != nullptr; };
  s.doInternalOperations = [] {};
  s.startAutoBackupIfDue = [] { return false; };
  s.validateFTPBackup = [] {};
  s.startSyncronizare = [] {};
  s.rightsInput = [] {
    TActionRightsInput r;
    r.idRole = 1;
    r.isUseStocMaterialSeminal = true;
    return r;
  };
  s.isSyncronize = [] { return false; };
  s.instance = [] { return std::string("1"); };
  s.databasePath = [] { return std::string("farm.fdb"); };
  TfrmMain main(s);
  main.Setup("8.0.0.1", 818);
  const int a = Bull("RO6001", "Atlas", 4), b = Bull("RO6002", "Bruno");
  SetImportance(a, 2);
  SetImportance(b, 1);
  ASSERT_TRUE(main.Action("actTauri")->isEnabled());
  main.Action("actTauri")->trigger();
  auto* w = dynamic_cast<TfrmTauri*>(WindowFactories().Find("TfrmTauri"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Tauri");
  w->rbActivi->click();
  w->cbOrdonare->setCurrentIndex(kImportantaCrescator);
  ASSERT_EQ(w->gridTauri->rowCount(), 2);
  EXPECT_EQ(w->gridTauri->item(0, 3)->text(), "RO6002");
  EXPECT_FALSE(w->gridTauri->isColumnHidden(5));
  EXPECT_FALSE(w->btnRaportMonte->isEnabled());  // no report starter in this build
  EXPECT_FALSE(w->btnRaportStoc->isEnabled());

  SetAnimalsModalRunner([](QDialog& d) { return FillBull(d, "DE6003", "6003"); });
  w->btnAdd->click();
  ASSERT_EQ(w->gridTauri->rowCount(), 3);
  ASSERT_NE(w->Module().Current(), nullptr);
  EXPECT_EQ(w->Module().Current()->codAnimal, "DE6003");
  EXPECT_EQ(w->gridTauri->currentRow(), w->Module().CurrentIndex());
  const int added = w->Module().GetID();

  w->gridTauri->setCurrentCell(1, 2);
  w->Module().Locate(a);
  bool seen = false;
  WhenModal<TfrmTauriModify>(
      [](TfrmTauriModify* m) {
        m->rbMonta->setChecked(true);
        Type(m->edAlteInformatii, "din import");
        m->sbtnSave->click();
      },
      &seen);
  w->btnInformatii->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TAURI WHERE TYPEOF = 1 AND OTHER_INFO = 'din import' AND ID = " +
                std::to_string(a)),
            1);
  // State and kind of mating in words; the bull's matings with their dates as the program shows dates.
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES "
       "(0, " + std::to_string(Insert("ANIMALE", "IDPROPRIETAR, COD_ANIMAL, MATRICOL, TYPEOF, DATANASTERII",
                                      std::to_string(Owner()) + ", 'RO7001', 'RO7001', 1, '2020-01-01'")) +
       ", 1, " + std::to_string(b) + ", '2026-12-15', 1, 'mb1')");
  w->Refresh();
  for (int row = 0; row < w->gridTauri->rowCount(); ++row) {
    EXPECT_EQ(w->gridTauri->item(row, 0)->text(), "Activ");
    const std::string cod = w->gridTauri->item(row, 3)->text().toStdString();
    const bool natural = Num("SELECT T.TYPEOF FROM TAURI T JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE A.COD_ANIMAL = '" +
                             cod + "'") == 1;
    EXPECT_EQ(w->gridTauri->item(row, 1)->text().toStdString(), natural ? "MN" : "IA") << cod;
  }
  // A long international code is read whole in its column.
  Bull("RO157000001234567", "Lung");
  w->Refresh();
  for (int row = 0; row < w->gridTauri->rowCount(); ++row) {
    if (w->gridTauri->item(row, 3)->text() != "RO157000001234567") continue;
    EXPECT_GE(w->gridTauri->columnWidth(3),
              w->gridTauri->fontMetrics().horizontalAdvance(w->gridTauri->item(row, 3)->text()) + 6);
  }
  for (const char* cod : {"RO6001", "RO6002"})
    for (int row = 0; row < w->gridTauri->rowCount(); ++row)
      if (w->gridTauri->item(row, 3)->text() == cod) w->gridTauri->setCurrentCell(row, 2);
  ASSERT_EQ(w->gridMonte->rowCount(), 1);
  EXPECT_EQ(w->gridMonte->item(0, 1)->text(), "15.12.2026");
  w->Module().Locate(a);
  w->btnInactivare->click();
  EXPECT_EQ(LastWarning(), "Aceasta inregistrare nu poate fi inactivata deoarece are stoc!");
  // A closed semen document tells the window, which reloads.
  SetStock("STOCURI_TAUR", "IDTAUR", b, "9");
  ASSERT_TRUE(WindowRegistry().NotifyChanged("TfrmTauri"));
  QCoreApplication::processEvents();
  bool shown9 = false;
  for (int row = 0; row < w->gridTauri->rowCount(); ++row)
    if (w->gridTauri->item(row, 3)->text() == "RO6002") shown9 = w->gridTauri->item(row, 5)->text() == "9";
  EXPECT_TRUE(shown9);
  EXPECT_TRUE(SaveWindowPicture(*w, "TfrmTauri"));
  delete w;

  shell->options.byTag[10020] = "0";
  main.Action("actTauri")->trigger();
  w = dynamic_cast<TfrmTauri*>(WindowFactories().Find("TfrmTauri"));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->gridTauri->isColumnHidden(5));
  EXPECT_FALSE(w->btnRecalculare->isVisibleTo(w));
  EXPECT_FALSE(w->lStoc->isVisibleTo(w));
  delete w;
  EXPECT_GT(added, 0);

  TfrmTauriModify dialog;
  dialog.Setup(dssEdit, a);
  dialog.show();
  EXPECT_TRUE(dialog.rbMonta->isChecked());
  EXPECT_TRUE(SaveWindowPicture(dialog, "TfrmTauriModify"));
}

}  // namespace
}  // namespace bovaris::testing
