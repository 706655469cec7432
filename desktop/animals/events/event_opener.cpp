/*
 * Runs an event dialog from preparation to result. An error during preparation is shown here and
 * the dialog is not opened.
 */
#include "desktop/animals/events/event_opener.h"

#include <QDialog>

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/events/frm_master_event_modify.h"
#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

int OpenEventDialog(TfrmMasterEventModify& aDialog, int aIDAnimal, int aState, int aID) {
  try {
    // The animal is set before Setup, so that Setup can already use it.
    aDialog.SetIDAnimal(aIDAnimal);
    aDialog.Setup(aState, aID);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
    return -1;
  }
  if (RunAnimalsModal(aDialog) != QDialog::Accepted) return -1;
  // A result text of blanks alone counts as none.
  if (!Trim(aDialog.strResult).empty()) ShowInfoMessage(aDialog.strResult);
  return aDialog.GetResultID();
}

}  // namespace bovaris
