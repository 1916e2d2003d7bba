/*
 * Picks one of three detail levels for an actor's model, loads it and swaps it in under a single
 * root. Start takes the root and makes the elements, the asset name then configures them, and the
 * decoration kind supplies the table that turns a resource id or height band into a level. Both
 * UpdateLod forms end in UpdateLodLv, which records the wanted element before loading. OnLodLoaded
 * compares against that record, so a late arrival is dropped and the old model goes only once its
 * successor is in. Layer changes work through a cached list of transforms.
 */
#include "world/map/detail/lod_r_actor.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "core/defines/res_define.h"
#include "core/logging/logger.h"
#include "core/pool/scene_object_manager.h"
#include "core/utility/game_utility.h"
#include "engine/base/convert.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/detail/lod_element.h"

namespace {

// The two tables below are indexed by level, and ConfigureElements refuses an actor whose element
// count differs from this.
constexpr int kLevelCount = 3;
constexpr const char* kLevelSuffixes[kLevelCount] = {"", "_LOD1", "_LOD2"};
constexpr QualityLod kLevelTags[kLevelCount] = {QualityLod::Default, QualityLod::LOD1,
                                                QualityLod::LOD2};

using AssetInfos = std::array<LodAssetInfo, kLevelCount>;

// Filled once per base asset name for the life of the process, so that existence is tested once
// per name and not once per actor.
std::unordered_map<std::string, AssetInfos>& AssetInfoCache() {
  // Never freed, so the map stays valid even for code that runs while the process exits.
  static auto* _lodAssetInfoDic = new std::unordered_map<std::string, AssetInfos>();
  return *_lodAssetInfoDic;
}

// Lists the node itself before its descendants. The entries are weak because models can be
// destroyed while the list is kept; ApplyLayer skips the dead ones.
void CollectChildren(velk::Transform* node, std::vector<velk::Weak<velk::Transform>>& out) {
  out.emplace_back(node);
  const int count = node->ChildCount();
  for (int i = 0; i < count; ++i)
    CollectChildren(node->GetChild(i), out);
}

}  // namespace

LodRActor::LodRActor() = default;

LodRActor::~LodRActor() = default;

velk::Transform* LodRActor::GetRoot() const { return _root.Get(); }

LodElement* LodRActor::GetCurLodElement() const { return _lastLodElement.Get(); }

// Elements hold copies of the flags, so an actor already configured keeps its old ones until a new
// asset name configures it again.
void LodRActor::ClearAssetInfoCache() { AssetInfoCache().clear(); }

LodElement* LodRActor::GetLodElement(int level) const {
  if (level < 0 || level >= int(_lodElements.size())) return nullptr;
  return _lodElements[size_t(level)].Get();
}

// The root doubles as the mark of a first start: while it lives, a restart keeps the elements and
// the layers.
void LodRActor::Start() {
  if (!_root) {
    velk::SceneObject* root = SceneObjectManager::Instance()->Spawn();
    velk::Transform* transform = root->GetTransform();
    transform->SetLocalPosition(velk::Vector3::Zero());
    transform->SetLocalScale(velk::Vector3::One());
    transform->SetLocalRotation(velk::Quaternion::Identity());
    _root = transform;
    _originLayer = root->GetLayer();
    _curLayer = _originLayer;
    const LodAdapterManager* registry = LodAdapterManager::TryInstance();
    LodCount = registry ? registry->GlobalLodCount : kLevelCount;
    _lodElements.clear();
    for (int i = 0; i < LodCount; ++i)
      _lodElements.push_back(velk::MakeRef<LodElement>());
  }
  OnlyRActor::Start();
}

void LodRActor::SetLodAvailable(bool value) {
  _isLodAvailable = value;
  // Without elements the actor has not been started, so only the flag is stored and the registry
  // is left alone.
  if (_lodElements.empty()) return;
  LodAdapterManager* registry = LodAdapterManager::TryInstance();
  if (!value) {
    if (registry) registry->Unregister(this);
    return;
  }
  if (_lodAssetName.empty() && GetTarget()) {
    Logger::LogError(GetTarget()->GetName() +
                     " Available set failed, because _lodAssetName is null");
    return;
  }
  if (registry) registry->Register(this);
}

void LodRActor::SetCurMapActorId(int32_t value) {
  if (value == _curMapActorId) return;
  _curMapActorId = value;
  if (value == -1) return;
  const MapConfigManager* config = MapConfigManager::TryInstance();
  MapActor* catalogue = config ? config->GetMapActor() : nullptr;
  const MapActor::LodResTable* table = catalogue ? catalogue->GetMapActorLodResLv(value) : nullptr;
  if (!table || table->empty()) {
    Logger::LogError("LodRActor:" + std::to_string(value) + " GetMapActorLodResLv failed");
    _resLodLv = nullptr;
    _resLodOwner.Reset();
    return;
  }
  _resLodLv = table;
  // The table is a raw pointer into the catalogue. Both UpdateLod forms test this weak owner
  // first, so the table is not read once the catalogue is gone.
  _resLodOwner = catalogue;
}

