// The world of the engine's tests: the local cloud with one farm whose server
// keeps its own copy of the farm database, and workstations of that farm,
// each on its own copy, that run the engine against it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"
#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/sync/bovaris_syncronize.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"

namespace bovaris::synctest {

struct TLogLine {
  std::uint8_t component;
  TLOG_TYPEOF kind;
  std::string text;
};

struct TRunResult {
  std::vector<TLogLine> lines;
  std::vector<std::string> progress;
  std::string error;  // what left Syncronize, "" when nothing
  bool Has(const std::string& aText, std::uint8_t aComponent = kLOG_COMPONENT_SYNCRO_USER_INFO) const {
    for (const auto& l : lines)
      if (l.component == aComponent && l.text == aText) return true;
    return false;
  }
  bool HasPart(const std::string& aPart) const {
    for (const auto& l : lines)
      if (l.text.find(aPart) != std::string::npos) return true;
    return false;
  }
  std::string Dump() const {
    std::string out;
    for (const auto& l : lines)
      out += (l.component == kLOG_COMPONENT_SYNCRO_USER_INFO ? "U " : "D ") +
             std::to_string(static_cast<int>(l.kind)) + " " + l.text + "\n";
    return out + (error.empty() ? "" : "raised: " + error + "\n");
  }
};

// One workstation: its database copy and the connection the engine reads on.
class TWorkstation {
 public:
  TWorkstation(const std::string& aDatabase, std::string aTerminal) : fPath(aDatabase), fTerminal(std::move(aTerminal)) {
    SetupUniDacConnection(&fConn, R"({"DB_TYPEOF":2,"DB_DATABASE":")" + fPath +
                                      R"(","DB_USER":"SYSDBA","DB_PASS":"masterkey"})");
    fConn.Connect();
    fRead = CreateUniTransaction(&fConn);
  }
  ~TWorkstation() {
    fRead.reset();
    fConn.Disconnect();
  }
  TUniTransaction* Read() { return fRead.get(); }
  const std::string& Path() const { return fPath; }
  const std::string& Terminal() const { return fTerminal; }

  TRunResult Run(const TTerminalInfo& aInfo, bool aShowInterface = false, int aPageRows = 0) {
    TRunResult result;
    {
      TBovarisSyncronize engine(fRead.get());
      engine.SetLogObserver([&](std::uint8_t c, TLOG_TYPEOF k, const std::string& t) {
        result.lines.push_back({c, k, t});
      });
      if (aPageRows > 0) engine.SetRemotePageRows(aPageRows);
      engine.Setup(aInfo, fTerminal, aShowInterface);
      engine.SetupCallback([&](const std::string& json) { result.progress.push_back(json); });
      try {
        engine.Syncronize();
      } catch (const std::exception& e) {
        result.error = e.what();
      }
    }
    // The read transaction sees what the run's own transactions committed.
    if (IsUniTransactionActive(fRead.get())) CommitUniTransaction(fRead.get());
    return result;
  }

  // Statements in one transaction of their own.
  void Exec(const std::vector<std::string>& aStatements) {
    auto tr = CreateUniTransactionLike(fRead.get());
    StartUniTransaction(tr.get(), true);
    for (const auto& s : aStatements) {
      TUniversalQuery q(tr.get());
      q.SQL().SetText(s);
      q.ExecSQL();
    }
    CommitUniTransaction(tr.get());
    if (IsUniTransactionActive(fRead.get())) CommitUniTransaction(fRead.get());
  }
  // The first column of every row, as text ("<null>" for NULL).
  std::vector<std::string> Column(const std::string& aSQL) {
    if (IsUniTransactionActive(fRead.get())) CommitUniTransaction(fRead.get());
    TUniversalQuery q(fRead.get());
    q.SQL().SetText(aSQL);
    q.Open();
    std::vector<std::string> out;
    for (; !q.Eof(); q.Next()) {
      auto f = q.Fields()->Fields(0).IsNull() ? std::string("<null>") : q.Fields()->Fields(0).AsString();
      out.push_back(f);
    }
    q.Close();
    return out;
  }
  std::string Value(const std::string& aSQL) {
    auto c = Column(aSQL);
    return c.empty() ? std::string("<none>") : c[0];
  }

 private:
  std::string fPath;
  std::string fTerminal;
  TUniConnection fConn;
  std::unique_ptr<TUniTransaction> fRead;
};

