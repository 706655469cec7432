// The control panel: opened from the main window's action, owner and feed
// cards, the operator's options, the working list (workbook, short code,
// commands) and the internal operations log.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/logging/log_sqlite.h"
#include "core/logging/log_text.h"
#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "core/logging/syncronize_log.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/control_panel/control_panel_cards.h"
#include "desktop/shell/control_panel/dm_control_panel.h"
#include "desktop/shell/control_panel/frm_control_panel.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/options/options_binder.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

// Base of the window tests. Each test gets a new database with one county and one locality,
// operator 7 with role 1 and a registered panel factory. The test adds its rows first and then
// calls OpenFromMenu, because the window reads options, rights and cards from what is there at
// that moment. The window belongs to no one else: a test either calls Close or leaves it to
// TearDown.
class ControlPanel : public ShellDatabaseFixture {
 protected:
  void SetUp() override {
    ShellDatabaseFixture::SetUp();
    // The assertion leaves SetUp when the module can't be built, so the inserts below never run
    // without a database.
    ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
    RegisterControlPanelWindow();
    Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (1, 'Cluj', 'CJ', 'j1')");
    // Owner writes IDLOCALITATE 1 into its rows, so this locality has to exist before the first
    // owner, and its county before it.
    Exec("INSERT INTO LOCALITATI (ID, IDJUDET, NUME, IDGLOBAL) VALUES (1, 1, 'Dej', 'l1')");
    // Program settings are not part of the new database, so they are emptied here. Otherwise
    // values kept from an earlier test could change the starting state, such as the one day before
    // and after that the cards expect.
    ProgramSettings()->clear();
    Operator(7);
  }
  void TearDown() override {
    // A test that ends without Close, or leaves early through a failed ASSERT, still has its
    // window open. It is deleted first because it works on the database that the base class takes
    // down afterwards.
    if (TfrmMaster* w = WindowFactories().Find("TfrmControlPanel")) delete w;
    WindowFactories().Unregister("TfrmControlPanel");
    ShellDatabaseFixture::TearDown();
  }
  // Changes only the session, so it must run before OpenFromMenu for the new window to see it. A
  // window still open should be closed before the switch, since its options are kept under the
  // session's operator.
  void Operator(int aID, int aRole = 1) {
    Session().Update([&](TSessionValues& v) {
      v.idOperatorAuth = aID;
      v.idRole = aRole;
      v.isVendor = false;
    });
  }
  // The identifiers are derived from aID: owner 10 gets the holding code 'RO10' and the global id
  // 'p10'. aCheck goes to ISCHECKRAPORT, which decides whether the panel shows a card for the
  // owner.
  void Owner(int aID, const std::string& aName, int aCheck, bool aDeleted = false) {
    Exec(
        "INSERT INTO PROPRIETARI (ID, IDLOCALITATE, DENUMIRE, CODEXPLOATATIE, IDGLOBAL, ISCHECKRAPORT, "
        "DATASTERGERE) VALUES (" +
        std::to_string(aID) + ", 1, '" + aName + "', 'RO" + std::to_string(aID) + "', 'p" +
        std::to_string(aID) + "', " + std::to_string(aCheck) + ", " + (aDeleted ? "'2024-01-01'" : "NULL") +
        ")");
  }
  // The extra columns and values are pasted directly behind the fixed ones, so both strings must
  // begin with a comma and have matching counts, as in ", IDLOT_LOCATIE" with ", 80".
  void Animal(int aID, int aOwner, int aTypeOf, const std::string& aExtraColumns = "",
              const std::string& aExtraValues = "") {
    // The codes follow from the id: animal 1001 gets COD_ANIMAL 'RO1001' and MATRICOL '1001'. The
    // working list tests rely on this when they search by either one.
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, NUME, IDGLOBAL" +
         aExtraColumns + ") VALUES (" + std::to_string(aID) + ", " + std::to_string(aOwner) + ", " +
         std::to_string(aTypeOf) + ", 'RO" + std::to_string(aID) + "', '" + std::to_string(aID) + "', 'N" +
         std::to_string(aID) + "', 'a" + std::to_string(aID) + "'" + aExtraValues + ")");
  }
  // The panel as the main window's "Panou de Control" opens it.
  TfrmControlPanel* OpenFromMenu() {
    // Only the two services that concern actions are real and go through WindowFactories; the rest
    // do nothing or return fixed answers. The panel is therefore built by the same factory call
    // that the menu action makes.
    TMainWindowServices s;
    s.isActionBuilt = [](const TActionDef& a) {
      return a.kind == TOpenerKind::ListWindow && WindowFactories().IsBuilt(a.windowType);
    };
    // A null result from the factory becomes false, so a window that can't be built is reported to
    // the main window as not opened.
    s.openAction = [](const TActionDef& a) {
      return a.kind == TOpenerKind::ListWindow && WindowFactories().Open(a.windowType) != nullptr;
    };
    s.doInternalOperations = [] {};
    s.startAutoBackupIfDue = [] { return false; };
    s.validateFTPBackup = [] {};
    s.startSyncronizare = [] {};
    // The menu always gets role 1, whatever role the session has. The action stays enabled for the
    // tests with roles 3 and 4, and those roles then take effect in the panel alone.
    s.rightsInput = [] {
      TActionRightsInput r;
      r.idRole = 1;
      return r;
    };
    s.isSyncronize = [] { return false; };
    s.isShowControlPanel = [] { return false; };
    s.setupLogViewer = [] {};
    s.instance = [] { return std::string("1"); };
    s.databasePath = [] { return std::string("farm.fdb"); };
    // The main window is a local and is gone when this method returns. The panel outlives it, so
    // the panel must not be its child or use it later.
    TfrmMain main(s);
    main.Setup("1.0.0.0", 818);
    QAction* action = main.Action("actControlPanel");
    EXPECT_NE(action, nullptr);
    // ASSERT can't be used in a function that returns a value. The null goes back to the caller
    // instead, whose ASSERT_NE stops the test.
    if (!action) return nullptr;
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text().toStdString(), "Panou de Control");
    action->trigger();
    // Looks the window up by its registered name, since trigger() returns nothing. The result is
    // null when no window was opened or when it has another type.
    auto* panel = dynamic_cast<TfrmControlPanel*>(WindowFactories().Find("TfrmControlPanel"));
    return panel;
  }
  // Closed as the user closes it, then gone before the next opening.
  static void Close(TfrmControlPanel* aWindow) {
    // close() has to come first: deleting a QWidget sends no close event, and OptionsPerOperator
    // expects its choices to be stored once this method returns. The delete makes the next
    // OpenFromMenu build a new window instead of finding this one.
    aWindow->close();
    delete aWindow;
  }
  static std::string Text(QLabel* aLabel) { return aLabel->text().toStdString(); }
  // Reopens the list query before reading, so rows added by other means are seen too. The set
  // hides duplicates and order; use ListCount where the number of rows matters. The query's cursor
  // is left at the end.
  std::set<int> ListIDs(TfrmControlPanel& w) {
    std::set<int> ids;
    TIB_Query& q = w.Data().qGetListaAnimale;
    w.Data().OpenRefreshListaAnimale();
    for (q.First(); !q.Eof(); q.Next()) ids.insert(q.FieldByName("IDANIMAL").AsInteger());
    return ids;
  }
  // A workbook written by openpyxl from Python rows.
  std::string Workbook(const std::string& aName, const std::string& aRows) {
    // aRows is the text of a Python list of rows, the headings first. A None leaves the cell
    // unwritten, while '' is written as a value. It needs python3 with openpyxl on the machine.
    const std::string file = fDir.Path() + "/" + aName;
    const std::string script = fDir.Path() + "/make.py";
    // The stream is a temporary that is destroyed at the end of this statement, which closes the
    // script and writes it out before python3 reads it. The numbering starts at 1 because openpyxl
    // counts rows and columns from 1.
    std::ofstream(script) << "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                          << "for r, row in enumerate(" << aRows << ", 1):\n"
                          << "    for c, v in enumerate(row, 1):\n"
                          << "        if v is not None: ws.cell(r, c, v)\n"
                          << "wb.save('" << file << "')\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 " + script).c_str()), 0);
    return file;
  }
  // The messages the shell recorded instead of showing them, by kind. The tests take back() as the
  // latest one.
  std::vector<std::string> Texts(TMessageKind aKind) const { return shell->messages.Of(aKind); }

  TempDir fDir{"control_panel"};
};