void LodRActor::SetLodAssetName(const std::string& value) {
  if (value == _lodAssetName) return;
  _lodAssetName = value;
  if (value.empty()) {
    Logger::LogError("SetLodAdapter assetName is null");
    return;
  }
  // Needs the elements from Start; before that the count test in ConfigureElements fails and only
  // logs.
  ConfigureElements();
}

void LodRActor::ConfigureElements() {
  if (LodCount != kLevelCount || int(_lodElements.size()) != kLevelCount) {
    Logger::LogError("CurRActor lod is not 3");
    return;
  }
  // One lookup both finds and inserts. For a new name "tree" the loop below tests "tree",
  // "tree_LOD1" and "tree_LOD2"; later actors with that name reuse the answers.
  auto [entry, added] = AssetInfoCache().try_emplace(_lodAssetName);
  AssetInfos& infos = entry->second;
  if (added) {
    for (int i = 0; i < kLevelCount; ++i) {
      infos[size_t(i)].LodAssetName = _lodAssetName + kLevelSuffixes[i];
      infos[size_t(i)].IsExist =
          GameUtility::CheckAssetExist(infos[size_t(i)].LodAssetName, ".prefab");
    }
  }
  for (int i = 0; i < kLevelCount; ++i) {
    LodElement& element = *_lodElements[size_t(i)];
    element.SetLodAssetName(infos[size_t(i)].LodAssetName);
    element.GlobalQLod = kLevelTags[i];
    element.IsExist = infos[size_t(i)].IsExist;
    // Levels run upwards, so the last one that exists wins: with levels 0 and 1 present this ends
    // at 1.
    if (element.IsExist) _maxAvaibleLodLv = i;
  }
}

// The key is a resource id or a height band depending on the mode, but both are looked up in the
// same table. No table or no entry means level 0.
void LodRActor::UpdateLod() {
  int32_t key = 0;
  if (LodChangeMode == ::LodChangeMode::LodChange) {
    const LodAdapterManager* registry = LodAdapterManager::TryInstance();
    key = registry ? registry->GetCurResLodId() : 0;
  } else {
    const CameraManager* cameras = CameraManager::TryInstance();
    const velk::Camera* camera = cameras ? cameras->GetBigWorldCamera() : nullptr;
    const LodAdapterManager* registry = LodAdapterManager::TryInstance();
    const float step = registry ? registry->GetLodDistance() : 0.0f;
    const float height = camera ? camera->GetTransform()->GetPosition().y : 0.0f;
    // Heights below the object's top count as 0, so the band is never negative.
    const float above = std::max(0.0f, height - BoundHeight - LodCheckHeight);
    // A zero or broken height step has no bands: every height is the first.
    const float band = step > 0.0f && std::isfinite(step) ? std::floor(above / step) : 0.0f;
    // With a camera at 130, 10 taken off and a step of 50, above is 120 and the band is 2; if
    // level 1 is the highest that exists, the key becomes 1.
    key = std::min(velk::FloorToInt(band), _maxAvaibleLodLv);
  }
  int level = 0;
  if (_resLodLv && _resLodOwner) {
    auto found = _resLodLv->find(key);
    // The table may name a level the content lacks, so it is capped: an entry of 2 with a highest
    // level of 1 loads 1.
    if (found != _resLodLv->end()) level = std::min(int(found->second), _maxAvaibleLodLv);
  }
  UpdateLodLv(level);
}

void LodRActor::UpdateLod(int32_t lodResId) {
  if (!_resLodLv || !_resLodOwner) return;
  auto found = _resLodLv->find(lodResId);
  if (found == _resLodLv->end()) return;
  // Not capped here, unlike the form above: a level without an element is ignored in UpdateLodLv
  // and the current model stays.
  UpdateLodLv(int(found->second));
}

void LodRActor::UpdateLodLv(int lodLv) {
  if (lodLv < 0) {
    Logger::LogError(_lodAssetName + ".UpdateLodLv lodLv:" + std::to_string(lodLv));
    return;
  }
  LodElement* element = GetLodElement(lodLv);
  if (!element) return;
  // The existence flag counts only when models come from bundles; otherwise the load is tried
  // regardless.
  if (GameUtility::IsLoadAbModel() && !element->IsExist) return;
  if (element == _lastLodElement.Get()) return;
  // Recorded before LoadData so that the completion can tell whether its level is still the wanted
  // one. The root must be set first too, as the model is loaded under it.
  _lastLodElement = element;
  element->Root = _root;
  // Weak handles, because the actor or the element may be destroyed before the load finishes.
  velk::Weak<LodRActor> self(this);
  velk::Weak<LodElement> loaded(element);
  element->LoadData(velk::Delegate<void()>::Closure(this, [self, loaded] {
    LodRActor* actor = self.Get();
    LodElement* done = loaded.Get();
    if (actor && done) actor->OnLodLoaded(done);
  }));
}

