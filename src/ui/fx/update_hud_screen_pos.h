// The element tracker: a UI component that keeps one HUD element over a fixed world point, a scene
// object or a render actor, at the point's screen position with a small correction for the viewing
// angle and a scale that follows it. The scripts set it up and ask it to refresh; in the home base
// `HudManager` places the trackers of its set every late frame in one batched job. Owned by the
// element's scene object.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class OnlyRActor;

namespace velk {
class Camera;
class RectTransform;
class Transform;
}  // namespace velk

namespace Velk::UI {

class SafeArea;

class VELK_REFLECT UpdateHUDScreenPos : public velk::Component {
 public:
  /// What the tracker follows, in order of precedence: a render actor, a transform, a point.
  enum class VELK_REFLECT Mode : int32_t { FixedPoint = 0, Transform = 1, Actor = 2 };
  /// Far from any real point, so that the first refresh always sees a change.
  VELK_NATIVE static constexpr float kUnplaced = 2147483648.0f;
  /// Side in pixels of the square that `IsInScreen` tests from the point's screen position.
  VELK_NATIVE static constexpr float kScreenTestSize = 120.0f;

  void Init();
  /// Follows a fixed world point.
  void InitTrackPos(velk::RectTransform* uiRoot, velk::RectTransform* element,
                    velk::Vector3 worldPos);
  /// Follows a fixed point whose angle correction comes from `trackPos` and whose screen position
  /// comes from `viewPos`.
  void InitTrackPos(velk::RectTransform* uiRoot, velk::RectTransform* element,
                    velk::Vector3 trackPos, velk::Vector3 viewPos);
  void InitTrackTransform(velk::RectTransform* uiRoot, velk::RectTransform* element,
                          velk::Transform* target, velk::Vector3 offset);
  void InitTrackOnlyRActor(velk::RectTransform* uiRoot, velk::RectTransform* element,
                           OnlyRActor* actor, velk::Vector3 offset);

  void SetNeedUpdate(bool value) { bUpdate = value; }
  void SetVisible(bool visible);
  /// Places the element when the followed point or the camera moved, or when asked to.
  void RefreshPos();
  /// Writes a placement computed elsewhere (the home pass), less the safe-area corner.
  void UpdateRTPos(velk::Vector2 position, velk::Vector3 scale);
  /// The world point that is projected to the screen.
  velk::Vector3 GetViewWorldPos() const;
  void SetLocalScale(float scale);
  /// Whether a square of 120 pixels from the view point's screen position meets the screen.
  bool IsInScreen(int32_t unused) const;
  /// Whether `RefreshPos` would place the element now; changes nothing.
  bool IsNeedUpdate() const;
  /// Stops following the render actor.
  void ClearData();

  VELK_FIELD float fixOffsetY = -1.2f;
  VELK_FIELD float fixOffsetX = -1.2f;
  VELK_FIELD float scaleUIFix = 0.02f;
  VELK_FIELD float maxScale = 1.2f;
  VELK_FIELD float minScale = 0.8f;
  VELK_FIELD float originScale = 1.0f;

 private:
  void TakeRoot(velk::RectTransform* uiRoot, velk::RectTransform* element);
  Mode CurrentMode() const;
  bool ActorGone() const;
  /// The followed position without offset, by mode.
  velk::Vector3 FollowedPosition(Mode mode) const;
  /// Whether nothing moved since the last placement.
  bool Unchanged(Mode mode, velk::Vector3 followed, velk::Vector3 camera) const;

  velk::Weak<SafeArea> safeArenaRect;
  velk::Weak<velk::RectTransform> viewTrans;
  velk::Weak<OnlyRActor> onlyRActor;
  bool _hasActor = false;
  velk::Vector3 trackWorldPos;
  velk::Vector3 viewWorldPos;
  velk::Weak<velk::Transform> _trackTrans;
  velk::Vector3 offsetPos;
  velk::Vector3 _lastCamPos{kUnplaced, 0.0f, 0.0f};
  velk::Vector3 _lastTrackTransPos{kUnplaced, 0.0f, 0.0f};
  bool _isDirty = false;
  bool bUpdate = false;
  velk::Weak<velk::RectTransform> rt;
  velk::Rect screenRect;
  velk::Vector2 safeAreaLen;
};

}  // namespace Velk::UI
