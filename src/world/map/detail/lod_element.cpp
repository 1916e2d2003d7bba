/*
 * Loads a model asset, puts an instance of it under the root and swaps it for the one before.
 * `LoadData` moves the present reference to the old slot and asks for the new asset;
 * `OnAssetLoaded` then removes the old model, releases the old reference, creates the new instance
 * and runs the waiting callbacks.
 */
#include "world/map/detail/lod_element.h"

#include "assets/system/asset_reference.h"
#include "core/defines/game_define.h"
#include "engine/anim/template_instance.h"
#include "engine/base/log.h"
#include "engine/content/asset.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

void DestroyInstance(velk::Transform* target) {
  // Detaching first takes the model out of its parent's children at once, whenever the object
  // itself goes.
  target->SetParent(nullptr, false);
  if (velk::SceneObject* object = target->GetSceneObject()) object->Destroy();
}

}  // namespace

LodElement::LodElement() = default;

velk::Transform* LodElement::GetTarget() const { return Target.Get(); }

LodElement::~LodElement() {
  if (_assetAr) _assetAr->Release();
  // Both members may hold the same reference; the comparison keeps it from being released twice.
  if (_oldAssetAr && _oldAssetAr != _assetAr) _oldAssetAr->Release();
}

void LodElement::SetLodAssetName(const std::string& value) {
  if (_lodAssetName != value) _lodAssetName = value;
}

std::string LodElement::GetFullPath(const std::string& assetName) const {
  return "models/prefabs/" + assetName;
}

void LodElement::Enable() {
  _isEnable = true;
  // The handler holds the element weakly, so a pending load neither keeps it alive nor reaches it
  // after its end.
  velk::Weak<LodElement> self(this);
  _loadedAction = [self](velk::Object* asset) {
    if (LodElement* element = self.Get()) element->OnAssetLoaded(asset);
  };
}

void LodElement::LoadData(velk::Delegate<void()> callback) {
  Enable();
  _isDestroyed = false;
  if (_lodAssetName.empty() || !Root) return;
  const std::string path = GetFullPath(_lodAssetName);
  if (_assetAr) {
    if (_assetAr->resourcePath() == path) return;
    if (_oldAssetAr && _oldAssetAr != _assetAr) _oldAssetAr->Release();
    _oldAssetAr = std::move(_assetAr);
  }
  // Added ahead of the request, so that the callback is in place even if the load completes within
  // the call.
  _loadedCallBack.Add(std::move(callback));
  _assetAr = world_map::AsyncLoad(path, _loadedAction);
}

void LodElement::OnAssetLoaded(velk::Object* asset) {
  if (_isDestroyed || !_isEnable) {
    if (_assetAr) _assetAr->Release();
    _assetAr.Reset();
    return;
  }
  if (!velk::IsTemplateAsset(asset)) return;
  // The earlier model goes only now that the next asset is at hand, so the root does not stand
  // empty during the load.
  if (velk::Transform* old = Target.Get()) {
    velk::LogWarning("Some wrong happened?: oldTargetName:{}, this target.name:{}", old->GetName(),
                     velk::Cast<velk::Asset>(asset)->GetName());
    DestroyInstance(old);
    Target.Reset();
  }
  if (_oldAssetAr) {
    _oldAssetAr->Release();
    _oldAssetAr.Reset();
  }
  velk::SceneObject* model = velk::InstantiateTemplate(asset, Root.Get());
  if (!model) return;
  velk::Transform* target = model->GetTransform();
  Target = target;
  target->SetLocalScale(_localScale);
  _effectTran = target->Find(GameDefine::EffectPointName);
  // Moved out and cleared before the call: a callback that starts another load then adds to an
  // empty list, and none runs twice.
  velk::MulticastDelegate<void()> callbacks = std::move(_loadedCallBack);
  _loadedCallBack.Clear();
  callbacks();
}

void LodElement::JustClearAssets() {
  if (velk::Transform* target = Target.Get()) DestroyInstance(target);
  Target.Reset();
  _effectTran.Reset();
  if (_assetAr) _assetAr->Release();
  if (_oldAssetAr && _oldAssetAr != _assetAr) _oldAssetAr->Release();
  // Callbacks still waiting are dropped without being called.
  _loadedCallBack.Clear();
  _assetAr.Reset();
  _oldAssetAr.Reset();
}

void LodElement::Destroy() {
  _isDestroyed = true;
  JustClearAssets();
  // With root and name gone, `LoadData` returns early until both are set again.
  Root.Reset();
  _lodAssetName.clear();
}

void LodElement::SetLocalScale(float x, float y, float z) {
  if (velk::Transform* target = Target.Get()) {
    target->SetLocalScale(velk::Vector3(x, y, z));
  } else {
    _localScale = velk::Vector3(x, y, z);
  }
}

void LodElement::HideEffect() {
  if (velk::Transform* effect = _effectTran.Get())
    effect->SetPosition(GameDefine::InvalidatePosition);
}
