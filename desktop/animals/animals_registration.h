// Registers the owners and animal windows in the program's window
// factories, their modal dialogs in the modal openers and the animal
// navigation the shell asks for.
#pragma once

namespace bovaris {

void RegisterAnimalWindows();

}  // namespace bovaris
