/*
 * Gives the OA_USERNAME held in the process's terminal info.
 */
#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/registers/operators/operatori.h"

namespace bovaris {

std::string CloudAccountUserName() { return ProcessTerminalInfo().OA_USERNAME; }

}  // namespace bovaris
