/*
 * Overlays a dark and freeze switch on a model's skinned renderer on top of the base timeline
 * player. Awake looks the renderer up once, and SetRunSpeed writes to it through one reused
 * property block.
 */
#include "home/modes/card/card_model_skill_action_mgr.h"

#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"

void CardModelSkillActionMgr::Awake() {
  if (!block) block = velk::MakeRef<velk::MaterialPropertyBlock>();
  if (velk::SceneObject* model = GetSceneObject()) {
    _renderer = velk::Weak<velk::SkinnedMeshRenderer>(
        model->GetComponentInChildren<velk::SkinnedMeshRenderer>(true));
  }
  BaseSkillActionMgr::Awake();
}

void CardModelSkillActionMgr::PlayCardSkill(int32_t skillType, Callback allPlayFinshCb,
                                            Callback preparePlayCb, UpdateCallback updatePlayCb) {
  PlayModelSkill(skillType, std::move(allPlayFinshCb), std::move(preparePlayCb), false,
                 std::move(updatePlayCb));
}

void CardModelSkillActionMgr::SetRunSpeed(float speed) {
  if (!block) block = velk::MakeRef<velk::MaterialPropertyBlock>();
  if (velk::SkinnedMeshRenderer* renderer = _renderer.Get()) {
    // A speed of 0.5 gives dark 1 and animation speed 0, while exactly 1 counts as normal.
    const bool slowed = speed < 1.0f;
    // Reading the renderer's block first keeps its other properties in the write back.
    renderer->GetPropertyBlock(*block);
    block->SetFloat("_EnableDark", slowed ? 1.0f : 0.0f);
    block->SetFloat("_AniSpeed", slowed ? 0.0f : 1.0f);
    renderer->SetPropertyBlock(block.Get());
  }
  BaseSkillActionMgr::SetRunSpeed(speed);
}
