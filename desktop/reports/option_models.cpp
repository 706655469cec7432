/*
 * Decides which panels, lists and dates a report's option dialog offers, keeps the user's choices
 * as rows of USERS_OPTIONS and copies them into a TRaportBovarisRecord. Both models work alike:
 * the constructor lists the keyed controls with their defaults, Setup lays the saved values over
 * them and picks panels and dates, FillRaportSettings exports the result and SaveOptions writes it
 * back. Values are held as strings in fValues under the control's name, whatever the control's
 * kind. Setup comes first, since the later calls use the report number and lists it sets; with a
 * null read transaction it works from the defaults.
 */
#include "desktop/reports/option_models.h"
#include "core/database/name_matching.h"

#include <algorithm>
#include <set>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/items_control.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/reports/report_environment.h"
#include "desktop/shell/options/options_binder.h"

namespace bovaris {

namespace {

using K = TKeyedControl;

bool In(int aIndex, std::initializer_list<int> aList) {
  return std::find(aList.begin(), aList.end(), aIndex) != aList.end();
}
// Both ends are included.
bool Between(int aIndex, int aFrom, int aTo) { return aIndex >= aFrom && aIndex <= aTo; }

// Accepts an optional minus and digits only: "-5" passes, while "", "-", "+5" and " 5" do not, so
// callers trim first. It checks the form, not the range; SetCheckedIndexesText and
// FillRaportSettings add a length limit before they convert.
bool IsInteger(const std::string& aText) {
  if (aText.empty()) return false;
  size_t i = aText[0] == '-' ? 1 : 0;
  if (i == aText.size()) return false;
  for (; i < aText.size(); ++i)
    if (aText[i] < '0' || aText[i] > '9') return false;
  return true;
}

TDateTime FirstOfMonth(TDateTime aDay) {
  const TDateTimeParts p = DecodeDateTime(aDay);
  return EncodeDate(p.year, p.month, 1);
}
// Goes to the first day of the next month and steps back one millisecond, so the length of the
// month need not be known.
TDateTime LastMomentOfMonth(TDateTime aDay) {
  const TDateTimeParts p = DecodeDateTime(aDay);
  // December has to roll over: for 15 December 2023 this gives year 2024 and month 1, and the
  // result is 31 December 2023 at 23:59:59.999.
  const int y = p.month == 12 ? p.year + 1 : p.year, m = p.month == 12 ? 1 : p.month + 1;
  return EncodeDate(y, m, 1) - 1.0 / 86400000.0;
}
// Takes the day from the report environment's clock rather than the system's, so all the presets
// follow that clock.
TDateTime TodayOfData() { return DateOf(ReportEnvironment().now()); }

// Without a message service the text is dropped silently.
void DebugLog(const std::string& aText) {
  if (ShellServices().messages) ShellServices().messages->WriteDebugLogFile(aText);
}

// Loads one control's kept value into aValues (old key while the new has no row).
void LoadKept(TIB_Transaction& aRead, int aIDUser, const TKeyedControl& c, std::map<std::string, std::string>& aValues) {
  std::optional<std::string> v = ReadKeptValue(aRead, aIDUser, c.key);
  // An old key of 0 means there is none. A row under the new key wins even if its text is empty,
  // because only a missing row leads here.
  if (!v && c.oldKey) v = ReadKeptValue(aRead, aIDUser, c.oldKey);
  // With no row at all, the default set by the constructor stays in aValues.
  if (!v) return;
  // Text that is not a whole number cannot fill a check box or spin box; it is logged and the
  // default stays, so one bad row does not stop the loading of the others.
  if ((c.kind == K::Check || c.kind == K::Spin) && !IsInteger(Trim(*v))) {
    DebugLog("error on TfrmOptions.PutValue - control name " + c.name + "; class name " +
             (c.kind == K::Check ? "TCheckBox" : "TAdvSpinEdit") + " '" + *v + "' is not a valid integer value");
    return;
  }
  if (c.kind == K::Check) {
    // Any number but zero counts as checked, so "-1" and "5" both become "1".
    aValues[c.name] = std::stoll(Trim(*v)) != 0 ? "1" : "0";
    return;
  }
  // Spin values lose their outer spaces, while edits and combos keep the text exactly as it was
  // saved.
  aValues[c.name] = c.kind == K::Spin ? Trim(*v) : *v;
}

// Writes all the controls in one transaction, so either every row is kept or none. A null
// transaction counts as success with nothing written.
bool SaveKept(TIB_Transaction* aWrite, int aIDUser, const std::vector<TKeyedControl>& aControls,
              const std::map<std::string, std::string>& aValues, std::string* aError) {
  if (!aWrite) return true;
  try {
    // A transaction the caller already started is used as it is, so the commit or rollback below
    // also settles whatever was done in it before.
    if (!aWrite->Active()) aWrite->StartTransaction();
    // at() throws if a control has no value; the constructors prevent that by giving each control
    // an entry.
    for (const TKeyedControl& c : aControls) WriteUserOptionRow(*aWrite, aIDUser, c.key, aValues.at(c.name));
    aWrite->Commit();
    return true;
  } catch (const std::exception& e) {
    // A rollback that fails as well must not replace the first error, which is the one reported to
    // the caller.
    try {
      if (aWrite->Active()) aWrite->Rollback();
    } catch (...) {
    }
    if (aError) *aError = e.what();
    return false;
  }
}

// The query must return an ID column, while aText builds the shown text from the current row and
// so can combine several columns. aBind may be null for SQL without parameters; aText may not.
std::vector<TListRow> ReadRows(TIB_Transaction& aRead, const std::string& aSQL,
                               const std::function<void(TIB_Query&)>& aBind,
                               const std::function<std::string(TIB_Query&)>& aText) {
  std::vector<TListRow> rows;
  TIB_Query q;
  q.SetIB_Connection(aRead.IB_Connection());
  q.SetIB_Transaction(&aRead);
  q.SQL().SetText(aSQL);
  if (aBind) aBind(q);
  for (q.Open(); !q.Eof(); q.Next()) rows.push_back({q.FieldByName("ID").AsInteger(), aText(q)});
  q.Close();
  return rows;
}

// What CategoryItems falls back on for report numbers it does not list.
const std::vector<std::string> kAllTypes = {"Toate Tipurile", "Vaca", "Vitea Gestatie", "Vitea Dezvoltare",
                                            "Mascul"};

}  // namespace

// Tells "no row" (nullopt) from a row with empty text; LoadKept needs the difference to decide
// whether to try the old key. If several rows match, the first one read is used.
std::optional<std::string> ReadKeptValue(TIB_Transaction& aRead, int aIDUser, int aKey) {
  TIB_Query q;
  q.SetIB_Connection(aRead.IB_Connection());
  q.SetIB_Transaction(&aRead);
  q.SQL().SetText("SELECT VALUE_STRING_1 FROM USERS_OPTIONS WHERE IDUSER = :AIDUSER AND TYPEOF = :ATYPEOF");
  q.ParamByName("AIDUSER").SetAsInteger(aIDUser);
  q.ParamByName("ATYPEOF").SetAsInteger(aKey);
  q.Open();
  std::optional<std::string> v;
  if (!q.Eof()) v = q.FieldByName("VALUE_STRING_1").AsString();
  q.Close();
  return v;
}

// Writes the positions of the checked entries, not their IDs: {true, false, true} gives "0,2", and
// nothing checked gives "". The text therefore fits only a list in the same order as the one it
// was made from.
std::string CheckedIndexesText(const std::vector<bool>& aChecked) {
  std::string out;
  for (size_t i = 0; i < aChecked.size(); ++i)
    if (aChecked[i]) out += (out.empty() ? "" : ",") + std::to_string(i);
  return out;
}

// The reverse of CheckedIndexesText. It only sets marks and never clears any, so the caller passes
// a vector that is already sized and all false. Reading stops at the first bad part but keeps what
// came before: "0,2,x,3" on five entries checks 0 and 2.
void SetCheckedIndexesText(std::vector<bool>& aChecked, const std::string& aText) {
  if (Trim(aText).empty()) return;
  int read = 0;
  size_t start = 0;
  // The <= lets a trailing comma yield one last empty part, which fails the integer test and ends
  // the loop. The count limits how much of a very long text is read.
  while (start <= aText.size() && read < 3000) {
    const size_t comma = aText.find(',', start);
    const std::string part = Trim(aText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    ++read;
    // At most six characters are accepted, so stoi below cannot overflow.
    if (!IsInteger(part) || part.size() > 6) return;
    const int pos = std::stoi(part);
    // A saved position can lie beyond the end when the list has become shorter since; it and all
    // later ones are ignored.
    if (pos < 0 || pos >= static_cast<int>(aChecked.size())) return;
    aChecked[static_cast<size_t>(pos)] = true;
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

// ---- The option dialogs ---------------------------------------------------------

TReportOptionsModel::TReportOptionsModel(TOptionsDialogKind aKind) : fKind(aKind) {
  // Each entry gives the kind, control name, key, old key (0 for none) and default. These are
  // common to the three dialog kinds and use the same keys, so a choice saved in one kind is
  // loaded in the others. The edFake entries and edTypeOfAnimal carry list selections, which
  // SaveOptions turns into text.
  fControls = {
      {K::Check, "rbProprietari", 10002, 0, "1"},   {K::Check, "rbCategorii", 10001, 0, "0"},
      {K::Edit, "edTypeOfAnimal", 10004, 0, ""},     {K::Edit, "edIndex", 10005, 0, ""},
      {K::Edit, "edFakeValue", 10006, 0, ""},        {K::Edit, "edFakeIDMaster", 10007, 0, "-1"},
      {K::Edit, "edFakeChecked", 10008, 0, ""},      {K::Edit, "edFakeOrdonare", 10013, 0, ""},
      {K::Check, "ckIsExcludeReforma", 10003, 0, "0"}, {K::Check, "ckPrintOnlyOnce", 10011, 0, "0"},
      {K::Check, "ckShowCodAnimal", 10012, 0, "0"},  {K::Check, "ckIsShowLotOverName", 10032, 0, "0"},
      {K::Spin, "edNumarZileFatare", 10026, 0, "60"},
  };
  // The larger set of the plain option dialog. Default "1" on the first seven boxes means a user
  // without saved rows starts with all of those events included.
  if (aKind == TOptionsDialogKind::Options) {
    const std::vector<TKeyedControl> more = {
        {K::Check, "ckIsInsamantari", 10100, 0, "1"},         {K::Check, "ckIsControlGestatie", 10101, 0, "1"},
        {K::Check, "ckIsIntroducereMaternitate", 10102, 0, "1"}, {K::Check, "ckIsIntarcare", 10103, 0, "1"},
        {K::Check, "ckIsFatari", 10104, 0, "1"},              {K::Check, "ckIsIntarcareVitel", 10105, 0, "1"},
        {K::Check, "ckIsRapeluri", 10106, 0, "1"},            {K::Check, "ckIsShowOnlyInterval1", 10022, 0, "0"},
        {K::Check, "ckShowAllAfection", 10010, 0, "0"},       {K::Check, "ckShowOnlyFirstRow", 10014, 0, "0"},
        {K::Spin, "edNrMonte", 10015, 0, "4"},                {K::Combo, "cbSignAge", 10018, 0, ""},
        {K::Spin, "edAgeInDays", 10019, 0, "365"},            {K::Check, "ckShowTauriInactivi", 10016, 0, "0"},
        {K::Check, "ckShowLotRaport", 10027, 0, "0"},         {K::Check, "ckShowAnimaleInactive", 10130, 10021, "0"},
        {K::Spin, "edNumarZile", 10021, 0, "60"},             {K::Check, "ckIsShowCodFermaOverName", 10033, 0, "0"},
        {K::Check, "ckIsShowFatariRestante", 10017, 0, "0"},  {K::Check, "ckIsShowOnlyInterval", 10020, 0, "0"},
        {K::Check, "ckIsShowIntarcari_VG", 10109, 0, "0"},    {K::Check, "ckExcludeNoInfo", 10110, 0, "0"},
        {K::Check, "ckShowOnlyProblems", 10111, 0, "0"},      {K::Edit, "edSexF", 10112, 0, "F"},
        {K::Edit, "edSexM", 10113, 0, "M"},                   {K::Check, "ckIsExcludeAnimaleIntarcate", 10114, 0, "0"},
        {K::Edit, "edRaportKeywords", 10050, 0, "P_NUME"},
    };
    fControls.insert(fControls.end(), more.begin(), more.end());
  } else if (aKind == TOptionsDialogKind::MultiEvent) {
    const std::vector<TKeyedControl> more = {
        {K::Check, "ckIsAF", 10028, 0, "1"},  {K::Check, "ckIsCG", 10029, 0, "1"},
        {K::Check, "ckIsRG", 10030, 0, "1"},  {K::Check, "ckIsCGN", 10031, 0, "0"},
        {K::Edit, "edRaportKeywords", 10050, 0, "P_NUME"},
    };
    fControls.insert(fControls.end(), more.begin(), more.end());
  } else {
    // The old key 10050 is also the key of edRaportKeywords in the other two kinds. A text such as
    // "P_NUME" found there fails the integer test in LoadKept, and ckIsIntrari keeps its default.
    const std::vector<TKeyedControl> more = {
        {K::Check, "ckIsIntrari", 10135, 10050, "1"}, {K::Check, "ckIsNastere", 10051, 0, "1"},
        {K::Check, "ckIsCumparare", 10052, 0, "1"},   {K::Check, "ckIsIesiri", 10053, 0, "1"},
        {K::Check, "ckIsSacrificare", 10054, 0, "1"}, {K::Check, "ckIsVanzare", 10055, 0, "1"},
        {K::Check, "ckIsDeces", 10056, 0, "1"},
    };
    fControls.insert(fControls.end(), more.begin(), more.end());
  }
  // Gives every control an entry. SetValue accepts only names found here and SaveKept expects them
  // all, so a new control has to be in fControls before this loop.
  for (const TKeyedControl& c : fControls) fValues[c.name] = c.defaultValue;
  const TDateTime today = TodayOfData();
  // Starting dates by kind: two weeks ahead for multi-event, the whole current month for
  // documents, and the month up to today for the rest. ApplyPresets may replace them for single
  // reports.
  if (aKind == TOptionsDialogKind::MultiEvent) {
    dateBegin = today;
    dateEnd = today + 14;
  } else if (aKind == TOptionsDialogKind::Document) {
    dateBegin = FirstOfMonth(today);
    dateEnd = LastMomentOfMonth(today);
  } else {
    dateBegin = FirstOfMonth(today);
    dateEnd = today;
  }
}

// A name this kind does not have gives an empty string instead of an error, so shared code may ask
// for a control of another kind.
std::string TReportOptionsModel::Value(const std::string& aName) const {
  const auto it = fValues.find(aName);
  return it == fValues.end() ? std::string() : it->second;
}
// Unknown names are ignored, so a misspelt name changes nothing and raises nothing.
void TReportOptionsModel::SetValue(const std::string& aName, const std::string& aValue) {
  if (fValues.count(aName)) fValues[aName] = aValue;
}
// Writes both values together because they are two sides of one choice: grouping by category or by
// owner. Setting just one could leave both on or both off.
void TReportOptionsModel::SetGrupare(bool aGrupare) {
  SetValue("rbCategorii", aGrupare ? "1" : "0");
  SetValue("rbProprietari", aGrupare ? "0" : "1");
}

// The result depends on the arguments alone. A report number that is not listed gets an empty
// list, and aDetaliat matters only for reports 16 and 18 of the Options kind.
std::vector<std::string> TReportOptionsModel::PanelsFor(TOptionsDialogKind aKind, int i, bool aDetaliat) {
  std::vector<std::string> p;
  if (aKind == TOptionsDialogKind::MultiEvent) {
    if (i == 200)
      p = {"pProprietariGrupare", "pShowPrintOnlyOnce", "pShowCodAnimal", "pOrdonareRaport", "pNumarZile",
           "pDateInterval", "pRaportDetailsOptions"};
    return p;
  }
  if (aKind == TOptionsDialogKind::Document) {
    if (Between(i, 150, 154)) p = {"pProprietariGrupare", "pShowPrintOnlyOnce", "pDateInterval", "pOrdonareRaport"};
    return p;
  }
  // Reports grouped by owner or category; the grouping panel and the details panel always come
  // together.
  const bool grouped = Between(i, 1, 13) || In(i, {16, 17, 18, 20, 21, 52}) || Between(i, 31, 44) ||
                       Between(i, 98, 102) || Between(i, 201, 206);
  // Panels are appended in the order of the calls below, so moving a call changes the order of the
  // list.
  auto add = [&](const char* aName, bool aOn) {
    if (aOn) p.push_back(aName);
  };
  add("pProprietariGrupare", grouped);
  add("pRaportDetailsOptions", grouped);
  add("pCustomProprietari", i == 51);
  add("pShowAllAfections", i == 92);
  add("pShowPrintOnlyOnce", In(i, {1, 2, 6, 9, 99}));
  add("pShowCodAnimal", In(i, {3, 7, 8, 9, 12, 41, 201, 206}));
  // Reports 16 and 18 get dates only in detailed mode. Report 18 in that mode ends up with
  // pProprietariGrupare, pRaportDetailsOptions, pDateInterval and pAfectiuni; without it, with the
  // first two.
  add("pDateInterval", Between(i, 1, 6) || In(i, {8, 10, 17, 20, 21, 43, 52, 98, 201, 203, 204, 205}) ||
                           Between(i, 36, 39) || (In(i, {16, 18}) && aDetaliat));
  // Each number named here needs a list in SortItems, or the panel would have nothing to offer.
  add("pOrdonareRaport", Between(i, 2, 6) || In(i, {10, 41, 201, 203, 206}) || Between(i, 98, 102));
  add("pShowSporGreutate", i == 17);
  add("pNumarMonte", i == 12);
  add("pAgeInDays", i == 41);
  add("pSelectieTaur", In(i, {11, 52, 102}));
  add("pAfectiuni", In(i, {16, 18}) && aDetaliat);
  add("pOperatoriAutorizati", In(i, {37, 38, 39, 43}));
  add("pShowAnimaleInactive", i == 34);
  add("pNumarZile", In(i, {8, 99}));
  add("pIndicatoriReproductie", i == 205);
  add("pShowCodFerma", i == 41);
  add("pShowFarariRestante", i == 6);
  add("pShowOnlyInterval", i == 4);
  add("pShowIntarcariVG", i == 4);
  add("pVerificareCS", i == 102);
  add("pShowExcludeIntarcari", i == 201);
  return p;
}

// A panel without an entry counts as 0, so a new panel missing from the table leaves the dialog
// too short without any error.
int TReportOptionsModel::PanelHeight(const std::string& aPanel) {
  static const std::map<std::string, int> heights = {
      {"pProprietariGrupare", 250}, {"pRaportDetailsOptions", 104}, {"pCustomProprietari", 48},
      {"pShowAllAfections", 28},    {"pShowPrintOnlyOnce", 28},    {"pShowCodAnimal", 48},
      {"pDateInterval", 60},        {"pOrdonareRaport", 40},       {"pShowSporGreutate", 28},
      {"pNumarMonte", 36},          {"pAgeInDays", 36},            {"pSelectieTaur", 56},
      {"pAfectiuni", 84},           {"pOperatoriAutorizati", 36},  {"pShowAnimaleInactive", 28},
      {"pNumarZile", 36},           {"pIndicatoriReproductie", 250}, {"pShowCodFerma", 28},
      {"pShowFarariRestante", 28},  {"pShowOnlyInterval", 28},     {"pShowIntarcariVG", 28},
      {"pVerificareCS", 104},       {"pShowExcludeIntarcari", 28}, {"pViewRaport", 44},
  };
  const auto it = heights.find(aPanel);
  return it == heights.end() ? 0 : it->second;
}

bool TReportOptionsModel::IsPanelVisible(const std::string& aPanel) const {
  return std::find(fPanels.begin(), fPanels.end(), aPanel) != fPanels.end();
}

// Also decides the height of the grouping panel: ClientHeight counts the full 250 when this is
// true and 200 otherwise.
bool TReportOptionsModel::ShowCurentEvents() const {
  return fKind == TOptionsDialogKind::Options && In(mRaportIndex, {13, 19});
}
// Concerns only what is shown. FillRaportSettings passes on the saved value of ckIsExcludeReforma
// for all reports, including those where this is false.
bool TReportOptionsModel::ShowExcludeReforma() const {
  return fKind == TOptionsDialogKind::MultiEvent ||
         (fKind == TOptionsDialogKind::Options && In(mRaportIndex, {3, 13, 31, 32, 201, 206}));
}

// Adds the listed panels to a fixed part of 28 + 44 = 72, so Setup must have run. Report 41 gives
// 72 + 200 + 104 + 48 + 40 + 36 + 28 = 528. With the end date hidden, pDateInterval takes 36
// instead of 60.
int TReportOptionsModel::ClientHeight() const {
  int h = 28 + PanelHeight("pViewRaport");
  for (const std::string& p : fPanels) {
    if (p == "pProprietariGrupare" && !ShowCurentEvents())
      h += 200;
    else if (p == "pDateInterval" && !dateEndVisible)
      h += 36;
    else
      h += PanelHeight(p);
  }
  return h;
}

// Each list begins with "Toate Tipurile", which makes position 0 the choice without a restriction.
// The same type can stand at different positions in different reports, which is why the choice is
// saved as text and not as a number.
std::vector<std::string> TReportOptionsModel::CategoryItems(TOptionsDialogKind aKind, int i) {
  if (aKind != TOptionsDialogKind::Options) return {"Toate Tipurile", "Vaca", "Vitea Gestatie"};
  if (In(i, {1, 4, 8, 9, 13, 31, 32, 33, 34, 38, 39, 52, 100, 201, 202, 205, 206})) return {"Toate Tipurile"};
  if (In(i, {2, 102})) return {"Toate Tipurile", "Vaca", "Vitea Gestatie", "Vitea Dezvoltare"};
  if (In(i, {3, 5, 6, 7, 11, 12, 35, 37, 98, 99})) return {"Toate Tipurile", "Vaca", "Vitea Gestatie"};
  if (i == 20) return {"Toate Tipurile", "Vitea Dezvoltare", "Mascul"};
  if (In(i, {36, 101})) return {"Toate Tipurile", "Vaca", "Vitea Dezvoltare", "Vitea Gestatie", "Mascul"};
  return kAllTypes;
}

// A list with "Toate Tipurile" alone leaves nothing to choose, so the selector is hidden.
bool TReportOptionsModel::CategoryVisible(TOptionsDialogKind aKind, int i) { return CategoryItems(aKind, i).size() > 1; }

// The position in the list is what the report receives, as ordonareRaportIndex. Inserting or
// reordering entries therefore changes the meaning of that number, while the saved choice, being
// text, still finds its entry.
std::vector<std::string> TReportOptionsModel::SortItems(TOptionsDialogKind aKind, int i) {
  const std::string mc = "Matricol Crescator", md = "Matricol Descrescator";
  if (aKind == TOptionsDialogKind::MultiEvent)
    return {mc, md, "Data Montei Crescator", "Data Montei Descrescator"};
  if (aKind == TOptionsDialogKind::Document)
    return {"Data Eveniment Crescator", "Data Eveniment Descrescator", "Cod Animal Crescator",
            "Cod Animal Descrescator"};
  switch (i) {
    case 2:
      return {mc, md, "Data Montei Crescator", "Data Montei Descrescator", "Data Fatarii Crescator",
              "Data Fatarii Descrescator"};
    case 3: case 4: case 5: case 6: case 99: case 98:
      return {mc, md, "Data Montei Crescator", "Data Montei Descrescator"};
    case 10:
      return {mc, md, "Varsta Animal Crescator", "Varsta Animal Descrescator", "Greutate Crescator",
              "Greutate Descrescator"};
    case 41: return {mc, md, "Varsta Animal Crescator", "Varsta Animal Descrescator"};
    case 100: return {mc, md, "Data Intarcarii Crescator", "Data Intarcarii Descrescator"};
    case 101: case 206: return {mc, md};
    case 102:
      return {mc, md, "Cod Animal Crescator", "Cod Animal Descrescator", "Data Nasterii Crescator",
              "Data Nasterii Descrescator", "Completare Arbore Gen Crescator", "Completare Arbore Gen Descrescator"};
    case 201: return {mc, md, "Zile Lactatie Crescator", "Zile Lactatie Descrescator"};
    case 203:
      return {"Cod Animal Crescator", "Cod Animal Descrescator", "Data Nasterii Crescator",
              "Data Nasterii Descrescator", "Data Intrarii Crescator", "Data Intrarii Descrescator"};
    // Reports without a choice of order keep sortIndex 0.
    default: return {};
  }
}

// Replaces only the values that have a usable saved row; the others keep what they held before.
void TReportOptionsModel::LoadValues(TIB_Transaction& aRead) {
  const int user = ReportEnvironment().idOperator();
  for (const TKeyedControl& c : fControls) LoadKept(aRead, user, c, fValues);
}

// Selects a level and reloads what depends on it. A position outside the list becomes -1, meaning
// no level, and the classifications are then empty, as they are when there is no transaction.
void TReportOptionsModel::SetLevel(int aIndex, TIB_Transaction* aRead) {
  levelIndex = aIndex >= 0 && aIndex < static_cast<int>(levels.size()) ? aIndex : -1;
  classifications.clear();
  if (aRead && levelIndex >= 0)
    classifications = ReadRows(
        *aRead, "SELECT C.ID, C.DENUMIRE\nFROM GETCLASIFICAREBYMASTER(:IDCLASIFICAREMASTER) C",
        [&](TIB_Query& q) { q.ParamByName("IDCLASIFICAREMASTER").SetAsInteger(levels[levelIndex].id); },
        [](TIB_Query& q) { return q.FieldByName("DENUMIRE").AsString(); });
  // Keeps checked the same length as classifications, which FillRaportSettings relies on when it
  // walks both with one index. It also drops the marks of the previous level.
  checked.assign(classifications.size(), false);
}

// Selects an owner and reloads the lots, since lots belong to an owner. With no owner or no
// transaction, "<Toate>" is the only lot.
void TReportOptionsModel::SetOwner(int aIndex, TIB_Transaction* aRead) {
  ownerIndex = aIndex >= 0 && aIndex < static_cast<int>(owners.size()) ? aIndex : -1;
  lots = {"<Toate>"};
  if (aRead && ownerIndex >= 0) {
    TItemsList l;
    FillComboLoturiByProprietar(*aRead, owners[ownerIndex].id, l, true);
    lots = l.Items();
  }
  // Back to the first entry, which FillRaportSettings reports as all lots; a position from the
  // previous owner's list would point at an unrelated lot.
  lotIndex = 0;
}

// Reloads the bulls and returns whether aKeepID is among them. A false result can still come with
// a selected bull, because the first one is taken when the wanted one is missing; only an empty
// list leaves bullIndex at -1.
bool TReportOptionsModel::LoadBulls(bool aInactive, int aKeepID, TIB_Transaction* aRead) {
  bulls.clear();
  bullIndex = -1;
  if (!aRead) return false;
  std::string sql = "SELECT *\nFROM GETTAURI(:AFLAG) G";
  // Reports 52 and 102 need a real bull, so rows with an ID of zero or less are left out.
  if (In(mRaportIndex, {52, 102})) sql += "\nWHERE ID > 0";
  sql += "\n" + GetOrderByTauri("G", true);
  TIB_Query q;
  q.SetIB_Connection(aRead->IB_Connection());
  q.SetIB_Transaction(aRead);
  q.SQL().SetText(sql);
  q.ParamByName("AFLAG").SetAsInteger(aInactive ? 1 : 0);
  for (q.Open(); !q.Eof(); q.Next()) {
    TBullRow b;
    b.id = q.FieldByName("ID").AsInteger();
    b.idAnimal = q.FieldByName("IDANIMAL").AsInteger();
    b.nume = q.FieldByName("NUME").AsString();
    b.matricol = q.FieldByName("MATRICOL").AsString();
    b.codAnimal = q.FieldByName("COD_ANIMAL").AsString();
    b.text = GetFullCodTaur(q, "MATRICOL", "NUME", "COD_ANIMAL");
    bulls.push_back(b);
  }
  q.Close();
  for (size_t i = 0; i < bulls.size(); ++i)
    if (bulls[i].id == aKeepID) bullIndex = static_cast<int>(i);
  // Noted before the fallback below, which would make a missing bull look found.
  const bool found = bullIndex >= 0;
  if (bullIndex < 0 && !bulls.empty()) bullIndex = 0;
  return found;
}

// Fills the list with medicines for report 18 and with afflictions otherwise. An empty or blank
// filter lists everything; without a transaction the old list stays.
void TReportOptionsModel::FilterAfflictions(const std::string& aFilter, TIB_Transaction* aRead) {
  if (!aRead) return;
  const bool medicines = mRaportIndex == 18;
  const std::string filter = Trim(aFilter);
  // Adds one row with ID -1 for "all". Its high rank puts it first under the descending sort, and
  // UNION merges duplicates, so it appears once however many rows HOME has.
  std::string sql = "SELECT -1 AS ID, NULL AS COD, NULL AS DENUMIRE, 100000 AS RANK\nFROM HOME\nUNION\n";
  // Medicines have no rank of their own; the constant 0 keeps the columns of the UNION alike and
  // leaves them sorted by name.
  sql += medicines ? "SELECT ID, COD, DENUMIRE, 0 AS RANK FROM MEDICAMENTE\n"
                   : "SELECT ID, COD, DENUMIRE, RANK FROM AFECTIUNI\n";
  sql += "WHERE DATASTERGERE IS NULL\n";
  // The condition belongs to the second SELECT only, so the "all" row survives any filter. Both
  // sides are folded in the same way, so letter case does not matter.
  if (!filter.empty())
    sql += "AND " + SqlFoldedUpper("DENUMIRE") + " CONTAINING " + SqlFoldedUpperParam("AFILTER", 200) + "\n";
  // Sorts by column number: 4 is the rank, 3 the name.
  sql += "ORDER BY 4 DESC, 3 ASC";
  // AFILTER exists in the SQL only when there is a filter, so it is bound under the same test.
  afflictions = ReadRows(
      *aRead, sql, [&](TIB_Query& q) { if (!filter.empty()) q.ParamByName("AFILTER").SetAsString(filter); },
      [medicines](TIB_Query& q) {
        if (q.FieldByName("ID").AsInteger() == -1) return std::string(medicines ? "Toate Medicamentele" : "Toate Afectiunile");
        const std::string cod = q.FieldByName("COD").AsString();
        const std::string den = q.FieldByName("DENUMIRE").AsString();
        // Code "12" and name "X" give "(12) X"; without a code the name stands alone.
        return cod.empty() ? den : "(" + cod + ") " + den;
      });
  afflictionIndex = afflictions.empty() ? -1 : 0;
}

void TReportOptionsModel::LoadLists(TIB_Transaction& aRead) {
  // The setting is held between 0 and 3 whatever value it has, and becomes the row limit of the
  // query below.
  const int nr = std::clamp(CurrentOptions()->nrClasificari, 0, 3);
  levels = ReadRows(aRead, "SELECT FIRST " + std::to_string(nr) + " ID, DENUMIRE\nFROM CLASIFICAREMASTER \nORDER BY ID",
                    nullptr, [](TIB_Query& q) { return q.FieldByName("DENUMIRE").AsString(); });
  std::string ownersSQL = "SELECT P.ID, P.DENUMIRE, P.CODEXPLOATATIE\nFROM GETPROPRIETARI P\nWHERE P.DATASTERGERE IS NULL";
  // Documents other than 154 are made for one owner, so rows such as ID -1, "Toti Proprietarii",
  // are left out.
  if (fKind == TOptionsDialogKind::Document && mRaportIndex != 154) ownersSQL += "\nAND P.ID > 0";
  owners = ReadRows(aRead, ownersSQL, nullptr, [](TIB_Query& q) {
    if (q.FieldByName("ID").AsInteger() == -1) return std::string("Toti Proprietarii");
    return q.FieldByName("DENUMIRE").AsString() + " (" + q.FieldByName("CODEXPLOATATIE").AsString() + ")";
  });
}

// The order matters: saved values and lists first, then the selections that look them up, then the
// panels, and last the presets, which override dates and need the report number and saved check
// boxes.
void TReportOptionsModel::Setup(int aRaportIndex, TIB_Transaction* aRead) {
  mRaportIndex = aRaportIndex;
  categoryItems = CategoryItems(fKind, aRaportIndex);
  categoryVisible = CategoryVisible(fKind, aRaportIndex);
  sortItems = SortItems(fKind, aRaportIndex);
  categoryIndex = sortIndex = 0;
  SetValue("edIndex", std::to_string(aRaportIndex));
  if (aRead) {
    LoadValues(*aRead);
    LoadLists(*aRead);
    // The remembered level and its checked classifications.
    const std::string rememberedLevel = Value("edFakeIDMaster");
    // The first level is the fallback when the remembered one is no longer listed; -1 stands for
    // an empty list.
    int level = levels.empty() ? -1 : 0;
    for (size_t l = 0; l < levels.size(); ++l)
      if (std::to_string(levels[l].id) == rememberedLevel) level = static_cast<int>(l);
    SetLevel(level, aRead);
    // Has to follow SetLevel, which sizes and clears checked; done earlier, the marks would be
    // lost.
    SetCheckedIndexesText(checked, Value("edFakeChecked"));
    // The owner of the main window and its lots.
    int owner = owners.empty() ? -1 : 0;
    // If the main window's owner is not in the list, the first owner stays selected.
    for (size_t o = 0; o < owners.size(); ++o)
      if (owners[o].id == Session().IDProprietar()) owner = static_cast<int>(o);
    SetOwner(owner, aRead);
  } else {
    lots = {"<Toate>"};
  }
  // Looks the saved type up by its text. "Mascul" saved from report 20, where it is at position 2,
  // is found at position 4 in report 36; report 3 does not offer it, so position 0 stays.
  for (size_t c = 0; c < categoryItems.size(); ++c)
    if (categoryItems[c] == Value("edTypeOfAnimal")) categoryIndex = static_cast<int>(c);
  for (size_t s = 0; s < sortItems.size(); ++s)
    if (sortItems[s] == Value("edFakeOrdonare")) sortIndex = static_cast<int>(s);
  {
    // The same signs in the same order as in SaveOptions; the position also goes to the report as
    // indexAgeSign, so the order is part of that contract.
    static const std::vector<std::string> signs = {"", ">", "<", "="};
    signAgeIndex = 0;
    for (size_t s = 0; s < signs.size(); ++s)
      if (signs[s] == Value("cbSignAge")) signAgeIndex = static_cast<int>(s);
  }
  // Runs after the saved values are loaded, so a remembered grouping by category cannot apply to
  // these documents.
  if (fKind == TOptionsDialogKind::Document && aRaportIndex != 154) SetGrupare(false);
  fPanels = PanelsFor(fKind, aRaportIndex, ReportEnvironment().useAfectiuniTratamenteDetaliat());
  ApplyPresets(aRead);
}

// Sets dates, visible boxes and extra lists for single reports. It changes only what differs from
// the model's starting state, so reports not named here keep the constructor's dates.
void TReportOptionsModel::ApplyPresets(TIB_Transaction* aRead) {
  const int i = mRaportIndex;
  const TDateTime today = TodayOfData();
  if (fKind == TOptionsDialogKind::MultiEvent) {
    // Only the start is shown, but dateEnd still goes into the record as the constructor set it,
    // 14 days after today.
    dateEndVisible = false;
    lInfoNumarZile = "Numar de zile de la fatare";
    edNumarZileVisible = false;
    edNumarZileFatareVisible = true;
    return;
  }
  // Documents keep the constructor's whole month.
  if (fKind != TOptionsDialogKind::Options) return;
  if (In(i, {1, 2})) {
    // Looks a week ahead: opened on 1 March, the interval runs from 1 to 8 March.
    dateBegin = today;
    dateEnd = today + 7;
  } else if (In(i, {3, 9, 36, 201, 8, 20, 98})) {
    // These reports ask for a single day, so the end date is hidden and keeps its earlier value.
    dateEndVisible = false;
    dateBegin = today;
    // Report 8 counts days from calving, so edNumarZileFatare takes the place of edNumarZile in
    // the same panel.
    if (i == 8) {
      lInfoNumarZile = "Numar de zile de la fatare";
      edNumarZileVisible = false;
      edNumarZileFatareVisible = true;
    }
    if (i == 20) dateBeginCaption = "Data Raport";
  } else if (In(i, {6, 21})) {
    dateBegin = today;
    dateEnd = today + 7;
  }
  // Needs the database; without a transaction the operator list and its selection are left as they
  // were.
  if (In(i, {37, 38, 39, 43}) && aRead) {
    // The -1 entry is put in front by hand because the table has no row for "all"; the query then
    // places ID 1 before the others, which follow by name.
    operators = {{-1, "Toti Operatorii"}};
    const auto rest = ReadRows(*aRead,
                               "SELECT ID, NUME, COD_AUTORIZARE FROM OPERATORI_AUTORIZATI\n"
                               "ORDER BY CASE WHEN ID = 1 THEN 0 ELSE 1 END, NUME",
                               nullptr, [](TIB_Query& q) {
                                 return q.FieldByName("NUME").AsString() + " (" +
                                        q.FieldByName("COD_AUTORIZARE").AsString() + ")";
                               });
    operators.insert(operators.end(), rest.begin(), rest.end());
    operatorIndex = 0;
  }
  // The empty filter loads the full list, with the "all" entry selected.
  if (In(i, {16, 18}) && ReportEnvironment().useAfectiuniTratamenteDetaliat()) FilterAfflictions("", aRead);
  if (In(i, {11, 52, 102})) {
    // The saved check box decides the first load, so it must already have been read by LoadValues.
    const bool inactive = Checked("ckShowTauriInactivi");
    // A bull asked for by its ID is looked for among the inactive ones too.
    if (!LoadBulls(inactive, mID, aRead) && mID >= 1 && !inactive) LoadBulls(true, mID, aRead);
  }
}

// Does the reverse of Setup: list positions are turned into IDs or texts in fValues before all the
// rows are written. Positions out of range are stored as "-1" for the level and as empty text for
// the others, so a later Setup falls back to its first entry.
bool TReportOptionsModel::SaveOptions(TIB_Transaction* aWrite, std::string* aError) {
  SetValue("edFakeIDMaster", levelIndex >= 0 ? std::to_string(levels[levelIndex].id) : "-1");
  // These positions belong to the level saved just above; Setup reads the two back together.
  SetValue("edFakeChecked", CheckedIndexesText(checked));
  SetValue("edTypeOfAnimal", categoryIndex >= 0 && categoryIndex < static_cast<int>(categoryItems.size())
                                 ? categoryItems[categoryIndex] : "");
  SetValue("edFakeOrdonare",
           sortIndex >= 0 && sortIndex < static_cast<int>(sortItems.size()) ? sortItems[sortIndex] : "");
  static const std::vector<std::string> signs = {"", ">", "<", "="};
  SetValue("cbSignAge", signAgeIndex >= 0 && signAgeIndex < 4 ? signs[signAgeIndex] : "");
  return SaveKept(aWrite, ReportEnvironment().idOperator(), fControls, fValues, aError);
}

// Copies the state into the caller's record. The part common to all kinds comes first; then each
// kind fills its own fields, and fields it does not name keep what the record already held.
void TReportOptionsModel::FillRaportSettings(TRaportBovarisRecord& r) const {
  const bool grupare = IsGrupare();
  auto intOf = [&](const std::string& aName) {
    const std::string v = Trim(Value(aName));
    // Fewer than ten characters always fit an int: "999999999" is converted, while "1234567890",
    // empty text and words give 0.
    return IsInteger(v) && v.size() < 10 ? std::stoi(v) : 0;
  };
  r.RaportIndex = mRaportIndex;
  r.TypeOfRaport = grupare ? 1 : 0;
  r.IsShowInactive = 0;
  const int levelId = levelIndex >= 0 ? levels[levelIndex].id : -1;
  const int ownerId = ownerIndex >= 0 ? owners[ownerIndex].id : -1;
  // IDMaster holds a level when grouping by category and an owner otherwise, so it can be read
  // only together with TypeOfRaport.
  r.IDMaster = grupare ? levelId : ownerId;
  // With no level selected this is 0, while IDMaster uses -1 for the same case.
  r.IDCLASIFICARE = levelIndex >= 0 ? levelId : 0;
  if (grupare) {
    std::string ids;
    // Joins the IDs of the checked classifications, unlike edFakeChecked, which holds positions.
    // Entries 0 and 2 with IDs 12 and 15 give "12,15"; none checked gives an empty string.
    for (size_t c = 0; c < classifications.size(); ++c)
      if (checked[c]) ids += (ids.empty() ? "" : ",") + std::to_string(classifications[c].id);
    r.ClasificareString = ids;
    r.groupHeaderString = levelIndex >= 0 ? levels[levelIndex].text : "";
  } else {
    // Grouped by owner, the list is the single owner's ID, or "-1" when none is selected.
    r.ClasificareString = std::to_string(ownerId);
    r.groupHeaderString = "Proprietar";
  }
  const std::string category =
      categoryIndex >= 0 && categoryIndex < static_cast<int>(categoryItems.size()) ? categoryItems[categoryIndex] : "";
  r.TypeOfAnimal = GetTypeOfAnimalByString(category);
  // The first lot entry stands for all lots; its text is still copied to LOT, so isAllLot is what
  // tells the cases apart.
  r.isAllLot = lotIndex == 0;
  r.LOT = lotIndex >= 0 && lotIndex < static_cast<int>(lots.size()) ? lots[lotIndex] : "";
  r.isExcludeReforma = Checked("ckIsExcludeReforma");
  r.DetaliiRaportKeywords = Value("edRaportKeywords");
  r.DataBegin = dateBegin;
  r.DataEnd = dateEnd;
  r.isHeaderPrintOnlyOnce = Checked("ckPrintOnlyOnce");
  r.isShowCodAnimal = Checked("ckShowCodAnimal");
  r.isShowLotOverName = Checked("ckIsShowLotOverName");
  r.IDOPERATORAUTORIZAT = operatorIndex >= 0 ? operators[operatorIndex].id : -1;
  // With no bull selected, the bull fields of the record are not touched.
  if (bullIndex >= 0) {
    const TBullRow& b = bulls[static_cast<size_t>(bullIndex)];
    r.IDTAUR = b.id;
    r.IDANIMAL_TAUR = b.idAnimal;
    r.TAUR_NUME = b.nume;
    r.TAUR_MATRICOL = b.matricol;
    r.TAUR_COD_ANIMAL = b.codAnimal;
  }
  r.ordonareRaportIndex = sortIndex;
  // The ValueBoolean fields are shared slots whose meaning depends on the kind: ValueBoolean1 is
  // ckIsAF here, ckIsNastere for documents and ckShowLotRaport for the plain options.
  if (fKind == TOptionsDialogKind::MultiEvent) {
    r.ValueInteger2 = intOf("edNumarZileFatare");
    r.ValueBoolean1 = Checked("ckIsAF");
    r.ValueBoolean2 = Checked("ckIsCG");
    r.ValueBoolean3 = Checked("ckIsRG");
    r.ValueBoolean4 = Checked("ckIsCGN");
    return;
  }
  if (fKind == TOptionsDialogKind::Document) {
    // Undoes three of the common assignments above, since documents do not take these options even
    // where a value was saved.
    r.DetaliiRaportKeywords.clear();
    r.isShowCodAnimal = r.isShowLotOverName = false;
    r.ValueBoolean1 = Checked("ckIsNastere");
    r.ValueBoolean2 = Checked("ckIsCumparare");
    r.ValueBoolean3 = Checked("ckIsSacrificare");
    r.ValueBoolean4 = Checked("ckIsVanzare");
    r.ValueBoolean5 = Checked("ckIsDeces");
    // Held in a local so that header and footer come from the same set of options.
    const auto options = CurrentOptions();
    r.documentTextLiberHeader = options->Text(10220);
    r.documentTextLiberFooter = options->Text(10221);
    return;
  }
  r.customProprietari = rgActive;
  r.isShowAllAfections = Checked("ckShowAllAfection");
  r.isShowCodFermaOverName = Checked("ckIsShowCodFermaOverName");
  r.isShowOnlyFirstRow = Checked("ckShowOnlyFirstRow");
  r.numarMonte = intOf("edNrMonte");
  // No selection gives 0, while the "all" entry gives its own ID, -1.
  r.IDAFECTIUNE = afflictionIndex >= 0 ? afflictions[afflictionIndex].id : 0;
  r.IsShowAnimaleInactive = Checked("ckShowAnimaleInactive") ? 1 : 0;
  r.isShowFatariRestante = Checked("ckIsShowFatariRestante") ? 1 : 0;
  r.indexAgeSign = signAgeIndex;
  r.daysAge = intOf("edAgeInDays");
  r.IsInsamantari = Checked("ckIsInsamantari");
  r.IsControlGestatie = Checked("ckIsControlGestatie");
  r.IsIntroducereMaternitate = Checked("ckIsIntroducereMaternitate");
  r.IsIntarcareVaca = Checked("ckIsIntarcare");
  r.IsFatari = Checked("ckIsFatari");
  r.IsIntarcareVitel = Checked("ckIsIntarcareVitel");
  r.IsRapeluri = Checked("ckIsRapeluri");
  // Report 13 has its own check box with its own key, so its choice is remembered apart from the
  // one of report 4.
  r.isShowOnlyInterval = Checked(mRaportIndex == 13 ? "ckIsShowOnlyInterval1" : "ckIsShowOnlyInterval") ? 1 : 0;
  r.isShowIntarcari_VG = Checked("ckIsShowIntarcari_VG") ? 1 : 0;
  // Both day counts are passed on, whichever of the two boxes was visible.
  r.ValueInteger1 = intOf("edNumarZile");
  r.ValueInteger2 = intOf("edNumarZileFatare");
  r.ValueBoolean1 = Checked("ckShowLotRaport");
  r.ValueBoolean2 = Checked("ckIsExcludeAnimaleIntarcate");
  r.IsExcludeNoInfo_CS = Checked("ckExcludeNoInfo");
  r.IsShowOnlyProblems_CS = Checked("ckShowOnlyProblems");
  r.ValueString1 = Value("edSexF");
  r.ValueString2 = Value("edSexM");
  // Pairs the nine numbered fields of each group with the elements of vaci and vitele, so the loop
  // can copy them; the order of the pointers is what ties element 0 to ValueV1 and ValueVit1.
  int* v[] = {&r.ValueV1, &r.ValueV2, &r.ValueV3, &r.ValueV4, &r.ValueV5, &r.ValueV6, &r.ValueV7, &r.ValueV8, &r.ValueV9};
  int* w[] = {&r.ValueVit1, &r.ValueVit2, &r.ValueVit3, &r.ValueVit4, &r.ValueVit5,
              &r.ValueVit6, &r.ValueVit7, &r.ValueVit8, &r.ValueVit9};
  for (int k = 0; k < 9; ++k) {
    *v[k] = vaci[k];
    *w[k] = vitele[k];
  }
}

// ---- Additional options -------------------------------------------------------------

TAditionalOptionsModel::TAditionalOptionsModel() {
  // Laid out as in TReportOptionsModel. Key 10016 is the same there, so the choice to show
  // inactive bulls is shared by both dialogs.
  fControls = {
      {K::Edit, "edPrefix", 10131, 10019, "ANIMAL"},
      {K::Check, "ckShowCodTaur", 10132, 10017, "0"},
      {K::Check, "ckShowAlsoCodTaur", 10133, 10018, "0"},
      {K::Check, "ckShowOnlyOne", 10023, 0, "0"},
      {K::Check, "ckShowTauriInactivi", 10016, 0, "0"},
      {K::Check, "ckShowOnlyLactatiaDeschisa", 10024, 0, "0"},
      {K::Check, "ckShowLactatieDetails", 10025, 0, "0"},
      {K::Check, "ckShowOtherInfo", 10134, 10017, "0"},
  };
  for (const TKeyedControl& c : fControls) fValues[c.name] = c.defaultValue;
  // A fixed starting day; reports for which Setup chooses no dates pass it on unchanged.
  dateBegin = dateEnd = EncodeDate(2001, 8, 20);
}

std::string TAditionalOptionsModel::Value(const std::string& aName) const {
  const auto it = fValues.find(aName);
  return it == fValues.end() ? std::string() : it->second;
}
void TAditionalOptionsModel::SetValue(const std::string& aName, const std::string& aValue) {
  if (fValues.count(aName)) fValues[aName] = aValue;
}

// The tests are independent, so a report can get several panels: 54 gets pDateInterval and then
// pShowTauriInactivi.
std::vector<std::string> TAditionalOptionsModel::PanelsFor(int i) {
  std::vector<std::string> p;
  if (i == 14) p.push_back("pCertificatOrigine");
  if (i == 80) p.push_back("pShowOnlyOne");
  if (In(i, {53, 54, 90, 91, 95, 96, 103, 104})) p.push_back("pDateInterval");
  if (i == 54) p.push_back("pShowTauriInactivi");
  if (i == 60) p.push_back("pShowDetaliiLactatie");
  if (i == 70) p.push_back("pShowOtherInfo");
  return p;
}

// Report 54 gives 28 + 44 + 60 + 28 = 160. A hidden end date does not reduce the height here,
// unlike in TReportOptionsModel.
int TAditionalOptionsModel::ClientHeight() const {
  static const std::map<std::string, int> heights = {{"pCertificatOrigine", 80}, {"pShowOnlyOne", 28},
                                                     {"pDateInterval", 60},      {"pShowTauriInactivi", 28},
                                                     {"pShowDetaliiLactatie", 48}, {"pShowOtherInfo", 28}};
  int h = 28 + 44;
  // at() throws for a panel without a height, so each name that PanelsFor can return needs an
  // entry in the table.
  for (const std::string& p : fPanels) h += heights.at(p);
  return h;
}

// Loads the saved values if there is a transaction, then picks the panels and dates. There are no
// lists to fill, so it works fully without a database apart from using the defaults.
void TAditionalOptionsModel::Setup(int aRaportIndex, TIB_Transaction* aRead) {
  mRaportIndex = aRaportIndex;
  if (aRead)
    for (const TKeyedControl& c : fControls) LoadKept(*aRead, ReportEnvironment().idOperator(), c, fValues);
  fPanels = PanelsFor(aRaportIndex);
  const TDateTime today = TodayOfData();
  if (In(aRaportIndex, {53, 91, 95, 103, 104})) {
    const TDateTimeParts p = DecodeDateTime(today);
    // From the start of the current year to today: on 15 May 2023 this gives 1 January to 15 May
    // 2023.
    dateBegin = EncodeDate(p.year, 1, 1);
    dateEnd = today;
  } else if (In(aRaportIndex, {54, 90, 96})) {
    // Only a start day is asked for; dateEnd keeps the constructor's value.
    dateBegin = today;
    dateEndVisible = false;
  }
}

// No list positions have to be converted first, as fValues already holds everything that is saved.
bool TAditionalOptionsModel::SaveOptions(TIB_Transaction* aWrite, std::string* aError) {
  return SaveKept(aWrite, ReportEnvironment().idOperator(), fControls, fValues, aError);
}

// Uses some of the same record fields as the other model for other controls, so RaportIndex is
// needed to read them correctly.
void TAditionalOptionsModel::FillRaportSettings(TRaportBovarisRecord& r) const {
  r.RaportIndex = mRaportIndex;
  r.isShowCodTaurOfCodAnimal = Checked("ckShowCodTaur");
  r.isShowCodTaurAndCodAnimal = Checked("ckShowAlsoCodTaur");
  r.prefixCertificat = Value("edPrefix");
  r.isShowOnlyOne = Checked("ckShowOnlyOne");
  r.IsShowOnlyLactatieActiva = Checked("ckShowOnlyLactatiaDeschisa");
  r.IsShowLactatieDetails = Checked("ckShowLactatieDetails");
  // Fed by the check box for inactive bulls here, while TReportOptionsModel fills the same field
  // from ckShowAnimaleInactive.
  r.IsShowAnimaleInactive = Checked("ckShowTauriInactivi") ? 1 : 0;
  r.DataBegin = dateBegin;
  r.DataEnd = dateEnd;
  r.ValueBoolean1 = Checked("ckShowOtherInfo");
  r.ValueInteger2 = 1;
}

}  // namespace bovaris
