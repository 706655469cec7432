// SQLite back end of the query layer (sqlite3). One transaction per
// connection; statements outside it commit by themselves.
#pragma once

#include <memory>

#include "core/database/native_backend.h"

namespace bovaris {

// Options read from params.options: "ForceCreateDatabase" (True creates a
// missing file), "JournalMode" (jmWAL, jmDelete, ...), "Synchronous"
// (smNormal, smFull, smOff), "LockingMode" (lmNormal, lmExclusive),
// "BusyTimeout" (milliseconds, default 30000). Foreign keys are enforced.
std::unique_ptr<IBackendConnection> ConnectSqlite(const TConnectParams& params);

}  // namespace bovaris
