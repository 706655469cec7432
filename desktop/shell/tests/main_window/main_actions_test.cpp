/*
 * Checks the parts of the main window that need no window: which actions, menus and other elements
 * a set of rights shows or enables, the caption and report tables, and the texts and paths used
 * around start-up. The rights tests fill a TActionRightsInput, pass it to HideNoRightPages on a
 * fresh TMainActionStates and read the outcome through Action, Element, TopMenu and
 * IsMultiOperator. The other tests call free functions and compare their results with fixed
 * values. Only the folder check at the end writes to disk.
 */
#include "desktop/shell/main_window/main_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "db/fresh_farm_db.h"

namespace bovaris {
namespace {

// Finds a top menu by its caption or by its action name, because some top menus are looked up by
// caption ("Operatii") and others by action ("actManagement"). The position in MainMenu() is
// passed straight to TopMenu, so both must keep the same order. An unknown name records a failure
// and returns 0, so the test goes on with the first menu.
size_t TopIndex(const std::string& aCaptionOrAction) {
  const auto& menu = MainMenu();
  for (size_t i = 0; i < menu.size(); ++i)
    if (menu[i].caption == aCaptionOrAction || menu[i].action == aCaptionOrAction) return i;
  ADD_FAILURE() << aCaptionOrAction;
  return 0;
}

// Switches on the seven option flags so that the role alone decides what is hidden. isVendor and
// activeOperators keep their defaults; a test that needs them sets them afterwards.
TActionRightsInput AllOptions(int aRole) {
  TActionRightsInput in;
  in.idRole = aRole;
  in.isUseStocMaterialSeminal = in.isUseAfectiuniTratamenteDetaliat = in.isSyncronize = in.isUseInfoLibere =
      in.isUseStocAfectiuniTratamente = in.isUseFuraje = in.isUseDocumenteLapte = true;
  return in;
}

TEST(MainActions, RolesDecideOptionsSqlAndRecovery) {
  struct Case {
    int role;
    bool options, sql, classMaster, recovery;
  } cases[] = {
      {1, true, true, true, true},
      {2, false, true, true, false},
      {3, false, false, false, false},
      {4, false, false, false, false},
  };
  for (const auto& c : cases) {
    // A new state for each role keeps what one role hid from leaking into the next row.
    TMainActionStates s;
    s.HideNoRightPages(AllOptions(c.role));
    EXPECT_EQ(s.Action("actOptions").visible, c.options) << c.role;
    // The SQL action is judged by enabled, the others in this table by visible. Role 2 is the row
    // that tells the rights apart: it loses the options and the recovery but keeps SQL and the
    // master classification.
    EXPECT_EQ(s.Action("actExecutaSQL").enabled, c.sql) << c.role;
    EXPECT_EQ(s.Action("actClasificareMaster").visible, c.classMaster) << c.role;
    EXPECT_EQ(s.Action("actRecuperareBazaDeDateFTP").visible, c.recovery) << c.role;
    EXPECT_EQ(s.Element("separatorRecuperareBazaDeDateFTP").visible, c.recovery) << c.role;
    // The "&Optiuni Generale" menu stays: its hidden "&Fonturi si Culori" counts.
    EXPECT_TRUE(s.TopMenu(TopIndex("&Optiuni Generale")).visible) << c.role;
    // Always on for operators, always off.
    EXPECT_TRUE(s.Action("actPredictiiEvenimente").visible);
    EXPECT_TRUE(s.Element("lShowRaportEvents").visible);
    EXPECT_FALSE(s.Action("actAnalizaEconomica").visible);
    EXPECT_FALSE(s.Element("tbClientAccount").visible);
    EXPECT_FALSE(s.Action("actUploadDatabase").visible);
  }
}

TEST(MainActions, OptionsDecideTheStockFeedAndHealthActions) {
  struct Case {
    const char* name;
    // A pointer to member lets each row name the one flag it switches on, so a new option needs
    // only a new row.
    bool TActionRightsInput::*option;
    std::vector<const char*> actions;
  } cases[] = {
      {"semen",
       &TActionRightsInput::isUseStocMaterialSeminal,
       {"actIntrariMaterialSeminal", "actInventarMaterialSeminal", "actLoturiHarem"}},
      {"health",
       &TActionRightsInput::isUseAfectiuniTratamenteDetaliat,
       {"actAfectiuniTratamenteMedicamente", "actAfectiuni", "actTratamente", "actMedicamente",
        "tbSeparatorAfectiuni", "actUnitatiMasura", "actFurnizori"}},
      {"sync", &TActionRightsInput::isSyncronize, {"actSincronizareDate", "tbSeparatorSincronizare"}},
      {"notes", &TActionRightsInput::isUseInfoLibere, {"actImportInfoLibere"}},
      {"medicine stock",
       &TActionRightsInput::isUseStocAfectiuniTratamente,
       {"actIntrariMedicamente", "actInventarMedicamente"}},
      {"feed",
       &TActionRightsInput::isUseFuraje,
       {"actProduseFuraje", "actIntrariFuraje", "actInventarFuraje", "actIesiriFuraje",
        "actTransformariFuraje", "actFurajareAnimale", "actUnitatiMasura", "actFurnizori"}},
      {"milk", &TActionRightsInput::isUseDocumenteLapte, {"actDocumenteLapte"}},
  };
  for (const auto& c : cases) {
    TActionRightsInput in;
    in.idRole = 1;
    // Only this option is on, which proves that it is enough by itself. actUnitatiMasura and
    // actFurnizori appear in both the health and the feed row, so either option must show them.
    in.*c.option = true;
    TMainActionStates s;
    s.HideNoRightPages(in);
    // Element is used instead of Action because the lists also hold separators such as
    // "tbSeparatorAfectiuni".
    for (const char* a : c.actions) EXPECT_TRUE(s.Element(a).visible) << c.name << " " << a;
  }
  // Every option off: all of them hidden, the unrelated ones stay.
  TActionRightsInput none;
  none.idRole = 1;
  TMainActionStates s;
  s.HideNoRightPages(none);
  for (const auto& c : cases) {
    for (const char* a : c.actions) EXPECT_FALSE(s.Element(a).visible) << a;
  }
  EXPECT_TRUE(s.Action("actAdministrareFurajare").visible);
  EXPECT_TRUE(s.Action("actClasificareAfectiuni").visible);
  EXPECT_TRUE(s.Action("actClasificare").visible);
  EXPECT_FALSE(s.IsMultiOperator());
}

TEST(MainActions, ServiceLoginChangesNothingAndMultiOperatorNeedsSync) {
  TActionRightsInput vendor;
  // No role or option is set here, so whatever stays visible does so because of isVendor alone.
  vendor.isVendor = true;
  TMainActionStates s;
  s.HideNoRightPages(vendor);
  EXPECT_TRUE(s.Action("actAnalizaEconomica").visible);
  EXPECT_TRUE(s.Element("tbClientAccount").visible);
  EXPECT_TRUE(s.Action("actUploadDatabase").visible);  // shown, but disabled for good
  EXPECT_FALSE(s.Action("actUploadDatabase").enabled);
  EXPECT_TRUE(s.Action("actOptions").enabled);

  TActionRightsInput in = AllOptions(1);
  // Two active operators with synchronisation on count as multi-operator; the same two with it
  // off, below, do not. Both conditions are needed.
  in.activeOperators = 2;
  TMainActionStates multi;
  multi.HideNoRightPages(in);
  EXPECT_TRUE(multi.IsMultiOperator());
  in.isSyncronize = false;
  TMainActionStates single;
  single.HideNoRightPages(in);
  EXPECT_FALSE(single.IsMultiOperator());
}

TEST(MainActions, TopMenusFollowTheirItemsAndUnbuiltActionsAreDisabled) {
  TMainActionStates s;
  std::vector<std::string> management;
  for (const auto& a : MainActions())
    if (a.name.rfind("actManagement", 0) == 0 && a.name != "actManagement") management.push_back(a.name);
  s.DisableUnbuilt(management);
  TActionRightsInput in = AllOptions(1);
  // Rights are applied after the unbuilt actions are disabled. Even role 1 with the options on
  // must not bring back a menu whose items are all disabled.
  s.HideNoRightPages(in);
  EXPECT_FALSE(s.TopMenu(TopIndex("actManagement")).visible);
  EXPECT_TRUE(s.TopMenu(TopIndex("Operatii")).visible);
  EXPECT_TRUE(s.TopMenu(TopIndex("Program")).visible);
}

TEST(MainActions, CaptionsByLanguage) {
  const TActionDef* a = FindMainAction("actAfectiuni");
  // Stops the test here on a missing action, because the pointer is dereferenced right below.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ActionCaption(*a, "RO"), "Afectiuni");
  EXPECT_EQ(ActionCaption(*a, "EN"), "Diseases");
  EXPECT_EQ(ActionCaption(*a, "HU"), "Betegségek");
  const TActionDef* t = FindMainAction("actTauri");
  EXPECT_EQ(ActionCaption(*t, "HU"), "Tauri");  // no Hungarian text: the Romanian one
  const TActionDef* f = FindMainAction("actProduseFuraje");
  EXPECT_EQ(ActionCaption(*f, "EN"), "Produse Furaje");
  // Every menu and tool bar entry names a known action.
  std::function<void(const std::vector<TMenuItemDef>&)> check = [&](const std::vector<TMenuItemDef>& items) {
    for (const auto& i : items) {
      if (!i.action.empty()) {
        EXPECT_NE(FindMainAction(i.action), nullptr) << i.action;
      }
      check(i.items);
    }
  };
  check(MainMenu());
  for (const auto& e : MainToolBar()) {
    // The tool bar list mixes action names with other entries; only names that start with "act"
    // must exist in the action table.
    if (e.rfind("act", 0) == 0) {
      EXPECT_NE(FindMainAction(e), nullptr) << e;
    }
  }
}

TEST(ReportCatalogue, TitlesAndForms) {
  struct Case {
    int index;
    const char* title;
    const char* form;  // "" = no form in the general dispatch
    bool kept;
  } cases[] = {
      {1, "DCFI", "TfrmRaportDCFINew", false},
      {13, "Evenimente Curente", "TfrmRaportEvCurenteNew", true},
      {18, "Raport", "TfrmRaportMedicamentePerAnimale", false},
      {34, "Structur aGestatie", "TfrmRaportStructuraGestatieNew", false},
      {42, "Statistic Indice Fecunditate", "", false},
      {0, "Raport", "", false},
      {203, "Raport", "TfrmRaportRegistruExploatatie", true},
      {202, "Service Period Multi Fatare", "TfrmRaportServicePeriodMultiFatare", true},
      {153, "Document Notificare Intrari Iesiri", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetRaportNameByIndex(c.index), c.title) << c.index;
    // Title and form are independent: index 153 has its own title but no form, while 18 has a form
    // and only the title "Raport". A missing result is compared as "", and kept is then not
    // checked, so its value in those rows has no effect.
    const auto form = GeneralReportForm(c.index, true);
    EXPECT_EQ(form ? form->formClass : "", c.form) << c.index;
    if (form) {
      EXPECT_EQ(form->kept, c.kept) << c.index;
    }
  }
  // For index 16 the second argument chooses between two form classes. The table above passes true
  // throughout, so the false side is covered only here.
  EXPECT_EQ(GeneralReportForm(16, true)->formClass, "TfrmRaportTratamenteNew");
  EXPECT_EQ(GeneralReportForm(16, false)->formClass, "TfrmRaportTratamenteVechi");
  EXPECT_EQ(AdditionalOptionsReportForm(80, true)->formClass, "TfrmRaportBuletinMontaA5New");
  EXPECT_EQ(AdditionalOptionsReportForm(80, false)->formClass, "TfrmRaportBuletinMontaNew");
  // Index 1 has a form in the general dispatch but none in this one; the two functions do not
  // share their numbers.
  EXPECT_FALSE(AdditionalOptionsReportForm(1, false));
}

TEST(MainWindowTexts, CaptionPathsAndUpgrader) {
  EXPECT_EQ(MainWindowCaption("Bovaris 8", "1.2.3.4", 818, "1"),
            "Bovaris 8 - versiune program 1.2.3.4, versiune baza de date: 818 (1)");
  struct Case {
    const char* data;
    const char* pdf;
    const char* main;
    const char* pdfOut;
  } cases[] = {
      {"/var/lib/bovaris/", "", "/var/lib/bovaris/NorvaSoft/Bovaris/", "/var/lib/bovaris/NorvaSoft/Bovaris/"},
      {"/var/lib/bovaris", "   ", "/var/lib/bovaris/NorvaSoft/Bovaris/",
       "/var/lib/bovaris/NorvaSoft/Bovaris/"},
      {"/d", " /home/x/pdf ", "/d/NorvaSoft/Bovaris/", "/home/x/pdf/"},
  };
  for (const auto& c : cases) {
    // Row three traced: data "/d" gains its slash and the subfolders, giving
    // "/d/NorvaSoft/Bovaris/", and " /home/x/pdf " is trimmed and closed with a slash. An empty or
    // blank pdf path falls back to the main folder.
    const TWritingPaths p = MainWritingPaths(c.data, c.pdf);
    EXPECT_EQ(p.main, c.main);
    EXPECT_EQ(p.pdf, c.pdfOut);
    // Import, Export and Log stay under the main folder even when the pdf path points elsewhere.
    EXPECT_EQ(p.import, std::string(c.main) + "Import/");
    EXPECT_EQ(p.exportPath, std::string(c.main) + "Export/");
    EXPECT_EQ(p.log, std::string(c.main) + "Log/");
  }
  testing::TempDir dir("paths");
  const TWritingPaths p = MainWritingPaths(dir.Path(), "");
  CreateWritingFolders(p);
  for (const auto& f : {p.import, p.exportPath, p.log}) EXPECT_TRUE(std::filesystem::is_directory(f)) << f;

  // The list has three entries in both modes; without the automatic mode the last one is an empty
  // string, so positions do not shift.
  EXPECT_EQ(AutoUpgradeArguments("Instalare1", false), (std::vector<std::string>{"Instalare1", "0", ""}));
  EXPECT_EQ(AutoUpgradeArguments("Instalare1", true), (std::vector<std::string>{"Instalare1", "0", "auto"}));
  EXPECT_EQ(MissingUpgraderText("/opt/b/UpdateBovaris"),
            "Programul pentru actualizare automata nu a fost gasit pe disc!\r\n/opt/b/UpdateBovaris\r\n\r\n"
            "Efectuati manual operatiunea de update.");
}

}  // namespace
}  // namespace bovaris
