// The logic half of a map mark: a sign that the player or the scripts set on the world map, known
// by a uid. In the placing state it can be picked and dragged across the ground. Spawned and
// pooled by the mark manager; the scripts hold it and recolour or move it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/l_actor.h"

class VELK_REFLECT LMark : public LActor {
 public:
  LMark() = default;

  VELK_PROPERTY int64_t GetUid() const { return _uid; }
  VELK_PROPERTY void SetUid(int64_t value) { _uid = value; }
  VELK_PROPERTY int32_t GetTabId() const { return _tabId; }
  VELK_PROPERTY void SetTabId(int32_t value) { _tabId = value; }
  VELK_PROPERTY int32_t GetMarkType() const { return _markType; }
  VELK_PROPERTY void SetMarkType(int32_t value) { _markType = value; }

  /// Recolours the mark when it is enabled and the text is an HTML colour.
  void ChangeColor(const std::string& colorStr);
  void ChangeMarkPos(velk::Vector2 newPos);
  /// Whether the mark lies in the current camera's view rectangle shrunk by 10 each way.
  bool IsMarkCenterInViewPort();

  VELK_NATIVE bool OnTouchBegin() override;
  VELK_NATIVE bool OnTouchDrag(float deltaTime) override;
  VELK_NATIVE void Enable() override;
  VELK_NATIVE void Disable() override;

  /// The mark can be picked and dragged.
  bool bPlacing = false;
  VELK_NATIVE velk::Vector3 lastDragingPos;

 private:
  int64_t _uid = 0;
  int32_t _tabId = 0;
  int32_t _markType = 0;
  bool _isEnabled = false;
};
