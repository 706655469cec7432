/*
 * Turns the session's role into rights, keeps the one replaceable runner for modal dialogs, and
 * builds small grid columns and disc icons.
 */
#include "desktop/registers/lactation_groups/groups_common.h"

#include <QColor>
#include <QDialog>
#include <QPainter>
#include <QPixmap>

#include "desktop/herd_data/module/session.h"

namespace bovaris {

namespace {

// Function-local, so the runner is built on first use, whatever the order of static
// initialisation.
TGroupDialogRunner& Runner() {
  static TGroupDialogRunner runner;
  return runner;
}

}  // namespace

TGroupRights CurrentGroupRights() {
  const TSessionValues s = Session().Values();
  if (s.isVendor) return {true, true, true};
  // A role below 1 counts as no role and gets no rights; role 3 may add and edit but not delete.
  const bool known = s.idRole >= 1;
  return {known && s.idRole < 4, known && s.idRole < 4, known && s.idRole < 3};
}

void SetGroupDialogRunner(TGroupDialogRunner aRunner) { Runner() = std::move(aRunner); }

int RunGroupDialog(QDialog& aDialog) {
  if (Runner()) return Runner()(aDialog);
  return aDialog.exec();
}

TGridColumn Column(const char* aField, const QString& aCaption, int aWidth) {
  TGridColumn column;
  column.fieldName = aField;
  column.caption = aCaption;
  column.width = aWidth;
  return column;
}

QIcon Disc(const QColor& aColor, int aDiameter) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(aColor);
  painter.setPen(aColor.darker());
  // Centres the disc: a diameter of 10 leaves an inset of 3.
  const int inset = (16 - aDiameter) / 2;
  painter.drawEllipse(inset, inset, aDiameter, aDiameter);
  return QIcon(pixmap);
}

}  // namespace bovaris
