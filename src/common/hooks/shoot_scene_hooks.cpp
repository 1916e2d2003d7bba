/*
 * One shared table of shooting-game answers, built empty on first use.
 */
#include "common/hooks/shoot_scene_hooks.h"

ShootSceneHooks& ShootHooks() {
  static ShootSceneHooks hooks;
  return hooks;
}
