// Deletes, soft deletes and reactivation of the data module, with the breed
// and bull imports that share their transactions.
#pragma once

#include <string>

#include "desktop/herd_data/lookups/herd_records.h"

namespace bovaris {

class TIB_Transaction;
class TdmComponents;
class TdmLookups;

class TdmDeletes {
 public:
  TdmDeletes(TdmComponents& aComponents, TdmLookups& aLookups);

  // In ibtrDelete, committed here. A row other rows still name is refused
  // with the linked-records message and nothing is deleted.
  bool DeleteRecord(const std::string& aTableName, int aID);
  // In the caller's transaction; a failure (a referenced row included)
  // reaches the caller.
  bool DeleteRecord(TIB_Transaction& workTran, const std::string& aTableName, int aID);
  // workTran null: in ibtrDelete, started and committed here.
  bool DeleteTaur(TIB_Transaction* workTran, int aID);
  bool DeleteAnimal(TIB_Transaction* workTran, int aID);
  // The owner with its animals and their rows.
  bool DeleteProprietar(int aID);
  bool InactiveRecordByDate(int aID, const std::string& aTableName, const std::string& aFieldName);
  bool InactiveRecordByInteger(int aID, const std::string& aTableName, const std::string& aFieldName);
  bool ActivareRecordByDate(int aID, const std::string& aTableName, const std::string& aFieldName);
  bool ActivareRecordByInteger(int aID, const std::string& aTableName, const std::string& aFieldName);
  bool ActivareAnimal(int aID);
  // Breed by symbol, created when missing; its ID.
  int ImportRasa(TIB_Transaction& ibTran, const TRasaRecord& aRasa);
  // Bull and its animal row, created or updated; the bull's ID.
  int ImportUpdateTaur(TIB_Transaction& ibTran, const TTaurRecord& aTaur);

 private:
  TdmComponents& fC;
  TdmLookups& fLookups;
};

// The running program's deletes (those of dmMain).
TdmDeletes& DmDeletes();

}  // namespace bovaris
