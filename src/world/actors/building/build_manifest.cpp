/*
 * Forwards initialise, play and stop requests to the effect players listed on a model; the list
 * holds them weakly, so entries that are empty or whose player is gone are skipped.
 */
#include "world/actors/building/build_manifest.h"

#include "common/effects/n_art_gfx_player.h"

void BuildManifest::InitGfxPlayer() {
  for (const auto& player : _GfxPlayers)
    if (NArtToolkit::NArtGFXPlayer* live = player.Get()) live->Init();
}

void BuildManifest::PlayGfxPlayer(int Quality) {
  for (const auto& player : _GfxPlayers)
    if (NArtToolkit::NArtGFXPlayer* live = player.Get())
      live->Play(static_cast<NArtToolkit::GFXQuality>(Quality), false);
}

void BuildManifest::StopGfxPlayer() {
  for (const auto& player : _GfxPlayers)
    if (NArtToolkit::NArtGFXPlayer* live = player.Get()) live->Stop();
}
