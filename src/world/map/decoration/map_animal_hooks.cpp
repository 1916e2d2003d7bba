/*
 * Holds the one hook set, built empty on first call.
 */
#include "world/map/decoration/map_animal_hooks.h"

MapAnimalHooks& MapAnimals() {
  static MapAnimalHooks hooks;
  return hooks;
}
