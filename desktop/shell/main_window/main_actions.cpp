/*
 * Keeps the main window's actions, menu tree and tool bar as fixed tables and works out, from the
 * operator's role and the options in use, which entries are enabled and shown. Menu and tool bar
 * refer to actions by name, and TMainActionStates holds the changeable state under the same names.
 * SetUnbuilt goes first, then HideNoRightPages switches actions on or off and finally derives
 * visibility from that; ItemVisible and ToolBarVisibility read the result. The remaining functions
 * stand apart from this state: they map report numbers to titles and forms, and build captions,
 * folders and upgrader texts.
 */
#include "desktop/shell/main_window/main_actions.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace bovaris {

namespace {

using K = TOpenerKind;

// The name in the first column is the key for the menu, the tool bar and the rights rules, so a
// rename has to be made in all of them; a name that is not found here reads as disabled and
// invisible.
std::vector<TActionDef> BuildActions() {
  // After the name come the Romanian, English and Hungarian captions, where an empty one falls
  // back to Romanian, then the opener kind and its target: a class name, a report number as text
  // or a command. A trailing false starts the action disabled; HideNoRightPages does not turn such
  // rows on, so HideUnusedOptions hides them.
  return {
      {"actProprietari", "Proprietari", "Owners", "", K::ListWindow, "TfrmProprietari"},
      {"actAnimale", "Animale", "Animals", "", K::ListWindow, "TfrmAnimale"},
      {"actLoturiAnimale", "Loturi Animale", "", "", K::ListWindow, "TfrmLoturiAnimale"},
      {"actLactatii", "Lactatii", "Lactations", "", K::ListWindow, "TfrmLactatie"},
      {"actRapoarteZilnice", "Rapoarte", "Reports", "", K::ListWindow, "TfrmRapoarte"},
      {"actRaportEvenimenteleSaptamanii", "Evenimentele Saptamanii", "Weekly Events", "", K::Report, "13"},
      {"actGlobalSearch", "Cautare Generala", "Global Search", "", K::ListWindow, "TfrmGlobalSearch"},
      {"actControlPanel", "Panou de Control", "Control Panel", "", K::ListWindow, "TfrmControlPanel"},
      {"actPredictiiEvenimente", "Predictii Evenimente", "Event Predictions", "", K::ListWindow,
       "TfrmPredictiiEvenimente"},
      {"actAnalizaEconomica", "Analiza Economica", "Economic Analysis", "", K::ListWindow,
       "TfrmAnalizaEconomica"},
      {"actTauri", "Tauri", "Bulls", "", K::ListWindow, "TfrmTauri"},
      {"actIntrariMaterialSeminal", "Intrari Material Seminal", "Documents Seminal Material", "",
       K::ListWindow, "TfrmIntrariMaterialSeminal"},
      {"actInventarMaterialSeminal", "Inventar Material Seminal", "Inventory Seminal Material", "",
       K::ListWindow, "TfrmInventarMaterialSeminal"},
      {"actAfectiuni", "Afectiuni", "Diseases", "Betegségek", K::ListWindow, "TfrmAfectiuni"},
      {"actTratamente", "Tratamente", "Treatments", "", K::ListWindow, "TfrmTratamente"},
      {"actMedicamente", "Medicamente", "Medications", "", K::ListWindow, "TfrmMedicamente"},
      {"actIntrariMedicamente", "Intrari Medicamente", "Documents Medications", "", K::ListWindow,
       "TfrmIntrariMedicamente"},
      {"actInventarMedicamente", "Inventar Medicamente", "Medications inventory", "", K::ListWindow,
       "TfrmInventarMedicamente"},
      {"actSincronizareDate", "Sincronizare Date", "Data Synchronize", "", K::ListWindow, "TfrmSyncronize"},
      {"actProduseFuraje", "Produse Furaje", "", "", K::ListWindow, "TfrmProduseFuraje"},
      {"actIntrariFuraje", "Intrari Furaje", "", "", K::ListWindow, "TfrmIntrariFuraje"},
      {"actInventarFuraje", "Inventar Furaje", "", "", K::ListWindow, "TfrmInventarFuraje"},
      {"actIesiriFuraje", "Iesiri Furaje", "", "", K::ListWindow, "TfrmIesiriFuraje"},
      {"actTransformariFuraje", "Transformari Furaje", "", "", K::ListWindow, "TfrmTransformariFuraje"},
      {"actFurajareAnimale", "Furajare Animale", "", "", K::ListWindow, "TfrmFurajareAnimale"},
      {"actAdministrareFurajare", "Administrare Furajare", "", "", K::ListWindow, "TfrmAdministrareFurajare"},
      {"actDocumenteLapte", "Documente Lapte", "", "", K::ListWindow, "TfrmDocumenteLapte"},
      {"actNomenclatoare", "Nomenclatoare", "Lists", "", K::None, ""},
      {"actAfectiuniTratamenteMedicamente", "Afectiuni, Tratamente, Medicamente",
       "Diseases, Treatments, Medications", "", K::None, ""},
      {"actManagement", "Management", "", "", K::None, ""},
      {"actJudete", "Judete", "Countys", "", K::ListWindow, "TfrmJudete"},
      {"actLocalitati", "Localitati", "Citys", "", K::ListWindow, "TfrmLocalitati"},
      {"actRase", "Rase", "Breed", "", K::ListWindow, "TfrmRase"},
      {"actClasificareMaster", "Definire Grupari", "Clasifications Master", "", K::Modal,
       "TfrmClasificareMasterModify"},
      {"actClasificare", "Clasificare Grupare", "Clasifications", "", K::ListWindow, "TfrmClasificare"},
      {"actClasificareAfectiuni", "Clasificare Afectiuni", "Diseases Clasifications", "", K::ListWindow,
       "TfrmClasificareAfectiuni"},
      {"actClasificareMedicamente", "Clasificare Medicamente", "Medications Clasifications", "",
       K::ListWindow, "TfrmClasificareMedicamente"},
      {"actLoturiHarem", "Loturi Harem", "Harem Groups", "", K::ListWindow, "TfrmLoturiHarem"},
      {"actFurnizori", "Furnizori", "Suppliers", "", K::ListWindow, "TfrmHBDB_FURNIZORI"},
      {"actUnitatiMasura", "Unitati de Masura", "Measure Units", "", K::ListWindow, "TfrmUnitatiMasura"},
      {"actOptions", "&Optiuni Generale", "General &Options", "", K::Modal, "TfrmOptions"},
      {"actExecutaSQL", "Executa Comenzi SQL", "Execute SQL Commands", "", K::Modal, "TfrmExecuteSQL"},
      {"actOperatori", "Operatori Autorizati", "Users", "", K::ListWindow, "TfrmOperatoriMaster"},
      {"actModifyPasswordOperator", "Modificare Parola", "Change Password", "", K::Modal,
       "TfrmModifyPasswordOperator"},
      {"actModifyPassword", "Modificare Parola", "Change Password", "", K::Modal, "TfrmModifyPassword"},
      {"actAutentificareOperator", "Autentificare Operator", "Operator Login", "", K::Modal,
       "TfrmAutentificareOperator"},
      {"actMakeBackUp", "Creare copie de siguranta", "Create backup", "", K::Modal, "TfrmBackUp"},
      {"actImportAnimale", "Import Animale [Excell]", "Import Animals [Excell]", "", K::Modal,
       "TfrmImportAnimale"},
      {"actImportAnimaleSNIA", "Import Animale SNIA", "Import Animals SNIA", "", K::Modal,
       "TfrmImportAnimaleSNIA"},
      {"actImportEvenimente", "Import Evenimente [Excell]", "Import Events [Excell]", "", K::Modal,
       "TfrmImportEvenimenteAnimale"},
      {"actImportInfoLibere", "Import Informatii Libere [Excell]", "Import Free Info [Excell]", "", K::Modal,
       "TfrmImportInfoLibere"},
      {"actImportLactatiiDetails", "Importa Controale Lactatii [Excell]",
       "Import Lactations Details [Excell]", "", K::Modal, "TfrmImportControlLactatii"},
      {"actImportUpdateParents", "Import Actualizare Parinti", "", "", K::Modal,
       "TfrmImportUpdateAnimaleParents"},
      {"actImportScoatereEvidenta", "Scoatere din Evidenta", "", "", K::Modal, "TfrmImportScoatereEvidenta"},
      {"actVerifyNewVersion", "Verifica noi versiuni online", "Check new version", "", K::Command,
       "StartAutoUpgrade"},
      {"actRecuperareBazaDeDateFTP", "Recuperare baza de date de pe FTP", "Retrive database from FTP", "",
       K::None, ""},
      {"actUploadDatabase", "Trimite baza de date la Analiza", "", "", K::None, "", false},
      {"actManagementProductSuppliers", "Asociere Produse la furnizori in ANAF", "", "", K::None, "", false},
      {"actManagementImports", "Importuri de Date", "", "", K::None, "", false},
      {"actManagementOptions", "Optiuni Management", "", "", K::Management, "TfrmHBDB_MANAGEMENT_OPTIONS"},
      {"actManagementVAT_RATES", "Cote de TVA", "", "", K::Management, "TfrmHBDB_VAT"},
      {"actManagementUM", "Unitati de Masura", "", "", K::Management, "TfrmHBDB_UM"},
      {"actManagementDocumentsTYPEOF", "Tipuri de Documente", "", "", K::Management,
       "TfrmHBDB_DOCUMENTS_TYPEOF"},
      {"actManagementClienti", "Clienti", "", "", K::Management, "TfrmHBDB_CLIENTI"},
      {"actManagementFurnizori", "Furnizori", "", "", K::Management, "TfrmHBDB_FURNIZORI"},
      {"actManagementProduse", "Produse", "", "", K::Management, "TfrmHBDB_PRODUSE"},
      {"actManagementRaportGestiune", "Raport de Gestiune", "", "", K::Management,
       "TdmHBDB_RaportGestiuneACQ"},
      {"actManagementProductionCost", "Rapoarte Costuri de Productie", "", "", K::Management,
       "TfrmHBDB_PRODUCTION_COST"},
      {"actManagementImport_CF_TOP_CON", "Consum Furaje TOP CON", "", "", K::Management,
       "TfrmHBDB_IMPORT_CONSUM_FURAJE_TOP_CON"},
      {"actManagementIntrariReceptiiFurnizori", "Intrari (Achizitii)", "", "", K::Management,
       "TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI"},
      {"actManagementIntrariServicesNotConsumed", "Intrari (Achizitii) cu servicii Neconsumate", "", "",
       K::Management, "TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED"},
      {"actManagementIntrariProductie", "Intrari Productie", "", "", K::Management,
       "TfrmHBDB_INTRARI_PRODUCTIE"},
      {"actManagementIesiriConsum", "Iesiri Consum", "", "", K::Management, "TfrmHBDB_IESIRI_CONSUMURI"},
      {"actManagementGeneralCost", "Costuri Generale", "", "", K::Management, "TfrmHBDB_GENERAL_COSTS"},
  };
}

TMenuItemDef A(const char* aAction) { return TMenuItemDef{aAction, "", "", false, false, {}}; }
TMenuItemDef Sep() { return TMenuItemDef{"", "-", "", true, false, {}}; }
// A submenu with an action of its own: once that action is invisible, ItemVisible hides the whole
// branch, whatever its items say.
TMenuItemDef AWith(const char* aAction, std::vector<TMenuItemDef> aItems) {
  return TMenuItemDef{aAction, "", "", false, false, std::move(aItems)};
}
// Has no action, so rights do not touch it directly: as a leaf it shows unless aHidden is set, and
// as a submenu it shows while one of its items does.
TMenuItemDef Plain(const char* aCaption, const char* aEN, std::vector<TMenuItemDef> aItems,
                   bool aHidden = false) {
  return TMenuItemDef{"", aCaption, aEN, false, aHidden, std::move(aItems)};
}

// The order of the top entries is a contract: fTopMenus and TopMenu address them by position. An
// action may stand in more than one menu, as actSincronizareDate does, and then both places follow
// the same state.
std::vector<TMenuItemDef> BuildMenu() {
  return {
      Plain("Program", "Application", {Plain("Iesire", "Exit", {})}),
      Plain("Operatori Autorizati", "Users",
            {A("actOperatori"), A("actAutentificareOperator"), Sep(), A("actModifyPasswordOperator")}),
      AWith("actManagement", {A("actManagementOptions"),
                              A("actManagementVAT_RATES"),
                              A("actManagementUM"),
                              A("actManagementDocumentsTYPEOF"),
                              Sep(),
                              A("actManagementClienti"),
                              A("actManagementFurnizori"),
                              A("actManagementProduse"),
                              Sep(),
                              A("actManagementRaportGestiune"),
                              A("actManagementProductionCost"),
                              A("actManagementProductSuppliers"),
                              AWith("actManagementImports", {A("actManagementImport_CF_TOP_CON")}),
                              Sep(),
                              A("actManagementIntrariReceptiiFurnizori"),
                              A("actManagementIntrariServicesNotConsumed"),
                              A("actManagementIntrariProductie"),
                              Sep(),
                              A("actManagementIesiriConsum"),
                              Sep(),
                              A("actManagementGeneralCost")}),
      Plain("&Optiuni Generale", "General &Options",
            {Plain("&Fonturi si Culori", "", {}, true), A("actOptions"), Sep(), A("actExecutaSQL"),
             A("actMakeBackUp"), A("actUploadDatabase"), Sep(), A("actRecuperareBazaDeDateFTP")}),
      Plain("Operatii", "Operations",
            {A("actGlobalSearch"), Sep(), A("actIntrariMaterialSeminal"), A("actInventarMaterialSeminal"),
             Sep(), A("actDocumenteLapte"), Sep(), A("actIntrariFuraje"), A("actIesiriFuraje"),
             A("actInventarFuraje"), A("actTransformariFuraje"), A("actFurajareAnimale"), Sep(),
             A("actSincronizareDate"),
             Plain("Import Date (Excell)", "",
                   {A("actImportAnimale"), A("actImportAnimaleSNIA"), A("actImportUpdateParents"),
                    A("actImportInfoLibere"), A("actImportScoatereEvidenta"), A("actImportEvenimente"),
                    A("actImportLactatiiDetails")}),
             Sep(), A("actLactatii")}),
      AWith(
          "actNomenclatoare",
          {A("actProprietari"), A("actAnimale"), A("actLoturiAnimale"), Sep(), A("actJudete"),
           A("actLocalitati"), Sep(), A("actFurnizori"), A("actUnitatiMasura"),
           AWith("actAfectiuniTratamenteMedicamente",
                 {A("actAfectiuni"), A("actTratamente"), A("actMedicamente"), A("actIntrariMedicamente"),
                  A("actInventarMedicamente"), Sep(), A("actClasificareAfectiuni"),
                  A("actClasificareMedicamente")}),
           Plain("Furajare", "", {A("actProduseFuraje"), A("actAdministrareFurajare")}), Sep(), A("actTauri"),
           A("actLoturiHarem"), A("actRase"), A("actClasificareMaster"), A("actClasificare")}),
      Plain("Rapoarte", "Reports",
            {A("actRapoarteZilnice"), A("actRaportEvenimenteleSaptamanii"), A("actSincronizareDate")}),
      Plain("Ajutor", "Help",
            {A("actVerifyNewVersion"), Plain("Deschide Folder LOG", "Open Log Folder", {})}),
  };
}

// A bar entry is a plain "|", a named separator, an action or another named element. Named
// separators need the tbSeparator prefix, by which ToolBarVisibility tells them from buttons, and
// an entry in the element list of the constructor.
const std::vector<std::string> kToolBar = {
    "actProprietari",
    "actAnimale",
    "actLactatii",
    "|",
    "actRapoarteZilnice",
    "actGlobalSearch",
    "actControlPanel",
    "|",
    "actPredictiiEvenimente",
    "actAnalizaEconomica",
    "|",
    "actTauri",
    "actIntrariMaterialSeminal",
    "actInventarMaterialSeminal",
    "tbSeparatorTauri",
    "actAfectiuni",
    "actTratamente",
    "actMedicamente",
    "actIntrariMedicamente",
    "tbSeparatorAfectiuni",
    "actSincronizareDate",
    "tbSeparatorSincronizare",
    "actProduseFuraje",
    "actIntrariFuraje",
    "actInventarFuraje",
    "actIesiriFuraje",
    "actTransformariFuraje",
    "|",
    "actDocumenteLapte",
    "|",
    "tbClientAccount",
};

}  // namespace

