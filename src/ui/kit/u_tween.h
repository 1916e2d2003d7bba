// The base of the panels' tween components: each owns at most one tween at a time, plays it from
// its from-state to its to-state or back, and reports the end through the scripts' callbacks.
// A component with a tween group joins the group of its panel, which the panel manifest plays
// as a whole. Making a tween kills the previous one first, so an interrupted tween never calls
// back.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/tween/ease.h"

namespace velk {
class Transform;
class Tween;
}  // namespace velk

namespace Velk::UI {

enum class VELK_REFLECT TweenIDType : int32_t { PanelTween = 0, ComponentTween = 1 };

class VELK_REFLECT UTween : public velk::Component {
 public:
  /// Added to an easing number to get the easing of the backward direction.
  static const std::array<int32_t, 38> ReverseEase;

  /// The animated object's transform.
  VELK_PROPERTY velk::Transform* TargetTrans() const;
  static velk::Ease GetCurDirEase(velk::Ease forward, bool bForward);

  /// Puts the from-state again.
  void ReBindData() { setFromState(); }
  void ChangeDelay(float value) { delay = value; }

  /// From the from-state to the to-state, after the delay.
  virtual void Play();
  /// Kills the current tween without its callbacks.
  virtual void Stop();
  /// From the to-state back to the from-state, without delay; `immediate` jumps one second in.
  virtual void backPlay(bool immediate);
  /// Moves the current tween to `position` seconds, or without one puts the from-state (0), the
  /// to-state (1) or a new forward tween moved there.
  virtual void TryImmediateFinish(float position);
  void Restart(bool immediate);
  void Pause();
  void immediatelyFinish() { TryImmediateFinish(1.0f); }
  /// A paused forward tween from the from-state, for a sequence to drive; null when there is
  /// nothing to animate.
  velk::Tween* CreateNewTween();
  /// A paused backward tween from the to-state.
  velk::Tween* CreateBackNewTween();
  /// Delay and one cycle.
  float GetDuration() const { return delay + duration; }
  void ResetUI();

  VELK_FIELD bool bAwakePlay = false;
  VELK_FIELD TweenIDType tweenType = TweenIDType::ComponentTween;
  VELK_FIELD int32_t TweenGroup = 0;
  VELK_FIELD velk::Ease easeType = velk::Ease::Linear;
  VELK_FIELD float delay = 0.0f;
  VELK_FIELD float duration = 1.0f;
  VELK_FIELD int32_t loopCount = 0;
  VELK_FIELD velk::LoopType loopType = velk::LoopType::Restart;
  VELK_FIELD velk::Delegate<void()> tweenerFinish;
  VELK_FIELD velk::Delegate<void()> rewindFinish;
  VELK_FIELD velk::Delegate<void()> onUpdateBack;
  /// The panel this component belongs to.
  VELK_FIELD velk::Weak<velk::Component> panelfest;

 protected:
  /// A new, unstarted tween from the current state to the to-state, or null.
  virtual velk::Tween* InitializedTweener() = 0;
  /// The same towards the from-state.
  virtual velk::Tween* InitializedBackTweener() = 0;
  virtual void setFromState() = 0;
  virtual void SetToState() = 0;

  void OnCreate() override;
  void OnDestroy() override;

  bool bPlayForward = true;

 private:
  /// Makes the forward tween (from-state to to-state) and sets it up.
  velk::Tween* _InitTweener();
  /// Makes the backward tween and sets it up.
  velk::Tween* _InitBackTweener();
  /// Sets up the tween just made for the current direction: delay, ease, loops, callbacks;
  /// every tween starts paused and is played explicitly.
  void OnInitTweener();
  void OnTweenComplete();
  void OnTweenUpdate();
  bool HasActiveTween() const;

  velk::Weak<velk::Tween> _tweener;
  int32_t panelId = 0;
};

/// The panels' tween groups, keyed by group number plus panel id.
class VELK_REFLECT UITweenGroupManager : public ManagerBase<UITweenGroupManager> {
 public:
  UITweenGroupManager();

  void AddPanelGroupTween(int32_t key, UTween* tween);
  /// An emptied group stays known.
  void RemovePanelGroupTween(int32_t key, UTween* tween);
  /// The group's members in the order they joined; null for an unknown key.
  VELK_NATIVE const std::vector<velk::Weak<UTween>>* FindTweensByGroupId(int32_t key) const;
  /// The live members of the group, for the scripts.
  std::vector<UTween*> GetTweensByGroupId(int32_t key) const;
  /// Forgets every group.
  void Destroy() override;

 private:
  std::unordered_map<int32_t, std::vector<velk::Weak<UTween>>> _panelTweenGroup;
};

}  // namespace Velk::UI
