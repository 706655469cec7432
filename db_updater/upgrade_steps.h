// The numbered steps 801 to 818 that raise a farm database of version 800
// to 818. Every object in its final form is taken by name from the farm
// database's structure scripts (db/sql); the forms a step needs before the
// final one are the updater's own step scripts (db_updater/step_sql).
#pragma once

#include <vector>

#include "db_updater/dm_main.h"

namespace bovaris {

std::vector<TUpgradeStep> UpgradeSteps();

}  // namespace bovaris
