/*
 * Runs TNetClient against a real HTTP server on the loopback interface, so that transfers pass
 * through sockets without an outside network. Each test gets its own server, client and temporary
 * directory from the fixture, sets the routes it needs, makes its calls and checks the result's
 * fields. The download tests also check what is left on disk.
 */
#include "core/net/net_client.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/net/tests/local_http_server.h"
#include "core/testing/test_support.h"

namespace bovaris::net {
namespace {

using testing::TLocalHttpServer;

class NetClientTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the server outlives the client that talks to it.
  TLocalHttpServer server;
  TNetClient client;
  bovaris::testing::TempDir dir{"bovaris_net_"};
};

TEST_F(NetClientTest, GetReturnsTheBodyStatusAndContentType) {
  server.SetRoute("/a.txt", TLocalHttpServer::Text(200, "hello", "text/plain; charset=utf-8"));
  const TTransferResult r = client.Get(server.Url("/a.txt"));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.responseCode, 200);
  EXPECT_EQ(r.body, "hello");
  EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
}

TEST_F(NetClientTest, StatusesFromFourHundredFail) {
  // 400 is the lowest status that must fail. The result still carries the code, so a caller can
  // tell the cases apart.
  for (int status : {400, 404, 500}) {
    server.SetRoute("/s", TLocalHttpServer::Text(status, "bad"));
    const TTransferResult r = client.Get(server.Url("/s"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.responseCode, status);
    EXPECT_EQ(r.error, "HTTP " + std::to_string(status));
  }
}

TEST_F(NetClientTest, HeadGivesTheLengthOrMinusOne) {
  server.SetRoute("/sized", TLocalHttpServer::Text(200, std::string(1234, 'x')));
  TTransferResult r = client.Head(server.Url("/sized"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.size, 1234);
  // Without a Content-Length the size is unknown, which -1 keeps apart from an empty body of size
  // 0.
  TLocalHttpServer::TRoute noLength = TLocalHttpServer::Text(200, "abc");
  noLength.sendLength = false;
  server.SetRoute("/unsized", noLength);
  r = client.Head(server.Url("/unsized"));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.size, -1);
  EXPECT_EQ(server.Requests().back(), "HEAD /unsized");
}

TEST_F(NetClientTest, DownloadReplacesTheFileOnlyWhenComplete) {
  const std::string file = dir / "out.bin";
  std::ofstream(file) << "old";
  server.SetRoute("/f", TLocalHttpServer::Text(200, std::string(100000, 'z')));
  TTransferResult r = client.DownloadToFile(server.Url("/f"), file);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.size, 100000);
  EXPECT_EQ(bovaris::testing::ReadFile(file), std::string(100000, 'z'));
  // No route is set for this path, so the server answers 404. The file must keep what the first
  // download wrote, and no partial file may stay behind.
  r = client.DownloadToFile(server.Url("/missing"), file);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.responseCode, 404);
  EXPECT_EQ(bovaris::testing::ReadFile(file), std::string(100000, 'z'));
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

TEST_F(NetClientTest, AnUnreachableHostFailsWithAReason) {
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::UnusedLocalPort()) + "/x";
  const TTransferResult r = client.Get(url);
  // No HTTP answer exists here, so the reason must come from curlCode and the error text.
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.curlCode, 0);
  EXPECT_FALSE(r.error.empty());
}

TEST_F(NetClientTest, AProgressCallbackCanAbort) {
  server.SetRoute("/big", TLocalHttpServer::Text(200, std::string(2'000'000, 'q')));
  TTransferOptions options;
  // Returning false asks for the stop, here once 1000 or more of the 2,000,000 bytes have arrived,
  // well before the end.
  options.progress = [](std::int64_t done, std::int64_t) { return done < 1000; };
  const std::string file = dir / "big.bin";
  const TTransferResult r = client.DownloadToFile(server.Url("/big"), file, options);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.aborted);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

}  // namespace
}  // namespace bovaris::net
