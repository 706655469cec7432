// A contract round trip (bsGetCurrentVersionFromServer through the call
// frame) against a bare TNetClient request of the same route with the same
// bearer, both to a local server. Prints "ratio cloud_call X.XX".
#include <httplib.h>

#include <cstdio>

#include "bench/bench_support.h"
#include "core/net/net_client.h"
#include "core/testing/remote_db_test_server.h"
#include "desktop/cloud_sync/client/xdata_functions.h"

// Runs rounds of 200 sequential GETs in two ways against a local server that answers with a fixed
// JSON value. The first way builds the request by hand with a new client per call; the second
// hands the same address and token, as JSON text, to the contract function. Both add each answer
// to one sum, which has to match before a ratio is printed.
int main() {
  using namespace bovaris;
  using namespace bovaris::bench;
  testing::TLocalHttpServer server;
  server.Http().Get("/xDATA/BovarisSyncronize/GetCurrentVersionFromServer",
                    [](const httplib::Request& req, httplib::Response& res) {
                      if (req.get_header_value("Authorization") != "Bearer bench-token") res.status = 401;
                      res.set_content(R"({"value":42})", "application/json");
                    });
  server.Start();
  const std::string base = server.Address() + "/xDATA";
  const std::string params =
      TJSONValue{{"URI", base}, {"CLIENT_ID", "RO1"}, {"AUTH_JWT_TOKEN", "bench-token"}}.dump();
  constexpr int kCalls = 200;
  int sum = 0;
  const TInterleaved r = RunInterleaved(
      2, 9,
      [&] {
        net::TTransferOptions o;
        o.connectTimeoutSec = 10;
        o.timeoutSec = 120;
        o.headers["Authorization"] = "Bearer bench-token";
        for (int i = 0; i < kCalls; ++i) {
          const auto res = net::TNetClient().Get(base + "/BovarisSyncronize/GetCurrentVersionFromServer", o);
          sum += static_cast<int>(TJSONValue::parse(res.body)["value"].get<int>());
        }
      },
      [&] {
        for (int i = 0; i < kCalls; ++i) sum += TNorva_xDATA_Functions::bsGetCurrentVersionFromServer(params);
      });
  // Warm-up rounds count too: 2 + 9 = 11 rounds, 2 ways, 200 calls of 42 each give 184800.
  // Changing the round numbers above means changing the 11 here.
  if (sum != 42 * kCalls * 2 * 11) {
    std::fprintf(stderr, "unexpected answers\n");
    return 1;
  }
  return PrintInterleaved("cloud_call", r);
}
