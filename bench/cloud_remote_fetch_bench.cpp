// 10,000 milk controls (every column of LACTATIEDETAILS) of the generated
// herd read through the remote-database driver from the local test server,
// against the same rows read through the universal query on the embedded
// database. Prints "ratio cloud_remote_fetch X.XX" (remote / embedded).
#include <cstdio>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/uni_dac_components.h"
#include "core/database/universal_query.h"
#include "core/remote_db/remote_db.h"
#include "core/testing/remote_db_test_server.h"

namespace bovaris::bench {
namespace {

constexpr const char* kSQL = "SELECT FIRST 10000 * FROM LACTATIEDETAILS ORDER BY ID";
constexpr const char* kToken = "bench-token";

// Reads every column of every row as text; the count of characters read.
std::size_t ReadAll(TUniversalQuery& q) {
  std::size_t chars = 0, rows = 0;
  q.SQL().SetText(kSQL);
  q.Open();
  TFields& fields = *q.Fields();
  for (; !q.Eof(); q.Next()) {
    for (int i = 0; i < fields.Count(); ++i) chars += fields[i].AsString().size();
    ++rows;
  }
  q.Close();
  if (rows != 10000) throw std::runtime_error("the herd has fewer than 10000 milk controls");
  return chars;
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  using namespace bovaris;
  using namespace bovaris::bench;
  TFreshFarmConnection farm("bovaris_cloud_bench_");
  const THerdSummary herd = GenerateHerd(farm.Connection());
  std::fprintf(stderr, "herd: %d animals, %lld event rows\n", herd.animals, static_cast<long long>(herd.events));
  farm.Connection().Disconnect();

  RegisterRemoteDatabaseDrivers();
  testing::TRemoteDBTestServer server(farm.Database(), kToken);
  server.Start();
  TRemoteDBDatabase remote;
  remote.SetServerAddress(server.Address());
  remote.SetToken(kToken);
  remote.SetPageRows(2000);

  TUniConnection local;
  local.ProviderName = "InterBase";
  local.Database = farm.Database();
  local.Username = "SYSDBA";
  local.Password = "masterkey";
  local.Connect();
  TUniTransaction tra(&local);

  std::size_t a = 0, b = 0;
  const TInterleaved r = RunInterleaved(
      2, 9,
      [&] {
        TUniversalQuery q(&tra);
        a = ReadAll(q);
      },
      [&] {
        TUniversalQuery q(&remote);
        b = ReadAll(q);
      });
  if (a != b) {
    std::fprintf(stderr, "the two ways read different texts (%zu, %zu characters)\n", a, b);
    return 1;
  }
  return PrintInterleaved("cloud_remote_fetch", r);
}
