#include "home/home_install.h"

#include "common/hooks/home_hooks.h"
#include "home/buildings/home_building_manager.h"
#include "home/drawing/home_shadow_mananger.h"
#include "home/guide/guide_manager.h"

void InstallHome() {
  WorldHomeHooks& hooks = HomeHooks();
  hooks.guideModule = []() -> IModuel* { return GuideManager::Instance(); };
  hooks.homeBuildingModule = []() -> IModuel* { return HomeBuildingManager::Instance(); };
  // TODO(home/modes): hooks.resLevelEffectModule = ResLevelEffectManager::Instance()
  // TODO(home/modes): hooks.doorGameModule = DoorGameManager::Instance()
  // TODO(home/modes): hooks.cardInputModule = CardInputManager::Instance()

  hooks.setServerGuideId = [](int32_t id) { GuideManager::Instance()->SetServerGuideId(id); };
  hooks.setCurGuideId = [](int32_t id) { GuideManager::Instance()->SetCurGuideId(id); };
  hooks.setNewGuideFinish = [](bool finish) {
    GuideManager::Instance()->SetNewGuideFinish(finish);
  };
  hooks.setShowBuilderOutArea = [](bool show) {
    GuideManager::Instance()->SetShowBuilderOutArea(show);
  };
  hooks.newGuideFinish = [] { return GuideManager::Instance()->GetNewGuideFinish(); };
  hooks.isNewGuideAnimation = [] { return GuideManager::Instance()->IsNewGuideAnimation(); };

  // TODO(home/modes): hooks.spawnEndlessBlock = EndlessLandManager::SpawnEndlessBlock
  // TODO(home/modes): hooks.deleteEndlessBlock = EndlessLandManager::DeleteEndlessBlock
  // TODO(home/modes): hooks.resetEndlessBlocks = EndlessLandManager::ResetAllBlocks
  // TODO(home/modes): hooks.setEndlessBlockLegion = EndlessLandManager::SetLegionByUid
  // TODO(home/modes): hooks.changeEndlessBlockSelect = EndlessLandManager::ChangeBlockSelect
  // TODO(home/modes): hooks.setLegionNumMax = EndlessLandManager::SetLegionNumMax
  // TODO(home/modes): hooks.setEndlessBlockVisible = EndlessLandManager::SetBlockVisible
  // TODO(home/modes): hooks.loadLevel = LevelManager::LoadLevel
  // TODO(home/modes): hooks.unloadCurLevel = LevelManager::UnloadCurLevel
  // TODO(home/modes): hooks.setResLevelMaskVisible = ResLevelEffectManager::SetMaskVisible
  hooks.initHomeShadows = [](velk::Camera* mainCamera) {
    HomeShadowMananger::Instance()->Init(mainCamera);
  };
  hooks.setHomeShadowCameraVisible = [](bool visible) {
    HomeShadowMananger::Instance()->SetShadowCameraVisible(visible);
  };
}
