/*
 * Finds an edit dialog by class name, creates it, puts it in insert state, runs it and hands back
 * the saved row's id. The registered dialogs and the replaceable modal runner live in
 * function-local statics. The Add functions differ in the dialog name, the argument and how they
 * turn RunDialog's three-way result into true or false.
 */
#include "desktop/shell/framework/quick_add.h"

#include <QDialog>

#include "desktop/shell/framework/frm_custom_modify.h"

namespace bovaris {

namespace {

std::map<std::string, TQuickAddDialog>& Dialogs() {
  static std::map<std::string, TQuickAddDialog> dialogs;
  return dialogs;
}

TModalRunner& Runner() {
  static TModalRunner runner;
  return runner;
}

// Runs the dialog; -1 when it is not built, else 1 on OK and 0 otherwise.
int RunDialog(const char* aDialogClass, int aArgument, int& aID) {
  const auto it = Dialogs().find(aDialogClass);
  if (it == Dialogs().end() || !it->second.create) return -1;
  // The dialog is owned here and destroyed on return, so its result id has to be read before that.
  std::unique_ptr<TfrmCustomModify> dialog = it->second.create(aArgument);
  if (!dialog) return -1;
  if (it->second.setupInsert)
    it->second.setupInsert(*dialog, aArgument);
  else
    dialog->Setup(dssInsert, -1);
  // With no runner set, the dialog's own exec shows it.
  const int result = Runner() ? Runner()(*dialog) : dialog->exec();
  if (result != QDialog::Accepted) return 0;
  aID = dialog->GetResultID();
  return 1;
}

// Cancelled (0) and not built (-1) both give false, so true means that aID was written.
bool Plain(const char* aDialogClass, int& aID, int aArgument = 0) {
  return RunDialog(aDialogClass, aArgument, aID) == 1;
}

// Only not built (-1) gives false. Cancelling gives 0 and so true with aID unchanged, so a caller
// that needs to know whether a row was added has to compare aID.
bool AlwaysTrue(const char* aDialogClass, int& aID, int aArgument = 0) {
  return RunDialog(aDialogClass, aArgument, aID) >= 0;
}

}  // namespace

void RegisterQuickAddDialog(const std::string& aDialogClass, TQuickAddDialog aDialog) {
  Dialogs()[aDialogClass] = std::move(aDialog);
}

void UnregisterQuickAddDialog(const std::string& aDialogClass) { Dialogs().erase(aDialogClass); }

bool IsQuickAddBuilt(const std::string& aDialogClass) {
  const auto it = Dialogs().find(aDialogClass);
  return it != Dialogs().end() && it->second.create;
}

bool AddJudet(int& aID) { return Plain(kJudeteModify, aID); }
bool AddLocalitate(int& aID) { return Plain(kLocalitatiModify, aID); }
bool AddTaur(int& aID) { return Plain(kTauriModify, aID); }
bool AddFurnizor(int& aID) { return Plain(kFurnizoriModify, aID); }
bool AddProdusFuraj(int& aID) { return Plain(kProduseFurajeModify, aID); }
bool AddUnitateMasura(int& aID) { return Plain(kUnitatiMasuraModify, aID); }
bool AddClasificare(int& aID, int aParent) { return AlwaysTrue(kClasificareModify, aID, aParent); }
bool AddClasificareAfectiune(int& aID) { return AlwaysTrue(kClasificareAfectiuniModify, aID); }
bool AddClasificareMedicament(int& aID) { return AlwaysTrue(kClasificareMedicamenteModify, aID); }
bool AddLotAnimale(int& aID, int aLotKind) { return AlwaysTrue(kLoturiAnimaleModify, aID, aLotKind); }

void SetQuickAddModalRunner(TModalRunner aRunner) { Runner() = std::move(aRunner); }

}  // namespace bovaris
