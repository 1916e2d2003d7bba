// The card mini-game: its camera mode, its touch input walked before the camera registry, and
// the spread-out callbacks.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/managers/world_scene_manager_base.h"

class VELK_REFLECT CardSceneManager : public WorldSceneManagerBase {
 public:
  void OnEnter() override;
  void OnExit() override;
};
