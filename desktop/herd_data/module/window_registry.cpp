/*
 * Keeps window registrations by id under one mutex. Several windows of one type can be registered
 * together, and each is removed by its own id.
 */
#include "desktop/herd_data/module/window_registry.h"

#include <vector>

namespace bovaris {

int TWindowRegistry::Register(const std::string& aWindowType, TChangedHandler aOnChanged) {
  std::lock_guard lock(fMutex);
  const int id = fNextId++;
  fEntries.emplace(id, Entry{aWindowType, std::move(aOnChanged)});
  return id;
}

void TWindowRegistry::Unregister(int aId) {
  std::lock_guard lock(fMutex);
  fEntries.erase(aId);
}

bool TWindowRegistry::IsOpen(std::string_view aWindowType) const {
  std::lock_guard lock(fMutex);
  for (const auto& [id, e] : fEntries)
    if (e.type == aWindowType) return true;
  return false;
}

bool TWindowRegistry::NotifyChanged(std::string_view aWindowType) {
  // Handlers are copied here, so one may still run just after its window unregistered; what it
  // captures must outlive that call.
  std::vector<TChangedHandler> handlers;
  {
    std::lock_guard lock(fMutex);
    for (const auto& [id, e] : fEntries)
      if (e.type == aWindowType && e.onChanged) handlers.push_back(e.onChanged);
  }
  // Outside the lock: a handler may register or unregister windows.
  for (auto& h : handlers) h();
  // A window registered with an empty handler counts for IsOpen but not here.
  return !handlers.empty();
}

TWindowRegistry& WindowRegistry() {
  static TWindowRegistry registry;
  return registry;
}

}  // namespace bovaris
