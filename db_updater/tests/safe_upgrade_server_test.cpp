// The safe upgrade of a database that a Firebird server on this machine
// serves: the shutdowns and the bring-online go through the server's services
// manager, the file operations through the updater's own file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/settings/core_info.h"
#include "core/testing/firebird_test_server.h"
#include "core/text/core_functions.h"
#include "db_updater/tests/updater_test_support.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// One server process is shared by the whole suite, while each test works on its own database in
// its own folder. Updater runs the upgrade through that server; Connect, Scalar and Execute open
// separate short connections to prepare the data and to check the result as another client would
// see it.
class SafeUpgradeOnServer : public ::testing::Test {
 protected:
  // This runs once, before the first fixture is constructed, and the fixture constructor relies on
  // it because it asks sServer for the data folder.
  static void SetUpTestSuite() { sServer = std::make_unique<TFirebirdTestServer>(); }
  static void TearDownTestSuite() { sServer.reset(); }

  SafeUpgradeOnServer() {
    // The folder takes the name of the running test, so tests that share the server never meet
    // each other's UPGRADE and BKP folders.
    fFolder = sServer->DataFolder() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(fFolder);
    production = Version800Database(fFolder);
  }
  ~SafeUpgradeOnServer() override {
    // The overload with an error code does not throw. An exception leaving a destructor would end
    // the whole test program.
    std::error_code ec;
    fs::remove_all(fFolder, ec);
  }

  // User and password are parameters so that a test can run the upgrade with fewer rights than the
  // server's own user.
  std::unique_ptr<TUpdaterUnderTest> Updater(const std::string& aUser, const std::string& aPassword) {
    return std::make_unique<TUpdaterUnderTest>(production, sServer->Server(), aUser, aPassword);
  }
  // The connection is returned open and belongs to the caller. Scalar and Execute disconnect it
  // themselves, so that no attachment of theirs stands in the way of a later shutdown.
  std::unique_ptr<TUniConnection> Connect(const std::string& aDatabase) {
    TDatabaseConnection c;
    c.SetDB_TYPEOF(dbFIREBIRD);
    c.SetDB_SERVER(sServer->Server());
    c.SetDB_DATABASE(aDatabase);
    c.SetDB_USER(sServer->User());
    c.SetDB_PASS(sServer->Password());
    std::unique_ptr<TUniConnection> connection = CreateUniConnection();
    SetupUniDacConnection(connection.get(), c.JSON_INFO());
    connection->Connect();
    return connection;
  }
  // One value read through the server.
  std::string Scalar(const std::string& aDatabase, const std::string& aSql) {
    std::unique_ptr<TUniConnection> connection = Connect(aDatabase);
    std::string value;
    {
      // The inner scope destroys the query first and the transaction after it, both before
      // Disconnect. The value is declared outside so that it outlives them.
      std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(connection.get());
      std::unique_ptr<TUniQuery> query = CreateUniQuery(transaction.get());
      query->SQL().SetText(aSql);
      query->Open();
      // Only the first field of the first row is read, so the statement has to return at least one
      // row.
      value = query->Fields()[0].AsString();
    }
    connection->Disconnect();
    return value;
  }
  // One statement run through the server.
  void Execute(const std::string& aDatabase, const std::string& aSql) {
    std::unique_ptr<TUniConnection> connection = Connect(aDatabase);
    {
      std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(connection.get());
      std::unique_ptr<TUniQuery> query = CreateUniQueryWithUpdate(transaction.get());
      // The change is made in an explicit transaction and becomes visible to the updater's own
      // connection only through the commit below; if the statement throws, the commit is not
      // reached.
      StartUniTransaction(transaction.get(), true);
      query->SQL().SetText(aSql);
      query->ExecSQL();
      CommitUniTransaction(transaction.get());
    }
    connection->Disconnect();
  }
  // The name carries the day on which this is called, so it matches the updater's file only if
  // both happen on the same day.
  std::string Upgraded() const { return fFolder + "/UPGRADE/BOVARIS_UPGRADE_" + GetDateStamp() + ".FDB"; }

  static inline std::unique_ptr<TFirebirdTestServer> sServer;
  std::string fFolder;
  std::string production;
};

