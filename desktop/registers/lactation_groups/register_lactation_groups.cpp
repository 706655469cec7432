/*
 * Ties class-name keys to the code that builds this library's windows and runs its dialogs, so a
 * caller needs only the key. Windows go in as factories returning a new object, the group dialog
 * as a create and setup pair, and the lactation dialogs as openers that build the dialog on the
 * stack, set it up and run it modally. Registering builds no window or dialog: the lambdas capture
 * nothing and take what they need from their arguments when called.
 */
#include "desktop/registers/lactation_groups/register_lactation_groups.h"

#include <QComboBox>
#include <QMdiArea>

#include "desktop/registers/lactation_groups/control_lactatie.h"
#include "desktop/registers/lactation_groups/documente_lapte.h"
#include "desktop/registers/lactation_groups/frm_lactatie.h"
#include "desktop/registers/lactation_groups/groups_common.h"
#include "desktop/registers/lactation_groups/lactatie_dialogs.h"
#include "desktop/registers/lactation_groups/loturi_animale.h"
#include "desktop/registers/lactation_groups/loturi_harem.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris {

void RegisterLactationGroupWindows() {
  WindowFactories().Register("TfrmLoturiAnimale", [] { return new TfrmLoturiAnimale(); });
  WindowFactories().Register("TfrmLactatie", [] { return new TfrmLactatie(); });
  WindowFactories().Register("TfrmDocumenteLapte", [] { return new TfrmDocumenteLapte(); });
  WindowFactories().Register("TfrmLoturiHarem", [] { return new TfrmLoturiHarem(); });

  // A lookup of groups adds a group of its own kind (the kind not to be changed).
  TQuickAddDialog lot;
  lot.create = [](int) -> std::unique_ptr<TfrmCustomModify> {
    return std::make_unique<TfrmLoturiAnimaleModify>();
  };
  lot.setupInsert = [](TfrmCustomModify& aDialog, int aLotKind) {
    // A cast by reference throws std::bad_cast when the dialog is of another type, so a wrong
    // pairing cannot pass unnoticed.
    auto& dialog = dynamic_cast<TfrmLoturiAnimaleModify&>(aDialog);
    dialog.SetupInsert(aLotKind);
    dialog.cbTypeOf->setEnabled(false);
  };
  RegisterQuickAddDialog(kLoturiAnimaleModify, std::move(lot));
  RegisterLactationDialogs();
}

void RegisterLactationDialogs() {
  // The lactation window's dialogs: a lactation (id, the cow as argument), a
  // control (id, its lactation as argument) and the two control lists (the
  // owner as argument).
  ModalOpeners().Register(kEventLactatie, [](TModalOpenArgs& aArgs) {
    TfrmEventLactatie dialog(aArgs.parent);
    dialog.SetIDAnimal(aArgs.argument);
    dialog.Setup(aArgs.edit ? dssEdit : dssInsert, aArgs.edit ? aArgs.id : -1);
    const int result = RunGroupDialog(dialog);
    // The id is handed back only on Accepted; after a cancel the caller's aArgs.id is unchanged.
    if (result == QDialog::Accepted) aArgs.id = dialog.GetResultID();
    return result;
  });
  ModalOpeners().Register(kEventLactatieModify, [](TModalOpenArgs& aArgs) {
    // The argument is the lactation, so its cow and start date are looked up first and given to
    // the dialog before Setup.
    const TControlContext context = GetControlContext(aArgs.argument);
    TfrmEventLactatieModify dialog(aArgs.parent);
    dialog.SetIDAnimal(context.idAnimal);
    dialog.fIDLactatie = aArgs.argument;
    dialog.dataInceput = context.dataInceput;
    dialog.Setup(aArgs.edit ? dssEdit : dssInsert, aArgs.edit ? aArgs.id : -1);
    const int result = RunGroupDialog(dialog);
    if (result == QDialog::Accepted) aArgs.id = dialog.GetResultID();
    return result;
  });
  ModalOpeners().Register(kControlLactatie, [](TModalOpenArgs& aArgs) {
    TfrmControlLactatie dialog(aArgs.parent);
    dialog.Setup(aArgs.argument);
    return RunGroupDialog(dialog);
  });
  ModalOpeners().Register(kControlLactatieSingle, [](TModalOpenArgs& aArgs) {
    TfrmControlLactatieSingle dialog(aArgs.parent);
    dialog.Setup(aArgs.argument);
    return RunGroupDialog(dialog);
  });
}

}  // namespace bovaris
