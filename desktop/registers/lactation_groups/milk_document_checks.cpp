/*
 * Answers whether a milk document of one kind already exists on a given day, using the shared
 * duplicate-record validation.
 */
#include "desktop/registers/lactation_groups/milk_document_checks.h"

#include <cmath>

#include "core/database/ib_obj_components.h"
#include "core/database/validation.h"

namespace bovaris {

bool ExistDocumentLapte(TIB_Transaction& aTransaction, int aTypeOf, TDateTime aDate, int aExcludeID) {
  TValidation validation;
  validation.AddValidationItem("TYPEOF", ftInteger, TVariant(aTypeOf));
  // The time of day is cut off, so 45000.75 is looked up as 45000.
  validation.AddValidationItem("EVENT_DATE", ftDate, TVariant(std::floor(aDate)));
  if (aExcludeID > 0) validation.AddExclusionItem("ID", ftInteger, TVariant(aExcludeID));
  int found = 0;
  return validation.ExistDuplicateRecord(&aTransaction, "DOCUMENTE_LAPTE", found);
}

}  // namespace bovaris
