// The maze board between the levels of a maze run: the touch area that reports taps and drags to
// the scripts, which own the maze's rules, and the recolouring of a tile. Main thread.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/event_data.h"
#include "script/lua_event_key.h"

namespace velk {
class Transform;
}  // namespace velk

/// A component of the touch area. Every event carries `id`, so the scripts can tell areas apart.
class VELK_REFLECT ShootMazeRaycastHelper : public velk::Component,
                                            public velk::PointerClickHandler,
                                            public velk::BeginDragHandler,
                                            public velk::DragHandler,
                                            public velk::EndDragHandler {
 public:
  static constexpr int32_t kTapEvent = LuaEventKey::ShootMazeClickTile;
  static constexpr int32_t kDragEvent = LuaEventKey::ShootMazeDrag;
  static constexpr int32_t kBeginDragEvent = LuaEventKey::ShootMazeDragStart;
  static constexpr int32_t kEndDragEvent = LuaEventKey::ShootMazeDragEnd;

  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;
  /// A tap at a screen position: the tile under it on layer "MazeLayer", or nothing.
  void Tap(velk::Vector2 screenPosition);
  /// The tile a tap at that screen position hits; null for none or without a main camera.
  static velk::Transform* TileAt(velk::Vector2 screenPosition);

  VELK_FIELD int32_t id = 0;
};

class VELK_REFLECT ShootMazeTileColorHelper {
 public:
  ShootMazeTileColorHelper() = default;

  /// Darkens the tile's first mesh renderer, or restores it to white.
  static void ChangeTileDark(velk::Transform* tile, bool dark);
};
