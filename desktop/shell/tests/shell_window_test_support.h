// The QApplication of the shell tests and the pictures of their windows.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include "core/testing/qt_test_application.h"

namespace bovaris::testing {

// Saves a picture of the window as <build>/screenshots/<name>.png.
inline bool SaveWindowPicture(QWidget& aWindow, const QString& aName) {
  const QString folder = QStringLiteral(BOVARIS_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  aWindow.show();
  // The layout the user sees, after the texts set since it last ran.
  QCoreApplication::processEvents();
  return aWindow.grab().save(folder + "/" + aName + ".png");
}

}  // namespace bovaris::testing
