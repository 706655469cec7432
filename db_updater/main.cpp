// UpdateBovarisDatabase: the database updater, edition 8.
#include "core/text/core_functions.h"
#include "db_updater/updater_program.h"

// The third number is the structure version the updater produces.
BOVARIS_EMBED_FILE_VERSION("1.0.818.1");

int main(int argc, char** argv) { return bovaris::RunUpdaterProgram(argc, argv); }
