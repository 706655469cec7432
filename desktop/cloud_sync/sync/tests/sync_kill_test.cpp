// A synchronisation killed at random moments (kill -9 of the process that
// runs it), then one run to completion: the workstation equals the server.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "desktop/cloud_sync/sync/tests/sync_compare.h"

// Kills a helper process in mid-synchronisation five times, then finishes the work in this process
// and compares the workstation with the server. Local counties and server units are inserted
// first, so that both directions have rows to move, and each kill is followed by one more server
// row. The database path is the only thing passed from the first workstation object to the helper
// and to the last one.
extern char** environ;

namespace bovaris::synctest {
namespace {

TEST(SyncKill, AKilledRunLeavesNothingTheNextRunCannotMend) {
  const std::uint32_t seed = static_cast<std::uint32_t>(std::random_device{}());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  TSyncWorld w;
  std::string path;
  {
    // The inner scope ends this object before the helper process opens the same database.
    auto a = w.Workstation("A");
    path = a->Path();
    std::vector<std::string> local, server;
    for (int i = 0; i < 150; ++i) {
      local.push_back("INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD) VALUES (GEN_ID(JUDETE_GEN, 1), 'A-" +
                      std::to_string(i) + "', 'Local " + std::to_string(i) + "', 'A')");
      server.push_back("INSERT INTO UNITATIMASURA (ID, IDGLOBAL, UNITATE) VALUES (GEN_ID(UNITATIMASURA_GEN, 1), 'S-" +
                       std::to_string(i) + "', 'u" + std::to_string(i) + "')");
    }
    a->Exec(local);
    w.ServerExec(server);
  }
  for (int kill = 0; kill < 5; ++kill) {
    const std::string cloud = w.cloud->Address();
    const char* args[] = {SYNC_RUN_HELPER, cloud.c_str(), path.c_str(), "A", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, SYNC_RUN_HELPER, nullptr, nullptr, const_cast<char**>(args), environ), 0);
    // Waits 200 to 2699 ms, so the kill can land at different stages of a run.
    std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 2500));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Reaps the child, so the killed process is gone before the next one starts on the same
    // database.
    waitpid(pid, &status, 0);
    // More work for the next runs on both sides.
    w.ServerExec({"INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD) VALUES (GEN_ID(JUDETE_GEN, 1), 'SK-" +
                  std::to_string(kill) + "', 'Server', 'S')"});
  }
  TWorkstation a(path, "A");
  TRunResult last;
  // Stops early once a run has nothing to send and nothing to receive; after three runs the
  // comparison below decides.
  for (int run = 0; run < 3; ++run) {
    last = a.Run(w.info);
    ASSERT_TRUE(last.error.empty()) << last.Dump();
    if (last.Has("Nu exista informatii de trimis catre server...") && last.Has("Nu exista nimic de primit de la server."))
      break;
  }
  TWorkstation server(w.ServerDatabase(), "S");
  EXPECT_EQ(Diff(Snapshot(server), Snapshot(a)), "") << "seed " << seed;
  EXPECT_EQ(a.Value("SELECT COUNT(*) FROM JUDETE WHERE ISDIRTY = 1"), "0");
}

}  // namespace
}  // namespace bovaris::synctest
