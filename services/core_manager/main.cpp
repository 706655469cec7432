// BovarisCoreManagerService: the core manager service program.
#include "core/text/core_functions.h"
#include "services/core_manager/service_main.h"

BOVARIS_EMBED_FILE_VERSION("8.0.1.0");

int main(int argc, char** argv) { return bovaris::RunCoreManagerProgram(argc, argv); }
