/*
 * Pushes the game's quality level into the renderers under one object. Enabling, the
 * quality-change event and the installed refresh hook lead through UpdateCurQuality, which reads
 * the level from GameQuality, to UpdateFeature, which writes it to the renderers and their
 * materials. A level equal to the last one handled is skipped unless the call is forced. The
 * renderer list is filled on first need and kept, so later updates reuse it.
 */
#include "shell/quality/nart_quality_feature.h"

#include <algorithm>

#include "common/hooks/model_quality_hooks.h"
#include "core/events/event_manager.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"
#include "shell/quality/game_quality.h"

namespace {

constexpr const char* kReceiveShadowsOffKeyword = "_RECEIVE_SHADOWS_OFF";

// The actors' render entities reach the component through a hook of their own folder, below this
// one.
[[maybe_unused]] const bool kModelQualityHooksInstalled = [] {
  // This runs as the constant is initialised, so no start-up code has to call it.
  ModelQualityHooks& hooks = ModelQuality();
  hooks.findQualityFeature = [](velk::SceneObject* object) -> velk::Component* {
    return object->GetComponent<NArtQualityFeature>();
  };
  hooks.refreshQuality = [](velk::Component* feature) {
    // A component of another type fails the cast and is left alone.
    if (auto* quality = velk::Cast<NArtQualityFeature>(feature)) quality->ForeUpdateCurQuality();
  };
  return true;
}();

}  // namespace

void NArtQualityFeature::OnEnable() {
  // No listener is registered while disabled, so a level change from that time is picked up here.
  UpdateCurQuality(false);
  EventManager::Instance()->AddListener(
      EEventType::GameQualityChangeEvent,
      MessageListener(this, &NArtQualityFeature::OnQualityChange));
}

void NArtQualityFeature::OnDisable() {
  // Without a manager there is no registration to take back, and none is created for it.
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::GameQualityChangeEvent,
                           MessageListener(this, &NArtQualityFeature::OnQualityChange));
  }
}

void NArtQualityFeature::OnQualityChange(IMessage*) { UpdateCurQuality(false); }

void NArtQualityFeature::UpdateCurQuality(bool isForce) {
  UpdateFeature(static_cast<int32_t>(GameQuality::Instance()->GetCurQualityLv()), isForce);
}

void NArtQualityFeature::Refresh() {
  MRs.clear();
  for (velk::Renderer* renderer : GetSceneObject()->GetComponentsInChildren<velk::Renderer>(false))
    MRs.emplace_back(renderer);
}

void NArtQualityFeature::UpdateFeature(int32_t qualityLevel, bool isForce) {
  // After editing the per-level arrays, use a forced update, since the level itself has not
  // changed.
  if (!isForce && qualityLevel == CurQualityLevel) return;
  CurQualityLevel = qualityLevel;
  // Only an empty list is collected here. A renderer added later needs a call to Refresh and then
  // a forced update.
  if (MRs.empty()) Refresh();
  // The arrays hold four entries; any other level is recorded but changes no renderer.
  if (qualityLevel < 0 || qualityLevel > 3) return;
  const auto level = static_cast<size_t>(qualityLevel);
  for (const velk::Weak<velk::Renderer>& weak : MRs) {
    velk::Renderer* renderer = weak.Get();
    if (!renderer) continue;
    // A mask of 0 is raised to 1, so the renderer stays on a layer; a mask of 6 stays 6.
    renderer->SetRenderingLayerMask(std::max<uint32_t>(1, RenderLayer[level]));
    renderer->SetShadowCastingMode(CastShadow[level] ? velk::ShadowCastingMode::On
                                                     : velk::ShadowCastingMode::Off);
    for (velk::Material* material : renderer->GetSharedMaterials()) {
      if (!material) continue;
      // The keyword switches receiving off, so the flag is applied inverted.
      if (ReceiveShadow[level]) {
        material->DisableKeyword(kReceiveShadowsOffKeyword);
      } else {
        material->EnableKeyword(kReceiveShadowsOffKeyword);
      }
    }
  }
}
