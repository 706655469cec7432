/*
 * Checks two areas of the herd data module: the operator and user routines, run against a test
 * database, and the workstation identity read from an ini file. The database tests insert rows
 * with Exec, call the module, then compare its results with QueryInt counts and with the messages
 * caught by the shell double. Failures matter as much as results, since some routines show a
 * message, some only log and some throw. The identity tests work on a temporary ini, except the
 * last, which changes process-wide settings and has to put them back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/text/ini_file.h"
#include "core/text/secret_store.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

// Starts each test with no operators, users or options, so fixed IDs such as 11 and exact row
// counts can be used without clashes.
class DmMainOperators : public HerdDataFixture {
 protected:
  void SetUp() override {
    HerdDataFixture::SetUp();
    Exec("DELETE FROM OPERATORI_AUTORIZATI");
    Exec("DELETE FROM USERS_OPTIONS");
    Exec("DELETE FROM USERS");
  }

  // Builds the row from its arguments: ID 5 with code AB12 gets OTHER_INFO 'info AB12' and
  // IDGLOBAL 'G5'. The texts go into the SQL unescaped, so they must not contain an apostrophe. A
  // removed operator keeps its row and only gets a DATASTERGERE time.
  void AddOperator(int aID, const std::string& aNume, const std::string& aPrenume, const std::string& aCod,
                   const std::string& aEmail, bool aRemoved = false) {
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, COD_AUTORIZARE, EMAIL, PAROLA, OTHER_INFO, "
        "DATASTERGERE, IDGLOBAL) VALUES (" +
        std::to_string(aID) + ", '" + aNume + "', '" + aPrenume + "', '" + aCod + "', '" + aEmail +
        "', 'X', 'info " + aCod + "', " + (aRemoved ? "CURRENT_TIMESTAMP" : "NULL") + ", 'G" +
        std::to_string(aID) + "')");
  }

  // Firebird stores unquoted names in upper case, so aName has to be given in upper case to match.
  bool ProcedureExists(const std::string& aName) {
    return QueryInt("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '" + aName + "'") > 0;
  }
};

TEST_F(DmMainOperators, GetOperatorAutorizatByCodeInAnyCase) {
  AddOperator(5, "Popescu", "Ion", "AB12", "ion@farm.ro");

  // The row holds "AB12"; asking for "ab12" must find it and return the code as stored.
  const TOperatorAutorizatRecord found = module->GetOperatorAutorizat("ab12");
  EXPECT_EQ(found.ID, 5);
  EXPECT_EQ(found.Nume, "Popescu");
  EXPECT_EQ(found.CodAutorizare, "AB12");
  EXPECT_EQ(found.OtherInfo, "info AB12");
  // A NULL DATASTERGERE arrives as 0, which therefore means "not removed".
  EXPECT_EQ(found.DataStergere, 0);
  // The structure in use keeps no rights on the operator row.
  EXPECT_FALSE(found.IsDetaliiAnimale || found.IsCalduri || found.IsMonte || found.IsAvort ||
               found.IsFatare || found.IsIntarcare || found.IsLactatie || found.IsCantarire);

  // A code that matches nobody gives a blank record with ID 0. It is an ordinary answer, so
  // nothing is thrown and nothing is logged.
  const TOperatorAutorizatRecord unknown = module->GetOperatorAutorizat("ZZ99");
  EXPECT_EQ(unknown.ID, 0);
  EXPECT_TRUE(unknown.Nume.empty());
  EXPECT_TRUE(unknown.CodAutorizare.empty());
  EXPECT_EQ(unknown.DataStergere, 0);
  EXPECT_FALSE(unknown.IsDetaliiAnimale || unknown.IsCantarire);
  EXPECT_TRUE(shell->messages.Of(TMessageKind::ErrorLog).empty());
}

TEST_F(DmMainOperators, ActiveOperatorsForTheLoginAndTheCount) {
  // IDs, e-mails and names each sort differently here. Only surname then first name gives Albu
  // Maria, Albu Radu, Zamfir Ana, so the expected e-mails prove that order.
  AddOperator(1, "Zamfir", "Ana", "C1", "ana@farm.ro");
  AddOperator(2, "Albu", "Radu", "C2", "radu@farm.ro");
  AddOperator(3, "Albu", "Maria", "C3", "maria@farm.ro");
  // Barbu would stand between Albu and Zamfir if removed operators were not left out.
  AddOperator(4, "Barbu", "Dan", "C4", "dan@farm.ro", /*aRemoved=*/true);

  TItemsList combo;
  // Must be gone afterwards: filling replaces the items instead of adding to them.
  combo.AddItem("stale");
  module->FillUserCombo(combo);
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{"maria@farm.ro", "radu@farm.ro", "ana@farm.ro"}));
  EXPECT_EQ(module->GetOperatoriActiviCount(), 3);
}

