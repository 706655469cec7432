// Recording test doubles of the desktop shell's services, installed into the
// process-wide TShellServices for the life of a TShellDoubles object.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "desktop/herd_data/shell_services.h"

namespace bovaris::testing {

enum class TMessageKind { Confirm, Info, Warning, Error, Plain, DebugLog, ErrorLog };

struct TRecordedMessage {
  TMessageKind kind;
  std::string text;
};

class TRecordingMessageBoxes : public IMessageBoxes {
 public:
  int ShowConfirmMessage(const std::string& aText) override {
    Record(TMessageKind::Confirm, aText);
    return confirmResult;
  }
  void ShowInfoMessage(const std::string& aText) override { Record(TMessageKind::Info, aText); }
  void ShowWarningMessage(const std::string& aText) override {
    Record(TMessageKind::Warning, aText);
    Record(TMessageKind::DebugLog, aText);
  }
  void ShowErrorMessage(const std::string& aText) override {
    Record(TMessageKind::Error, aText);
    Record(TMessageKind::ErrorLog, aText);
  }
  void ShowPlainMessage(const std::string& aText) override { Record(TMessageKind::Plain, aText); }
  void WriteDebugLogFile(const std::string& aText) override { Record(TMessageKind::DebugLog, aText); }
  void WriteErrorLogFile(const std::string& aText) override { Record(TMessageKind::ErrorLog, aText); }

  // The texts of one kind, in order.
  std::vector<std::string> Of(TMessageKind aKind) const {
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

  int confirmResult = kMessageResultYes;

 private:
  void Record(TMessageKind aKind, const std::string& aText) {
    std::lock_guard<std::mutex> lock(fMutex);
    fMessages.push_back({aKind, aText});
  }
  mutable std::mutex fMutex;
  std::vector<TRecordedMessage> fMessages;
};

class TFakeOptionsStore : public IOptionsStore {
 public:
  std::string ServerText() override { return server; }
  std::string DatabasePathText() override { return databasePath; }
  std::string UserNameText() override { return userName; }
  std::string ServerPassText() override { return serverPass; }
  std::uint32_t StateColour(TStateShape aShape) override { return colours[aShape]; }
  int GetIDINSTANCE() override { return idInstance; }
  std::string GetInstance() override { return instance; }
  int GetSyncronizareInterval() override { return syncronizareInterval; }
  int GetNrClasificari() override { return nrClasificari; }
  std::string GetFormatMatricol() override { return formatMatricol; }
  std::string GetFormatAfisareTaur() override { return formatAfisareTaur; }
  std::string GetFormatRasaSingle() override { return formatRasaSingle; }
  std::string GetFormatRasaMultiple() override { return formatRasaMultiple; }
  int GetOrdonareTauri() override { return ordonareTauri; }
  void ShowModal() override { ++showModalCount; }

  std::string server;
  std::string databasePath;
  std::string userName = "SYSDBA";
  std::string serverPass = "masterkey";
  std::map<TStateShape, std::uint32_t> colours{{TStateShape::shInsert, 0x00E0FFE0},
                                               {TStateShape::shEdit, 0x00C0FFFF},
                                               {TStateShape::shBrowse, 0x00FFFFFF},
                                               {TStateShape::shDelete, 0x00C0C0FF}};
  int idInstance = 1;
  std::string instance = "Instalare1";
  int syncronizareInterval = 10;
  int nrClasificari = 0;
  std::string formatMatricol = "#MATRICOL / #CODFERMA";
  std::string formatAfisareTaur = "#MATRICOL (#NUME)";
  std::string formatRasaSingle = "#DENUMIRE";
  std::string formatRasaMultiple = "#SIMBOL";
  int ordonareTauri = 1;
  int showModalCount = 0;
};

class TFakeMainWindow : public IMainWindow {
 public:
  int IDOperatorAUTH() override { return idOperatorAuth; }
  int IDRole() override { return idRole; }
  int IDUSER() override { return idUser; }
  bool IsVendor() override { return isVendor; }
  int IDProprietar() override { return idProprietar; }
  std::string Proprietar() override { return proprietar; }
  std::string OperatorAuth() override { return operatorAuth; }
  void SetDBVersion(int aValue) override { dbVersion = aValue; }
  int DBVersion() override { return dbVersion; }
  void SetCategorie(int aIndex, const std::string& aValue) override { categorie[aIndex] = aValue; }
  void SetStatusText(int aPanel, const std::string& aText) override { statusPanels[aPanel] = aText; }
  void EnableSyncronizareTimer() override { ++syncTimerEnabled; }

