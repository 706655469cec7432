/*
 * Answers the questions the register windows ask about the current session and options, and holds
 * the one replaceable runner through which their dialogs are shown. Session and options are read
 * again on every call, so a change takes effect at the next question.
 */
#include "desktop/registers/nomenclatures/registers_common.h"

#include <QDialog>
#include <QPainter>
#include <QPixmap>

#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"

namespace bovaris {

namespace {

TRegisterDialogRunner& Runner() {
  static TRegisterDialogRunner runner;
  return runner;
}

QIcon Disc(const QColor& aColor) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(aColor);
  painter.setPen(aColor.darker());
  painter.drawEllipse(2, 2, 12, 12);
  return QIcon(pixmap);
}

}  // namespace

// The service login is tested first, whatever its role. A role below 1 gets nothing; role 2 may do
// all three, role 3 may add and change but not delete, and role 4 nothing.
TRegisterRights CurrentRegisterRights() {
  const TSessionValues s = Session().Values();
  if (s.isVendor) return {true, true, true};
  const bool known = s.idRole >= 1;
  return {known && s.idRole < 4, known && s.idRole < 4, known && s.idRole < 3};
}

bool IsAdministratorOrVendor() {
  const TSessionValues s = Session().Values();
  return s.isVendor || s.idRole == 1;
}

void SetRegisterDialogRunner(TRegisterDialogRunner aRunner) { Runner() = std::move(aRunner); }

int RunRegisterDialog(QDialog& aDialog) {
  if (Runner()) return Runner()(aDialog);
  return aDialog.exec();
}

// Built on the first call, because a QPixmap needs the running GUI application.
const std::map<int, QIcon>& RowStateIcons() {
  static const std::map<int, QIcon> icons = {{kRowActiv, Disc(QColor(0x2E, 0xA0, 0x44))},
                                             {kRowInactiv, Disc(QColor(0xD0, 0x30, 0x30))}};
  return icons;
}

bool IsUseStocAfectiuniTratamente() {
  // Without loaded options the answer is false.
  const auto options = CurrentOptions();
  return options && options->Bool(10052);
}

bool IsSyncronize() {
  const auto options = CurrentOptions();
  return options && options->Bool(10200);
}

}  // namespace bovaris
