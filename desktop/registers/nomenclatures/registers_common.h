// What the register windows share: the rights of the session's role, how
// their modal dialogs are run, the row-state icons, the option lookups and
// the texts every register uses.
#pragma once

#include <QIcon>
#include <functional>
#include <map>
#include <string>

class QDialog;

namespace bovaris {

inline constexpr const char* kNuEsteSelectataNiciO = "Nu este selectata nici o inregistrare!";
inline constexpr const char* kNuEsteSelectataValida = "Nu este selectata o inregistrare valida!";
inline constexpr const char* kIntrebareInactivareRecord =
    "Sunteti sigur ca doriti sa inactivati acest record?";
inline constexpr const char* kIntrebareInactivareInregistrare =
    "Sunteti sigur ca doriti sa inactivati acesta inregistrare?";
inline constexpr const char* kIntrebareStergere = "Sunteti sigur ca doriti sa stergeti acesta inregistrare?";
inline constexpr const char* kIntrebareReactivare = "Sunteti sigur ca doriti sa Reactivati acest record?";

// Row states drawn as icons.
inline constexpr int kRowActiv = 101;
inline constexpr int kRowInactiv = 102;

// The rights of the logged-in operator over a register: adding and changing
// need a role below 4, deleting, inactivating and reactivating a role below
// 3; the maker's service login may do everything.
struct TRegisterRights {
  bool canAdd = false;
  bool canEdit = false;
  bool canDelete = false;
};
TRegisterRights CurrentRegisterRights();
// Only the role "Administrator - Manager" (or the service login).
bool IsAdministratorOrVendor();

// Runs a register dialog modally and answers its result. Tests replace the
// runner to answer without a user; an empty runner restores exec().
using TRegisterDialogRunner = std::function<int(QDialog&)>;
void SetRegisterDialogRunner(TRegisterDialogRunner aRunner);
int RunRegisterDialog(QDialog& aDialog);

// The icons of the row states 101 (active) and 102 (inactive).
const std::map<int, QIcon>& RowStateIcons();

// Program options the registers read.
bool IsUseStocAfectiuniTratamente();
bool IsSyncronize();

}  // namespace bovaris
