/*
 * Holds the process-wide service table, created on first use; setting it replaces every pointer,
 * including with nulls.
 */
#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

TShellServices& ShellServices() {
  static TShellServices services;
  return services;
}

void SetShellServices(const TShellServices& aServices) { ShellServices() = aServices; }

IMainWindow* MainWindowOrNull() {
  IShellWindows* windows = ShellServices().windows;
  return windows ? windows->MainWindow() : nullptr;
}

}  // namespace bovaris
