// Database kinds and the plain connection record handed to worker threads.
#pragma once

#include <cstdint>
#include <string>

namespace bovaris {

enum TDB_TYPEOF : std::uint8_t { dbNone = 0, dbMSSQL = 1, dbFIREBIRD = 2, dbSQLITE = 3, dbPOSTGRES = 4 };

struct TDatabaseConnectionInfo {
  std::string mServerName;
  std::string mDatabasePath;
  std::string mFirebirdUser;
  std::string mFirebirdPass;
  std::int32_t mTypeOfDatabase = 0;
  bool mNeedUpgrade = false;
};

}  // namespace bovaris
