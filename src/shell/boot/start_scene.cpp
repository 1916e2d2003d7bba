#include "shell/boot/start_scene.h"

#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/scene_asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "shell/boot/game_starter.h"

void StartScene::Register() {
  velk::SceneManager::RegisterSceneBuilder(kName, [](velk::Scene&) {
    // The start scene ships with the program, among its built-in resources.
    if (auto asset = velk::BuiltinResources::Load<velk::SceneAsset>(kName)) {
      if (asset->Build()) return;
    }
    velk::LogError("the start scene {} is missing or damaged; booting with the defaults", kName);
    velk::SceneObject::Create("GameStarter")->AddComponent<GameStarter>();
  });
}
