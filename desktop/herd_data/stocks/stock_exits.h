// The stock exits that animal events write: one semen straw exit per mating
// (the bull's stock card is marked for recomputation) and the medicine exit
// of an administered medicine (the medicine's stock row and its exit lots).
// Both run in the caller's transaction and never commit.
#pragma once

#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/herd_data/events/many_animals_support.h"

namespace bovaris {

class TWindowRegistry;

class TStockExits {
 public:
  // The registry of open windows, told when bulls or medicines changed.
  explicit TStockExits(TWindowRegistry& aWindows);

  // The mating's exit line (the database gives its key), the bull's card
  // marked dirty, the bull list told to reload. The mating date is not
  // written and the card is not recomputed here.
  // Errors raise "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n" + text.
  void InsertIesireItemMS(TIB_Transaction& aTransaction, int aIDTaur, int aIDMonta, TDateTime aDataMontei,
                          int aCantitate);

  // The exit of the administered medicine row (ANIMALE_AFECTIUNI_TMED.ID):
  // created closed on the day of its affliction node, or updated with the
  // row's quantity (the old quantity goes back into stock first); then the
  // quantity leaves the stock and the medicine's exit lots are recomputed.
  // A row without a medicine (a treatment) or a missing row makes no exit.
  // Errors raise as InsertIesireItemMS.
  void InsertUpdateIesireItemMedicamente(TIB_Transaction& aTransaction, int aIDAATM);

  // Removes the exits of administered rows that are being deleted (their
  // items, and their exit documents left without items); the medicines
  // whose stock must then be recomputed are added to aMedicamente.
  void DeleteIesiriByAATM(TIB_Transaction& aTransaction, const std::vector<int>& aIDAATM,
                          std::vector<int>& aMedicamente);

 private:
  TWindowRegistry& fWindows;
  TStatementCache fStatements;
};

inline constexpr const char* kOperatieImposibila =
    "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";

}  // namespace bovaris
