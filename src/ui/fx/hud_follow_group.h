// A follower group: UI elements placed every late frame at one point of the world map (an arm, a
// castle, a mark, the last tapped ground point or a fixed point), scaled with the HUD scale, with
// an optional distance label. Pooled and owned by `HudManager`; the scripts fill and show it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/pool/pool_base.h"
#include "engine/base/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class RectTransform;
}  // namespace velk

namespace Velk::UI {

class UText;

/// What placing a follower group reads besides the group: the current camera's projection, the
/// screen, and the HUD manager's factors and scale. It is the same for every group of one late
/// frame, so the manager takes it once for its walk over the live groups (working out the
/// camera's matrices for each element was most of the cost of a group); a group placed at another
/// time, as when it is shown, takes its own.
struct HudFollowView {
  /// The view as it stands now; no camera when there is no current one.
  static HudFollowView Take();
  /// The UI position of a world point, less the safe-area corner `corner` (in screen pixels).
  velk::Vector2 UIPoint(velk::Vector3 world, velk::Vector2 corner) const;

  const velk::Camera* camera = nullptr;
  velk::Matrix4x4 worldToCamera;
  velk::Matrix4x4 projection;
  /// The camera's normalised rectangle on the screen.
  velk::Rect area;
  float screenWidth = 0.0f;
  float screenHeight = 0.0f;
  float factorX = 0.0f;
  float factorY = 0.0f;
  float hudScale = 1.0f;
  /// The design-resolution fit, which places at the design size instead.
  bool fitToDesign = false;
  float designWidth = 0.0f;
  float designHeight = 0.0f;
};

class VELK_REFLECT UpdateHUDScreenPosGroup : public IPoolElement {
 public:
  /// The kind of point the group follows.
  enum class VELK_REFLECT HudType : int32_t {
    arm = 1,
    castle = 2,
    /// Never refreshed: the entries' offsets act as world positions.
    buff = 3,
    mark = 4,
    selectEmpty = 5,
    followPos = 6,
  };
  /// How an entry's elements are placed: at the point, or relative to the group's first element.
  enum class VELK_REFLECT PosType : int32_t { anchPos = 1, localPos = 2 };

  /// One entry: its elements and the world offset added to the followed point.
  struct VELK_REFLECT Parm {
    VELK_FIELD std::vector<velk::Weak<velk::RectTransform>> rect;
    VELK_FIELD velk::Vector3 offect;
    VELK_FIELD PosType posType = PosType::anchPos;
  };

  void SetUidAndType(int64_t uid, HudType type);
  /// Appends an entry; a fixed-point group takes the offset as its point instead.
  void AddTrackPos(PosType posType, const std::vector<velk::RectTransform*>& rects,
                   velk::Vector3 offset);
  /// Shown groups are placed at once and then every late frame.
  void SetHUDVisible(bool visible);
  /// Keeps `label` showing the distance from `start` to the followed point.
  void SetDistence(UText* label, velk::Vector3 start);
  /// Drops every entry, the label and the visibility; the kind and points stay.
  void Clear();

  VELK_NATIVE virtual void Tick(float deltaTime);
  /// Asks the memory system for what the group's next placement reads (a hint only), for a walk
  /// that knows its next groups ahead of reaching them. Each stage reads what the one before
  /// asked for: `Entries` once the group itself has come, then `Elements`, then `FirstElement`.
  enum class Prefetching { Entries, Elements, FirstElement };
  VELK_NATIVE void Prefetch(Prefetching stage) const;
  VELK_NATIVE void Destroy() override;

  VELK_FIELD int64_t Index = 0;
  VELK_NATIVE const std::vector<Parm>& Entries() const { return rectList; }
  VELK_NATIVE velk::Vector3 FollowedPoint() const { return midVe1; }

 private:
  /// The followed point as the facade gives it now, for the kinds that follow something.
  void RefreshFollowedPoint();

  int64_t _uid = 0;
  std::vector<Parm> rectList;
  bool bUpdate = false;
  HudType hudType = static_cast<HudType>(0);
  velk::Vector3 midVe1;
  velk::Vector2 midVe3;
  velk::Vector2 midVe4;
  bool isRushDistence = false;
  velk::Weak<UText> distenceText;
  velk::Vector3 startPos;
};

}  // namespace Velk::UI
