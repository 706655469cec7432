/*
 * Runs TFIREBIRD_DB_CONN against an ini file in a temporary folder. Values enter through Setup,
 * through the DB_CONNECTION object or through a command line, and SaveSettings or a set command
 * writes them out. The save tests then load the file into a second object, so a value counts only
 * if it really reached the disk. The environment variables, the command line, the command manager
 * and the trace sink belong to the whole process, so whatever a test changes there has to be
 * undone before the next one runs.
 */
#include "core/database/firebird_db_conn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "core/text/core_functions.h"
#include "core/settings/core_info.h"
#include "core/database/ib_obj_components.h"
#include "core/text/ini_file.h"
#include "core/text/secret_store.h"
#include "core/testing/test_support.h"
#include "core/text/types.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::Capture;
using testing::MakeTempDir;
using testing::MessageOf;
using testing::ScopedEnv;

class FirebirdDbConnTest : public ::testing::Test {
 protected:
  // Both variables are settled before a test builds a connection; a default password inherited
  // from the caller's environment would break the test that expects "masterkey".
  void SetUp() override {
    dir = MakeTempDir("fbconn_test_");
    ::setenv("BOVARIS_DATA_ROOT", (dir / "data").c_str(), 1);
    ::unsetenv("BOVARIS_DEFAULT_DB_PASS");
    // Only the path is made here. A test that skips WriteIni starts with no ini file, and Setup
    // has to cope with that.
    ini = (dir / "Bovaris8.ini").string();
  }
  // The manager is handed the addresses of objects local to a test body, and these are already
  // destroyed when TearDown runs. Its list must be emptied before another test dispatches a
  // command.
  void TearDown() override {
    ResetCommandLine();
    TCommandsUtilityManager::GetInstance().ClearCommands();
    fs::remove_all(dir);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // Setup that follows. Earlier content is replaced.
  void WriteIni(const std::string& text) const { std::ofstream(ini) << text; }
  std::string ReadIni() const {
    std::ifstream in(ini);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A member rather than a local of SetUp, so that it exists before SetUp changes the two
  // variables and is destroyed only after TearDown.
  ScopedEnv env{"BOVARIS_DATA_ROOT", "BOVARIS_DEFAULT_DB_PASS"};
  fs::path dir;
  std::string ini;
};

TEST_F(FirebirdDbConnTest, DefaultsWhenTheSectionIsMissing) {
  WriteIni("[OPTIONS]\nINSTANCE=2\n");
  TFIREBIRD_DB_CONN conn;
  EXPECT_EQ(conn.DB_CONNECTION().DB_TYPEOF(), TDB_TYPEOF::dbFIREBIRD);
  // An empty section name selects "DATABASE", the same section that Setup uses when the argument
  // is left out.
  conn.Setup(ini, "");
  EXPECT_EQ(conn.SECTION_DATABASE(), "DATABASE");
  const auto& c = conn.DB_CONNECTION();
  EXPECT_EQ(c.DB_SERVER(), "localhost");
  EXPECT_EQ(c.DB_DATABASE(), "");
  EXPECT_EQ(c.DB_USER(), "SYSDBA");
  EXPECT_EQ(c.DB_PASS(), "masterkey");
  EXPECT_EQ(c.DB_TYPEOF(), TDB_TYPEOF::dbFIREBIRD);
  EXPECT_EQ(c.DB_PORT(), 0);
  EXPECT_TRUE(conn.Initialized());

  // The default password is a deployment setting.
  ::setenv("BOVARIS_DEFAULT_DB_PASS", "site-secret", 1);
  // A fresh object shows that the default password is looked up again at a later Setup instead of
  // being remembered from the first one.
  TFIREBIRD_DB_CONN other;
  other.Setup(ini);
  EXPECT_EQ(other.DB_CONNECTION().DB_PASS(), "site-secret");
}

TEST_F(FirebirdDbConnTest, PlainPasswordIsReadAndProtectedAtTheNextSave) {
  // The lower-case db_server key must still be found, and the [OTHER] section is there to show
  // that a save keeps content that isn't its own.
  WriteIni(
      "[DATABASE]\ndb_server=srv\nDB_DATABASE=/data/farm.fdb\nDB_USER=OP\nDB_PASS=plain pw\n[OTHER]\nK=V\n");
  TFIREBIRD_DB_CONN conn;
  conn.Setup(ini);
  EXPECT_EQ(conn.DB_CONNECTION().DB_SERVER(), "srv");
  EXPECT_EQ(conn.DB_CONNECTION().DB_PASS(), "plain pw");

  ASSERT_TRUE(conn.SaveSettings());
  const std::string text = ReadIni();
  // The whole file is searched, not just DB_PASS, so a readable copy left under another key or in
  // an old line would also fail.
  EXPECT_EQ(text.find("plain pw"), std::string::npos);
  const TIniFile file(ini);
  EXPECT_TRUE(IsProtectedSecret(file.ReadString("DATABASE", "DB_PASS", "")));
  EXPECT_EQ(file.ReadString("OTHER", "K", ""), "V");
  EXPECT_EQ(file.ReadString("DATABASE", "DB_DATABASE", ""), "/data/farm.fdb");

  TFIREBIRD_DB_CONN back;
  back.Setup(ini);
  EXPECT_EQ(back.DB_CONNECTION().DB_PASS(), "plain pw");
  EXPECT_EQ(back.DB_CONNECTION().DB_USER(), "OP");
}

TEST_F(FirebirdDbConnTest, OwnSectionAndEmptyPassword) {
  TFIREBIRD_DB_CONN conn;
  conn.Setup(ini, "DB_TEST");
  // Setup comes first because it fixes the file and section that SaveSettings writes to; the two
  // values are then changed in memory only.
  conn.DB_CONNECTION().SetDB_PASS("");
  conn.DB_CONNECTION().SetDB_DATABASE("/x.fdb");
  ASSERT_TRUE(conn.SaveSettings());
  const TIniFile file(ini);
  EXPECT_TRUE(file.ValueExists("DB_TEST", "DB_PASS"));
  EXPECT_FALSE(file.SectionExists("DATABASE"));
  TFIREBIRD_DB_CONN back;
  // The section was saved as DB_TEST, so this also proves that section names ignore case.
  back.Setup(ini, "db_test");
  EXPECT_EQ(back.DB_CONNECTION().DB_PASS(), "");  // present and empty: not the default
  EXPECT_EQ(back.DB_CONNECTION().DB_DATABASE(), "/x.fdb");
}

TEST_F(FirebirdDbConnTest, DamagedProtectedPasswordRaisesAndChangesNothing) {
  // The enc:v1: prefix marks the value as protected, so a payload that can't be opened is an error
  // and isn't used as a plain password.
  WriteIni("[DATABASE]\nDB_SERVER=new\nDB_PASS=enc:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n");
  TFIREBIRD_DB_CONN conn;
  EXPECT_THROW(conn.Setup(ini), ENorvaError);
  EXPECT_FALSE(conn.Initialized());
  // DB_SERVER was readable in the file, yet it isn't applied: a failed load leaves the object as
  // it was.
  EXPECT_EQ(conn.DB_CONNECTION().DB_SERVER(), "");
}

TEST_F(FirebirdDbConnTest, Validate) {
  TFIREBIRD_DB_CONN conn;
  // Validate fails in two ways: with one message before any Setup, and with another when Setup ran
  // but was given an empty file name.
  EXPECT_EQ(MessageOf([&] { conn.Validate(); }), "Class TFIREBIRD_DB_CONN is not Validated!");
  conn.Setup("");
  EXPECT_EQ(MessageOf([&] { conn.Validate(); }),
            "Invalid FILE_SETTINGS value on class TFIREBIRD_DB_CONN on method InternalValidate!");
  conn.Setup(ini);
  EXPECT_NO_THROW(conn.Validate());
}

TEST_F(FirebirdDbConnTest, CommandLineSettings) {
  TFIREBIRD_DB_CONN conn;
  for (const char* name : {"db_server", "DB_DATABASE", "db_user", "db_pass"}) {
    EXPECT_TRUE(conn.IsCommand(name)) << name;
    EXPECT_TRUE(conn.IsPropertyCommand(name)) << name;
  }
  // Words that other objects or the dispatcher may know, an unknown word and the empty name must
  // all be refused, because the manager offers a command to several objects.
  for (const char* name : {"db_port", "idinstance", "set_setting", "no_such_word", ""}) {
    EXPECT_FALSE(conn.IsCommand(name)) << name;
  }
  conn.UpdatePropertyValue("db_server", "s");
  conn.UpdatePropertyValue("db_database", "d");
  conn.UpdatePropertyValue("db_user", "u");
  conn.UpdatePropertyValue("db_pass", "p");
  conn.UpdatePropertyValue("app_port", "1");  // not one of its settings: ignored
  const auto& c = conn.DB_CONNECTION();
  // One distinct letter per setting makes a swapped assignment visible: server s, database d, user
  // u and password p give "sdup".
  EXPECT_EQ(c.DB_SERVER() + c.DB_DATABASE() + c.DB_USER() + c.DB_PASS(), "sdup");

  EXPECT_EQ(Capture([&] { conn.OutputUserHelper(false); }),
            "\nDB_FIREBIRD\n"
            "command db_server = actualizeaza serverul Firebird\n"
            "command db_database = actualizeaza baza de date\n"
            "command db_user = actualizeaza utilizatorul DB\n"
            "command db_pass = actualizeaza parola DB\n");
}

TEST_F(FirebirdDbConnTest, SetSettingSavesThePasswordProtected) {
  TFIREBIRD_DB_CONN conn;
  conn.Setup(ini);
  SetCommandLine({"prog", "set_setting", "db_pass", "n3w secret"});
  bool result = false;
  EXPECT_EQ(Capture([&] { result = conn.IsCommandLineExecuted(true, true); }),
            "Operatie realizata cu succes.\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(ReadIni().find("n3w secret"), std::string::npos);
  TFIREBIRD_DB_CONN back;
  back.Setup(ini);
  EXPECT_EQ(back.DB_CONNECTION().DB_PASS(), "n3w secret");

  // Only two settings are named. The save writes all of them, so the password set by the previous
  // command has to survive it.
  SetCommandLine({"prog", "set_by_json", R"({"db_server":"10.0.0.5","db_user":"BOVARIS"})"});
  const std::string out = Capture([&] { result = conn.IsCommandLineExecuted(true, true); });
  EXPECT_TRUE(result);
  EXPECT_NE(out.find("JSON Multi-setting Plan"), std::string::npos);
  TFIREBIRD_DB_CONN again;
  again.Setup(ini);
  EXPECT_EQ(again.DB_CONNECTION().DB_SERVER(), "10.0.0.5");
  EXPECT_EQ(again.DB_CONNECTION().DB_USER(), "BOVARIS");
  EXPECT_EQ(again.DB_CONNECTION().DB_PASS(), "n3w secret");
}

// A service's own settings, accepting none of the database settings.
class TServiceSettings : public TBaseWithCommands {
 public:
  std::string ClassName() const override { return "TServiceSettings"; }
  bool IsCommand(const std::string& aName) override { return FindUserCommand(aName) == 30; }
  // Counts how often a save reaches this object; it must stay 0 when the object refuses the
  // setting.
  int saves = 0;

 protected:
  bool InternalLoadSettings() override { return true; }
  bool InternalSaveSettings() override {
    ++saves;
    return true;
  }
  void InternalSaveSettingsToLog() override {}
};

TEST_F(FirebirdDbConnTest, SettingOfOneObjectAmongSeveral) {
  TNorvaCoreInfo info;  // not set up: it only refuses the setting
  TFIREBIRD_DB_CONN conn;
  conn.Setup(ini);
  TServiceSettings service;
  // The order of registration is the order of the output, which the checks below rely on.
  auto& manager = TCommandsUtilityManager::GetInstance();
  manager.RegisterCommand(&info);
  manager.RegisterCommand(&conn);
  manager.RegisterCommand(&service);

  // Only the connection settings take the values and save them; the other two
  // report the first name they refuse and save nothing.
  const std::string refused = "ERROR:Command db_server not implemented\n";
  // The first case expects SYSDBA although it sets only the server: the file didn't exist at
  // Setup, so the default user is what gets saved.
  struct Case {
    std::vector<std::string> params;
    std::string savedOutput;
    std::string server, user;
  } cases[] = {
      {{"prog", "set_setting", "db_server", "db.farm"}, "", "db.farm", "SYSDBA"},
      {{"prog", "set_by_json", R"({"db_server":"10.0.0.5","db_user":"BOVARIS"})"},
       "JSON Multi-setting Plan",
       "10.0.0.5",
       "BOVARIS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params[1]);
    SetCommandLine(c.params);
    bool result = false;
    const std::string out = Capture([&] { result = manager.IsCommandLineExecuted(); });
    // One object that accepts the setting is enough for a true result, although the other two
    // refuse it.
    EXPECT_TRUE(result);
    // The core information refuses first, the service last; the connection
    // settings in between save and report success.
    ASSERT_GT(out.size(), 2 * refused.size()) << out;
    EXPECT_EQ(out.substr(0, refused.size()), refused) << out;
    EXPECT_EQ(out.substr(out.size() - refused.size()), refused) << out;
    // The refusal is 40 characters long, so the connection's own report starts at offset 40 and is
    // 80 characters shorter than the whole output. The size assertion above keeps that subtraction
    // from wrapping around.
    const std::string own = out.substr(refused.size(), out.size() - 2 * refused.size());
    EXPECT_NE(own.find(c.savedOutput), std::string::npos) << own;
    EXPECT_TRUE(own.ends_with("Operatie realizata cu succes.\n")) << own;
    EXPECT_EQ(service.saves, 0);
    const TIniFile file(ini);
    EXPECT_EQ(file.ReadString("DATABASE", "DB_SERVER", ""), c.server);
    EXPECT_EQ(file.ReadString("DATABASE", "DB_USER", ""), c.user);
  }

  // "?" with several objects: headers once, then every object's list.
  SetCommandLine({"prog", "?"});
  const std::string help = Capture([&] { manager.IsCommandLineExecuted(); });
  // The first and the last occurrence are at the same place when the header isn't repeated for
  // each object.
  EXPECT_EQ(help.find("The following commands are implemented:"),
            help.rfind("The following commands are implemented:"));
  EXPECT_NE(help.find("CORE_INFO"), std::string::npos);
  EXPECT_NE(help.find("DB_FIREBIRD"), std::string::npos);
}

TEST_F(FirebirdDbConnTest, CopyInfoFromANativeDatabaseKeepsTheKind) {
  TIB_Database ib;
  ib.DatabaseName = "localhost:/data/farm.fdb";
  ib.Username = "SYSDBA";
  TFIREBIRD_DB_CONN conn;
  conn.DB_CONNECTION().CopyInfo(ib);
  EXPECT_EQ(conn.DB_CONNECTION().DB_TYPEOF(), TDB_TYPEOF::dbFIREBIRD);
  // The host prefix stays inside the database name; it isn't split off into DB_SERVER.
  EXPECT_EQ(conn.DB_CONNECTION().DB_DATABASE(), "localhost:/data/farm.fdb");
}

TEST_F(FirebirdDbConnTest, DestructionIsTraced) {
  std::vector<std::string> lines;
  // The sink holds a reference to lines, and the inner block below ends the connection's life
  // while the sink is still installed.
  SetTraceSink([&](const std::string& l) { lines.push_back(l); });
  { TFIREBIRD_DB_CONN conn; }
  // Removed before lines goes out of scope, otherwise a later trace would write into a destroyed
  // vector.
  SetTraceSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"Enter on TFIREBIRD_DB_CONN.Destroy",
                                             "Exit on TFIREBIRD_DB_CONN.Destroy"}));
}

}  // namespace
}  // namespace bovaris
