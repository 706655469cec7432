/*
 * Answers whether LOTURI_HAREM already holds a row with a given name or bull, both checks going
 * through one helper in the caller's transaction.
 */
#include "desktop/registers/lactation_groups/lot_harem_checks.h"

#include "core/database/ib_obj_components.h"
#include "core/database/validation.h"

namespace bovaris {

namespace {

bool ExistLotHarem(TIB_Transaction& aTransaction, const std::string& aField, TFieldType aType,
                   const TVariant& aValue, int aExcludeID) {
  TValidation validation;
  validation.AddValidationItem(aField, aType, aValue);
  // With an ID of 0 or less no row is left out; a stored group passes its own ID so that it isn't
  // its own duplicate.
  if (aExcludeID > 0) validation.AddExclusionItem("ID", ftInteger, TVariant(aExcludeID));
  int found = 0;
  return validation.ExistDuplicateRecord(&aTransaction, "LOTURI_HAREM", found);
}

}  // namespace

bool ExistLotHaremNume(TIB_Transaction& aTransaction, const std::string& aNume, int aExcludeID) {
  return ExistLotHarem(aTransaction, "NUME", ftString, TVariant(aNume), aExcludeID);
}

bool ExistLotHaremTaur(TIB_Transaction& aTransaction, int aIDTaur, int aExcludeID) {
  return ExistLotHarem(aTransaction, "IDTAUR", ftInteger, TVariant(aIDTaur), aExcludeID);
}

}  // namespace bovaris
