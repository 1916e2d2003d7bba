/*
 * Holds the effect player's single hook table, constructed on first use.
 */
#include "common/effects/effect_player_hooks.h"

EffectPlayerHooks& EffectPlayer() {
  static EffectPlayerHooks hooks;
  return hooks;
}
