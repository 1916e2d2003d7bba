/*
 * A touch becomes wool mask paint in two stages joined by _isNeedRender. Update casts a ray from a
 * single finger and hands a hit on the wool to Stroke, which sets the brush position, counts the
 * newly reached vertices and raises the flag. Repaint, called when a camera begins rendering,
 * lowers the flag and draws the wool mesh into the mask. Init has to succeed before either stage
 * does anything, and Start supplies the brush property id and the ray's layer mask.
 */
#include "home/interactions/home_sheep_shearing.h"

#include "core/logging/logger.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pass.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector4.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/drawing/home_layers.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "ui/kit/u_input.h"
#include "ui/kit/ui_helper.h"
#include "world/scene/facade/big_world_manager.h"

namespace {

constexpr const char* kMaskName = "Vok_WoolMask";
constexpr const char* kNoWool = "没有找到羊毛";
// With the view shift of -0.5 in Repaint, a coordinate of 0.01 lands on clip -1 and 0.99 on +1
// (0.99 - 0.5 = 0.49, divided by 0.49), so a thin rim of the 0 to 1 square falls outside the mask.
constexpr float kMaskHalf = 0.49f;

}  // namespace

void HomeSheepShearing::Start() {
  _cutTex = velk::PropertyToID("_MaskTex");
  _brushPos = velk::PropertyToID("_BrushPos");
  if (!_subscribed) {
    velk::RenderPipeline::BeginCameraRendering().Add({this, &HomeSheepShearing::Repaint});
    _subscribed = true;
  }
  const int layer = home_layers::HomeDefault();
  // Layer 8 gives the mask 256. A negative index cannot be shifted, so it becomes 0, a mask that
  // holds no layer.
  _layer = layer >= 0 ? 1 << layer : 0;
}

void HomeSheepShearing::Init(int32_t tSize, const std::string& meshName, const std::string& shader,
                             float brushSize, float featherSize) {
  // The material doubles as the mark of a finished setup. Both throws below come before it is
  // made, so a refused call can be repeated with other arguments.
  if (_woolMaskMat) return;
  if (tSize < 1) throw velk::ArgumentError("HomeSheepShearing.Init: the mask size is below 1");
  velk::Shader* brush = velk::Shader::Find(shader);
  if (!brush) throw velk::ArgumentError("HomeSheepShearing.Init: no shader \"" + shader + "\"");
  // Kept squared so that Stroke compares squared distances without a root for each vertex: a brush
  // of 0.3 is stored as 0.09.
  _brushSizeSq = brushSize * brushSize;
  _maskTex = velk::RenderTexture::GetTemporary(tSize, tSize, 8, velk::TextureFormat::R8);
  velk::Ref<velk::CommandBuffer> clear = velk::CommandBufferPool::Get(kMaskName);
  clear->SetRenderTarget(_maskTex.Get());
  clear->ClearRenderTarget(true, true, velk::Color(0, 0, 0, 0));
  // Executed at once, outside any camera's rendering, so the mask is empty before the first stroke
  // is added to it.
  velk::Graphics::ExecuteCommandBuffer(clear.Get());
  velk::CommandBufferPool::Release(clear.Get());

  _woolMaskMat = velk::MakeRef<velk::Material>(brush);
  _woolMaskMat->SetName(kMaskName);
  _woolMaskMat->SetMainTexture(_maskTex.Get());
  _woolMaskMat->SetFloat("_BrushSize", brushSize);
  _woolMaskMat->SetFloat("_FeatherSize", featherSize);

  velk::Transform* wool = Velk::UI::UIHelper::FindChild(meshName, GetTransform());
  velk::MeshFilter* filter =
      wool ? wool->GetSceneObject()->GetComponent<velk::MeshFilter>() : nullptr;
  // Missing wool is logged, not thrown. The weak handles then stay empty, and Update and Repaint
  // return on them.
  if (!filter || !filter->GetSharedMesh()) {
    Logger::LogError(kNoWool);
  } else {
    velk::Mesh* mesh = filter->GetSharedMesh();
    _trsCollider = wool;
    _filter = filter;
    velk::MeshCollider* collider = wool->GetSceneObject()->AddComponent<velk::MeshCollider>();
    collider->SetSharedMesh(mesh);
    _collider = collider;
    _block = velk::MakeRef<velk::MaterialPropertyBlock>();
    if (auto* renderer = wool->GetSceneObject()->GetComponent<velk::Renderer>()) {
      // The renderer's present overrides are read first, so setting the block back adds the mask
      // and keeps the rest.
      renderer->GetPropertyBlock(*_block);
      _block->SetTexture("_MaskTex", _maskTex.Get());
      renderer->SetPropertyBlock(_block.Get());
    }
    // These are in the wool's local space, which is why Stroke converts its hit point before
    // measuring.
    _listPos = mesh->GetVertices();
  }
  _mainCam = BigWorldManager::Instance()->GetCurMainCamera();
}

