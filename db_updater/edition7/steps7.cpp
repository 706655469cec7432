// The steps 307 to 800 in run order.
#include "db_updater/edition7/dm_main7.h"
#include "db_updater/edition7/step7.h"

namespace bovaris {

std::vector<TUpgradeStep> TdmMain7::Steps() {
  std::vector<TUpgradeStep> steps;
  AddSteps307To330(steps, *this);
  AddSteps331To356(steps, *this);
  AddSteps357To379(steps, *this);
  AddSteps400To728(steps, *this);
  AddSteps729To800(steps, *this);
  return steps;
}

}  // namespace bovaris
