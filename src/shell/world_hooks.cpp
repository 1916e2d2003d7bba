/*
 * Holds the one hook table, created on first use.
 */
#include "shell/world_hooks.h"

ShellWorldHooks& WorldHooks() {
  static ShellWorldHooks hooks;
  return hooks;
}
