// What the shell asks of the animal register without linking it: going to
// an animal (its owner selected in the owners window, the animal located in
// the animal window) and the owners window's selections. The animals library
// sets the implementation at start; without it the calls do nothing.
#pragma once

#include <string>

#include "desktop/herd_data/lookups/herd_records.h"

namespace bovaris {

class IAnimalNavigation {
 public:
  virtual ~IAnimalNavigation() = default;
  // Opens the owners window on the animal's owner (active or inactive owners
  // by the owner's state), then the animal window on the animal; an error is
  // shown in an error box.
  virtual void GoToAnimal(const TAnimalRecord& aAnimal) = 0;
  // The owners window (opened when needed).
  virtual void SelectProprietarActiv() = 0;
  virtual void SelectProprietarInActiv() = 0;
  virtual void SelectLetter(const std::string& aValue) = 0;
  virtual void ClearFilter() = 0;
  // Reopens the owners' list (activity, letter, contained text) on an owner;
  // the name of the owner then current ("" when none).
  virtual std::string OpenRefreshProprietari(int aActive, const std::string& aLetter, const std::string& aText,
                                             int aLocateID) = 0;
  // The animal window (opened when needed): shown with the current owner's
  // name and reloaded; the filter's state (1 active, 2 inactive) and category.
  virtual void ShowAnimale() = 0;
  virtual void SetActivAnimal(int aValue) = 0;
  virtual void SetTypeOfAnimal(int aValue) = 0;
  // Moves the animal window's list to the animal; false when it is not listed.
  virtual bool LocateAnimal(int aIDAnimal) = 0;
};

// The program's navigation (null until the animals library sets it).
IAnimalNavigation* AnimalNavigation();
void SetAnimalNavigation(IAnimalNavigation* aNavigation);

}  // namespace bovaris
