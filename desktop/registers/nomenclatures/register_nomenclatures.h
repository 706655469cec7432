// Registers the nomenclature windows (by class name in WindowFactories()),
// their edit dialogs and the groupings editor (ModalOpeners()) and the
// quick-add dialogs. The program calls it once before it starts.
#pragma once

namespace bovaris {

void RegisterNomenclatureWindows();

}  // namespace bovaris
