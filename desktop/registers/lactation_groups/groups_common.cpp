#include "desktop/registers/lactation_groups/groups_common.h"

#include <QDialog>

#include "desktop/herd_data/session.h"

namespace bovaris {

namespace {

TGroupDialogRunner& Runner() {
  static TGroupDialogRunner runner;
  return runner;
}

}  // namespace

TGroupRights CurrentGroupRights() {
  const TSessionValues s = Session().Values();
  if (s.isVendor) return {true, true, true};
  const bool known = s.idRole >= 1;
  return {known && s.idRole < 4, known && s.idRole < 4, known && s.idRole < 3};
}

void SetGroupDialogRunner(TGroupDialogRunner aRunner) { Runner() = std::move(aRunner); }

int RunGroupDialog(QDialog& aDialog) {
  if (Runner()) return Runner()(aDialog);
  return aDialog.exec();
}

}  // namespace bovaris
