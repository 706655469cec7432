// The one-document-per-day check of milk documents (kept apart from the
// herd data headers).
#pragma once

#include "core/text/types.h"

namespace bovaris {

class TIB_Transaction;

// Another DOCUMENTE_LAPTE row of the kind on the date; aExcludeID (when
// above 0) is the row itself.
bool ExistDocumentLapte(TIB_Transaction& aTransaction, int aTypeOf, TDateTime aDate, int aExcludeID);

}  // namespace bovaris
