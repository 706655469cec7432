/*
 * Decides who may log in and records the result in the shared session, without showing anything
 * itself. An operator login searches the list LoadLoginOperators read earlier, so it needs no
 * database of its own, while the service login reads a coded file from a folder. Both hand back an
 * outcome with a ready text and write the session only after their checks have passed. For a
 * database without operators, NeedsFirstOperator reports the case and CreateFirstOperator
 * validates and inserts the first row in one transaction.
 */
#include "desktop/shell/startup/login_logic.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/database/ib_obj_components.h"
#include "core/settings/md5.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"

namespace bovaris {

namespace {

namespace fs = std::filesystem;

// One text in three languages; the initialisers below rely on the order ro, en, hu. An empty en or
// hu makes LoginText use ro, so ro must be filled.
struct Texts {
  const char* ro;
  const char* en;
  const char* hu;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const std::map<std::string, Texts>& LoginTexts() {
  static const std::map<std::string, Texts> texts = {
      {"caption", {"Autentificare Utilizator", "User Login", "Bejelentkezés"}},
      {"labelUserName", {"Nume Utilizator", "Username", "Felhasználónév"}},
      {"labelPASSWORD", {"Parola", "Password", "Jelszó"}},
      {"btnOk", {"Autentificare", "Login", "Felhasználónév"}},
      {"btnAbort", {"Anulare", "Cancel", "Megszünteti"}},
      {"wrongPassword", {"Parola Incorecta!", "Incorect Password!", "Helytelen jelszó!"}},
      {"notFound1", {"Eroare Tehnica!", "Technical error!", "Műszaki hiba!"}},
      {"notFound2",
       {"Nu s-a putut localiza operatorul in lista!", "Cannot locate user in the list!",
        "Nem található a felhasználó a listában!"}},
  };
  return texts;
}

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative values, which bytes of accented UTF-8 letters can be where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Cuts spaces, tabs and line ends at both ends: "  ab " gives b = 2 and e = 3, so two characters
// from position 2. Text of only such characters gives an empty string, which lets the callers test
// for blank input with empty().
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

// The language is matched in any letter case, so "en" works like "EN"; "RO", an empty or an
// unlisted language gets the Romanian text. A key that is not in the table gives an empty text.
std::string LoginText(const std::string& aKey, const std::string& aLanguage) {
  const auto it = LoginTexts().find(aKey);
  if (it == LoginTexts().end()) return {};
  const Texts& t = it->second;
  const std::string lang = Upper(aLanguage);
  if (lang == "EN" && *t.en) return t.en;
  if (lang == "HU" && *t.hu) return t.hu;
  return t.ro;
}

// Only rows with DATASTERGERE empty and IDGLOBAL filled are read, each copied into a plain struct,
// so the list outlives the query and its transaction. Later changes in the table, such as a new
// password, are not seen until it is loaded again.
std::vector<TLoginOperator> LoadLoginOperators(TIB_Connection& aConnection) {
  std::vector<TLoginOperator> result;
  auto tr = CreateTransaction(aConnection);
  auto q = CreateQuery(*tr);
  q->SQL().SetText(
      "SELECT ID, EMAIL, PAROLA, IDROLE, NUME, PRENUME FROM OPERATORI_AUTORIZATI "
      "WHERE DATASTERGERE IS NULL AND IDGLOBAL IS NOT NULL ORDER BY NUME, PRENUME");
  tr->StartTransaction();
  q->Open();
  for (; !q->Eof(); q->Next()) {
    TLoginOperator o;
    o.id = q->FieldByName("ID").AsInteger();
    o.email = q->FieldByName("EMAIL").AsString();
    o.parola = q->FieldByName("PAROLA").AsString();
    // A NULL role becomes 0.
    o.idRole = q->FieldByName("IDROLE").IsNull() ? 0 : q->FieldByName("IDROLE").AsInteger();
    o.fullName = q->FieldByName("NUME").AsString() + " " + q->FieldByName("PRENUME").AsString();
    result.push_back(std::move(o));
  }
  q->Close();
  tr->Commit();
  return result;
}

bool IsVendorUserName(const std::string& aUserName) { return Upper(aUserName) == "VENDOR"; }

// Goes through the longer text to its end with no early exit and collects every differing bit in
// diff. The shorter text is padded with zero bytes, so the sizes must count too: "a" against "a"
// plus a zero byte would otherwise come out equal.
bool ConstantTimeEquals(const std::string& a, const std::string& b) {
  const size_t n = std::max(a.size(), b.size());
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

// The e-mail match is case sensitive. The service name is refused here even if a row carries it as
// EMAIL, so that name can only pass through LoginVendor.
TLoginResult LoginOperator(const std::vector<TLoginOperator>& aOperators, const std::string& aUserName,
                           const std::string& aPassword, const std::string& aLanguage) {
  TLoginResult r;
  const auto it = std::find_if(aOperators.begin(), aOperators.end(),
                               [&](const TLoginOperator& o) { return o.email == aUserName; });
  if (IsVendorUserName(aUserName) || it == aOperators.end()) {
    r.outcome = TLoginOutcome::OperatorNotFound;
    r.message = LoginText("notFound1", aLanguage) + "\r\n" + LoginText("notFound2", aLanguage);
    return r;
  }
  if (!ConstantTimeEquals(it->parola, GetPasswordHash(aPassword))) {
    r.outcome = TLoginOutcome::WrongPassword;
    r.message = LoginText("wrongPassword", aLanguage);
    return r;
  }
  // Reached only after the hash matched, so a failed attempt leaves the session as it was.
  // isVendor is cleared explicitly, because an earlier service login may have set it.
  Session().Update([&](TSessionValues& v) {
    v.idUser = -1;
    v.idRole = it->idRole;
    v.idOperatorAuth = it->id;
    v.operatorAuth = it->fullName;
    v.isVendor = false;
  });
  r.outcome = TLoginOutcome::Ok;
  return r;
}

TLoginResult LoginVendor(const std::string& aFolder, const std::string& aPassword, TDateTime aNow,
                         const TVendorFileCoding& aCoding, const std::string& /*aLanguage*/) {
  TLoginResult r;
  const fs::path file = fs::path(aFolder) / "Vendor.kpe";
  std::ifstream in(file);
  if (!in) {
    r.outcome = TLoginOutcome::VendorFileMissing;
    r.message = "Unable to locate password!";
    return r;
  }
  std::string dateLine, passwordLine;
  std::getline(in, dateLine);
  std::getline(in, passwordLine);
  // Trim also drops the carriage return that getline can leave at the end of a line. A missing
  // decoder gives 0, which the next test treats as expired, just like an unreadable date.
  const TDateTime expiry = aCoding.decodeDate ? aCoding.decodeDate(Trim(dateLine)) : 0;
  // The limit itself is still accepted: aNow equal to expiry passes, anything later is refused.
  if (expiry <= 0 || aNow > expiry) {
    r.outcome = TLoginOutcome::VendorFileExpired;
    r.message = "Vendor password expired!";
    return r;
  }
  std::string decoded = aCoding.decodeText ? aCoding.decodeText(Trim(passwordLine)) : std::string();
  // The test for an empty decoded text comes first, so a missing decoder or one that returns
  // nothing refuses the login even when the typed password is empty too.
  const bool equal = !decoded.empty() && ConstantTimeEquals(decoded, aPassword);
  std::fill(decoded.begin(), decoded.end(), '\0');
  std::fill(passwordLine.begin(), passwordLine.end(), '\0');
  if (!equal) {
    r.outcome = TLoginOutcome::VendorWrongPassword;
    r.message = "Wrong Vendor Password";
    return r;
  }
  Session().Update([](TSessionValues& v) {
    v.idOperatorAuth = 1;
    v.operatorAuth = "Default";
    v.isVendor = true;
  });
  r.outcome = TLoginOutcome::Ok;
  return r;
}

// Counts every row with DATASTERGERE empty, whatever its IDGLOBAL, unlike the query of the login
// list.
bool NeedsFirstOperator(TIB_Connection& aConnection) {
  auto tr = CreateTransaction(aConnection);
  auto q = CreateQuery(*tr);
  q->SQL().SetText("SELECT COUNT(*) AS N FROM OPERATORI_AUTORIZATI WHERE DATASTERGERE IS NULL");
  tr->StartTransaction();
  q->Open();
  const int n = q->FieldByName("N").AsInteger();
  q->Close();
  tr->Commit();
  return n == 0;
}

// Stops at the first problem, in the order of the input fields. All values but the password are
// trimmed before the test, so a name of blanks counts as missing, while a password of blanks is
// accepted as typed.
std::string ValidateFirstOperator(const TFirstOperator& o) {
  if (Trim(o.nume).empty()) return "Completati numele!";
  if (Trim(o.prenume).empty()) return "Completati prenumele!";
  const std::string email = Trim(o.email);
  if (email.empty()) return "Completati adresa de e-mail!";
  if (email.find('@') == std::string::npos || IsVendorUserName(email))
    return "Adresa de e-mail nu este valida!";
  if (Trim(o.codAutorizare).empty()) return "Completati codul de autorizare!";
  if (o.password.empty()) return "Introduceti parola!";
  return {};
}

// Validates again, so the rules hold for callers that skipped the check in the window. Problems in
// the values are raised before a transaction is opened.
int CreateFirstOperator(TIB_Connection& aConnection, const TFirstOperator& o) {
  const std::string problem = ValidateFirstOperator(o);
  if (!problem.empty()) throw eNorvaBusinessException(problem);
  auto tr = CreateTransaction(aConnection);
  tr->StartTransaction();
  try {
    auto q = CreateQuery(*tr);
    // Counted again inside the writing transaction, because an operator may have been added since
    // NeedsFirstOperator was asked. The exception below passes through the catch block, which
    // rolls back.
    q->SQL().SetText("SELECT COUNT(*) AS N FROM OPERATORI_AUTORIZATI WHERE DATASTERGERE IS NULL");
    q->Open();
    const int existing = q->FieldByName("N").AsInteger();
    q->Close();
    if (existing > 0) throw eNorvaBusinessException("Exista deja un operator autorizat!");
    const int id = GetGeneratorValue(*tr, "OPERATORI_AUTORIZATI_GEN", 1);
    q->SQL().SetText(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, COD_AUTORIZARE, IDROLE, "
        "ISRETEA) "
        "VALUES (:ID, :NUME, :PRENUME, :EMAIL, :PAROLA, :COD, 1, 0)");
    q->ParamByName("ID").SetAsInteger(id);
    q->ParamByName("NUME").SetAsString(Trim(o.nume));
    q->ParamByName("PRENUME").SetAsString(Trim(o.prenume));
    q->ParamByName("EMAIL").SetAsString(Trim(o.email));
    // The password is hashed untrimmed, as LoginOperator hashes it; trimming only here would lock
    // out a user whose password starts or ends with a blank.
    q->ParamByName("PAROLA").SetAsString(GetPasswordHash(o.password));
    q->ParamByName("COD").SetAsString(Trim(o.codAutorizare));
    q->ExecSQL();
    tr->Commit();
    return id;
  } catch (...) {
    // The transaction may already be over when the exception arrives, so its state is asked before
    // the rollback; the caller then gets the original exception.
    if (tr->InTransaction()) tr->Rollback();
    throw;
  }
}

}  // namespace bovaris