// Built on the first call and unchanged afterwards, so references and the pointers from
// FindMainAction stay valid while the program runs.
const std::vector<TActionDef>& MainActions() {
  static const std::vector<TActionDef> actions = BuildActions();
  return actions;
}

const TActionDef* FindMainAction(const std::string& aName) {
  for (const auto& a : MainActions())
    if (a.name == aName) return &a;
  return nullptr;
}

// An empty translation falls back to Romanian, and so does a language other than EN and HU:
// actLoturiAnimale has no English text and shows "Loturi Animale" under EN, while actAfectiuni
// under HU shows "Betegségek".
std::string ActionCaption(const TActionDef& aAction, const std::string& aLanguage) {
  if (aLanguage == "EN" && !aAction.captionEN.empty()) return aAction.captionEN;
  if (aLanguage == "HU" && !aAction.captionHU.empty()) return aAction.captionHU;
  return aAction.captionRO;
}

const std::vector<TMenuItemDef>& MainMenu() {
  static const std::vector<TMenuItemDef> menu = BuildMenu();
  return menu;
}

const std::vector<std::string>& MainToolBar() { return kToolBar; }

// Actions start visible and take their enabled flag from the table; the rights are applied later
// by HideNoRightPages.
TMainActionStates::TMainActionStates() {
  for (const auto& a : MainActions()) fActions[a.name] = TActionState{a.designEnabled, true};
  // Names that are no actions but still need a state. Set ignores an element missing from this
  // list, and Element would report it as invisible.
  for (const auto& e : {"tbSeparatorTauri", "tbSeparatorAfectiuni", "tbSeparatorSincronizare",
                        "tbClientAccount", "lShowRaportEvents", "separatorRecuperareBazaDeDateFTP"})
    fElements[e] = TActionState{};
  fTopMenus.assign(MainMenu().size(), TActionState{});
}

