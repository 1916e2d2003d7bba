// A follower group: UI elements placed every late frame at one point of the world map (an arm, a
// castle, a mark, the last tapped ground point or a fixed point), scaled with the HUD scale, with
// an optional distance label. Pooled and owned by `HudManager`; the scripts fill and show it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/pool/pool_base.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class RectTransform;
}  // namespace velk

namespace Velk::UI {

class UText;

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
  VELK_NATIVE void Destroy() override;

  VELK_FIELD int64_t Index = 0;
  VELK_NATIVE const std::vector<Parm>& Entries() const { return rectList; }
  VELK_NATIVE velk::Vector3 FollowedPoint() const { return midVe1; }

 private:
  velk::Vector2 UIPoint(const velk::Camera& camera, velk::Vector3 world) const;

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
