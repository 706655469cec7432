// The farm server's management worker (a test double of the real one): it
// drains the queues that the management procedures fill, rebuilding stock
// movements and recomputing each queued product's acquisition values,
// warehouse card and stock evolution. Run on demand; no timer.
#pragma once

#include "core/testing/remote_db_test_server.h"

namespace bovaris::testing {

struct TDrainResult {
  int documents = 0;  // documents whose stock movements were rebuilt
  int products = 0;   // products recomputed
};

class TManagementWorker {
 public:
  explicit TManagementWorker(TRemoteDatabaseService& database) : fDatabase(database) {}
  // Everything queued when it starts, in one transaction.
  TDrainResult Drain();

 private:
  TRemoteDatabaseService& fDatabase;
};

}  // namespace bovaris::testing
