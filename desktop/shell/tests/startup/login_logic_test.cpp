/*
 * Checks the rules of logging in without any window: operators against a list loaded from the
 * database, the vendor against a coded file in a folder, and the creation of the first operator in
 * an empty database. Each login returns an outcome with a message and, when it succeeds, fills the
 * process-wide session, which the tests then read. Since the session outlives a test, it is reset
 * around the database tests and before each login case.
 */
#include "desktop/shell/startup/login_logic.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>

#include "core/database/ib_obj_components.h"
#include "core/settings/md5.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"

namespace bovaris {
namespace {

using testing::FreshFarmDatabase;
using testing::TempDir;

// Gives each test a fresh farm database in its own folder, open from SetUp to TearDown, and an
// empty session on both sides, so that no login carries over from one test to another.
class LoginLogic : public ::testing::Test {
 protected:
  // The Firebird client takes its root folder from this variable, so it is set before the first
  // connection of the suite.
  static void SetUpTestSuite() { setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1); }

  void SetUp() override {
    Session().Reset();
    TDatabaseConnectionInfo info;
    info.mDatabasePath = FreshFarmDatabase(fDir.Path());
    info.mFirebirdUser = "SYSDBA";
    info.mFirebirdPass = "masterkey";
    fDb = CreateIBDatabase(info);
    fDb->Connect();
  }
  void TearDown() override {
    fDb->Disconnect();
    Session().Reset();
  }

  void AddOperator(const std::string& aEmail, const std::string& aPassword, int aRole,
                   bool aDeleted = false) {
    auto tr = CreateTransaction(*fDb);
    auto q = CreateQuery(*tr);
    tr->StartTransaction();
    q->SQL().SetText(
        "INSERT INTO OPERATORI_AUTORIZATI (NUME, PRENUME, EMAIL, PAROLA, IDROLE, DATASTERGERE) "
        "VALUES (:N, :P, :E, :H, :R, :D)");
    q->ParamByName("N").SetAsString("Pop");
    q->ParamByName("P").SetAsString(aEmail.substr(0, 3));
    q->ParamByName("E").SetAsString(aEmail);
    q->ParamByName("H").SetAsString(GetPasswordHash(aPassword));
    q->ParamByName("R").SetAsInteger(aRole);
    // A deletion date marks the operator as deleted and a null one as active. The date itself, a
    // day number, does not matter to these tests.
    if (aDeleted)
      q->ParamByName("D").SetAsDateTime(45000);
    else
      q->ParamByName("D").Clear();
    q->ExecSQL();
    tr->Commit();
  }

