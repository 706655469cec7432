// What the windows of this library share: the rights of the session's role,
// how their modal dialogs are run and the texts they all use.
#pragma once

#include <functional>
#include <string>

class QDialog;

namespace bovaris {

inline constexpr const char* kNuEsteSelectataNiciO = "Nu este selectata nici o inregistrare!";
inline constexpr const char* kIntrebareStergere = "Sunteti sigur ca doriti sa stergeti acesta inregistrare?";

// Adding and changing need a role below 4, deleting a role below 3; the
// maker's service login may do everything.
struct TGroupRights {
  bool canAdd = false;
  bool canEdit = false;
  bool canDelete = false;
};
TGroupRights CurrentGroupRights();

// Runs a dialog modally and answers its result. Tests replace the runner to
// answer without a user; an empty runner restores exec().
using TGroupDialogRunner = std::function<int(QDialog&)>;
void SetGroupDialogRunner(TGroupDialogRunner aRunner);
int RunGroupDialog(QDialog& aDialog);

}  // namespace bovaris
