// The program upgrader's start: formats, core information with the desktop
// program's INI, its database and download settings, then the window.
#pragma once

namespace bovaris {

int RunUpgraderProgram(int argc, char** argv);

}  // namespace bovaris
