// The logic half of an endless-land block: its place in the scripts' layout, whether it is the
// player's own, the legion it carries, its 5 x 5 bounds and its state, and the touch drag that
// takes a legion off an own block. It drives its render half only through numbered messages.
// Owned by the endless-land manager, keyed by the block uid (its actor id), or by its pool.
#pragma once

#include <cstdint>

#include "engine/math/bounds.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/l_actor.h"

/// The state of an endless-land block.
enum class VELK_REFLECT EndlessState : int32_t { Select = 0, Normal = 1, Hide = 2 };

/// The messages from a logic block to its render block.
enum class VELK_REFLECT EndlessMsg : int32_t {
  /// [0] the drag point is valid, [1] the drag point.
  DragValid = 0,
  /// No arguments.
  StateChange = 1,
};

class VELK_REFLECT LEndlessLandBlock : public LActor {
 public:
  /// Half the edge of a block in world units.
  static constexpr float kHalfSize = 2.5f;
  /// How far, squared, the finger moves before a drag counts.
  static constexpr float kDragStartSqr = 0.01f;

  void SetData(int32_t posIndex, velk::Vector3 pos, bool isSelf);
  void SetLegionId(int64_t legionUid);
  void SetVisible(bool visible);
  int64_t GetLegionUid() const { return _legionUid; }
  int32_t GetPosIndex() const { return _posIndex; }
  bool CheckIsSelf() const { return _isSelf; }
  /// An own block holds the point, bounds inclusive, height ignored.
  bool CheckPointInBounds(velk::Vector3 p) const;
  void ChangeSelect(bool select);
  /// Clears the legion and the state without a message.
  void Reset();
  /// Moves the legion's troop on the map; nothing for a uid that names no troop.
  VELK_NATIVE static void MoveLegion(int64_t legionUid, velk::Vector3 position);

  /// Read and written without a message.
  VELK_PROPERTY EndlessState GetState() const { return _state; }
  VELK_PROPERTY void SetState(EndlessState value) { _state = value; }

  void Enable() override;
  void Disable() override;
  bool OnTouchBegin() override;
  bool OnTouchDrag(float deltaTime) override;
  /// The release's outcome is the scripts' decision.
  VELK_NATIVE void OnTouchEnd(WorldRayTarget rayType, LActor* rayActor,
                              velk::Vector3 clickPoint) override {}

 private:
  void Send(EndlessMsg message, const ActorMsgParams& ps);

  velk::Vector3 _originPos;
  bool _isSelf = false;
  int32_t _posIndex = 0;
  int64_t _legionUid = 0;
  velk::Bounds _bounds;
  velk::Vector3 _lastDragingPos;
  EndlessState _state = EndlessState::Normal;
};
