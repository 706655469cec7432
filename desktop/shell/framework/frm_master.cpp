/*
 * Connects a list window to the window registry, so that a change notice from another thread ends
 * in DataChanged on the main thread. The registered callback holds a weak reference to a token and
 * queues a call on the application, which looks the window up through that token. Destruction
 * unregisters the callback and empties the token.
 */
#include "desktop/shell/framework/frm_master.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>

#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/window_placement.h"

namespace bovaris {

// Lives as long as any queued notice: the window is looked up on the main
// thread and nothing happens when it is gone.
struct TfrmMaster::TToken {
  QPointer<TfrmMaster> window;
};

TfrmMaster::TfrmMaster(std::string aWindowType, QWidget* aParent)
    : QWidget(aParent), fWindowType(std::move(aWindowType)), fToken(std::make_shared<TToken>()) {
  setObjectName(QString::fromStdString(fWindowType));
  fToken->window = this;
  std::weak_ptr<TToken> token = fToken;
  fRegistration = WindowRegistry().Register(fWindowType, [token] {
    QCoreApplication* app = QCoreApplication::instance();
    std::shared_ptr<TToken> held = token.lock();
    if (!app || !held) return;
    // Queued on the application and not on the window, which may be destroyed meanwhile; the
    // captured token outlives it.
    QMetaObject::invokeMethod(
        app,
        [held] {
          if (TfrmMaster* window = held->window.data()) window->DataChanged();
        },
        Qt::QueuedConnection);
  });
}

TfrmMaster::~TfrmMaster() {
  // Unregistering ends new notices; clearing the token then disarms those already queued.
  WindowRegistry().Unregister(fRegistration);
  fToken->window = nullptr;
}

void TfrmMaster::Setup() {
  HideNoRightPages();
  SetRezolutie();
}

void TfrmMaster::DataChanged() {
  fIsDirty = true;
  Refresh();
}

namespace {
QWidget* PlacedWidget(TfrmMaster* aWindow) {
  // Inside the host area the sub-window carries the position and size.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(aWindow->parentWidget())) return sub;
  return aWindow;
}
}  // namespace

bool TfrmMaster::RestorePlacement() { return RestoreWindowPlacement(*PlacedWidget(this), PlacementSection()); }

void TfrmMaster::SavePlacement() { SaveWindowPlacement(*PlacedWidget(this), PlacementSection()); }

void TfrmMaster::closeEvent(QCloseEvent* aEvent) {
  SavePlacement();
  QWidget::closeEvent(aEvent);
}

void TfrmMasterBovaris::Setup() {
  TfrmMaster::Setup();
  SetInterfaceByLanguage();
}

}  // namespace bovaris
