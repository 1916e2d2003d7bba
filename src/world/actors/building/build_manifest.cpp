#include "world/actors/building/build_manifest.h"

void BuildManifest::InitGfxPlayer() {
  // TODO(battle): Init() of each NArtGFXPlayer in _GfxPlayers
}

void BuildManifest::PlayGfxPlayer(int Quality) {
  // TODO(battle): Play(Quality, 0) of each NArtGFXPlayer in _GfxPlayers
}

void BuildManifest::StopGfxPlayer() {
  // TODO(battle): Stop() of each NArtGFXPlayer in _GfxPlayers
}
