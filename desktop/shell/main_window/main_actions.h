// The main window's actions, menus and tool bar as data, with the rules that
// enable and hide them by the operator's role and the options, the report
// catalogue and the report dispatch. The window builds its QActions from here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bovaris {

// How an action opens what it opens.
enum class TOpenerKind {
  None,        // menu parent or disabled for good
  ListWindow,  // L: one list window kept while open, child of the main window
  Modal,       // M: a dialog created, shown modally, released
  Management,  // G: management window after the management set-up
  Report,      // starts a report
  Command,     // handled by the main window itself
};

struct TActionDef {
  std::string name;  // "actProprietari"
  std::string captionRO;
  std::string captionEN;  // empty: the Romanian text in every language
  std::string captionHU;  // empty: falls back to the Romanian text
  TOpenerKind kind = TOpenerKind::None;
  std::string windowType;  // "TfrmProprietari"; for reports the report index as text
  bool designEnabled = true;
};

// Every action of the main window, in the order of the Part's table.
const std::vector<TActionDef>& MainActions();
const TActionDef* FindMainAction(const std::string& aName);
// The caption of an action in a language ("RO", "EN", "HU").
std::string ActionCaption(const TActionDef& aAction, const std::string& aLanguage);

// A menu item: an action, a separator ("-"), or a plain item with sub-items.
struct TMenuItemDef {
  std::string action;   // action name, or empty for a plain item
  std::string caption;  // plain items only
  std::string captionEN;
  bool separator = false;
  bool hidden = false;  // hidden in the design ("&Fonturi si Culori")
  std::vector<TMenuItemDef> items;
};

const std::vector<TMenuItemDef>& MainMenu();
// Tool bar: action names; "|" a separator; "tb..." a named separator;
// "tbClientAccount" the "Cont Client" button.
const std::vector<std::string>& MainToolBar();

// The inputs of the rights routine.
struct TActionRightsInput {
  bool isVendor = false;
  int idRole = 0;
  bool isUseStocMaterialSeminal = false;
  bool isUseAfectiuniTratamenteDetaliat = false;
  bool isSyncronize = false;
  bool isUseInfoLibere = false;
  bool isUseStocAfectiuniTratamente = false;
  bool isUseFuraje = false;
  bool isUseDocumenteLapte = false;
  int activeOperators = 0;
};

struct TActionState {
  bool enabled = true;
  bool visible = true;
};

// Enabled and visible state of every action, tool bar element and top-level
// menu; starts in the design state.
class TMainActionStates {
 public:
  TMainActionStates();

  // HideNoRightPages, ending with HideUnusedOptions (nothing changes for the
  // service login).
  void HideNoRightPages(const TActionRightsInput& aInput);
  void HideUnusedOptions();
  // The actions whose window is not part of this build: HideNoRightPages
  // disables them last, whatever the rights and options say.
  void SetUnbuilt(const std::vector<std::string>& aActionNames);
  // Disables them now (before the login).
  void DisableUnbuilt(const std::vector<std::string>& aActionNames);

  // Whether a menu item shows: an action by its state; a sub-menu only when
  // one of its items (not a separator) shows; a plain item unless hidden.
  bool ItemVisible(const TMenuItemDef& aItem) const;
  // The tool bar entries (MainToolBar order) that show: a separator only
  // between two shown buttons, never two in a row, never first or last.
  std::vector<bool> ToolBarVisibility() const;

  TActionState Action(const std::string& aName) const;
  // Tool bar separators and buttons, the weekly-events label ("lShowRaportEvents").
  TActionState Element(const std::string& aName) const;
  // Top-level menu item by its index in MainMenu().
  TActionState TopMenu(size_t aIndex) const;
  bool IsMultiOperator() const { return fIsMultiOperator; }

 private:
  void Set(const std::string& aName, bool aEnabled, bool aVisible);
  void SetBoth(const std::string& aName, bool aOn) { Set(aName, aOn, aOn); }
  std::map<std::string, TActionState> fActions;
  std::map<std::string, TActionState> fElements;
  std::vector<TActionState> fTopMenus;
  std::vector<std::string> fUnbuilt;
  bool fIsMultiOperator = false;
};

// The report catalogue: the title of a report index, "Raport" for any other.
std::string GetRaportNameByIndex(int aRaportIndex);
// The report form of the general dispatch for an index, empty when none;
// kept forms are created once and reused.
struct TReportFormDef {
  std::string formClass;
  bool kept = false;
};
std::optional<TReportFormDef> GeneralReportForm(int aRaportIndex, bool aUseAfectiuniTratamenteDetaliat);
// The forms of the entity reports (StartReportAditionalOptions).
std::optional<TReportFormDef> AdditionalOptionsReportForm(int aRaportIndex, bool aUseBuletinMontaA5);

// "<title> - versiune program <version>, versiune baza de date: <db> (<instance>)".
std::string MainWindowCaption(const std::string& aTitle, const std::string& aVersion, int aDBVersion,
                              const std::string& aInstance);

struct TWritingPaths {
  std::string main;    // <local data>/NorvaSoft/Bovaris/
  std::string import;  // main + "Import/"
  std::string exportPath;
  std::string pdf;  // the PDF folder of the options, or main when blank
  std::string log;  // main + "Log/"
};
// The writing folders under a local data folder (ending with "/").
TWritingPaths MainWritingPaths(const std::string& aLocalDataFolder, const std::string& aPdfOption);
// Creates the folders that are missing.
void CreateWritingFolders(const TWritingPaths& aPaths);

// The arguments of the program upgrader: the instance, "0", "auto" or "".
std::vector<std::string> AutoUpgradeArguments(const std::string& aInstance, bool aAutoUpdate);
// The message when the upgrader is missing.
std::string MissingUpgraderText(const std::string& aFullPath);

}  // namespace bovaris
