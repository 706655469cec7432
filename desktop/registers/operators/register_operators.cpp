/*
 * Makes the operator windows and dialogs available by name, so that other code can open them
 * without including their classes. It has to run before the first of these names is opened. Most
 * entries only store a function that creates the window on request; nothing is built during
 * registration.
 */
#include "desktop/registers/operators/register_operators.h"

#include <QMdiArea>

#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/registers/operators/execute_sql.h"
#include "desktop/registers/operators/operator_dialogs.h"
#include "desktop/registers/operators/operatori.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris {

void RegisterOperatorWindows() {
  WindowFactories().Register("TfrmOperatoriMaster", [] { return new TfrmOperatoriMaster(); });
  RegisterDialog(
      "TfrmOperatorModify",
      [](int, QWidget* aParent) { return std::make_unique<TfrmOperatorModify>(aParent); }, false);
  RegisterDialog(
      "TfrmOperatoriProprietariModify",
      [](int, QWidget* aParent) { return std::make_unique<TfrmOperatoriProprietariModify>(aParent); }, false);
  // The owners window opens it in edit state with the owner's ID.
  RegisterDialog(
      "TfrmProprietariDetailsModify",
      [](int, QWidget* aParent) { return std::make_unique<TfrmProprietariDetailsModify>(aParent); }, false);
  // This dialog lives on the stack for one opening. Setup has to come before it runs, since it
  // loads the operators to choose from.
  ModalOpeners().Register("TfrmAutentificareOperator", [](TModalOpenArgs& aArgs) {
    TfrmAutentificareOperator dialog(aArgs.parent);
    dialog.Setup();
    return RunRegisterDialog(dialog);
  });
  // Has no Setup step; the constructor takes only the parent.
  ModalOpeners().Register("TfrmModifyPassword", [](TModalOpenArgs& aArgs) {
    TfrmModifyPassword dialog(aArgs.parent);
    return RunRegisterDialog(dialog);
  });
  ModalOpeners().Register("TfrmExecuteSQL",
                          [](TModalOpenArgs& aArgs) { return OpenExecuteSQL(aArgs.parent); });
}

}  // namespace bovaris
