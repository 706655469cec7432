// ModuleCopier: places the Firebird UDF libraries beside it into the UDF
// folder of the configured Firebird root, then ends. Exit code 1 when a
// library was not copied.
#include <QApplication>
#include <QTimer>

#include "udf_copier/form_main.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  bovaris::TfrmMain window;
  window.FillFilesPath();
  window.show();
  QTimer::singleShot(0, &window, [&] {
    window.btnCopyFilesClick();
    QApplication::quit();
  });
  application.exec();
  return window.Succeeded() ? 0 : 1;
}
