// The program UpdateBovarisDatabase7: unattended with its one "***"-joined
// argument (or "@<file>" / "-" naming an owner-only file or standard input
// that holds it), else the wizard. Ends with the result code.
#pragma once

namespace bovaris {

int RunUpdater7Program(int argc, char** argv);

}  // namespace bovaris
