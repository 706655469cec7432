// What the windows of this library share: the rights of the session's role,
// how their modal dialogs are run and the texts they all use.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <string>

#include "desktop/widgets/dataset_model.h"

class QColor;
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

// A grid column over a field (width 0: the view's default).
TGridColumn Column(const char* aField, const QString& aCaption, int aWidth = 0);

// A 16-pixel icon with a disc of the colour in its middle.
QIcon Disc(const QColor& aColor, int aDiameter);

}  // namespace bovaris
