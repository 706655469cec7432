#include "desktop/shell/framework/window_host.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <algorithm>

#include "desktop/shell/framework/frm_master.h"

namespace bovaris {

namespace {
IWindowHost* gHost = nullptr;
}  // namespace

IWindowHost* WindowHost() { return gHost; }
void SetWindowHost(IWindowHost* aHost) { gHost = aHost; }

namespace {
// A window larger than the area shrinks to it (as far as its least size
// allows: the area then scrolls), one smaller than its least size grows to
// it, and a place kept from a larger area is moved back into this one.
void KeepInside(QMdiSubWindow& aSub, const QSize& aArea) {
  if (aSub.isMaximized() || aSub.isMinimized()) return;
  QRect g = aSub.geometry();
  // Never below what its contents need (a place kept from an older layout
  // would squeeze and cut them).
  const QSize least = aSub.minimumSizeHint().expandedTo(aSub.minimumSize());
  g.setSize(g.size().expandedTo(least));
  if (g.width() > aArea.width()) g.setWidth(std::max(aArea.width(), least.width()));
  if (g.height() > aArea.height()) g.setHeight(std::max(aArea.height(), least.height()));
  if (g.right() >= aArea.width()) g.moveLeft(aArea.width() - g.width());
  if (g.bottom() >= aArea.height()) g.moveTop(aArea.height() - g.height());
  if (g.left() < 0) g.moveLeft(0);
  if (g.top() < 0) g.moveTop(0);
  if (g != aSub.geometry()) aSub.setGeometry(g);
}

void KeepAllInside(QMdiArea* aArea) {
  for (QMdiSubWindow* sub : aArea->subWindowList()) KeepInside(*sub, aArea->viewport()->size());
}

// The area places windows added while it was hidden only when it shows:
// they are kept inside once that is done, and again whenever the area
// changes its size (the main window restored from maximised, a small screen).
class TKeepInside : public QObject {
 public:
  explicit TKeepInside(QMdiArea* aArea) : QObject(aArea), fArea(aArea) {
    aArea->installEventFilter(this);
    aArea->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    const bool shown = aWatched == fArea && aEvent->type() == QEvent::Show;
    const bool resized = aWatched == fArea->viewport() && aEvent->type() == QEvent::Resize;
    if (shown || resized) QTimer::singleShot(0, fArea, [area = fArea] { KeepAllInside(area); });
    // A window whose contents need more room (a longer text set after it
    // opened) grows to it, once per burst of layout requests.
    if (aEvent->type() == QEvent::LayoutRequest)
      if (auto* sub = qobject_cast<QMdiSubWindow*>(aWatched); sub && !sub->property("keepInsidePending").toBool()) {
        sub->setProperty("keepInsidePending", true);
        QTimer::singleShot(0, sub, [sub, area = fArea] {
          sub->setProperty("keepInsidePending", false);
          KeepInside(*sub, area->viewport()->size());
        });
      }
    return false;
  }
  void Watch(QMdiSubWindow* aSub) { aSub->installEventFilter(this); }

 private:
  QMdiArea* fArea;
};
}  // namespace

void TMdiWindowHost::AddListWindow(TfrmMaster* aWindow) {
  if (!fArea || !aWindow) return;
  QMdiSubWindow* sub = fArea->addSubWindow(aWindow);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  if (!aWindow->RestorePlacement()) sub->resize(sub->sizeHint().expandedTo(aWindow->size() + QSize(8, 32)));
  sub->show();
  auto* keeper = static_cast<TKeepInside*>(fArea->property("keepInside").value<QObject*>());
  if (!keeper) {
    keeper = new TKeepInside(fArea);
    fArea->setProperty("keepInside", QVariant::fromValue<QObject*>(keeper));
    // What cannot shrink to the area is reached by scrolling.
    fArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  keeper->Watch(sub);
  // Also after the area has placed a new window in its free space.
  if (fArea->isVisible()) KeepInside(*sub, fArea->viewport()->size());
  fArea->setActiveSubWindow(sub);
}

void TMdiWindowHost::ActivateListWindow(TfrmMaster* aWindow) {
  if (!fArea || !aWindow) return;
  for (QMdiSubWindow* sub : fArea->subWindowList())
    if (sub->widget() == aWindow) {
      sub->showNormal();
      fArea->setActiveSubWindow(sub);
      return;
    }
}

QWidget* TMdiWindowHost::HostWidget() { return fArea ? fArea->window() : nullptr; }

std::string WindowNotBuiltText(const std::string& aWindowType) { return aWindowType + ": not built yet"; }

void TWindowFactories::Register(const std::string& aWindowType, TFactory aFactory) {
  fFactories[aWindowType] = std::move(aFactory);
}

void TWindowFactories::Unregister(const std::string& aWindowType) { fFactories.erase(aWindowType); }

bool TWindowFactories::IsBuilt(const std::string& aWindowType) const {
  const auto it = fFactories.find(aWindowType);
  return it != fFactories.end() && it->second;
}

TfrmMaster* TWindowFactories::Find(const std::string& aWindowType) const {
  const auto it = fOpen.find(aWindowType);
  return it == fOpen.end() ? nullptr : it->second.data();
}

TfrmMaster* TWindowFactories::Open(const std::string& aWindowType, std::string* aError) {
  if (TfrmMaster* open = Find(aWindowType)) {
    if (IWindowHost* host = WindowHost())
      host->ActivateListWindow(open);
    else {
      open->show();
      open->raise();
      open->activateWindow();
    }
    return open;
  }
  if (!IsBuilt(aWindowType)) {
    if (aError) *aError = WindowNotBuiltText(aWindowType);
    return nullptr;
  }
  TfrmMaster* window = fFactories[aWindowType]();
  if (!window) {
    if (aError) *aError = WindowNotBuiltText(aWindowType);
    return nullptr;
  }
  window->setAttribute(Qt::WA_DeleteOnClose);
  fOpen[aWindowType] = window;
  window->Setup();
  if (IWindowHost* host = WindowHost()) {
    host->AddListWindow(window);
  } else {
    window->RestorePlacement();
    window->show();
  }
  return window;
}

TWindowFactories& WindowFactories() {
  static TWindowFactories factories;
  return factories;
}

bool TQtMainThread::IsMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void TQtMainThread::Queue(std::function<void()> aClosure) {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(aClosure), Qt::QueuedConnection);
}

void TQtMainThread::Synchronize(std::function<void()> aClosure) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (IsMainThread()) {
    aClosure();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(aClosure), Qt::BlockingQueuedConnection);
}

}  // namespace bovaris
