// What the main data module asks of the desktop shell (message boxes, the
// options window, the main window's status bar and timer, the progress
// window, the synchronisation window, the main thread's queue) and of the
// cloud client. Session values, options and open-window checks are separate
// services (session.h, options_snapshot.h, window_registry.h). The shell
// fills one process-wide TShellServices at start-up; tests fill it with the
// recording doubles of tests/shell_doubles.h. A null pointer means "not
// there" (no main window yet, no cloud client in this build).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/text/types.h"
#include "desktop/herd_data/module/items_control.h"

namespace bovaris {

// ---- Message boxes and the two text logs of the desktop ----------------------

class IMessageBoxes {
 public:
  virtual ~IMessageBoxes() = default;
  // Confirmation box with Yes and No; the dialog result (Yes is 6, No is 7).
  virtual int ShowConfirmMessage(const std::string& aText) = 0;
  // The same box, where closing it without an answer gives kMessageResultNone.
  virtual int ShowConfirmOrCloseMessage(const std::string& aText) { return ShowConfirmMessage(aText); }
  virtual void ShowInfoMessage(const std::string& aText) = 0;
  // Warning box, then the text is appended to "DebugLog.txt".
  virtual void ShowWarningMessage(const std::string& aText) = 0;
  // Error box, then the text is appended to "errorLog.txt".
  virtual void ShowErrorMessage(const std::string& aText) = 0;
  // Plain message box at the default position.
  virtual void ShowPlainMessage(const std::string& aText) = 0;
  // One line appended to "DebugLog.txt" / "errorLog.txt" (nothing shown).
  virtual void WriteDebugLogFile(const std::string& aText) = 0;
  virtual void WriteErrorLogFile(const std::string& aText) = 0;
};

inline constexpr int kMessageResultYes = 6;
inline constexpr int kMessageResultNo = 7;
inline constexpr int kMessageResultNone = 2;

// ---- The options window ------------------------------------------------------

// Option values come from CurrentOptions() (options_snapshot.h); the module
// only asks the shell to show the options window.
class IOptionsWindow {
 public:
  virtual ~IOptionsWindow() = default;
  // Shows the options window modally.
  virtual void ShowModal() = 0;
};

// ---- The main window ---------------------------------------------------------

// Session values (operator, owner, version, categories) live in Session()
// (session.h); the main window keeps only what is its own.
class IMainWindow {
 public:
  virtual ~IMainWindow() = default;
  // Text of one panel of the status bar sbMain.
  virtual void SetStatusText(int aPanel, const std::string& aText) = 0;
  // Enables the synchronisation timer tSyncronizareEvent.
  virtual void EnableSyncronizareTimer() = 0;
};

// ---- The shared progress window ----------------------------------------------

class IProgressWindow {
 public:
  virtual ~IProgressWindow() = default;
  // Creates the window when missing and shows it (TfrmMain.ShowProgress).
  virtual void ShowProgress() = 0;
  // Operation label lOperatie.
  virtual void SetOperation(const std::string& aText) = 0;
  // Gauge gMain position and maximum.
  virtual void SetGauge(int aPosition, int aMaximum) = 0;
  // Advances the gauge by one and lets pending messages run.
  virtual void StepIt() = 0;
  // Closes the window when present (TfrmMain.CloseProgress).
  virtual void CloseProgress() = 0;
};

// ---- The synchronisation window (frmSyncronize) ------------------------------

// Progress reports of a synchronisation run, as JSON texts.
using TFeedbackJSON_Callback = std::function<void(const std::string&)>;

class ISyncronizeWindow {
 public:
  virtual ~ISyncronizeWindow() = default;
  // Adds a line to / clears the log memo memoLOG.
  virtual void AddLogLine(const std::string& aText) = 0;
  virtual void ClearLog() = 0;
  virtual void ReloadSyncronizeUSER_LOG(int aIDGROUP) = 0;
  // The window's progress method (SyncronizeProgress).
  virtual TFeedbackJSON_Callback ProgressCallback() = 0;
};

// ---- Windows the module reaches ----------------------------------------------
// Whether a list window is open, and telling it that its rows changed, go
// through WindowRegistry() (window_registry.h).

class IShellWindows {
 public:
  virtual ~IShellWindows() = default;
  // The window at this moment, or null when it does not exist.
  virtual IMainWindow* MainWindow() = 0;
  virtual ISyncronizeWindow* SyncronizeWindow() = 0;
};

// ---- Application and main thread ---------------------------------------------

class IApplicationControl {
 public:
  virtual ~IApplicationControl() = default;
  // Asks the application to terminate once the current event is handled.
  virtual void Terminate() = 0;
  virtual bool IsTerminateRequested() = 0;
};

class IMainThread {
 public:
  virtual ~IMainThread() = default;
  virtual bool IsMainThread() = 0;
  // Hands the closure to the main thread's queue and returns at once.
  virtual void Queue(std::function<void()> aClosure) = 0;
  // Runs the closure on the main thread and waits for it.
  virtual void Synchronize(std::function<void()> aClosure) = 0;
};

// ---- Cloud client (what the data module uses of it) --------------------------

class ICloudAuthorization {
 public:
  virtual ~ICloudAuthorization() = default;
  // Administrator token of an authorised operator; a failed request raises.
  virtual std::string GetNorvaAdminTokenByOperatorAutorizat(const std::string& aCodClient,
                                                            const std::string& aUserName,
                                                            const std::string& aPassword) = 0;
};

// ---- The process-wide set ----------------------------------------------------

struct TShellServices {
  IMessageBoxes* messages = nullptr;
  IOptionsWindow* options = nullptr;
  IShellWindows* windows = nullptr;
  IProgressWindow* progress = nullptr;
  IApplicationControl* application = nullptr;
  IMainThread* mainThread = nullptr;
  ICloudAuthorization* cloud = nullptr;
};

// The services of the running program (all null until the shell sets them).
TShellServices& ShellServices();
void SetShellServices(const TShellServices& aServices);

// The current main window, or null.
IMainWindow* MainWindowOrNull();

}  // namespace bovaris
