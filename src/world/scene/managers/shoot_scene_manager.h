// The shooting mini-game: its camera mode and the game's modules for the stay.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/managers/world_scene_manager_base.h"

class VELK_REFLECT ShootSceneManager : public WorldSceneManagerBase {
 public:
  void OnEnter() override;
  void OnExit() override;
};