// The cloud with one farm; the farm server starts on a fresh farm database.
struct TSyncWorld {
  testing::TempDir dir{"bovaris_sync_"};
  std::unique_ptr<testing::TCloudTestServer> cloud;
  testing::TFarmTestServer* farm = nullptr;
  TTerminalInfo info;

  // aPrepare writes the farm's starting rows into the template database
  // (before the generic owner gets its locality).
  explicit TSyncWorld(const std::function<void(const std::string&)>& aPrepare = {}) {
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    setenv("BOVARIS_DATA_ROOT", dir.File("data").c_str(), 1);
    setenv("BOVARIS_CONFIG_DIR", dir.File("config").c_str(), 1);
    cloud = std::make_unique<testing::TCloudTestServer>();
    std::filesystem::create_directories(dir.File("template"));
    fTemplate = testing::FreshFarmDatabase(dir.File("template"));
    if (aPrepare) aPrepare(fTemplate);
    {
      // The generic owner gets a locality (its locality is a required parent).
      TWorkstation prepare(fTemplate, "-");
      prepare.Exec({"INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD) VALUES (GEN_ID(JUDETE_GEN, 1), 'J-GEN', "
                    "'Judet', 'JG')",
                    "INSERT INTO LOCALITATI (ID, IDGLOBAL, IDJUDET, NUME) VALUES (GEN_ID(LOCALITATI_GEN, 1), "
                    "'L-GEN', (SELECT ID FROM JUDETE WHERE IDGLOBAL = 'J-GEN'), 'Localitate')",
                    "UPDATE PROPRIETARI SET IDLOCALITATE = (SELECT ID FROM LOCALITATI WHERE IDGLOBAL = 'L-GEN') "
                    "WHERE IDLOCALITATE IS NULL"});
    }
    fServerDatabase = CopyOfTemplate("server");
    farm = &cloud->AddFarm("RO1", "operator1", "parola-1", fServerDatabase);
    auto& api = TNorva_xData_ApiDataInfo::GetInstance();
    api.fAPI_AUTH_NORVA_SOFT = cloud->Address() + "/";
    api.fAPI_INFRASTRUCTURA_NORVA_SOFT = cloud->Address() + "/";
    api.fCALL_TIMEOUT = 60;
    TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB = testing::TCloudTestServer::RemoteTemplate();
    info.COD_CLIENT = "RO1";
    info.OA_USERNAME = "operator1";
    info.OA_PASSWORD = "parola-1";
  }
  std::string CopyOfTemplate(const std::string& aName) {
    const std::string path = dir.File(aName + ".FDB");
    std::filesystem::copy_file(fTemplate, path, std::filesystem::copy_options::overwrite_existing);
    return path;
  }
  // A new workstation on a copy of the farm's starting database.
  std::unique_ptr<TWorkstation> Workstation(const std::string& aTerminal) {
    return std::make_unique<TWorkstation>(CopyOfTemplate("ws_" + aTerminal + std::to_string(++fCopies)), aTerminal);
  }
  const std::string& ServerDatabase() const { return fServerDatabase; }
  std::string fTemplate;
  std::string fServerDatabase;
  int fCopies = 0;
  testing::TSyncTestSide& Server() { return farm->Sync(); }
  // The first column of a SELECT on the server's copy, as text.
  std::vector<std::string> ServerColumn(const std::string& aSQL) {
    std::vector<std::string> out;
    for (const auto& row : Server().Select(aSQL)) out.push_back(row[0].is_null() ? "<null>" : JSONValueText(row[0]));
    return out;
  }
  std::string ServerValue(const std::string& aSQL) {
    auto c = ServerColumn(aSQL);
    return c.empty() ? std::string("<none>") : c[0];
  }
  void ServerExec(const std::vector<std::string>& aStatements) {
    TJSONValue batch = TJSONValue::array();
    for (const auto& s : aStatements) batch.push_back({{"sql", s}});
    Server().Execute(batch);
  }
};

}  // namespace bovaris::synctest
