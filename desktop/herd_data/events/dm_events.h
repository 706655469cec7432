// The event hooks: what recording a mating, heat, abortion, calving, weaning
// or weighing changes besides the event's own row (the last mating's
// confirmation, the animal's category, the calves, the lactation), plus free
// notes and the details rows of an animal. Every hook works inside the
// caller's transaction: it never starts, commits or rolls it back, and never
// posts the caller's row. Database errors reach the caller.
#pragma once

#include <string>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_records.h"

namespace bovaris {

class TIB_Transaction;
class TNativeDataSet;
class TdmComponents;
class TdmLookups;
class TdmLactations;
class TdmAnimalChanges;

// Animal categories (ANIMALE.TYPEOF).
inline constexpr int kTypeVaca = 1;
inline constexpr int kTypeViteaDezvoltare = 2;
inline constexpr int kTypeViteaGestatie = 3;
inline constexpr int kTypeMascul = 4;

// The stored gestation confirmation of a letter: "G", "N" or "R" whatever
// the case, anything else empty.
std::string NormalizeConfirmareGestatie(const std::string& aLetter);
// True for "M" or "m".
bool IsSexMascul(const std::string& aSex);

// The details rows of an animal (DETALIIMASCULI(AVANSATE) for a male, else
// DETALIIFEMELE(AVANSATE)), each created when missing, in the transaction.
void InsertAnimalDetailRows(TIB_Transaction& aTransaction, int aIDAnimal);

class TdmEvents {
 public:
  TdmEvents(TdmComponents& aComponents, TdmLookups& aLookups, TdmLactations& aLactations,
            TdmAnimalChanges& aAnimalChanges);

  // workQuery is the caller's row: the event row (MONTE, CALDURI, AVORTURI,
  // FATARI, INTARCARI) or, from the imports, the female's DETALIIFEMELE row.
  void InsertAfterMonta(TIB_Transaction& ibTran, TNativeDataSet& workQuery, TInsertResultRecord& workResult);
  void InsertAfterCalduri(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                          TInsertResultRecord& workResult);
  void InsertAfterAvort(TIB_Transaction& ibTran, TNativeDataSet& workQuery, TInsertResultRecord& workResult);
  // Writes the new calves' ids into the row's IDANIMAL1/IDANIMAL2.
  void InsertAfterFatare(TIB_Transaction& ibTran, TNativeDataSet& workQuery, TFatareRecord workProdusi,
                         TInsertResultRecord& workResult);
  void UpdateAfterFatare(TIB_Transaction& ibTran, TNativeDataSet& workQuery, const TFatareRecord& workProdusi,
                         TInsertResultRecord& workResult);
  void InsertAfterIntarcare(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                            TInsertResultRecord& workResult);
  // Decides needChange of a weighing (DATACINTARIRII of the row); writes nothing.
  void InsertAfterCantarire(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                            TInsertResultRecord& workResult);
  // Confirms the latest mating since the last major event that lies strictly
  // before currentEvent; the whole days between them, 0 when there is none.
  int UpdateLastEventMontaAs(TIB_Transaction& ibTran, int aIDAnimal, TDateTime currentEvent,
                             const std::string& letter);
  void ChangeTypeOfAnimal(TIB_Transaction& ibTran, int aIDAnimal, int aTypeOf);
  // Creates calf 1 or 2 of the calving (IDEveniment = its animal row, 0 when none).
  void InsertProdusByFatare(TIB_Transaction& ibTran, int nrProdus, const TFatareRecord& workProdusi,
                            TInsertResultRecord& workResult);
  // A weighing unless one exists on that date; infoMessage tells what was added.
  void InsertGreutate(TIB_Transaction& ibTran, int mIDAnimal, TDateTime mData, int mGreutate,
                      std::string& infoMessage);
  void InsertInfoLiber(TIB_Transaction& ibTran, const TInfoLiberRecord& workRecord);
  // ibTran null: in ibtrInsert, committed (retaining) here.
  void InsertAnimalDetalii(TIB_Transaction* ibTran, int aIDAnimal);
  // A calf's codes back into its calving row.
  void UpdateFatare(TIB_Transaction& ibTran, int aIDAnimal, const std::string& aMatricol,
                    const std::string& aCodAnimal, const std::string& aSex);
  // A calving's calf codes and breeds into the calves' animal rows.
  void UpdateIDAnimalByFatare(TIB_Transaction& ibTran, int aIDFatare, TInsertResultRecord& workResult);
  // The abortion row of the query's IDANIMAL and DATAAVORT, written or updated.
  void InsertUpdateEventLactatieDetail(TIB_Transaction& ibTran, TNativeDataSet& workQuery,
                                       TInsertResultRecord& workResult);

 private:
  TdmComponents& fC;
  TdmLookups& fLookups;
  TdmLactations& fLactations;
  TdmAnimalChanges& fAnimalChanges;
};

// The running program's event hooks (those of dmMain).
TdmEvents& DmEvents();

}  // namespace bovaris
