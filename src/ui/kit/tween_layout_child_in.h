// The fly-in of a list's cells when the list is shown: one after another, with a fixed interval,
// each cell moves from an offset to its place, fades in and optionally grows. A tween component
// on a list's scroll view (`UScrollRect` or `ULoopScrollAreaBase`) that works on its content,
// either a grid of cells or a layout of rows of items; in a panel's enter sequence its tween is a
// timer as long as the fly-in's starts. Cells the list makes meanwhile wait hidden until the end;
// a drag of the list finishes the fly-in at once.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "ui/kit/u_tween.h"

namespace velk {
class CanvasGroup;
class Transform;
class Tween;
}  // namespace velk

namespace Velk::UI {

class VELK_REFLECT TweenLayoutChildIn : public UTween {
 public:
  /// The timer counts at most this many children.
  VELK_NATIVE static constexpr int kMaxTimedChildren = 99;
  /// Cell tweens are sent this far to finish them (they last up to a second).
  VELK_NATIVE static constexpr float kCellFinishPosition = 1.0f;

  void Play() override;
  void Stop() override;
  /// There is no backward fly-in: the fly-in finishes at once.
  void backPlay(bool immediate) override;
  /// Finishes the fly-in at once, whatever the position.
  void TryImmediateFinish(float position) override;

  /// Holds a cell made while the fly-in runs at `alphaFrom` until the fly-in ends.
  void InitNewChildTweenIn(velk::Transform* cell);
  void ImmediateLayoutFinish();
  VELK_NATIVE void OnDragBeginLayout();
  VELK_NATIVE void OnDragEndLayout();
  /// The running cell tweens, for inspection.
  VELK_NATIVE size_t CellTweenCount() const { return tweens.size(); }

  VELK_FIELD bool bFadeInFinish = false;
  VELK_FIELD velk::Vector2 ChildFrom;
  VELK_FIELD velk::Vector2 childTo;
  VELK_FIELD bool scaleTween = false;
  VELK_FIELD velk::Vector2 scaleFrom{1.0f, 1.0f};
  VELK_FIELD velk::Vector2 scaleTo{1.0f, 1.0f};
  VELK_FIELD float alphaFrom = 0.0f;
  VELK_FIELD float alphaTo = 1.0f;
  VELK_FIELD bool endCallbacks = false;
  VELK_FIELD float duraction = 0.3f;
  VELK_FIELD float intervalTime = 0.2f;
  VELK_FIELD bool bLayoutContent = false;

 protected:
  velk::Tween* InitializedTweener() override;
  velk::Tween* InitializedBackTweener() override { return nullptr; }
  void setFromState() override;
  void SetToState() override {}
  void Update() override;

 private:
  void PlayTween();
  void StopTween();
  void RushTweenFinish();
  void ClearTweens(bool finish);
  velk::Transform* InitRootChild();
  velk::Transform* RootContent();
  velk::CanvasGroup* ContentGroup();
  void SetContentAlpha(float alpha);
  /// Builds the cell tweens; the fade of the last animated cell, or null.
  velk::Tween* CollectGridChild(velk::Transform& content);
  velk::Tween* CollectLayoutChild(velk::Transform& content);
  /// The tweens of one cell whose start order is `order`; its fade.
  velk::Tween* AnimateCell(velk::Transform& container, velk::Transform* loopCellOwner, int order);
  void OnTimerStart();

  velk::Weak<velk::Tween> _tempTween;
  velk::Weak<velk::Transform> rootContent;
  bool bCancelPlay = false;
  velk::Weak<velk::CanvasGroup> rootContentGroup;
  std::vector<velk::Weak<velk::Tween>> tweens;
  std::vector<velk::Weak<velk::CanvasGroup>> newCreateChildAlphas;
  // The collection step waits for this fade; set while a fly-in runs.
  velk::Weak<velk::Tween> _lastFade;
  bool _collecting = false;
};

}  // namespace Velk::UI
