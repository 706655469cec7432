// A first full send of the generated herd to the local test server by the
// synchronisation engine, against a bare loop posting the same prepared record
// texts and making the same two updates and commit per row. Prints rows per
// second of both and "ratio cloud_sync_send X.XX".
#include "bench/cloud_sync_support.h"

int main() { return bovaris::bench::RunSyncBench("send"); }
