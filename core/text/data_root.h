// The data root: the machine-wide folder under which the suite keeps its logs,
// keys and update files ("NorvaSoft/Logging", ... keep their names below it).
#pragma once

#include <string>

namespace bovaris {

// $BOVARIS_DATA_ROOT when set; else /var/lib/bovaris when it is writable (or
// can be made in a writable /var/lib); else $XDG_DATA_HOME (an absolute path) or ~/.local/share.
// The folder is created when missing; the result ends with "/".
// Throws ENorvaError when no folder can be determined or created.
std::string ResolveDataRootFolder();

// The same choice without touching the disk (no folder is created).
std::string DataRootCandidate();

// The folder of the lock files that keep one program or service per instance:
// $BOVARIS_LOCK_DIR when set, else /run/lock when writable, else
// $XDG_RUNTIME_DIR, else the data root. Created when missing; ends with "/".
std::string ResolveLockFolder();

}  // namespace bovaris
