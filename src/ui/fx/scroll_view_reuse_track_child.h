// Keeps one item of a reuse list findable (the player's own row in a ranking): while its real row
// is out of sight a sticky copy is pinned at the top or bottom of the list, and while the real row
// is inside the show area the copy hides. A component of the list's screen; main thread only.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class RectTransform;
class Transform;
}  // namespace velk

namespace Velk::UI {

class UScrollViewReuse;

class VELK_REFLECT UIScrollViewReuseTrackChild : public velk::Component {
 public:
  /// Tracks the item at 1-based data position `trackData`; 0 or less stops and hides the copy.
  void InitTrackData(int32_t trackData);
  /// From the list: the tracked item's row came into use or left it.
  VELK_NATIVE void OnTargetVisibleChange(velk::Transform* target, bool visible, int32_t usedIndex);
  /// A node's rectangle in `rootTrans` space: its lower-left corner moved there, its own size.
  VELK_NATIVE velk::Rect RectInRoot(velk::RectTransform* node) const;

  VELK_FIELD velk::Weak<velk::RectTransform> rootTrans;
  VELK_FIELD velk::Weak<velk::RectTransform> showArena;
  VELK_FIELD velk::Weak<UScrollViewReuse> scrollView;
  VELK_FIELD velk::Weak<velk::RectTransform> selfTrans;
  VELK_FIELD velk::Weak<velk::RectTransform> topPos;
  VELK_FIELD velk::Weak<velk::RectTransform> bottomPos;
  VELK_FIELD float transYOffset = 0.0f;
  VELK_FIELD bool inViewPort = false;
  VELK_FIELD bool staticTransHide = false;
  VELK_FIELD velk::Weak<velk::RectTransform> targetTransform;
  VELK_FIELD velk::Rect showArenaRect;
  VELK_FIELD int32_t curTrackData = -1;

 protected:
  void OnCreate() override;
  void LateUpdate() override;

 private:
  void Pin(bool bottom);
  void HideCopy();
  /// Pins the copy where the visible row `target` lies: below the root's middle at the bottom.
  void PinBeside(velk::RectTransform* target);
};

}  // namespace Velk::UI
