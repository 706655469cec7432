/*
 * Guards one session record with a mutex, which is not recursive, so an Update callback must not
 * call the session's other methods.
 */
#include "desktop/herd_data/module/session.h"

namespace bovaris {

TSessionValues TSession::Values() const {
  std::lock_guard lock(fMutex);
  return fValues;
}

void TSession::Update(const std::function<void(TSessionValues&)>& aChange) {
  std::lock_guard lock(fMutex);
  aChange(fValues);
}

void TSession::Reset() {
  std::lock_guard lock(fMutex);
  fValues = TSessionValues{};
}

TSession& Session() {
  static TSession session;
  return session;
}

}  // namespace bovaris
