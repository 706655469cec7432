/*
 * Keeps window positions, maximised states and small named values in a per-user INI store, grouped
 * by program instance. Each save or read opens its own QSettings object, enters the group that
 * Group builds from the instance name and the section, and leaves it again. The savers also call
 * sync, so the value is written out before they return.
 */
#include "desktop/shell/framework/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "desktop/herd_data/module/options_snapshot.h"

namespace bovaris {

std::unique_ptr<QSettings> ProgramSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("NorvaSoft"),
                                     QStringLiteral("Bovaris"));
}

std::string CurrentInstanceName() {
  const std::string name = CurrentOptions()->instance;
  return name.empty() ? std::string("Instalare1") : name;
}

std::string SetFormStorageInstanceSection(const std::string& aCurrentSection, const std::string& aSection) {
  std::string section = CurrentInstanceName();
  // CurrentInstanceName never returns an empty string, so back() is valid here. A name that
  // already ends in a backslash does not get a second one.
  if (section.back() != '\\') section += '\\';
  return section + (aSection.empty() ? aCurrentSection : aSection);
}

QString SettingsGroupOf(const std::string& aSection) {
  QString group = QString::fromStdString(aSection);
  // QSettings nests groups by '/', while a backslash has no place in its keys.
  group.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return group;
}

namespace {
QString Group(const std::string& aSection) {
  return SettingsGroupOf(SetFormStorageInstanceSection("", aSection));
}
}  // namespace

void SaveWindowPlacement(const QWidget& aWindow, const std::string& aSection) {
  auto settings = ProgramSettings();
  settings->beginGroup(Group(aSection));
  const bool maximized = aWindow.isMaximized();
  settings->setValue(QStringLiteral("Maximized"), maximized);
  // A maximised window leaves the stored geometry alone, so the size it had before being maximised
  // survives for the next restore.
  if (!maximized) settings->setValue(QStringLiteral("Geometry"), aWindow.geometry());
  settings->endGroup();
  settings->sync();
}

bool RestoreWindowPlacement(QWidget& aWindow, const std::string& aSection) {
  auto settings = ProgramSettings();
  settings->beginGroup(Group(aSection));
  const QVariant geometry = settings->value(QStringLiteral("Geometry"));
  const bool maximized = settings->value(QStringLiteral("Maximized"), false).toBool();
  settings->endGroup();
  // A window saved only while maximised has no geometry, yet it still counts as stored.
  if (!geometry.isValid() && !maximized) return false;
  if (geometry.isValid()) {
    const QRect rect = geometry.toRect();
    bool visible = aWindow.parentWidget() != nullptr;  // inside a parent: its own coordinates
    if (!visible)
      for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect)) visible = true;
    // Overlapping a screen by a single pixel is enough. A rejected rectangle leaves the window
    // where it is, but the function still returns true because something was stored.
    if (visible && rect.isValid()) aWindow.setGeometry(rect);
  }
  // Set after the geometry, so that leaving the maximised state returns to the restored rectangle.
  // The OR keeps the other state flags.
  if (maximized) aWindow.setWindowState(aWindow.windowState() | Qt::WindowMaximized);
  return true;
}

void SaveWindowValue(const std::string& aSection, const std::string& aName, const QVariant& aValue) {
  auto settings = ProgramSettings();
  settings->beginGroup(Group(aSection));
  settings->setValue(QString::fromStdString(aName), aValue);
  settings->endGroup();
  settings->sync();
}

QVariant ReadWindowValue(const std::string& aSection, const std::string& aName, const QVariant& aDefault) {
  auto settings = ProgramSettings();
  settings->beginGroup(Group(aSection));
  QVariant value = settings->value(QString::fromStdString(aName), aDefault);
  settings->endGroup();
  return value;
}

}  // namespace bovaris
