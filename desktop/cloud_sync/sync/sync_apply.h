// Writing a row received from the server into the local row being inserted
// or edited, column by column as the table's received list says.
#pragma once

#include "desktop/cloud_sync/sync/sync_record.h"

namespace bovaris {

class TSimpleCollection;
class TUniversalQuery;

// aParents holds one item per parent of the table, in its order:
// ValueInteger1 = the local ID, 0 for a key no local row has, -2 for an empty
// key (read as NULL). Writes IDGLOBAL (not for code 9) and REC_VERSION from
// the server's row; never ISDIRTY. Every failure is raised: a field missing on
// either side, a required parent that is NULL, a value the column refuses.
bool UpdateLocalRecordByTYPEOF(TUniversalQuery& aLocal, int aCode, const TSyncFieldSource& aServer,
                               const TSimpleCollection& aParents);

}  // namespace bovaris
