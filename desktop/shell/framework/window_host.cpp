#include "desktop/shell/framework/window_host.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include "desktop/shell/framework/frm_master.h"

namespace bovaris {

namespace {
IWindowHost* gHost = nullptr;
}  // namespace

IWindowHost* WindowHost() { return gHost; }
void SetWindowHost(IWindowHost* aHost) { gHost = aHost; }

namespace {
// A place kept from a larger area is moved back into this one.
void KeepInside(QMdiSubWindow& aSub, const QSize& aArea) {
  QRect g = aSub.geometry();
  if (g.right() >= aArea.width()) g.moveLeft(aArea.width() - g.width());
  if (g.bottom() >= aArea.height()) g.moveTop(aArea.height() - g.height());
  if (g.left() < 0) g.moveLeft(0);
  if (g.top() < 0) g.moveTop(0);
  if (g != aSub.geometry()) aSub.setGeometry(g);
}

// The area places windows added while it was hidden only when it shows:
// they are kept inside once that is done.
class TKeepInsideOnShow : public QObject {
 public:
  explicit TKeepInsideOnShow(QMdiArea* aArea) : QObject(aArea), fArea(aArea) { aArea->installEventFilter(this); }

  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aWatched == fArea && aEvent->type() == QEvent::Show)
      QTimer::singleShot(0, fArea, [area = fArea] {
        for (QMdiSubWindow* sub : area->subWindowList()) KeepInside(*sub, area->viewport()->size());
      });
    return false;
  }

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
  // Also after the area has placed a new window in its free space.
  if (fArea->isVisible())
    KeepInside(*sub, fArea->viewport()->size());
  else if (!fArea->property("keepInsideOnShow").toBool()) {
    fArea->setProperty("keepInsideOnShow", true);
    new TKeepInsideOnShow(fArea);
  }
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