TEST_F(ControlPanel, OpensFromTheMenuWithOwnerCards) {
  Owner(10, "Ferma Deal", 1);
  Owner(11, "Ferma Vale", 0);           // not marked for the report
  Owner(12, "Ferma Stearsa", 1, true);  // deleted
  Owner(13, "Alfa Agro", 1);
  // Counted for owner 10: animals 1 and 2 are the two VACI, 3 is V GESTATIE, 4 and 8 are V
  // DEZVOLTARE, and 5 is the one of MASCULI. Animal 6 has the same type as 5 but is left out
  // through its TAURI row, and 7 is left out as deleted.
  Animal(1, 10, 1);
  Animal(2, 10, 1);
  Animal(3, 10, 3);
  Animal(4, 10, 2);
  Animal(5, 10, 4);
  Animal(6, 10, 4);  // a registered bull
  Animal(7, 10, 1, ", DATASTERGERE", ", '2024-01-01'");
  Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (1, 6, 't1')");
  // A heifer calf due for weaning on the first day of the window.
  const int weaning = QueryInt("SELECT TERMEN_INTARCARE_VITEL FROM GET_TERMEN");
  // Born one day more than the term ago, the calf was due yesterday. That is exactly Today() - 1,
  // the lower end of the default interval, so the count also proves that this end is included.
  Animal(8, 10, 2, ", DATANASTERII", ", CURRENT_DATE - " + std::to_string(weaning + 1));
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Panou de Control");
  std::vector<std::string> pages;
  for (int i = 0; i < w->pcMain->count(); ++i) pages.push_back(w->pcMain->tabText(i).toStdString());
  // The order matters to the other tests, which choose pages by index: 1 for feed, 2 for the
  // working list, 3 for the internal log.
  EXPECT_EQ(pages,
            (std::vector<std::string>{"Informatii Generale", "Administrare Furaje",
                                      "Operatii cu grupuri de Animale", "Informatii Interne", "LOG VIEWER"}));
  // One card per owner marked for the report, by name.
  const auto cards = w->ProprietarPanels();
  ASSERT_EQ(cards.size(), 2u);
  // Alfa Agro comes before Ferma Deal although its id 13 is the larger one, so the order can't
  // come from the ids. Owners 11 and 12 must have no card.
  EXPECT_EQ(cards[0]->objectName().toStdString(), "pp13");
  EXPECT_EQ(cards[1]->objectName().toStdString(), "pp10");
  EXPECT_EQ(cards[1]->x(), 320);
  // Calls the timer's handler directly, so the test doesn't have to wait for the interval before
  // the labels are filled.
  w->tPanelsInfoTimer();
  TProprietarPanel* p = cards[1];
  EXPECT_EQ(Text(p->fLabelNAME), "Ferma Deal");
  EXPECT_EQ(Text(p->fLabelHEADER_INFO), "ANIMALE ACTIVE:");
  EXPECT_EQ(Text(p->fLabelVACI), "VACI: 2");
  EXPECT_EQ(Text(p->fLabelVGESTATIE), "V GESTATIE: 1");
  EXPECT_EQ(Text(p->fLabelVDEZVOLTARE), "V DEZVOLTARE: 2");
  EXPECT_EQ(Text(p->fLabelMASCULI), "MASCULI: 1");
  EXPECT_EQ(Text(p->fLabelEVENT_HEADER),
            "Ev din " + FormatDate_DDMMYYYY(Today() - 1) + " pana in " + FormatDate_DDMMYYYY(Today() + 1));
  // Every flag on: each procedure counted.
  EXPECT_EQ(Text(p->fLabelEVENT_MONTE), "MONTE: 0");
  EXPECT_EQ(Text(p->fLabelEVENT_INTARCARE_V), "INTARCARI VITEI: 1");
  EXPECT_EQ(Text(p->flabelRAPELURI), "RAPELURI: 0");
  // The total is the sum of the kinds above, here only the weaning of animal 8. The other card
  // shows 0, so events are counted per owner.
  EXPECT_EQ(Text(p->fLabelEVENT_TOTAL), "TOTAL EVENIMENTE: 1");
  EXPECT_EQ(Text(cards[0]->fLabelEVENT_TOTAL), "TOTAL EVENIMENTE: 0");
  EXPECT_TRUE(Texts(TMessageKind::Error).empty()) << MessagesText();
  SaveWindowPicture(*w, "TfrmControlPanel");
  // Every flag off: "-" for each kind.
  for (QCheckBox* b : {w->ckIsInsamantari, w->ckIsControlGestatie, w->ckIsIntroducereMaternitate,
                       w->ckIsIntarcare, w->ckIsFatari, w->ckIsIntarcareVitel, w->ckIsRapel})
    b->setChecked(false);
  w->edDaysBefore->setValue(3);
  // The cards are refreshed in place: p still points to the same card after the second run, now
  // with the new flags and the new interval.
  w->tPanelsInfoTimer();
  EXPECT_EQ(Text(p->fLabelEVENT_MONTE), "MONTE: -");
  EXPECT_EQ(Text(p->fLabelEVENT_CG), "CONTROL GESTATIE: -");
  EXPECT_EQ(Text(p->fLabelEVENT_INTR_M), "MATERNITATE: -");
  EXPECT_EQ(Text(p->fLabelEVENT_INTARCARE), "INTARCARI: -");
  EXPECT_EQ(Text(p->fLabelEVENT_FATARE), "FATARI: -");
  EXPECT_EQ(Text(p->fLabelEVENT_INTARCARE_V), "INTARCARI VITEI: -");
  EXPECT_EQ(Text(p->flabelRAPELURI), "RAPELURI: -");
  // A kind that is switched off shows "-" but adds nothing to the total, so the weaning counted
  // before drops out and the total stays a number.
  EXPECT_EQ(Text(p->fLabelEVENT_TOTAL), "TOTAL EVENIMENTE: 0");
  EXPECT_EQ(p->fDATA_BEGIN, Today() - 3);
  // Without automatic feed administration the feed page shows its notice.
  w->pcMain->setCurrentIndex(1);
  // isVisibleTo asks whether the widget would show if w did, so the check doesn't depend on w
  // being on screen. The page has to be selected first, since a tab widget hides the pages that
  // aren't current.
  EXPECT_TRUE(w->pInvalidConfiguration->isVisibleTo(w));
  EXPECT_FALSE(w->scrollFurajare->isVisibleTo(w));
  EXPECT_TRUE(w->FurajPanels().empty());
  w->pcMain->setCurrentIndex(4);
  SaveWindowPicture(*w, "TfrmControlPanel_LogViewer");
}

