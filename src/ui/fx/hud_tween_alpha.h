// HUD elements limited to a band of camera detail levels: inside the band they fade in, outside
// they fade out. `HudTweenAlpha` sits on one element and moves it out of the UI plane when hidden;
// `HudTweenAlphaManager` keeps many elements as records, follows the detail level itself and
// switches their objects through the frame-budgeted action queue. The scripts give the bands.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;

namespace velk {
class CanvasGroup;
class Graphic;
class RectTransform;
class Tween;
}  // namespace velk

namespace Velk::UI {

/// The fade states of a HUD element.
enum class VELK_REFLECT HudFadeState : int32_t { HIDE = 0, ShowTween = 1, Show = 2, HIDETween = 3 };

/// How the HUD fades run.
struct HudFade {
  static constexpr float kSeconds = 0.4f;
  /// A fade-in waits this long; a fade-out starts at once.
  static constexpr float kShowDelay = 0.1f;
};

class VELK_REFLECT HudTweenAlpha : public velk::Component {
 public:
  using TweenAlphaEnum = HudFadeState;
  /// How far along z a hidden element is moved out of the UI plane.
  VELK_NATIVE static constexpr float kHiddenZ = 3000.0f;

  /// Stores the band of detail levels that show the element; nothing is evaluated.
  void SetShowHUDLevel(int32_t down, int32_t up);
  /// Starts hidden, then evaluates the band at the current detail level.
  void ShowHud();
  /// Evaluates the band at `level`.
  void OnCameraLodChange(int32_t level);
  /// Does nothing unless the scripts patch it.
  void ReiveHud() {}
  /// Forgets the faded graphic and group and kills the fade.
  void DestroyHud();

  VELK_PROPERTY HudFadeState State() const { return currStatue; }
  VELK_PROPERTY bool IsShown() const { return isShow; }

  VELK_FIELD velk::Weak<velk::Graphic> _graphic;
  VELK_FIELD velk::Weak<velk::CanvasGroup> _group;
  VELK_FIELD int32_t downLevel = 0;
  VELK_FIELD int32_t upLevel = 0;

 protected:
  void OnDestroy() override;

 private:
  void SetInitAlpha();
  void SetCurrLod(int32_t level);
  void SetObjShow(bool show);
  void ShowTween(HudFadeState target);
  void KillFades();

  HudFadeState currStatue = HudFadeState::HIDE;
  velk::Weak<velk::Tween> currTweener;
  // The graphic's fade while a group's fade is the tracked one.
  velk::Weak<velk::Tween> _companionTweener;
  bool isShow = false;
};

/// One element kept by `HudTweenAlphaManager`.
class VELK_REFLECT HudComponentData : public velk::Object {
 public:
  HudComponentData(velk::RectTransform* root, velk::Graphic* graphic, velk::CanvasGroup* group,
                   int32_t downLevel, int32_t upLevel);

  VELK_FIELD velk::Weak<velk::RectTransform> root;
  VELK_FIELD velk::Weak<velk::Graphic> graphic;
  VELK_FIELD velk::Weak<velk::CanvasGroup> group;
  VELK_FIELD int32_t downLevel = 0;
  VELK_FIELD int32_t upLevel = 0;
  /// The switching asked for last.
  VELK_FIELD bool isShow = false;
  VELK_FIELD HudFadeState currStatue = HudFadeState::HIDE;
  /// Key of the record's queued switching.
  VELK_FIELD int32_t Uid = 0;

  velk::Weak<velk::Tween> currTweener;
  velk::Weak<velk::Tween> companionTweener;
};

class VELK_REFLECT HudTweenAlphaManager : public velk::Component {
 public:
  using TweenAlphaEnum = HudFadeState;
  VELK_NATIVE static constexpr size_t kInitialCapacity = 256;

  HudTweenAlphaManager();

  /// Keeps a new element, starts it hidden and evaluates its band at the current level.
  HudComponentData* Enter(velk::RectTransform* root, velk::Graphic* graphic,
                          velk::CanvasGroup* group, int32_t downLevel, int32_t upLevel);
  /// Forgets the element (the last one takes its place) and kills its fade.
  void Exit(HudComponentData* data);
  void OnCameraLodChange(int32_t level, HudComponentData* data);
  /// Stores the band and evaluates it at the current level.
  void SetShowHUDLevel(int32_t down, int32_t up, HudComponentData* data);
  VELK_NATIVE size_t Count() const { return _hudComponentData.size(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void SetInitAlpha(HudComponentData& data);
  void SetCurrLod(int32_t level, HudComponentData& data);
  void OnLodChange(IMessage* message);
  void SetObjShow(HudComponentData& data, bool show);
  void ShowTween(HudFadeState target, HudComponentData& data);

  std::vector<velk::Ref<HudComponentData>> _hudComponentData;
  bool _listening = false;
};

}  // namespace Velk::UI
