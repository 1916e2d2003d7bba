/*
 * Changes go to the renderer's own material, while the shared one captured at construction stays
 * as it was. The queue, shader and keyword methods edit the own copy, record a flag and then call
 * ResetShareMat, which restores sharing once the three flags are down. The renderer is held
 * weakly, so methods look it up again and do nothing when it is gone.
 */
#include "world/actors/base/render_entity.h"

#include "common/camera/camera_manager.h"
#include "common/hooks/model_quality_hooks.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace {

constexpr int kTransparentQueue = 3000;
// With these two factors the result is source times alpha plus destination times one minus alpha:
// at alpha 0.25, a quarter of the new colour over three quarters of the old.
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;

}  // namespace

RenderEntity::RenderEntity(velk::Renderer* renderer, int addRenderNum)
    : entityRender(renderer), _addRenderNum(addRenderNum) {
  if (!renderer) return;
  _shareMat = velk::Ref<velk::Material>(renderer->GetSharedMaterial());
  if (velk::SceneObject* owner = renderer->GetSceneObject()) {
    _nArtQualityFeature = velk::Weak<velk::Component>(ModelQuality().FindQualityFeature(owner));
  }
}

RenderEntity::~RenderEntity() = default;

velk::Renderer* RenderEntity::GetRenderer() const { return entityRender.Get(); }

velk::Material* RenderEntity::OwnMaterial() const {
  velk::Renderer* renderer = entityRender.Get();
  return renderer ? renderer->GetMaterial() : nullptr;
}

bool RenderEntity::IsNArtQualityFeature() const { return _nArtQualityFeature.Get() != nullptr; }

void RenderEntity::ForceUpdateNArtQualityFeature() {
  if (velk::Component* feature = _nArtQualityFeature.Get()) ModelQuality().RefreshQuality(feature);
}

void RenderEntity::ChangeRenderQueue(bool addFlag) {
  velk::Renderer* renderer = entityRender.Get();
  velk::Material* own = OwnMaterial();
  if (!renderer || !own) return;
  // The step is relative to the current queue, so a raise and a lower must pair up: with a step of
  // 10, 2000 goes to 2010 and back to 2000.
  own->SetRenderQueue(own->GetRenderQueue() + (addFlag ? _addRenderNum : -_addRenderNum));
  renderer->SetReceiveShadows(!addFlag);
  _bUpRenderQueue = addFlag;
  ResetShareMat();
}

void RenderEntity::ChangeRenderShader(velk::Shader* shader, bool changeNewShader) {
  velk::Material* own = OwnMaterial();
  if (!own || !_shareMat) return;
  const int queue = _shareMat->GetRenderQueue();
  if (changeNewShader) {
    // Read from the shared material, which these methods leave unedited, so a second swap in a row
    // still remembers the original shader and not the first replacement.
    _defaultShader = velk::Ref<velk::Shader>(_shareMat->GetShader());
    own->SetShader(shader);
  } else if (_defaultShader) {
    own->SetShader(_defaultShader.Get());
  }
  own->SetRenderQueue(queue);
  _bChangeShader = changeNewShader;
  ResetShareMat();
}

void RenderEntity::EnableKeyWord(const std::string& keyWord, bool active) {
  velk::Material* own = OwnMaterial();
  if (!own) return;
  if (active) {
    own->EnableKeyword(keyWord);
  } else {
    own->DisableKeyword(keyWord);
  }
  _bActiveKeyWord = active;
  ResetShareMat();
}

void RenderEntity::ResetShareMat() {
  if (_bUpRenderQueue || _bChangeShader || _bActiveKeyWord) return;
  if (velk::Renderer* renderer = entityRender.Get()) renderer->SetSharedMaterial(_shareMat.Get());
}

void RenderEntity::ChangeRenderShadowPass(bool bDynamic) {
  velk::Renderer* renderer = entityRender.Get();
  if (!renderer) return;
  // Without a registry there is no current helper, which would change nothing.
  CameraManager* cameras = CameraManager::TryInstance();
  if (bDynamic) {
    if (cameras) cameras->ChangeDynamicShadowPass(renderer);
    return;
  }
  if (cameras) cameras->ChangeStaticShadowPass(renderer);
  // The refresh belongs to the static branch alone and runs even when there is no camera manager.
  ForceUpdateNArtQualityFeature();
}

void RenderEntity::CheckTransparentMat() {
  if (_transparentMat || !_shareMat) return;
  // Works on a copy so that other renderers sharing the material keep their look.
  _transparentMat = velk::Material::Copy(*_shareMat);
  _transparentMat->SetRenderQueue(kTransparentQueue);
  _transparentMat->SetInt("_SrcBlend", kBlendSrcAlpha);
  _transparentMat->SetInt("_DstBlend", kBlendOneMinusSrcAlpha);
  if (velk::Renderer* renderer = entityRender.Get())
    renderer->SetSharedMaterial(_transparentMat.Get());
}