TEST_F(SafeUpgradeOnServer, SuccessLeavesTheUpgradedFileServedUnderTheProductionName) {
  auto u = Updater(sServer->User(), sServer->Password());
  u->dm.PerformSafeUpgrade();
  EXPECT_EQ(u->dm.errorCode, kResultSuccess) << u->Joined();
  // For a served database the first message joins server and path with a colon; on the embedded
  // engine the path stands alone.
  EXPECT_EQ(u->Messages().at(0), "Database: [" + sServer->Server() + ":" + production + "]");
  EXPECT_EQ(Scalar(production, "SELECT DBVERSION FROM HOME"), "818");
  // MON$SHUTDOWN_MODE is 0 for a database that is online, so this shows that the last shutdown was
  // undone.
  EXPECT_EQ(Scalar(production, "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
  std::vector<std::string> copies;
  for (const auto& e : fs::directory_iterator(fFolder + "/BKP")) copies.push_back(e.path().string());
  ASSERT_EQ(copies.size(), 1u);
  // The copy is opened through the server as well, and it still has the version from before the
  // upgrade.
  EXPECT_EQ(Scalar(copies[0], "SELECT DBVERSION FROM HOME"), "800");
}

TEST_F(SafeUpgradeOnServer, AFailedStepPutsTheCopyBackOnline) {
  // A table of step 803 is there already.
  Execute(production, "CREATE TABLE VAT_RATES (ID INTEGER)");
  auto u = Updater(sServer->User(), sServer->Password());
  u->dm.PerformSafeUpgrade();
  EXPECT_EQ(u->dm.errorCode, kResultUpgradeFailed) << u->Joined();
  // The production name leads to the copy taken before the first step, so the version is 800 and
  // not that of the last step that worked.
  EXPECT_EQ(Scalar(production, "SELECT DBVERSION FROM HOME"), "800");
  EXPECT_EQ(Scalar(production, "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
  // Steps 801 and 802 were committed before 803 met the existing table, so the file left under
  // UPGRADE stands at 802.
  EXPECT_EQ(Scalar(Upgraded(), "SELECT DBVERSION FROM HOME"), "802");
  // The only error is the step's.
  EXPECT_FALSE(u->Contains("Error : Target")) << u->Joined();
}

TEST_F(SafeUpgradeOnServer, AMarkedDatabaseGives11AndAnExistingCopyNameStopsBeforeAnyStep) {
  // A mark of 1 stands for an upgrade already under way. The updater has to stop on it before it
  // asks for a shutdown, which the missing log text shows.
  Execute(production, "UPDATE HOME SET UPDATEPROGRESS = 1");
  auto marked = Updater(sServer->User(), sServer->Password());
  marked->dm.PerformSafeUpgrade();
  EXPECT_EQ(marked->dm.errorCode, kResultUpgradeInProgress);
  EXPECT_FALSE(marked->Contains("Shut Down Database")) << marked->Joined();

  // The mark is cleared so that the second run gets past that check and reaches the copy.
  Execute(production, "UPDATE HOME SET UPDATEPROGRESS = 0");
  fs::create_directories(fFolder + "/BKP");
  // The copy's name holds the second in which it is made. A TDateTime counts days, so s / 86400.0
  // is s seconds, and the 60 files take each name of the next minute. The run has to reach the
  // copy within that time.
  const TDateTime now = Now();
  for (int s = 0; s < 60; ++s)
    std::ofstream(fFolder + "/BKP/BOVARIS_COPY_" + FormatDateTime("yyyy_m_d_h_n_s", now + s / 86400.0) +
                  ".FDB")
        << "copy";
  auto u = Updater(sServer->User(), sServer->Password());
  // A copy that cannot be made is reported both by an exception and by the code, unlike a failed
  // step, which sets only the code.
  EXPECT_THROW(u->dm.PerformSafeUpgrade(), std::exception);
  EXPECT_EQ(u->dm.errorCode, kResultUpgradeFailed) << u->Joined();
  EXPECT_EQ(Scalar(production, "SELECT DBVERSION FROM HOME"), "800");
  EXPECT_EQ(Scalar(production, "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
}

TEST_F(SafeUpgradeOnServer, AShutdownTheServerRefusesIsLoggedAndNothingIsMoved) {
  // A user who may read the database but not shut it down.
  TUpdaterUnderTest admin(production, sServer->Server(), sServer->User(), sServer->Password());
  admin.dm.ConnectToDatabaseOriginal();
  {
    // The updater's own connection serves here to create the limited user. Transaction and query
    // end with this scope, before the connection is closed.
    std::unique_ptr<TUniTransaction> t = CreateUniTransaction(&admin.dm.dbSource());
    std::unique_ptr<TUniQuery> q = CreateUniQueryWithUpdate(t.get());
    StartUniTransaction(t.get(), true);
    for (const char* sql :
         {"CREATE OR ALTER USER UPD_READER PASSWORD 'cititor-1'", "GRANT SELECT ON HOME TO UPD_READER"}) {
      q->SQL().SetText(sql);
      q->ExecSQL();
    }
    CommitUniTransaction(t.get());
  }
  // The administrator's attachment is closed so that the upgrade below does not run beside it and
  // meets only the missing rights.
  admin.dm.dbSource().Disconnect();

  auto u = Updater("UPD_READER", "cititor-1");
  // The test accepts a thrown error as well as a plain return. What counts is the code, the logged
  // error and the state of the files.
  try {
    u->dm.PerformSafeUpgrade();
  } catch (const std::exception&) {
  }
  EXPECT_EQ(u->dm.errorCode, kResultUpgradeFailed) << u->Joined();
  EXPECT_TRUE(u->Contains("Error : ")) << u->Joined();
  EXPECT_TRUE(fs::exists(production));
  // No file under UPGRADE means that the refused shutdown stopped the run before the move.
  EXPECT_FALSE(fs::exists(Upgraded()));
  EXPECT_EQ(Scalar(production, "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
}

}  // namespace
}  // namespace bovaris::testing
