/*
 * Gathers the herd rules that several parts of the program share: table codes, breed shares,
 * display texts, event results and settings. The table lookups rest on one static list, and the
 * insert helper uses them to find the generator for a new key. Breed shares need a fixed order of
 * calls: add the shares of both parents, run ComputeRasa once, then read the positions. The
 * settings live in a single object created on demand, whose published properties are also what
 * Setup resets. The remaining functions keep no state between calls.
 */
#include "desktop/herd_data/lookups/herd_domain.h"

#include <algorithm>
#include <cmath>

#include "core/database/universal_functions.h"
#include "core/database/universal_query.h"
#include "core/settings/core_info.h"
#include "core/text/collections.h"
#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

namespace {

// One synchronised table: its code, name, the column that matches rows across databases and, where
// the usual naming does not apply, its key generator.
struct TSyncTable {
  int code;
  const char* table;
  const char* syncColumn;
  const char* generator;  // null: "<table>_GEN"
};

// The codes have gaps, for example between 23 and 30, so they are searched by value and not used
// as positions. Each code must stay unique, because the search stops at the first match.
const TSyncTable kSyncTables[] = {
    {9, "OPTIONS", "OPTIONTAG", nullptr},
    {10, "RASE", "ID", nullptr},
    {11, "OPERATORI_AUTORIZATI", "IDGLOBAL", nullptr},
    {12, "OPERATORI_AUTORIZATI_OPTIONS", "IDGLOBAL", "OA_OPTIONS_GEN"},
    {13, "JUDETE", "IDGLOBAL", nullptr},
    {14, "LOCALITATI", "IDGLOBAL", nullptr},
    {15, "UNITATIMASURA", "IDGLOBAL", nullptr},
    {16, "FURNIZORI", "IDGLOBAL", nullptr},
    {17, "CLASIFICARE", "IDGLOBAL", nullptr},
    {18, "CLASIFICAREAFECTIUNI", "IDGLOBAL", nullptr},
    {19, "CLASIFICAREMEDICAMENTE", "IDGLOBAL", nullptr},
    {20, "AFECTIUNI", "IDGLOBAL", nullptr},
    {21, "TRATAMENTE", "IDGLOBAL", nullptr},
    {22, "MEDICAMENTE", "IDGLOBAL", nullptr},
    {23, "OA_PROPRIETARI", "IDOA_P", nullptr},
    {30, "PROPRIETARI", "IDGLOBAL", nullptr},
    {31, "ANIMALE", "IDGLOBAL", nullptr},
    {32, "TAURI", "IDGLOBAL", nullptr},
    {33, "CALDURI", "IDGLOBAL", nullptr},
    {34, "AVORTURI", "IDGLOBAL", nullptr},
    {35, "CANTARIRI", "IDGLOBAL", nullptr},
    {36, "MONTE", "IDGLOBAL", nullptr},
    {37, "FATARI", "IDGLOBAL", nullptr},
    {38, "INTARCARI", "IDGLOBAL", nullptr},
    {39, "INFOLIBERE", "IDGLOBAL", nullptr},
    {40, "LACTATIE", "IDGLOBAL", nullptr},
    {41, "LACTATIEDETAILS", "IDGLOBAL", nullptr},
    {45, "LOTURI_HAREM", "IDGLOBAL", nullptr},
    {46, "MISCARI_HAREM", "IDGLOBAL", nullptr},
    {47, "TAURI_ASOCIATI", "IDANIMAL", nullptr},
    {50, "ANIMALE_AFECTIUNI", "IDGLOBAL", nullptr},
    {52, "ANIMALE_AFECTIUNI_TMED", "IDGLOBAL", nullptr},
    {53, "ANIMALE_AFECTIUNI_TODO", "IDGLOBAL", nullptr},
    {60, "INTRARI_MEDICAMENTE", "IDGLOBAL", nullptr},
    {61, "IESIRI_MEDICAMENTE", "IDGLOBAL", nullptr},
    {62, "INVENTAR_MEDICAMENTE", "IDGLOBAL", nullptr},
    {63, "INTRARIITEMS_MEDICAMENTE", "IDGLOBAL", nullptr},
    {64, "IESIRIITEMS_MEDICAMENTE", "IDGLOBAL", nullptr},
    {65, "INVENTARITEMS_MEDICAMENTE", "IDGLOBAL", nullptr},
    {70, "INTRARI_MATERIALSEMINAL", "IDGLOBAL", nullptr},
    {71, "INVENTAR_MATERIALSEMINAL", "IDGLOBAL", nullptr},
    {72, "INTRARIITEMS_MATERIALSEMINAL", "IDGLOBAL", "INTRARIITEMS_MATERIAL_GEN"},
    {73, "IESIRIITEMS_MATERIALSEMINAL", "IDGLOBAL", "IESIRIITEMS_MATERIAL_GEN"},
    {74, "INVENTARITEMS_MATERIALSEMINAL", "IDGLOBAL", "INVENTARITEMS_MS_GEN"},
    {80, "DELETEDRECORDS", "IDGLOBAL", nullptr},
};

const TSyncTable* FindSyncTable(int aIndex) {
  for (const auto& t : kSyncTables)
    if (t.code == aIndex) return &t;
  return nullptr;
}

// The returned reference points into the static list and stays valid for the whole run. RaiseError
// must not return, since the pointer is dereferenced right after it.
const TSyncTable& SyncTableOrRaise(int aIndex) {
  const TSyncTable* t = FindSyncTable(aIndex);
  if (t == nullptr)
    RaiseError(
        FormatMsg("Eroare Tehnica in functia GetTableNameByIndex.\r\n"
                  "Nu s-a putut identifica tipul intern al tabelei cu indexul %D!",
                  {std::to_string(aIndex)}));
  return *t;
}

// Indexed by the animal type minus 1, so the order of these names is fixed by the type codes 1 to
// 4.
const char* const kAnimalTypes[] = {"Vaca", "Vitea Dezvoltare", "Vitea Gestatie", "Mascul"};

struct TKindName {
  int kind;
  const char* name;
};
// Kinds 1 and 2 are entries, 11 to 13 are exits. The names also work as keys, because
// GetTypeOfIntrareIesireByString maps the text back to its kind; changing a name changes which
// text is recognised.
const TKindName kIntrareIesire[] = {
    {1, "Nastere"}, {2, "Cumparare"}, {11, "Sacrificare"}, {12, "Vanzare"}, {13, "Deces"}};

}  // namespace