// Looks among the actions first, then among the other elements, and leaves everything unchanged
// for an unknown name. For an action, the visible flag given here lasts only until the next
// HideUnusedOptions, which overwrites it with the enabled flag.
void TMainActionStates::Set(const std::string& aName, bool aEnabled, bool aVisible) {
  auto it = fActions.find(aName);
  if (it == fActions.end()) it = fElements.find(aName);
  if (it == fElements.end()) return;
  it->second = TActionState{aEnabled, aVisible};
}

// Applies the role rules first, then the feature switches, then the list of unbuilt actions, and
// finally the visibility. Later steps override earlier ones, so an action granted by role is still
// off when it is unbuilt. Calling it again with new rights recalculates the switched actions;
// those it does not name keep the enabled flag they had.
void TMainActionStates::HideNoRightPages(const TActionRightsInput& in) {
  // The service login leaves before HideUnusedOptions, so an unbuilt action is disabled but keeps
  // its visible flag.
  if (in.isVendor) {
    // Nothing is hidden for the service login; what this build lacks stays off.
    DisableUnbuilt(fUnbuilt);
    return;
  }
  // Sets the enabled flag alone; HideUnusedOptions copies it to the visible flag at the end.
  auto enable = [&](const std::string& name, bool on) {
    auto& s = fActions[name];
    s.enabled = on;
  };
  enable("actOptions", in.idRole == 1);
  enable("actRecuperareBazaDeDateFTP", in.idRole == 1);
  // A separator is an element and not an action, so HideUnusedOptions does not derive its
  // visibility and both flags are set here.
  fElements["separatorRecuperareBazaDeDateFTP"].enabled = in.idRole == 1;
  fElements["separatorRecuperareBazaDeDateFTP"].visible = in.idRole == 1;
  enable("actExecutaSQL", in.idRole == 1 || in.idRole == 2);
  enable("actClasificareMaster", in.idRole == 1 || in.idRole == 2);

  for (const auto& name :
       {"actPredictiiEvenimente", "actLactatii", "actImportLactatiiDetails", "actImportEvenimente"})
    SetBoth(name, true);
  SetBoth("lShowRaportEvents", true);
  SetBoth("actAnalizaEconomica", false);
  fElements["tbClientAccount"].visible = false;

  for (const auto& name : {"actIntrariMaterialSeminal", "actInventarMaterialSeminal", "actLoturiHarem"})
    SetBoth(name, in.isUseStocMaterialSeminal);
  // The parent menu entry follows the same switch as its main items, so the whole branch
  // disappears with it.
  SetBoth("actAfectiuniTratamenteMedicamente", in.isUseAfectiuniTratamenteDetaliat);
  SetBoth("actAfectiuni", in.isUseAfectiuniTratamenteDetaliat);
  for (const auto& name : {"actTratamente", "actMedicamente", "tbSeparatorAfectiuni"})
    SetBoth(name, in.isUseAfectiuniTratamenteDetaliat);
  SetBoth("actSincronizareDate", in.isSyncronize);
  SetBoth("tbSeparatorSincronizare", in.isSyncronize);
  SetBoth("actImportInfoLibere", in.isUseInfoLibere);
  // Stock has its own switch. With stock on and detailed treatments off, the two actions keep
  // their tool bar buttons, but their menu entries are hidden because the parent branch is.
  SetBoth("actIntrariMedicamente", in.isUseStocAfectiuniTratamente);
  SetBoth("actInventarMedicamente", in.isUseStocAfectiuniTratamente);
  for (const auto& name : {"actProduseFuraje", "actIntrariFuraje", "actInventarFuraje", "actIesiriFuraje",
                           "actTransformariFuraje", "actFurajareAnimale"})
    SetBoth(name, in.isUseFuraje);
  SetBoth("actDocumenteLapte", in.isUseDocumenteLapte);
  // Shared lists stay on while one of their users is on: with the semen stock alone, actFurnizori
  // is enabled and actUnitatiMasura is not.
  SetBoth("actUnitatiMasura", in.isUseFuraje || in.isUseAfectiuniTratamenteDetaliat);
  SetBoth("actFurnizori",
          in.isUseFuraje || in.isUseStocMaterialSeminal || in.isUseAfectiuniTratamenteDetaliat);

  // Needs synchronization as well as a second active operator: 1 active operator gives false, 2
  // give true if isSyncronize is set.
  fIsMultiOperator = in.isSyncronize && in.activeOperators > 1;
  // Last: an action is on only when its window can open.
  DisableUnbuilt(fUnbuilt);
  // Has to follow DisableUnbuilt, because it turns the final enabled flags into visibility; run
  // earlier, it would leave unbuilt actions on display.
  HideUnusedOptions();
}

