// UpdateBovaris: the program upgrader.
#include "core/text/core_functions.h"
#include "upgrader/upgrader_program.h"

BOVARIS_EMBED_FILE_VERSION("8.0.1.0");

// The result of RunUpgraderProgram becomes the exit code of the process.
int main(int argc, char** argv) { return bovaris::RunUpgraderProgram(argc, argv); }
