// The feeding actually given: one day row, one item per administration and
// recipe, and the animals fed. Each operation runs in a transaction of its
// own on the connection of aTransaction.
#pragma once

#include "core/text/types.h"

namespace bovaris {

class TIB_Transaction;

// Records the feeding of one administration on a day; returns the item's ID
// (the existing one when that day, recipe and administration were recorded).
// An unpublished recipe is refused with a message naming it.
int InsertFurajareEfectiva(TIB_Transaction& aTransaction, int aIDAdministrare, int aIDOperator,
                           TDateTime aDate);
// Deletes a feeding day with its items and animals.
void DeleteFurajareEfectiva(TIB_Transaction& aTransaction, int aIDFurajare);

}  // namespace bovaris
