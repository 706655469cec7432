// The structure version of the farm database (HOME.DBVERSION), read through
// a connection of its own.
#pragma once

#include <string>

namespace bovaris {

class TUniTransaction;

// HOME.DBVERSION read through the transaction (0 when HOME has no row).
int ReadHomeDBVersion(TUniTransaction* aTransaction);

// Opens a connection from the JSON form of a connection descriptor, reads
// HOME.DBVERSION (0 when HOME has no row) and closes everything again, also
// when a step raises; errors reach the caller.
int GetLocalDBVersion(const std::string& aConnectionJSON);

}  // namespace bovaris
