/*
 * Connects the operations on many animals to the data module. The hook class holds no logic or
 * state beyond three references: each call goes on unchanged, in the caller's transaction, to the
 * events, the animal changes or the lookups. The area class builds the hooks and the stock exits
 * first, then hands both to the reproduction operations, while the health operations share the
 * same stock exits and log.
 */
#include "desktop/herd_data/events/many_animals_area.h"

#include "desktop/herd_data/events/dm_animal_changes.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/module/window_registry.h"

namespace bovaris {

TdmManyAnimalsHooks::TdmManyAnimalsHooks(TdmEvents& aEvents, TdmAnimalChanges& aAnimalChanges,
                                         TdmLookups& aLookups)
    : fEvents(aEvents), fAnimalChanges(aAnimalChanges), fLookups(aLookups) {}

// Nothing is caught here or in the other forwards, so a database error reaches the run, which
// rolls back the whole selection.
void TdmManyAnimalsHooks::InsertAfterCalduri(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                             TInsertResultRecord& aResult) {
  fEvents.InsertAfterCalduri(aTransaction, aRow, aResult);
}

void TdmManyAnimalsHooks::InsertAfterIntarcare(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                               TInsertResultRecord& aResult) {
  fEvents.InsertAfterIntarcare(aTransaction, aRow, aResult);
}

void TdmManyAnimalsHooks::InsertAfterMonta(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                           TInsertResultRecord& aResult) {
  fEvents.InsertAfterMonta(aTransaction, aRow, aResult);
}

void TdmManyAnimalsHooks::InsertInfoLiber(TIB_Transaction& aTransaction, const TInfoLiberRecord& aRecord) {
  fEvents.InsertInfoLiber(aTransaction, aRecord);
}

void TdmManyAnimalsHooks::UpdateDataTrecere(TIB_Transaction& aTransaction, int aIDAnimal) {
  fAnimalChanges.UpdateDataTrecere(aTransaction, aIDAnimal);
}

void TdmManyAnimalsHooks::GetTaurByID(TIB_Transaction& aTransaction, int aIDTaur, TTaurRecord& aRecord) {
  fLookups.GetTaurByID(aTransaction, aIDTaur, aRecord);
}

// Members are built in their declared order, and fOperations keeps references to fStockExits and
// fHooks, so these must stay declared before it to outlive it. The two transactions have the same
// type: swapping them would still compile, but selection calls would then commit the read
// transaction.
TdmManyAnimals::TdmManyAnimals(TdmComponents& aComponents, TdmEvents& aEvents,
                               TdmAnimalChanges& aAnimalChanges, TdmLookups& aLookups)
    : fConnection(aComponents.dbSource()),
      fHooks(aEvents, aAnimalChanges, aLookups),
      fStockExits(WindowRegistry()),
      fHealth(&aComponents.logInternalOperations(), fStockExits),
      fOperations(aComponents.ibtrInsertLotAnimal(), aComponents.ibtrRead(),
                  &aComponents.logInternalOperations(), fStockExits, fHooks) {}

}  // namespace bovaris
