/*
 * Checks the download functions against a local HTTP server, and the host settings against small
 * ini files. Each download test sets the routes it needs, calls the function with a URL of that
 * server and compares the file, text or size, or the exact error text. The settings test changes
 * process-wide settings and puts them back at its end.
 */
#include "update/download.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/net/tests/local_http_server.h"
#include "core/testing/test_support.h"

namespace bovaris {
namespace {

using testing::ErrorOf;
using testing::TLocalHttpServer;

class DownloadTest : public ::testing::Test {
 protected:
  TLocalHttpServer server;
  testing::TempDir dir{"bovaris_download_"};
};

TEST_F(DownloadTest, DownloadFileCreatesTheFolderAndWritesTheBody) {
  server.SetRoute("/update8/bovaris/8.0.1.16/Bovaris.zip",
                  TLocalHttpServer::Text(200, std::string(70000, 'b')));
  // Neither Update nor Install exists yet, so DownloadFile has to create both levels.
  const std::string file = dir / "Update/Install/Bovaris.zip";
  EXPECT_TRUE(DownloadFile(server.Url("/update8/bovaris/8.0.1.16/Bovaris.zip"), file));
  EXPECT_EQ(testing::ReadFile(file), std::string(70000, 'b'));
}

TEST_F(DownloadTest, A404LeavesNoFileAndNamesUrlFileAndStatus) {
  const std::string url = server.Url("/missing.zip");
  const std::string file = dir / "Install/missing.zip";
  std::filesystem::create_directories(dir / "Install");
  // The file is there before the call, so the test shows that a failed download also removes an
  // earlier archive, which could otherwise be taken for the new one.
  std::ofstream(file) << "an older archive";
  EXPECT_EQ(
      ErrorOf([&] { DownloadFile(url, file); }),
      "DownloadFile error (" + url + " -> " + file + "): Download failed. URL: " + url + " StatusCode: 404");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

TEST_F(DownloadTest, AnUnreachableHostRaisesWithTheUrl) {
  // Nothing listens on this port, so the connection itself fails and there is no HTTP status to
  // report.
  const std::string url =
      "http://127.0.0.1:" + std::to_string(testing::UnusedLocalPort()) + "/newVersion.txt";
  const std::string text = ErrorOf([&] { GetUrlAsString(url); });
  EXPECT_TRUE(text.starts_with("GetUrlAsString error (" + url + "): ")) << text;
  const std::string file = dir / "x.zip";
  EXPECT_TRUE(ErrorOf([&] {
                DownloadFile(url, file);
              }).starts_with("DownloadFile error (" + url + " -> " + file + "): "));
  EXPECT_FALSE(std::filesystem::exists(file));
  // A marker value: on failure the function must return false and leave the caller's size
  // untouched.
  std::int64_t size = 123;
  EXPECT_FALSE(GetRemoteFileSize(url, size));
  EXPECT_EQ(size, 123);
}

TEST_F(DownloadTest, GetUrlAsStringChecksTheStatusAndDecodesTheCharset) {
  server.SetRoute("/newVersion.txt", TLocalHttpServer::Text(200, R"({"Bovaris":"8.0.1.16"})", "text/plain"));
  EXPECT_EQ(GetUrlAsString(server.Url("/newVersion.txt")), R"({"Bovaris":"8.0.1.16"})");
  // The byte E3 is U+00E3 in ISO-8859-1, which is C3 A3 in UTF-8. The UTF-8 text further down must
  // pass unchanged, so the conversion has to follow the charset of the response.
  server.SetRoute("/latin1.txt", TLocalHttpServer::Text(200, "Ferm\xe3", "text/plain; charset=ISO-8859-1"));
  EXPECT_EQ(GetUrlAsString(server.Url("/latin1.txt")), "Ferm\xc3\xa3");
  server.SetRoute("/utf8.txt", TLocalHttpServer::Text(200, "Ferm\xc4\x83", "text/plain; charset=utf-8"));
  EXPECT_EQ(GetUrlAsString(server.Url("/utf8.txt")), "Ferm\xc4\x83");
  const std::string url = server.Url("/none.txt");
  EXPECT_EQ(ErrorOf([&] { GetUrlAsString(url); }),
            "GetUrlAsString error (" + url + "): Failed to GET " + url + " (Status 404)");
}

TEST_F(DownloadTest, RemoteFileSize) {
  server.SetRoute("/sized.zip", TLocalHttpServer::Text(200, std::string(4321, 's')));
  TLocalHttpServer::TRoute unsized = TLocalHttpServer::Text(200, "abc");
  // Without a Content-Length the call still succeeds and gives -1, which keeps an unknown size
  // apart from the false of a failed request.
  unsized.sendLength = false;
  server.SetRoute("/unsized.zip", unsized);
  std::int64_t size = 0;
  EXPECT_TRUE(GetRemoteFileSize(server.Url("/sized.zip"), size));
  EXPECT_EQ(size, 4321);
  EXPECT_TRUE(GetRemoteFileSize(server.Url("/unsized.zip"), size));
  EXPECT_EQ(size, -1);
  EXPECT_FALSE(GetRemoteFileSize(server.Url("/absent.zip"), size));
  // The size is asked with HEAD, so no archive is transferred just to learn its length.
  EXPECT_EQ(server.Requests().back(), "HEAD /absent.zip");
}

}  // namespace
}  // namespace bovaris

namespace bovaris {
namespace {

TEST(UpdateHostSettingsTest, TheHostAndItsAuthoritiesComeFromTheIni) {
  testing::TempDir dir("bovaris_update_host_");
  // A copy of the process-wide settings, restored at the end so that later tests do not see the
  // last case's host. The checks in the loop are EXPECTs, so a failed one does not skip the
  // restoring.
  const TUpdateHostSettings saved = UpdateHostSettings();
  struct Case {
    const char* ini;
    const char* host;
    const char* caFile;
    const char* versionFile;
  };
  // An empty ini gives the default host. The second case prefers the CA_FILE of [UPDATE] to that
  // of [API_DATA] and keeps "//" in the setting, yet the URL has one slash. The third falls back
  // to the CA_FILE of [API_DATA] and gets the slash its host lacks.
  const Case cases[] = {
      {"", "https://download.norvasoft.ro/", "",
       "https://download.norvasoft.ro/download/bovaris/update8/newVersion.txt"},
      {"[UPDATE]\nDOWNLOAD_HOST=https://h.example//\nCA_FILE=/a/ca.pem\n[API_DATA]\nCA_FILE=/b/ca.pem\n",
       "https://h.example//", "/a/ca.pem", "https://h.example/download/bovaris/update8/newVersion.txt"},
      {"[UPDATE]\nDOWNLOAD_HOST=http://127.0.0.1:8080\n[API_DATA]\nCA_FILE=/b/ca.pem\n", "http://127.0.0.1:8080",
       "/b/ca.pem", "http://127.0.0.1:8080/download/bovaris/update8/newVersion.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    LoadUpdateHostSettings(dir.File("Bovaris8.ini", c.ini));
    EXPECT_EQ(UpdateHostSettings().DOWNLOAD_HOST, c.host);
    EXPECT_EQ(UpdateHostSettings().CA_FILE, c.caFile);
    EXPECT_EQ(GetVersionFileUrl(), c.versionFile);
  }
  UpdateHostSettings() = saved;
}

}  // namespace
}  // namespace bovaris