void LodRActor::OnLodLoaded(LodElement* element) {
  // If level 1 is asked for while level 0 is still loading, level 0 arrives here second-best and
  // clears only itself. After ClearCurLodAsset no element is current, so any arrival is cleared.
  if (element != _lastLodElement.Get()) {
    element->JustClearAssets();
    return;
  }
  ClearOtherElements(element);
  const velk::Vector3 scale = transAgent.GetLocalScale();
  element->SetLocalScale(scale.x, scale.y, scale.z);
  if (GameUtility::GetGameResQuality() == ResDefine::ResQuality::Default_HD &&
      element->GlobalQLod == QualityLod::LOD1) {
    element->HideEffect();
  }
  OnResLoaded();
  // A fresh model has its own layers, so a layer set earlier is applied again. ClearOtherElements
  // has marked the list stale, which makes the refresh pick up the new children.
  if (_curLayer != _originLayer) {
    RefreshChildren();
    ApplyLayer(_curLayer);
  }
}

void LodRActor::ClearOtherElements(LodElement* keep) {
  for (const velk::Ref<LodElement>& other : _lodElements) {
    if (!other || other.Get() == keep) continue;
    other->JustClearAssets();
    // The cached list still names the outgoing model's transforms. Survivors get the origin layer
    // back now, since the next refresh drops them from the list.
    if (_curLayer != _originLayer) ApplyLayer(_originLayer);
    _forceRefreshChildrenLayers = true;
  }
}

void LodRActor::ClearCurLodAsset() {
  LodCheckHeight = 0.0f;
  SetLodAvailable(false);
  SetCurMapActorId(-1);
  _lastLodElement.Reset();
}

void LodRActor::RefreshChildren() {
  if (!_forceRefreshChildrenLayers) return;
  std::vector<velk::Weak<velk::Transform>>& children = Children();
  children.clear();
  if (velk::Transform* root = _root.Get()) CollectChildren(root, children);
  _forceRefreshChildrenLayers = false;
}

void LodRActor::ApplyLayer(int layer) {
  const ExtraState* extra = ExtrasIfAny();
  if (!extra) return;
  for (const velk::Weak<velk::Transform>& child : extra->children) {
    if (velk::Transform* transform = child.Get()) transform->GetSceneObject()->SetLayer(layer);
  }
}

void LodRActor::SetLayer(int layer) {
  if (_root) {
    RefreshChildren();
    ApplyLayer(layer);
  }
  // Kept as well as applied, because OnLodLoaded gives it to levels that load later.
  _curLayer = layer;
}

void LodRActor::RecoveryLayer() {
  if (_root) {
    RefreshChildren();
    ApplyLayer(_originLayer);
  }
  _curLayer = _originLayer;
}

void LodRActor::Disable() {
  // Uses the list as last collected, without a refresh; if no list was ever made, nothing changes.
  ApplyLayer(_originLayer);
  _curLayer = _originLayer;
  OnlyRActor::Disable();
}

void LodRActor::SetVisible(bool visible) {
  // Needed for correctness: a second hide would store the parking place as the position to return
  // to.
  if (visible == isVisible) return;
  if (velk::Transform* root = _root.Get()) {
    if (!visible) {
      _primePosition = root->GetPosition();
      root->SetPosition(kHiddenRootPosition);
    } else {
      root->SetPosition(_primePosition);
    }
  }
  isVisible = visible;
}

void LodRActor::SetLocalScale(velk::Vector3 scale) {
  OnlyRActor::SetLocalScale(scale);
  // Only the current element is scaled here; a level loaded later takes its scale from transAgent
  // in OnLodLoaded.
  if (LodElement* element = _lastLodElement.Get())
    element->SetLocalScale(scale.x, scale.y, scale.z);
}

void LodRActor::Destroy() {
  // Comes first so that the actor leaves the registry before its elements are destroyed.
  ClearCurLodAsset();
  for (const velk::Ref<LodElement>& element : _lodElements) {
    if (element) element->Destroy();
  }
  _lodElements.clear();
  if (velk::Transform* root = _root.Get()) {
    if (GetTarget() == root) SetTarget(nullptr);
    // Whatever is still under the root is no model of ours any more.
    while (root->ChildCount() > 0) {
      velk::Transform* child = root->GetChild(0);
      // Detaching lowers the child count at once, so the loop ends whenever the destruction itself
      // takes effect.
      child->SetParent(nullptr, false);
      child->GetSceneObject()->Destroy();
    }
    root->SetParent(nullptr, false);
    SceneObjectManager::Instance()->Close(root->GetSceneObject());
  }
  // With no root, the next Start takes a new one and builds new elements; the cached children
  // belonged to the old root, hence the forced refresh.
  _root.Reset();
  _forceRefreshChildrenLayers = true;
  _resLodLv = nullptr;
  _resLodOwner.Reset();
  OnlyRActor::Destroy();
}
