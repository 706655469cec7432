// Changing the logged-in operator's own password: the checks of the dialog
// and the save of the new hash.
#pragma once

#include <string>

namespace bovaris {

class TIB_Connection;

enum class TPasswordField { None, Old, New, Confirm };

struct TPasswordCheck {
  bool ok = false;
  std::string message;  // the warning to show when !ok
  TPasswordField focus = TPasswordField::None;
};

// Raised when the operator row is missing: "Nu sa putut localiza Operatorul in baza de date!".
std::string OperatorNotFoundText();

// The old password against the stored hash, then the new one and its confirmation.
TPasswordCheck ValidateOperatorPasswordChange(TIB_Connection& aConnection, int aIDOperator,
                                              const std::string& aOld, const std::string& aNew,
                                              const std::string& aConfirm);
// Stores the hash of the new password in one transaction; the text itself is never stored.
void SaveOperatorPassword(TIB_Connection& aConnection, int aIDOperator, const std::string& aNew);

}  // namespace bovaris
