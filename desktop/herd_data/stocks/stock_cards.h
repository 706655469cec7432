// Semen stock cards: the per-bull card of movements with its FIFO purchase
// layers. The recompute and the dirty mark are database procedures; these
// routines call them in the caller's transaction and never commit.
#pragma once

#include <string>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

class TIB_Transaction;
class IProgressWindow;

// One line of a bull's semen stock card.
struct TFD_MaterialSeminalLine {
  int ID = 0;
  TDateTime EventDate = 0;
  int TypeOf = 0;  // 1 receipt, 2 exit (mating), 3 inventory
  int IDLink = 0;
  std::string DetaliiDocument, DetaliiAchizitie;
  int Qty = 0;
  double PretAchizitie = 0;
  int Stock = 0;
  double ValoareAchizitieStock = 0;
};

// One FIFO layer of a bull.
struct TStackMaterialSeminal {
  int ID = 0;
  TDateTime EventDate = 0;
  int TypeOf = 0;
  int IDLink = 0;
  int Qty = 0;
  int Remain = 0;
  double PretAchizitie = 0;
  std::string DetaliiAchizitie;
};

// "EXECUTE PROCEDURE SET_FD_MS_DIRTY(...)" for the bull.
void SetFD_MaterialSeminalDirty(TIB_Transaction& aTransaction, int aIDTaur);
// "EXECUTE PROCEDURE RECOMPUTE_FD_MS(bull, full)".
void RecomputeFD_MaterialSeminal(TIB_Transaction& aTransaction, int aIDTaur, bool aFull);
// Rebuilds the bull's FIFO layers from the closed documents.
void RebuildStackMaterialSeminal(TIB_Transaction& aTransaction, int aIDTaur);
// Takes straws from one layer; a missing layer or too few straws raise.
void ConsumeStackMaterialSeminal(TIB_Transaction& aTransaction, int aIDStack, int aQty);
// Unlinks the mating's calvings, deletes its exit line and the mating, and
// marks the bull's card dirty; true when done. The card is not recomputed.
bool DeleteMontaByID(TIB_Transaction& aTransaction, int aIDMonta);

// Card reads: the bull's lines in card order, its layers in FIFO order, its
// current stock (STOCURI_TAUR, 0 without a row) and the card's dirty flag
// (-1 when the bull has no card).
std::vector<TFD_MaterialSeminalLine> GetFD_MaterialSeminalLines(TIB_Transaction& aTransaction, int aIDTaur);
std::vector<TStackMaterialSeminal> GetStackMaterialSeminal(TIB_Transaction& aTransaction, int aIDTaur);
int GetStocTaur(TIB_Transaction& aTransaction, int aIDTaur);
int GetFD_MaterialSeminalDirty(TIB_Transaction& aTransaction, int aIDTaur);

// The batch recompute of the bulls' cards. The bulls are read on aRead;
// each bull is recomputed incrementally on aUpdate and committed (retaining)
// on its own; a failing bull is rolled back and the batch goes on.
struct TRecomputeBatchResult {
  int Bulls = 0;                    // bulls read
  int Recomputed = 0;               // bulls recomputed and committed
  std::vector<std::string> Errors;  // one text per failed bull
};
TRecomputeBatchResult RecomputeStocTauri(TIB_Transaction& aRead, TIB_Transaction& aUpdate, bool aForceAll,
                                         IProgressWindow* aProgress);

}  // namespace bovaris