TEST_F(ControlPanel, OptionsPerOperator) {
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->ckIsInsamantari->isChecked());
  EXPECT_FALSE(w->ckIsExcludeReforma->isChecked());
  w->ckIsInsamantari->setChecked(false);
  w->ckIsExcludeReforma->setChecked(true);
  w->edDaysAhead->setValue(5);
  // Closing stores the choices under the session's operator, so it has to come before Operator(8).
  // In the other order they would be filed under the wrong user.
  Close(w);
  // Three controls were changed but ten rows are stored, so options nobody touched are written as
  // well.
  EXPECT_EQ(
      QueryInt("SELECT COUNT(*) FROM USERS_OPTIONS WHERE IDUSER = 7 AND TYPEOF BETWEEN 10100 AND 10109"), 10);
  // Another operator sees his own choices (the defaults); the interval is the window's.
  Operator(8);
  TfrmControlPanel* other = OpenFromMenu();
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->ckIsInsamantari->isChecked());
  EXPECT_FALSE(other->ckIsExcludeReforma->isChecked());
  // Operator 8 never set this value. The 5 comes from the window closed by operator 7, unlike the
  // check boxes, which go back to their defaults.
  EXPECT_EQ(other->edDaysAhead->value(), 5);
  Close(other);
  Operator(7);
  TfrmControlPanel* again = OpenFromMenu();
  ASSERT_NE(again, nullptr);
  // Operator 7 gets his own choices back, so closing the window as operator 8 didn't overwrite
  // them.
  EXPECT_FALSE(again->ckIsInsamantari->isChecked());
  EXPECT_TRUE(again->ckIsExcludeReforma->isChecked());
  EXPECT_TRUE(again->ckIsRapel->isChecked());
}

