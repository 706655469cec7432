// The farm server's management worker draining a full queue (every document
// of the generated management database) against the same procedures called
// bare in one transaction through the Firebird API. Prints the drain's
// seconds and "ratio management_drain X.XX" (worker / bare).
#include <cstdio>
#include <filesystem>

#include "bench/bench_support.h"
#include "bench/management_generator.h"
#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/test_server/management_worker.h"

namespace bovaris::bench {
namespace {

// The queue drained with the procedures alone: movements of each queued
// document, then each product's acquisition values, card and evolution from
// its earliest queued day; the queues emptied; committed.
void DrainBare(const std::string& aDatabaseFile) {
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, aDatabaseFile);
  ITransaction* tra = att->startTransaction(&st, 0, nullptr);
  Check(st);
  const auto exec = [&](const std::string& sql) {
    att->execute(&st, tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    Check(st);
  };
  std::vector<std::vector<unsigned char>> rows;
  // Documents: (IDLINK, TYPEOF_LINK) as two integers.
  FetchAllBare(att, tra, st, "SELECT DISTINCT IDLINK, TYPEOF_LINK FROM STOCK_DIRTY_DOCUMENTS", rows);
  IStatement* probe =
      att->prepare(&st, tra, 0, "SELECT DISTINCT IDLINK, TYPEOF_LINK FROM STOCK_DIRTY_DOCUMENTS", 3,
                   IStatement::PREPARE_PREFETCH_METADATA);
  Check(st);
  IMessageMetadata* meta = probe->getOutputMetadata(&st);
  const unsigned o0 = meta->getOffset(&st, 0), o1 = meta->getOffset(&st, 1);
  meta->release();
  probe->free(&st);
  for (const auto& r : rows) {
    int id, kind;
    std::memcpy(&id, r.data() + o0, 4);
    std::memcpy(&kind, r.data() + o1, 4);
    exec(std::string(kind < 30 ? "EXECUTE PROCEDURE INSERT_UPDATE_M_INTRARE_STOCK("
                               : "EXECUTE PROCEDURE INSERT_UPDATE_M_IESIRE_STOCK(") +
         std::to_string(id) + ", " + std::to_string(kind) + ")");
  }
  exec("DELETE FROM STOCK_DIRTY_DOCUMENTS");
  exec(
      "EXECUTE BLOCK AS DECLARE P INTEGER; DECLARE D DATE; BEGIN"
      " FOR SELECT IDPRODUCT, MIN(EVENT_DATE) FROM PRODUCTS_ACQ_FD_ES_DIRTY GROUP BY IDPRODUCT INTO :P, :D "
      "DO BEGIN"
      " EXECUTE PROCEDURE RECOMPUTE_PRODUCT_ACQ(:P, :D);"
      " EXECUTE PROCEDURE RECOMPUTE_FISA_DEPOZIT(:P, :D);"
      " EXECUTE PROCEDURE RECOMPUTE_EVOLUTIE_STOC(:P, :D); END END");
  exec("DELETE FROM PRODUCTS_ACQ_FD_ES_DIRTY");
  tra->commit(&st);
  Check(st);
  att->detach(&st);
  Check(st);
  st.dispose();
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  using namespace bovaris;
  using namespace bovaris::bench;
  ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
  testing::TempDir dir("bovaris_mg_drain_");
  const std::string file = testing::FreshFarmDatabase(dir.Path());
  const TManagementSummary s = GenerateManagement(file);
  std::fprintf(stderr, "management: %d products, %d receipts, %d exit lines\n", s.products, s.receipts,
               s.exitLines);

  testing::TRemoteDatabaseService service(file);
  testing::TManagementWorker worker(service);
  std::fprintf(stderr, "first drain: %.2f s\n", TimeOnce([&] { worker.Drain(); }));
  double lastDrain = 0;
  const TInterleaved r = RunInterleavedTimed(
      1, 3,
      [&] {
        RequeueManagement(file);
        return TimeOnce([&] { DrainBare(file); });
      },
      [&] {
        RequeueManagement(file);
        lastDrain = TimeOnce([&] { worker.Drain(); });
        return lastDrain;
      });
  std::printf("management drain: %.2f s (2,000 receipts, 20,000 exit lines, 300 products)\n", r.MedianOurs());
  (void)lastDrain;
  return PrintInterleaved("management_drain", r);
}
