// UpdateBovarisDatabase7: the database updater of the older farm databases.
#include "core/text/core_functions.h"
#include "db_updater/edition7/program7.h"

// The third number is the structure version the updater produces.
BOVARIS_EMBED_FILE_VERSION("1.0.800.1");

int main(int argc, char** argv) { return bovaris::RunUpdater7Program(argc, argv); }
