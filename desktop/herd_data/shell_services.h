// What the main data module asks of the desktop shell (message boxes, the
// options store, the main window's session values, the progress window, the
// open windows, the main thread's queue) and of the cloud client. The shell
// fills one process-wide TShellServices at start-up; tests fill it with the
// recording doubles of tests/shell_doubles.h. A null pointer means "not
// there" (no main window yet, no cloud client in this build).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/text/types.h"
#include "desktop/herd_data/options_snapshot.h"

namespace bovaris {

// ---- Message boxes and the two text logs of the desktop ----------------------

class IMessageBoxes {
 public:
  virtual ~IMessageBoxes() = default;
  // Confirmation box with Yes and No; the dialog result (Yes is 6, No is 7).
  virtual int ShowConfirmMessage(const std::string& aText) = 0;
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

// ---- Options store (the options window's getters) ----------------------------

class IOptionsStore {
 public:
  virtual ~IOptionsStore() = default;
  // The database connection controls, read as they stand (edtServer,
  // DatabasePath, UserName, ServerPass texts).
  virtual std::string ServerText() = 0;
  virtual std::string DatabasePathText() = 0;
  virtual std::string UserNameText() = 0;
  virtual std::string ServerPassText() = 0;
  // Brush colour of a data-state shape, 0x00BBGGRR as the platform keeps colours.
  virtual std::uint32_t StateColour(TStateShape aShape) = 0;
  virtual int GetIDINSTANCE() = 0;
  // The instance identifier ("Instalare1" by default).
  virtual std::string GetInstance() = 0;
  // Minutes between automatic synchronisations.
  virtual int GetSyncronizareInterval() = 0;
  // Classification masters in use, 0..3.
  virtual int GetNrClasificari() = 0;
  // Display formats and the bull order (0..4).
  virtual std::string GetFormatMatricol() = 0;
  virtual std::string GetFormatAfisareTaur() = 0;
  virtual std::string GetFormatRasaSingle() = 0;
  virtual std::string GetFormatRasaMultiple() = 0;
  virtual int GetOrdonareTauri() = 0;
  // Shows the options window modally.
  virtual void ShowModal() = 0;
};

// ---- The main window ---------------------------------------------------------

class IMainWindow {
 public:
  virtual ~IMainWindow() = default;
  // Session values of the logged-in operator and the current owner.
  virtual int IDOperatorAUTH() = 0;
  virtual int IDRole() = 0;
  virtual int IDUSER() = 0;
  virtual bool IsVendor() = 0;
  virtual int IDProprietar() = 0;
  virtual std::string Proprietar() = 0;
  virtual std::string OperatorAuth() = 0;
  // Structure version of the database (fDBVersion).
  virtual void SetDBVersion(int aValue) = 0;
  virtual int DBVersion() = 0;
  // Captions of the three classification levels (fCategorie1..3), index 1..3.
  virtual void SetCategorie(int aIndex, const std::string& aValue) = 0;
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

// ---- Open windows ------------------------------------------------------------

class IShellWindows {
 public:
  virtual ~IShellWindows() = default;
  // The window at this moment, or null when it does not exist.
  virtual IMainWindow* MainWindow() = 0;
  virtual ISyncronizeWindow* SyncronizeWindow() = 0;
  // Whether the list window of that class ("TfrmTauri", ...) is open now.
  virtual bool IsListWindowOpen(const std::string& aWindowClass) = 0;
  // Sets fIsDirty of the list window when it is open; false when it is not.
  virtual bool MarkListWindowDirty(const std::string& aWindowClass) = 0;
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

// ---- Controls filled by the module -------------------------------------------

// The item list of a combo box or radio group, as the module fills and reads it.
class IItemsControl {
 public:
  virtual ~IItemsControl() = default;
  virtual void ClearItems() = 0;
  virtual void AddItem(const std::string& aText) = 0;
  virtual int ItemCount() const = 0;
  virtual std::string Item(int aIndex) const = 0;
  // -1 when nothing is selected.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int aIndex) = 0;
};

// A plain item list (for code without a window, and for tests).
class TItemsList : public IItemsControl {
 public:
  void ClearItems() override {
    fItems.clear();
    fItemIndex = -1;
  }
  void AddItem(const std::string& aText) override { fItems.push_back(aText); }
  int ItemCount() const override { return static_cast<int>(fItems.size()); }
  std::string Item(int aIndex) const override {
    return aIndex >= 0 && aIndex < ItemCount() ? fItems[static_cast<size_t>(aIndex)] : std::string();
  }
  int ItemIndex() const override { return fItemIndex; }
  void SetItemIndex(int aIndex) override { fItemIndex = aIndex >= 0 && aIndex < ItemCount() ? aIndex : -1; }
  const std::vector<std::string>& Items() const { return fItems; }

 private:
  std::vector<std::string> fItems;
  int fItemIndex = -1;
};

// ---- The process-wide set ----------------------------------------------------

struct TShellServices {
  IMessageBoxes* messages = nullptr;
  IOptionsStore* options = nullptr;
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
