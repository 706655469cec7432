// A 50 MB download from a local HTTP server: the update engine's download
// helper against the curl program on the same file. Interleaved rounds
// (curl, helper, ...) after a warm-up; prints the medians and
// "ratio service_download X.XX" (helper / curl, target <= 1.1).
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/net/tests/local_http_server.h"
#include "update/download.h"

// POSIX leaves this declaration to the program. RunCurl passes it on so that curl runs with the
// environment of this process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes a copy, so the caller's order is kept. The vector must not be empty. With an even count
// the upper of the two middle values is returned: index 2 of 4.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool RunCurl(const std::string& url, const std::string& file) {
  std::vector<std::string> args{"curl", "-s", "-f", "-o", file, url};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must stay unchanged until the spawn. The list
  // has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // False as well when curl was ended by a signal. With -f, curl also exits nonzero on an HTTP
  // error, so an error page is not timed as a download.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // At least 3 rounds: an argument of 1, or one that is not a number, gives 3.
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
  // The process id in the name keeps two runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("bovaris_bench_download_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The enclosing block closes the stream, so the 52,428,800 bytes are written out before the
    // server is given the file.
    std::ofstream out(dir / "archive.zip", std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int i = 0; i < 50; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  bovaris::testing::TLocalHttpServer server;
  server.SetRoute("/archive.zip", bovaris::testing::TLocalHttpServer::File((dir / "archive.zip").string()));
  const std::string url = server.Url("/archive.zip");
  const std::string bareFile = (dir / "curl.zip").string(), oursFile = (dir / "ours.zip").string();

  const auto timeCurl = [&] {
    const auto t0 = Clock::now();
    // This time includes starting the curl process and waiting for its exit, while the helper runs
    // inside this process.
    if (!RunCurl(url, bareFile)) throw std::runtime_error("curl failed");
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  const auto timeOurs = [&] {
    const auto t0 = Clock::now();
    bovaris::DownloadFile(url, oursFile);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  int status = 0;
  try {
    // One untimed turn of each way before the rounds, with the results thrown away.
    timeCurl();
    timeOurs();
    std::vector<double> bare, ours;
    for (int i = 0; i < rounds; ++i) {
      bare.push_back(timeCurl());
      ours.push_back(timeOurs());
    }
    if (fs::file_size(oursFile) != fs::file_size(dir / "archive.zip"))
      throw std::runtime_error("size differs");
    std::printf("curl   median %.1f ms\nhelper median %.1f ms\n", Median(bare), Median(ours));
    std::printf("ratio service_download %.2f\n", Median(ours) / Median(bare));
  } catch (const std::exception& e) {
    // The ratio line is printed on failure too, with n/a, so output that is searched for it still
    // has one.
    std::printf("service_download: %s\nratio service_download n/a\n", e.what());
    status = 1;
  }
  std::error_code ec;
  // The error_code form does not throw, so a failed clean-up leaves the exit status as it was.
  fs::remove_all(dir, ec);
  return status;
}
