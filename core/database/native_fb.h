// Firebird back end of the query layer, over the client library's OO API.
// A connection is a plain path for the embedded engine or "host[/port]:path"
// for a server; the connection character set is UTF8, SQL dialect 3.
#pragma once

#include <memory>
#include <string>

#include "core/database/native_backend.h"

namespace bovaris {

std::unique_ptr<IBackendConnection> ConnectFirebird(const TConnectParams& params);

// "host[/port]:path" when a server is named, else the path itself.
std::string FirebirdConnectString(const std::string& server, const std::string& database, int port = 0);

// Creates an empty database (page size `pageSize`, default character set
// UTF8, dialect 3). Raises EDatabaseError with the engine's text.
void CreateFirebirdDatabase(const std::string& connectString, const std::string& user,
                            const std::string& password, int pageSize = 8192);

}  // namespace bovaris
