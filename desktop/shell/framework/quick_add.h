// Quick-add openers: a lookup combo adds a missing nomenclature entry on the
// spot through the edit dialog of its register. The registers register their
// dialogs here by class name; an opener whose dialog is not registered yet
// is not built (IsQuickAddBuilt answers false, the opener returns false).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bovaris {

class TfrmCustomModify;

struct TQuickAddDialog {
  // Creates the dialog; the argument is the opener's (parent classification,
  // lot kind), 0 when it has none.
  std::function<std::unique_ptr<TfrmCustomModify>(int aArgument)> create;
  // Puts it in insert state; when empty, Setup(dssInsert, -1).
  std::function<void(TfrmCustomModify&, int aArgument)> setupInsert;
};

// The dialog class names of the openers.
inline constexpr const char* kJudeteModify = "TfrmJudeteModify";
inline constexpr const char* kLocalitatiModify = "TfrmLocalitatiModify";
inline constexpr const char* kTauriModify = "TfrmTauriModify";
inline constexpr const char* kFurnizoriModify = "TfrmFurnizoriModify";
inline constexpr const char* kProduseFurajeModify = "TfrmProduseFurajeModify";
inline constexpr const char* kUnitatiMasuraModify = "TfrmUnitatiMasuraModify";
inline constexpr const char* kClasificareModify = "TfrmClasificareModify";
inline constexpr const char* kClasificareAfectiuniModify = "TfrmClasificareAfectiuniModify";
inline constexpr const char* kClasificareMedicamenteModify = "TfrmClasificareMedicamenteModify";
inline constexpr const char* kLoturiAnimaleModify = "TfrmLoturiAnimaleModify";

void RegisterQuickAddDialog(const std::string& aDialogClass, TQuickAddDialog aDialog);
void UnregisterQuickAddDialog(const std::string& aDialogClass);
bool IsQuickAddBuilt(const std::string& aDialogClass);

// Creates the dialog, sets it up in insert state, shows it modally and
// releases it; true with the new row's id in aID on OK.
bool AddJudet(int& aID);
bool AddLocalitate(int& aID);
bool AddTaur(int& aID);
bool AddFurnizor(int& aID);
bool AddProdusFuraj(int& aID);
bool AddUnitateMasura(int& aID);
// These answer true whenever the dialog was shown; aID changes only on OK.
// The classification dialog gets the parent classification.
bool AddClasificare(int& aID, int aParent);
bool AddClasificareAfectiune(int& aID);
bool AddClasificareMedicament(int& aID);
// The lot dialog is set up for the lot kind (its kind combo disabled).
bool AddLotAnimale(int& aID, int aLotKind);

// Shows a dialog modally (tests replace it to answer without a user).
using TModalRunner = std::function<int(TfrmCustomModify&)>;
void SetQuickAddModalRunner(TModalRunner aRunner);

}  // namespace bovaris
