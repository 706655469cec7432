#include "desktop/registers/lactation_groups/register_lactation_groups.h"

#include <QComboBox>
#include <QMdiArea>

#include "desktop/registers/lactation_groups/documente_lapte.h"
#include "desktop/registers/lactation_groups/frm_lactatie.h"
#include "desktop/registers/lactation_groups/loturi_animale.h"
#include "desktop/registers/lactation_groups/loturi_harem.h"
#include "desktop/shell/quick_add.h"
#include "desktop/shell/window_host.h"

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
    auto& dialog = dynamic_cast<TfrmLoturiAnimaleModify&>(aDialog);
    dialog.SetupInsert(aLotKind);
    dialog.cbTypeOf->setEnabled(false);
  };
  RegisterQuickAddDialog(kLoturiAnimaleModify, std::move(lot));
}

}  // namespace bovaris