  int idOperatorAuth = 1;
  int idRole = 1;
  int idUser = -1;
  bool isVendor = false;
  int idProprietar = 0;
  std::string proprietar;
  std::string operatorAuth = "Default";
  int dbVersion = -1;
  std::map<int, std::string> categorie;
  std::map<int, std::string> statusPanels;
  int syncTimerEnabled = 0;
};

class TFakeSyncronizeWindow : public ISyncronizeWindow {
 public:
  void AddLogLine(const std::string& aText) override { lines.push_back(aText); }
  void ClearLog() override {
    lines.clear();
    ++clearCount;
  }
  void ReloadSyncronizeUSER_LOG(int aIDGROUP) override { reloadedGroups.push_back(aIDGROUP); }
  TFeedbackJSON_Callback ProgressCallback() override {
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
  bool IsListWindowOpen(const std::string& aWindowClass) override {
    return openListWindows.count(aWindowClass) > 0;
  }
  bool MarkListWindowDirty(const std::string& aWindowClass) override {
    if (!IsListWindowOpen(aWindowClass)) return false;
    dirtyListWindows.push_back(aWindowClass);
    return true;
  }

  IMainWindow* mainWindow = nullptr;
  ISyncronizeWindow* syncronizeWindow = nullptr;
  std::set<std::string> openListWindows;
  std::vector<std::string> dirtyListWindows;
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
  void StepIt() override { ++position; }
  void CloseProgress() override { shown = false; }

  bool shown = false;
  int showCount = 0;
  std::string operation;
  int position = 0;
  int maximum = 0;
};

class TFakeApplication : public IApplicationControl {
 public:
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
    fChanged.notify_all();
  }
  void Synchronize(std::function<void()> aClosure) override {
    if (IsMainThread()) {
      aClosure();
      return;
    }
    bool done = false;
    Queue([&] {
      aClosure();
      std::lock_guard<std::mutex> lock(fMutex);
      done = true;
      fChanged.notify_all();
    });
    std::unique_lock<std::mutex> lock(fMutex);
    fChanged.wait(lock, [&] { return done; });
  }
  // Runs what is queued (on the calling thread, meant to be the main one).
  int RunQueued() {
    int count = 0;
    for (;;) {
      std::function<void()> next;
      {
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
// services that were there before are put back afterwards).
class TShellDoubles {
 public:
  TShellDoubles() : fSaved(ShellServices()) {
    windows.mainWindow = &mainWindow;
    TShellServices s;
    s.messages = &messages;
    s.options = &options;
    s.windows = &windows;
    s.progress = &progress;
    s.application = &application;
    s.mainThread = &mainThread;
    s.cloud = &cloud;
    SetShellServices(s);
  }
  ~TShellDoubles() { SetShellServices(fSaved); }
  TShellDoubles(const TShellDoubles&) = delete;
  TShellDoubles& operator=(const TShellDoubles&) = delete;

  TRecordingMessageBoxes messages;
  TFakeOptionsStore options;
  TFakeMainWindow mainWindow;
  TFakeSyncronizeWindow syncronizeWindow;
  TFakeShellWindows windows;
  TFakeProgressWindow progress;
  TFakeApplication application;
  TFakeMainThread mainThread;
  TFakeCloudAuthorization cloud;

 private:
  TShellServices fSaved;
};

}  // namespace bovaris::testing
