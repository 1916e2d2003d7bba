#include "shell/boot/start_scene.h"

#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "shell/boot/game_starter.h"

void StartScene::Register() {
  velk::SceneManager::RegisterSceneBuilder(kName, [](velk::Scene&) {
    velk::SceneObject* boot = velk::SceneObject::Create("GameStarter");
    // TODO(shell): the logo screen UILogo, which enables the boot object once the game
    // configuration has loaded; until it exists the boot object starts enabled
    boot->AddComponent<GameStarter>();
  });
}
