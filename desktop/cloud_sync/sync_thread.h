// TThreadSyncronizeProcess: one synchronisation run on a thread of its own.
// The engine is reached through ISyncronizeEngine, made by the factory that
// the program installs; the thread reads and writes the local database on an
// attachment of its own, never on the main thread's transaction.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/herd_data/sync/dm_sync.h"

namespace bovaris {

class TUniConnection;
class TUniTransaction;

// An attachment of its own to the database of the given connection, opened.
std::unique_ptr<TUniConnection> ConnectLike(TUniConnection* aSource);

class ISyncronizeEngine {
 public:
  virtual ~ISyncronizeEngine() = default;
  virtual void Setup(const TTerminalInfo& aTerminalInfo, bool aShowInterface) = 0;
  virtual void SetupCallback(TFeedbackJSON_Callback aCallback) = 0;
  // One whole run.
  virtual void Syncronize() = 0;
  virtual bool IsNeedRestart() const = 0;
  // The user log group of the run.
  virtual int USER_IDGROUP() const = 0;
  // Called from another thread: the run ends at the next row and a cloud
  // call in flight is abandoned.
  virtual void RequestStop() = 0;
};

// Makes the engine of one run on the thread's own read transaction.
using TSyncronizeEngineFactory = std::function<std::unique_ptr<ISyncronizeEngine>(TUniTransaction* aReadTransaction)>;

class TThreadSyncronizeProcess : public ISyncronizeThread {
 public:
  explicit TThreadSyncronizeProcess(TSyncronizeEngineFactory aEngineFactory);
  ~TThreadSyncronizeProcess() override;

  // A missing callback raises "Invalid progress!".
  void SetupProgress(TFeedbackJSON_Callback aExternalProgress) override;
  void Setup(TUniTransaction* aReadTransaction, const TTerminalInfo& aTerminalInfo, bool aShowInterface) override;
  // Runs Execute on a new thread; the object frees itself when it ends.
  void Start() override;

  bool IsNeedRestart() const { return fIsNeedRestart; }

 private:
  void Execute();
  void RequestStop();
  friend void StopSyncronizeThread(std::chrono::milliseconds);

  TSyncronizeEngineFactory fEngineFactory;
  TUniTransaction* readTransaction = nullptr;
  TTerminalInfo fTerminalInfo;
  bool fShowInterface = false;
  TFeedbackJSON_Callback externalProgress;
  std::atomic<bool> fIsNeedRestart{false};
  std::atomic<bool> fStopRequested{false};
  ISyncronizeEngine* fEngine = nullptr;  // while the run goes on (guarded by the run lock)
};

// The factory of the program's synchronisation threads over an engine factory.
class TSyncronizeThreadFactory : public ISyncronizeThreadFactory {
 public:
  explicit TSyncronizeThreadFactory(TSyncronizeEngineFactory aEngineFactory)
      : fEngineFactory(std::move(aEngineFactory)) {}
  ISyncronizeThread* CreateSyncronizeThread() override { return new TThreadSyncronizeProcess(fEngineFactory); }

 private:
  TSyncronizeEngineFactory fEngineFactory;
};

// Asks the running synchronisation (if any) to stop and waits for its thread
// to end, at most aWait. The program calls it before it closes.
void StopSyncronizeThread(std::chrono::milliseconds aWait);
// The pause between the end of a run and its closing signals (1000 ms).
void SetSyncronizeEndPause(std::chrono::milliseconds aPause);

}  // namespace bovaris