// Uses no fixture, because ComputeFurajNeed works on three numbers alone and needs neither
// database nor window.
TEST(ControlPanelFeedNeed, NeedOfADay) {
  // A need of 0 means that the stock is enough, while -1 means that none could be worked out.
  // Rations are -1 in both situations, so the two are told apart by the need or by the labels.
  struct Case {
    int animals;
    double unit, stock;
    double quantity, need;
    int rations;
    std::string ratii, productie;
  };
  // First row: 40 animals at 25 need 1000, 600 is in stock, 400 is missing and 400 / 25 gives 16
  // rations. Stock equal to the need counts as enough, as the row with 1000 shows. Last row: 3 at
  // 0.4 need 1.2, 0.7 is missing, which is one whole ration and 0.3 left; that is over half of
  // 0.4, so 2 rations.
  const std::vector<Case> cases = {
      {40, 25, 600, 1000, 400, 16, "Necesar Ratii: 16", "Necesar Productie: 400"},
      // 13 whole rations and 20 left, at least half of 30: one more.
      {40, 30, 790, 1200, 410, 14, "Necesar Ratii: 14", "Necesar Productie: 410"},
      {40, 25, 1000, 1000, 0, -1, "Nu sunt necesare noi transformari", "Exista stoc suficient"},
      {40, 25, 1500, 1000, 0, -1, "Nu sunt necesare noi transformari", "Exista stoc suficient"},
      {40, 25, -5, 1000, -1, -1, "-", "Reglati stocul negativ"},
      {0, 25, 100, 0, -1, -1, "-", "Nu exista animale asociate acestei retete!"},
      {3, 0.4, 0.5, 1.2, 0.7, 2, "Necesar Ratii: 2", "Necesar Productie: 0.7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.animals) + "/" + std::to_string(c.unit) + "/" + std::to_string(c.stock));
    const TFurajNeed n = ComputeFurajNeed(c.animals, c.unit, c.stock);
    // 0.4 and 1.2 have no exact binary form, so the products and differences are compared with the
    // small tolerance of EXPECT_DOUBLE_EQ. The labels must still show the plain "0.7".
    EXPECT_DOUBLE_EQ(n.quantity, c.quantity);
    EXPECT_DOUBLE_EQ(n.necesarProductie, c.need);
    EXPECT_EQ(n.necesarRatii, c.rations);
    EXPECT_EQ(n.labelRatii, c.ratii);
    EXPECT_EQ(n.labelProductie, c.productie);
  }
}

TEST_F(ControlPanel, FeedCards) {
  // Must be stored before the window opens. Without it the feed page has no cards, as the end of
  // OpensFromTheMenuWithOwnerCards shows.
  SaveOptionValueAsBoolean(module->dbSource(), 20000, true);
  Owner(10, "Ferma Deal", 0);
  // The rows form a chain: administration 90 joins recipe 60 to lot 80, the recipe leads to
  // product 50 with 25 per animal, and the stock of 600 belongs to the product, not to the recipe.
  Exec("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (50, 'Mix Vaci', 'pr50')");
  Exec(
      "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, UNIT_WEIGHT, ISPUBLISHED, IDGLOBAL, IDOPERATOR_INSERT, "
      "IDOPERATOR_UPDATE) VALUES (60, 50, 25, 1, 'r60', 1, 1)");
  Exec("INSERT INTO STOCURI_PRODUSE (ID, IDPRODUS, STOC) VALUES (70, 50, 600)");
  Exec("INSERT INTO LOTURI_ANIMALE (ID, NUME, TYPEOF, IDGLOBAL) VALUES (80, 'Grajd 1', 1, 'l80')");
  // Forty animals at 25 make the 1000 of the card. The 41st animal below belongs to the same owner
  // but must not raise the count, because the administration is linked to the lot.
  for (int i = 1; i <= 40; ++i) Animal(i, 10, 1, ", IDLOT_LOCATIE", ", 80");
  Animal(41, 10, 1);  // in no lot
  Exec(
      "INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDLINK, TYPEOF_LINK, IDGLOBAL) "
      "VALUES (90, 60, 0, 80, 1, 'af90')");
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->pInvalidConfiguration->isVisibleTo(w));
  ASSERT_EQ(w->FurajPanels().size(), 1u);
  TFurajPanel* f = w->FurajPanels()[0];
  // The card is named after the administration, 90, not after recipe 60 or product 50.
  EXPECT_EQ(f->objectName().toStdString(), "panel_furaj_90");
  w->tPanelsInfoTimer();
  EXPECT_EQ(Text(f->fLabelNAME), "Mix Vaci");
  EXPECT_EQ(Text(f->fLabelADMINISTRARE), "Administrare catre \"Grajd 1\" (40 animale)");
  EXPECT_EQ(Text(f->fLabelSTOCK), "Stoc: 600, Cantitate Furajare: 1000");
  EXPECT_EQ(Text(f->fLabelNECESAR_RATII), "Necesar Ratii: 16");
  EXPECT_EQ(Text(f->fLabelNECESAR_PRODUCTIE), "Necesar Productie: 400");
  EXPECT_EQ(Text(f->fLabelFURAJARE_EFECTIVA), "Ziua curenta nefurajata!");
  // The two commands exclude each other here: 400 is missing, so production is offered, and the
  // day can't be fed until the stock covers the full 1000.
  EXPECT_TRUE(f->fButtonProductie->isEnabled());
  EXPECT_FALSE(f->fButtonAdministrare->isEnabled());
  w->pcMain->setCurrentIndex(1);
  SaveWindowPicture(*w, "TfrmControlPanel_Furaje");
  // 30 per ration and 790 in stock: 1200 needed, 410 missing, 14 rations.
  Exec("UPDATE RETETE_PRODUSE SET UNIT_WEIGHT = 30 WHERE ID = 60");
  Exec("UPDATE STOCURI_PRODUSE SET STOC = 790 WHERE ID = 70");
  // The card keeps what it last read. After each direct change in the database SetupInfo has to
  // run before the labels and buttons can be checked.
  f->SetupInfo();
  EXPECT_EQ(Text(f->fLabelNECESAR_RATII), "Necesar Ratii: 14");
  EXPECT_EQ(Text(f->fLabelNECESAR_PRODUCTIE), "Necesar Productie: 410");
  EXPECT_EQ(f->fNECESAR_RATII, 14);
  // Enough stock: nothing to produce, the day can be fed.
  Exec("UPDATE STOCURI_PRODUSE SET STOC = 1500 WHERE ID = 70");
  f->SetupInfo();
  EXPECT_EQ(Text(f->fLabelNECESAR_PRODUCTIE), "Exista stoc suficient");
  EXPECT_FALSE(f->fButtonProductie->isEnabled());
  EXPECT_TRUE(f->fButtonAdministrare->isEnabled());
  // A negative stock: both commands off.
  Exec("UPDATE STOCURI_PRODUSE SET STOC = -5 WHERE ID = 70");
  f->SetupInfo();
  EXPECT_EQ(Text(f->fLabelNECESAR_PRODUCTIE), "Reglati stocul negativ");
  EXPECT_FALSE(f->fButtonProductie->isEnabled());
  EXPECT_FALSE(f->fButtonAdministrare->isEnabled());
  // The feed data changed elsewhere: the next activation refreshes the cards.
  Exec("UPDATE STOCURI_PRODUSE SET STOC = 1500 WHERE ID = 70");
  // The notice only marks the feed data as out of date. processEvents lets a queued delivery run
  // before the flag is checked.
  WindowRegistry().NotifyChanged(kControlPanelFurajareType);
  QApplication::processEvents();
  EXPECT_TRUE(w->fIsDirtyFurajare);
  // Does the refresh that the flag asked for. The button was disabled by the negative stock and
  // comes back here without a call to SetupInfo from the test.
  w->FormActivate();
  EXPECT_TRUE(f->fButtonAdministrare->isEnabled());
  // The administration is gone: no animals are kept from before and nothing can be fed.
  Exec("DELETE FROM ADMINISTRARE_FURAJE WHERE ID = 90");
  f->SetupInfo();
  // The count was 40 at the last refresh. It must fall to 0 with the missing row, or the card
  // would go on offering to feed animals that nothing is assigned to.
  EXPECT_EQ(f->fAF_LOT_ANIMALE_COUNT, 0);
  EXPECT_EQ(Text(f->fLabelADMINISTRARE), "-");
  EXPECT_EQ(Text(f->fLabelNAME), "Produs Inexistent");
  EXPECT_EQ(Text(f->fLabelFURAJARE_EFECTIVA), "Nu sunt animale de furajat!");
  EXPECT_FALSE(f->fButtonAdministrare->isEnabled());
  EXPECT_FALSE(f->fButtonProductie->isEnabled());
}

