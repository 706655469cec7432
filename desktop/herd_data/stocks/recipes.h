// Feed recipes: weight of a ration, publishing and withdrawing (numbered
// versions), ingredient validation, productions from a recipe, and the
// feed stock card calls they share with the feeding and the documents.
#pragma once

#include <string>

#include "core/text/types.h"

namespace bovaris {

class TIB_Transaction;

// Sum over the recipe's items of QTY x RATIE (RATIE not above 0 counts 1).
double GetGreutateReteta(TIB_Transaction& aTransaction, int aIDReteta);
// Marks the product's card dirty from a date / recomputes it.
void SetFD_ProduseDirty(TIB_Transaction& aTransaction, int aIDProdus, TDateTime aFromDate);
void RecomputeFD_Produse(TIB_Transaction& aTransaction, int aIDProdus, bool aFull);
// The next version number (1 when never published).
int GetLastRetetaVersion(TIB_Transaction& aTransaction, int aIDReteta);
// The newest version's ID; "Reteta nu are definit un istoric valid!" when none.
int GetLastRetetaHistoryID(TIB_Transaction& aTransaction, int aIDReteta);
// Whole units in aValue, plus 1 when the rest is at least half a unit. A
// unit not above 0 raises (an unpublished recipe has no unit weight).
int RoundByUnit(double aValue, double aUnit);
// Rations of the recipe needed for a quantity; an unpublished recipe is
// refused with a message naming it.
int GetRatiiNecesare(TIB_Transaction& aTransaction, int aIDReteta, double aQuantity);
// Refuses (eNorvaBusinessException) a recipe that is not published, naming it.
void CheckRetetaPublicata(TIB_Transaction& aTransaction, int aIDReteta);

// The operations below run in a transaction of their own on the connection
// of aTransaction: committed at the end, rolled back on any error (which is
// raised again).
// The product's recipe, created (unpublished, weight 0) when missing; its ID.
int GetOrCreateRetetaProdus(TIB_Transaction& aTransaction, int aIDProdus, int aIDOperator);
// Records a production of aQtyRatii rations of a published recipe; its ID.
int InsertTransformareReteta(TIB_Transaction& aTransaction, int aIDReteta, int aQtyRatii, int aIDOperator);
void DeleteTransformareFuraje(TIB_Transaction& aTransaction, int aIDTransformare);

// Publishes (aIsPublished = 1) or withdraws a recipe on the update
// transaction, committed retaining; errors are raised as
// "Eroare interna a functiei ValidareInvalidareReteta!\r\n" + text.
void ValidareInvalidareReteta(TIB_Transaction& aUpdate, int aIDReteta, int aIsPublished, int aIDOperator);
// Refuses an ingredient that is the recipe's own product.
void ValidareProdusReteta(TIB_Transaction& aRead, int aIDReteta, int aIDProdus);

}  // namespace bovaris
