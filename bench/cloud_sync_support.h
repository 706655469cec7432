// The synchronisation engine on the generated herd against the local test
// server, shared by two benchmark programs: "send" (a first full send of the herd, against
// a bare loop posting the same prepared record texts to the same route and
// making the same two updates and commit per row) and "receive" (a first full
// receive of that server into an empty farm database, against the same remote
// reads plus the same inserts bare, one transaction per row). Prints rows per
// second of both and "ratio cloud_sync_send X.XX" / "ratio cloud_sync_receive X.XX".
#pragma once

#include <cstdio>
#include <filesystem>

#include "bench/bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/ib_obj_components.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"
#include "core/net/net_client.h"
#include "core/remote_db/remote_db.h"
#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/sync/bovaris_syncronize.h"
#include "desktop/cloud_sync/sync/sync_queries.h"
#include "desktop/cloud_sync/sync/sync_record.h"
#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"

namespace bovaris::bench {
namespace sync_bench {

// Times a full send or receive of a herd, by the engine and by a bare loop. RunSyncBench builds an
// empty and a herd database once; each round copies them over the same two working files, starts
// its own cloud server and returns only the seconds of the synchronising part. A round's databases
// must therefore be closed before the next round starts, which the scope of its local objects sees
// to. The bare rounds also leave their row count in g_rows, read right after they return.
struct TDb {
  TUniConnection conn;
  std::unique_ptr<TUniTransaction> read;
  explicit TDb(const std::string& aPath) {
    SetupUniDacConnection(&conn, R"({"DB_TYPEOF":2,"DB_DATABASE":")" + aPath +
                                     R"(","DB_USER":"SYSDBA","DB_PASS":"masterkey"})");
    conn.Connect();
    read = CreateUniTransaction(&conn);
  }
  // The transaction was created on conn, so it has to go before the connection is closed.
  ~TDb() {
    read.reset();
    conn.Disconnect();
  }
  // Runs the statements in order in one transaction, so a later one sees the rows of the earlier
  // ones. An exception leaves before the commit.
  void Exec(const std::vector<std::string>& aStatements) {
    auto tr = CreateUniTransactionLike(read.get());
    StartUniTransaction(tr.get(), true);
    for (const auto& s : aStatements) {
      TUniversalQuery q(tr.get());
      q.SQL().SetText(s);
      q.ExecSQL();
    }
    CommitUniTransaction(tr.get());
  }
};

// Every owner gets a locality (a required parent).
void GiveOwnersALocality(const std::string& aPath) {
  TDb db(aPath);
  // The order matters: the locality looks up its county by IDGLOBAL, and the owners then look up
  // the locality the same way.
  db.Exec({"INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD) VALUES (GEN_ID(JUDETE_GEN, 1), 'J-GEN', 'Judet', 'JG')",
           "INSERT INTO LOCALITATI (ID, IDGLOBAL, IDJUDET, NUME) VALUES (GEN_ID(LOCALITATI_GEN, 1), 'L-GEN', "
           "(SELECT ID FROM JUDETE WHERE IDGLOBAL = 'J-GEN'), 'Localitate')",
           "UPDATE PROPRIETARI SET IDLOCALITATE = (SELECT ID FROM LOCALITATI WHERE IDGLOBAL = 'L-GEN')"});
}

// Overwrites what the previous round left, so each round starts from the untouched template.
// Returns the target path so that the call can stand as an argument.
std::string Copy(const std::string& aFrom, const std::string& aTo) {
  std::filesystem::copy_file(aFrom, aTo, std::filesystem::copy_options::overwrite_existing);
  return aTo;
}

// Client code, user and password have to equal those given to AddFarm in the rounds.
TTerminalInfo Terminal() {
  TTerminalInfo info;
  info.COD_CLIENT = "RO1";
  info.OA_USERNAME = "operator1";
  info.OA_PASSWORD = "parola-1";
  return info;
}

// Changes process-wide settings. Each engine round has its own server, so this runs after that
// server exists and before the engine is set up.
void PointAt(testing::TCloudTestServer& aCloud) {
  auto& api = TNorva_xData_ApiDataInfo::GetInstance();
  api.fAPI_AUTH_NORVA_SOFT = aCloud.Address() + "/";
  api.fAPI_INFRASTRUCTURA_NORVA_SOFT = aCloud.Address() + "/";
  api.fCALL_TIMEOUT = 120;
  TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB = testing::TCloudTestServer::RemoteTemplate();
}

// Written by the bare rounds only; the engine rounds leave it alone.
inline int g_rows = 0;

// ---- send -------------------------------------------------------------------

double OursSend(const std::string& aHerd, const std::string& aEmpty, const std::string& aDir) {
  testing::TCloudTestServer cloud;
  cloud.AddFarm("RO1", "operator1", "parola-1", Copy(aEmpty, aDir + "/server.FDB"));
  PointAt(cloud);
  TDb ws(Copy(aHerd, aDir + "/ws.FDB"));
  // Declared after ws because it works on the transaction ws owns, and so is destroyed first.
  TBovarisSyncronize engine(ws.read.get());
  engine.Setup(Terminal(), "BENCH", false);
  return TimeOnce([&] { engine.Syncronize(); });
}

