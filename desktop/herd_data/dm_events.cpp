// The event hooks.
#include "desktop/herd_data/dm_events.h"

#include "desktop/herd_data/dm_components.h"

namespace bovaris {

// Connects the event hooks to the components, lookups, lactations and animal changes handed in;
// constructing them runs no query.
TdmEvents::TdmEvents(TdmComponents& aComponents, TdmLookups& aLookups, TdmLactations& aLactations,
                     TdmAnimalChanges& aAnimalChanges)
    : fC(aComponents), fLookups(aLookups), fLactations(aLactations), fAnimalChanges(aAnimalChanges) {}

}  // namespace bovaris