TEST_F(ControlPanel, FeedCommandsNeedTheRightToChange) {
  SaveOptionValueAsBoolean(module->dbSource(), 20000, true);
  Owner(10, "Ferma Deal", 0);
  Exec("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (50, 'Mix Vaci', 'pr50')");
  Exec(
      "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, UNIT_WEIGHT, ISPUBLISHED, IDGLOBAL, IDOPERATOR_INSERT, "
      "IDOPERATOR_UPDATE) VALUES (60, 50, 25, 1, 'r60', 1, 1)");
  // Two animals at 25 need 50 and only 10 is in stock, so by stock alone production would be
  // offered. The difference between the roles below can then come only from the rights.
  Exec("INSERT INTO STOCURI_PRODUSE (ID, IDPRODUS, STOC) VALUES (70, 50, 10)");
  // With ISDEFAULT 1 and no link the administration stands for the whole farm instead of one lot.
  Exec(
      "INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDLINK, TYPEOF_LINK, IDGLOBAL) "
      "VALUES (90, 60, 1, NULL, NULL, 'af90')");
  Animal(1, 10, 1);
  Animal(2, 10, 1);
  for (int role : {3, 4}) {
    SCOPED_TRACE(role);
    // The role is set before the window is opened, and each pass closes its window, so the second
    // pass can't find a panel with the buttons of role 3.
    Operator(7, role);
    TfrmControlPanel* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    w->tPanelsInfoTimer();
    // at() throws when there is no card, which fails the test instead of reading past the end of
    // the vector.
    TFurajPanel* f = w->FurajPanels().at(0);
    // The whole farm: the animals of no other administration.
    EXPECT_EQ(Text(f->fLabelADMINISTRARE), "Administrare catre \"toata ferma\" (2 animale)");
    EXPECT_EQ(f->fButtonProductie->isEnabled(), role < 4);
    EXPECT_FALSE(w->btnMarkDelete->isEnabled());
    Close(w);
  }
}

// Takes the place of the report forms and keeps what the cards ask for. Only
// StartReportWithSettings records; a request through one of the other methods would be lost and
// show up as a wrong count in started.
class RecordingStarter : public IReportStarter {
 public:
  bool IsReportBuilt(TReportDispatch aDispatch, int aIndex) const override {
    // Declares just the two reports that the cards start, 19 from the owner card and 105 from the
    // feed card. These answers are what enables their buttons.
    return aDispatch == TReportDispatch::Direct && (aIndex == 19 || aIndex == 105);
  }
  void StartReportNew(int) override {}
  void StartReportByID(int, int) override {}
  void StartReportAditionalOptions(int, int, bool) override {}
  void StartRaportDocument(int) override {}
  void StartRaportMultiEvent(int) override {}
  void StartReport(int, const TRaportCustomData&) override {}
  void StartReportWithSettings(int aIndex, const TRaportBovarisRecord& aSettings) override {
    started.emplace_back(aIndex, aSettings);
  }
  std::vector<std::pair<int, TRaportBovarisRecord>> started;
};

// Writes down the calls in their order, so the test can check that the owner is chosen before the
// animals are shown. The methods that record nothing are not expected to matter here.
class RecordingNavigation : public IAnimalNavigation {
 public:
  void GoToAnimal(const TAnimalRecord&) override {}
  void SelectProprietarActiv() override {}
  void SelectProprietarInActiv() override {}
  void SelectLetter(const std::string&) override {}
  void ClearFilter() override {}
  std::string OpenRefreshProprietari(int aActive, const std::string&, const std::string&,
                                     int aLocateID) override {
    // Keeps the active filter and the id to locate: "owners 1 10" means aActive 1 and owner 10.
    calls.push_back("owners " + std::to_string(aActive) + " " + std::to_string(aLocateID));
    return "Ferma Deal";
  }
  void ShowAnimale() override { calls.push_back("animals"); }
  void SetActivAnimal(int) override {}
  void SetTypeOfAnimal(int) override {}
  bool LocateAnimal(int) override { return false; }
  std::vector<std::string> calls;
};

TEST_F(ControlPanel, CardReportsAndTheOwnersAnimals) {
  SaveOptionValueAsBoolean(module->dbSource(), 20000, true);
  Owner(10, "Ferma Deal", 1);
  Exec("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (50, 'Mix Vaci', 'pr50')");
  Exec(
      "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, UNIT_WEIGHT, ISPUBLISHED, IDGLOBAL, IDOPERATOR_INSERT, "
      "IDOPERATOR_UPDATE) VALUES (60, 50, 25, 1, 'r60', 1, 1)");
  Exec(
      "INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDLINK, TYPEOF_LINK, IDGLOBAL) "
      "VALUES (90, 60, 1, NULL, NULL, 'af90')");
  for (int i = 1; i <= 3; ++i) Animal(i, 10, 1);
  // Without the report forms the buttons stay disabled.
  {
    // This window is opened and closed before a starter is set. The next one is opened after it,
    // so that its cards find the two reports.
    TfrmControlPanel* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ProprietarPanels().at(0)->fButtonRaport->isEnabled());
    EXPECT_FALSE(w->FurajPanels().at(0)->fButtonRaportProductie->isEnabled());
    Close(w);
  }
  RecordingStarter starter;
  RecordingNavigation navigation;
  SetReportStarter(&starter);
  SetAnimalNavigation(&navigation);
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  w->ckIsExcludeReforma->setChecked(true);
  w->tPanelsInfoTimer();
  TProprietarPanel* p = w->ProprietarPanels().at(0);
  ASSERT_TRUE(p->fButtonRaport->isEnabled());
  p->fButtonRaport->click();
  TFurajPanel* f = w->FurajPanels().at(0);
  ASSERT_TRUE(f->fButtonRaportProductie->isEnabled());
  f->fButtonRaportProductie->click();
  // A double click anywhere on the card shows the owner's animals.
  QTest::mouseDClick(p->fLabelVACI, Qt::LeftButton);
  // Starter and navigation are locals of this test, but the window lives on until TearDown. The
  // global pointers are cleared so that nothing can reach the two objects after they are gone.
  SetReportStarter(nullptr);
  SetAnimalNavigation(nullptr);
  ASSERT_EQ(starter.started.size(), 2u);
  EXPECT_EQ(starter.started[0].first, 19);
  const TRaportBovarisRecord& r = starter.started[0].second;
  // The owner's id travels three times, twice as a number and once as text. The dates and the
  // excluded animals are those chosen on the panel, so the report covers the same interval as the
  // card.
  EXPECT_EQ(r.IDMaster, 10);
  EXPECT_EQ(r.IDCLASIFICARE, 10);
  EXPECT_EQ(r.ClasificareString, "10");
  EXPECT_EQ(r.ValueInteger1, 100);
  EXPECT_EQ(r.TypeOfAnimal, -1);
  EXPECT_TRUE(r.isAllLot);
  EXPECT_TRUE(r.isExcludeReforma);
  EXPECT_TRUE(r.IsRapeluri);
  EXPECT_EQ(r.isShowOnlyInterval, 1);
  EXPECT_EQ(r.isShowIntarcari_VG, 0);
  EXPECT_EQ(r.DataBegin, Today() - 1);
  EXPECT_EQ(r.DataEnd, Today() + 1);
  EXPECT_EQ(starter.started[1].first, 105);
  // The feed report gets the recipe's id, 60, and not the administration's, 90.
  EXPECT_EQ(starter.started[1].second.ValueInteger1, 60);
  EXPECT_EQ(starter.started[1].second.ValueInteger2, 3);
  EXPECT_EQ(navigation.calls, (std::vector<std::string>{"owners 1 10", "animals"}));
}

