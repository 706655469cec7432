// Recording test doubles of the desktop shell's services, installed into the
// process-wide TShellServices for the life of a TShellDoubles object.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/module/window_registry.h"

namespace bovaris::testing {

// Stands in for the desktop shell in tests: calls that would open windows, stop the program or
// reach the cloud are kept in fields a test can read. TShellDoubles owns one double per service,
// installs their addresses process-wide and restores the earlier services when it goes. The
// message recorder and the main-thread queue take a lock, so worker threads can call them; the
// other doubles are plain fields. Create TShellDoubles on the thread that will act as main,
// because a Synchronize from another thread blocks until that thread calls RunQueued.
enum class TMessageKind { Confirm, Info, Warning, Error, Plain, DebugLog, ErrorLog };

struct TRecordedMessage {
  TMessageKind kind;
  std::string text;
};

class TRecordingMessageBoxes : public IMessageBoxes {
 public:
  // The answer comes from confirmResult, so a test picks the branch by setting that field before
  // the code under test asks.
  int ShowConfirmMessage(const std::string& aText) override {
    Record(TMessageKind::Confirm, aText);
    return confirmResult;
  }
  void ShowInfoMessage(const std::string& aText) override { Record(TMessageKind::Info, aText); }
  // One warning leaves two records, so Of(DebugLog) returns its text as well, while Boxes() still
  // counts it once.
  void ShowWarningMessage(const std::string& aText) override {
    Record(TMessageKind::Warning, aText);
    Record(TMessageKind::DebugLog, aText);
  }
  // Recorded twice like a warning, but the second copy goes to ErrorLog, not DebugLog.
  void ShowErrorMessage(const std::string& aText) override {
    Record(TMessageKind::Error, aText);
    Record(TMessageKind::ErrorLog, aText);
  }
  void ShowPlainMessage(const std::string& aText) override { Record(TMessageKind::Plain, aText); }
  void WriteDebugLogFile(const std::string& aText) override { Record(TMessageKind::DebugLog, aText); }
  void WriteErrorLogFile(const std::string& aText) override { Record(TMessageKind::ErrorLog, aText); }

  // The texts of one kind, in order.
  std::vector<std::string> Of(TMessageKind aKind) const {
    // The result is a copy made under the lock, so it stays valid while other threads go on
    // recording.
    std::lock_guard<std::mutex> lock(fMutex);
    std::vector<std::string> out;
    for (const auto& m : fMessages)
      if (m.kind == aKind) out.push_back(m.text);
    return out;
  }
  // Message boxes shown (every kind but the two text logs).
  std::vector<TRecordedMessage> Boxes() const {
    std::lock_guard<std::mutex> lock(fMutex);
    std::vector<TRecordedMessage> out;
    for (const auto& m : fMessages)
      if (m.kind != TMessageKind::DebugLog && m.kind != TMessageKind::ErrorLog) out.push_back(m);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(fMutex);
    fMessages.clear();
  }

  // Read without the lock, so set it before starting a thread that may ask for confirmation.
  int confirmResult = kMessageResultYes;

 private:
  // Takes the non-recursive fMutex itself; calling it with the lock already held would deadlock.
  void Record(TMessageKind aKind, const std::string& aText) {
    std::lock_guard<std::mutex> lock(fMutex);
    fMessages.push_back({aKind, aText});
  }
  mutable std::mutex fMutex;
  std::vector<TRecordedMessage> fMessages;
};

class TFakeOptionsWindow : public IOptionsWindow {
 public:
  void ShowModal() override { ++showModalCount; }
  int showModalCount = 0;
};

// Test defaults of the options, as the store would publish them.
inline std::shared_ptr<TOptionsSnapshot> TestOptions() {
  // Each call builds a new object, so an option changed in one test does not carry over into the
  // next.
  auto o = std::make_shared<TOptionsSnapshot>();
  o->userName = "SYSDBA";
  o->serverPass = "masterkey";
  o->stateColours = {{TStateShape::shInsert, 0x00E0FFE0},
                     {TStateShape::shEdit, 0x00C0FFFF},
                     {TStateShape::shBrowse, 0x00FFFFFF},
                     {TStateShape::shDelete, 0x00C0C0FF}};
  o->idInstance = 1;
  o->instance = "Instalare1";
  o->syncronizareInterval = 10;
  o->formatMatricol = "#MATRICOL / #CODFERMA";
  o->formatAfisareTaur = "#MATRICOL (#NUME)";
  o->formatRasaSingle = "#DENUMIRE";
  o->formatRasaMultiple = "#SIMBOL";
  o->ordonareTauri = 1;
  return o;
}

class TFakeMainWindow : public IMainWindow {
 public:
  // Keeps just the latest text of each panel; a panel that was never written has no entry in the
  // map.
  void SetStatusText(int aPanel, const std::string& aText) override { statusPanels[aPanel] = aText; }
  void EnableSyncronizareTimer() override { ++syncTimerEnabled; }

