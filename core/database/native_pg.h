// PostgreSQL back end of the query layer (libpq). One transaction per
// connection; statements outside it commit by themselves. A connection is
// used by one thread at a time.
#pragma once

#include <memory>

#include "core/database/native_backend.h"

namespace bovaris {

std::unique_ptr<IBackendConnection> ConnectPostgres(const TConnectParams& params);

}  // namespace bovaris
