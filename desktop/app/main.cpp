// The desktop program.
#include "core/text/core_functions.h"
#include "desktop/registers/lactation_groups/register_lactation_groups.h"
#include "desktop/shell/program.h"

BOVARIS_EMBED_FILE_VERSION("8.0.0.1");

int main(int argc, char** argv) {
  // The registers' windows and dialogs, by class name, before the main window
  // enables its actions.
  bovaris::RegisterLactationGroupWindows();
  return bovaris::RunDesktopProgram(argc, argv);
}
