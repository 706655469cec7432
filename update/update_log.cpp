/*
 * Passes the update engine's log lines to the shared TLOG instance, one function per severity.
 */
#include "update/update_log.h"

#include "core/logging/log.h"

namespace bovaris::updatelog {

namespace {
// Looked up for each line, so logging starts as soon as the log is initialized; null drops the
// line.
TLOG* Log() {
  TLOG& log = TLOG::GetInstance();
  return log.IsInitialized() ? &log : nullptr;
}
}  // namespace

void Info(const std::string& aLine) {
  if (auto* log = Log()) log->WriteInfoLog(1, aLine);
}
void Warning(const std::string& aLine) {
  if (auto* log = Log()) log->WriteWarningLog(1, aLine);
}
void Error(const std::string& aLine) {
  if (auto* log = Log()) log->WriteErrorLog(1, aLine);
}
void Debug(const std::string& aLine) {
  if (auto* log = Log()) log->WriteDebugInfoLog(1, aLine);
}

}  // namespace bovaris::updatelog
