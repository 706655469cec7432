// The data module connected through a Firebird server on 127.0.0.1 ("localhost/<port>"
// as the server text), rather than through the embedded engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/database/uni_dac_components.h"
#include "core/testing/firebird_test_server.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

// Sets one environment variable for the object's lifetime.
class EnvValue {
 public:
  EnvValue(const char* aName, const std::string& aValue) : fName(aName) {
    if (const char* v = std::getenv(aName)) fSaved = v;
    ::setenv(aName, aValue.c_str(), 1);
  }
  ~EnvValue() {
    if (fSaved)
      ::setenv(fName, fSaved->c_str(), 1);
    else
      ::unsetenv(fName);
  }
  EnvValue(const EnvValue&) = delete;
  EnvValue& operator=(const EnvValue&) = delete;

 private:
  const char* fName;
  std::optional<std::string> fSaved;
};

class DmMainServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HerdTestRoot();
    try {
      sServer = std::make_unique<TFirebirdTestServer>();
    } catch (const std::exception& e) {
      sSkipReason = e.what();
      return;
    }
    sDatabase = FreshFarmDatabase(sServer->DataFolder());
  }
  static void TearDownTestSuite() { sServer.reset(); }

  void SetUp() override {
    if (!sServer) GTEST_SKIP() << "Firebird server could not be started here: " << sSkipReason;
    shell = std::make_unique<TShellDoubles>();
    shell->options.server = sServer->Server();
    shell->options.databasePath = sDatabase;
    shell->options.userName = sServer->User();
    shell->options.serverPass = sServer->Password();
  }
  void TearDown() override {
    module.reset();
    dmMain = nullptr;
    shell.reset();
  }

  // The module set up with the administrator password setting given.
  void Connect(const std::string& aAdminPassword) {
    // The connection's login is the administrator one of the settings.
    EnvValue admin("BOVARIS_DEFAULT_DB_PASS", aAdminPassword);
    module = std::make_unique<TdmMain>();
    dmMain = module.get();
    module->Setup();
  }

  static inline std::unique_ptr<TFirebirdTestServer> sServer;
  static inline std::string sSkipReason;
  static inline std::string sDatabase;
  std::unique_ptr<TShellDoubles> shell;
  std::unique_ptr<TdmMain> module;
};

TEST_F(DmMainServer, LookupAndInsertRoundTripThroughTheServer) {
  Connect(sServer->Password());
  ASSERT_TRUE(module->IsConnectedOk);
  EXPECT_TRUE(shell->messages.Boxes().empty());
  TIB_Connection& db = module->dbSource();
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(db.Protocol, cpTCP_IP);
  EXPECT_EQ(db.Server, sServer->Server());
  EXPECT_EQ(db.Path, sDatabase);
  // The second connection follows the first one's settings: the same server.
  EXPECT_TRUE(module->dbSource_UNI().Connected());

  int id = -1;
  EXPECT_FALSE(module->existJudet("Sălaj", id));
  {
    TIB_Transaction tr(&db);
    TIB_Query q;
    q.SetIB_Connection(&db);
    q.SetIB_Transaction(&tr);
    q.SQL().SetText("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (:ID, :NUME, :IDGLOBAL)");
    tr.StartTransaction();
    q.ParamByName("ID").SetAsInteger(9101);
    q.ParamByName("NUME").SetAsString("Sălaj");
    q.ParamByName("IDGLOBAL").SetAsString("srv9101");
    q.ExecSQL();
    tr.Commit();
  }
  // Found again by the module, letter case aside.
  EXPECT_TRUE(module->existJudet("SĂLAJ", id));
  EXPECT_EQ(id, 9101);

  // The other connection reads the committed row through the server too.
  TUniQuery uq;
  uq.SetConnection(&module->dbSource_UNI());
  uq.SetTransaction(&module->trRead());
  uq.SQL().SetText("SELECT NUME FROM JUDETE WHERE ID = 9101");
  uq.Open();
  ASSERT_FALSE(uq.Eof());
  EXPECT_EQ(uq.FieldByName("NUME").AsString(), "Sălaj");
  uq.Close();
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

TEST_F(DmMainServer, WrongPasswordShowsTheErrorAndLeavesNoConnection) {
  Connect("not-the-password");
  EXPECT_FALSE(module->IsConnectedOk);
  EXPECT_FALSE(module->dbSource().Connected());
  EXPECT_FALSE(module->dbSource_UNI().Connected());
  const auto errors = shell->messages.Of(TMessageKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("password"), std::string::npos) << errors[0];
  // The options window is offered to correct the settings.
  EXPECT_EQ(shell->optionsWindow.showModalCount, 1);
}

}  // namespace
}  // namespace bovaris::testing
