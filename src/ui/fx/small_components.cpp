/*
 * Holds small independent UI components: a vertical text gradient, a clip player fed by
 * asynchronous loads, a camera that draws models into a texture, a centring grid and senders of
 * pointer events to Lua. They share little beyond the helpers at the top. The two that hold
 * resources give them back in `OnDestroy`: the clip player its asset reference, the model camera
 * its temporary texture. The event senders do nothing while there is no `LuaEventManager`.
 */
#include "ui/fx/small_components.h"

#include <algorithm>
#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"
#include "engine/math/quaternion.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "ui/kit/ui_prefab_manifest.h"

namespace Velk::UI {

namespace {

constexpr const char* kModelLayer = "UIModelLayer";
constexpr float kMiniMapScale = 1000.0f;

// Expects `t` from 0 to 1, which keeps the result within a byte. The fraction is cut off: 0 to 255
// at 0.5 gives 127.
uint8_t Mix(uint8_t from, uint8_t to, float t) {
  return static_cast<uint8_t>(static_cast<float>(from) +
                              t * (static_cast<float>(to) - static_cast<float>(from)));
}

void SendPosition(int32_t eventType, velk::Vector2 position) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(eventType, velk::LuaValueList{LuaEventManager::ScriptValue(position)});
  }
}

void SetLayerOfActive(velk::Transform* node, int layer) {
  velk::SceneObject* object = node->GetSceneObject();
  // An inactive object ends the descent, so its whole subtree keeps its old layers.
  if (!object->IsActiveInHierarchy()) return;
  object->SetLayer(layer);
  for (int i = 0; i < node->ChildCount(); ++i)
    SetLayerOfActive(node->GetChild(i), layer);
}

}  // namespace

void UFontGradient::ModifyMesh(velk::VertexHelper& mesh) {
  if (!IsActive() || mesh.VertexCount() == 0) return;
  std::vector<velk::UIVertex>& vertices = mesh.Vertices();
  float lowest = vertices.front().position.y;
  float highest = lowest;
  for (const velk::UIVertex& vertex : vertices) {
    lowest = std::min(lowest, vertex.position.y);
    highest = std::max(highest, vertex.position.y);
  }
  // The range covers the whole mesh, so several lines of text share one gradient. Between -10 and
  // 30, a vertex at 10 gets `t` = 0.5; a mesh without height takes the bottom colour throughout.
  const float span = highest - lowest;
  for (velk::UIVertex& vertex : vertices) {
    const float t =
        span > 0.0f ? std::clamp((vertex.position.y - lowest) / span, 0.0f, 1.0f) : 0.0f;
    // Replaces the vertex colour, alpha included, instead of tinting it.
    vertex.color = {Mix(bottomColor.r, topColor.r, t), Mix(bottomColor.g, topColor.g, t),
                    Mix(bottomColor.b, topColor.b, t), Mix(bottomColor.a, topColor.a, t)};
  }
}

UAnimationPlayer::~UAnimationPlayer() = default;

velk::Animation* UAnimationPlayer::Player() {
  // Looked up on first use and again for as long as the cached reference is empty.
  if (!_ani) _ani = GetComponent<velk::Animation>();
  return _ani.Get();
}

void UAnimationPlayer::PlayAnimation(const std::string& clipPath) {
  if (clipPath.empty()) return;
  velk::Animation* player = Player();
  if (clipPath == _curAniPath) {
    if (player && !player->IsPlaying(clipPath)) player->Play();
    return;
  }
  // Has to come before the path changes, because `Release` removes the old clip under the old
  // `_curAniPath`.
  Release();
  _curAniPath = clipPath;
  ResManager* resources = ResManager::TryInstance();
  if (!resources) {
    velk::LogError("UAnimationPlayer {}: no resource manager to load {}", GetName(), clipPath);
    return;
  }
  _reference = resources->AsyncLoadAsset(
      clipPath, ResManager::LoadCallback(this, &UAnimationPlayer::OnClipLoaded));
}

void UAnimationPlayer::OnClipLoaded(velk::Object* loaded) {
  // A load may finish after `OnDestroy`; its result is then dropped.
  if (_isDestroy) return;
  auto* clip = dynamic_cast<velk::AnimationClip*>(loaded);
  velk::Animation* player = Player();
  if (!clip || !player) {
    velk::LogError("UAnimationPlayer {}: {} is not a clip", GetName(), _curAniPath);
    return;
  }
  _clip = velk::Ref<velk::AnimationClip>(clip);
  // Registered under its path, the name that `Play`, `IsPlaying` and `RemoveClip` use for it
  // later.
  player->AddClip(clip, _curAniPath);
  player->SetClip(clip);
  player->Play(_curAniPath);
}

void UAnimationPlayer::Release() {
  if (velk::Animation* player = _ani.Get()) {
    // `_clip` is set only after a successful load, so an unfinished one has nothing to remove. The
    // player lets go of the clip before the asset reference is given back.
    if (_clip) player->RemoveClip(_curAniPath);
    player->SetClip(nullptr);
    _clip.Reset();
  }
  if (_reference) {
    _reference->Release();
    _reference.Reset();
  }
}

