// Stored window settings (placement and small choices) in the program's
// QSettings (organisation "NorvaSoft", application "Bovaris", INI format),
// in a section per program instance: "<instance>/<section>".
#pragma once

#include <QSettings>
#include <memory>
#include <string>

class QWidget;

namespace bovaris {

// The program's settings store.
std::unique_ptr<QSettings> ProgramSettings();

// The program instance's identifier (the options' instance, "Instalare1" by default).
std::string CurrentInstanceName();

// The section of a window's stored settings: the instance identifier, "\",
// then aSection, or aCurrentSection when aSection is empty.
std::string SetFormStorageInstanceSection(const std::string& aCurrentSection, const std::string& aSection);

// The settings group of a section ("Instalare1\TfrmX" becomes "Instalare1/TfrmX").
QString SettingsGroupOf(const std::string& aSection);

// Saves and restores the window's placement (geometry and maximised state)
// under the instance's section aSection. Restore returns false when nothing
// was stored; a stored placement that lies off every screen is not applied.
void SaveWindowPlacement(const QWidget& aWindow, const std::string& aSection);
bool RestoreWindowPlacement(QWidget& aWindow, const std::string& aSection);

// One stored value of a window's section (radio choices, filter texts, ...).
void SaveWindowValue(const std::string& aSection, const std::string& aName, const QVariant& aValue);
QVariant ReadWindowValue(const std::string& aSection, const std::string& aName,
                         const QVariant& aDefault = {});

}  // namespace bovaris
