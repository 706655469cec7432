/*
 * Tells whether another authorized operator already holds a given authorization code.
 */
#include "core/database/uni_dac_components.h"
#include "core/database/validation.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/registers/operators/operatori.h"

namespace bovaris {

bool ExistsCodAutorizare(const std::string& aCod, int aOwnID) {
  TValidation& validation = TValidationSingleton::GetInstance();
  // The validation object is shared, so old conditions are cleared first and these afterwards.
  validation.ClearListOnly();
  validation.AddValidationItem("COD_AUTORIZARE", ftString, TVariant(aCod));
  // Leaves out the operator's own row, which would match itself.
  validation.AddExclusionItem("ID", ftInteger, TVariant(aOwnID));
  int duplicate = 0;
  const bool exists = validation.ExistDuplicateRecord(UniReadTransaction, "OPERATORI_AUTORIZATI", duplicate);
  validation.ClearListOnly();
  return exists;
}

}  // namespace bovaris
