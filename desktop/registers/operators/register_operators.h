// Registers the operators window, the operator, owner-access, operator
// identification, billing-details and password dialogs and the SQL console.
#pragma once

namespace bovaris {

void RegisterOperatorWindows();

}  // namespace bovaris
