/*
 * Connects the main window's actions to the management windows by registering openers under class
 * names. Registering creates no window; when an opener runs, it goes through TMG_Helper, which
 * creates the window in its variable or brings the existing one forward. The data module is set
 * before that, because the helper's set-up needs dmManagementDB and window constructors take their
 * datasets from ManagementRemoteDB.
 */
#include "desktop/management/data/dm_management_db.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/helper/mg_helper.h"
#include "desktop/management/documents/consumption_windows.h"
#include "desktop/management/documents/entry_windows.h"
#include "desktop/management/partners/partner_windows.h"
#include "desktop/management/products/product_windows.h"
#include "desktop/shell/framework/management_openers.h"

namespace bovaris {

namespace {

// T must be the class kept in the given variable: ShowHBDB_Window casts the stored window to T
// without a check.
template <class T>
void RegisterList(const char* aType, QPointer<TfrmHBDB_Master> TManagementWindows::*aVariable) {
  // Only the member pointer is captured; the variable itself is looked up when the action runs.
  ManagementOpeners().Register(aType, [aVariable] {
    TMG_Helper::ShowHBDB_Window<T>(MainManagementWindows().*aVariable);
  });
}

}  // namespace

void RegisterManagementWindows() {
  // The data module lives for the whole run; its remote database is the
  // process-wide one of the management windows.
  if (!dmManagementDB) {
    // Constructed on the first call that finds no module; a module set earlier is kept, and
    // ManagementRemoteDB is then left as it was.
    static TdmManagementDB module;
    dmManagementDB = &module;
    ManagementRemoteDB = &module.rDB_Main;
  }

  using W = TManagementWindows;
  RegisterList<TfrmHBDB_PRODUSE>("TfrmHBDB_PRODUSE", &W::frmHBDB_PRODUSE);
  RegisterList<TfrmHBDB_CLIENTI>("TfrmHBDB_CLIENTI", &W::frmHBDB_CLIENTI);
  RegisterList<TfrmHBDB_VAT>("TfrmHBDB_VAT", &W::frmHBDB_VAT);
  RegisterList<TfrmHBDB_UM>("TfrmHBDB_UM", &W::frmHBDB_UM);
  RegisterList<TfrmHBDB_DOCUMENTS_TYPEOF>("TfrmHBDB_DOCUMENTS_TYPEOF", &W::frmHBDB_DOCUMENTS_TYPEOF);
  RegisterList<TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI>("TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI",
                                                    &W::frmHBDB_INTRARI_RECEPTIE_FURNIZORI);
  RegisterList<TfrmHBDB_INTRARI_PRODUCTIE>("TfrmHBDB_INTRARI_PRODUCTIE", &W::frmHBDB_INTRARI_PRODUCTIE);
  RegisterList<TfrmHBDB_IESIRI_CONSUMURI>("TfrmHBDB_IESIRI_CONSUMURI", &W::frmHBDB_IESIRI_CONSUMURI);
  RegisterList<TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED>("TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED",
                                                       &W::frmHBDB_INTRARI_SERVICES_NOT_CONSUMED);
  // The desktop's suppliers action opens the same window, without the set-up.
  ManagementOpeners().Register(
      "TfrmHBDB_FURNIZORI",
      [] { TMG_Helper::ShowHBDB_Window<TfrmHBDB_FURNIZORI>(MainManagementWindows().frmHBDB_FURNIZORI); },
      [] { TMG_Helper::ShowHBDB_WindowPlain<TfrmHBDB_FURNIZORI>(MainManagementWindows().frmHBDB_FURNIZORI); });
}

}  // namespace bovaris
