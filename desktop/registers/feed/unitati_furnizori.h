// Units of measure (list window and dialog) and the supplier dialog.
#pragma once

#include "desktop/registers/nomenclatures/nomenclature_dialog.h"
#include "desktop/registers/nomenclatures/nomenclature_list.h"

namespace bovaris {

TNomenclatureDef UnitatiMasuraDef();
TDialogDef UnitatiMasuraModifyDef();
TDialogDef FurnizoriModifyDef();

// Registers the units window, the two dialogs and their quick-add openers.
void RegisterFeedWindows();

}  // namespace bovaris
