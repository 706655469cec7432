/*
 * Maps window class names to pairs of opener functions and runs them for the main window's
 * actions. Management actions use the first opener of a pair, list window actions the second,
 * plain one.
 */
#include "desktop/shell/framework/management_openers.h"

#include "desktop/shell/main_window/main_actions.h"

namespace bovaris {

void TManagementOpeners::Register(const std::string& aWindowType, TOpen aOpen, TOpen aOpenPlain) {
  // Registering a type again replaces both of its openers.
  fOpeners[aWindowType] = {std::move(aOpen), std::move(aOpenPlain)};
}

void TManagementOpeners::Unregister(const std::string& aWindowType) { fOpeners.erase(aWindowType); }

bool TManagementOpeners::IsBuilt(const std::string& aWindowType) const {
  const auto it = fOpeners.find(aWindowType);
  // An entry whose first function is empty counts as not built.
  return it != fOpeners.end() && it->second.first;
}

bool TManagementOpeners::HasPlain(const std::string& aWindowType) const {
  const auto it = fOpeners.find(aWindowType);
  return it != fOpeners.end() && it->second.second;
}

bool TManagementOpeners::Open(const std::string& aWindowType) {
  // Checked first because operator[] would insert an entry for an unknown type, and calling an
  // empty std::function throws.
  if (!IsBuilt(aWindowType)) return false;
  fOpeners[aWindowType].first();
  return true;
}

bool TManagementOpeners::OpenPlain(const std::string& aWindowType) {
  if (!HasPlain(aWindowType)) return false;
  fOpeners[aWindowType].second();
  return true;
}

TManagementOpeners& ManagementOpeners() {
  static TManagementOpeners openers;
  return openers;
}

bool IsManagementActionBuilt(const TActionDef& aAction) {
  if (aAction.kind == TOpenerKind::Management) return ManagementOpeners().IsBuilt(aAction.windowType);
  if (aAction.kind == TOpenerKind::ListWindow) return ManagementOpeners().HasPlain(aAction.windowType);
  return false;
}

bool OpenManagementAction(const TActionDef& aAction) {
  if (aAction.kind == TOpenerKind::Management) return ManagementOpeners().Open(aAction.windowType);
  if (aAction.kind == TOpenerKind::ListWindow) return ManagementOpeners().OpenPlain(aAction.windowType);
  // False for other kinds tells the caller that nothing was opened here.
  return false;
}

}  // namespace bovaris
