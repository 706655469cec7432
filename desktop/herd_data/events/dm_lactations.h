// Lactations: opening at a calving or abortion, closing at a weaning,
// numbering, lookup by control date, deletion and recomputation.
#pragma once

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_records.h"

namespace bovaris {

class TIB_Transaction;
class TdmComponents;

// Kinds of the event that opened a lactation (TYPEOFMASTEREVENT).
inline constexpr int kMasterEventAvort = 11;
inline constexpr int kMasterEventFatare = 13;

class TdmLactations {
 public:
  explicit TdmLactations(TdmComponents& aComponents);

  // Opens (or updates) the animal's lactation starting at aDataLactatie, in
  // the caller's transaction. aNrLactatie 0 takes the next number. The
  // master event is aIDMasterEvent/aTypeOfMasterEvent when given (> 0), else
  // the stored calving, then abortion, of that date. Errors reach the caller.
  void InsertUpdateEventLactatie(TIB_Transaction& ibTran, int aIDAnimal, TDateTime aDataLactatie,
                                 int aNrLactatie, TInsertResultRecord& workResult, int aIDMasterEvent = 0,
                                 int aTypeOfMasterEvent = 0);
  // Closes the lactation open at the weaning date and adds its closing control.
  void CloseLactatieCurenta(TIB_Transaction& ibTran, int aIDAnimal, TDateTime aDataIntarcare,
                            TInsertResultRecord& workResult);
  // workTran null: in ibtrDelete, committed here; a failure is shown and
  // false returned. With the caller's transaction a failure reaches the caller.
  bool DeleteLactatie(TIB_Transaction* workTran, int aID);
  // Highest lactation number of the animal + 1, read in the given
  // transaction (so the caller's uncommitted rows count); the one-argument
  // form reads through ibtrRead.
  int GetNextNrLactatie(TIB_Transaction& Tran, int mIDAnimal);
  int GetNextNrLactatie(int mIDAnimal);
  // Highest ORDERFIELD over the owner's animals + 1 (same two forms).
  int GetNextOrderField(TIB_Transaction& Tran, int mIDAnimal);
  int GetNextOrderField(int mIDAnimal);
  // The lactation holding a control of that date; ID 0 when none.
  TLactatieRecord GetLactatieByDataControl(TIB_Transaction& Tran, int mIDAnimal, TDateTime mDataControl);
  // The owner's next milk-control date; 0 when the owner has no control.
  TDateTime GetNextDataControlByProprietar(int aID);
  // RECOMPUTELACTATIEDETAILS for every lactation, with the progress window.
  void Recalcularelactatii();

 private:
  TdmComponents& fC;
};

// The lactation holding a control of that date (started strictly before it,
// not ended before it), in the caller's transaction; ID 0 when none.
TLactatieRecord LactatieByDataControl(TIB_Transaction& Tran, int mIDAnimal, TDateTime mDataControl);

// The running program's lactations area (that of dmMain).
TdmLactations& DmLactations();

}  // namespace bovaris
