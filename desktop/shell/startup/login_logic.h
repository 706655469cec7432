// The login decisions, without a window: operators by e-mail and password
// hash, the maker's service login from its coded file, and the first
// operator of a database that has none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

class TIB_Connection;

struct TLoginOperator {
  int id = 0;
  std::string email;
  std::string parola;  // stored password hash
  int idRole = 0;
  std::string fullName;  // NUME + " " + PRENUME
};

enum class TLoginOutcome {
  Ok,
  OperatorNotFound,     // "Eroare Tehnica!" + "Nu s-a putut localiza operatorul in lista!"
  WrongPassword,        // "Parola Incorecta!"
  VendorFileMissing,    // "Unable to locate password!"
  VendorFileExpired,    // the file's expiry date has passed (or cannot be read)
  VendorWrongPassword,  // "Wrong Vendor Password"
};

struct TLoginResult {
  TLoginOutcome outcome = TLoginOutcome::OperatorNotFound;
  std::string message;  // the text to show, in the window's language; empty on success
};

// The texts of the login window by language ("RO", "EN", "HU"); unknown keys
// or languages fall back to the Romanian text.
std::string LoginText(const std::string& aKey, const std::string& aLanguage);

// The coded values of the service-login file: line 1 the expiry date, line 2
// the password.
struct TVendorFileCoding {
  std::function<std::string(const std::string&)> decodeText;
  std::function<TDateTime(const std::string&)> decodeDate;  // 0 when not a valid date
};

// The active operators that have a global id, ordered by name and first name
// (the login list).
std::vector<TLoginOperator> LoadLoginOperators(TIB_Connection& aConnection);

// True for the user name of the service login ("Vendor" in any letter case).
bool IsVendorUserName(const std::string& aUserName);

// Operator login: the row whose EMAIL equals the user name exactly, then its
// password hash. On success the session holds the operator (IDUSER -1).
TLoginResult LoginOperator(const std::vector<TLoginOperator>& aOperators, const std::string& aUserName,
                           const std::string& aPassword, const std::string& aLanguage);

// Service login: "Vendor.kpe" in aFolder. An expired file is refused; the
// decoded password is compared in constant time and never kept. On success
// the session holds operator 1 "Default" with IsVendor set.
TLoginResult LoginVendor(const std::string& aFolder, const std::string& aPassword, TDateTime aNow,
                         const TVendorFileCoding& aCoding, const std::string& aLanguage);

// Equal texts, in a time that depends only on their lengths.
bool ConstantTimeEquals(const std::string& a, const std::string& b);

// A fresh farm database has no operator: nobody could log in. True when
// OPERATORI_AUTORIZATI has no active row.
bool NeedsFirstOperator(TIB_Connection& aConnection);

struct TFirstOperator {
  std::string nume;
  std::string prenume;
  std::string email;
  std::string codAutorizare;
  std::string password;
};

// Checks the values: the text of the first problem, empty when they can be saved.
std::string ValidateFirstOperator(const TFirstOperator& aOperator);
// Writes the operator with role 1, the table's generator and a new global id,
// in one transaction; refuses when an active operator exists meanwhile.
// Returns the new ID.
int CreateFirstOperator(TIB_Connection& aConnection, const TFirstOperator& aOperator);

}  // namespace bovaris
