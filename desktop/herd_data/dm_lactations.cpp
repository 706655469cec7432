// Lactations: open, close, number, find, delete, recompute.
#include "desktop/herd_data/dm_lactations.h"

#include "desktop/herd_data/dm_components.h"

namespace bovaris {

TdmLactations::TdmLactations(TdmComponents& aComponents) : fC(aComponents) {}

}  // namespace bovaris
