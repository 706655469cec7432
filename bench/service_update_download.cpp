// A 200 MB archive taken by an update target (the size asked, the download,
// the digest checked against the version file) against the curl program
// fetching the same file followed by sha256sum. Interleaved rounds (bare,
// ours, ...) after a warm-up; prints the medians and
// "ratio service_update_download X.XX" (ours / bare, target <= 1.1).
#include <fcntl.h>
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
#include "core/text/core_functions.h"
#include "update/download.h"
#include "update/services_tables.h"
#include "update/update_manager.h"

// Declared by the program, as POSIX asks. Run passes it to the spawned programs, which therefore
// also see the variables set in main.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs a program found through PATH and waits for it, with its standard output sent to a file that
// is created or emptied first. True only for a normal exit with code 0. The argument list must not
// be empty, as its first entry is the program name.
bool Run(std::vector<std::string> args, const std::string& out = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // Destroyed before the error is looked at, so the actions are freed on both paths.
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
  const fs::path dir = fs::temp_directory_path() / ("bovaris_bench_update_" + std::to_string(::getpid()));
  fs::create_directories(dir / "install");
  fs::create_directories(dir / "served");
  ::setenv("BOVARIS_DATA_ROOT", (dir / "data").c_str(), 1);
  ::setenv("BOVARIS_LOCK_DIR", (dir / "lock").c_str(), 1);
  const std::string archive = (dir / "served/Bovaris.zip").string();
  {
    std::ofstream out(archive, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int i = 0; i < 200; ++i) {
      // The block number, 0 to 199, fits in one byte, so no two of the 200 blocks are the same.
      block[0] = static_cast<char>(i);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  std::ofstream(dir / "install/Bovaris", std::ios::binary) << "program" << '\0' << "BOVARIS-FILE-VERSION:8.0.1.15" << '\0';
  // Computed from the served archive itself and before any timing. The version file carries it as
  // the expected digest.
  const std::string digest = bovaris::GetFileSHA256(archive);
  const std::string versionFile =
      R"({"Bovaris":"8.0.1.16","Bovaris_HASH":")" + digest + R"("})";

  bovaris::testing::TLocalHttpServer server;
  server.SetRoute("/download/bovaris/update8/bovaris/8.0.1.16/Bovaris.zip",
                  bovaris::testing::TLocalHttpServer::File(archive));
  // Points the update code at the local server. The route above has to match the path that code
  // asks for, including the version number.
  bovaris::UpdateHostSettings().DOWNLOAD_HOST = server.Url("/");
  const std::string url = server.Url("/download/bovaris/update8/bovaris/8.0.1.16/Bovaris.zip");
  const std::string bareFile = (dir / "curl.zip").string();

  const auto timeBare = [&] {
    const auto t0 = Clock::now();
    if (!Run({"curl", "-s", "-f", "-o", bareFile, url})) throw std::runtime_error("curl failed");
    // The second half of the bare way: the file is read again from disk for its digest. Both
    // process starts count in the time.
    if (!Run({"sha256sum", bareFile}, (dir / "sum.txt").string())) throw std::runtime_error("sha256sum failed");
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  const auto timeOurs = [&] {
    // A new manager for each call, so no state from an earlier round carries over. The target is a
    // reference obtained from it and is used only while it lives.
    bovaris::TUpdateManager manager;
    bovaris::TObjectUpdateHelper& target =
        manager.AddObject(bovaris::GetUpdateTargetInfo((dir / "install").string(), 1));
    // Removes the archive of the previous round so that the download starts from nothing. In the
    // first round there may be no such file, which remove does not treat as an error.
    fs::remove(target.TEMP_FULL_ZIP_NAME());
    manager.SetInfoServer(versionFile);
    manager.CheckAll();
    // The version information is set and checked before the clock starts, so the time covers
    // DownloadAll alone.
    const auto t0 = Clock::now();
    manager.DownloadAll();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // The comparison is with the exact status text, so a change of that text in the update code
    // makes this benchmark fail. It comes after the clock is read.
    if (target.INFO_STATUS() != "fisier descarcat") throw std::runtime_error("digest not verified");
    return ms;
  };
  int status = 0;
  try {
    timeBare();
    timeOurs();
    std::vector<double> bare, ours, ratios;
    for (int i = 0; i < rounds; ++i) {
      bare.push_back(timeBare());
      ours.push_back(timeOurs());
      // Each ratio pairs two neighbouring runs, and the median is taken over the ratios. For pairs
      // 100/110, 200/210 and 100/120 that gives 1.10, while dividing the medians would give 1.20.
      ratios.push_back(ours.back() / bare.back());
    }
    std::printf("curl+sha256sum median %.1f ms\nupdate target  median %.1f ms\n", Median(bare), Median(ours));
    std::printf("ratio service_update_download %.2f\n", Median(ratios));
  } catch (const std::exception& e) {
    std::printf("service_update_download: %s\nratio service_update_download n/a\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