void HomeSheepShearing::Update() {
  velk::Camera* camera = _mainCam.Get();
  velk::Transform* wool = _trsCollider.Get();
  UInput* input = UInput::TryInstance();
  if (!_woolMaskMat || !camera || !wool || !_collider || !input) return;
  if (input->curTouchCount != 1 || !(input->isPress() || input->isDrag())) return;
  const velk::Vector2 touch = input->curTouchPos;
  velk::RaycastHit hit;
  const velk::Ray ray = camera->ScreenPointToRay({touch.x, touch.y, 0.0f});
  if (!velk::Physics::Raycast(ray, hit, kRayLength, _layer)) return;
  // The ray reports one hit, so another collider of the same layer in front of the wool blocks the
  // stroke.
  if (hit.GetTransform() != wool) return;
  Stroke(hit.point, hit.normal);
}

// Needs the wool transform and the material, both checked by Update. The indices in _hashIndex are
// kept between strokes, so a vertex counts once and progress does not fall when the finger passes
// over it again.
void HomeSheepShearing::Stroke(velk::Vector3 worldPoint, velk::Vector3 normal) {
  const velk::Vector3 p = _trsCollider->InverseTransformPoint(worldPoint);
  _woolMaskMat->SetVector(_brushPos, velk::Vector4(p.x, p.y, p.z, 1.0f));
  bool reached = false;
  for (int i = 0; i < int(_listPos.size()); ++i) {
    if (_hashIndex.contains(i)) continue;
    // A vertex exactly at the brush radius is not reached.
    if ((_listPos[size_t(i)] - p).SqrMagnitude() >= _brushSizeSq) continue;
    _hashIndex.insert(i);
    reached = true;
  }
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    // The point and normal are sent only when this stroke reached new vertices; passing over wool
    // already cut sends a plain 0.
    if (reached) {
      events->SendEventToLua(
          LuaEventKey::HomeGameShearingTouchPos,
          velk::LuaValueList{velk::LuaValue(1), LuaEventManager::ScriptValue(worldPoint),
                             LuaEventManager::ScriptValue(normal)});
    } else {
      events->SendEventToLua(LuaEventKey::HomeGameShearingTouchPos, 0);
    }
  }
  _isNeedRender = true;
  // With 50 of 200 vertices reached this is 0.25. A mesh without vertices leaves it at 0 instead
  // of dividing by zero.
  if (!_listPos.empty()) _progress = float(_hashIndex.size()) / float(_listPos.size());
}

void HomeSheepShearing::Repaint(velk::ScriptableRenderContext* context, velk::Camera* /*camera*/) {
  velk::MeshFilter* filter = _filter.Get();
  if (!_isNeedRender || !context || !filter || !_maskTex || !_woolMaskMat) return;
  // The event comes for each camera; lowering the flag here lets the first one paint and the
  // others return.
  _isNeedRender = false;
  velk::Ref<velk::CommandBuffer> paint = velk::CommandBufferPool::Get(kMaskName);
  paint->SetViewProjectionMatrices(
      velk::Matrix4x4::Translate({-0.5f, -0.5f, 0.0f}),
      velk::Matrix4x4::Ortho(-kMaskHalf, kMaskHalf, -kMaskHalf, kMaskHalf, -1.0f, 1.0f));
  paint->SetRenderTarget(_maskTex.Get());
  // The target is not cleared first, so earlier strokes remain in it.
  paint->DrawMesh(filter->GetSharedMesh(), velk::Matrix4x4::Identity(), _woolMaskMat.Get());
  context->ExecuteCommandBuffer(*paint);
  velk::CommandBufferPool::Release(paint.Get());
  ++_repaints;
}

void HomeSheepShearing::OnDisable() {
  // A stroke of a sheep put away is not painted later.
  _isNeedRender = false;
}

void HomeSheepShearing::Unsubscribe() {
  if (!_subscribed) return;
  velk::RenderPipeline::BeginCameraRendering().Remove({this, &HomeSheepShearing::Repaint});
  _subscribed = false;
}

void HomeSheepShearing::OnDestroy() {
  // Comes first, so that no camera event can call Repaint while the mask and material are being
  // released.
  Unsubscribe();
  if (_maskTex) velk::RenderTexture::ReleaseTemporary(_maskTex.Get());
  _maskTex.Reset();
  if (_woolMaskMat) _woolMaskMat->Destroy();
  _woolMaskMat.Reset();
  // The collider was added to the wool's object, not to this one, so it has to be destroyed
  // explicitly.
  if (velk::MeshCollider* collider = _collider.Get()) collider->Destroy();
  _collider.Reset();
}
