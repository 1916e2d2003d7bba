/*
 * Keeps a list of render textures in use and makes sure each goes back to the pool once. Add lists
 * a texture; Release and CleanUP both end in GiveBack, which returns it and remembers it weakly in
 * _givenBack, so a second return is ignored until Add lists it again. Separately,
 * ResetRenderSettings starts a countdown that Update finishes by setting a flag on the
 * colour-grading parameters.
 */
#include "render/feature/k_render_featrue_manager.h"

#include <algorithm>

#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "render/feature/k_color_grading_lut_feature.h"

KRenderFeatrueManager* KRenderFeatrueManager::Instance() {
  if (KRenderFeatrueManager* live = _instance.Get()) return live;
  if (auto* found = velk::SceneObject::FindObjectOfType<KRenderFeatrueManager>()) {
    _instance = found;
    return found;
  }
  velk::SceneObject* object = velk::SceneObject::Create("KRenderTextrueManager");
  auto* created = object->AddComponent<KRenderFeatrueManager>();
  // Set here too, so the next call returns at the first line whether or not OnCreate has run by
  // now.
  _instance = created;
  object->KeepAcrossSceneLoads();
  return created;
}

void KRenderFeatrueManager::OnCreate() {
  if (_instance) return;
  _instance = this;
  GetSceneObject()->KeepAcrossSceneLoads();
}

void KRenderFeatrueManager::OnDestroy() {
  CleanUP();
  // A second component, which OnCreate left unregistered, must not clear the pointer to the live
  // one.
  if (_instance.Get() == this) _instance.Reset();
}

void KRenderFeatrueManager::Add(velk::RenderTexture* rt) {
  if (!rt) return;
  rts.emplace_back(rt);
  std::erase_if(_givenBack,
                [&](const velk::Weak<velk::RenderTexture>& t) { return t.Get() == rt; });
}

void KRenderFeatrueManager::Release(velk::RenderTexture* rt) {
  if (!rt) return;
  const bool listed = Holds(rt);
  // Removes every entry for rt, so a texture added twice still goes back once.
  std::erase_if(rts, [&](const velk::Ref<velk::RenderTexture>& t) { return t.Get() == rt; });
  const bool alreadyGivenBack = std::any_of(_givenBack.begin(), _givenBack.end(),
                                            [&](const auto& t) { return t.Get() == rt; });
  if (!listed && alreadyGivenBack) return;
  GiveBack(rt);
}

void KRenderFeatrueManager::CleanUP() {
  // Taken out first: a texture listed twice goes back once.
  auto textures = std::move(rts);
  rts.clear();
  // With A, A, B listed, the first A is given back and recorded, the second is found in _givenBack
  // and skipped, then B goes back.
  for (auto& rt : textures) {
    const bool alreadyGivenBack = std::any_of(_givenBack.begin(), _givenBack.end(),
                                              [&](const auto& t) { return t.Get() == rt.Get(); });
    if (!alreadyGivenBack) GiveBack(rt.Get());
  }
}

void KRenderFeatrueManager::GiveBack(velk::RenderTexture* rt) {
  velk::RenderTexture::ReleaseTemporary(rt);
  // Entries whose texture has died are dropped here, which keeps the list from growing.
  std::erase_if(_givenBack, [](const velk::Weak<velk::RenderTexture>& t) { return !t; });
  _givenBack.emplace_back(rt);
}

bool KRenderFeatrueManager::Holds(const velk::RenderTexture* rt) const {
  if (!rt) return false;
  return std::any_of(rts.begin(), rts.end(), [&](const auto& t) { return t.Get() == rt; });
}

void KRenderFeatrueManager::ResetRenderSettings() { _resetFramesLeft = 1; }

void KRenderFeatrueManager::Update() {
  // A frame-long wait: the request made last frame is answered now.
  if (_resetFramesLeft == 0) return;
  if (--_resetFramesLeft > 0) return;
  Velk::Rendering::KColorGradingLutFeature::K_Params()->immediately = true;
}
