/*
 * Builds the main window from the action, menu and tool bar tables and passes the work behind them
 * to callbacks in fServices, which are tested before they are called. One QAction per table entry
 * is shared by menu and tool bar, so a trigger from either runs through Trigger and Open to the
 * openAction callback. fStates holds what is enabled and visible, and ApplyStates copies it onto
 * the widgets after a change. The constructor only prepares the timers; Setup applies the rights,
 * opens the first windows and starts the background timers.
 */
#include "desktop/shell/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

#include "core/logging/log.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

namespace {

// Before the log is initialised the text is dropped, so callers need no check of their own.
void LogError(const std::string& aText) {
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteErrorLog(aText);
}

// A label that acts when clicked (a disabled one gets no clicks).
class TClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* aEvent) override {
    QLabel::mouseReleaseEvent(aEvent);
    // Counts as a click only when the left button is released inside the label, so dragging off it
    // cancels. onClick may be unset.
    if (aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint()) && onClick) onClick();
  }
};

}  // namespace

TfrmMain::TfrmMain(TMainWindowServices aServices, QWidget* aParent)
    : QMainWindow(aParent), fServices(std::move(aServices)) {
  setWindowTitle("Bovaris");
  setObjectName("frmMain");
  fMdi = new QMdiArea(this);
  fMdi->setObjectName("mdiMain");
  setCentralWidget(fMdi);
  for (QTimer* t : {&fAutoInternalOptions, &fAutoBackup, &fSendBackupFTP, &fSyncronizareEvent}) t->stop();
  fAutoInternalOptions.setSingleShot(true);
  // Setup raises this to 20 seconds before it starts the timer.
  fAutoInternalOptions.setInterval(2000);
  fAutoBackup.setSingleShot(true);
  fAutoBackup.setInterval(2000);
  fSendBackupFTP.setSingleShot(true);
  fSendBackupFTP.setInterval(3000);
  connect(&fAutoInternalOptions, &QTimer::timeout, this, [this] {
    fAutoInternalOptions.stop();
    if (fServices.doInternalOperations) fServices.doInternalOperations();
  });
  connect(&fAutoBackup, &QTimer::timeout, this, [this] {
    fAutoBackup.stop();
    const bool started = fServices.startAutoBackupIfDue && fServices.startAutoBackupIfDue();
    // The FTP check is scheduled from here only when no automatic backup started; after a started
    // one, EnableSendBackupFTP has to be called from elsewhere.
    if (!started) EnableSendBackupFTP();
  });
  connect(&fSendBackupFTP, &QTimer::timeout, this, [this] {
    fSendBackupFTP.stop();
    if (fServices.validateFTPBackup) fServices.validateFTPBackup();
  });
  // This timer repeats, unlike the three single-shot ones; StartSyncronizare stops it once a run
  // is due.
  connect(&fSyncronizareEvent, &QTimer::timeout, this, [this] { StartSyncronizare(false); });
  // The order matters: menu and tool bar look their actions up in fActions, SetStatusText needs
  // the panels, and ApplyStates needs all the widgets.
  BuildActions();
  BuildMenu();
  BuildToolBar();
  BuildStatusBar();
  if (fServices.databasePath) SetStatusText(0, fServices.databasePath());
  ApplyStates();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildActions() {
  for (const auto& def : MainActions()) {
    auto* a = new QAction(QString::fromStdString(ActionCaption(def, fServices.language)), this);
    a->setObjectName(QString::fromStdString(def.name));
    // The lambda outlives the loop, so it captures its own copy of the name.
    const std::string name = def.name;
    connect(a, &QAction::triggered, this, [this, name] { Trigger(name); });
    fActions[def.name] = a;
  }
  // Windows of this build only; the rest stay disabled until their modules exist.
  fStates.DisableUnbuilt(UnbuiltActions());
}

// Lists the actions that should open something but have no window here. Without an isActionBuilt
// callback that is each action whose kind is not None; None entries are never listed, as they open
// nothing.
std::vector<std::string> TfrmMain::UnbuiltActions() const {
  std::vector<std::string> unbuilt;
  for (const auto& def : MainActions())
    if (def.kind != TOpenerKind::None && !(fServices.isActionBuilt && fServices.isActionBuilt(def)))
      unbuilt.push_back(def.name);
  return unbuilt;
}

namespace {

// Only English has its own text for plain items; any other language, and an empty captionEN, gives
// the Romanian caption.
QString MenuCaption(const TMenuItemDef& aItem, const std::string& aLanguage) {
  if (aLanguage == "EN" && !aItem.captionEN.empty()) return QString::fromStdString(aItem.captionEN);
  return QString::fromStdString(aItem.caption);
}

}  // namespace

void TfrmMain::BuildMenu() {
  // A std::function, because the lambda calls itself to fill nested sub-menus.
  std::function<void(QMenu*, const std::vector<TMenuItemDef>&)> fill =
      [&](QMenu* menu, const std::vector<TMenuItemDef>& items) {
        for (size_t i = 0; i < items.size(); ++i) {
          const TMenuItemDef& item = items[i];
          if (item.separator) {
            QAction* sep = menu->addSeparator();
            // The separator before the FTP recovery follows that action.
            if (i + 1 < items.size() && items[i + 1].action == "actRecuperareBazaDeDateFTP")
              fElements["separatorRecuperareBazaDeDateFTP"] = sep;
            continue;
          }
          if (!item.items.empty()) {
            QMenu* sub = menu->addMenu(item.action.empty() ? MenuCaption(item, fServices.language)
                                                           : fActions[item.action]->text());
            // A sub-menu has its own menuAction and only borrows the action's text, so state
            // changes do not reach it by themselves. The "menu:" key lets ApplyStates find it and
            // copy the state over.
            if (!item.action.empty()) fElements["menu:" + item.action] = sub->menuAction();
            // Keeps a pointer into the MainMenu() table for ItemVisible, so that table must stay
            // in place as long as the window lives.
            fSubMenus.emplace_back(&item, sub->menuAction());
            fill(sub, item.items);
            continue;
          }
          if (!item.action.empty()) {
            menu->addAction(fActions[item.action]);
            continue;
          }
          QAction* plain = menu->addAction(MenuCaption(item, fServices.language));
          // Set once here; ApplyStates does not touch plain items.
          plain->setVisible(!item.hidden);
          if (item.caption == "Iesire") connect(plain, &QAction::triggered, qApp, &QApplication::quit);
          if (item.caption == "Deschide Folder LOG")
            connect(plain, &QAction::triggered, this, [this] {
              if (fServices.openLogFolder) fServices.openLogFolder();
            });
        }
      };
  for (const auto& top : MainMenu()) {
    QMenu* menu = menuBar()->addMenu(top.action.empty() ? MenuCaption(top, fServices.language)
                                                        : fActions[top.action]->text());
    fill(menu, top.items);
    // Pushed in MainMenu() order, because ApplyStates passes the position in fTopMenus to TopMenu.
    fTopMenus.push_back(menu);
  }
}

// Each table entry adds exactly one element to fToolBarEntries, which keeps its indexes equal to
// those of MainToolBar() and ToolBarVisibility(). The events label comes after the loop and has no
// entry there.
void TfrmMain::BuildToolBar() {
  QToolBar* bar = addToolBar("tbMain");
  bar->setObjectName("tbMain");
  for (const auto& e : MainToolBar()) {
    if (e == "|") {
      // An unnamed separator is reachable only by its position, so it gets no fElements key.
      fToolBarEntries.push_back(bar->addSeparator());
    } else if (e == "tbClientAccount") {
      // Must be tested before the general "tb" prefix below, which would turn the button into a
      // separator.
      QAction* a = bar->addAction("Cont Client");
      a->setObjectName("tbClientAccount");
      connect(a, &QAction::triggered, this, [this] {
        // The definition is made on the spot and goes straight to Open, without the name lookup of
        // Trigger.
        const TActionDef def{"tbClientAccount",       "Cont Client",        "", "",
                             TOpenerKind::ListWindow, "TfrmCustomerAccount"};
        Open(def);
      });
      fElements[e] = a;
      fToolBarEntries.push_back(a);
    } else if (e.rfind("tb", 0) == 0) {
      fElements[e] = bar->addSeparator();
      fToolBarEntries.push_back(fElements[e]);
    } else {
      bar->addAction(fActions[e]);
      fToolBarEntries.push_back(fActions[e]);
    }
  }
  // A click starts the weekly events report; the label is enabled with its action.
  auto* events = new TClickLabel("Evenimentele Saptamanii", this);
  events->setObjectName("lShowRaportEvents");
  events->onClick = [this] {
    // Triggering the action sends the click along the same path as the menu item.
    if (QAction* a = Action("actRaportEvenimenteleSaptamanii"); a && a->isEnabled()) a->trigger();
  };
  fEventsLabel = events;
  // Inside a tool bar a widget is shown and hidden through the action addWidget returns, so that
  // action is stored rather than the label.
  QAction* eventsAction = bar->addWidget(events);
  fElements["lShowRaportEvents"] = eventsAction;
}

void TfrmMain::BuildStatusBar() {
  // Widths in pixels; 0 marks the last panel, which gets stretch 1 and takes the remaining room.
  const int widths[5] = {350, 200, 300, 200, 0};
  for (int i = 0; i < 5; ++i) {
    fPanels[i] = new QLabel(this);
    fPanels[i]->setObjectName(QString("sbMainPanel%1").arg(i));
    if (widths[i] > 0) fPanels[i]->setFixedWidth(widths[i]);
    statusBar()->addWidget(fPanels[i], widths[i] > 0 ? 0 : 1);
  }
}

// Later steps override earlier ones: sub-menus first take the state of their action, then the
// visibility found from their items, and tool bar separators end with the result of
// ToolBarVisibility. Moving the last two steps up would bring back empty sub-menus and doubled
// separators.
void TfrmMain::ApplyStates() {
  for (auto& [name, action] : fActions) {
    const TActionState s = fStates.Action(name);
    action->setEnabled(s.enabled);
    action->setVisible(s.visible);
    if (auto it = fElements.find("menu:" + name); it != fElements.end()) {
      it->second->setEnabled(s.enabled);
      it->second->setVisible(s.visible);
    }
  }
  for (auto& [name, element] : fElements) {
    // Already set in the loop above, under the name of the action.
    if (name.rfind("menu:", 0) == 0) continue;
    const TActionState s = fStates.Element(name);
    element->setVisible(s.visible);
  }
  if (fEventsLabel) fEventsLabel->setEnabled(fStates.Action("actRaportEvenimenteleSaptamanii").enabled);
  for (size_t i = 0; i < fTopMenus.size(); ++i)
    fTopMenus[i]->menuAction()->setVisible(fStates.TopMenu(i).visible);
  // No empty sub-menu, no separator next to another on the tool bar.
  for (auto& [item, menuAction] : fSubMenus) menuAction->setVisible(fStates.ItemVisible(*item));
  const std::vector<bool> bar = fStates.ToolBarVisibility();
  for (size_t i = 0; i < bar.size() && i < fToolBarEntries.size(); ++i) {
    const std::string& e = MainToolBar()[i];
    // Only separators are set here; buttons keep the visibility given by their own action or
    // element.
    if (e == "|" || e.rfind("tbSeparator", 0) == 0) fToolBarEntries[i]->setVisible(bar[i]);
  }
}

void TfrmMain::Setup(const std::string& aVersion, int aDBVersion) {
  if (fServices.setupLogViewer) fServices.setupLogViewer();
  // Has to come before the owners window is opened, since that test reads fStates.
  ApplyRights();
  const std::string title = fServices.title;
  const std::string instance = fServices.instance ? fServices.instance() : "";
  setWindowTitle(QString::fromStdString(MainWindowCaption(title, aVersion, aDBVersion, instance)));
  // The owners window (while its action is on), then the control panel when the option asks.
  if (fServices.openAction) {
    // Called directly rather than through Open, so a false result at start-up shows no message.
    if (const TActionDef* owners = FindMainAction("actProprietari"); owners && fStates.Action(owners->name).enabled)
      fServices.openAction(*owners);
    const TActionDef* panel = FindMainAction("actControlPanel");
    if (panel && fServices.isShowControlPanel && fServices.isShowControlPanel() &&
        fServices.isActionBuilt && fServices.isActionBuilt(*panel))
      fServices.openAction(*panel);
  }
  // Timers: backup check at 2 s, internal operations at 20 s, synchronisation every 30 s.
  fAutoInternalOptions.setInterval(20000);
  fAutoBackup.start();
  fAutoInternalOptions.start();
  if (fServices.isSyncronize && fServices.isSyncronize()) {
    fSyncronizareEvent.setInterval(30000);
    fSyncronizareEvent.start();
  }
}

// The unbuilt list must be stored first, because HideNoRightPages applies it as its last step.
// Without a rightsInput callback the rights are left as they were and the widgets are only
// refreshed.
void TfrmMain::ApplyRights() {
  fStates.SetUnbuilt(UnbuiltActions());
  if (fServices.rightsInput) fStates.HideNoRightPages(fServices.rightsInput());
  ApplyStates();
}

// Returns null for an unknown name; find is used so that the lookup adds no empty entry.
QAction* TfrmMain::Action(const std::string& aName) const {
  const auto it = fActions.find(aName);
  return it == fActions.end() ? nullptr : it->second;
}

QString TfrmMain::PanelText(int aPanel) const {
  return aPanel >= 0 && aPanel < 5 ? fPanels[aPanel]->text() : QString();
}

// Panels run from 0 to 4 and any other index is ignored. Panel 0 may show shortened text, so
// PanelText(0) can differ from what was set, while PanelToolTip(0) returns it whole.
void TfrmMain::SetStatusText(int aPanel, const std::string& aText) {
  if (aPanel < 0 || aPanel >= 5) return;
  const QString text = QString::fromStdString(aText);
  if (aPanel != 0) {
    fPanels[aPanel]->setText(text);
    return;
  }
  // A long path is cut in its middle; the tooltip holds it whole.
  const int room = fPanels[0]->width() - 2 * fPanels[0]->margin() - 6;
  fPanels[0]->setText(fPanels[0]->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
  fPanels[0]->setToolTip(text);
}

QString TfrmMain::PanelToolTip(int aPanel) const {
  return aPanel >= 0 && aPanel < 5 ? fPanels[aPanel]->toolTip() : QString();
}

// Reuses the interval set in Setup, so it relies on Setup having run with synchronisation on.
void TfrmMain::EnableSyncronizareTimer() { fSyncronizareEvent.start(); }

// A timer tick runs only when the due time has passed; aForceTimer skips that test. After a normal
// start the timer stays stopped until EnableSyncronizareTimer is called, so ticks cannot start a
// second run meanwhile.
void TfrmMain::StartSyncronizare(bool aForceTimer) {
  const TDateTime now = fServices.now ? fServices.now() : Now();
  // The comparison is strict: with a due time of 10:00:00, a tick at exactly 10:00:00 returns and
  // one at 10:00:30 goes on.
  if (!aForceTimer && !(NextSyncronizareTime < now)) return;
  SetStatusText(1, "");
  fSyncronizareEvent.stop();
  try {
    if (fServices.startSyncronizare) fServices.startSyncronizare();
  } catch (...) {
    // No run started: the timer comes back before the error is shown.
    fSyncronizareEvent.start();
    throw;
  }
}

// Calling it again while the timer runs starts the 3 seconds afresh.
void TfrmMain::EnableSendBackupFTP() { fSendBackupFTP.start(); }

// Title and message are filled in by one arg call, so a "%3" inside the title is not replaced by
// the message.
QString TfrmMain::AlertMessageHtml(int aTYPEOF, const std::string& aTitle, const std::string& aMessage) {
  return QString("<img src=\"idx:%1\" align=\"Bottom\"><b>%2</b><br><br>%3")
      .arg(aTYPEOF)
      .arg(QString::fromStdString(aTitle), QString::fromStdString(aMessage));
}

namespace {

// A notification label that hides itself when clicked.
class TAlertLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mousePressEvent(QMouseEvent*) override { hide(); }
};

}  // namespace

// One label is created on first use and then reused, so a new message replaces the one on show and
// restarts its time.
void TfrmMain::ShowInternalOperationsAlertMessage(int aTYPEOF, const std::string& aTitle, int aIntervalSec,
                                                  const std::string& aMessage) {
  if (!fAlert) {
    fAlert = new TAlertLabel(this);
    fAlert->setObjectName("AdvSmartMessageBox");
    fAlert->setTextFormat(Qt::RichText);
    fAlert->setWordWrap(true);
    fAlert->setMargin(8);
    QFont font = fAlert->font();
    font.setPointSize(10);
    fAlert->setFont(font);
    // Background RGB(198, 226, 255) at opacity 219, square corners.
    fAlert->setStyleSheet("background-color: rgba(198, 226, 255, 219); border: 1px solid #7fa7d6;");
    fAlertTimer.setSingleShot(true);
    // Connected only at creation; doing it on each call would pile up connections.
    connect(&fAlertTimer, &QTimer::timeout, fAlert, &QWidget::hide);
  }
  fAlert->setText(AlertMessageHtml(aTYPEOF, aTitle, aMessage));
  // The width must be fixed before adjustSize, which then finds the height of the wrapped text.
  fAlert->setFixedWidth(320);
  fAlert->adjustSize();
  // Bottom right, 12 pixels from the edge and above the status bar: in a window 1000 wide, x is
  // 1000 - 320 - 12 = 668.
  fAlert->move(width() - fAlert->width() - 12, height() - fAlert->height() - statusBar()->height() - 12);
  fAlert->raise();
  fAlert->show();
  // Shown for at least one second: 0 or a negative interval gives 1000 ms, 5 gives 5000 ms.
  fAlertTimer.start(std::max(1, aIntervalSec) * 1000);
}

void TfrmMain::RaiseFromOtherInstance() {
  // Only for a minimised window, because showNormal would also undo a maximised one.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// A name that is not in the action table does nothing.
void TfrmMain::Trigger(const std::string& aName) {
  if (const TActionDef* def = FindMainAction(aName)) Open(*def);
}

// A missing callback or a false result is logged and shown as a general message, while a
// std::exception is logged and shown with its own text. Other exception types pass through to the
// caller.
void TfrmMain::Open(const TActionDef& aDef) {
  const std::string caption = ActionCaption(aDef, fServices.language);
  try {
    if (fServices.openAction && fServices.openAction(aDef)) return;
    LogError("Actiunea " + aDef.name + " nu a deschis nimic.");
    ShowErrorMessage(OpenActionFailedText(caption));
  } catch (const std::exception& e) {
    LogError("Actiunea " + aDef.name + ": " + e.what());
    ShowErrorMessage(e.what());
  }
}

// Drops the "&" shortcut markers, so "&Fonturi si Culori" is quoted as "Fonturi si Culori".
std::string OpenActionFailedText(const std::string& aCaption) {
  std::string name;
  for (char c : aCaption)
    if (c != '&') name += c;
  return "Fereastra \"" + name + "\" nu poate fi deschisa in aceasta versiune a programului.";
}

}  // namespace bovaris
