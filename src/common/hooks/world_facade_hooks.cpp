/*
 * One shared table of world-facade answers, built empty on first use.
 */
#include "common/hooks/world_facade_hooks.h"

WorldFacadeHooks& WorldFacade() {
  static WorldFacadeHooks hooks;
  return hooks;
}