// Makes disabled actions vanish instead of showing them greyed, then decides for each top menu
// whether something in it is left to show.
void TMainActionStates::HideUnusedOptions() {
  for (auto& [name, s] : fActions) s.visible = s.enabled;
  const auto& menu = MainMenu();
  for (size_t i = 0; i < menu.size(); ++i) {
    const TMenuItemDef& top = menu[i];
    TActionState& state = fTopMenus[i];
    if (!top.action.empty()) state.enabled = fActions[top.action].enabled;
    // An empty or disabled menu is passed over, and its visible flag stays as it was.
    if (top.items.empty() || !state.enabled) continue;
    bool any = false;
    for (const auto& item : top.items) {
      if (item.separator) continue;
      // Entries without an action count as enabled, so a menu holding one stays visible: Program
      // keeps its place through Iesire alone. Only direct items are looked at here; the nested
      // ones are judged by ItemVisible.
      const bool enabled = item.action.empty() ? true : fActions[item.action].enabled;
      any = any || enabled;
    }
    state.visible = any;
  }
}

// Only stores the names; they take effect at the next HideNoRightPages.
void TMainActionStates::SetUnbuilt(const std::vector<std::string>& aActionNames) {
  fUnbuilt = aActionNames;
}

// Walks down the tree: a leaf answers for itself, a submenu is visible while its own action, if it
// has one, is visible and at least one item below is. Separators answer false, so a submenu left
// with nothing but separators disappears.
bool TMainActionStates::ItemVisible(const TMenuItemDef& aItem) const {
  if (aItem.separator) return false;
  if (aItem.items.empty()) return aItem.action.empty() ? !aItem.hidden : Action(aItem.action).visible;
  if (!aItem.action.empty() && !Action(aItem.action).visible) return false;
  // With isUseFuraje off, actProduseFuraje is hidden, yet the Furajare submenu remains as long as
  // actAdministrareFurajare is visible.
  for (const auto& sub : aItem.items)
    if (ItemVisible(sub)) return true;
  return false;
}

