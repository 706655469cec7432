/*
 * Fills the lookup tables from which windows and dialogs are later created by name, so that the
 * calling code needs none of the concrete types. A window entry is a factory that runs only when
 * its name is asked for and then builds the window together with its data module. Some registers
 * have a window class of their own, while others are the plain TfrmNomenclature driven by a
 * definition. The edit dialogs are split the same way, between own classes and definitions.
 */
#include "desktop/registers/nomenclatures/register_nomenclatures.h"

#include <QMdiArea>
#include "desktop/registers/nomenclatures/afectiuni_tratamente.h"
#include "desktop/registers/nomenclatures/analiza_rapoarte.h"
#include "desktop/registers/nomenclatures/ds_judete_localitati.h"
#include "desktop/registers/nomenclatures/medicamente.h"
#include "desktop/registers/nomenclatures/rase.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/registers/nomenclatures/simple_nomenclatures.h"

#include "desktop/shell/framework/window_host.h"

namespace bovaris {

void RegisterNomenclatureWindows() {
  TWindowFactories& windows = WindowFactories();
  windows.Register("TfrmMedicamente", [] { return new TfrmMedicamente(); });
  windows.Register("TfrmAfectiuni", [] { return new TfrmAfectiuni(); });
  windows.Register("TfrmTratamente",
                   [] { return new TfrmNomenclature(std::make_unique<TdmNomenclature>(TratamenteDef())); });
  // Counties and localities share one window class; the second argument names the dialog that
  // makes a new row while synchronisation is on.
  windows.Register("TfrmJudete", [] { return new TfrmJudeteLocalitati(JudeteDef(), kDSJudeteModify); });
  windows.Register("TfrmLocalitati",
                   [] { return new TfrmJudeteLocalitati(LocalitatiDef(), kDSLocalitatiModify); });
  windows.Register("TfrmClasificare", [] { return new TfrmClasificare(); });
  windows.Register("TfrmClasificareAfectiuni", [] {
    return new TfrmNomenclature(std::make_unique<TdmNomenclature>(ClasificareAfectiuniDef()));
  });
  windows.Register("TfrmClasificareMedicamente", [] {
    return new TfrmNomenclature(std::make_unique<TdmNomenclature>(ClasificareMedicamenteDef()));
  });
  windows.Register("TfrmRase", [] { return new TfrmRase(); });
  windows.Register("TfrmAnalizaEconomica", [] { return new TfrmAnalizaEconomica(); });
  windows.Register("TfrmRapoarteAvansate", [] { return new TfrmRapoarteAvansate(); });

  RegisterDialog(
      "TfrmMedicamenteModify",
      [](int, QWidget* aParent) { return std::make_unique<TfrmMedicamenteModify>(aParent); }, false);
  RegisterDialog(
      "TfrmAfectiuniModify",
      [](int, QWidget* aParent) { return std::make_unique<TfrmAfectiuniModify>(aParent); }, false);
  // A dialog described wholly by a TDialogDef needs no class. Its definition is built once, here,
  // whereas the window definitions above are built anew each time a factory runs.
  RegisterNomenclatureDialog(TratamenteModifyDef(), false);
  RegisterNomenclatureDialog(JudeteModifyDef(), true);
  RegisterNomenclatureDialog(LocalitatiModifyDef(), true);
  RegisterDSJudeteLocalitati();
  RegisterNomenclatureDialog(ClasificareModifyDef(), true);
  RegisterNomenclatureDialog(ClasificareAfectiuniModifyDef(), true);
  RegisterNomenclatureDialog(ClasificareMedicamenteModifyDef(), true);
  RegisterDialog(
      "TfrmRaseModify", [](int, QWidget* aParent) { return std::make_unique<TfrmRaseModify>(aParent); },
      false);
  // The dialog lives on the stack for its modal run, so its destructor has ended its transaction
  // before the caller gets the result. The opener leaves aArgs.id alone, so no row ID comes back.
  ModalOpeners().Register("TfrmClasificareMasterModify", [](TModalOpenArgs& aArgs) {
    TfrmClasificareMasterModify dialog(aArgs.parent);
    return RunRegisterDialog(dialog);
  });
}

}  // namespace bovaris
