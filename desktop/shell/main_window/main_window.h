// The desktop program's main window: the MDI frame that holds the list
// windows, its menus and tool bar built from the action model, the five-panel
// status bar, and the four timers that start the background work.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/main_window/main_actions.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace bovaris {

// What the window needs from the rest of the program.
struct TMainWindowServices {
  // Opens the window type of an action (list, dialog, management window,
  // report); false when it is not part of this build.
  std::function<bool(const TActionDef&)> openAction;
  std::function<bool(const TActionDef&)> isActionBuilt;
  // Background work started by the timers.
  std::function<void()> doInternalOperations;
  // True when an automatic backup is due (it is started then).
  std::function<bool()> startAutoBackupIfDue;
  std::function<void()> validateFTPBackup;
  // Starts a synchronisation run (refused while one goes on).
  std::function<void()> startSyncronizare;
  // The clock of the synchronisation timer's due check (Now() when empty).
  std::function<TDateTime()> now;
  // "Deschide Folder LOG": the writing folder in the file manager.
  std::function<void()> openLogFolder;
  // Options read at Setup.
  std::function<TActionRightsInput()> rightsInput;
  std::function<bool()> isSyncronize;
  // "Arata Panoul de Control la pornire".
  std::function<bool()> isShowControlPanel;
  // The log viewer helper of the synchronisation user log (first step of Setup).
  std::function<void()> setupLogViewer;
  std::function<std::string()> instance;
  // The database of the status bar (panel 0, cut to its width, whole in its tooltip).
  std::function<std::string()> databasePath;
  std::string language = "RO";
  std::string title = "Bovaris 8";
};

// The error shown when an action's window did not open.
std::string OpenActionFailedText(const std::string& aCaption);

class TfrmMain : public QMainWindow, public IMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(TMainWindowServices aServices, QWidget* aParent = nullptr);
  ~TfrmMain() override;

  // After the login: rights on the actions, caption, timers.
  void Setup(const std::string& aVersion, int aDBVersion);
  // HideNoRightPages again (after the options window closes with OK).
  void ApplyRights();

  QMdiArea* MdiArea() const { return fMdi; }
  QAction* Action(const std::string& aName) const;
  const TMainActionStates& States() const { return fStates; }
  QString PanelText(int aPanel) const;
  QString PanelToolTip(int aPanel) const;

  // IMainWindow
  void SetStatusText(int aPanel, const std::string& aText) override;
  void EnableSyncronizareTimer() override;

  // The synchronisation timer's tick (aForceTimer false): when forced or when
  // the next synchronisation time has passed, the timer stops, panel 1 is
  // cleared and a run starts; the run's end enables the timer again.
  void StartSyncronizare(bool aForceTimer);

  // A second start of the program brings the window to the front.
  void RaiseFromOtherInstance();

  // Starts the FTP timer (the automatic backup's end calls it).
  void EnableSendBackupFTP();

  // The corner notification of the internal operations (main thread): the
  // image of aTYPEOF, the title in bold and the message; shown at most
  // aIntervalSec seconds and at least half of that; a click hides it.
  void ShowInternalOperationsAlertMessage(int aTYPEOF, const std::string& aTitle, int aIntervalSec,
                                          const std::string& aMessage);
  QLabel* AlertMessage() const { return fAlert; }
  // The HTML of a notification.
  static QString AlertMessageHtml(int aTYPEOF, const std::string& aTitle, const std::string& aMessage);

  QTimer& tAutoInternalOptions() { return fAutoInternalOptions; }
  QTimer& tAutoBackup() { return fAutoBackup; }
  QTimer& tSendBackupFTP() { return fSendBackupFTP; }
  QTimer& tSyncronizareEvent() { return fSyncronizareEvent; }

 private:
  void BuildActions();
  void BuildMenu();
  void BuildToolBar();
  void BuildStatusBar();
  void ApplyStates();
  // The actions whose window cannot open in this build.
  std::vector<std::string> UnbuiltActions() const;
  void Trigger(const std::string& aName);
  // Opens what the action opens; a failure is shown, never dropped.
  void Open(const TActionDef& aDef);

  TMainWindowServices fServices;
  TMainActionStates fStates;
  QMdiArea* fMdi = nullptr;
  std::map<std::string, QAction*> fActions;
  std::map<std::string, QAction*> fElements;  // tool bar separators, "Cont Client", separators of menus
  std::vector<QMenu*> fTopMenus;
  std::vector<std::pair<const TMenuItemDef*, QAction*>> fSubMenus;
  std::vector<QAction*> fToolBarEntries;  // MainToolBar order
  QLabel* fPanels[5] = {};
  QLabel* fAlert = nullptr;
  QLabel* fEventsLabel = nullptr;  // "Evenimentele Saptamanii": starts the weekly events report
  QTimer fAlertTimer;
  QTimer fAutoInternalOptions;
  QTimer fAutoBackup;
  QTimer fSendBackupFTP;
  QTimer fSyncronizareEvent;
};

}  // namespace bovaris