  std::map<int, std::string> statusPanels;
  int syncTimerEnabled = 0;
};

class TFakeSyncronizeWindow : public ISyncronizeWindow {
 public:
  void AddLogLine(const std::string& aText) override { lines.push_back(aText); }
  // Empties the lines but counts the call, so a test can tell a cleared log from one never
  // written.
  void ClearLog() override {
    lines.clear();
    ++clearCount;
  }
  void ReloadSyncronizeUSER_LOG(int aIDGROUP) override { reloadedGroups.push_back(aIDGROUP); }
  TFeedbackJSON_Callback ProgressCallback() override {
    // The callback holds a bare pointer to this window, which must therefore outlive whoever keeps
    // the callback.
    return [this](const std::string& aJSON) { progress.push_back(aJSON); };
  }

  std::vector<std::string> lines;
  int clearCount = 0;
  std::vector<int> reloadedGroups;
  std::vector<std::string> progress;
};

class TFakeShellWindows : public IShellWindows {
 public:
  IMainWindow* MainWindow() override { return mainWindow; }
  ISyncronizeWindow* SyncronizeWindow() override { return syncronizeWindow; }

  // Both pointers are borrowed, and null is what callers get until a test sets them.
  IMainWindow* mainWindow = nullptr;
  ISyncronizeWindow* syncronizeWindow = nullptr;
};

// A window type registered in WindowRegistry() for the life of the object;
// counts the change notices it gets.
class TRegisteredWindow {
 public:
  // The registered closure points at this object, which is why copying is deleted and the
  // destructor must unregister. changedCount is declared before fId, so it is already 0 when
  // Register runs.
  explicit TRegisteredWindow(const std::string& aType)
      : fId(WindowRegistry().Register(aType, [this] { ++changedCount; })) {}
  ~TRegisteredWindow() { WindowRegistry().Unregister(fId); }
  TRegisteredWindow(const TRegisteredWindow&) = delete;
  TRegisteredWindow& operator=(const TRegisteredWindow&) = delete;
  int changedCount = 0;

 private:
  int fId;
};

class TFakeProgressWindow : public IProgressWindow {
 public:
  void ShowProgress() override {
    shown = true;
    ++showCount;
  }
  void SetOperation(const std::string& aText) override { operation = aText; }
  void SetGauge(int aPosition, int aMaximum) override {
    position = aPosition;
    maximum = aMaximum;
  }
  // Nothing clamps the position: SetGauge(0, 3) followed by four steps leaves 4 of 3.
  void StepIt() override { ++position; }
  // Only the visible flag is reset; the last text, gauge and showCount stay for later checks.
  void CloseProgress() override { shown = false; }

  bool shown = false;
  int showCount = 0;
  std::string operation;
  int position = 0;
  int maximum = 0;
};

class TFakeApplication : public IApplicationControl {
 public:
  // Execution continues after this call; the request merely stays visible through
  // IsTerminateRequested.
  void Terminate() override { ++terminateCount; }
  bool IsTerminateRequested() override { return terminateCount > 0; }
  int terminateCount = 0;
};

// The thread that creates it is the main thread. Closures queued from other
// threads wait in a queue until RunQueued is called on the main thread.
class TFakeMainThread : public IMainThread {
 public:
  bool IsMainThread() override { return std::this_thread::get_id() == fMainId; }
  void Queue(std::function<void()> aClosure) override {
    std::lock_guard<std::mutex> lock(fMutex);
    fQueue.push_back(std::move(aClosure));
    // Synchronize and WaitPending wait on the same condition variable for different things, so all
    // waiters are woken and each rechecks its own condition.
    fChanged.notify_all();
  }
  void Synchronize(std::function<void()> aClosure) override {
    // Queueing here would hang, since the main thread would be waiting for a closure only it can
    // run.
    if (IsMainThread()) {
      aClosure();
      return;
    }
    bool done = false;
    // Capturing locals by reference works because this call does not return before the closure has
    // set done.
    Queue([&] {
      aClosure();
      std::lock_guard<std::mutex> lock(fMutex);
      done = true;
      fChanged.notify_all();
    });
    // The closure may have finished before this lock is taken; wait tests done first, so that
    // earlier notification is not missed.
    std::unique_lock<std::mutex> lock(fMutex);
    fChanged.wait(lock, [&] { return done; });
  }
  // Runs what is queued (on the calling thread, meant to be the main one).
  int RunQueued() {
    // Closures queued by a running closure are run too: two waiting, the first of which queues
    // another, give 3.
    int count = 0;
    for (;;) {
      std::function<void()> next;
      {
        // The lock covers just the removal, because the closure may itself call Queue or Pending,
        // which lock fMutex.
        std::lock_guard<std::mutex> lock(fMutex);
        if (fQueue.empty()) return count;
        next = std::move(fQueue.front());
        fQueue.pop_front();
      }
      next();
      ++count;
    }
  }
  std::size_t Pending() {
    std::lock_guard<std::mutex> lock(fMutex);
    return fQueue.size();
  }
  // Waits until at least aCount closures are queued (or the time is up).
  bool WaitPending(std::size_t aCount, int aMilliseconds = 5000) {
    // Counts closures still waiting, not those already run; false means the time ran out first.
    std::unique_lock<std::mutex> lock(fMutex);
    return fChanged.wait_for(lock, std::chrono::milliseconds(aMilliseconds),
                             [&] { return fQueue.size() >= aCount; });
  }

