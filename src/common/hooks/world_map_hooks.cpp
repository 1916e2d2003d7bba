/*
 * One shared table of world-map answers, built empty on first use.
 */
#include "common/hooks/world_map_hooks.h"

WorldMapHooks& WorldMap() {
  static WorldMapHooks hooks;
  return hooks;
}
