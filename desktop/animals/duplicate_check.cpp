/*
 * Both checks describe the wanted row to a TValidation as conditions that must match plus one
 * excluded ID, then let it search the table in the caller's read transaction. The caller gets the
 * answer as the return value and the other row's ID through aOtherID.
 */
#include "desktop/animals/duplicate_check.h"

#include "core/database/validation.h"

namespace bovaris {

bool ExistsOtherWithValue(TNorvaBaseClass* aReadTransaction, const std::string& aTable, const std::string& aField,
                          const std::string& aValue, int aExcludeID, int& aOtherID) {
  TValidation validation;
  validation.AddValidationItem(aField, ftString, TVariant(aValue));
  // Leaves out the row being edited, which would otherwise be reported as a duplicate of itself.
  validation.AddExclusionItem("ID", ftInteger, TVariant(aExcludeID));
  return validation.ExistDuplicateRecord(aReadTransaction, aTable, aOtherID);
}

bool ExistsOtherOnDay(TNorvaBaseClass* aReadTransaction, const std::string& aTable, const std::string& aKeyField,
                      int aKey, const std::string& aDateField, double aDate, int aExcludeID, int& aOtherID) {
  TValidation validation;
  validation.AddValidationItem(aKeyField, ftInteger, TVariant(aKey));
  // Passed as ftDate, unlike the key beside it, because the comparison is meant by day.
  validation.AddValidationItem(aDateField, ftDate, TVariant(aDate));
  validation.AddExclusionItem("ID", ftInteger, TVariant(aExcludeID));
  return validation.ExistDuplicateRecord(aReadTransaction, aTable, aOtherID);
}

}  // namespace bovaris
