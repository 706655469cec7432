// The semen inventories' server side over the farm server's remote-record
// access: against the local cloud (the open inventory and its opener, the
// creation, the deletion of the server's copy, an unreachable server), and
// the replies a creation may get, through a canned access.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/remote_db/remote_wire.h"
#include "core/text/core_functions.h"
#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/cloud_services.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/registers/stocks/semen_inventory_server.h"

namespace bovaris::testing {
namespace {

class SemenInventoryServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    sDir = new TempDir("bovaris_semen_server_");
    sCloud = new TCloudTestServer();
    for (const char* code : {"RO7", "RO9"}) {
      std::filesystem::create_directories(sDir->File(code));
      sFarms[code] = &sCloud->AddFarm(code, "op", "pw", FreshFarmDatabase(sDir->File(code)));
    }
    auto& api = TNorva_xData_ApiDataInfo::GetInstance();
    api.fAPI_AUTH_NORVA_SOFT = sCloud->Address();
    api.fAPI_INFRASTRUCTURA_NORVA_SOFT = sCloud->Address();
    TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB = TCloudTestServer::RemoteTemplate();
    ServerExec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) "
        "VALUES (501, 'Popescu', 'Ion', 'ion@ferma', 'x')");
  }
  static void TearDownTestSuite() {
    delete sCloud;
    delete sDir;
    sFarms.clear();
  }
  void SetUp() override { ServerExec("DELETE FROM INVENTAR_MATERIALSEMINAL"); }

  // A statement on the RO7 server's own database.
  static void ServerExec(const std::string& aSQL) {
    sFarms["RO7"]->Database().ExecuteBatch(TJSONValue::array({TJSONValue{{"sql", aSQL}}}));
  }
  // The first column of a query on the RO7 server's own database, one text per row.
  static std::vector<std::string> ServerRows(const std::string& aSQL) {
    TRemoteDatabaseService& db = sFarms["RO7"]->Database();
    std::lock_guard lock(db.Mutex());
    auto tx = db.Backend().NewTransaction();
    tx->Start(TTransactionParams{});
    auto stmt = db.Backend().Prepare(tx.get(), aSQL);
    stmt->Execute(tx.get(), nullptr);
    TRowStore rows;
    rows.Reset(stmt->Columns().size());
    while (stmt->Fetch(rows)) {
    }
    std::vector<std::string> out;
    for (std::size_t r = 0; r < rows.RowCount(); ++r)
      out.push_back(JSONValueText(remote_db::CellToJSON(rows, rows.Row(r)[0], stmt->Columns()[0])));
    tx->Commit(false);
    return out;
  }
  // The server side over a farm's access, as the program makes it.
  static TRemoteSemenInventoryServer ServerOf(const std::string& aCode) {
    return TRemoteSemenInventoryServer([aCode]() -> std::unique_ptr<IRemoteRecordAccess> {
      TTerminalInfo t;
      t.COD_CLIENT = aCode;
      TRemoteRecordAccessFactory factory;
      return factory.Create(t, sCloud->IssueToken(aCode));
    });
  }

  static TempDir* sDir;
  static TCloudTestServer* sCloud;
  static std::map<std::string, TFarmTestServer*> sFarms;
};

TempDir* SemenInventoryServerTest::sDir = nullptr;
TCloudTestServer* SemenInventoryServerTest::sCloud = nullptr;
std::map<std::string, TFarmTestServer*> SemenInventoryServerTest::sFarms;

TEST_F(SemenInventoryServerTest, TheOpenInventoryOnTheServerAndItsOpener) {
  struct Case {
    const char* rows;  // inventories on the server
    bool open;
    const char* nume;
    const char* prenume;
  };
  const Case cases[] = {
      {"", false, "", ""},
      {"(GEN_ID(INVENTAR_MATERIALSEMINAL_GEN, 1), 'A', 1, TIMESTAMP '2024-01-01 00:00:00', 501, TIMESTAMP "
       "'2024-01-09 00:00:00')",
       false, "", ""},
      {"(GEN_ID(INVENTAR_MATERIALSEMINAL_GEN, 1), 'B', 2, TIMESTAMP '2024-02-01 00:00:00', 501, NULL)", true,
       "Popescu", "Ion"},
      // An opener the server does not know: still an open inventory.
      {"(GEN_ID(INVENTAR_MATERIALSEMINAL_GEN, 1), 'C', 3, TIMESTAMP '2024-02-01 00:00:00', 999, NULL)", true,
       "", ""},
  };
  auto server = ServerOf("RO7");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    ServerExec("DELETE FROM INVENTAR_MATERIALSEMINAL");
    if (*c.rows)
      ServerExec(std::string("INSERT INTO INVENTAR_MATERIALSEMINAL (ID, IDGLOBAL, NRINVENTAR, DATABEGIN, "
                             "IDOPERATOR, DATAINCHIDERII) VALUES ") +
                 c.rows);
    std::string nume = "x", prenume = "y";
    EXPECT_EQ(server.FindOpenInventory(nume, prenume), c.open);
    if (c.open) {
      EXPECT_EQ(nume, c.nume);
      EXPECT_EQ(prenume, c.prenume);
    }
    // Each step ends disconnected: no cursor is left open on the server.
    EXPECT_EQ(sFarms["RO7"]->Database().OpenCursors(), 0u);
  }
}

