/*
 * One shared table of world-input answers, built empty on first use.
 */
#include "common/input/world_input_hooks.h"

WorldInputHooks& WorldInput() {
  static WorldInputHooks hooks;
  return hooks;
}
