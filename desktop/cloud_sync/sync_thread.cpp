/*
 * Runs one synchronisation on a detached thread with its own database connection, and lets another
 * thread stop it and wait for its end. Setup and SetupProgress come before Start, which publishes
 * the object in gRunning and enters Execute. Execute builds connection, transaction and engine in
 * that order, runs the engine, then takes them down in reverse and sends the closing signals.
 * gRunLock guards gRunning, gEndPause and the engine pointer, through which a stop request reaches
 * the run.
 */
#include "desktop/cloud_sync/sync_thread.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/logging/log.h"

namespace bovaris {

namespace {

// The one running thread, for the stop request at the program's end.
std::mutex gRunLock;
// Serves two waits, the pause in Execute and the one in StopSyncronizeThread, hence notify_all.
std::condition_variable gRunEnded;
TThreadSyncronizeProcess* gRunning = nullptr;
std::chrono::milliseconds gEndPause{1000};

void LogRunError(const std::string& aText) {
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteErrorLog(aText);
}

}  // namespace

std::unique_ptr<TUniConnection> ConnectLike(TUniConnection* aSource) {
  if (!aSource) RaiseError("TThreadSyncronizeProcess->the local database is not available");
  auto c = std::make_unique<TUniConnection>();
  c->ProviderName = aSource->ProviderName;
  c->Server = aSource->Server;
  c->Database = aSource->Database;
  c->Username = aSource->Username;
  c->Password = aSource->Password;
  c->Port = aSource->Port;
  c->LoginPrompt = false;
  c->SpecificOptions.Assign(aSource->SpecificOptions);
  c->Connect();
  return c;
}

TThreadSyncronizeProcess::TThreadSyncronizeProcess(TSyncronizeEngineFactory aEngineFactory)
    : fEngineFactory(std::move(aEngineFactory)) {
  IsSyncronizareInProgress = true;
}

TThreadSyncronizeProcess::~TThreadSyncronizeProcess() = default;

void TThreadSyncronizeProcess::SetupProgress(TFeedbackJSON_Callback aExternalProgress) {
  if (!aExternalProgress) RaiseError("Invalid progress!");
  externalProgress = std::move(aExternalProgress);
}

void TThreadSyncronizeProcess::Setup(TUniTransaction* aReadTransaction, const TTerminalInfo& aTerminalInfo,
                                     bool aShowInterface) {
  readTransaction = aReadTransaction;
  fTerminalInfo = aTerminalInfo;
  fShowInterface = aShowInterface;
}

void TThreadSyncronizeProcess::Start() {
  {
    std::lock_guard lock(gRunLock);
    gRunning = this;
  }
  std::thread([this] {
    Execute();
    // The thread's end: the object goes, then the run counts as ended.
    {
      std::lock_guard lock(gRunLock);
      // A later Start may already have put its own object here. Deleting under the lock keeps
      // StopSyncronizeThread from calling into a freed object.
      if (gRunning == this) gRunning = nullptr;
      delete this;
    }
    SyncronizareProcessEnded();
    gRunEnded.notify_all();
  }).detach();
}

void TThreadSyncronizeProcess::RequestStop() {
  // The caller holds gRunLock. The flag is set first, so a stop that comes before the engine
  // exists is passed on when Execute publishes it.
  fStopRequested = true;
  if (fEngine) fEngine->RequestStop();
}

void TThreadSyncronizeProcess::Execute() {
  fIsNeedRestart = false;
  std::unique_ptr<ISyncronizeEngine> engine;
  std::unique_ptr<TUniConnection> connection;
  std::unique_ptr<TUniTransaction> transaction;
  // Any failure ends the run only; its text reaches the user.
  try {
    // The caller's transaction only leads to the connection to copy; without one ConnectLike
    // raises and the run ends in the catch below.
    connection = ConnectLike(readTransaction ? readTransaction->DefaultConnection() : nullptr);
    transaction = CreateUniTransaction(connection.get());
    engine = fEngineFactory(transaction.get());
    if (!engine) RaiseError("TThreadSyncronizeProcess->the synchronisation engine is not available");
    {
      std::lock_guard lock(gRunLock);
      fEngine = engine.get();
      if (fStopRequested) fEngine->RequestStop();
    }
    engine->Setup(fTerminalInfo, fShowInterface);
    engine->SetupCallback(externalProgress);
    engine->Syncronize();
  } catch (const std::exception& e) {
    if (engine) fIsNeedRestart = engine->IsNeedRestart();
    LogRunError(e.what());
    // After a stop request the error is only logged, not shown.
    if (!fStopRequested) SendNotificationError(e.what());
  } catch (...) {
    LogRunError("TThreadSyncronizeProcess->unknown error");
    if (!fStopRequested) SendNotificationError("Eroare necunoscuta in sincronizare!");
  }
  {
    std::unique_lock lock(gRunLock);
    // Waiting releases the lock, so a stop request can get in and cut the pause short.
    gRunEnded.wait_for(lock, gEndPause, [this] { return fStopRequested.load(); });
  }
  const int group = engine ? engine->USER_IDGROUP() : 0;
  SignalReloadSyncronizeUSER_LOG(group);
  {
    std::lock_guard lock(gRunLock);
    // Cleared under the lock before the engine is destroyed, so RequestStop can't reach a dead
    // engine.
    fEngine = nullptr;
  }
  engine.reset();
  try {
    // An exception leaving the thread function would end the program, so cleanup failures are
    // swallowed.
    if (transaction && transaction->Active()) RollbackUniTransaction(transaction.get());
  } catch (...) {
  }
  transaction.reset();
  try {
    if (connection) connection->Disconnect();
  } catch (...) {
  }
  // Whatever was queued before is handled before the timer comes back; the
  // main thread is not waited for once the program is stopping.
  IMainThread* mainThread = ShellServices().mainThread;
  if (mainThread && !fStopRequested && !mainThread->IsMainThread())
    mainThread->Synchronize([] { SignalSyncronizeDone(); });
  else
    SignalSyncronizeDone();
  SignalFinish();
}

void StopSyncronizeThread(std::chrono::milliseconds aWait) {
  std::unique_lock lock(gRunLock);
  if (gRunning) gRunning->RequestStop();
  gRunEnded.notify_all();
  // Both conditions count because gRunning is cleared before SyncronizareProcessEnded is called.
  // After aWait this returns even if the thread still runs.
  gRunEnded.wait_for(lock, aWait, [] { return gRunning == nullptr && !IsSyncronizareInProgress; });
}

void SetSyncronizeEndPause(std::chrono::milliseconds aPause) {
  std::lock_guard lock(gRunLock);
  gEndPause = aPause;
}

}  // namespace bovaris
