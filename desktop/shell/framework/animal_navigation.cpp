/*
 * Holds the program's single navigation pointer in an atomic, without owning it, so the
 * implementation must outlive its use.
 */
#include "desktop/shell/framework/animal_navigation.h"

#include <atomic>

namespace bovaris {

namespace {
std::atomic<IAnimalNavigation*> gNavigation{nullptr};
}

IAnimalNavigation* AnimalNavigation() { return gNavigation.load(); }
void SetAnimalNavigation(IAnimalNavigation* aNavigation) { gNavigation.store(aNavigation); }

}  // namespace bovaris