// The first pass takes each entry's own state, the second drops separators that would stand at an
// edge or next to one another. The result runs parallel to MainToolBar, one flag per entry.
std::vector<bool> TMainActionStates::ToolBarVisibility() const {
  const auto& bar = MainToolBar();
  auto isSeparator = [](const std::string& e) { return e == "|" || (e.rfind("tbSeparator", 0) == 0); };
  std::vector<bool> shown(bar.size(), false);
  for (size_t i = 0; i < bar.size(); ++i)
    shown[i] = isSeparator(bar[i]) ? (bar[i] == "|" || Element(bar[i]).visible) : Element(bar[i]).visible;
  // A separator stays only after a shown button (since the last kept
  // separator) and before another shown button.
  bool buttonBefore = false;
  for (size_t i = 0; i < bar.size(); ++i) {
    if (!isSeparator(bar[i])) {
      buttonBefore = buttonBefore || shown[i];
      continue;
    }
    if (!shown[i]) continue;
    // Looks past later separators, so a hidden group in between does not matter; with no shown
    // button up to the end, this separator is dropped. That is how the last bar goes when
    // tbClientAccount is hidden.
    bool buttonAfter = false;
    for (size_t j = i + 1; j < bar.size() && !buttonAfter; ++j)
      if (!isSeparator(bar[j]) && shown[j]) buttonAfter = true;
    shown[i] = buttonBefore && buttonAfter;
    // Two bars around a hidden group: the first is kept and clears buttonBefore, the second then
    // finds no button before it and is dropped, which leaves one line.
    if (shown[i]) buttonBefore = false;
  }
  return shown;
}

