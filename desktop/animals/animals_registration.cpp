#include "desktop/animals/animals_registration.h"

#include <QMdiArea>

#include "desktop/animals/owners/frm_proprietari.h"
#include "desktop/shell/window_host.h"

namespace bovaris {

void RegisterAnimalWindows() {
  WindowFactories().Register("TfrmProprietari", [] { return new TfrmProprietari(); });
}

}  // namespace bovaris
