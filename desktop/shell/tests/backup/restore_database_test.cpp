// Restoring a backup through the services API on the embedded engine.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/backup/restore_database.h"
#include "desktop/shell/tests/framework_test_support.h"

#include "core/testing/firebird_test_server.h"

namespace bovaris::testing {
namespace {

// Keeps the log as a list of lines. AppendToLastLine extends the newest entry, so a line must have
// been added before it is called.
class TRecordedLog : public IRestoreLog {
 public:
  void AddLine(const std::string& aText) override { lines.push_back(aText); }
  void AppendToLastLine(const std::string& aText) override { lines.back() += aText; }
  std::vector<std::string> lines;
};

// Shares one gbak backup among the tests, because building it is slow and they just read it. The
// suite set-up records the source's shape for comparison, and the tests restore into folders of
// their own.
class RestoreDatabaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ShellTestRoot();
    sDir = std::make_unique<TempDir>("shell_restore");
    const std::string source = FreshFarmDatabase(sDir->Path());
    // Row 7001 marks data that came from the backup; finding it in a restored file shows that rows
    // travelled along with the structure.
    Exec(source, "INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (7001, 'Din copie', 'DC', 'J7001')");
    sBackup = sDir->File("farm.gbk");
    // The backup is made with the engine's own tool (embedded, no password).
    QProcess gbak;
    gbak.start("gbak",
               {"-b", "-user", "SYSDBA", QString::fromStdString(source), QString::fromStdString(sBackup)});
    // Waits up to two minutes. The result is also false when gbak could not be started, so a
    // missing tool stops here and not at the exit code.
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    // Taken after the insert, so the JUDETE count includes row 7001 and matches what the backup
    // holds.
    sShape = Shape(source);
  }
  static void TearDownTestSuite() { sDir.reset(); }

  static void Exec(const std::string& aDatabase, const std::string& aSQL) {
    TIB_Connection connection;
    connection.DatabaseName = aDatabase;
    connection.Username = "SYSDBA";
    TIB_Transaction tr(&connection);
    TIB_Query q;
    q.SetIB_Connection(&connection);
    q.SetIB_Transaction(&tr);
    q.SQL().SetText(aSQL);
    tr.StartTransaction();
    q.ExecSQL();
    tr.Commit();
  }
  // Returns -1 when the query gives no row, which a COUNT query cannot do, so -1 never passes for
  // a real count. The embedded engine is used without a password; a server needs one.
  static int Int(const std::string& aDatabase, const std::string& aSQL, const std::string& aPassword = "") {
    TIB_Connection connection;
    connection.DatabaseName = aDatabase;
    connection.Username = "SYSDBA";
    connection.Password = aPassword;
    TIB_Transaction tr(&connection);
    TIB_Query q;
    q.SetIB_Connection(&connection);
    q.SetIB_Transaction(&tr);
    q.SQL().SetText(aSQL);
    q.Open();
    const int value = q.Eof() ? -1 : q.Fields()[0].AsInteger();
    q.Close();
    tr.Commit();
    return value;
  }
  // What the structure holds: user tables, procedures, triggers, generators
  // and the counties' rows.
  static std::vector<int> Shape(const std::string& aDatabase, const std::string& aPassword = "") {
    std::vector<int> shape;
    // Entries compare by position, and index 0 is the count of relations, views included. COALESCE
    // counts objects whose system flag is null as user objects.
    for (const char* sql : {"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0",
                            "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                            "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                            "SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                            "SELECT COUNT(*) FROM JUDETE"})
      shape.push_back(Int(aDatabase, sql, aPassword));
    return shape;
  }
  // Names no server and no database path: the target is handed to RestoreDatabase as its own
  // argument.
  static TDatabaseConnectionInfo Embedded() {
    TDatabaseConnectionInfo info;
    info.mFirebirdUser = "SYSDBA";
    return info;
  }
  // Files of the folder other than the given ones (restore leftovers).
  static std::vector<std::string> Leftovers(const std::string& aFolder, std::set<std::string> aKnown) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(aFolder))
      if (!aKnown.count(entry.path().filename().string())) out.push_back(entry.path().filename().string());
    return out;
  }