// Clears just the enabled flag. It uses find, so an unknown name adds no entry to the map.
void TMainActionStates::DisableUnbuilt(const std::vector<std::string>& aActionNames) {
  for (const auto& name : aActionNames) {
    auto it = fActions.find(name);
    if (it != fActions.end()) it->second.enabled = false;
  }
}

// An unknown name reads as disabled and invisible, so a mistyped menu entry stays hidden instead
// of failing.
TActionState TMainActionStates::Action(const std::string& aName) const {
  const auto it = fActions.find(aName);
  return it == fActions.end() ? TActionState{false, false} : it->second;
}

// Elements are searched first, then actions, so tool bar code can ask for either kind through one
// call.
TActionState TMainActionStates::Element(const std::string& aName) const {
  const auto it = fElements.find(aName);
  if (it != fElements.end()) return it->second;
  return Action(aName);
}

TActionState TMainActionStates::TopMenu(size_t aIndex) const {
  return aIndex < fTopMenus.size() ? fTopMenus[aIndex] : TActionState{false, false};
}

// Titles are kept apart from the form tables below, and the numbers do not match fully: 18 has a
// form but no title and comes out as "Raport", while 42 has a title but no form.
std::string GetRaportNameByIndex(int aRaportIndex) {
  static const std::map<int, std::string> titles = {
      {1, "DCFI"},
      {2, "DCSI"},
      {3, "Control Gestatie"},
      {4, "Intarcari"},
      {5, "Introducere in Maternitate"},
      {6, "Urmarire Fatari"},
      {7, "Anoestrus Monta"},
      {8, "Anoestrus Fatare"},
      {9, "Anoestrus Calduri"},
      {10, "Liste Cantar"},
      {11, "Monte Fecunde"},
      {12, "Monte Repetate"},
      {13, "Evenimente Curente"},
      {14, "Certificat Origine"},
      {15, "Lactatii Curente"},
      {16, "Tratamente"},
      {17, "Spor Greutate"},
      {31, "Service Period Details"},
      {32, "Service Period Centralizator"},
      {33, "Calving Interval"},
      {34, "Structur aGestatie"},
      {35, "Varsta Primei Monte"},
      {36, "Structura Categorii Varsta"},
      {37, "Statistic Insamantari"},
      {38, "Statistic Fatari"},
      {39, "Statistic Avorturi"},
      {40, "Statistic Efective Animale"},
      {41, "Statistic Efective Animale Detaliat"},
      {42, "Statistic Indice Fecunditate"},
      {43, "Statistic Jurnal Evenimente"},
      {44, "Statistic Certificate Origine"},
      {51, "Proprietari"},
      {52, "Taur Monte"},
      {53, "Taur Fisa Depozit"},
      {54, "Stoc Material Seminal"},
      {60, "Fisa Animal Lactatie"},
      {61, "Evolutie Lactatie"},
      {70, "FisaAnimal Evenimente"},
      {71, "FisaAnimal Pedigree"},
      {80, "Buletin Monta"},
      {90, "Stoc Furaje"},
      {91, "FurajeFisaDepozit"},
      {92, "AnimalAfectiuni"},
      {94, "MedicamentUtilizare"},
      {95, "MedicamentFisaDepozit"},
      {96, "StocMedicament"},
      {97, "TopLactatii"},
      {98, "Verificare Confirmare Gestatie"},
      {99, "Animale Gestante"},
      {102, "Verificare Consangvinizare"},
      {103, "Taur Fisa Depozit Achizitie"},
      {150, "Document Notificare Insamantari"},
      {151, "Document Notificare Fatari"},
      {152, "Document Notificare Avorturi"},
      {153, "Document Notificare Intrari Iesiri"},
      {201, "Zile Lactatie"},
      {202, "Service Period Multi Fatare"},
  };
  const auto it = titles.find(aRaportIndex);
  return it == titles.end() ? "Raport" : it->second;
}

