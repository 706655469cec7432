/*
 * Keeps one opener function per dialog class name and runs it on request. A missing name and an
 * empty function both count as not registered, so Open then gives no result at all.
 */
#include "desktop/shell/framework/modal_openers.h"

namespace bovaris {

void TModalOpeners::Register(const std::string& aDialogClass, TOpener aOpener) {
  fOpeners[aDialogClass] = std::move(aOpener);
}

void TModalOpeners::Unregister(const std::string& aDialogClass) { fOpeners.erase(aDialogClass); }

bool TModalOpeners::IsBuilt(const std::string& aDialogClass) const {
  const auto it = fOpeners.find(aDialogClass);
  return it != fOpeners.end() && it->second;
}

std::optional<int> TModalOpeners::Open(const std::string& aDialogClass, TModalOpenArgs& aArgs) {
  const auto it = fOpeners.find(aDialogClass);
  if (it == fOpeners.end() || !it->second) return std::nullopt;
  // A copy: the opener may register or unregister dialogs while it runs.
  const TOpener opener = it->second;
  return opener(aArgs);
}

TModalOpeners& ModalOpeners() {
  // Built on first use, so a registration made during static initialisation finds it ready.
  static TModalOpeners openers;
  return openers;
}

}  // namespace bovaris
