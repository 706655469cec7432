#include "desktop/herd_data/terminal_info.h"
#include "desktop/registers/operators/operatori.h"

namespace bovaris {

std::string CloudAccountUserName() { return ProcessTerminalInfo().OA_USERNAME; }

}  // namespace bovaris
