// The connection the updater is started with. The argument is the Base64
// form of the connection descriptor's JSON text; because a command line is
// readable by every local user, the same text may instead come from a file
// named "@<path>" (a regular file of the running user, unreadable to others,
// removed once read) or from standard input ("-").
#pragma once

#include <istream>
#include <string>

#include "core/database/database_connection.h"

namespace bovaris {

// The Base64 text the argument stands for (read from the file or from
// aInput when it names them). A file that is not a regular file of the
// running user, or that the group or others may read or write, is refused
// and, when it is the user's, removed.
std::string ReadConnectionArgument(const std::string& aArgument, std::istream& aInput);

// The connection's JSON text without the "DB_PASS" member, for the log.
std::string ConnectionJSONForLog(const TDatabaseConnection& aConnection);

}  // namespace bovaris