// Numbers are looked up in a fixed table; one that is not there gives nullopt and has to be
// handled by the caller. The two form functions share no number, so 14 or 53 is empty here and is
// answered by AdditionalOptionsReportForm.
std::optional<TReportFormDef> GeneralReportForm(int aRaportIndex, bool aUseAfectiuniTratamenteDetaliat) {
  static const std::map<int, TReportFormDef> forms = {
      {1, {"TfrmRaportDCFINew"}},
      {2, {"TfrmRaportDCSINew"}},
      {3, {"TfrmRaportControlGestatieNew"}},
      {4, {"TfrmRaportIntarcariNew"}},
      {5, {"TfrmRaportIntroducereMaternitateNew"}},
      {6, {"TfrmRaportUrmarireFatari"}},
      {7, {"TfrmRaportAnoestrusMontaNew"}},
      {8, {"TfrmRaportAnoestrusFatareNew"}},
      {9, {"TfrmRaportAnoestrusCalduriNew"}},
      {10, {"TfrmRaportListaCantarNew"}},
      {11, {"TfrmRaportMonteFecundeNew"}},
      {12, {"TfrmRaportMonteRepetateNew"}},
      {13, {"TfrmRaportEvCurenteNew", true}},
      {15, {"TfrmRaportLactatiiCurenteNew"}},
      {17, {"TfrmRaportSporGreutateNew"}},
      {18, {"TfrmRaportMedicamentePerAnimale"}},
      {19, {"TfrmRaportEvCurenteByProprietari", true}},
      {20, {"TfrmRaportIntarcariVitei"}},
      {21, {"TfrmRaportRapeluri"}},
      {31, {"TfrmRaportServicePeriodDetailsNew"}},
      {32, {"TfrmRaportServicePeriodCentralizatorNew"}},
      {33, {"TfrmRaportCalvingIntervalNew"}},
      {34, {"TfrmRaportStructuraGestatieNew"}},
      {35, {"TfrmRaportVarstaPrimeiMonteNew"}},
      {36, {"TfrmRaportStructuraCategoriiVarstaNew"}},
      {37, {"TfrmRaportStatisticsInsamantariNew"}},
      {38, {"TfrmRaportStatisticsFatariNew"}},
      {39, {"TfrmRaportStatisticsAvorturiNew"}},
      {40, {"TfrmRaportStatisticsEfectiveAnimaleNew"}},
      {41, {"TfrmRaportStatisticsEfectiveAnimaleDetailsNew"}},
      {43, {"TfrmRaportJurnalEvenimenteNew"}},
      {44, {"TfrmRaportCertificateOrigineMultiplu"}},
      {51, {"TfrmRaportProprietariNew"}},
      {52, {"TfrmRaportTaurMonteNew"}},
      {98, {"TfrmRaportVerificareConfirmareGestatie", true}},
      {99, {"TfrmRaportAnimaleGestante", true}},
      {100, {"TfrmRaportAnimaleIntarcate", true}},
      {101, {"TfrmRaportAnimaleReforma", true}},
      {102, {"TfrmRaportVerificareCS", true}},
      {201, {"TfrmRaportDaysLactatie", true}},
      {202, {"TfrmRaportServicePeriodMultiFatare", true}},
      {203, {"TfrmRaportRegistruExploatatie", true}},
      {204, {"TfrmRaportIndicatoriReproductie", true}},
      {205, {"TfrmRaportIndicatoriReproductieUser", true}},
      {206, {"TfrmRaportStatisticsVaciLactatieDetails", true}},
  };
  // Report 16 is not in the table because its form depends on an option: detailed treatments
  // select TfrmRaportTratamenteNew, otherwise TfrmRaportTratamenteVechi is used.
  if (aRaportIndex == 16)
    return TReportFormDef{aUseAfectiuniTratamenteDetaliat ? "TfrmRaportTratamenteNew"
                                                          : "TfrmRaportTratamenteVechi"};
  const auto it = forms.find(aRaportIndex);
  if (it == forms.end()) return std::nullopt;
  return it->second;
}