  static inline std::unique_ptr<TempDir> sDir;
  static inline std::string sBackup;
  static inline std::vector<int> sShape;
};

// Restores into an empty folder and compares the result with the source, then checks the log and
// that no working file is left behind.
TEST_F(RestoreDatabaseTest, RestoresAnEqualDatabaseAndReportsProgress) {
  TempDir target("shell_restore_new");
  std::string database = target.File("Restaurat.FDB");
  TRecordedLog log;
  TShellDoubles shell;
  ASSERT_TRUE(RestoreDatabase(sBackup, database, &log, Embedded()))
      << shell.messages.Of(TMessageKind::Plain).size();
  EXPECT_EQ(Shape(database), sShape);
  // Guards the comparison above against passing on two nearly empty databases.
  EXPECT_GT(sShape[0], 50);
  EXPECT_EQ(Int(database, "SELECT COUNT(*) FROM JUDETE WHERE ID = 7001 AND NUME = 'Din copie'"), 1);
  // An assertion, not an expectation, because the fixed indexes below would read past the end of a
  // shorter log.
  ASSERT_GE(log.lines.size(), 7u);
  EXPECT_EQ(log.lines[2], "Restaurare in progres ...");
  // Needed beside the next check, since an empty line would also contain nothing other than dots.
  EXPECT_GE(log.lines[3].size(), 1u);
  EXPECT_EQ(log.lines[3].find_first_not_of('.'), std::string::npos) << log.lines[3];
  EXPECT_EQ(log.lines.back(), "Restaurare Incheiata.");
  EXPECT_TRUE(Leftovers(target.Path(), {"Restaurat.FDB"}).empty());
  EXPECT_TRUE(shell.messages.Boxes().empty());
}

// The database argument is written back: with an empty name, copie.gbk yields copie.FDB in the
// same folder. The backup is copied first so that this file lands in the test's own folder and not
// in the shared one. The null log shows that logging is optional.
TEST_F(RestoreDatabaseTest, EmptyTargetNameTakesTheBackupsName) {
  TempDir target("shell_restore_name");
  const std::string backup = target.File("copie.gbk");
  std::filesystem::copy_file(sBackup, backup);
  std::string database;
  TShellDoubles shell;
  ASSERT_TRUE(RestoreDatabase(backup, database, nullptr, Embedded()));
  EXPECT_EQ(database, target.File("copie.FDB"));
  EXPECT_EQ(Int(database, "SELECT COUNT(*) FROM JUDETE WHERE ID = 7001"), 1);
}

