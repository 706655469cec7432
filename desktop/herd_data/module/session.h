// The session of the running program: who is logged in, for which owner and
// instance. Data code reads it without any window; the shell writes it at
// login and when the owner changes. Safe to read from any thread.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>

namespace bovaris {

struct TSessionValues {
  int idOperatorAuth = 0;  // logged-in authorised operator (0: nobody yet)
  int idRole = 0;
  int idUser = 0;
  bool isVendor = false;
  int idProprietar = -1;  // current owner, -1 for all
  std::string proprietar;
  std::string operatorAuth;  // display name of the operator
  int idInstance = 1;
  std::string instance = "Instalare1";
  int dbVersion = 0;
  std::array<std::string, 3> categorie;  // captions of the three classification levels
};

class TSession {
 public:
  // A copy of every value, taken under the lock.
  TSessionValues Values() const;
  // Changes values under the lock.
  void Update(const std::function<void(TSessionValues&)>& aChange);
  void Reset();

  int IDOperatorAUTH() const { return Values().idOperatorAuth; }
  int IDRole() const { return Values().idRole; }
  int IDUSER() const { return Values().idUser; }
  bool IsVendor() const { return Values().isVendor; }
  int IDProprietar() const { return Values().idProprietar; }
  std::string Proprietar() const { return Values().proprietar; }
  std::string OperatorAuth() const { return Values().operatorAuth; }
  int DBVersion() const { return Values().dbVersion; }

 private:
  mutable std::mutex fMutex;
  TSessionValues fValues;
};

// The process's session.
TSession& Session();

}  // namespace bovaris
