// Runs synchronisations of one workstation database until it is stopped
// (the kill test stops it at random moments). Arguments: the cloud's
// address, the database file, the terminal identifier.
#include <cstdio>
#include <string>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/sync/bovaris_syncronize.h"

int main(int argc, char** argv) {
  using namespace bovaris;
  if (argc != 4) return 2;
  const std::string cloud = argv[1];
  auto& api = TNorva_xData_ApiDataInfo::GetInstance();
  api.fAPI_AUTH_NORVA_SOFT = cloud + "/";
  api.fAPI_INFRASTRUCTURA_NORVA_SOFT = cloud + "/";
  api.fCALL_TIMEOUT = 60;
  TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB = "http://127.0.0.1:<CLIENT_PORT>";
  TUniConnection conn;
  SetupUniDacConnection(&conn, std::string(R"({"DB_TYPEOF":2,"DB_DATABASE":")") + argv[2] +
                                   R"(","DB_USER":"SYSDBA","DB_PASS":"masterkey"})");
  conn.Connect();
  auto read = CreateUniTransaction(&conn);
  TTerminalInfo info;
  info.COD_CLIENT = "RO1";
  info.OA_USERNAME = "operator1";
  info.OA_PASSWORD = "parola-1";
  for (;;) {
    TBovarisSyncronize engine(read.get());
    engine.Setup(info, argv[3], false);
    engine.Syncronize();
    if (IsUniTransactionActive(read.get())) CommitUniTransaction(read.get());
    std::puts("run");
    std::fflush(stdout);
  }
}
