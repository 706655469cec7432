// Opening an event dialog for an animal: the animal, Setup, the modal
// showing, then the herd operation's text when there is one.
#pragma once

namespace bovaris {

class TfrmMasterEventModify;

// The dialog's result ID after OK, -1 otherwise.
int OpenEventDialog(TfrmMasterEventModify& aDialog, int aIDAnimal, int aState, int aID);

}  // namespace bovaris
