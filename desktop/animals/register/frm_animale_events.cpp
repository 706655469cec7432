// The register window's commands on the animal's history, weighings and
// free notes.
#include "desktop/animals/animals_common.h"
#include "desktop/animals/events/event_deletes.h"
#include "desktop/animals/events/event_opener.h"
#include "desktop/animals/events/frm_event_fatare.h"
#include "desktop/animals/events/frm_event_monte.h"
#include "desktop/animals/events/frm_event_small.h"
#include "desktop/animals/events/frm_miscari_harem.h"
#include "desktop/animals/events/frm_operator_monta.h"
#include "desktop/animals/events/frm_tauri_asociati.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

// GetIDEvent below 1 means there is no history row to work on, so the command ends without a
// message. The event kind picks the dialog, and each dialog goes through OpenEventDialog in edit
// mode with the animal and the event id.
void TfrmAnimale::ModificaDetaliuClick() {
  const int idEvent = fData->GetIDEvent();
  if (idEvent < 1) return;
  const int animal = fData->GetID();
  int result = -1;
  switch (fData->GetEventTypeOf()) {
    case kEventMonta: {
      TfrmEventMonte dialog(this);
      result = OpenEventDialog(dialog, animal, dssEdit, idEvent);
      break;
    }
    case kEventAvort: {
      TfrmEventAvort dialog(this);
      result = OpenEventDialog(dialog, animal, dssEdit, idEvent);
      break;
    }
    case kEventFatare: {
      TfrmEventFatare dialog(this);
      result = OpenEventDialog(dialog, animal, dssEdit, idEvent);
      break;
    }
    default:
      // Weanings and heats open nothing.
      return;
  }
  // result starts at -1, so the history is reloaded only after a dialog that returned 0 or more; a
  // negative result leaves the grid as it is.
  if (result >= 0) fData->OpenRefreshEvents();
}

// The kind goes to DeleteHistoryEvent together with the id. The history is reloaded after a failed
// delete too, so the grid shows what the database holds.
void TfrmAnimale::StergeDetaliuClick() {
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  const int idEvent = fData->GetIDEvent();
  if (idEvent >= 1) {
    try {
      DeleteHistoryEvent(fData->ibtrDeleteLocal, fData->GetID(), fData->GetEventTypeOf(), idEvent);
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  }
  fData->OpenRefreshEvents();
}

// Only a kEventMonta row has an operator to change here; other kinds end silently. resultID is
// read only after the dialog was accepted.
void TfrmAnimale::ModificaOperatorClick() {
  const int idEvent = fData->GetIDEvent();
  if (idEvent < 1 || fData->GetEventTypeOf() != kEventMonta) return;
  TfrmAutentificareOperatorChangeMonta dialog(this);
  dialog.Setup();
  if (RunAnimalsModal(dialog) != QDialog::Accepted) return;
  try {
    ChangeOperatorMonta(fData->ibtrUpdateOperatorMonta, idEvent, dialog.resultID);
    ShowInfoMessage("Modificare efectuat cu succes.");
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// Males are refused before the dialog opens. The id passed is -1 because the dialog edits the
// animal's set of associated bulls and not one chosen row.
void TfrmAnimale::AsociereTauriClick() {
  if (!CurrentAnimalSelected()) return;
  if (fData->GetTypeOf() == kTypeMascul) {
    ShowWarningMessage("Nu se pot asocia tauri pentru monte la masculi!");
    return;
  }
  TfrmTauriAsociatiModify dialog(this);
  if (OpenEventDialog(dialog, fData->GetID(), dssEdit, -1) >= 0) fData->OpenRefreshTauriAsociati();
}

void TfrmAnimale::AdaugaGreutateClick() {
  if (!CurrentAnimalSelected()) return;
  TfrmEventGreutate dialog(this);
  const int result = OpenEventDialog(dialog, fData->GetID(), dssInsert, -1);
  // The dialog's result is handed to the reload, as in ModificaGreutateClick;
  // StergereGreutateClick passes -1 because its row is gone.
  if (result >= 0) fData->OpenRefreshGreutati(result);
}

void TfrmAnimale::ModificaGreutateClick() {
  const int id = fData->GetIDGreutate();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  TfrmEventGreutate dialog(this);
  const int result = OpenEventDialog(dialog, fData->GetID(), dssEdit, id);
  if (result >= 0) fData->OpenRefreshGreutati(result);
}

// The id is read before the question is asked, so the answer applies to the weighing that was
// current at the click. A failed delete shows its message and the list is still reloaded.
void TfrmAnimale::StergereGreutateClick() {
  const int id = fData->GetIDGreutate();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  try {
    DeleteGreutate(fData->ibtrDeleteLocal, fData->GetID(), id);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
  fData->OpenRefreshGreutati(-1);
}

void TfrmAnimale::AdaugaInfoLiberClick() {
  if (!CurrentAnimalSelected()) return;
  TfrmEventInfoLiber dialog(this);
  const int result = OpenEventDialog(dialog, fData->GetID(), dssInsert, -1);
  // The reload takes the order currently chosen for the notes, so adding, changing or deleting one
  // does not reset the sorting.
  if (result >= 0) fData->OpenRefreshInfoLibere(GetInfoLiberOrdonare(), result);
}

void TfrmAnimale::ModificaInfoLiberClick() {
  const int id = fData->GetIDInfoLiber();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  TfrmEventInfoLiber dialog(this);
  const int result = OpenEventDialog(dialog, fData->GetID(), dssEdit, id);
  if (result >= 0) fData->OpenRefreshInfoLibere(GetInfoLiberOrdonare(), result);
}

void TfrmAnimale::StergeInfoLiberClick() {
  const int id = fData->GetIDInfoLiber();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  DmDeletes().DeleteRecord("INFOLIBERE", id);
  fData->OpenRefreshInfoLibere(GetInfoLiberOrdonare(), -1);
}

// An id below 1 means no harem stay is selected; unlike the history commands, this one then shows
// a warning.
void TfrmAnimale::ModificaMiscareHaremClick() {
  const int id = fData->GetIDMiscareLotHarem();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  TfrmMiscariHaremModify dialog(this);
  if (OpenEventDialog(dialog, fData->GetID(), dssEdit, id) >= 0) fData->OpenRefreshMiscariHarem();
}

// The delete runs by hand in ibtrDeleteLocal, the transaction the other local deletes of this
// window also use.
void TfrmAnimale::StergeMiscareHaremClick() {
  const int id = fData->GetIDMiscareLotHarem();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  TIB_Transaction& t = fData->ibtrDeleteLocal;
  try {
    // CommitRetaining leaves the transaction active, so a second delete may find it already
    // started; starting it again without this check would be an error.
    if (!t.InTransaction()) t.StartTransaction();
    DmDeletes().DeleteRecord(t, "MISCARI_HAREM", id);
    t.CommitRetaining();
  } catch (const std::exception& e) {
    // Undoes the failed delete before the message box opens, so no pending change waits while the
    // user reads it.
    RollbackRetainingIfActive(t);
    ShowErrorMessage(e.what());
  }
  fData->OpenRefreshMiscariHarem();
}

}  // namespace bovaris
