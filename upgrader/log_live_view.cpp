/*
 * Passes log entries from the writer's thread to a memo on the main thread. SetLOG_COMPONENT
 * subscribes HandleLog, which drops unwanted kinds and queues the rest as text.
 */
#include "upgrader/log_live_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "core/logging/log_writer.h"

namespace bovaris {

// A kind above 7 makes set() throw std::out_of_range.
TLOG_TYPEOF_SET LogKinds(std::initializer_list<TLOG_TYPEOF> aKinds) {
  TLOG_TYPEOF_SET set;
  for (TLOG_TYPEOF kind : aKinds) set.set(static_cast<std::size_t>(kind));
  return set;
}

TLOG_LIVE_VIEW::~TLOG_LIVE_VIEW() { SetLOG_COMPONENT(nullptr); }

void TLOG_LIVE_VIEW::SetLOG_COMPONENT(TLOG_COMPONENT* aValue) {
  // Must come before the pointer and the id are overwritten, as both are needed to leave the old
  // writer.
  if (fLOG_COMPONENT) fLOG_COMPONENT->RemoveOnLogMessageSubscriber(fSubscriber);
  fLOG_COMPONENT = aValue;
  fSubscriber = 0;
  if (fLOG_COMPONENT)
    fSubscriber = fLOG_COMPONENT->AddOnLogMessageSubscriber(
        [this](TOPERATION_TYPEOF, TLOG_TYPEOF aKind, const std::string& aMessage, const std::string&,
               const std::string&, int, int) { HandleLog(aKind, aMessage); });
}

void TLOG_LIVE_VIEW::HandleLog(TLOG_TYPEOF aKind, const std::string& aMessage) {
  const auto kind = static_cast<std::size_t>(aKind);
  // The range is tested first because test() throws for a position beyond the eight bits.
  if (kind > 7 || !fLOG_FILTER.test(kind) || !fLOG_COMPONENT) return;
  QPointer<QPlainTextEdit> viewer = fLOG_VIEWER;
  if (!viewer) return;
  const QString line = QString::fromStdString(aMessage);
  // The memo may be gone by the time the line arrives: the pointer then is empty.
  QMetaObject::invokeMethod(
      viewer.data(),
      [viewer, line] {
        if (!viewer) return;
        viewer->appendPlainText(line);
        viewer->moveCursor(QTextCursor::End);
        viewer->ensureCursorVisible();
      },
      Qt::QueuedConnection);
}

}  // namespace bovaris