TEST_F(DmMainOperators, CalculatedNamesOfTheOperatorQueries) {
  AddOperator(1, "Albu", "Radu", "C2", "radu@farm.ro");

  TIB_Query& list = module->qGetOperatoriAutorizati();
  // The query belongs to the module and may already be open; closing it first makes Open read the
  // row just inserted.
  list.Close();
  list.Open();
  EXPECT_EQ(list.FieldByName("FULLOPERATOR").AsString(), "Albu (C2)");
  list.Close();

  TIB_Query& byEmail = module->qFillCodReteaOptiuni();
  byEmail.Close();
  // Set while the query is closed so that Open uses it. The upper-case address must still match
  // the stored lower-case one.
  byEmail.ParamByName("AEMAIL").SetAsString("RADU@FARM.RO");
  byEmail.Open();
  ASSERT_FALSE(byEmail.Eof());
  EXPECT_EQ(byEmail.FieldByName("FULLNAME").AsString(), "Albu Radu");
  byEmail.Close();
}

TEST_F(DmMainOperators, UsersAreActivatedDeactivatedAndDeleted) {
  Exec("INSERT INTO USERS (ID, STATUS) VALUES (11, 1)");
  Exec("INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_STRING_1) VALUES (1, 11, 5, 'ana')");
  Exec("INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_INTEGER_1) VALUES (2, 11, 20, 3)");
  // User 12 has no USERS row; this option is here only to show that deleting user 11 leaves other
  // users' options alone.
  Exec("INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_INTEGER_1) VALUES (3, 12, 20, 2)");

  EXPECT_TRUE(module->InactiveUser(11));
  EXPECT_EQ(QueryInt("SELECT STATUS FROM USERS WHERE ID = 11"), 0);
  EXPECT_TRUE(module->ActivareUser(11));
  EXPECT_EQ(QueryInt("SELECT STATUS FROM USERS WHERE ID = 11"), 1);

  // The role is the VALUE_INTEGER_1 of the option with TYPEOF 20, here 3. A user without such a
  // row gives -1.
  EXPECT_EQ(module->GetIDRole(11), 3);
  EXPECT_EQ(module->GetIDRole(99), -1);

  // ID 0 deletes nothing, so all three options remain.
  module->DeleteUser(0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM USERS_OPTIONS"), 3);

  // Takes the user together with both of his options, whatever their TYPEOF.
  module->DeleteUser(11);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM USERS WHERE ID = 11"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM USERS_OPTIONS WHERE IDUSER = 11"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM USERS_OPTIONS WHERE IDUSER = 12"), 1);
  // The transaction has to be finished here, because DeleteUser refuses to work while it is
  // active.
  EXPECT_FALSE(module->ibtrDelete().InTransaction());
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

TEST_F(DmMainOperators, RefusedStatusChangeShowsTheServerMessageAndGivesFalse) {
  Exec("INSERT INTO USERS (ID, STATUS) VALUES (11, 1)");
  Exec("CREATE EXCEPTION E_STATUS_TEST 'status refused'");
  // Makes the server reject every update of USERS, so both status changes fail in the same way.
  Exec("CREATE TRIGGER USERS_STATUS_TEST FOR USERS BEFORE UPDATE AS BEGIN EXCEPTION E_STATUS_TEST; END");
  const struct {
    const char* name;
    bool (TdmOperators::*change)(int);
  } cases[] = {{"InactiveUser", &TdmOperators::InactiveUser}, {"ActivareUser", &TdmOperators::ActivareUser}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second pass would also count the error of the first.
    shell->messages.Clear();
    EXPECT_FALSE((module->Operators().*c.change)(11));
    const auto errors = shell->messages.Of(TMessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    const std::string prefix = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";
    // rfind from position 0 can match only at the start, so this tests that the message begins
    // with the prefix. The server's own text is then searched for after it.
    EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("status refused", prefix.size()), std::string::npos) << errors[0];
  }
  // The trigger uses the exception, so it has to be dropped first.
  Exec("DROP TRIGGER USERS_STATUS_TEST");
  Exec("DROP EXCEPTION E_STATUS_TEST");
  EXPECT_EQ(QueryInt("SELECT STATUS FROM USERS WHERE ID = 11"), 1);
  // The update transaction is usable again after the refusal.
  EXPECT_TRUE(module->InactiveUser(11));
  EXPECT_EQ(QueryInt("SELECT STATUS FROM USERS WHERE ID = 11"), 0);
}

TEST_F(DmMainOperators, DeleteUserRefusesWhileTheDeleteTransactionIsBusy) {
  Exec("INSERT INTO USERS (ID, STATUS) VALUES (11, 1)");
  // Held open by the test to make the delete transaction busy; DeleteUser then only warns and
  // returns.
  module->ibtrDelete().StartTransaction();
  module->DeleteUser(11);
  EXPECT_EQ(shell->messages.Of(TMessageKind::Warning),
            std::vector<std::string>{"Tranzaction already started!!!"});
  module->ibtrDelete().Rollback();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM USERS WHERE ID = 11"), 1);
}

TEST_F(DmMainOperators, SetOperatorRoleRemovesAndSetsTheRoleRow) {
  Exec("INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_INTEGER_1) VALUES (1, 11, 20, 2)");
  auto tr = CreateTransaction(module->dbSource());

  // Role 0 means "no role": the row is deleted and GetIDRole falls back to -1.
  EXPECT_TRUE(module->SetOperatorRole(module->dbSource(), *tr, 0, 11, true));
  EXPECT_EQ(module->GetIDRole(11), -1);

  // Setting a role needs this stored procedure, while removing one does not, so only the rest of
  // the test is skipped.
  if (!ProcedureExists("INSERTUPDATE_USERS_OPTIONS"))
    GTEST_SKIP() << "INSERTUPDATE_USERS_OPTIONS is not in the database";
  EXPECT_TRUE(module->SetOperatorRole(module->dbSource(), *tr, 3, 11, true));
  EXPECT_EQ(module->GetIDRole(11), 3);
  // A second role replaces the first in the same row, which the count of 1 below confirms.
  EXPECT_TRUE(module->SetOperatorRole(module->dbSource(), *tr, 4, 11, true));
  EXPECT_EQ(module->GetIDRole(11), 4);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM USERS_OPTIONS WHERE IDUSER = 11 AND TYPEOF = 20"), 1);
}

TEST_F(DmMainOperators, SetOperatorRoleRaisesAndLogsWhenTheStatementFails) {
  auto tr = CreateTransaction(module->dbSource());
  Exec("CREATE EXCEPTION E_ROLE_TEST 'role refused'");
  Exec(
      "CREATE TRIGGER USERS_OPTIONS_ROLE_TEST FOR USERS_OPTIONS BEFORE DELETE AS BEGIN EXCEPTION "
      "E_ROLE_TEST; END");
  Exec("INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_INTEGER_1) VALUES (1, 11, 20, 2)");

  // Role 0 leads to the DELETE that the trigger rejects. The error reaches the caller and is
  // logged once, but no box is shown.
  EXPECT_THROW(module->SetOperatorRole(module->dbSource(), *tr, 0, 11, true), std::exception);
  const auto logged = shell->messages.Of(TMessageKind::ErrorLog);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("role refused"), std::string::npos);
  EXPECT_TRUE(shell->messages.Boxes().empty());

  // Ends the transaction before the DDL, since one still open on USERS_OPTIONS could block the
  // change to its trigger.
  tr.reset();
  Exec("DROP TRIGGER USERS_OPTIONS_ROLE_TEST");
  Exec("DROP EXCEPTION E_ROLE_TEST");
  // The refused delete left the old role 2 in place.
  EXPECT_EQ(module->GetIDRole(11), 2);
}

TEST_F(DmMainOperators, RightsAndSubmissionNumbersEndInTheirFailureResults) {
  // PROJECTPAGES and RAPORTARI are not part of the structure in use.
  EXPECT_EQ(module->GetProjectPageIDByName(""), -1);
  EXPECT_TRUE(shell->messages.Boxes().empty());
  // Only a non-empty name reports the missing table: the result is -1 as before, but now with one
  // error message.
  EXPECT_EQ(module->GetProjectPageIDByName("actAnimale"), -1);
  EXPECT_EQ(shell->messages.Of(TMessageKind::Error).size(), 1u);

  shell->messages.Clear();
  // These two answer 0 and write one log entry each, without disturbing the user.
  EXPECT_EQ(module->GetMaxRaportare(), 0);
  EXPECT_EQ(module->GetMaxRaportareByOperator("AB12"), 0);
  EXPECT_EQ(shell->messages.Of(TMessageKind::ErrorLog).size(), 2u);
  EXPECT_TRUE(shell->messages.Boxes().empty());

  // Here the failure is passed on as an exception, so the caller has to handle it.
  EXPECT_THROW(module->OpenRefreshUserRights(1, "actAnimale"), std::exception);
}

// ---- Workstation identity ------------------------------------------------------

class TerminalInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { HerdTestRoot(); }
  TempDir dir{"herd_ini"};
  // Built from dir, so it must stay declared after it.
  std::string ini = dir.File("Bovaris8.ini");
};