 private:
  std::thread::id fMainId = std::this_thread::get_id();
  std::mutex fMutex;
  std::condition_variable fChanged;
  std::deque<std::function<void()>> fQueue;
};

class TFakeCloudAuthorization : public ICloudAuthorization {
 public:
  std::string GetNorvaAdminTokenByOperatorAutorizat(const std::string& aCodClient,
                                                    const std::string& aUserName,
                                                    const std::string& aPassword) override {
    // Recorded before the possible throw, so refused calls also show up in calls.
    calls.push_back({aCodClient, aUserName, aPassword});
    if (!failWith.empty()) throw std::runtime_error(failWith);
    return token;
  }
  struct Call {
    std::string codClient, userName, password;
  };
  std::vector<Call> calls;
  std::string token = "TOKEN-1";
  std::string failWith;
};

// Every double, installed into ShellServices() while the object lives (the
// services that were there before are put back afterwards). The options
// object is the published snapshot itself, so a test changes an option by
// writing its field; the session starts empty but for the operator 1.
class TShellDoubles {
 public:
  // The earlier services and options are saved before the body replaces them; members initialise
  // in declaration order, so the doubles already exist here.
  TShellDoubles() : fSaved(ShellServices()), fSavedOptions(CurrentOptions()), fOptions(TestOptions()) {
    // The synchronise window is left null; a test that needs it sets windows.syncronizeWindow to
    // the double itself.
    windows.mainWindow = &mainWindow;
    TShellServices s;
    s.messages = &messages;
    s.options = &optionsWindow;
    s.windows = &windows;
    s.progress = &progress;
    s.application = &application;
    s.mainThread = &mainThread;
    s.cloud = &cloud;
    SetShellServices(s);
    PublishOptions(fOptions);
    // Reset comes first so that values from an earlier test cannot survive in fields the update
    // leaves alone.
    Session().Reset();
    Session().Update([](TSessionValues& v) {
      v.idOperatorAuth = 1;
      v.idRole = 1;
      v.idUser = -1;
      v.idProprietar = 0;
      v.operatorAuth = "Default";
    });
  }
  // Runs before the members are destroyed, so the installed pointers are replaced while the
  // doubles still exist. The session is emptied, not restored to its earlier values.
  ~TShellDoubles() {
    SetShellServices(fSaved);
    PublishOptions(fSavedOptions);
    Session().Reset();
  }
  TShellDoubles(const TShellDoubles&) = delete;
  TShellDoubles& operator=(const TShellDoubles&) = delete;

  TRecordingMessageBoxes messages;
  TFakeOptionsWindow optionsWindow;
  TFakeMainWindow mainWindow;
  TFakeSyncronizeWindow syncronizeWindow;
  TFakeShellWindows windows;
  TFakeProgressWindow progress;
  TFakeApplication application;
  TFakeMainThread mainThread;
  TFakeCloudAuthorization cloud;

 private:
  TShellServices fSaved;
  std::shared_ptr<const TOptionsSnapshot> fSavedOptions;
  // Must stay declared before the options reference, which is bound to the object it holds.
  std::shared_ptr<TOptionsSnapshot> fOptions;

 public:
  // The published options (see above).
  TOptionsSnapshot& options = *fOptions;
};

}  // namespace bovaris::testing
