// The synchronisation thread with a fake engine on a real farm database: a
// run's signals, failures of any kind, one run at a time and the stop request.
#include "desktop/cloud_sync/sync_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/database/uni_dac_components.h"
#include "core/database/universal_query.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

using namespace std::chrono_literals;

// ThrowOther throws a value that is not a std::exception, so only a catch of everything can stop
// it. BlockUntilStop stays inside the run until RequestStop is called.
enum class TBehaviour { Succeed, Throw, ThrowOther, BlockUntilStop };

// What the engines of a test saw.
struct TEngineRecord {
  // The run's thread writes these fields while the test's thread waits on some of them, so shared
  // changes go through the lock. The record belongs to the fixture and outlives the engine, which
  // lets a test read it after the run.
  std::mutex lock;
  std::condition_variable changed;
  int made = 0;
  TUniTransaction* transaction = nullptr;
  TTerminalInfo terminal;
  bool showInterface = false;
  // Minus one means that the query never ran; any count read successfully is 0 or more.
  int judete = -1;  // a read on the run's own attachment
  bool running = false;
  bool stopRequested = false;
};

class TFakeEngine : public ISyncronizeEngine {
 public:
  TFakeEngine(TEngineRecord& aRecord, TUniTransaction* aTransaction, TBehaviour aBehaviour)
      : fRecord(aRecord), fTransaction(aTransaction), fBehaviour(aBehaviour) {}
  void Setup(const TTerminalInfo& aTerminalInfo, bool aShowInterface) override {
    std::lock_guard g(fRecord.lock);
    fRecord.terminal = aTerminalInfo;
    fRecord.showInterface = aShowInterface;
  }
  void SetupCallback(TFeedbackJSON_Callback aCallback) override { fCallback = std::move(aCallback); }
  void Syncronize() override {
    // The progress message goes out before the behaviour is chosen, so failing runs have reported
    // a step too.
    if (fCallback) fCallback(R"({"TYPEOF":1,"VALUE":"Primire info de la Server"})");
    {
      // The inner block closes the query and releases the lock before the switch. BlockUntilStop
      // takes the same lock again, and a std::mutex locked twice by one thread would hang.
      TUniversalQuery q(fTransaction);
      q.SQL().SetText("SELECT COUNT(*) AS N FROM JUDETE");
      q.Open();
      std::lock_guard g(fRecord.lock);
      fRecord.judete = q.FieldByName("N")->GetAsInteger();
    }
    switch (fBehaviour) {
      case TBehaviour::Succeed:
        return;
      case TBehaviour::Throw:
        fNeedRestart = true;
        throw ENorvaError("Serverul nu raspunde!");
      case TBehaviour::ThrowOther:
        throw 42;
      case TBehaviour::BlockUntilStop: {
        // The flag is set under the lock before the notification, so a test waiting for it cannot
        // miss it. Waiting releases the lock, which lets RequestStop enter, and the condition also
        // covers a stop that came before the wait began.
        std::unique_lock g(fRecord.lock);
        fRecord.running = true;
        fRecord.changed.notify_all();
        // A call that would wait its 120 s limit, abandoned by the stop.
        fRecord.changed.wait_for(g, 120s, [this] { return fRecord.stopRequested; });
        return;
      }
    }
  }
  bool IsNeedRestart() const override { return fNeedRestart; }
  // The group number is arbitrary; the first test expects to find it in the window's reloaded
  // groups.
  int USER_IDGROUP() const override { return 17; }
  void RequestStop() override {
    std::lock_guard g(fRecord.lock);
    fRecord.stopRequested = true;
    fRecord.changed.notify_all();
  }

 private:
  TEngineRecord& fRecord;
  TUniTransaction* fTransaction;
  TBehaviour fBehaviour;
  TFeedbackJSON_Callback fCallback;
  bool fNeedRestart = false;
};

class SyncThread : public HerdDataFixture {
 protected:
  // The base fixture comes first because it provides the shell used here. The pause at the end of
  // a run is cut to 10 ms to keep the tests quick, and the progress flag is global, so it is reset
  // for each test.
  void SetUp() override {
    HerdDataFixture::SetUp();
    shell->windows.syncronizeWindow = &shell->syncronizeWindow;
    SetSyncronizeEndPause(10ms);
    SetSyncronizeThreadFactory(&factory);
    IsSyncronizareInProgress = false;
    ProcessTerminalInfo().COD_CLIENT = "RO1";
  }
  // The thread is stopped before anything is taken away, since a run still going uses the factory,
  // the record and the shell.
  void TearDown() override {
    StopSyncronizeThread(5s);
    SetSyncronizeThreadFactory(nullptr);
    ProcessTerminalInfo() = TTerminalInfo{};
    HerdDataFixture::TearDown();
  }
  // Serves the main thread until the run has ended.
  bool WaitForTheEnd() {
    // The run hands its signals to the main thread's queue, so the queue must be served while
    // waiting. The last RunQueued delivers what was queued just before the flag fell, and the 20 s
    // limit turns a hang into a false result.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (IsSyncronizareInProgress && std::chrono::steady_clock::now() < until) {
      shell->mainThread.RunQueued();
      std::this_thread::sleep_for(1ms);
    }
    shell->mainThread.RunQueued();
    return !IsSyncronizareInProgress;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& m : shell->messages.Boxes()) t.push_back(m.text);
    return t;
  }

  TBehaviour behaviour = TBehaviour::Succeed;
  TEngineRecord record;
  // Called for every run, so a test can change the behaviour between two starts. The count goes up
  // under the lock because the call may come from the run's thread.
  TSyncronizeThreadFactory factory{[this](TUniTransaction* aTransaction) -> std::unique_ptr<ISyncronizeEngine> {
    {
      std::lock_guard g(record.lock);
      ++record.made;
      record.transaction = aTransaction;
    }
    return std::make_unique<TFakeEngine>(record, aTransaction, behaviour);
  }};
};

