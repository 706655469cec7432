/*
 * Writes an uncaught event error to the log, if that is initialized, and then shows it in the
 * error box.
 */
#include "desktop/shell/framework/general_error_handler.h"

#include "core/logging/log.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/guarded_application.h"

namespace bovaris {

void InstallGeneralErrorHandler() { SetEventErrorHandler(ShowGeneralError); }

void ShowGeneralError(const std::string& aText) {
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteErrorLog(aText);
  ShowErrorMessage(aText);
}

}  // namespace bovaris
