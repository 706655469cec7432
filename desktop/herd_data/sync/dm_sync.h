// Synchronisation support of the data module (dm_main_sync.cpp): the thread
// factory, the run state and the messages queued to the synchronisation window.
#pragma once

#include <atomic>
#include <string>

#include "core/text/types.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/module/terminal_info.h"

namespace bovaris {

class TUniTransaction;

// A synchronisation thread as the start routine sets it up. The thread frees
// itself when it ends and calls SyncronizareProcessEnded as its last step.
class ISyncronizeThread {
 public:
  virtual ~ISyncronizeThread() = default;
  virtual void SetupProgress(TFeedbackJSON_Callback aCallback) = 0;
  virtual void Setup(TUniTransaction* aReadTransaction, const TTerminalInfo& aTerminalInfo,
                     bool aShowInterface) = 0;
  virtual void Start() = 0;
};

class ISyncronizeThreadFactory {
 public:
  virtual ~ISyncronizeThreadFactory() = default;
  // A new suspended thread (normal priority, freed when it ends).
  virtual ISyncronizeThread* CreateSyncronizeThread() = 0;
};

// The factory of the running program (the shell's synchronisation thread).
void SetSyncronizeThreadFactory(ISyncronizeThreadFactory* aFactory);
ISyncronizeThreadFactory* GetSyncronizeThreadFactory();

// The workstation's cloud administrator token; empty until first obtained.
extern std::string TerminalAdminToken;
// When the next automatic synchronisation is due.
extern TDateTime NextSyncronizareTime;
// True from the start of a synchronisation thread until it ends.
extern std::atomic<bool> IsSyncronizareInProgress;
// The thread most recently started (only a handle for setting it up).
extern ISyncronizeThread* ThreadSyncronize;

// The open synchronisation window (null when it is closed); the window sets
// and clears it, on the main thread.
ISyncronizeWindow* SyncronizeWindowInstance();
void SetSyncronizeWindowInstance(ISyncronizeWindow* aWindow);

// The synchronisation thread's last step: clears IsSyncronizareInProgress.
void SyncronizareProcessEnded();

void ShowPlainMessage(const std::string& aText);
void ShowNotificationMessage(const std::string& aText);
// Queued to the main thread (run at once when called on it); each does
// nothing when its window no longer exists when it runs.
void WriteSincronizareLocalMessage(const std::string& aText);
void ClearSincronizareLog();
void SendNotificationError(const std::string& aText);
void SignalReloadSyncronizeUSER_LOG(int aIDGROUP);
void SignalFinish();
// Runs nothing; the thread calls it synchronously so that what it queued before
// has been handled.
void SignalSyncronizeDone();
std::string GetTerminalAdminToken();
void SetNextSyncronizare(bool aNow);
void StartSyncronizareProcess(bool aShowInterface);

}  // namespace bovaris
