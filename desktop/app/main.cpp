// The desktop program.
#include "core/text/core_functions.h"
#include "desktop/registers/stocks/stock_windows.h"
#include "desktop/shell/program.h"

BOVARIS_EMBED_FILE_VERSION("8.0.0.1");

int main(int argc, char** argv) {
  bovaris::RegisterStockWindows();
  return bovaris::RunDesktopProgram(argc, argv);
}