TEST_F(ControlPanel, ProductionThenFeedingOfTheDay) {
  SaveOptionValueAsBoolean(module->dbSource(), 20000, true);
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, IDGLOBAL, NUME, PRENUME, EMAIL, PAROLA) "
      "VALUES (7, 'o7', 'Test', 'Op', 'op@test', 'x')");
  Owner(10, "Ferma Deal", 0);
  Animal(1, 10, 1);
  Animal(2, 10, 1);
  Exec("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (50, 'Mix Vaci', 'pr50')");
  Exec("INSERT INTO PRODUSE (ID, DENUMIRE, RATIE, IDGLOBAL) VALUES (51, 'Grau', 1, 'pr51')");
  // The recipe starts unpublished and with weight 0. Its item of 25 has to be there before the
  // validation below, which is what gives the recipe its weight.
  Exec(
      "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, UNIT_WEIGHT, ISPUBLISHED, IDGLOBAL, IDOPERATOR_INSERT, "
      "IDOPERATOR_UPDATE) VALUES (60, 50, 0, 0, 'r60', 7, 7)");
  Exec(
      "INSERT INTO RETETE_PRODUSE_ITEMS (ID, IDRETETA, IDPRODUS, QTY, IDGLOBAL, IDOPERATOR_INSERT, "
      "IDOPERATOR_UPDATE) VALUES (61, 60, 51, 25, 'ri61', 7, 7)");
  {
    // The block ends the transaction before the weight is read and the window opened. The commit
    // is made only if the call has left the transaction open.
    TIB_Transaction update(&module->dbSource());
    ValidareInvalidareReteta(update, 60, 1, 7);
    if (update.InTransaction()) update.Commit();
  }
  // The weight is taken from the database instead of being written here as a number. It was
  // inserted as 0, so a positive value proves that the validation worked it out, and the check on
  // 2 * weight below means something.
  const int weight = QueryInt("SELECT CAST(UNIT_WEIGHT AS INTEGER) FROM RETETE_PRODUSE WHERE ID = 60");
  ASSERT_GT(weight, 0);
  Exec(
      "INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDLINK, TYPEOF_LINK, IDGLOBAL) "
      "VALUES (90, 60, 1, NULL, NULL, 'af90')");
  // Stands in for an open window of the feed products type and counts the change notices. It has
  // to be registered before the clicks to receive them.
  TRegisteredWindow products(kProduseFurajeWindowType);
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  w->tPanelsInfoTimer();
  TFurajPanel* f = w->FurajPanels().at(0);
  EXPECT_EQ(Text(f->fLabelNECESAR_RATII), "Necesar Ratii: 2");
  // The missing rations are produced: the stock covers the day.
  f->fButtonProductie->click();
  EXPECT_TRUE(Texts(TMessageKind::Error).empty()) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT CAST(STOC AS INTEGER) FROM STOCURI_PRODUSE WHERE IDPRODUS = 50"), 2 * weight);
  EXPECT_EQ(Text(f->fLabelNECESAR_PRODUCTIE), "Exista stoc suficient");
  EXPECT_FALSE(f->fButtonProductie->isEnabled());
  ASSERT_TRUE(f->fButtonAdministrare->isEnabled());
  // Then the day is fed, once.
  f->fButtonAdministrare->click();
  EXPECT_TRUE(Texts(TMessageKind::Error).empty()) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FURAJARE_EFECTIVA_ITEMS WHERE IDADMINISTRARE = 90"), 1);
  EXPECT_EQ(Text(f->fLabelFURAJARE_EFECTIVA), "Furajare efectuata");
  EXPECT_FALSE(f->fButtonAdministrare->isEnabled());
  EXPECT_GE(products.changedCount, 2);
}

