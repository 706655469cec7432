// Sets the reports up in the program: the report forms by class name, the
// report starter and the catalogue window.
#pragma once

namespace bovaris {

// Registers the forms and "TfrmRapoarte" and sets the program's report starter.
void SetupReports();
// Takes them away again (tests).
void TearDownReports();

}  // namespace bovaris
