// Registers the owners and animal windows in the program's window
// factories, their modal dialogs in the modal openers and the animal
// navigation the shell asks for.
#pragma once

namespace bovaris {

// The modal opener of the primary animal data dialog: TModalOpenArgs.id the
// animal (-1 a new one), argument bits: 1 a bull, 2 an insemination bull.
inline constexpr const char* kBaseInsert = "TfrmBaseInsert";
inline constexpr int kBaseInsertTaur = 1;
inline constexpr int kBaseInsertTaurIA = 2;

void RegisterAnimalWindows();

}  // namespace bovaris