  // Declared before the connection, so it is destroyed after it and the database folder outlives
  // its user.
  TempDir fDir{"login"};
  std::unique_ptr<TIB_Connection> fDb;
};

TEST_F(LoginLogic, OperatorDecisionTable) {
  AddOperator("ana@ferma.ro", "secret", 3);
  AddOperator("vendor", "x", 1);  // can never log in as an operator
  AddOperator("old@ferma.ro", "old", 1, true);
  const auto operators = LoadLoginOperators(*fDb);
  ASSERT_EQ(operators.size(), 2u);  // the deleted one is not listed

  struct Case {
    const char* user;
    const char* password;
    const char* language;
    TLoginOutcome outcome;
    const char* message;
  } cases[] = {
      {"nobody@ferma.ro", "secret", "RO", TLoginOutcome::OperatorNotFound,
       "Eroare Tehnica!\r\nNu s-a putut localiza operatorul in lista!"},
      {"ANA@ferma.ro", "secret", "EN", TLoginOutcome::OperatorNotFound,
       "Technical error!\r\nCannot locate user in the list!"},
      {"old@ferma.ro", "old", "RO", TLoginOutcome::OperatorNotFound,
       "Eroare Tehnica!\r\nNu s-a putut localiza operatorul in lista!"},
      {"VeNdOr", "x", "RO", TLoginOutcome::OperatorNotFound,
       "Eroare Tehnica!\r\nNu s-a putut localiza operatorul in lista!"},
      {"ana@ferma.ro", "Secret", "RO", TLoginOutcome::WrongPassword, "Parola Incorecta!"},
      {"ana@ferma.ro", "", "HU", TLoginOutcome::WrongPassword, "Helytelen jelszó!"},
      {"ana@ferma.ro", "secret", "RO", TLoginOutcome::Ok, ""},
  };
  for (const auto& c : cases) {
    Session().Reset();
    const TLoginResult r = LoginOperator(operators, c.user, c.password, c.language);
    EXPECT_EQ(r.outcome, c.outcome) << c.user << " / " << c.password;
    EXPECT_EQ(r.message, c.message) << c.user;
    EXPECT_EQ(Session().IDOperatorAUTH() != 0, c.outcome == TLoginOutcome::Ok) << c.user;
  }
  const TSessionValues v = Session().Values();
  // An operator's session has user id -1, while the vendor's has 0.
  EXPECT_EQ(v.idUser, -1);
  EXPECT_EQ(v.idRole, 3);
  EXPECT_EQ(v.operatorAuth, "Pop ana");
  EXPECT_FALSE(v.isVendor);
}

// A coding for the tests: the date as a day number, the password reversed.
TVendorFileCoding TestCoding() {
  TVendorFileCoding c;
  // Text that is not a number makes std::stod throw and becomes day 0, which lies before any
  // current date and so counts as expired.
  c.decodeDate = [](const std::string& s) -> TDateTime {
    try {
      return std::stod(s);
    } catch (...) {
      return 0;
    }
  };
  c.decodeText = [](const std::string& s) { return std::string(s.rbegin(), s.rend()); };
  return c;
}

TEST(LoginVendorTest, ServiceLoginDecisionTable) {
  TempDir dir("vendor");
  const TVendorFileCoding coding = TestCoding();
  // The current day is passed in, so the expiry cases do not depend on the clock of the machine.
  const TDateTime today = 46000;

  Session().Reset();
  EXPECT_EQ(LoginVendor(dir.Path(), "pass", today, coding, "RO").outcome, TLoginOutcome::VendorFileMissing);
  EXPECT_EQ(LoginVendor(dir.Path(), "pass", today, coding, "RO").message, "Unable to locate password!");

  // Opening the stream truncates the previous case's file, and the temporary stream is closed at
  // the end of the statement, before the login reads it.
  auto write = [&](const std::string& date, const std::string& codedPassword) {
    std::ofstream(dir.File("Vendor.kpe")) << date << "\r\n" << codedPassword << "\r\n";
  };
  // With today at 46000, day 45999 has passed and 46010 is still ahead. The coded "ssap" decodes
  // to "pass". An empty coded password decodes to an empty one, which equals what was typed and is
  // refused all the same.
  struct Case {
    const char* date;
    const char* coded;
    const char* typed;
    TLoginOutcome outcome;
  } cases[] = {
      {"45999", "ssap", "pass", TLoginOutcome::VendorFileExpired},    // expired yesterday
      {"garbage", "ssap", "pass", TLoginOutcome::VendorFileExpired},  // no valid date
      {"46010", "ssap", "pas", TLoginOutcome::VendorWrongPassword},
      {"46010", "", "", TLoginOutcome::VendorWrongPassword},  // an empty password never opens
      {"46010", "ssap", "pass", TLoginOutcome::Ok},
  };
  for (const auto& c : cases) {
    Session().Reset();
    write(c.date, c.coded);
    EXPECT_EQ(LoginVendor(dir.Path(), c.typed, today, coding, "RO").outcome, c.outcome)
        << c.date << " " << c.typed;
  }
  const TSessionValues v = Session().Values();
  EXPECT_TRUE(v.isVendor);
  // The vendor has no operator row here: the session gets these fixed values, with role 0, which
  // sets it apart from the operators' roles.
  EXPECT_EQ(v.idOperatorAuth, 1);
  EXPECT_EQ(v.operatorAuth, "Default");
  EXPECT_EQ(v.idRole, 0);
  EXPECT_EQ(v.idUser, 0);
  Session().Reset();
}

TEST(LoginVendorTest, ConstantTimeEquals) {
  EXPECT_TRUE(ConstantTimeEquals("", ""));
  EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
  EXPECT_FALSE(ConstantTimeEquals("abcd", "abc"));
  // Three bytes with a zero in the middle against one: a comparison that stopped at the first zero
  // byte would call them equal.
  EXPECT_FALSE(ConstantTimeEquals(std::string("a\0b", 3), "a"));
}

TEST_F(LoginLogic, FirstOperatorOfAnEmptyDatabase) {
  EXPECT_TRUE(NeedsFirstOperator(*fDb));
  TFirstOperator o{"Ionescu", "Maria", "maria@ferma.ro", "A100", "parola1"};

  TFirstOperator missing = o;
  // Spaces alone count as a missing value. The refusal must leave the database without operators,
  // so that the first one can still be created.
  missing.email = "  ";
  EXPECT_THROW(CreateFirstOperator(*fDb, missing), eNorvaBusinessException);
  EXPECT_TRUE(NeedsFirstOperator(*fDb));

  EXPECT_EQ(CreateFirstOperator(*fDb, o), 1);
  EXPECT_FALSE(NeedsFirstOperator(*fDb));
  // A second "first" operator is refused.
  EXPECT_THROW(CreateFirstOperator(*fDb, o), eNorvaBusinessException);

  const auto operators = LoadLoginOperators(*fDb);
  ASSERT_EQ(operators.size(), 1u);  // it has a global id, so it is listed
  EXPECT_EQ(operators[0].idRole, 1);
  EXPECT_EQ(operators[0].parola, GetPasswordHash("parola1"));
  EXPECT_EQ(LoginOperator(operators, "maria@ferma.ro", "parola1", "RO").outcome, TLoginOutcome::Ok);
  EXPECT_EQ(Session().IDRole(), 1);
}

TEST(FirstOperatorValidation, NamesTheFirstMissingValue) {
  const TFirstOperator ok{"Ionescu", "Maria", "maria@ferma.ro", "A100", "p"};
  EXPECT_EQ(ValidateFirstOperator(ok), "");
  // Each row has a single bad value, so the message can only come from that field. A lone space
  // counts as missing, and an address without "@" is refused with a message different from the one
  // for an empty address.
  struct Case {
    TFirstOperator o;
    const char* message;
  } cases[] = {
      {{"", "Maria", "m@f.ro", "A", "p"}, "Completati numele!"},
      {{"I", " ", "m@f.ro", "A", "p"}, "Completati prenumele!"},
      {{"I", "M", "", "A", "p"}, "Completati adresa de e-mail!"},
      {{"I", "M", "no-at-sign", "A", "p"}, "Adresa de e-mail nu este valida!"},
      {{"I", "M", "m@f.ro", "", "p"}, "Completati codul de autorizare!"},
      {{"I", "M", "m@f.ro", "A", ""}, "Introduceti parola!"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateFirstOperator(c.o), c.message);
}

}  // namespace
}  // namespace bovaris