// ---- Synchronised table codes --------------------------------------------------

std::string GetTableNameByIndex(int aIndex) { return SyncTableOrRaise(aIndex).table; }

// Answers from its own switch and not from kSyncTables, so a new table with a column other than
// IDGLOBAL needs a case here as well. An unknown code does not raise, unlike in the two
// neighbouring lookups.
std::string GetTableSyncColumnByIndex(int aIndex) {
  switch (aIndex) {
    case 9:
      return "OPTIONTAG";
    case 10:
      return "ID";
    case 23:
      return "IDOA_P";
    case 47:
      return "IDANIMAL";
    default:
      return "IDGLOBAL";
  }
}

std::string GetTableGeneratorByIndex(int aIndex) {
  const TSyncTable& t = SyncTableOrRaise(aIndex);
  // Code 31 has no generator of its own and gives "ANIMALE_GEN", while code 12 gives the listed
  // "OA_OPTIONS_GEN".
  return t.generator != nullptr ? std::string(t.generator) : FormatMsg("%S_GEN", {t.table});
}

void SetNewIDByTableIndex(TUniversalQuery& aQuery, int aIndex) {
  // A row being edited already has its key, and replacing it would break the references to it.
  if (aQuery.State() != dsInsert) return;
  const std::string generator = GetTableGeneratorByIndex(aIndex);
  // Generator values are not given back on a rollback, so an abandoned insert leaves a gap in the
  // keys.
  const int value = GetObjectGeneratorValue(aQuery.Transaction(), generator, 1);
  aQuery.FieldByName("ID")->SetAsInteger(value);
}

// ---- Breed composition ---------------------------------------------------------

bool TRasaItem::CopyFrom(const TRasaItem& aSource) {
  IDRASA = aSource.IDRASA;
  ProcentRasa = aSource.ProcentRasa;
  return true;
}

// Items are allocated one by one, so the returned reference survives later growth of the list.
// ComputeRasa swaps contents between items and may drop some, so a reference must not be relied on
// after it.
TRasaItem& TComputeRasaCollection::Add() {
  fItems.push_back(std::make_unique<TRasaItem>());
  return *fItems.back();
}

TRasaItem& TComputeRasaCollection::GetItem(int Index) {
  // The test comes before the cast, which would turn a negative index into a huge position.
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  return *fItems[static_cast<std::size_t>(Index)];
}

TRasaItem* TComputeRasaCollection::LocateItemByIDRasa(std::int32_t aIDRasa) {
  for (auto& item : fItems)
    if (item->IDRASA == aIDRasa) return item.get();
  return nullptr;
}