TEST_F(TerminalInfoTest, NoInstancesSectionGivesEmptyTexts) {
  // The ini has not been written at this point. The texts stay empty, while the instance number
  // comes from the argument.
  const TTerminalInfo info = ReadTerminalInfo(ini, 3);
  EXPECT_EQ(info.INSTANCE_NUMBER, 3);
  EXPECT_TRUE(info.COD_CLIENT.empty());
  EXPECT_TRUE(info.OA_USERNAME.empty());
  EXPECT_TRUE(info.OA_PASSWORD.empty());
  EXPECT_EQ(info.DEVICE_TYPEOF, dDesktop);
}

TEST_F(TerminalInfoTest, ProtectedPasswordIsReadBack) {
  TIniFile file(ini);
  file.WriteString("INSTANCES", "COD_CLIENT", "RO123");
  file.WriteString("INSTANCES", "USER_NAME", "ferma@x.ro");
  file.WriteString("INSTANCES", "PASSWORD", ProtectSecret("p@ss word"));
  // ReadTerminalInfo opens the file by its path, so the values must be on disk first.
  file.UpdateFile();

  const TTerminalInfo info = ReadTerminalInfo(ini, 1);
  EXPECT_EQ(info.COD_CLIENT, "RO123");
  EXPECT_EQ(info.OA_USERNAME, "ferma@x.ro");
  EXPECT_EQ(info.OA_PASSWORD, "p@ss word");
}

