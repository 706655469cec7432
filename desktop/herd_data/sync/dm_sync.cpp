// Synchronisation support: the process-wide synchronisation state, the start
// of a run, the schedule of the next one, and the messages that the
// synchronisation thread hands to the windows through the main thread.
#include "desktop/herd_data/sync/dm_sync.h"
#include "core/logging/log.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/module/options_snapshot.h"

namespace bovaris {

std::string TerminalAdminToken;
TDateTime NextSyncronizareTime = 0;
std::atomic<bool> IsSyncronizareInProgress{false};
ISyncronizeThread* ThreadSyncronize = nullptr;

namespace {

// Atomic, so it may be set on one thread and read on another. StartSyncronizareProcess loads it
// once into a local, so that its null check and its call use the same pointer.
std::atomic<ISyncronizeThreadFactory*> gThreadFactory{nullptr};

// Runs the closure on the main thread: at once when called there (or when
// the program has no main-thread queue), else queued without waiting.
void QueueToMainThread(std::function<void()> aClosure) {
  IMainThread* mainThread = ShellServices().mainThread;
  if (!mainThread || mainThread->IsMainThread())
    aClosure();
  else
    mainThread->Queue(std::move(aClosure));
}

// The synchronisation window at this moment, or null.
ISyncronizeWindow* SyncronizeWindowNow() {
  IShellWindows* windows = ShellServices().windows;
  return windows ? windows->SyncronizeWindow() : nullptr;
}

}  // namespace

namespace {
ISyncronizeWindow* gSyncronizeWindow = nullptr;
}  // namespace

ISyncronizeWindow* SyncronizeWindowInstance() { return gSyncronizeWindow; }
void SetSyncronizeWindowInstance(ISyncronizeWindow* aWindow) { gSyncronizeWindow = aWindow; }

void SetSyncronizeThreadFactory(ISyncronizeThreadFactory* aFactory) { gThreadFactory = aFactory; }

ISyncronizeThreadFactory* GetSyncronizeThreadFactory() { return gThreadFactory; }

void SyncronizareProcessEnded() { IsSyncronizareInProgress = false; }

void ShowPlainMessage(const std::string& aText) {
  if (IMessageBoxes* m = ShellServices().messages) m->ShowPlainMessage(aText);
}

void ShowNotificationMessage(const std::string& aText) { ShowPlainMessage(aText); }

void WriteSincronizareLocalMessage(const std::string& aText) {
  // The text is captured by value because the closure may run after the caller has returned. The
  // window is looked up inside the closure, when it runs, so a window closed while the message
  // waited is skipped instead of being reached through an old pointer.
  QueueToMainThread([aText] {
    if (ISyncronizeWindow* w = SyncronizeWindowNow()) w->AddLogLine(aText);
  });
}

void ClearSincronizareLog() {
  QueueToMainThread([] {
    if (ISyncronizeWindow* w = SyncronizeWindowNow()) w->ClearLog();
  });
}

void SendNotificationError(const std::string& aText) {
  QueueToMainThread([aText] { ShowNotificationMessage(aText); });
}

void SignalReloadSyncronizeUSER_LOG(int aIDGROUP) {
  QueueToMainThread([aIDGROUP] {
    if (ISyncronizeWindow* w = SyncronizeWindowNow()) w->ReloadSyncronizeUSER_LOG(aIDGROUP);
  });
}

void SignalFinish() {
  QueueToMainThread([] {
    if (IMainWindow* w = MainWindowOrNull()) w->EnableSyncronizareTimer();
  });
}

void SignalSyncronizeDone() {}

std::string GetTerminalAdminToken() {
  // The cloud is asked only while the cached token is empty, so an empty answer is not kept as a
  // result and the next call asks again. A missing cloud client raises.
  if (TerminalAdminToken.empty()) {
    ICloudAuthorization* cloud = ShellServices().cloud;
    if (!cloud) RaiseError("GetTerminalAdminToken->the cloud client is not available");
    const TTerminalInfo& info = ProcessTerminalInfo();
    TerminalAdminToken =
        cloud->GetNorvaAdminTokenByOperatorAutorizat(info.COD_CLIENT, info.OA_USERNAME, info.OA_PASSWORD);
  }
  return TerminalAdminToken;
}

void SetNextSyncronizare(bool aNow) {
  int minutes = 0;
  if (!aNow) {
    minutes = CurrentOptions()->syncronizareInterval;
  }
  // TDateTime counts in days, so the minutes become a fraction of one: an interval of 30 gives 30
  // * 60 / 86400 = 0.0208 day. With aNow the minutes stay 0 and the due time is the present
  // moment.
  NextSyncronizareTime = Now() + minutes * 60.0 / 86400.0;
  const std::string text = FormatMsg("sincronizare dupa %S", {DateTimeToDisplayStr(NextSyncronizareTime)});
  if (IMainWindow* w = MainWindowOrNull()) w->SetStatusText(1, text);
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteInfoLog(text);
}

void StartSyncronizareProcess(bool aShowInterface) {
  bool idle = false;
  // Test and set in one atomic step: of two simultaneous callers one gets through and the other
  // just logs a line and returns. A separate read and write could let both through.
  if (!IsSyncronizareInProgress.compare_exchange_strong(idle, true)) {
    WriteSincronizareLocalMessage("Exista o sincronizare in progres...");
    return;
  }
  try {
    // Placed before the steps that can fail, so the next due time has already moved on even when
    // no thread can be created.
    SetNextSyncronizare(false);
    WriteSincronizareLocalMessage("sincronizare in progres...");
    ISyncronizeThreadFactory* factory = gThreadFactory;
    if (!factory) RaiseError("StartSyncronizareProcess->the synchronisation thread is not available");
    ISyncronizeThread* thread = factory->CreateSyncronizeThread();
    if (!thread) RaiseError("StartSyncronizareProcess->the synchronisation thread was not created");
    ThreadSyncronize = thread;
    // With the window closed the run goes on without a progress callback.
    if (ISyncronizeWindow* w = SyncronizeWindowNow()) thread->SetupProgress(w->ProgressCallback());
    thread->Setup(UniReadTransaction, ProcessTerminalInfo(), aShowInterface);
    // Comes last because the thread frees itself when it ends, which may happen before Start
    // returns; the pointer must not be used after this line.
    thread->Start();
  } catch (...) {
    // No thread runs: the next start must not be refused.
    IsSyncronizareInProgress = false;
    throw;
  }
}

}  // namespace bovaris
