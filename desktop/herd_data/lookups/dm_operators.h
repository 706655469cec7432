// Program users, roles, rights, authorised operators and the workstation
// identity (the operators-and-session area of the data module).
#pragma once

#include <string>

#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/module/items_control.h"
#include "desktop/herd_data/module/terminal_info.h"

namespace bovaris {

class TIB_Connection;
class TIB_Transaction;
class TdmComponents;

class TdmOperators {
 public:
  explicit TdmOperators(TdmComponents& aComponents);

  void DeleteUser(int ID);
  bool InactiveUser(int aID);
  bool ActivareUser(int aID);
  // Role < 1 removes the user's role row; otherwise creates or updates it.
  bool SetOperatorRole(TIB_Connection& Database, TIB_Transaction& Tran, int aIDRole, int aIDUser,
                       bool NeedCommit);
  // -1 when the user has no role.
  int GetIDRole(int aIDUser);
  void OpenRefreshUserRights(int aIDRole, const std::string& ItemName);
  // -1 when the name is empty or unknown.
  int GetProjectPageIDByName(const std::string& ItemName);
  // The EMAIL of every active operator that has an IDGLOBAL.
  void FillUserCombo(IItemsControl& aControl);
  // By authorisation code, case-insensitive; ID 0 when unknown.
  TOperatorAutorizatRecord GetOperatorAutorizat(const std::string& aCod);
  int GetOperatoriActiviCount();
  int GetMaxRaportare();
  int GetMaxRaportareByOperator(const std::string& aCod);
  // The workstation identity from the application INI (section "INSTANCES").
  TTerminalInfo LoadTerminalInfo();

 private:
  TdmComponents& fC;
};

// The running program's operators area (that of dmMain).
TdmOperators& DmOperators();

}  // namespace bovaris