TEST_F(ControlPanel, WorkingListFromAWorkbook) {
  Owner(10, "Ferma Deal", 0);
  Animal(1001, 10, 1);
  Animal(1002, 10, 1);
  Animal(1003, 10, 1, ", DATASTERGERE", ", '2024-01-01'");
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  // Columns swapped: refused, nothing added.
  const std::string swapped = Workbook("swapped.xlsx", "[['MATRICOL', 'COD ANIMAL'], ['1001', 'RO1001']]");
  // Replaces the file dialog, which would wait for a user. The lambda refers to a local string, so
  // the hook is emptied further down before that string goes away.
  TfrmControlPanel::AskListFile() = [&](QWidget*) { return swapped; };
  w->btnImportExcell->click();
  EXPECT_EQ(Texts(TMessageKind::Warning).back(), "Prima Coloana trebuie sa contina campul COD ANIMAL!");
  EXPECT_TRUE(ListIDs(*w).empty());
  // The first heading is right here, so the import gets as far as checking the second one.
  const std::string second = Workbook("second.xlsx", "[['COD ANIMAL', 'NUMAR'], ['RO1001', '']]");
  TfrmControlPanel::AskListFile() = [&](QWidget*) { return second; };
  w->btnImportExcell->click();
  EXPECT_EQ(Texts(TMessageKind::Warning).back(), "A doua Coloana trebuie sa contina campul MATRICOL!");
  // Lower-case header; a code (an inactive animal's too) wins over a short
  // code; five rows, two unknown; the rows after a blank one are not read.
  const std::string file = Workbook(
      "lista.xlsx",
      "[['cod animal', 'matricol'], ['RO1001', None], [None, 1002], ['RO1003', '1001'], ['RO9999', None], "
      "[None, '9999'], [None, None], ['RO1002', None]]");
  TfrmControlPanel::AskListFile() = [&](QWidget*) { return file; };
  w->btnImportExcell->click();
  TfrmControlPanel::AskListFile() = {};
  EXPECT_EQ(Texts(TMessageKind::Info).back(), "Total linii:5, linii cu errori:2");
  EXPECT_EQ(ListIDs(*w), (std::set<int>{1001, 1002, 1003}));
  EXPECT_FALSE(shell->progress.shown);
  // The template: one sheet "Import" with the two headings, opened afterwards.
  const std::string matrita = fDir.Path() + "/matrita.xlsx";
  std::string opened;
  TfrmControlPanel::AskTemplateFile() = [&](QWidget*) { return matrita; };
  // Keeps the path instead of starting a spreadsheet program, so the test can check which file
  // would have been opened.
  TfrmControlPanel::OpenWithShell() = [&](const std::string& aFile) { opened = aFile; };
  w->bbtnSaveMatrita->click();
  TfrmControlPanel::AskTemplateFile() = {};
  TfrmControlPanel::OpenWithShell() = {};
  EXPECT_EQ(opened, matrita);
  // Reads the template back with openpyxl, separately from the code that wrote it, and prints the
  // sheet title and both headings on one line.
  const std::string read = "/usr/bin/python3 -c \"import openpyxl; ws = openpyxl.load_workbook('" + matrita +
                           "').active; print(ws.title, ws['A1'].value, ws['B1'].value, sep='|')\" > " +
                           fDir.Path() + "/read.txt";
  ASSERT_EQ(std::system(read.c_str()), 0);
  std::string line;
  std::getline(std::ifstream(fDir.Path() + "/read.txt"), line);
  EXPECT_EQ(line, "Import|COD ANIMAL|MATRICOL");
}

TEST_F(ControlPanel, WorkingListByShortCodeAndItsCommands) {
  Owner(10, "Ferma Deal", 0);
  Animal(1001, 10, 1);
  Animal(1002, 10, 1);
  Animal(1003, 10, 1);
  int operations = 0, selections = 0;
  // Counting handlers take the place of the modal windows, which would block the test. They refer
  // to locals of this test, so they are unregistered at its end.
  ModalOpeners().Register("TfrmMultipleOperations", [&](TModalOpenArgs&) {
    ++operations;
    return 1;
  });
  ModalOpeners().Register("TfrmSelectieAnimaleOperationsLot", [&](TModalOpenArgs&) {
    ++selections;
    // Adds animal 1003 straight to the list's table, as its part of the work. The panel's list is
    // then expected to count three.
    Exec(
        "INSERT INTO LOT_OPERATIONS_ANIMALE (ID, IDANIMAL) VALUES (GEN_ID(LOT_OPERATIONS_ANIMALE_GEN, 1), "
        "1003)");
    return 1;
  });
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  w->pcMain->setCurrentIndex(2);
  // No source of scan lists is set in this test, so there is nothing to import from and the button
  // is off.
  EXPECT_FALSE(w->bbtnImportScanCodeList->isEnabled());
  w->btnSearchAndAdd->click();
  EXPECT_EQ(Text(w->lInfoOperation), "Completati matricol!");
  EXPECT_TRUE(w->lInfoOperation->isVisibleTo(w));
  w->edMatricol->setText("4444");
  w->btnSearchAndAdd->click();
  EXPECT_EQ(Text(w->lInfoOperation), "Matricol inexistent!");
  w->edMatricol->setText("1001");
  // Enter in the field must do the same as the button. After a success the field is emptied for
  // the next code.
  emit w->edMatricol->returnPressed();
  EXPECT_EQ(Text(w->lInfoOperation), "Adaugat cu succes...");
  EXPECT_TRUE(w->edMatricol->text().isEmpty());
  EXPECT_EQ(w->Data().ListCount(), 1);
  // One animal is not enough for an operation.
  w->bbtnCreateOperatie->click();
  EXPECT_EQ(Texts(TMessageKind::Warning).back(), "Lista nu contine suficiente animale...");
  EXPECT_EQ(operations, 0);
  w->edMatricol->setText("1002");
  w->btnSearchAndAdd->click();
  // The second animal makes the difference: with one in the list the command only warned and the
  // counter stayed at 0.
  w->bbtnCreateOperatie->click();
  EXPECT_EQ(operations, 1);
  w->bbtnAddBySelection->click();
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(w->Data().ListCount(), 3);
  SaveWindowPicture(*w, "TfrmControlPanel_Lista");
  // Several selected rows go together; with one the current row.
  w->gridOperatii->View()->selectRow(0);
  // Adds row 1 to the selection without dropping row 0, so two of the three rows are deleted
  // together and one is left.
  w->gridOperatii->View()->selectionModel()->select(w->gridOperatii->Model()->index(1, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  w->bbtnDeleteAnimalLista->click();
  EXPECT_EQ(w->Data().ListCount(), 1);
  w->bbtnDeleteAnimalLista->click();
  EXPECT_EQ(w->Data().ListCount(), 0);
  w->bbtnDeleteAnimalLista->click();
  EXPECT_EQ(Texts(TMessageKind::Warning).back(), "Nu este selectata nici o inregistrare!");
  // Another window adds to the list: the panel reloads it.
  Exec(
      "INSERT INTO LOT_OPERATIONS_ANIMALE (ID, IDANIMAL) VALUES (GEN_ID(LOT_OPERATIONS_ANIMALE_GEN, 1), "
      "1001)");
  // Unlike the feed cards, the list needs no FormActivate after the notice.
  WindowRegistry().NotifyChanged(kControlPanelListaAnimaleType);
  QApplication::processEvents();
  EXPECT_EQ(w->Data().ListCount(), 1);
  // Emptying asks first.
  shell->messages.confirmResult = kMessageResultNo;
  w->bbtnEmptyLista->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm).back(),
            "Sunteti sigur ca doriti sa stergeti aceasta lista de lucru?");
  EXPECT_EQ(w->Data().ListCount(), 1);
  shell->messages.confirmResult = kMessageResultYes;
  w->bbtnEmptyLista->click();
  EXPECT_EQ(w->Data().ListCount(), 0);
  ModalOpeners().Unregister("TfrmMultipleOperations");
  ModalOpeners().Unregister("TfrmSelectieAnimaleOperationsLot");
}