// Merging by breed leaves one item per breed. If one parent has 100 of breed 1 and the other has
// 50 of breed 1 and 50 of breed 2, the list ends with 150 and 50.
void TComputeRasaCollection::AddRasaValues(std::int32_t aIDRasa, double aProcentRasa) {
  if (aIDRasa < 1) return;
  if (TRasaItem* item = LocateItemByIDRasa(aIDRasa)) {
    item->ProcentRasa += aProcentRasa;
    return;
  }
  TRasaItem& item = Add();
  item.IDRASA = aIDRasa;
  item.ProcentRasa = aProcentRasa;
}

// Sums of 150 and 50 become 75 and 25. Sums of 190 and 10 become 95 and 5, and then only the first
// item stays, still at 95 and not raised to 100. Run it once per calf, since a second call would
// halve the shares again.
void TComputeRasaCollection::ComputeRasa() {
  // Adjacent swaps, restarting from the front after each one: equal shares
  // never swap, so they keep the order in which they were added.
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < fItems.size(); ++i) {
      // The strict comparison is what stops the outer loop: with >=, two equal shares would be
      // swapped forever.
      if (fItems[i + 1]->ProcentRasa > fItems[i]->ProcentRasa) {
        TRasaItem first;
        first.CopyFrom(*fItems[i]);
        fItems[i]->CopyFrom(*fItems[i + 1]);
        fItems[i + 1]->CopyFrom(first);
        swapped = true;
        break;
      }
    }
  }
  // Each parent brings up to 100, so the sums reach at most 200 and halving puts them back on a
  // scale of 100.
  for (auto& item : fItems) item->ProcentRasa = item->ProcentRasa / 2;
  // The limit is compared with the halved share, so this step must follow the halving. The empty
  // test protects front().
  if (!fItems.empty() && fItems.front()->ProcentRasa >= 93.75) fItems.resize(1);
}

// Checks only the upper end; the accessors pass the fixed positions 0 to 3. A calf with two breeds
// gives 0 for positions 2 and 3.
std::int32_t TComputeRasaCollection::IdAt(int aIndex) const {
  return aIndex < Count() ? fItems[static_cast<std::size_t>(aIndex)]->IDRASA : 0;
}

double TComputeRasaCollection::ShareAt(int aIndex) const {
  return aIndex < Count() ? fItems[static_cast<std::size_t>(aIndex)]->ProcentRasa : 0;
}

// ---- Display texts -------------------------------------------------------------

std::string GetTypeOfAnimalString(int aTypeOf) {
  return aTypeOf >= 1 && aTypeOf <= 4 ? kAnimalTypes[aTypeOf - 1] : "";
}

std::string GetDataNasteriiVarstaString(TDateTime aDataNasterii) {
  if (aDataNasterii == 0) return "";
  constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;
  // 30.4375 days is 365.25 / 12, the average month, which makes 2,629,800,000 ms.
  const auto msPerMonth = static_cast<std::int64_t>(30.4375 * static_cast<double>(kMsPerDay));
  // The absolute value makes a date in the future count as its distance from now. Rounding to
  // whole milliseconds removes the noise of the fractional day value.
  const auto elapsed = static_cast<std::int64_t>(
      std::llround(std::fabs(Now() - aDataNasterii) * static_cast<double>(kMsPerDay)));
  // Integer division counts completed months only: 800 days make 26 months, shown as 2 ani 2 luni.
  const std::int64_t months = elapsed / msPerMonth;
  return FormatMsg("%S (%D ani %D luni)", {FormatDateTime("dd.mm.yyyy", aDataNasterii),
                                           std::to_string(months / 12), std::to_string(months % 12)});
}

std::string GetTypeOfIntrareIesireString(int aTypeOf) {
  for (const auto& k : kIntrareIesire)
    if (k.kind == aTypeOf) return k.name;
  return "";
}

int GetTypeOfIntrareIesireByString(const std::string& aText) {
  for (const auto& k : kIntrareIesire)
    if (aText == k.name) return k.kind;
  return 0;
}

void FillComboTypeOfIntrareIesire(IItemsControl& aCombo, int aMode, int aTypeOf) {
  aCombo.ClearItems();
  if (aMode == 1) {
    aCombo.AddItem(GetTypeOfIntrareIesireString(1));
    aCombo.AddItem(GetTypeOfIntrareIesireString(2));
  } else if (aMode == 2) {
    aCombo.AddItem(GetTypeOfIntrareIesireString(11));
    aCombo.AddItem(GetTypeOfIntrareIesireString(12));
    aCombo.AddItem(GetTypeOfIntrareIesireString(13));
  }
  // An unknown kind gives an empty name, which the loop condition uses to skip the search and
  // leave nothing selected.
  const std::string name = GetTypeOfIntrareIesireString(aTypeOf);
  int selected = -1;
  for (int i = 0; i < aCombo.ItemCount() && !name.empty(); ++i)
    if (aCombo.Item(i) == name) {
      selected = i;
      break;
    }
  // A kind outside the filled mode is not found either: mode 1 with kind 12 lists the entries and
  // sets -1.
  aCombo.SetItemIndex(selected);
}

