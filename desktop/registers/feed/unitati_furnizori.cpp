/*
 * Describes the units of measure list, its edit dialog and the supplier dialog as plain definition
 * data, and registers them so that the shared nomenclature classes can run them. Each definition
 * function builds a new value on every call and keeps no state. The list and its dialog are tied
 * together by the same dialog class constant and the same table.
 */
#include "desktop/registers/feed/unitati_furnizori.h"

#include <QMdiArea>
#include "desktop/registers/nomenclatures/nomenclature_window.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/framework/quick_add.h"

#include "desktop/shell/framework/window_host.h"

namespace bovaris {

TNomenclatureDef UnitatiMasuraDef() {
  TNomenclatureDef d;
  d.windowType = "TfrmUnitatiMasura";
  d.caption = "Unitati de Masura";
  d.table = "UNITATIMASURA";
  d.pattern = TDeletePattern::Hard;
  // Must stay the constant that UnitatiMasuraModifyDef uses, since it is what links the list to
  // its dialog.
  d.dialogClass = kUnitatiMasuraModify;
  d.selectSQL = "SELECT M.ID, M.UNITATE FROM UNITATIMASURA M";
  d.orderBy = "M.UNITATE";
  d.noRowWarning = kNuEsteSelectataNiciO;
  d.deleteNeedsRow = false;
  d.columns = {{"UNITATE", "Unitate", 0}};
  d.details = {{"UNITATE", "Unitate"}};
  return d;
}

TDialogDef UnitatiMasuraModifyDef() {
  TDialogDef d;
  d.dialogClass = kUnitatiMasuraModify;
  d.table = "UNITATIMASURA";
  TDialogFieldDef unitate{"ibedUnitate", "Unitate Masura", "UNITATE"};
  unitate.requiredText = "Introduceti unitatea de masura!";
  d.fields = {unitate};
  d.width = 360;
  return d;
}

TDialogDef FurnizoriModifyDef() {
  TDialogDef d;
  d.dialogClass = kFurnizoriModify;
  d.table = "FURNIZORI";
  TDialogFieldDef nume{"ibedDenumire", "Nume", "DENUMIRE"};
  nume.requiredText = "Introduceti Numele!";
  // Unlike the name, this field gets no required text.
  TDialogFieldDef info{"ibmOtherInfo", "Alte Informatii", "OTHER_INFO", TFieldKind::Memo};
  d.fields = {nume, info};
  return d;
}

void RegisterFeedWindows() {
  // The key repeats the windowType text of UnitatiMasuraDef, so change both together. The lambda
  // builds a new definition and data module for each window it creates.
  WindowFactories().Register("TfrmUnitatiMasura", [] {
    return new TfrmNomenclature(std::make_unique<TdmNomenclature>(UnitatiMasuraDef()));
  });
  RegisterNomenclatureDialog(UnitatiMasuraModifyDef(), true);
  RegisterNomenclatureDialog(FurnizoriModifyDef(), true);
}

}  // namespace bovaris
