// Program users, roles, rights, authorised operators and the
// workstation identity.
#include "desktop/herd_data/lookups/dm_operators.h"
#include "core/database/ib_obj_components.h"
#include "core/settings/core_info.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

namespace {

// Put before the server's own text when SetUserStatus reports a failed update. The message box
// then shows a readable line first and the technical cause below it.
const char* const kServerErrorPrefix = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";
// The TYPEOF value that marks a role row in USERS_OPTIONS. SetOperatorRole writes and deletes
// under it and GetIDRole filters by it, so the two agree only as long as they share this constant.
constexpr int kUserOptionRole = 20;

// The message service may be absent. The text is then dropped without a trace, and the caller goes
// on as if it had been shown.
void ShowError(const std::string& aText) {
  if (IMessageBoxes* m = ShellServices().messages) m->ShowErrorMessage(aText);
}

void ShowWarning(const std::string& aText) {
  if (IMessageBoxes* m = ShellServices().messages) m->ShowWarningMessage(aText);
}

// Writes to the log without opening a message box. It serves the paths where the caller learns of
// the failure from a fallback value or from the rethrown exception.
void ErrorLog(const std::string& aText) {
  if (IMessageBoxes* m = ShellServices().messages) m->WriteErrorLogFile(aText);
}

// True when the column exists and holds 1.
bool FlagOf(TIB_Query& aQuery, const char* aField) {
  // A missing column gives null here, and the short circuit then skips the reads, so a missing
  // column, NULL and any value other than 1 all give false.
  TIB_Column* c = aQuery.FindField(aField);
  return c && !c->IsNull() && c->AsInteger() == 1;
}

}  // namespace

// Only the reference is kept, so the components object must outlive this one.
TdmOperators::TdmOperators(TdmComponents& aComponents) : fC(aComponents) {}

// The option rows go first and the user row second, inside one transaction, so a failure in the
// second statement also brings the options back. An ID below 1 does nothing.
void TdmOperators::DeleteUser(int ID) {
  if (ID <= 0) return;
  TIB_Transaction& tr = fC.ibtrDelete();
  // An open transaction belongs to other work. The Commit below would make that work permanent
  // too, so the method warns and leaves everything untouched.
  if (tr.InTransaction()) {
    ShowWarning("Tranzaction already started!!!");
    return;
  }
  try {
    tr.StartTransaction();
    AttachQuery(fC.qWork(), tr);
    fC.qWork().SQL().SetText("DELETE FROM USERS_OPTIONS WHERE IDUSER = :IDUSER");
    fC.qWork().ParamByName("IDUSER").SetAsInteger(ID);
    fC.qWork().ExecSQL();
    fC.qWork().SQL().SetText("DELETE FROM USERS WHERE ID = :ID");
    fC.qWork().ParamByName("ID").SetAsInteger(ID);
    fC.qWork().ExecSQL();
    tr.Commit();
  } catch (const std::exception& e) {
    if (tr.InTransaction()) {
      ShowError(e.what());
      tr.Rollback();
    }
  }
}

namespace {

// Shared body of InactiveUser (status 0) and ActivareUser (status 1). It returns true only after
// the commit, and false once the error has been shown. An ID that matches no row still gives true,
// because the update simply changes nothing.
bool SetUserStatus(TIB_Transaction& aTransaction, int aID, int aStatus) {
  auto q = CreateQuery(aTransaction);
  try {
    q->SQL().SetText(aStatus == 0 ? "UPDATE USERS SET STATUS = 0 WHERE ID = :ID"
                                  : "UPDATE USERS SET STATUS = 1 WHERE ID = :ID");
    q->ParamByName("ID").SetAsInteger(aID);
    // CommitRetaining leaves the transaction active, so the next call usually finds it open and
    // must not start it again.
    if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
    q->ExecSQL();
    aTransaction.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    // The rollback has its own try so that a second failure cannot hide the first one, whose text
    // is shown below.
    try {
      RollbackRetainingIfActive(aTransaction);
    } catch (...) {
    }
    ShowError(std::string(kServerErrorPrefix) + e.what());
    return false;
  }
}

}  // namespace

bool TdmOperators::InactiveUser(int aID) { return SetUserStatus(fC.ibtrUpdate(), aID, 0); }

bool TdmOperators::ActivareUser(int aID) { return SetUserStatus(fC.ibtrUpdate(), aID, 1); }

