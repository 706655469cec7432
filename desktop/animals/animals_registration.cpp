/*
 * Ties the owners and animal windows to the shell: window names are bound to factories, dialog
 * names to functions that build, run and destroy a modal dialog, and one navigation object turns
 * the shell's requests into calls on the open windows. Navigation goes through the same factories,
 * so RegisterAnimalWindows has to run before a navigation request can find its window. The dialogs
 * run through RunAnimalsModal, which lets tests answer them.
 */
#include "desktop/animals/animals_registration.h"

#include <QDialog>
#include <QMdiArea>

#include "desktop/animals/animals_common.h"
#include "desktop/animals/bulk/frm_global_search.h"
#include "desktop/animals/bulk/frm_multiple_operations.h"
#include "desktop/animals/bulk/frm_selectie_operatii.h"
#include "desktop/animals/imports/frm_import_wizard.h"
#include "desktop/animals/owners/frm_proprietari.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/register/frm_base_insert.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris {

namespace {

// The cast gives null both for no window and for a window of another class, so callers need a
// single check.
TfrmProprietari* OpenProprietari() {
  return dynamic_cast<TfrmProprietari*>(WindowFactories().Open("TfrmProprietari"));
}
TfrmAnimale* OpenAnimale() { return dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale")); }

class TAnimalNavigation : public IAnimalNavigation {
 public:
  // The owner is selected first and the animal second, because the animal window follows the
  // current owner. An exception in any step ends in an error box and the remaining steps are
  // skipped.
  void GoToAnimal(const TAnimalRecord& aAnimal) override {
    try {
      TfrmProprietari* owners = OpenProprietari();
      if (!owners) return;
      // State, filter and letter are set before LocateProprietar so that the list can contain the
      // owner looked for.
      if (aAnimal.IsProprietarActiv)
        owners->SelectProprietarActiv();
      else
        owners->SelectProprietarInActiv();
      owners->ClearFilter();
      const QString name = QString::fromStdString(aAnimal.Proprietar);
      // "Popescu" selects "P", an empty owner name selects "Toti". The cut is made on the QString,
      // so a letter of several UTF-8 bytes stays whole.
      owners->SelectLetter(name.isEmpty() ? std::string("Toti") : name.left(1).toStdString());
      owners->LocateProprietar(aAnimal.IDProprietar);
      TfrmAnimale* animals = OpenAnimale();
      if (!animals) return;
      // State and type are set before Refresh, and the animal is located only in the refreshed
      // list.
      animals->SetActivAnimal(aAnimal.IsActiv ? 1 : 2);
      animals->SetTypeOfAnimal(aAnimal.TYPEOF);
      animals->Refresh();
      animals->LocateAnimal(aAnimal.ID);
      animals->show();
      animals->raise();
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  }
  void SelectProprietarActiv() override {
    if (TfrmProprietari* w = OpenProprietari()) w->SelectProprietarActiv();
  }
  void SelectProprietarInActiv() override {
    if (TfrmProprietari* w = OpenProprietari()) w->SelectProprietarInActiv();
  }
  void SelectLetter(const std::string& aValue) override {
    if (TfrmProprietari* w = OpenProprietari()) w->SelectLetter(aValue);
  }
  void ClearFilter() override {
    if (TfrmProprietari* w = OpenProprietari()) w->ClearFilter();
  }
  // Returns the name in the row the owners query stands on after the refresh, or "" without a
  // window or rows.
  std::string OpenRefreshProprietari(int aActive, const std::string& aLetter, const std::string& aText,
                                     int aLocateID) override {
    TfrmProprietari* w = OpenProprietari();
    if (!w) return "";
    w->Data().OpenRefreshProprietari(aActive, aLetter, aText, aLocateID);
    TIB_Query& q = w->Data().qProprietari;
    return q.Active() && !q.IsEmpty() ? q.FieldByName("DENUMIRE").AsString() : "";
  }
  void ShowAnimale() override {
    if (TfrmAnimale* w = OpenAnimale()) {
      w->ShowProprietar();
      w->Refresh();
    }
  }
  void SetActivAnimal(int aValue) override {
    if (TfrmAnimale* w = OpenAnimale()) w->SetActivAnimal(aValue);
  }
  void SetTypeOfAnimal(int aValue) override {
    if (TfrmAnimale* w = OpenAnimale()) w->SetTypeOfAnimal(aValue);
  }
  bool LocateAnimal(int aIDAnimal) override {
    TfrmAnimale* w = OpenAnimale();
    return w && w->LocateAnimal(aIDAnimal);
  }
};

}  // namespace

void RegisterAnimalWindows() {
  RegisterImportWizards();
  WindowFactories().Register("TfrmGlobalSearch", [] { return new TfrmGlobalSearch(); });
  ModalOpeners().Register("TfrmMultipleOperations", [](TModalOpenArgs& aArgs) {
    TfrmMultipleOperations dialog(aArgs.parent);
    return RunAnimalsModal(dialog);
  });
  ModalOpeners().Register("TfrmSelectieAnimaleOperationsLot", [](TModalOpenArgs& aArgs) {
    TfrmSelectieAnimaleOperationsLot dialog(aArgs.parent);
    dialog.Setup();
    return RunAnimalsModal(dialog);
  });
  WindowFactories().Register("TfrmProprietari", [] { return new TfrmProprietari(); });
  WindowFactories().Register("TfrmAnimale", [] { return new TfrmAnimale(); });
  ModalOpeners().Register(kBaseInsert, [](TModalOpenArgs& aArgs) {
    TfrmBaseInsert dialog(aArgs.parent);
    // The argument is a bit mask: 3 sets both flags, 2 sets isTaurIA alone.
    dialog.isTaur = (aArgs.argument & kBaseInsertTaur) != 0;
    dialog.isTaurIA = (aArgs.argument & kBaseInsertTaurIA) != 0;
    // An edit request with an id below 1 is handled as a new animal.
    const bool edit = aArgs.edit && aArgs.id >= 1;
    // The second value is 4 only for a new bull; an edit or another new animal passes -1.
    dialog.Setup(edit ? aArgs.id : -1, edit || !dialog.isTaur ? -1 : 4);
    if (!edit) dialog.SetIDProprietar(Session().IDProprietar());
    // A new bull starts with the default birth date of the options.
    if (!edit && dialog.isTaur && animal_options::DataNasterImplicita() > 0)
      dialog.qMain.FieldByName("DATANASTERII").SetAsDateTime(animal_options::DataNasterImplicita());
    const int result = RunAnimalsModal(dialog);
    // The caller's id changes only on acceptance; after a cancel it still holds what was passed
    // in.
    if (result == QDialog::Accepted) aArgs.id = dialog.fResultID;
    return result;
  });
  // Static because the shell is given its address and uses it long after this function has
  // returned.
  static TAnimalNavigation navigation;
  SetAnimalNavigation(&navigation);
}

}  // namespace bovaris
