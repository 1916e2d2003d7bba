/*
 * Fills the world's hook table with small forwarding functions, so world code can call the home's
 * managers without including their headers. Installing only stores the functions; a manager is
 * looked up when its hook is called.
 */
#include "home/home_install.h"

#include "common/hooks/home_hooks.h"
#include "home/buildings/home_building_manager.h"
#include "home/drawing/home_shadow_mananger.h"
#include "home/guide/guide_manager.h"
#include "home/modes/card/card_input_manager.h"
#include "home/modes/door/door_game_manager.h"
#include "home/modes/endless/endless_land_manager.h"
#include "home/modes/endless/l_endless_land_block.h"
#include "home/modes/level/level_manager.h"
#include "home/modes/overlay/res_level_effect_manager.h"

// None of the lambdas captures anything, so the hooks hold no manager pointer between calls, and a
// second run assigns the same functions again.
void InstallHome() {
  WorldHomeHooks& hooks = HomeHooks();
  // The explicit return type turns the manager's pointer into the module interface here, where the
  // full class is known.
  hooks.guideModule = []() -> IModuel* { return GuideManager::Instance(); };
  hooks.homeBuildingModule = []() -> IModuel* { return HomeBuildingManager::Instance(); };
  hooks.resLevelEffectModule = []() -> IModuel* { return ResLevelEffectManager::Instance(); };
  hooks.doorGameModule = []() -> IModuel* { return DoorGameManager::Instance(); };
  hooks.cardInputModule = []() -> IModuel* { return CardInputManager::Instance(); };

  // These setters act on the same guide instance that `guideModule` hands to the scenes, so scene
  // and facade see one state.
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

  // The block comes back as a plain actor pointer, so the caller needs no knowledge of the endless
  // land's block type.
  hooks.spawnEndlessBlock = [](int32_t uid, int32_t posIndex, velk::Vector3 pos,
                               bool isSelf) -> LActor* {
    return EndlessLandManager::Instance()->SpawnEndlessBlock(uid, posIndex, pos, isSelf);
  };
  hooks.deleteEndlessBlock = [](int32_t uid) {
    EndlessLandManager::Instance()->DeleteEndlessBlock(uid);
  };
  hooks.resetEndlessBlocks = [] { EndlessLandManager::Instance()->ResetAllBlocks(); };
  hooks.setEndlessBlockLegion = [](int32_t uid, int64_t legionUid) {
    EndlessLandManager::Instance()->SetLegionByUid(uid, legionUid);
  };
  hooks.changeEndlessBlockSelect = [](int32_t uid) {
    EndlessLandManager::Instance()->ChangeBlockSelect(uid);
  };
  hooks.setLegionNumMax = [](bool max) { EndlessLandManager::Instance()->SetLegionNumMax(max); };
  hooks.setEndlessBlockVisible = [](bool visible, bool onlyHideEnemy) {
    EndlessLandManager::Instance()->SetBlockVisible(visible, onlyHideEnemy);
  };
  // Asked by the world input after the marks while the endless land has blocks.
  hooks.endlessCastHandler = []() -> const IEventCastHandler* {
    // TryInstance rather than Instance, because having no endless manager is a normal answer here.
    // Null is returned then, and also while CheckInEndless is false, so a caller must test the
    // result on each request.
    const EndlessLandManager* endless = EndlessLandManager::TryInstance();
    return endless && endless->CheckInEndless() ? endless : nullptr;
  };
  // The callback is taken by value and moved on, so the level manager receives it without another
  // copy being made.
  hooks.loadLevel = [](int32_t id, velk::Vector3 offset, velk::Delegate<void(int32_t)> back) {
    LevelManager::Instance()->LoadLevel(id, offset, std::move(back));
  };
  hooks.unloadCurLevel = [] { LevelManager::Instance()->UnloadCurLevel(); };
  // Works on the same manager that `resLevelEffectModule` registers.
  hooks.setResLevelMaskVisible = [](bool show) {
    ResLevelEffectManager::Instance()->SetMaskVisible(show);
  };
  hooks.initHomeShadows = [](velk::Camera* mainCamera) {
    HomeShadowMananger::Instance()->Init(mainCamera);
  };
  hooks.setHomeShadowCameraVisible = [](bool visible) {
    HomeShadowMananger::Instance()->SetShadowCameraVisible(visible);
  };
}
