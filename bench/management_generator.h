// A generated management database for the benchmarks: 300 goods, 2,000
// closed receipts of 3 lines and 2,000 closed consumptions of 10 lines
// (20,000 exit lines) over the last year, written into a farm database with
// every document queued for recomputation.
#pragma once

#include <string>

namespace bovaris::bench {

struct TManagementSummary {
  int products = 0, receipts = 0, receiptLines = 0, exits = 0, exitLines = 0;
};

TManagementSummary GenerateManagement(const std::string& aDatabaseFile);
// Queues every document again, as after a change of each (committed).
void RequeueManagement(const std::string& aDatabaseFile);

}  // namespace bovaris::bench