// Stands in for the server. An empty chosen means that the user cancelled the choice, and asked
// shows which lists were read.
class ScanLists : public IScanCodeLists {
 public:
  std::optional<int> ChooseScanList(QWidget*) override { return chosen; }
  std::vector<std::optional<int>> GetScanCodeListItems(int aIDList) override {
    asked.push_back(aIDList);
    // One entry without an animal and one animal named twice. The import counts four lines and one
    // error, so the repeated 1001 is not an error while the empty entry is.
    return {1001, std::nullopt, 1002, 1001};
  }
  std::optional<int> chosen;
  std::vector<int> asked;
};

TEST_F(ControlPanel, WorkingListFromAServerScanList) {
  Owner(10, "Ferma Deal", 0);
  Animal(1001, 10, 1);
  Animal(1002, 10, 1);
  ScanLists lists;
  // Set before the window opens, so that the import button is enabled. It is cleared again after
  // the second import because lists is a local.
  SetScanCodeLists(&lists);
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->bbtnImportScanCodeList->isEnabled());
  // Cancelled: nothing read.
  w->bbtnImportScanCodeList->click();
  EXPECT_TRUE(lists.asked.empty());
  lists.chosen = 5;
  w->bbtnImportScanCodeList->click();
  SetScanCodeLists(nullptr);
  EXPECT_EQ(lists.asked, (std::vector<int>{5}));
  EXPECT_EQ(Texts(TMessageKind::Info).back(), "Total linii:4, linii cu errori:1");
  EXPECT_EQ(ListIDs(*w), (std::set<int>{1001, 1002}));
  EXPECT_FALSE(shell->progress.shown);
}

TEST_F(ControlPanel, InternalOperationsLog) {
  const std::string path = module->logInternalOperations().GetSQLITE_DatabaseFullPath();
  // Setup comes before the direct connection below, which expects the log's table to be there.
  module->logInternalOperations().Setup();
  {
    // The connection lives only in this block and is closed before the panel opens the same file.
    logdb::Connection db;
    db.Open(path);
    // Removes rows that are already in the log, so the sets compared below hold the test's
    // messages alone.
    db.Execute("DELETE FROM INTERNAL_OPERATIONS");
    auto row = [&](TDateTime aWhen, const std::string& aText, int aDeleted) {
      logdb::Statement s(
          db,
          "INSERT INTO INTERNAL_OPERATIONS (IDINSTANCE, TYPEOF, DATA_EVENT, FIRST_MESSAGE, "
          "PROGRAM_NAME, PROGRAM_VERSION, ISDELETED) VALUES (1, 2, ?, ?, 'Bovaris', '8.0', ?)");
      s.BindText(1, logtext::DataEventText(aWhen));
      s.BindText(2, aText);
      s.BindInt64(3, aDeleted);
      s.Step();
    };
    // The times sit on the edges of a day: midnight, the last half second, and one second before
    // today. A range that ended at 23:59:59 sharp would lose "azi tarziu".
    row(Today() + EncodeTime(0, 0, 0), "azi devreme", 0);
    row(Today() + EncodeTime(23, 59, 59, 500), "azi tarziu", 0);
    row(Today() + EncodeTime(12, 0, 0), "azi marcat", 1);
    row(Today() - 1 + EncodeTime(23, 59, 59), "ieri", 0);
    row(Today() - 3 + EncodeTime(10, 0, 0), "acum trei zile", 0);
  }
  TfrmControlPanel* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  // Reads the query as it stands and doesn't refresh it, so the page must be loaded or the refresh
  // button clicked before the call.
  auto messages = [&] {
    std::set<std::string> out;
    TUniQuery& q = w->Data().qGetInfoGeneral;
    for (q.First(); !q.Eof(); q.Next()) out.insert(q.FieldByName("FIRST_MESSAGE").AsString());
    return out;
  };
  // Choosing the page loads the log for today only and leaves out the rows marked as deleted.
  w->pcMain->setCurrentIndex(3);
  EXPECT_EQ(messages(), (std::set<std::string>{"azi devreme", "azi tarziu"}));
  // Program name and version hidden until their boxes are checked.
  const int nameColumn = w->gridInternalOperations->Model()->ColumnOfField("PROGRAM_NAME");
  // The index is used right away to ask for a column's state, so the test stops here if the field
  // is not in the grid.
  ASSERT_GE(nameColumn, 0);
  EXPECT_TRUE(w->gridInternalOperations->ColumnHidden(nameColumn));
  w->ckShowProgramName->setChecked(true);
  EXPECT_FALSE(w->gridInternalOperations->ColumnHidden(nameColumn));
  w->ckShowDELETED->setChecked(true);
  w->btnRefreshLOG->click();
  EXPECT_EQ(messages(), (std::set<std::string>{"azi devreme", "azi tarziu", "azi marcat"}));
  w->ckShowDELETED->setChecked(false);
  w->deDataBegin->SetDate(Today() - 1);
  w->btnRefreshLOG->click();
  EXPECT_EQ(messages(), (std::set<std::string>{"ieri", "azi devreme", "azi tarziu"}));
  SaveWindowPicture(*w, "TfrmControlPanel_Log");
  // Marking: every row of the range, asked first.
  w->deDataBegin->SetDate(Today());
  // No answer is set for the question, so the recorder's default must count as agreement.
  w->btnMarkDelete->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm).back(), "Sunteti sigur ca doriti sa stergeti aceste inregistrari?");
  EXPECT_TRUE(messages().empty());
  w->deDataBegin->SetDate(Today() - 3);
  w->btnRefreshLOG->click();
  // The older rows are still listed after the range is widened, so the marking kept to its dates,
  // and today's rows stay hidden.
  EXPECT_EQ(messages(), (std::set<std::string>{"ieri", "acum trei zile"}));
  // A page change closes the log file.
  w->pcMain->setCurrentIndex(0);
  EXPECT_FALSE(w->Data().dbLite.Connected());
  Close(w);
}

}  // namespace
}  // namespace bovaris::testing
