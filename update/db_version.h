// The structure version of the farm database (HOME.DBVERSION), read through
// a connection of its own.
#pragma once

#include <string>

namespace bovaris {

// Opens a connection from the JSON form of a connection descriptor, reads
// HOME.DBVERSION (0 when HOME has no row) and closes everything again, also
// when a step raises; errors reach the caller.
int GetLocalDBVersion(const std::string& aConnectionJSON);

}  // namespace bovaris
