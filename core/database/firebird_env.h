// The project's own Firebird root: a folder with firebird.conf (SuperClassic,
// so several programs can open one database file) and links to the system's
// plugins, character sets and messages. Every program points FIREBIRD at it
// before the client library starts.
#pragma once

#include <string>

namespace bovaris {

// When FIREBIRD is not set: creates (once per process) the root folder
// "<data root>/NorvaSoft/Firebird" and sets FIREBIRD to it. The data root is
// $BOVARIS_DATA_ROOT, else /var/lib/bovaris when writable, else $XDG_DATA_HOME
// (or ~/.local/share). Returns the value of FIREBIRD in effect.
// Throws ENorvaError when the folder cannot be prepared.
std::string EnsureFirebirdEnvironment();

// The folder EnsureFirebirdEnvironment uses: "<data root>/NorvaSoft/Firebird".
std::string DefaultFirebirdRoot();

// Writes firebird.conf and the links into `folder` (created when missing).
void PrepareFirebirdRoot(const std::string& folder);

}  // namespace bovaris