// NeedCommit decides who owns the transaction. With true, this method starts it if needed, commits
// and rolls back; with false, the caller must do all three. A failure is logged and rethrown, so
// true is the only value ever returned.
bool TdmOperators::SetOperatorRole(TIB_Connection& Database, TIB_Transaction& Tran, int aIDRole, int aIDUser,
                                   bool NeedCommit) {
  (void)Database;  // the query works on the module's connection, as the transaction does
  auto q = std::make_unique<TIB_Query>();
  q->SetIB_Connection(&fC.dbSource());
  q->SetIB_Transaction(&Tran);
  try {
    if (NeedCommit && !Tran.InTransaction()) Tran.StartTransaction();
    // Role 0 or a negative one takes the delete branch. Only the procedure call has an IDROLE
    // parameter, so that one is set inside its branch, while IDUSER and TYPEOF occur in both
    // statements and are set once below.
    if (aIDRole < 1) {
      q->SQL().SetText("DELETE FROM USERS_OPTIONS WHERE IDUSER = :IDUSER AND TYPEOF = :TYPEOF");
    } else {
      q->SQL().SetText(
          "EXECUTE PROCEDURE INSERTUPDATE_USERS_OPTIONS(:IDUSER, :TYPEOF, NULL, NULL, NULL, NULL, NULL, "
          "NULL, "
          ":IDROLE, NULL, NULL)");
      q->ParamByName("IDROLE").SetAsInteger(aIDRole);
    }
    q->ParamByName("IDUSER").SetAsInteger(aIDUser);
    q->ParamByName("TYPEOF").SetAsInteger(kUserOptionRole);
    q->ExecSQL();
    if (NeedCommit) Tran.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    ErrorLog(e.what());
    if (NeedCommit) {
      // Swallowing a rollback error here keeps the original exception as the one that the final
      // throw passes on.
      try {
        RollbackRetainingIfActive(Tran);
      } catch (...) {
      }
    }
    throw;
  }
}

int TdmOperators::GetIDRole(int aIDUser) {
  try {
    auto q = CreateQuery(fC.ibtrRead());
    q->SQL().SetText("SELECT * FROM USERS_OPTIONS WHERE IDUSER = :IDUSER AND TYPEOF = :TYPEOF");
    q->ParamByName("IDUSER").SetAsInteger(aIDUser);
    q->ParamByName("TYPEOF").SetAsInteger(kUserOptionRole);
    q->Open();
    // The role key sits in VALUE_INTEGER_1 of the first matching row. The result -1 also covers a
    // failed query, which is only logged, so callers cannot tell it from a user without a role.
    const int role = q->Eof() ? -1 : q->FieldByName("VALUE_INTEGER_1").AsInteger();
    q->Close();
    return role;
  } catch (const std::exception& e) {
    ErrorLog(e.what());
    return -1;
  }
}

void TdmOperators::OpenRefreshUserRights(int aIDRole, const std::string& ItemName) {
  TIB_Query& q = fC.qGetUserRights();
  // Closing first makes Open run the query again with the new parameters. It stays open afterwards
  // for whoever reads the rights.
  q.Close();
  q.ParamByName("aIDROLE").SetAsInteger(aIDRole);
  q.ParamByName("ITEMNAME").SetAsString(ItemName);
  q.Open();
}

int TdmOperators::GetProjectPageIDByName(const std::string& ItemName) {
  if (ItemName.empty()) return -1;
  TIB_Query& q = fC.qGetProjectPageID();
  try {
    AttachQuery(q, fC.ibtrRead());
    q.SQL().SetText("SELECT ID FROM PROJECTPAGES WHERE ITEMNAME = :ITEMNAME");
    q.ParamByName("ITEMNAME").SetAsString(ItemName);
    q.Open();
    const int id = q.Eof() ? -1 : q.FieldByName("ID").AsInteger();
    q.Close();
    return id;
  } catch (const std::exception& e) {
    // The query is a shared component, so it is closed on the error path too and the next call can
    // replace its SQL text.
    q.Close();
    ShowError(e.what());
    return -1;
  }
}

void TdmOperators::FillUserCombo(IItemsControl& aControl) {
  TIB_Query& q = fC.qFillOperatori();
  // Reopening picks up operators changed since the last fill. The items follow the row order of
  // the query.
  q.Close();
  q.Open();
  aControl.ClearItems();
  for (; !q.Eof(); q.Next()) aControl.AddItem(q.FieldByName("EMAIL").AsString());
  // The loop ends past the last row, so the cursor goes back to the first one for later readers of
  // the still open query.
  q.First();
}

