/*
 * Deletes one event or weighing together with its follow-up work in a single transaction. The
 * event kind picks the table, and the same transaction is handed to each helper, so the deletion
 * and its consequences are committed or rolled back together.
 */
#include "desktop/animals/events/event_deletes.h"

#include <exception>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/events/dm_animal_changes.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/stocks/stock_cards.h"

namespace bovaris {

const char* EventTableOfKind(int aKind) {
  switch (aKind) {
    case kEventMonta:
      return "MONTE";
    case kEventAvort:
      return "AVORTURI";
    case kEventFatare:
      return "FATARI";
    case kEventIntarcare:
      return "INTARCARI";
    case kEventCalduri:
      return "CALDURI";
    default:
      return nullptr;
  }
}

bool DeleteHistoryEvent(TIB_Transaction& aTransaction, int aIDAnimal, int aKind, int aIDEvent) {
  const char* table = EventTableOfKind(aKind);
  // Checked before a transaction is started, so an unknown kind leaves the transaction untouched.
  if (!table) return false;
  if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
  try {
    if (aKind == kEventMonta) {
      // A false result is turned into an exception so that it takes the same rollback path as
      // other failures.
      if (!DeleteMontaByID(aTransaction, aIDEvent)) throw eNorvaBusinessException("Stergerea montei nu a reusit!");
    } else {
      DmDeletes().DeleteRecord(aTransaction, table, aIDEvent);
    }
    // Has to come before the commit, or the deletion could be kept without the animal being
    // marked.
    DmAnimalChanges().SetAnimalDirty(aTransaction, aIDAnimal);
    aTransaction.CommitRetaining();
    return true;
  } catch (const std::exception&) {
    RollbackRetainingIfActive(aTransaction);
    // Rethrown unchanged, so the caller can show the original message.
    throw;
  }
}

void DeleteGreutate(TIB_Transaction& aTransaction, int aIDAnimal, int aIDGreutate) {
  if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
  try {
    DmDeletes().DeleteRecord(aTransaction, "CANTARIRI", aIDGreutate);
    // Runs after the delete so that the recompute no longer finds the removed weighing.
    RecomputeCantariri(aTransaction, aIDAnimal);
    aTransaction.CommitRetaining();
  } catch (const std::exception&) {
    RollbackRetainingIfActive(aTransaction);
    throw;
  }
}

}  // namespace bovaris
