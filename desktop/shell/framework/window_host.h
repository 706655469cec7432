// Where list windows live and how they are opened. The main window implements
// IWindowHost (its multiple-document area); TMdiWindowHost does it over any
// QMdiArea. TWindowFactories knows, by window type ("TfrmTauri", ...), how to
// create each list window, so the main window's actions can open windows of
// subsystems built later and disable the actions of those not built yet.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "desktop/herd_data/module/shell_services.h"

class QMdiArea;
class QWidget;

namespace bovaris {

class TfrmMaster;

class IWindowHost {
 public:
  virtual ~IWindowHost() = default;
  // Puts the list window into the host's area and shows it.
  virtual void AddListWindow(TfrmMaster* aWindow) = 0;
  // Brings a window already in the area to the front.
  virtual void ActivateListWindow(TfrmMaster* aWindow) = 0;
  // The widget dialogs are centred on (may be null).
  virtual QWidget* HostWidget() = 0;
};

// The program's host (null until the main window sets itself).
IWindowHost* WindowHost();
void SetWindowHost(IWindowHost* aHost);

// A host over a multiple-document area: each list window becomes a sub-window.
class TMdiWindowHost : public IWindowHost {
 public:
  explicit TMdiWindowHost(QMdiArea* aArea) : fArea(aArea) {}
  void AddListWindow(TfrmMaster* aWindow) override;
  void ActivateListWindow(TfrmMaster* aWindow) override;
  QWidget* HostWidget() override;

 private:
  QPointer<QMdiArea> fArea;
};

// The text of an open request for a type that has no factory.
std::string WindowNotBuiltText(const std::string& aWindowType);

class TWindowFactories {
 public:
  using TFactory = std::function<TfrmMaster*()>;

  // How a list window of the type is created (with no parent; the registry
  // calls Setup and hands it to the host).
  void Register(const std::string& aWindowType, TFactory aFactory);
  void Unregister(const std::string& aWindowType);
  // Whether a window of the type can be opened in this build.
  bool IsBuilt(const std::string& aWindowType) const;

  // The list-window opener: the open window of the type is shown again;
  // otherwise a new one is created, set up once and shown (in the host when
  // there is one). A type without a factory gives null and, in aError,
  // WindowNotBuiltText. The window deletes itself when closed, so the next
  // call creates a fresh one.
  TfrmMaster* Open(const std::string& aWindowType, std::string* aError = nullptr);
  // The open window of the type, or null.
  TfrmMaster* Find(const std::string& aWindowType) const;

 private:
  std::map<std::string, TFactory> fFactories;
  std::map<std::string, QPointer<TfrmMaster>> fOpen;
};

// The program's window factories.
TWindowFactories& WindowFactories();

// The main thread of the Qt application: closures queued from any thread run
// in its event loop.
class TQtMainThread : public IMainThread {
 public:
  bool IsMainThread() override;
  void Queue(std::function<void()> aClosure) override;
  // On the main thread the closure runs at once; from another thread the
  // caller waits until the main thread has run it.
  void Synchronize(std::function<void()> aClosure) override;
};

}  // namespace bovaris
