// The structure version of a farm database: table HOME, whose first row holds
// DBVERSION and the mark UPDATEPROGRESS of a running upgrade.
#pragma once

#include "core/text/norva_base.h"

namespace bovaris {

// DBVERSION of the first row of HOME, read through a universal query on the
// transaction object; 0 when HOME has no row or the value is null.
int GetHomeDBVersion(TNorvaBaseClass* aTransaction);
// Writes DBVERSION of the first row of HOME on the transaction object (no
// commit). A HOME without rows raises "Tabela HOME este goala!".
void SetHomeDBVersion(TNorvaBaseClass* aTransaction, int aVersion);

}  // namespace bovaris