// Reads every row to send and builds its request body before the clock starts, so the timed part
// holds only the posts, the updates and the commits. Ten rows cost 10 posts, 20 updates and 10
// commits.
double BareSend(const std::string& aHerd, const std::string& aEmpty, const std::string& aDir) {
  testing::TCloudTestServer cloud;
  auto& farm = cloud.AddFarm("RO1", "operator1", "parola-1", Copy(aEmpty, aDir + "/server.FDB"));
  const std::string token = cloud.IssueToken("RO1");
  TDb ws(Copy(aHerd, aDir + "/ws.FDB"));
  struct TRow {
    std::string table, body;
    int id;
  };
  std::vector<TRow> rows;
  for (int code : SyncTableOrder()) {
    TUniversalQuery q(ws.read.get());
    q.SQL().SetText(SyncSendSQL(code));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      std::string record = BuildSyncRecord(code, 2, q);
      // Address and token belong to this round's server, so the bodies can't be kept from one
      // round to the next.
      record = SetSegmentString(record, "URI", farm.Address() + "/xDATA");
      record = SetSegmentString(record, "AUTH_JWT_TOKEN", token);
      rows.push_back({SyncTableByCode(code).Name, SuperObjectToString(TJSONValue{{"aJSON_PARAMS", record}}),
                      q.FieldByName("ID")->GetAsInteger()});
    }
  }
  // All rows are in memory by now, so the reading transaction ends before the timed writes begin.
  // The object stays in use as the model for the transaction of each row.
  CommitUniTransaction(ws.read.get());
  g_rows = static_cast<int>(rows.size());
  net::TNetClient client;
  net::TTransferOptions options;
  options.headers["Authorization"] = "Bearer " + token;
  const std::string url = farm.Address() + "/xDATA/BovarisSyncronize/InsertUpdateData";
  return TimeOnce([&] {
    for (const TRow& row : rows) {
      // A failed post ends the run, so a round that skipped rows never yields a time.
      if (!client.Post(url, row.body, "application/json", options).ok) throw std::runtime_error("post failed");
      auto tr = CreateUniTransactionLike(ws.read.get());
      StartUniTransaction(tr.get(), true);
      for (const char* set : {"REC_VERSION = 2", "ISDIRTY = 0"}) {
        TUniversalQuery q(tr.get());
        q.SQL().SetText("UPDATE " + row.table + " SET " + set + " WHERE ID = " + std::to_string(row.id));
        q.ExecSQL();
      }
      CommitUniTransaction(tr.get());
    }
  });
}

// ---- receive ----------------------------------------------------------------

double OursReceive(const std::string& aServer, const std::string& aEmpty, const std::string& aDir) {
  // The roles are the reverse of sending: the server gets the copy of the herd and the workstation
  // the empty database.
  testing::TCloudTestServer cloud;
  cloud.AddFarm("RO1", "operator1", "parola-1", Copy(aServer, aDir + "/server.FDB"));
  PointAt(cloud);
  TDb ws(Copy(aEmpty, aDir + "/ws.FDB"));
  TBovarisSyncronize engine(ws.read.get());
  engine.Setup(Terminal(), "BENCH", false);
  return TimeOnce([&] { engine.Syncronize(); });
}

// Unlike in the bare send, the remote reads lie inside the timed part, since fetching is part of
// receiving. Connecting to the server stays outside it.
double BareReceive(const std::string& aServer, const std::string& aEmpty, const std::string& aDir) {
  testing::TCloudTestServer cloud;
  auto& farm = cloud.AddFarm("RO1", "operator1", "parola-1", Copy(aServer, aDir + "/server.FDB"));
  const std::string token = cloud.IssueToken("RO1");
  TDb ws(Copy(aEmpty, aDir + "/ws.FDB"));
  RegisterRemoteDatabaseDrivers();
  TRemoteDBDatabase remote;
  remote.SetServerAddress(farm.Address());
  remote.SetToken(token);
  remote.Connect();
  int rows = 0;
  const double seconds = TimeOnce([&] {
    for (int code : SyncTableOrder()) {
      if (code == 80) continue;
      const TSyncTable& t = SyncTableByCode(code);
      TXDataset server(&remote);
      server.SQL().SetText(SyncReceiveSQL(code, 1));
      server.Open();
      // The table's own columns as the server has them, written as they come.
      std::vector<std::string> columns;
      for (int i = 0; i < server.FieldCount(); ++i) {
        const std::string name = server.Fields()[i].FieldName();
        bool alias = false;
        // One match with a parent's alias is enough to drop the column, as it is not one of the
        // table's own and the insert could not name it.
        for (const auto& p : t.Parents) alias |= name == p.Alias;
        if (!alias && name != "INSERT_TIMESTAMP" && name != "UPDATE_TIMESTAMP") columns.push_back(name);
      }
      std::string names, params;
      // Columns ID and NUME give "ID, NUME" and ":ID, :NUME"; the colon belongs to the separator,
      // so the first parameter needs its own.
      for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + columns[i];
        params += (i ? ", :" : ":") + columns[i];
      }
      // MATCHING makes a row whose key is already in the workstation database an update instead of
      // a second insert. The key is ID, except for table code 9, which is matched by OPTIONTAG.
      const std::string insert =
          std::string("UPDATE OR INSERT INTO ") + t.Name + " (" + names + ") VALUES (" + params + ") MATCHING (" +
          (code == 9 ? "OPTIONTAG" : "ID") + ")";
      for (; !server.Eof(); server.Next()) {
        auto tr = CreateUniTransactionLike(ws.read.get());
        StartUniTransaction(tr.get(), true);
        TUniversalQuery q(tr.get());
        q.SQL().SetText(insert);
        // Values are paired by name, so the column order of the remote query does not matter.
        for (const auto& c : columns) q.ParamByName(c)->SetAsVariant(server.FieldByName(c).AsVariant());
        q.ExecSQL();
        CommitUniTransaction(tr.get());
        ++rows;
      }
    }
  });
  g_rows = rows;
  return seconds;
}

}  // namespace sync_bench
}  // namespace bovaris::bench

