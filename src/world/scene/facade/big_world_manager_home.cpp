// The world facade's forwarders to the home base's guide, endless land and level maps.
#include "world/scene/facade/big_world_manager.h"

void BigWorldManager::SetServerGuideId(int32_t id) {
  // TODO(home): GuideManager::Instance()->SetServerGuideId(id)
  (void)id;
}

void BigWorldManager::SetCurGuideId(int32_t id) {
  // TODO(home): GuideManager::Instance()->SetCurGuideId(id)
  (void)id;
}

void BigWorldManager::SetNewGuideFinish(bool finish) {
  // TODO(home): GuideManager::Instance()->SetNewGuideFinish(finish)
  (void)finish;
}

void BigWorldManager::SetGuideBuilderArea(bool show) {
  // TODO(home): GuideManager::Instance()->SetShowBuilderOutArea(show)
  (void)show;
}

void BigWorldManager::DelEndlessBlock(int32_t uid) {
  // TODO(home): EndlessLandManager::Instance()->DeleteEndlessBlock(uid)
  (void)uid;
}

void BigWorldManager::ResetEndlessBlock() {
  // TODO(home): EndlessLandManager::Instance()->ResetAllBlocks()
}

void BigWorldManager::SetEndlessBlockLegionByUid(int32_t uid, int64_t legionUid) {
  // TODO(home): EndlessLandManager::Instance()->SetLegionByUid(uid, legionUid)
  (void)uid;
  (void)legionUid;
}

void BigWorldManager::ChangeBlockSelect(int32_t uid) {
  // TODO(home): EndlessLandManager::Instance()->ChangeBlockSelect(uid)
  (void)uid;
}

void BigWorldManager::CheckLegionNumMax(bool max) {
  // TODO(home): EndlessLandManager::Instance()->SetLegionNumMax(max)
  (void)max;
}

void BigWorldManager::SetEndlessBlockVisible(bool visible, bool onlyEnemy) {
  // TODO(home): EndlessLandManager::Instance()->SetBlockVisible(visible, onlyEnemy)
  (void)visible;
  (void)onlyEnemy;
}

void BigWorldManager::LoadLevel(int32_t id, velk::Vector3 offset,
                                velk::Delegate<void(int32_t)> back) {
  // TODO(home): LevelManager::Instance()->LoadLevel(id, offset, back)
  (void)id;
  (void)offset;
  (void)back;
}

void BigWorldManager::UnLoadLevel(int32_t id) {
  // TODO(home): LevelManager::Instance()->UnloadCurLevel()
  (void)id;
}