TEST_F(SemenInventoryServerTest, CreationOnTheServerAndItsRefusal) {
  auto server = ServerOf("RO7");
  sFarms["RO7"]->ClearRequests();
  int nr = 0;
  TDateTime date = 0;
  std::string idGlobal;
  ASSERT_TRUE(server.CreateInventory(501, nr, date, idGlobal));
  EXPECT_EQ(date, EncodeDate(2024, 3, 1));
  EXPECT_EQ(idGlobal.rfind("INV-RO7-", 0), 0u);
  // The server keeps the row with the number it gave and the opener sent.
  EXPECT_EQ(
      ServerRows("SELECT NRINVENTAR || '|' || IDOPERATOR FROM INVENTAR_MATERIALSEMINAL WHERE IDGLOBAL = '" +
                 idGlobal + "'"),
      (std::vector<std::string>{std::to_string(nr) + "|501"}));
  bool sent = false;
  for (const auto& r : sFarms["RO7"]->Requests())
    if (r.target.find("CreateInventarMaterialSeminal") != std::string::npos) {
      sent = true;
      const TJSONValue body = StringToSuperObject(r.body);
      EXPECT_EQ(GetSegmentInteger(body.value("aJSON_PARAMS", ""), "OPERATOR_IDGLOBAL", true), 501);
    }
  EXPECT_TRUE(sent);
  // While it is open the server refuses another: nothing is answered back.
  int nr2 = -7;
  TDateTime date2 = -7;
  std::string idGlobal2 = "unchanged";
  EXPECT_FALSE(server.CreateInventory(501, nr2, date2, idGlobal2));
  EXPECT_EQ(nr2, -7);
  EXPECT_EQ(date2, -7);
  EXPECT_EQ(idGlobal2, "unchanged");
  EXPECT_EQ(ServerRows("SELECT COUNT(*) FROM INVENTAR_MATERIALSEMINAL"), (std::vector<std::string>{"1"}));
}

TEST_F(SemenInventoryServerTest, DeletingTheServersCopy) {
  auto server = ServerOf("RO7");
  int nr = 0;
  TDateTime date = 0;
  std::string kept, gone;
  ASSERT_TRUE(server.CreateInventory(501, nr, date, gone));
  ServerExec("UPDATE INVENTAR_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP");
  ASSERT_TRUE(server.CreateInventory(501, nr, date, kept));
  // A key that reads as SQL, and one the server does not have: nothing goes.
  for (const std::string key : {"x' OR '1'='1", "INV-RO7-404"}) {
    SCOPED_TRACE(key);
    EXPECT_NO_THROW(server.DeleteInventory(key));
    EXPECT_EQ(ServerRows("SELECT COUNT(*) FROM INVENTAR_MATERIALSEMINAL"), (std::vector<std::string>{"2"}));
  }
  server.DeleteInventory(gone);
  EXPECT_EQ(ServerRows("SELECT IDGLOBAL FROM INVENTAR_MATERIALSEMINAL"), (std::vector<std::string>{kept}));
  EXPECT_EQ(sFarms["RO7"]->Database().OpenCursors(), 0u);
}

// A farm server that cannot be reached: every step raises its error.
TEST_F(SemenInventoryServerTest, AnUnreachableServerRaisesAtEveryStep) {
  auto server = ServerOf("RO9");
  sFarms["RO9"]->Stop();
  std::string nume, prenume, idGlobal;
  int nr = 0;
  TDateTime date = 0;
  EXPECT_THROW(server.FindOpenInventory(nume, prenume), std::exception);
  EXPECT_THROW(server.CreateInventory(501, nr, date, idGlobal), std::exception);
  EXPECT_THROW(server.DeleteInventory("INV-RO9-1"), std::exception);
  EXPECT_EQ(nr, 0);
  EXPECT_EQ(idGlobal, "");
  // No access at all (the program installed none).
  TRemoteSemenInventoryServer none([] { return std::unique_ptr<IRemoteRecordAccess>(); });
  try {
    none.FindOpenInventory(nume, prenume);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), kSemenInventoryNeedsServer);
  }
}

