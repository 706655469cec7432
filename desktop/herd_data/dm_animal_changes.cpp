// Animal changes outside the event hooks and last-event queries.
#include "desktop/herd_data/dm_animal_changes.h"

#include "desktop/herd_data/dm_components.h"

namespace bovaris {

TdmAnimalChanges::TdmAnimalChanges(TdmComponents& aComponents, TdmLookups& aLookups)
    : fC(aComponents), fLookups(aLookups) {}

}  // namespace bovaris
