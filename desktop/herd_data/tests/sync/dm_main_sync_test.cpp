/*
 * Drives the synchronisation functions of the herd data module against doubles: a recording
 * factory stands in for the thread factory, so a run is open from its start until the test calls
 * Finish. The cases start runs, post messages from real std::thread workers and then drain the
 * doubles' main-thread queue to see what reached the windows. The in-progress flag, the current
 * thread and the admin token are globals, so the fixture puts them back to idle around each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/tests/herd_fixture.h"
#include "desktop/herd_data/tests/shell_doubles.h"

namespace bovaris::testing {
namespace {

// A synchronisation thread that records how it was set up; Finish plays the
// end of the run (the thread's last step).
class TRecordingSyncThread : public ISyncronizeThread {
 public:
  void SetupProgress(TFeedbackJSON_Callback aCallback) override { progress = std::move(aCallback); }
  void Setup(TUniTransaction* aReadTransaction, const TTerminalInfo& aTerminalInfo,
             bool aShowInterface) override {
    readTransaction = aReadTransaction;
    terminalInfo = aTerminalInfo;
    showInterface = aShowInterface;
    ++setupCount;
  }
  // Only counts, so the run stays in progress until the test calls Finish; that gap is what lets a
  // test try a second start.
  void Start() override { ++startCount; }
  void Finish() { SyncronizareProcessEnded(); }

  TFeedbackJSON_Callback progress;
  TUniTransaction* readTransaction = nullptr;
  TTerminalInfo terminalInfo;
  bool showInterface = false;
  int setupCount = 0;
  int startCount = 0;
};

class TRecordingSyncFactory : public ISyncronizeThreadFactory {
 public:
  // The factory keeps ownership and hands out a raw pointer. The threads sit behind unique_ptr, so
  // a reference to the first one stays valid when a later push_back moves the vector's storage.
  ISyncronizeThread* CreateSyncronizeThread() override {
    // Throws before anything is stored, so a failed creation leaves the thread count unchanged.
    if (fail) throw std::runtime_error("no thread");
    threads.push_back(std::make_unique<TRecordingSyncThread>());
    return threads.back().get();
  }
  std::vector<std::unique_ptr<TRecordingSyncThread>> threads;
  bool fail = false;
};

class SyncState : public ::testing::Test {
 protected:
  void SetUp() override {
    HerdTestRoot();
    SetSyncronizeThreadFactory(&factory);
    IsSyncronizareInProgress = false;
    TerminalAdminToken.clear();
    ThreadSyncronize = nullptr;
    // Tests close the window by setting this pointer to null; the double itself lives on in shell,
    // so its recorded lines can still be read afterwards.
    shell.windows.syncronizeWindow = &shell.syncronizeWindow;
  }
  void TearDown() override {
    // The factory is a member of the fixture and dies with it, so the global pointer to it has to
    // go first.
    SetSyncronizeThreadFactory(nullptr);
    IsSyncronizareInProgress = false;
    TerminalAdminToken.clear();
    ThreadSyncronize = nullptr;
    ProcessTerminalInfo() = TTerminalInfo{};
  }

  TShellDoubles shell;
  TRecordingSyncFactory factory;
};

// Three starts give two threads: the second comes while the first run is open and only adds a line
// to the window, the third comes after Finish has cleared the flag.
TEST_F(SyncState, OneRunAtATime) {
  ProcessTerminalInfo().COD_CLIENT = "RO1";
  StartSyncronizareProcess(true);

  ASSERT_EQ(factory.threads.size(), 1u);
  TRecordingSyncThread& run = *factory.threads[0];
  EXPECT_TRUE(IsSyncronizareInProgress);
  EXPECT_EQ(ThreadSyncronize, &run);
  EXPECT_EQ(run.setupCount, 1);
  EXPECT_EQ(run.startCount, 1);
  EXPECT_TRUE(run.showInterface);
  EXPECT_EQ(run.terminalInfo.COD_CLIENT, "RO1");
  EXPECT_EQ(run.readTransaction, UniReadTransaction);
  // The synchronisation window's progress method is handed to the run.
  ASSERT_TRUE(run.progress);
  run.progress("{\"STEP\":1}");
  EXPECT_EQ(shell.syncronizeWindow.progress, std::vector<std::string>{"{\"STEP\":1}"});
  EXPECT_EQ(shell.syncronizeWindow.lines, std::vector<std::string>{"sincronizare in progres..."});

  StartSyncronizareProcess(false);
  EXPECT_EQ(factory.threads.size(), 1u);
  EXPECT_EQ(shell.syncronizeWindow.lines,
            (std::vector<std::string>{"sincronizare in progres...", "Exista o sincronizare in progres..."}));

  run.Finish();
  EXPECT_FALSE(IsSyncronizareInProgress);
  StartSyncronizareProcess(false);
  ASSERT_EQ(factory.threads.size(), 2u);
  EXPECT_FALSE(factory.threads[1]->showInterface);
  // The run was started with the interface hidden and still gets a progress callback: what counts
  // is whether the window exists, not the argument.
  EXPECT_FALSE(factory.threads[1]->progress == nullptr);
}

TEST_F(SyncState, NoProgressCallbackWithoutTheWindowAndAFailedCreationDoesNotBlock) {
  shell.windows.syncronizeWindow = nullptr;
  StartSyncronizareProcess(false);
  ASSERT_EQ(factory.threads.size(), 1u);
  EXPECT_FALSE(factory.threads[0]->progress);
  factory.threads[0]->Finish();

  factory.fail = true;
  // The flag has to be down again after the exception, otherwise the next start would be refused
  // as a second run.
  EXPECT_THROW(StartSyncronizareProcess(false), std::exception);
  EXPECT_FALSE(IsSyncronizareInProgress);
  factory.fail = false;
  StartSyncronizareProcess(false);
  // One thread from before the failure and one from after it; the failed attempt adds none.
  EXPECT_EQ(factory.threads.size(), 2u);
}

TEST_F(SyncState, NextSyncronizareTimeAndStatusPanel) {
  SetNextSyncronizare(true);
  // TDateTime counts days, so a second is 1/86400 and the ten-minute interval below is 10/1440.
  // The two-second tolerance is there because Now() is read again after the call under test.
  const TDateTime second = 1.0 / 86400.0;
  EXPECT_LT(std::fabs(NextSyncronizareTime - Now()), 2 * second);
  EXPECT_EQ(shell.mainWindow.statusPanels[1],
            "sincronizare dupa " + DateTimeToDisplayStr(NextSyncronizareTime));

  shell.options.syncronizareInterval = 10;
  SetNextSyncronizare(false);
  EXPECT_LT(std::fabs(NextSyncronizareTime - (Now() + 10.0 / 1440.0)), 2 * second);
  EXPECT_EQ(shell.mainWindow.statusPanels[1],
            "sincronizare dupa " + DateTimeToDisplayStr(NextSyncronizareTime));

  // A start moves the next run on by the interval.
  NextSyncronizareTime = 0;
  // With the time set to 0 beforehand, a value near now plus ten minutes can only come from this
  // start.
  StartSyncronizareProcess(false);
  EXPECT_LT(std::fabs(NextSyncronizareTime - (Now() + 10.0 / 1440.0)), 2 * second);
}

TEST_F(SyncState, MessagesFromTheThreadReachOnlyWindowsThatStillExist) {
  // Six calls, so six queued entries. They run in the order posted: "linia 1" is written and then
  // wiped by the clear, which leaves "linia 2" and a clear count of 1.
  std::thread worker([] {
    WriteSincronizareLocalMessage("linia 1");
    SignalReloadSyncronizeUSER_LOG(42);
    ClearSincronizareLog();
    WriteSincronizareLocalMessage("linia 2");
    SignalFinish();
    SendNotificationError("eroare sincronizare");
  });
  worker.join();
  // Nothing ran on the worker: everything waits for the main thread.
  EXPECT_TRUE(shell.syncronizeWindow.lines.empty());
  EXPECT_EQ(shell.mainThread.Pending(), 6u);

  EXPECT_EQ(shell.mainThread.RunQueued(), 6);
  EXPECT_EQ(shell.syncronizeWindow.lines, std::vector<std::string>{"linia 2"});
  EXPECT_EQ(shell.syncronizeWindow.clearCount, 1);
  EXPECT_EQ(shell.syncronizeWindow.reloadedGroups, std::vector<int>{42});
  EXPECT_EQ(shell.mainWindow.syncTimerEnabled, 1);
  EXPECT_EQ(shell.messages.Of(TMessageKind::Plain), std::vector<std::string>{"eroare sincronizare"});

  // Queued while the windows exist, run after they closed: dropped quietly.
  std::thread worker2([] {
    WriteSincronizareLocalMessage("pierdut");
    SignalReloadSyncronizeUSER_LOG(7);
    ClearSincronizareLog();
    SignalFinish();
  });
  worker2.join();
  // The pointers go null after queueing and before draining, so this passes only if each entry
  // looks its window up when it runs, not when it was posted.
  shell.windows.syncronizeWindow = nullptr;
  shell.windows.mainWindow = nullptr;
  EXPECT_EQ(shell.mainThread.RunQueued(), 4);
  EXPECT_EQ(shell.syncronizeWindow.lines, std::vector<std::string>{"linia 2"});
  EXPECT_EQ(shell.syncronizeWindow.reloadedGroups, std::vector<int>{42});
  EXPECT_EQ(shell.syncronizeWindow.clearCount, 1);
  EXPECT_EQ(shell.mainWindow.syncTimerEnabled, 1);
}

TEST_F(SyncState, OnTheMainThreadMessagesRunAtOnce) {
  WriteSincronizareLocalMessage("direct");
  SignalFinish();
  SignalSyncronizeDone();
  EXPECT_EQ(shell.mainThread.Pending(), 0u);
  EXPECT_EQ(shell.syncronizeWindow.lines, std::vector<std::string>{"direct"});
  EXPECT_EQ(shell.mainWindow.syncTimerEnabled, 1);

  ShowNotificationMessage("notificare");
  EXPECT_EQ(shell.messages.Of(TMessageKind::Plain), std::vector<std::string>{"notificare"});
}

TEST_F(SyncState, TerminalAdminTokenIsAskedForOnceAndRetriedAfterAFailure) {
  ProcessTerminalInfo().COD_CLIENT = "RO5";
  ProcessTerminalInfo().OA_USERNAME = "admin";
  ProcessTerminalInfo().OA_PASSWORD = "pw";

  shell.cloud.failWith = "server indisponibil";
  // A failed request must leave the token empty, because an empty token is what makes the next
  // call ask again.
  EXPECT_THROW(GetTerminalAdminToken(), std::exception);
  EXPECT_TRUE(TerminalAdminToken.empty());

  shell.cloud.failWith.clear();
  EXPECT_EQ(GetTerminalAdminToken(), "TOKEN-1");
  shell.cloud.token = "TOKEN-2";
  EXPECT_EQ(GetTerminalAdminToken(), "TOKEN-1");
  // Two requests for three calls: the failed one and the successful one. The third is answered
  // from the cached token, although the cloud double would by then return "TOKEN-2".
  ASSERT_EQ(shell.cloud.calls.size(), 2u);
  EXPECT_EQ(shell.cloud.calls[1].codClient, "RO5");
  EXPECT_EQ(shell.cloud.calls[1].userName, "admin");
  EXPECT_EQ(shell.cloud.calls[1].password, "pw");
}

}  // namespace
}  // namespace bovaris::testing
