/*
 * One shared table of home-base answers, built empty on first use.
 */
#include "common/hooks/home_hooks.h"

WorldHomeHooks& HomeHooks() {
  static WorldHomeHooks hooks;
  return hooks;
}