TEST_F(SyncThread, ARunReportsToTheWindowAndGivesTheTimerBack) {
  StartSyncronizareProcess(true);
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ(record.made, 1);
  EXPECT_TRUE(record.showInterface);
  EXPECT_EQ(record.terminal.COD_CLIENT, "RO1");
  // The run reads on an attachment of its own, not on the main thread's transaction.
  ASSERT_NE(record.transaction, nullptr);
  EXPECT_NE(record.transaction, UniReadTransaction);
  EXPECT_NE(record.transaction->DefaultConnection(), UniReadTransaction->DefaultConnection());
  EXPECT_GE(record.judete, 0);
  EXPECT_EQ(shell->syncronizeWindow.progress,
            std::vector<std::string>{R"({"TYPEOF":1,"VALUE":"Primire info de la Server"})"});
  EXPECT_EQ(shell->syncronizeWindow.reloadedGroups, std::vector<int>{17});
  // This counts how often the timer was switched back on, so 1 also rules out a second time.
  EXPECT_EQ(shell->mainWindow.syncTimerEnabled, 1);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(SyncThread, AFailureOfAnyKindEndsOnlyTheRun) {
  struct Case {
    TBehaviour behaviour;
    std::string message;
  } cases[] = {{TBehaviour::Throw, "Serverul nu raspunde!"},
               {TBehaviour::ThrowOther, "Eroare necunoscuta in sincronizare!"}};
  int runs = 0;
  for (const auto& c : cases) {
    // The fixture stays the same through the loop, so the messages are cleared for each case,
    // while the counters go on: after the second failure the runs, timer starts and reloads are
    // all 2.
    shell->messages.Clear();
    behaviour = c.behaviour;
    StartSyncronizareProcess(false);
    ASSERT_TRUE(WaitForTheEnd());
    ++runs;
    EXPECT_EQ(record.made, runs);
    EXPECT_FALSE(record.showInterface);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    // The user log and the timer come back as after a good run.
    EXPECT_EQ(shell->mainWindow.syncTimerEnabled, runs);
    EXPECT_EQ(shell->syncronizeWindow.reloadedGroups.size(), static_cast<std::size_t>(runs));
  }
  // The next run starts.
  behaviour = TBehaviour::Succeed;
  StartSyncronizareProcess(false);
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ(record.made, 3);
}

TEST_F(SyncThread, OneRunAtATimeAndAStopEndsItAtOnce) {
  behaviour = TBehaviour::BlockUntilStop;
  StartSyncronizareProcess(false);
  {
    // The second start must come while the first run is surely inside the engine; without this
    // wait the engine might not have been made yet and the count of 1 would prove nothing.
    std::unique_lock g(record.lock);
    ASSERT_TRUE(record.changed.wait_for(g, 10s, [this] { return record.running; }));
  }
  StartSyncronizareProcess(false);
  // The refused start never asks the factory for an engine.
  EXPECT_EQ(record.made, 1);
  shell->mainThread.RunQueued();
  EXPECT_EQ(shell->syncronizeWindow.lines.back(), "Exista o sincronizare in progres...");

  // The program's end: the engine is asked to stop and the thread ends well
  // before the call's own limit, without waiting for the main thread.
  const auto start = std::chrono::steady_clock::now();
  StopSyncronizeThread(5s);
  // Two seconds is far below both the 5 s given to the stop and the 120 s of the blocked call, so
  // passing means that the request itself woke the engine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(IsSyncronizareInProgress);
  EXPECT_TRUE(record.stopRequested);
  shell->mainThread.RunQueued();
  // A run ended by the stop request is not reported as an error.
  EXPECT_TRUE(Texts().empty());
}

TEST_F(SyncThread, AMissingProgressIsRefused) {
  TThreadSyncronizeProcess* thread = new TThreadSyncronizeProcess(nullptr);
  try {
    thread->SetupProgress(nullptr);
    // ADD_FAILURE records the failure without leaving the test, so the clean-up after the catch
    // still runs.
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid progress!");
  }
  delete thread;
  SyncronizareProcessEnded();
}

}  // namespace
}  // namespace bovaris::testing
