// The open windows of the program, keyed by their type ("TfrmTauri", ...).
// Data code asks whether a window is open and tells the windows that show a
// table that its rows changed; it never reaches a window itself. Windows
// register on open and unregister on close; notifications arrive on the
// calling thread, so a window hands them to the main thread itself.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace bovaris {

class TWindowRegistry {
 public:
  using TChangedHandler = std::function<void()>;

  // A registration: the handler runs when the window's data changed.
  // Returns an id for Unregister.
  int Register(const std::string& aWindowType, TChangedHandler aOnChanged);
  void Unregister(int aId);

  bool IsOpen(std::string_view aWindowType) const;
  // Tells every open window of the type that its data changed; false when none is open.
  bool NotifyChanged(std::string_view aWindowType);

 private:
  struct Entry {
    std::string type;
    TChangedHandler onChanged;
  };
  mutable std::mutex fMutex;
  std::map<int, Entry> fEntries;
  int fNextId = 1;
};

// The process's registry.
TWindowRegistry& WindowRegistry();

}  // namespace bovaris
