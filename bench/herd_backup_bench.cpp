// Backup of the generated herd's database through the services interface of
// our code against the gbak program on the same file (verbose, ignoring limbo
// transactions, both through the embedded engine). Interleaved rounds after a
// warm-up; prints "ratio herd_backup X.XX" (ours / gbak, medians).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/firebird_services.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Works on a copy, so the caller's order stays. The list must not be empty; seven values give the
// one at index 3, and an even count gives the upper of the middle two.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double RunGbak(const std::string& aDatabase, const std::string& aTarget) {
  // Started before the fork, so the time includes starting the gbak process.
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The verbose lines go to /dev/null in the child alone. If the exec fails, the child leaves
    // with 127, which the parent turns into an exception.
    if (FILE* out = std::fopen("/dev/null", "w")) {
      ::dup2(fileno(out), 1);
      ::dup2(fileno(out), 2);
    }
    ::execlp("gbak", "gbak", "-b", "-l", "-v", "-user", "SYSDBA", aDatabase.c_str(), aTarget.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("gbak failed");
  return seconds;
}

double RunOurs(const std::string& aDatabase, const std::string& aTarget) {
  bovaris::TDatabaseConnectionInfo c;
  c.mDatabasePath = aDatabase;
  c.mFirebirdUser = "SYSDBA";
  const auto start = Clock::now();
  bovaris::TServiceProgressCounter counter;
  // The callback takes each progress message but only advances the counter, so no printing is
  // timed.
  bovaris::FirebirdBackup(c, aTarget, [&](const std::string&) { counter.Next(); });
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  try {
    bovaris::bench::THerdBenchModule module("herd_backup_bench");
    bovaris::bench::GenerateHerd(module.Module().dbSource());
    // Closes the connection that generated the herd before either side backs the file up.
    module.Module().dbSource().Disconnect();
    const std::string db = module.Database();
    const std::string folder = fs::path(db).parent_path().string();
    auto target = [&](const char* who, int i) { return folder + "/" + who + std::to_string(i) + ".gbk"; };
    // The first pair is run for its effect on caches, and its times are dropped.
    RunGbak(db, target("warm_gbak", 0));
    RunOurs(db, target("warm_ours", 0));
    std::vector<double> gbak, ours;
    for (int i = 0; i < 7; ++i) {
      gbak.push_back(RunGbak(db, target("gbak", i)));
      ours.push_back(RunOurs(db, target("ours", i)));
      // Deleting both backups after each round keeps disk use from growing with the rounds.
      fs::remove(target("gbak", i));
      fs::remove(target("ours", i));
    }
    std::printf("gbak median %.3f s, ours median %.3f s, database %lld bytes\n", Median(gbak), Median(ours),
                static_cast<long long>(fs::file_size(db)));
    // Above 1 means our code is slower: medians of 1.2 s against 1.0 s print 1.20.
    std::printf("ratio herd_backup %.2f\n", Median(ours) / Median(gbak));
    return 0;
  } catch (const std::exception& e) {
    std::printf("ratio herd_backup n/a (%s)\n", e.what());
    return 1;
  }
}
