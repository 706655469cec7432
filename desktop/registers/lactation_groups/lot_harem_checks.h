// Duplicate checks of the harem-group dialog, kept apart from the herd data
// headers.
#pragma once

#include <string>

namespace bovaris {

class TIB_Transaction;

// Another harem group (not aExcludeID) with this name / this bull.
bool ExistLotHaremNume(TIB_Transaction& aTransaction, const std::string& aNume, int aExcludeID);
bool ExistLotHaremTaur(TIB_Transaction& aTransaction, int aIDTaur, int aExcludeID);

}  // namespace bovaris
