// The desktop program.
#include "core/text/core_functions.h"
#include "desktop/registers/feed/unitati_furnizori.h"
#include "desktop/registers/nomenclatures/register_nomenclatures.h"
#include "desktop/registers/operators/register_operators.h"
#include "desktop/shell/program.h"

BOVARIS_EMBED_FILE_VERSION("8.0.0.1");

int main(int argc, char** argv) {
  // The registers' windows and dialogs, by class name, before the main window
  // enables its actions.
  bovaris::RegisterNomenclatureWindows();
  bovaris::RegisterFeedWindows();
  bovaris::RegisterOperatorWindows();
  return bovaris::RunDesktopProgram(argc, argv);
}
