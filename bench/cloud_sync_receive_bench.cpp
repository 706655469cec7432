// A first full receive of the generated herd from the local test server into
// an empty farm database by the synchronisation engine, against the same
// remote reads plus the same inserts bare, one transaction per row. Prints
// rows per second of both and "ratio cloud_sync_receive X.XX".
#include "bench/cloud_sync_support.h"

int main() { return bovaris::bench::RunSyncBench("receive"); }
