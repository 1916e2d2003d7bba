// The world facade's touch state and switches, navigation paths, physics queries, the kind code of
// unique ids and the helpers that set shader, material and per-renderer values.
#include "world/scene/facade/big_world_manager.h"

#include "common/camera/camera_manager.h"
#include "common/ids/unique_id.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/gfx/material.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/vector4.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/event_system.h"
#include "render/pipeline/render_pipe_line_manager.h"
#include "ui/kit/u_input.h"
#include "world/scene/input/big_world_input_manager.h"

namespace {

// Turns a map position into a world point at height zero: the map's y is the world's z.
velk::Vector3 GroundPoint(velk::Vector2 pos) { return {pos.x, 0.0f, pos.y}; }

}  // namespace

// Both conditions are needed: two fingers on the screen while the touch state reports no change
// give false.
bool BigWorldManager::GetIsMulTouch() const {
  const UInput* input = UInput::Instance();
  return input->isTouchChange && input->curTouchCount > 1;
}

velk::Vector2 BigWorldManager::GetTouchScreenPos() const {
  return UInput::Instance()->TapPosition();
}

// Without a current camera the answer is the zero vector, which a caller cannot tell from a touch
// at the world's origin.
velk::Vector3 BigWorldManager::GetTouchWorldPos() const {
  velk::Camera* camera = CameraManager::Instance()->GetCurCamera();
  if (!camera) return velk::Vector3::Zero();
  return GameUtility::ConvertScreenToTerrianPos(camera, UInput::Instance()->TapPosition(),
                                                GameDefine::TERRIAN_LAYER);
}

bool BigWorldManager::GetTouchTapScreen() const { return UInput::Instance()->isTapScreen(); }

// The input stores a ban, so the flag is inverted: canOp true lifts the ban. Tapping, dragging and
// scaling have separate bans, and lifting one leaves the other two as they were.
void BigWorldManager::ControlInputSystemTap(bool canOp) {
  UInput::Instance()->banTapScreen = !canOp;
}

void BigWorldManager::ControlInputSystemDrag(bool canOp) {
  UInput::Instance()->banDragScreen = !canOp;
}

void BigWorldManager::ControlInputSystemScale(bool canOp) {
  UInput::Instance()->banScaleScreen = !canOp;
}

// The event system is held weakly. If it has been destroyed, the next call looks up the current
// one again, and when there is none the call does nothing.
void BigWorldManager::ControlUITap(bool canOp) {
  // Found while it is on: once switched off it is no longer the current one.
  if (!_uiInput) _uiInput = velk::Weak<velk::EventSystem>(velk::EventSystem::Current());
  if (velk::EventSystem* events = _uiInput.Get()) events->SetEnabled(canOp);
}

void BigWorldManager::UIDragLegionToTerrian(int64_t uid) {
  BigWorldInputManager::Instance()->SetUiDargLegion(uid);
}

// The kind is worked out from the id alone, so it needs no living actor.
int32_t BigWorldManager::GetType(int64_t uniqueid) { return UniqueIdKind(uniqueid); }

// Returns the corners of the navigation path with their height dropped. When no complete path
// exists it returns just the start and the end, so the result does not show that a target is
// unreachable; ask IsPosCanReach for that.
std::vector<velk::Vector2> BigWorldManager::GetNavigationPath(velk::Vector2 start2Pos,
                                                              velk::Vector2 end2Pos) const {
  velk::NavMeshPath path;
  velk::NavMesh::CalculatePath(GroundPoint(start2Pos), GroundPoint(end2Pos),
                               velk::NavMesh::kAllAreas, path);
  const std::vector<velk::Vector3>& corners = path.GetCorners();
  // A partial path counts as no path here, so the caller never gets a route that stops short of
  // the target.
  if (path.GetStatus() != velk::NavMeshPathStatus::PathComplete || corners.empty())
    return {start2Pos, end2Pos};
  std::vector<velk::Vector2> points;
  points.reserve(corners.size());
  for (const velk::Vector3& corner : corners)
    points.emplace_back(corner.x, corner.z);
  return points;
}

// Adds up the straight pieces between corners: (0, 0), (3, 4), (3, 10) give 5 + 6 = 11. Height
// differences are not counted, and an unreachable target gets its straight-line distance.
float BigWorldManager::GetNavigationDistance(velk::Vector2 start2Pos, velk::Vector2 end2Pos) const {
  const std::vector<velk::Vector2> points = GetNavigationPath(start2Pos, end2Pos);
  if (points.empty()) return velk::Vector2::Distance(start2Pos, end2Pos);
  float length = 0.0f;
  for (size_t i = 1; i < points.size(); ++i)
    length += velk::Vector2::Distance(points[i - 1], points[i]);
  return length;
}

// Only a complete path counts as reachable; one that ends near the target does not.
bool BigWorldManager::IsPosCanReach(velk::Vector2 start2Pos, velk::Vector2 end2Pos) const {
  velk::NavMeshPath path;
  velk::NavMesh::CalculatePath(GroundPoint(start2Pos), GroundPoint(end2Pos),
                               velk::NavMesh::kAllAreas, path);
  return path.GetStatus() == velk::NavMeshPathStatus::PathComplete;
}