TEST_F(TerminalInfoTest, PlainPasswordIsUsedAndStoredProtected) {
  {
    // The inner block closes the stream, so the text is fully written before it is read.
    std::ofstream out(ini);
    out << "[INSTANCES]\nCOD_CLIENT=RO9\nUSER_NAME=u\nPASSWORD=clear-text\n";
  }
  // This read also rewrites the entry: the caller gets the plain password and the file then holds
  // the protected form.
  EXPECT_EQ(ReadTerminalInfo(ini, 1).OA_PASSWORD, "clear-text");

  const std::string stored = TIniFile(ini).ReadString("INSTANCES", "PASSWORD", "");
  EXPECT_TRUE(IsProtectedSecret(stored));
  EXPECT_EQ(stored.find("clear-text"), std::string::npos);
  // The second read starts from the protected form and must give the same password.
  EXPECT_EQ(ReadTerminalInfo(ini, 1).OA_PASSWORD, "clear-text");
  EXPECT_EQ(TIniFile(ini).ReadString("INSTANCES", "COD_CLIENT", ""), "RO9");
}

TEST_F(TerminalInfoTest, LoadTerminalInfoReadsTheApplicationIni) {
  TNorvaCoreInfo& core = TNorvaCoreInfo::GetInstance();
  // Stops the test before it could write to an ini other than the test one.
  ASSERT_EQ(core.APPLICATION_INI(), HerdTestIni());
  TIniFile file(HerdTestIni());
  file.WriteString("INSTANCES", "COD_CLIENT", "RO777");
  file.WriteString("INSTANCES", "USER_NAME", "admin@ferma.ro");
  file.UpdateFile();
  const int savedInstance = core.IDINSTANCE();
  core.SetIDINSTANCE(4);
  // Declared before the module, so it is also destroyed after it.
  TShellDoubles doubles;
  TdmMain m;
  const TTerminalInfo info = m.LoadTerminalInfo();
  // The instance and the ini are shared with other tests, so both are restored before the results
  // are checked.
  core.SetIDINSTANCE(savedInstance);
  file.EraseSection("INSTANCES");
  file.UpdateFile();
  EXPECT_EQ(info.COD_CLIENT, "RO777");
  EXPECT_EQ(info.OA_USERNAME, "admin@ferma.ro");
  EXPECT_TRUE(info.OA_PASSWORD.empty());
  EXPECT_EQ(info.INSTANCE_NUMBER, 4);
  EXPECT_EQ(info.DEVICE_TYPEOF, dDesktop);
}

}  // namespace
}  // namespace bovaris::testing
