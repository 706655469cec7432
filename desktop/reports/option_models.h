// The report option dialogs without their windows: which option panels an
// index shows and how high the dialog is, the lists, the operator's kept
// values (USERS_OPTIONS, keyed by the control's tag) and the settings record
// they fill. The dialogs are thin windows over these models.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_records.h"

namespace bovaris {

class TIB_Transaction;

// A control whose value is kept per operator.
struct TKeyedControl {
  enum Kind { Check, Spin, Edit, Combo } kind = Check;
  std::string name;
  int key = 0;
  int oldKey = 0;  // read from here until the control's own key has a row
  std::string defaultValue;
};

// One row of a list: its ID and display text.
struct TListRow {
  int id = 0;
  std::string text;
};

enum class TOptionsDialogKind { Options, MultiEvent, Document };

// TfrmSelectieOptiuniRaport, TfrmSelectieOptiuniMultiEventRaport and
// TfrmSelectieOptiuniDocumentRaport.
class TReportOptionsModel {
 public:
  explicit TReportOptionsModel(TOptionsDialogKind aKind = TOptionsDialogKind::Options);

  TOptionsDialogKind Kind() const { return fKind; }
  int mRaportIndex = 0;
  int mID = 0;

  // Reads the lists and the operator's values and applies the presets.
  // aRead null: nothing is read from the database (no connection).
  void Setup(int aRaportIndex, TIB_Transaction* aRead);
  // Keeps the remembered state and saves every keyed value for the operator;
  // false (with the error text) when saving failed (the dialog still closes).
  bool SaveOptions(TIB_Transaction* aWrite, std::string* aError = nullptr);
  void FillRaportSettings(TRaportBovarisRecord& aRecord) const;

  // Panels shown for the index, top to bottom (without the button panel).
  static std::vector<std::string> PanelsFor(TOptionsDialogKind aKind, int aRaportIndex, bool aDetaliat);
  static int PanelHeight(const std::string& aPanel);
  std::vector<std::string> VisiblePanels() const { return fPanels; }
  bool IsPanelVisible(const std::string& aPanel) const;
  // 28 + the visible option panels + the button panel.
  int ClientHeight() const;
  bool ShowCurentEvents() const;
  bool ShowExcludeReforma() const;
  bool dateEndVisible = true;
  std::string dateBeginCaption = "Data Inceput";
  std::string lInfoNumarZile = "Numar de zile de la monta";
  bool edNumarZileVisible = true, edNumarZileFatareVisible = false;

  // The category and sort lists of the index.
  static std::vector<std::string> CategoryItems(TOptionsDialogKind aKind, int aRaportIndex);
  static bool CategoryVisible(TOptionsDialogKind aKind, int aRaportIndex);
  static std::vector<std::string> SortItems(TOptionsDialogKind aKind, int aRaportIndex);

  // Keyed values by control name.
  std::string Value(const std::string& aName) const;
  bool Checked(const std::string& aName) const { return Value(aName) == "1"; }
  void SetValue(const std::string& aName, const std::string& aValue);
  const std::vector<TKeyedControl>& Controls() const { return fControls; }

  // Lists and choices.
  std::vector<TListRow> owners, levels, classifications, operators, afflictions;
  std::vector<std::string> lots;
  std::vector<bool> checked;  // of classifications
  std::vector<std::string> categoryItems, sortItems;
  int ownerIndex = -1, lotIndex = 0, levelIndex = -1, categoryIndex = 0, sortIndex = 0, operatorIndex = -1;
  int afflictionIndex = -1, rgActive = 0, signAgeIndex = 0;
  bool categoryVisible = true;
  TDateTime dateBegin = 0, dateEnd = 0;
  int vaci[9] = {}, vitele[9] = {};

  bool IsGrupare() const { return Checked("rbCategorii") && !Checked("rbProprietari"); }
  void SetGrupare(bool aGrupare);
  // Reloads the classifications of the current level (checks are lost).
  void SetLevel(int aIndex, TIB_Transaction* aRead);
  void SetOwner(int aIndex, TIB_Transaction* aRead);
  // The bull list (inactive bulls too when asked), kept on the bull with aKeepID when present.
  struct TBullRow {
    int id = 0, idAnimal = 0;
    std::string nume, matricol, codAnimal, text;
  };
  std::vector<TBullRow> bulls;
  int bullIndex = -1;
  bool LoadBulls(bool aInactive, int aKeepID, TIB_Transaction* aRead);
  // Affliction or medicine list with the name filter (a bound parameter).
  void FilterAfflictions(const std::string& aFilter, TIB_Transaction* aRead);

 private:
  void LoadValues(TIB_Transaction& aRead);
  void LoadLists(TIB_Transaction& aRead);
  void ApplyPresets(TIB_Transaction* aRead);
  TOptionsDialogKind fKind;
  std::vector<TKeyedControl> fControls;
  std::map<std::string, std::string> fValues;
  std::vector<std::string> fPanels;
};

// TfrmSelectieAditionalOptions.
class TAditionalOptionsModel {
 public:
  TAditionalOptionsModel();
  int mRaportIndex = 0;
  void Setup(int aRaportIndex, TIB_Transaction* aRead);
  bool SaveOptions(TIB_Transaction* aWrite, std::string* aError = nullptr);
  void FillRaportSettings(TRaportBovarisRecord& aRecord) const;
  static std::vector<std::string> PanelsFor(int aRaportIndex);
  std::vector<std::string> VisiblePanels() const { return fPanels; }
  int ClientHeight() const;
  std::string Value(const std::string& aName) const;
  bool Checked(const std::string& aName) const { return Value(aName) == "1"; }
  void SetValue(const std::string& aName, const std::string& aValue);
  const std::vector<TKeyedControl>& Controls() const { return fControls; }
  TDateTime dateBegin = 0, dateEnd = 0;
  bool dateEndVisible = true;

 private:
  std::vector<TKeyedControl> fControls;
  std::map<std::string, std::string> fValues;
  std::vector<std::string> fPanels;
};

// The kept value of a key for an operator; nothing when no row exists.
std::optional<std::string> ReadKeptValue(TIB_Transaction& aRead, int aIDUser, int aKey);

// Joins the checked positions with "," / checks the listed positions (stops
// at the first bad entry, after 3000 entries).
std::string CheckedIndexesText(const std::vector<bool>& aChecked);
void SetCheckedIndexesText(std::vector<bool>& aChecked, const std::string& aText);

}  // namespace bovaris
