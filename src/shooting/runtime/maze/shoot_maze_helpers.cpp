/*
 * Turns touches on the maze board into script events and recolours single tiles. A click goes
 * through Tap, which looks up the tile by a raycast and reports the result, hit or miss; drags are
 * forwarded without a lookup. No board state is kept here.
 */
#include "shooting/runtime/maze/shoot_maze_helpers.h"

#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/lua/lua_value.h"
#include "engine/math/color.h"
#include "engine/math/ray.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_manager.h"
#include "shooting/runtime/level/game_define.h"

namespace {

constexpr const char* kMazeLayer = "MazeLayer";
constexpr const char* kTileColor = "_MainColor";
constexpr velk::Color kDarkTile{0.72f, 0.7f, 0.6f, 1.0f};

}  // namespace

velk::Transform* ShootMazeRaycastHelper::TileAt(velk::Vector2 screenPosition) {
  velk::Camera* camera = velk::Camera::Main();
  if (!camera) return nullptr;
  velk::Transform* view = camera->GetTransform();
  velk::Vector3 eye = view->GetPosition();
  // A point one unit in front of the camera on the touched line of sight; its difference from the
  // eye gives the view direction.
  velk::Vector3 ahead =
      camera->ScreenToWorldPoint(velk::Vector3(screenPosition.x, screenPosition.y, 1.0f));
  velk::Vector3 d = (ahead - eye).Normalized();
  // A view ray at or above the horizon meets no ground.
  if (d.y >= 0.0f) return nullptr;
  // The point where the view ray meets the plane y = 0. With the eye at height 10 and d.y at -0.5,
  // the quotient is -20, so the point lies 20 units along d. The test above keeps the divisor from
  // being 0.
  velk::Vector3 ground = eye - d * (eye.y / d.y);
  velk::RaycastHit hit;
  int layer = Velk::ShootingGame::GameDefine::LayerOf(kMazeLayer);
  // A negative layer must not reach the shift below, which is undefined for it.
  if (layer < 0) return nullptr;
  int mask = 1 << layer;
  // The ground point gives just the direction; the far clip plane sets the reach.
  if (!velk::Physics::Raycast(velk::Ray(eye, ground - eye), hit, camera->GetFarClipPlane(), mask)) {
    return nullptr;
  }
  return hit.GetTransform();
}

void ShootMazeRaycastHelper::Tap(velk::Vector2 screenPosition) {
  // Without a main camera no event is sent, whereas a tap that misses sends the id with an empty
  // value.
  if (!velk::Camera::Main()) return;
  velk::Transform* tile = TileAt(screenPosition);
  velk::LuaValueList values{velk::LuaValue(id)};
  values.push_back(tile ? velk::LuaValue(velk::Ref<velk::Object>(tile)) : velk::LuaValue());
  LuaEventManager::Instance()->SendEventToLua(kTapEvent, values);
}

void ShootMazeRaycastHelper::OnPointerClick(velk::PointerEventData& eventData) {
  Tap(eventData.position);
}

void ShootMazeRaycastHelper::OnBeginDrag(velk::PointerEventData& eventData) {
  LuaEventManager::Instance()->SendEventToLua(kBeginDragEvent, id);
}

void ShootMazeRaycastHelper::OnDrag(velk::PointerEventData& eventData) {
  // The id travels as a float here, unlike in the other events, next to the horizontal movement;
  // vertical movement is not reported.
  LuaEventManager::Instance()->SendEventToLua(kDragEvent, static_cast<float>(id),
                                              eventData.delta.x);
}

void ShootMazeRaycastHelper::OnEndDrag(velk::PointerEventData& eventData) {
  LuaEventManager::Instance()->SendEventToLua(kEndDragEvent, id);
}

void ShootMazeTileColorHelper::ChangeTileDark(velk::Transform* tile, bool dark) {
  if (!tile) return;
  velk::SceneObject* object = tile->GetSceneObject();
  auto* renderer = object ? object->GetComponentInChildren<velk::MeshRenderer>(true) : nullptr;
  if (!renderer) return;
  auto block = velk::MakeRef<velk::MaterialPropertyBlock>();
  // Starts from the overrides the renderer already has, so that setting the block back does not
  // lose its other properties.
  renderer->GetPropertyBlock(*block);
  block->SetColor(kTileColor, dark ? kDarkTile : velk::Color::White());
  renderer->SetPropertyBlock(block.Get());
}
