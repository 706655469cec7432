// BovarisCoreManagerGuardianService: the guardian service program.
#include "core/text/core_functions.h"
#include "services/guardian/core_manager_guardian.h"

BOVARIS_EMBED_FILE_VERSION("8.0.1.0");

int main(int argc, char** argv) { return bovaris::RunGuardianProgram(argc, argv); }
