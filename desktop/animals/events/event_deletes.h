// Deleting an event of an animal's history or a weighing: the row, what goes
// with it and the animal's send mark, all in one commit.
#pragma once

namespace bovaris {

class TIB_Transaction;

// Event kinds of the history (TYPEOFEVENT).
inline constexpr int kEventMonta = 1;
inline constexpr int kEventAvort = 2;
inline constexpr int kEventFatare = 3;
inline constexpr int kEventIntarcare = 4;
inline constexpr int kEventCalduri = 5;

// The table of a history kind; null for an unknown kind.
const char* EventTableOfKind(int aKind);

// A mating through DeleteMontaByID (its exit items and calving links go
// too), the other kinds by their row; then the animal marked for sending;
// one commit (retaining). Nothing is kept when a step fails: the transaction
// is rolled back (retaining) and the error raised. False for an unknown kind.
bool DeleteHistoryEvent(TIB_Transaction& aTransaction, int aIDAnimal, int aKind, int aIDEvent);

// A weighing and the recompute of the animal's weighings, one commit.
void DeleteGreutate(TIB_Transaction& aTransaction, int aIDAnimal, int aIDGreutate);

}  // namespace bovaris