// An access that answers the creation with a canned reply.
class TCannedCreation : public IRemoteRecordAccess {
 public:
  explicit TCannedCreation(std::string aReply) : fReply(std::move(aReply)) {}
  void ConnectToRemoteDatabase() override {}
  void DisconnectFromRemoteDatabase() override {}
  bool InsertUpdateData(const std::string&) override { return false; }
  bool GetRecordFromServerByTABLE_IDGLOBAL(const std::string&, const std::string&) override { return false; }
  bool GetRecordFromServerBySQL_IDGLOBAL(const std::string&, const std::string&) override { return false; }
  bool GetRecordFromServerBySQL(const std::string&) override { return false; }
  void ExecSQL(const std::string&) override {}
  bool DeleteRecordByTABLE_IDGLOBAL(const std::string&, const std::string&) override { return false; }
  std::string CreateInventarMaterialSeminalOnServer(const std::string&) override { return fReply; }
  TNativeDataSet& RemoteDataset() override { throw std::logic_error("no dataset"); }
  int ClientPort() const override { return 1; }

 private:
  std::string fReply;
};

TEST_F(SemenInventoryServerTest, TheRepliesACreationMayGet) {
  struct Case {
    const char* reply;
    enum { Done, Refused, Raises } outcome;
  };
  const Case cases[] = {
      {R"({"RESULT":1,"NRINVENTAR":12,"DATABEGIN":"2025.06.02 08:30:00","RESULT_IDGLOBAL":"G12"})",
       Case::Done},
      // A reply without RESULT counts as done.
      {R"({"NRINVENTAR":12,"DATABEGIN":"2025.06.02 08:30:00","RESULT_IDGLOBAL":"G12"})", Case::Done},
      {R"({"RESULT":0,"NRINVENTAR":12,"DATABEGIN":"2025.06.02 08:30:00","RESULT_IDGLOBAL":"G12"})",
       Case::Refused},
      {R"({"RESULT":2})", Case::Refused},
      // A row the server did not describe is not kept.
      {R"({"RESULT":1,"NRINVENTAR":12,"DATABEGIN":"2025.06.02 08:30:00","RESULT_IDGLOBAL":""})",
       Case::Refused},
      {R"({"RESULT":1,"NRINVENTAR":0,"DATABEGIN":"2025.06.02 08:30:00","RESULT_IDGLOBAL":"G12"})",
       Case::Refused},
      {R"({"RESULT":1,"NRINVENTAR":12,"DATABEGIN":"","RESULT_IDGLOBAL":"G12"})", Case::Refused},
      {R"({"RESULT":1,"DATABEGIN":"2025.06.02 08:30:00","RESULT_IDGLOBAL":"G12"})", Case::Raises},
      {R"({"RESULT":1,"NRINVENTAR":12,"DATABEGIN":"2025.13.40 08:30:00","RESULT_IDGLOBAL":"G12"})",
       Case::Raises},
      {"not json", Case::Raises},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    TRemoteSemenInventoryServer server([&c] { return std::make_unique<TCannedCreation>(c.reply); });
    int nr = -1;
    TDateTime date = -1;
    std::string idGlobal = "-";
    if (c.outcome == Case::Raises) {
      EXPECT_THROW(server.CreateInventory(3, nr, date, idGlobal), std::exception);
    } else {
      EXPECT_EQ(server.CreateInventory(3, nr, date, idGlobal), c.outcome == Case::Done);
    }
    if (c.outcome == Case::Done) {
      EXPECT_EQ(nr, 12);
      EXPECT_EQ(date, EncodeDateTime(2025, 6, 2, 8, 30, 0, 0));
      EXPECT_EQ(idGlobal, "G12");
    } else {
      EXPECT_EQ(nr, -1);
      EXPECT_EQ(idGlobal, "-");
    }
  }
}

// The program sets the server side only over an installed factory.
TEST_F(SemenInventoryServerTest, InstalledOverTheProgramsFactory) {
  SetRemoteRecordAccessFactory(nullptr);
  InstallSemenInventoryServer();
  EXPECT_EQ(SemenInventoryServer(), nullptr);
  TRemoteRecordAccessFactory factory;
  SetRemoteRecordAccessFactory(&factory);
  InstallSemenInventoryServer();
  ASSERT_NE(SemenInventoryServer(), nullptr);
  // It uses this workstation and the token the program holds.
  const TTerminalInfo saved = ProcessTerminalInfo();
  ProcessTerminalInfo().COD_CLIENT = "RO7";
  TerminalAdminToken = sCloud->IssueToken("RO7");
  ServerExec(
      "INSERT INTO INVENTAR_MATERIALSEMINAL (ID, IDGLOBAL, NRINVENTAR, DATABEGIN, IDOPERATOR) "
      "VALUES (GEN_ID(INVENTAR_MATERIALSEMINAL_GEN, 1), 'H', 8, TIMESTAMP '2024-02-01 00:00:00', 501)");
  std::string nume, prenume;
  EXPECT_TRUE(SemenInventoryServer()->FindOpenInventory(nume, prenume));
  EXPECT_EQ(nume + " " + prenume, "Popescu Ion");
  ProcessTerminalInfo() = saved;
  TerminalAdminToken.clear();
  SetSemenInventoryServer(nullptr);
  SetRemoteRecordAccessFactory(nullptr);
}

}  // namespace
}  // namespace bovaris::testing