// The layer argument is a mask with one bit for each layer, not a layer's index: layer 8 alone is
// passed as 1 << 8 = 256.
bool BigWorldManager::LaunchOneRayByLayer(velk::Vector3 startPos, velk::Vector3 dir, float maxDis,
                                          int32_t layer, velk::Vector3& pos,
                                          velk::SceneObject*& go) const {
  // Both outputs are reset before the cast, so a miss leaves a zero point and a null object and
  // not the caller's old values.
  pos = velk::Vector3::Zero();
  go = nullptr;
  velk::RaycastHit hit;
  if (!velk::Physics::Raycast(velk::Ray(startPos, dir), hit, maxDis, layer)) return false;
  pos = hit.point;
  go = hit.GetSceneObject();
  return true;
}

bool BigWorldManager::LaunchOneRay(velk::Vector3 startPos, velk::Vector3 dir, float dis,
                                   velk::Vector3& pos, velk::SceneObject*& go) const {
  return LaunchOneRayByLayer(startPos, dir, dis, velk::Physics::kDefaultRaycastLayers, pos, go);
}

// A miss leaves pos at (1, 1, 1), not at zero as the ray queries do, so test the return value and
// not the point.
bool BigWorldManager::BoxCastAll(velk::Vector3 position, velk::Vector3 halfSize, velk::Vector3 dir,
                                 velk::Quaternion rotation, velk::Vector3& pos) const {
  pos = velk::Vector3::One();
  const std::vector<velk::RaycastHit> hits =
      velk::Physics::BoxCastAll(position, halfSize, dir, rotation);
  if (hits.empty()) return false;
  // This is the first entry of the list as the cast returned it; nothing here sorts the hits by
  // distance.
  pos = hits.front().point;
  return true;
}

void BigWorldManager::ShaderSetGlobalFloat(const std::string& name, float val) {
  velk::Shader::SetGlobalFloat(name, val);
}

// Copies the position as it is now, with w set to 0. The shader does not follow the transform, so
// a moving object needs a new call after each move.
void BigWorldManager::ShaderSetGlobalVector(const std::string& name, velk::Transform* transform) {
  if (!transform) return;
  const velk::Vector3 position = transform->GetPosition();
  velk::Shader::SetGlobalVector(name, velk::Vector4(position.x, position.y, position.z, 0));
}

// Changes one value of a renderer's property block and keeps the rest by reading the block,
// editing it and writing it back. The renderer must sit on the transform's own object; otherwise
// nothing happens. All setters share tempMpb, so set must not call another of them while it runs.
template <class Set>
void BigWorldManager::SetRendererProperty(velk::Transform* transform, Set&& set) {
  velk::MeshRenderer* renderer =
      transform ? transform->GetSceneObject()->GetComponent<velk::MeshRenderer>() : nullptr;
  if (!renderer) return;
  // The block is created on first use and then reused, which spares an allocation for each
  // property change.
  if (!tempMpb) tempMpb = velk::MakeRef<velk::MaterialPropertyBlock>();
  tempMpb->Clear();
  // Loads what the renderer already has. Without this read, setting an int after a colour would
  // write back a block that holds only the int, and the colour would be lost.
  renderer->GetPropertyBlock(*tempMpb);
  set(*tempMpb);
  renderer->SetPropertyBlock(tempMpb.Get());
}

void BigWorldManager::SetIntMaterialProperty(velk::Transform* transform,
                                             const std::string& shaderId, int32_t val) {
  SetRendererProperty(transform,
                      [&](velk::MaterialPropertyBlock& block) { block.SetInt(shaderId, val); });
}

void BigWorldManager::SetColorMaterialProperty(velk::Transform* transform,
                                               const std::string& shaderId, velk::Color val) {
  SetRendererProperty(transform,
                      [&](velk::MaterialPropertyBlock& block) { block.SetColor(shaderId, val); });
}

void BigWorldManager::SetTextrueMaterialProperty(velk::Transform* transform,
                                                 const std::string& shaderId, velk::Texture* val) {
  SetRendererProperty(transform,
                      [&](velk::MaterialPropertyBlock& block) { block.SetTexture(shaderId, val); });
}

void BigWorldManager::SetMaterialFloat(velk::Material* material, const std::string& name,
                                       float value) {
  if (material) material->SetFloat(name, value);
}

void BigWorldManager::SetMaterialColor(velk::Material* material, const std::string& name,
                                       velk::Color value) {
  if (material) material->SetColor(name, value);
}

void BigWorldManager::SetMaterialVecotr(velk::Material* material, const std::string& name,
                                        velk::Vector4 value) {
  if (material) material->SetVector(name, value);
}

void BigWorldManager::SetMaterialInt(velk::Material* material, const std::string& name,
                                     int32_t value) {
  if (material) material->SetInt(name, value);
}

void BigWorldManager::SetMaterialTexture(velk::Material* material, const std::string& name,
                                         velk::Texture* value) {
  if (material) material->SetTexture(name, value);
}

// A keyword is either on or off, so the flag picks between two calls where the other setters pass
// a value through.
void BigWorldManager::SetMaterialKeyword(velk::Material* material, const std::string& name,
                                         bool value) {
  if (!material) return;
  if (value) {
    material->EnableKeyword(name);
  } else {
    material->DisableKeyword(name);
  }
}

// Only the renderer is checked; a null material is passed on as it is.
void BigWorldManager::ChangeSharedMaterial(velk::Renderer* render, velk::Material* material) {
  if (render) render->SetSharedMaterial(material);
}

// The switch lies on the pipeline asset and not on a camera, so it holds for whatever renders
// through that asset. Without an asset the call does nothing.
void BigWorldManager::SetCameraOpaqueTexture(bool open) {
  RenderPipeLineManager* pipeline = RenderPipeLineManager::Instance();
  if (velk::RenderPipelineAsset* asset = pipeline->GetRenderPipelineAsset())
    asset->supportsCameraOpaqueTexture = open;
}
