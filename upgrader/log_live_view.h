// TLOG_LIVE_VIEW: shows the entries of a log writer in a memo as they are
// written. The writer calls it on its logging thread; the line reaches the
// memo later, on the main thread.
#pragma once

#include <QPointer>
#include <bitset>

#include "core/logging/log_types.h"

class QPlainTextEdit;

namespace bovaris {

class TLOG_COMPONENT;

// The log kinds 0 to 7 shown, one bit each.
using TLOG_TYPEOF_SET = std::bitset<8>;
TLOG_TYPEOF_SET LogKinds(std::initializer_list<TLOG_TYPEOF> aKinds);

class TLOG_LIVE_VIEW {
 public:
  TLOG_LIVE_VIEW() = default;
  // Unsubscribes first.
  ~TLOG_LIVE_VIEW();
  TLOG_LIVE_VIEW(const TLOG_LIVE_VIEW&) = delete;
  TLOG_LIVE_VIEW& operator=(const TLOG_LIVE_VIEW&) = delete;

  TLOG_COMPONENT* LOG_COMPONENT() const { return fLOG_COMPONENT; }
  // Leaves the current writer and subscribes to the new one (none: only leaves).
  void SetLOG_COMPONENT(TLOG_COMPONENT* aValue);
  QPlainTextEdit* LOG_VIEWER() const { return fLOG_VIEWER; }
  void SetLOG_VIEWER(QPlainTextEdit* aValue) { fLOG_VIEWER = aValue; }
  TLOG_TYPEOF_SET LOG_FILTER() const { return fLOG_FILTER; }
  void SetLOG_FILTER(TLOG_TYPEOF_SET aValue) { fLOG_FILTER = aValue; }

  // The subscriber: queues the message to the main thread when its kind is
  // in the filter and a writer and a viewer are set.
  void HandleLog(TLOG_TYPEOF aKind, const std::string& aMessage);

 private:
  TLOG_COMPONENT* fLOG_COMPONENT = nullptr;
  int fSubscriber = 0;
  QPointer<QPlainTextEdit> fLOG_VIEWER;
  TLOG_TYPEOF_SET fLOG_FILTER;
};

}  // namespace bovaris