void UAnimationPlayer::Stop() {
  // The path and clip stay, so `PlayAnimation` with the same path starts again without loading.
  if (velk::Animation* player = _ani.Get()) player->Stop();
}

void UAnimationPlayer::OnDestroy() {
  Release();
  _isDestroy = true;
}

void URenderModel::OnCreate() {
  renderCamera = GetComponent<velk::Camera>();
  _renderTexture = velk::RenderTexture::GetTemporary(kTextureSize, kTextureSize, 0);
  if (velk::Camera* camera = renderCamera.Get()) camera->SetTargetTexture(_renderTexture.Get());
}

void URenderModel::OnDestroy() {
  // The camera must stop drawing into the texture before it is handed back.
  if (velk::Camera* camera = renderCamera.Get()) camera->SetTargetTexture(nullptr);
  if (_renderTexture) velk::RenderTexture::ReleaseTemporary(_renderTexture.Get());
  _renderTexture.Reset();
}

velk::SceneObject* URenderModel::Show3dModelWithRawImage(velk::SceneObject* source,
                                                         velk::RawImage* image, velk::Vector3 pos,
                                                         velk::Vector3 rotation, float scale) {
  // Assigned even without a source, so the image shows the camera's texture while the method
  // returns null.
  if (image) image->SetTexture(_renderTexture.Get());
  if (!source) return nullptr;
  velk::SceneObject* model = velk::SceneObject::Instantiate(*source, modelRoot.Get());
  velk::Transform* node = model->GetTransform();
  node->SetLocalPosition(pos);
  node->SetLocalRotation(velk::Quaternion::Euler(rotation));
  node->SetLocalScale({scale, scale, scale});
  // Runs after the model is created, and starts from this component's own node, so the model gets
  // the layer only if `modelRoot` lies beneath it and is active.
  SetLayerOfActive(GetTransform(), velk::Layers::NameToLayer(kModelLayer));
  return model;
}

void UGridLayoutGroup::SetLayoutHorizontal() {
  velk::GridLayoutGroup::SetLayoutHorizontal();
  const float cell = GetCellSize().x;
  if (!childCenter || cell == 0.0f) return;
  const velk::TextAnchor alignment = GetChildAlignment();
  // These alignments are centred already, so extra padding would push the cells off centre.
  if (alignment == velk::TextAnchor::UpperCenter || alignment == velk::TextAnchor::MiddleCenter ||
      alignment == velk::TextAnchor::LowerCenter) {
    return;
  }
  auto* rect = dynamic_cast<velk::RectTransform*>(GetTransform());
  if (!rect) return;
  const float width = rect->GetRect().width;
  const float pitch = cell + GetSpacing().x;
  // A width of 500 with cells of 100 and spacing of 10 fits 4 columns. They take 4 * 110 - 10 =
  // 430, which leaves 70 free and a left padding of 35.
  const float cols = std::floor(width / pitch);
  const int free = static_cast<int>(std::floor(width - (cols * pitch - GetSpacing().x)));
  velk::RectOffset padding = GetPadding();
  // Stops once the padding is right, so that a settled layout is not changed on every pass.
  if (padding.left == free / 2) return;
  padding.left = free / 2;
  // Taken by the next layout pass.
  SetPadding(padding);
}

void MiniMapUIClick::OnPointerClick(velk::PointerEventData& eventData) {
  SendPosition(LuaEventKey::MiniMapClick, eventData.position);
}

void MiniMapViewControl::OnDrag(velk::PointerEventData& eventData) {
  LuaEventManager* events = LuaEventManager::TryInstance();
  if (!events) return;
  // Drag positions go out as integers in thousandths, cut off after the third decimal: 12.3456
  // becomes 12345. The end of the drag sends the plain, unscaled vector, so script handlers must
  // treat the two differently.
  events->SendEventToLua(LuaEventKey::MiniMapDrag,
                         static_cast<int64_t>(eventData.position.x * kMiniMapScale),
                         static_cast<int64_t>(eventData.position.y * kMiniMapScale));
}

void MiniMapViewControl::OnEndDrag(velk::PointerEventData& eventData) {
  SendPosition(LuaEventKey::MiniMapDragEnd, eventData.position);
}

void UButtonTap::OnPointerClick(velk::PointerEventData& eventData) {
  SendPosition(LuaEventKey::UIPointerClick, eventData.position);
}

// Leaves the mesh empty, so the component is a graphic that draws nothing.
void UBtnAreaGraphic::OnPopulateMesh(velk::VertexHelper& mesh) { mesh.Clear(); }

void UEmptyGraph::OnPopulateMesh(velk::VertexHelper& mesh) { mesh.Clear(); }

void UIPanelTitle::OnCreate() {
  // Hands this node to the manifest found above it; without one, nothing is registered.
  if (auto* manifest = GetComponentInParent<::UI::StaticBindComponent::UIPrefabManifest>(true))
    manifest->PanelTitleTransform(GetTransform());
}

}  // namespace Velk::UI
