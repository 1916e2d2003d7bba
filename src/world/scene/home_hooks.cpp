/*
 * Hands out one shared hook table, built on the first call.
 */
#include "world/scene/home_hooks.h"

WorldHomeHooks& HomeHooks() {
  static WorldHomeHooks hooks;
  return hooks;
}