// ---- Event result record -------------------------------------------------------

void ClearInsertResultRecord(TInsertResultRecord& aRecord) {
  // Restores the defaults of the struct so that one record can serve several events. A field added
  // to the struct must be reset here too.
  aRecord.IDEveniment = 0;
  aRecord.IDAnimal = 0;
  aRecord.dataEveniment = 0;
  aRecord.isNewEvent = false;
  aRecord.strResult.clear();
  aRecord.needChange = false;
}

void AddInsertResultText(TInsertResultRecord& aRecord, const std::string& aLine) {
  // "A" followed by "B" gives "A", CR LF, "B". The first line gets no break before it.
  aRecord.strResult = aRecord.strResult.empty() ? aLine : aRecord.strResult + "\r\n" + aLine;
}

void ClearInfoLiberRecord(TInfoLiberRecord& aRecord) {
  aRecord.ID = 0;
  aRecord.IDAnimal = 0;
  aRecord.Matricol.clear();
  aRecord.CodAnimal.clear();
  aRecord.DataEveniment = 0;
  aRecord.Info.clear();
}

// ---- Settings object -----------------------------------------------------------

namespace {
std::unique_ptr<TBovarisGlobal>& BovarisGlobalInstance() {
  // A local static exists from the first call on, whatever the order in which other static objects
  // are built.
  static std::unique_ptr<TBovarisGlobal> instance;
  return instance;
}
}  // namespace

TBovarisGlobal& TBovarisGlobal::GetInstance() {
  auto& instance = BovarisGlobalInstance();
  if (!instance) instance = std::make_unique<TBovarisGlobal>();
  return *instance;
}

// References obtained earlier from GetInstance are invalid after this, and the values set in the
// object are lost.
void TBovarisGlobal::FreeInstance() { BovarisGlobalInstance().reset(); }

// Publishes the settings by name with the addresses of the members, so a property list must not be
// used after the object is gone. A setting left out here is not reached by Setup. The base class
// adds its own properties last.
void TBovarisGlobal::DefineProperties(TPropertyList& list) {
  list.AddInteger("IDOPERATOR", &IDOPERATOR);
  list.AddInteger("DCSI_DAYS_AVORT", &DCSI_DAYS_AVORT);
  list.AddInteger("DCSI_DAYS_FATARE", &DCSI_DAYS_FATARE);
  list.AddInteger("DAYS_AVORT_GESTATIE_TARDIVA", &DAYS_AVORT_GESTATIE_TARDIVA);
  list.AddInteger("TermenNastere", &TermenNastere);
  list.AddInteger("TermenMaternitate", &TermenMaternitate);
  list.AddInteger("TermenIntarcare", &TermenIntarcare);
  list.AddInteger("GreutateFatare", &GreutateFatare);
  list.AddInteger("DAYS_CONTROL_GESTATIE", &DAYS_CONTROL_GESTATIE);
  list.AddInteger("INDEX_ORDER_TAURI", &INDEX_ORDER_TAURI);
  list.AddInteger("DaysResetMonta", &DaysResetMonta);
  list.AddInteger("INDEX_AFISARE_TATA", &INDEX_AFISARE_TATA);
  list.AddBoolean("IsUseStocMaterialSeminal", &IsUseStocMaterialSeminal);
  list.AddBoolean("IsInsertGreutateFatare", &IsInsertGreutateFatare);
  list.AddBoolean("IsUseStocAfectiuniTratamente", &IsUseStocAfectiuniTratamente);
  list.AddBoolean("IsUseRecontrolGestatie", &IsUseRecontrolGestatie);
  list.AddBoolean("IsShowOperatorOnViews", &IsShowOperatorOnViews);
  list.AddBoolean("IsUsePretAchizitieOnMS", &IsUsePretAchizitieOnMS);
  TNorvaBaseClass::DefineProperties(list);
}

void TBovarisGlobal::Setup() {
  const TPropertyList list = Properties();
  for (const auto& p : list.Items()) {
    if (!p.IsWritable()) continue;
    // The numeric kinds share one zero value. Kinds not named here keep their current value.
    switch (p.kind) {
      case TPropKind::Integer:
      case TPropKind::Int64:
      case TPropKind::Float:
        p.set(TVariant(0));
        break;
      case TPropKind::Boolean:
        p.set(TVariant(false));
        break;
      case TPropKind::String:
        p.set(TVariant(std::string()));
        break;
      default:
        break;
    }
  }
}

}  // namespace bovaris