std::optional<TReportFormDef> AdditionalOptionsReportForm(int aRaportIndex, bool aUseBuletinMontaA5) {
  static const std::map<int, std::string> forms = {
      {14, "TfrmRaportCertificatOrigineNew"},    {53, "TfrmRaportFisaDepozitTaurNew"},
      {54, "TfrmRaportStocMaterialSeminalNew"},  {60, "TfrmRaportFisaAnimalLactatieNew"},
      {70, "TfrmRaportFisaAnimalEvenimenteNew"}, {90, "TfrmRaportStocFuraje"},
      {91, "TfrmRaportFisaDepozitFuraje"},       {95, "TfrmRaportFisaDepozitMedicamentNew"},
      {96, "TfrmRaportStocMedicamenteNew"},      {103, "TfrmRaportFisaDepozitTaurAchizitie"},
      {104, "TfrmRaportDocumenteLapte"},         {105, "TfrmRaportRetetaFuraj"},
  };
  // Report 80 is chosen by the aUseBuletinMontaA5 flag, so it is settled before the table lookup,
  // which would not find it.
  if (aRaportIndex == 80)
    return TReportFormDef{aUseBuletinMontaA5 ? "TfrmRaportBuletinMontaA5New" : "TfrmRaportBuletinMontaNew"};
  const auto it = forms.find(aRaportIndex);
  if (it == forms.end()) return std::nullopt;
  return TReportFormDef{it->second};
}

std::string MainWindowCaption(const std::string& aTitle, const std::string& aVersion, int aDBVersion,
                              const std::string& aInstance) {
  return aTitle + " - versiune program " + aVersion +
         ", versiune baza de date: " + std::to_string(aDBVersion) + " (" + aInstance + ")";
}

namespace {

// Adds the slash only when it is missing, so "data" and "data/" both give "data/". An empty path
// stays empty; a slash added there would turn it into the root folder.
std::string WithSlash(std::string aPath) {
  if (!aPath.empty() && aPath.back() != '/') aPath += '/';
  return aPath;
}

// Text of blanks alone has to be caught first, as there is no position to cut from. For "  a b "
// the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters remain: "a b".
std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

// The main folder is set first because the import, export and log folders are built on it. The
// paths end in a slash, so a file name can be appended directly.
TWritingPaths MainWritingPaths(const std::string& aLocalDataFolder, const std::string& aPdfOption) {
  TWritingPaths p;
  p.main = WithSlash(aLocalDataFolder) + "NorvaSoft/Bovaris/";
  p.import = p.main + "Import/";
  p.exportPath = p.main + "Export/";
  const std::string pdf = Trimmed(aPdfOption);
  // The PDF option is trimmed before the test, so one made of spaces counts as unset and PDFs go
  // to the main folder; " /out " becomes "/out/".
  p.pdf = pdf.empty() ? p.main : WithSlash(pdf);
  p.log = p.main + "Log/";
  return p;
}

// create_directories also makes missing parents, which covers the main folder, and accepts folders
// that already exist. Another failure, such as a denied write, throws
// std::filesystem::filesystem_error to the caller.
void CreateWritingFolders(const TWritingPaths& aPaths) {
  for (const auto& folder : {aPaths.import, aPaths.exportPath, aPaths.pdf, aPaths.log})
    std::filesystem::create_directories(folder);
}

// Returns three entries in both cases: without auto-update the last is an empty text, so the
// positions passed to the upgrader do not shift.
std::vector<std::string> AutoUpgradeArguments(const std::string& aInstance, bool aAutoUpdate) {
  return {aInstance, "0", aAutoUpdate ? "auto" : ""};
}

std::string MissingUpgraderText(const std::string& aFullPath) {
  return "Programul pentru actualizare automata nu a fost gasit pe disc!\r\n" + aFullPath +
         "\r\n\r\nEfectuati manual operatiunea de update.";
}

}  // namespace bovaris