namespace bovaris::bench {

// Prepares both templates once, then lets bare and engine rounds take turns. Any mode other than
// "receive" runs the send.
inline int RunSyncBench(const std::string& mode) {
  using namespace sync_bench;
  ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
  testing::TempDir dir("bovaris_sync_bench_");
  ::setenv("BOVARIS_DATA_ROOT", (dir.Path() + "/data").c_str(), 1);
  ::setenv("BOVARIS_CONFIG_DIR", (dir.Path() + "/config").c_str(), 1);
  RegisterRemoteDatabaseDrivers();
  std::filesystem::create_directories(dir.Path() + "/empty");
  std::filesystem::create_directories(dir.Path() + "/herd");
  const std::string empty = testing::FreshFarmDatabase(dir.Path() + "/empty");
  GiveOwnersALocality(empty);
  const std::string herd = testing::FreshFarmDatabase(dir.Path() + "/herd");
  {
    TIB_Connection db;
    db.Path = herd;
    db.Username = "SYSDBA";
    db.Password = "masterkey";
    db.Connect();
    THerdGeneratorOptions options;
    options.animals = 150;
    options.bulls = 8;
    options.years = 3;
    const THerdSummary s = GenerateHerd(db, options);
    std::fprintf(stderr, "herd: %d animals, %lld event rows\n", s.animals, static_cast<long long>(s.events));
    db.Disconnect();
  }
  // Has to follow the generator, because the update reaches only owners that already exist.
  GiveOwnersALocality(herd);
  if (mode == "receive") {
    // The server: the herd with every row at version 1.
    TDb db(herd);
    std::vector<std::string> s;
    for (int code : SyncTableOrder()) {
      const std::string t = SyncTableByCode(code).Name;
      s.push_back("UPDATE " + t + " SET REC_VERSION = 1");
      s.push_back("UPDATE " + t + " SET ISDIRTY = 0");
    }
    // The log row carries the same version 1 as the rows above, which is also the version the bare
    // receive passes to SyncReceiveSQL.
    s.push_back("INSERT INTO SYNCHRONIZE_LOG (ID, EVENTDATE, TYPEOF, REC_VERSION, ISREINITIALIZARE) VALUES "
                "(GEN_ID(SYNCHRONIZE_LOG_GEN, 1), CURRENT_TIMESTAMP, 1, 1, 0)");
    // Everything is committed together, and db closes at the end of this block, before the rounds
    // start copying the file.
    db.Exec(s);
  }
  const std::string round = dir.Path() + "/round";
  std::filesystem::create_directories(round);
  int bareRows = 0;
  const TInterleaved r = RunInterleavedTimed(
      1, 3,
      [&] {
        const double s = mode == "receive" ? BareReceive(herd, empty, round) : BareSend(herd, empty, round);
        // Taken over at once, inside the bare round; warm-up and timed rounds alike overwrite it,
        // so the last one stands.
        bareRows = g_rows;
        return s;
      },
      [&] { return mode == "receive" ? OursReceive(herd, empty, round) : OursSend(herd, empty, round); });
  // Both rates divide the same bare row count by a median time. With 6000 rows, 12 s bare and 15 s
  // ours, this prints 500 and 400 rows/s; if every round took that long, the ratio is 1.25.
  std::printf("%d rows: bare %.0f rows/s, ours %.0f rows/s\n", bareRows, bareRows / r.MedianBare(),
              bareRows / r.MedianOurs());
  return PrintInterleaved(mode == "receive" ? "cloud_sync_receive" : "cloud_sync_send", r);
}

}  // namespace bovaris::bench

