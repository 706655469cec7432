/*
 * Checks and writes a changed operator password. The caller validates first and saves only after a
 * positive result, since saving does not look at the old password. Each call opens its own
 * transaction, and both raise an exception when the operator's row is missing.
 */
#include "desktop/shell/startup/operator_password.h"

#include "core/database/ib_obj_components.h"
#include "core/settings/md5.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/shell/startup/login_logic.h"

namespace bovaris {

namespace {

// The stored hash of the operator, or raises when the row is missing.
std::string StoredHash(TIB_Transaction& aTransaction, int aIDOperator) {
  // Runs in the caller's transaction, which must already be started.
  auto q = CreateQuery(aTransaction);
  q->SQL().SetText("SELECT PAROLA FROM OPERATORI_AUTORIZATI WHERE ID = :AID");
  q->ParamByName("AID").SetAsInteger(aIDOperator);
  q->Open();
  if (q->Eof()) throw ENorvaError(OperatorNotFoundText());
  return q->FieldByName("PAROLA").AsString();
}

}  // namespace

std::string OperatorNotFoundText() { return "Nu sa putut localiza Operatorul in baza de date!"; }

// The old password is tested first, so a wrong one is reported even if the new one is empty. With
// a correct old password, "abc" confirmed as "abd" gives the Confirm field, telling the caller
// which input to correct.
TPasswordCheck ValidateOperatorPasswordChange(TIB_Connection& aConnection, int aIDOperator,
                                              const std::string& aOld, const std::string& aNew,
                                              const std::string& aConfirm) {
  auto tr = CreateTransaction(aConnection);
  tr->StartTransaction();
  std::string stored;
  try {
    stored = StoredHash(*tr, aIDOperator);
    // Nothing was written, so the reading transaction is simply rolled back.
    tr->Rollback();
  } catch (...) {
    if (tr->InTransaction()) tr->Rollback();
    throw;
  }
  if (!ConstantTimeEquals(GetPasswordHash(aOld), stored))
    return {false, "Parola veche nu este corecta!", TPasswordField::Old};
  if (aNew.empty()) return {false, "Introduceti noua parola!", TPasswordField::New};
  if (aNew != aConfirm) return {false, "Parola nu se potriveste!", TPasswordField::Confirm};
  return {true, "", TPasswordField::None};
}

void SaveOperatorPassword(TIB_Connection& aConnection, int aIDOperator, const std::string& aNew) {
  auto tr = CreateTransaction(aConnection);
  tr->StartTransaction();
  try {
    // Called only for its exception: an UPDATE that matches no row is not an error, so a missing
    // operator would otherwise look like a successful save.
    StoredHash(*tr, aIDOperator);
    auto q = CreateQuery(*tr);
    q->SQL().SetText("UPDATE OPERATORI_AUTORIZATI SET PAROLA = :PAROLA WHERE ID = :AID");
    q->ParamByName("PAROLA").SetAsString(GetPasswordHash(aNew));
    q->ParamByName("AID").SetAsInteger(aIDOperator);
    q->ExecSQL();
    tr->Commit();
  } catch (...) {
    if (tr->InTransaction()) tr->Rollback();
    throw;
  }
}

}  // namespace bovaris