TEST_F(RestoreDatabaseTest, ReplacesAnExistingTargetOnlyWhenTheRestoreSucceeds) {
  TempDir target("shell_restore_replace");
  std::string database = FreshFarmDatabase(target.Path());
  const std::string name = std::filesystem::path(database).filename().string();
  // Row 7002 exists in the target but not in the backup, so it tells whether the old file is still
  // there.
  Exec(database, "INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (7002, 'Existent', 'EX', 'J7002')");

  // A damaged backup: the restore fails and the target stays as it was.
  const std::string damaged = target.File("stricat.gbk");
  {
    std::ifstream in(sBackup, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() / 2);
    // Half of the file is cut off, then one byte in 97 is flipped from offset 2048 on. XOR with a
    // nonzero value always changes the byte, while the first 2048 stay as gbak wrote them.
    for (std::size_t i = 2048; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    std::ofstream(damaged, std::ios::binary) << bytes;
  }
  // The second name, lipsa.gbk, is never created, so the loop covers a damaged and a missing
  // backup under the same expectations. The recorders are made anew in the loop, which makes the
  // single message a count per attempt.
  for (const std::string& backup : {damaged, target.File("lipsa.gbk")}) {
    SCOPED_TRACE(backup);
    TShellDoubles shell;
    TRecordedLog log;
    EXPECT_FALSE(RestoreDatabase(backup, database, &log, Embedded()));
    EXPECT_EQ(shell.messages.Of(TMessageKind::Plain).size(), 1u);
    // The closing line is written after a failed restore as well, so it marks the end of the run
    // and not its success.
    EXPECT_EQ(log.lines.back(), "Restaurare Incheiata.");
    EXPECT_EQ(Int(database, "SELECT COUNT(*) FROM JUDETE WHERE ID = 7002 AND NUME = 'Existent'"), 1);
    EXPECT_TRUE(Leftovers(target.Path(), {name, "stricat.gbk"}).empty());
  }

  // A good backup replaces it.
  TShellDoubles shell;
  ASSERT_TRUE(RestoreDatabase(sBackup, database, nullptr, Embedded()));
  // With 7002 gone and 7001 present, the file was replaced as a whole and not merged.
  EXPECT_EQ(Int(database, "SELECT COUNT(*) FROM JUDETE WHERE ID = 7002"), 0);
  EXPECT_EQ(Int(database, "SELECT COUNT(*) FROM JUDETE WHERE ID = 7001"), 1);
  EXPECT_TRUE(Leftovers(target.Path(), {name, "stricat.gbk"}).empty());
}

// Runs the restore through a real server with a login. RestoreDatabase gets the plain path plus
// the server in info, while the direct queries need both joined as server:path.
TEST_F(RestoreDatabaseTest, ThroughTheServerTheConnectionNames) {
  TFirebirdTestServer server;
  TDatabaseConnectionInfo info;
  info.mServerName = server.Server();
  info.mFirebirdUser = server.User();
  info.mFirebirdPass = server.Password();
  std::string database = server.DataFolder() + "/PrinServer.FDB";
  const std::string remote = server.Server() + ":" + database;
  TShellDoubles shell;
  TRecordedLog log;
  // The lambda is called on the spot and supplies the first recorded message as failure text, or
  // an empty string when there is none.
  ASSERT_TRUE(RestoreDatabase(sBackup, database, &log, info)) << [&] {
    const auto plain = shell.messages.Of(TMessageKind::Plain);
    return plain.empty() ? std::string() : plain[0];
  }();
  EXPECT_EQ(Int(remote, "SELECT COUNT(*) FROM JUDETE WHERE ID = 7001", server.Password()), 1);
  EXPECT_EQ(Shape(remote, server.Password()), sShape);
  EXPECT_EQ(log.lines.back(), "Restaurare Incheiata.");

  // A wrong password is refused by the server and changes nothing.
  TDatabaseConnectionInfo wrong = info;
  wrong.mFirebirdPass = "gresit";
  EXPECT_FALSE(RestoreDatabase(sBackup, database, nullptr, wrong));
  // The recorder spans both restores, so one message in total is expected: none from the success
  // and one from the refusal.
  EXPECT_EQ(shell.messages.Of(TMessageKind::Plain).size(), 1u);
  EXPECT_EQ(Int(remote, "SELECT COUNT(*) FROM JUDETE WHERE ID = 7001", server.Password()), 1);
  EXPECT_TRUE(Leftovers(server.DataFolder(), {"PrinServer.FDB"}).empty());
}

// An empty or blank server name selects the local service manager; otherwise the name is put in
// front with a colon, and a port such as /3051 is kept.
TEST(RestoreDatabaseNames, ServiceManagerOfTheConnection) {
  EXPECT_EQ(ServiceManagerName(""), "service_mgr");
  EXPECT_EQ(ServiceManagerName("  "), "service_mgr");
  EXPECT_EQ(ServiceManagerName("localhost/3051"), "localhost/3051:service_mgr");
  EXPECT_EQ(ServiceManagerName("srv"), "srv:service_mgr");
}

}  // namespace
}  // namespace bovaris::testing