// Starts from a default record and fills it only when a row is found. A query that cannot be
// opened is logged and also leaves ID at 0.
TOperatorAutorizatRecord TdmOperators::GetOperatorAutorizat(const std::string& aCod) {
  TOperatorAutorizatRecord r;
  r.CodAutorizare.clear();
  try {
    auto q = CreateQuery(fC.ibtrRead());
    q->SQL().SetText("SELECT * FROM OPERATORI_AUTORIZATI WHERE UPPER(COD_AUTORIZARE) = UPPER(:COD)");
    q->ParamByName("COD").SetAsString(aCod);
    q->Open();
    if (!q->Eof()) {
      r.ID = q->FieldByName("ID").AsInteger();
      r.Nume = q->FieldByName("NUME").AsString();
      r.CodAutorizare = q->FieldByName("COD_AUTORIZARE").AsString();
      r.OtherInfo = q->FieldByName("OTHER_INFO").AsString();
      // A NULL deletion date becomes 0, the value that the record uses for no date.
      r.DataStergere =
          q->FieldByName("DATASTERGERE").IsNull() ? 0 : q->FieldByName("DATASTERGERE").AsDateTime();
      // The rights columns exist only in older structures; without them
      // every right reads as not granted.
      r.IsDetaliiAnimale = FlagOf(*q, "ISANIMALE");
      r.IsCalduri = FlagOf(*q, "ISCALDURI");
      r.IsMonte = FlagOf(*q, "ISMONTA");
      r.IsAvort = FlagOf(*q, "ISAVORT");
      r.IsFatare = FlagOf(*q, "ISFATARE");
      r.IsIntarcare = FlagOf(*q, "ISINTARCARE");
      r.IsLactatie = FlagOf(*q, "ISLACTATIE");
      r.IsCantarire = FlagOf(*q, "ISGREUTATE");
    }
    q->Close();
  } catch (const std::exception& e) {
    ErrorLog(e.what());
  }
  return r;
}

// Has no handler of its own, so unlike GetIDRole a failing query reaches the caller as an
// exception.
int TdmOperators::GetOperatoriActiviCount() {
  TIB_Query& q = fC.qOperatoriActivi();
  q.Close();
  q.Open();
  const int count = q.FieldByName("RECCOUNT").AsInteger();
  q.Close();
  return count;
}

namespace {

// The pointer selects the query: null looks at all rows of TYPEOF 1, a code looks at that
// operator's rows of TYPEOF 2. Sorting downwards and taking one row gives the maximum, so numbers
// 3, 7 and 5 give 7. No rows and a logged failure both give 0.
int MaxRaportare(TIB_Transaction& aTransaction, const std::string* aCodOperator) {
  try {
    auto q = CreateQuery(aTransaction);
    if (aCodOperator) {
      q->SQL().SetText(
          "SELECT FIRST 1 ID, NRRAPORTARE FROM RAPORTARI WHERE CODOPERATOR = :CODOPERATOR AND TYPEOF = "
          ":TYPEOF "
          "ORDER BY NRRAPORTARE DESC");
      q->ParamByName("CODOPERATOR").SetAsString(*aCodOperator);
      q->ParamByName("TYPEOF").SetAsInteger(2);
    } else {
      q->SQL().SetText(
          "SELECT FIRST 1 ID, NRRAPORTARE FROM RAPORTARI WHERE TYPEOF = :TYPEOF ORDER BY NRRAPORTARE DESC");
      q->ParamByName("TYPEOF").SetAsInteger(1);
    }
    q->Open();
    const int value = q->Eof() ? 0 : q->FieldByName("NRRAPORTARE").AsInteger();
    q->Close();
    return value;
  } catch (const std::exception& e) {
    ErrorLog(e.what());
    return 0;
  }
}

}  // namespace

int TdmOperators::GetMaxRaportare() { return MaxRaportare(fC.ibtrRead(), nullptr); }

int TdmOperators::GetMaxRaportareByOperator(const std::string& aCod) {
  return MaxRaportare(fC.ibtrRead(), &aCod);
}

TTerminalInfo TdmOperators::LoadTerminalInfo() {
  const TNorvaCoreInfo& core = TNorvaCoreInfo::GetInstance();
  // Nothing is cached here; the INI path and the instance number are taken from the core settings
  // on each call.
  return ReadTerminalInfo(core.APPLICATION_INI(), core.IDINSTANCE());
}

}  // namespace bovaris
