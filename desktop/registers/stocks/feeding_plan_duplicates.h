// The duplicate check of feeding plans: the same recipe for the same group
// under another ID (deleted plans count too).
#pragma once

namespace bovaris {

class TIB_Transaction;

bool ExistPlanDuplicate(TIB_Transaction& aTransaction, int aIDReteta, int aIDLink, int aOwnID);

}  // namespace bovaris
